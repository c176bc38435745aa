/*
 * Formats numbers and unit names as text for the HTML pages. The functions are independent, keep
 * no state and return fresh strings.
 */
#include "html/html_numbers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "records/field_format.hpp"

namespace fsa {

std::string reportDecimals(float value, int decimals, int scale) {
  // The report's own field writer, wide enough never to overflow, so that
  // the rounding is the report's to the last digit.
  constexpr int kWidth = 40;
  char field[kMaxFieldWidth + 1] = {};
  formatRealField(field, kWidth, decimals, scale, value);
  std::string text(field, kWidth);
  // The field is right-justified, so only leading blanks are cut; a field of blanks alone gives an
  // empty string.
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::string oneInText(const std::optional<double>& beta) {
  if (!beta || !std::isfinite(*beta)) return "none";
  if (*beta <= 0.0) return "0";
  // A distortion of 0.002075 gives 481.9, printed as "1/482". Zero has been dealt with above, so
  // the division is defined.
  const double n = std::round(1.0 / *beta);
  char text[48];
  std::snprintf(text, sizeof text, "1/%.0f", n);
  return text;
}

std::string significantTime(double time) {
  if (!std::isfinite(time)) return "not a number";
  // Digits before the point: 412.3 has 3, so 1 decimal is printed; 0.02541 gives -1, so 5
  // decimals; 12350 has 5 and the clamp holds the decimals at 0. Zero and negative times skip the
  // logarithm and count as one digit.
  const int digits = time > 0.0 ? static_cast<int>(std::floor(std::log10(time))) + 1 : 1;
  const int decimals = std::clamp(4 - digits, 0, 12);
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, time);
  return text;
}

std::string unitText(const char* unit) {
  std::string text(unit);
  for (const auto& [from, to] : {std::pair{"**3", "³"}, std::pair{"**2", "²"}}) {
    // Searching again from the start ends because the replacement holds no asterisks.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from)) {
      text.replace(at, 3, to);
    }
  }
  return text;
}

}  // namespace fsa
