/// \brief Reading a fit file (TOML) into a FitInput, and a settlement-plate
/// readings file (CSV) into its readings.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fit/fit_input.hpp"

namespace fsa {

/// Reads the fit file held in `text` (named `fileName` in diagnostics and
/// the folder its files are resolved against). Every error ends with
/// RunEnd{kExitRefused, "FILE:LINE:COL: message (key)"}, the first in file
/// order; missing keys come after every other error, at their table. Items
/// are read as a study file reads them; whether the deck has them is for
/// the fit to say once the deck is read.
FitInput parseFitFile(std::string_view text, const std::string& fileName);

/// Opens and reads the file, then parses it.
FitInput readFitFile(const std::string& fileName);

/// Reads readings text with the header `point,time,settlement` (after a
/// UTF-8 byte-order mark, which is skipped; the header's columns count from
/// after it). `points`
/// holds the deck's settlement point numbers. The first fault ends with
/// RunEnd{kExitRefused, "FILE:LINE:COL: message (column)"}: a header other
/// than that, a line of other than three values, a value that is no number
/// (a decimal comma named as such), a point the deck does not have, a time
/// not above 0, a point's times not increasing, no reading at all.
std::vector<Reading> parseReadings(std::string_view text, const std::string& fileName,
                                   std::span<const std::int32_t> points);

}  // namespace fsa
