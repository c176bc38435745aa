/*
 * Passes plain text through unchanged and quotes the rest: a"b comes out as "a""b".
 */
#include "exports/csv_field.hpp"

namespace fsa {

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    quoted += c;
    if (c == '"') quoted += '"';
  }
  quoted += '"';
  return quoted;
}

}  // namespace fsa
