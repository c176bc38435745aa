// The size a PNG file's header gives, for the tests of the pictures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fsa::testing_support {

struct PngSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

inline uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
  }
  return value;
}

/// The size in the IHDR chunk, which must come first after the signature;
/// the file must end with the IEND chunk.
inline PngSize pngSize(const std::string& bytes) {
  const std::string signature = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 33 || bytes.compare(0, 8, signature) != 0) return {};
  if (bytes.compare(12, 4, "IHDR") != 0) return {};
  if (bytes.size() < 12 || bytes.compare(bytes.size() - 8, 4, "IEND") != 0) return {};
  return {bigEndian(bytes, 16), bigEndian(bytes, 20)};
}

}  // namespace fsa::testing_support
