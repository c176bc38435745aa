/// \brief What every report page shares: page ejects, banner, continuation mark.
#pragma once

#include <string_view>

#include "model/problem_data.hpp"
#include "records/output_file.hpp"

namespace fsa {

/// One record holding the form-feed character.
void writePageEject(OutputFile& report);

/// The page eject followed by a record holding "1" (pages of Tables 5 and 6).
void writePageEjectWithMarker(OutputFile& report);

/// The eleven-record banner with the two title lines.
void writeBanner(OutputFile& report, const ProblemControl& control);

/// Follows a table title: six blanks on the table's first page, "(CONT)" on
/// the later ones. Each table keeps one mark.
class ContinuationMark {
 public:
  /// The mark for the page about to be written.
  std::string_view next() {
    std::string_view mark = continued_ ? "(CONT)" : "      ";
    continued_ = true;
    return mark;
  }

 private:
  bool continued_ = false;
};

}  // namespace fsa
