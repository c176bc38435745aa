/// \brief The exact texts of output fields: Iw, Fw.d and free-format numbers.
#pragma once

#include <cstdint>
#include <string_view>

namespace fsa {

/// Longest field text any edit or free-format field produces.
inline constexpr int kMaxFieldWidth = 64;

/// Iw: the digits right-justified, a minus sign for negatives; w asterisks
/// when they do not fit. Writes exactly w characters to out.
void formatIntegerField(char* out, int width, int32_t value);

/// Fw.d with scale factor k (kP): the exact binary value of the float times
/// 10^k, rounded to d decimals with halfway cases away from zero. A leading 0
/// before the point only where the field has room; no minus sign on a value
/// that rounds to all zeros; w asterisks on overflow; NaN, Inf and -Inf
/// right-justified. Writes exactly w characters to out.
void formatRealField(char* out, int width, int decimals, int scale, float value);

inline constexpr int kFreeIntegerWidth = 12;
inline constexpr int kFreeRealWidth = 15;

/// Free-format integer: 12 columns, right-justified.
void formatFreeInteger(char* out, int32_t value);

/// Free-format real: 15 columns, fixed notation with 7 significant digits for
/// 0.1 <= |x| < 1e7 (then four blanks), otherwise d.dddddddE+xx.
void formatFreeReal(char* out, float value);

}  // namespace fsa
