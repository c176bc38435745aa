/// \brief Fixed-length, blank-padded text as the problem data holds it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace fsa {

/// A text of exactly N characters, blank-padded; a new one is all blanks.
template <std::size_t N>
struct FixedText {
  std::array<char, N> chars;

  FixedText() { chars.fill(' '); }

  static constexpr std::size_t size() { return N; }
  std::string_view view() const { return {chars.data(), N}; }

  /// Characters [offset, offset + length) as a view, e.g. one 4-character word of a title.
  std::string_view word(std::size_t offset, std::size_t length) const {
    return {chars.data() + offset, length};
  }

  /// The text without its trailing blanks.
  std::string_view trimmed() const {
    std::size_t end = N;
    while (end > 0 && chars[end - 1] == ' ') --end;
    return {chars.data(), end};
  }

  /// Stores text, cut to N characters and blank-padded.
  void assign(std::string_view text) {
    chars.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), N), chars.begin());
  }
};

}  // namespace fsa
