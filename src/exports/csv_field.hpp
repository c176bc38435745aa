/// \brief One field of a CSV file, quoted as the files' readers expect.
#pragma once

#include <string>

namespace fsa {

/// A field as CSV writes it: as it is, or between quotes with its quotes
/// doubled when it holds a comma, a quote or a line end.
std::string csvField(const std::string& text);

}  // namespace fsa
