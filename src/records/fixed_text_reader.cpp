/*
 * Cuts one record into adjacent fields by a running column, and copies each into its caller's
 * variable, padding or dropping characters to fit.
 */
#include "records/fixed_text_reader.hpp"

#include <algorithm>

namespace fsa {

namespace {

/// Fills one field of a record into a variable.
void takeTextField(std::string_view record, std::size_t column, int width,
                   std::span<char> variable) {
  auto w = static_cast<std::size_t>(width);
  // Testing each position lets a field start or end beyond a short record.
  auto fieldChar = [&](std::size_t k) {
    std::size_t at = column + k;
    return at < record.size() ? record[at] : ' ';
  };
  std::size_t length = variable.size();
  if (w >= length) {
    // With w = 6 and L = 4, ABCDEF is read from offset 2, giving CDEF.
    for (std::size_t k = 0; k < length; ++k) variable[k] = fieldChar(w - length + k);
  } else {
    for (std::size_t k = 0; k < w; ++k) variable[k] = fieldChar(k);
    std::fill(variable.begin() + static_cast<std::ptrdiff_t>(w), variable.end(), ' ');
  }
}

}  // namespace

bool readFixedText(InputFile& file, std::span<const TextField> fields) {
  std::string_view record;
  if (!file.nextRecord(record)) return false;
  std::size_t column = 0;
  for (const TextField& field : fields) {
    takeTextField(record, column, field.width, field.variable);
    // Advances by the full width even when characters were dropped, keeping later fields aligned.
    column += static_cast<std::size_t>(field.width);
  }
  return true;
}

}  // namespace fsa
