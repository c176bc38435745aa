/// \brief Reading a time file (TOML) into a TimeInput.
#pragma once

#include <string>
#include <string_view>

#include "time/time_input.hpp"

namespace fsa {

/// Reads the time file held in `text` (named `fileName` in diagnostics).
/// Every error ends with RunEnd{kExitRefused, "FILE:LINE:COL: message (key)"}
/// (no deck position), the first in file order: syntax errors, unknown keys
/// and bad values come before missing keys, which are reported at their
/// table's header. Checks what the file alone decides; whether its layers
/// match a deck's is timeSettlement's to say.
TimeInput parseTimeFile(std::string_view text, const std::string& fileName);

/// Opens and reads the file, then parses it; a file that cannot be read ends
/// with RunEnd{kExitRefused, "cannot open FILE: REASON"}.
TimeInput readTimeFile(const std::string& fileName);

/// de, the diameter of the soil cylinder each drain of the installation
/// drains: 1.05 or 1.128 times the spacing, as the drains are set out.
double unitCellDiameter(const DrainInstallation& drain);

}  // namespace fsa
