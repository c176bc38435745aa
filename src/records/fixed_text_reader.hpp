/// \brief Fixed-field text reads (Aw input) of titles, identifiers and names.
#pragma once

#include <span>
#include <string_view>

#include "records/input_file.hpp"

namespace fsa {

/// One Aw field of a text read and the variable it fills.
struct TextField {
  int width;                 ///< w columns of the record
  std::span<char> variable;  ///< a text of length L
};

/// Reads one record and fills the variables from consecutive fields of w
/// columns; a record shorter than the fields reads as padded with blanks.
/// When w >= L the variable takes the rightmost L characters of the field,
/// otherwise the w characters followed by blanks. Returns false at the end of
/// the file (the variables are then unchanged).
bool readFixedText(InputFile& file, std::span<const TextField> fields);

}  // namespace fsa
