/// \brief Numbers as the page prints them: with the report's own decimals,
/// so that a value read on the page is the value read in the report.
#pragma once

#include <optional>
#include <string>

namespace fsa {

/// A value as the report's Fw.d field prints it (`scale` its kP factor),
/// without the field's padding: "12.345", "-0.250", "NaN".
std::string reportDecimals(float value, int decimals, int scale = 0);

/// An angular distortion as 1/n, n rounded to a whole number: "1/482";
/// "none" for no β, "0" for β = 0.
std::string oneInText(const std::optional<double>& beta);

/// A time to four significant digits without an exponent: "412.3",
/// "0.02541", "12350".
std::string significantTime(double time);

/// A unit name as the page shows it: "lb/ft**3" as "lb/ft³".
std::string unitText(const char* unit);

}  // namespace fsa
