/// \brief An RGB picture in memory written out as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fsa {

/// Width x height pixels, three bytes (red, green, blue) each, row by row
/// from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
};

/// The bytes of a PNG file of the image, or "" when libpng fails. The
/// pictures are line drawings on white: the rows are stored unfiltered and
/// deflated at a fast level, which keeps the files within a few per cent of
/// the size that the default settings give at a fraction of the time.
std::string pngBytes(const RgbImage& image);

}  // namespace fsa
