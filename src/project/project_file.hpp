/// \brief Reading a project file (TOML) into a ProjectInput.
#pragma once

#include <string>
#include <string_view>

#include "project/project_input.hpp"

namespace fsa {

/// Reads the project file held in `text` (named `fileName` in diagnostics).
/// Every error ends with RunEnd{kExitRefused, "FILE:LINE:COL: message (key)"},
/// the first in file order: syntax errors, unknown keys and bad values come
/// before missing keys, which are reported at their table's header. Checks
/// what the file alone decides; whether the deck has its points is
/// projectStructures' to say.
ProjectInput parseProjectFile(std::string_view text, const std::string& fileName);

/// Opens and reads the file, then parses it; a file that cannot be read ends
/// with RunEnd{kExitRefused, "cannot open FILE: REASON"}.
ProjectInput readProjectFile(const std::string& fileName);

}  // namespace fsa
