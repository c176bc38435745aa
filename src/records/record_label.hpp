/// \brief What a read is reading, in the words the deck guide uses.
///
/// The reader knows only tokens and items; the deck reader knows that the
/// fifth record is layer 3 of 5 and that its second value is the bottom
/// depth. A label carries that knowledge to the diagnostics, so that a bad
/// value is reported as "(layer 3: bottom depth)" rather than as a byte
/// offset in a file.
#pragma once

#include <cstdint>
#include <string>

namespace fsa {

struct RecordLabel {
  const char* group = nullptr;  ///< "layer", "settlement point", "counts", "title line 1"
  int32_t entry = 0;            ///< 1.. for a repeated group, 0 for a record that occurs once
  int32_t count = 0;            ///< how many entries the group has
  const char* part = nullptr;   ///< a repeated record inside an entry: "point" of a curve
  int32_t partEntry = 0;
  int32_t partCount = 0;
  bool definite = true;  ///< a record that occurs once reads "the counts", not "counts"

  /// "layer 3", "curve 2 point 5", "counts": the short form used in parentheses.
  std::string shortName() const;
  /// "layer 3 of 5", "curve 2 point 5 of 12", "the counts": the form of a sentence.
  std::string longName() const;
};

}  // namespace fsa
