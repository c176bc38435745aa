#include "records/field_format.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fsa {

namespace {

void fillAsterisks(char* out, int width) {
  std::memset(out, '*', static_cast<std::size_t>(width));
}

/// Copies text right-justified into a field of width columns, or asterisks
/// when it is longer.
void rightJustify(char* out, int width, const char* text, int length) {
  if (length > width) {
    fillAsterisks(out, width);
    return;
  }
  std::memset(out, ' ', static_cast<std::size_t>(width - length));
  std::memcpy(out + (width - length), text, static_cast<std::size_t>(length));
}

bool formatNonFinite(char* out, int width, float value) {
  if (std::isnan(value)) {
    rightJustify(out, width, "NaN", 3);
  } else if (std::isinf(value)) {
    if (value > 0) {
      rightJustify(out, width, "Inf", 3);
    } else {
      rightJustify(out, width, "-Inf", 4);
    }
  } else {
    return false;
  }
  return true;
}

using u128 = unsigned __int128;

/// |value| x 10^shift rounded to an integer, halfway cases away from zero,
/// computed exactly from the float's significand and binary exponent.
/// False when the result would not fit in 38 decimal digits.
bool scaledMagnitude(float value, int shift, u128& result) {
  int exponent = 0;
  float fraction = std::frexp(std::fabs(value), &exponent);  // value = fraction x 2^exponent
  // significand x 2^(exponent - 24), significand < 2^24 an exact integer
  auto significand = static_cast<uint32_t>(std::ldexp(fraction, 24));
  int binary = exponent - 24;
  u128 power = 1;
  for (int k = 0; k < shift; ++k) power *= 10;
  u128 scaled = static_cast<u128>(significand) * power;  // < 2^24 x 10^shift
  if (binary >= 0) {
    if (binary > 60) return false;  // beyond 10^18: no field is that wide
    result = scaled << binary;
    return true;
  }
  int down = -binary;
  if (down >= 120) {
    result = 0;  // scaled < 2^(24 + 4*shift) is far below half of 2^down
    return true;
  }
  u128 quotient = scaled >> down;
  u128 remainder = scaled - (quotient << down);
  if (remainder * 2 >= (static_cast<u128>(1) << down)) ++quotient;
  result = quotient;
  return true;
}

int digitsOf(u128 value, char* out) {  // decimal digits, most significant first
  char reversed[48];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  for (int k = 0; k < count; ++k) out[k] = reversed[count - 1 - k];
  return count;
}

/// The exact decimal expansion of a float, rounded to a given number of
/// significant digits with halfway cases away from zero.
struct RoundedDecimal {
  char digits[16];
  int exponent;  ///< value = d.ddd x 10^exponent
};

RoundedDecimal roundSignificant(float magnitude, int significant) {
  // Every float has a finite decimal expansion; 150 digits after the first
  // hold it whole, so the rounding below sees the exact value.
  char text[200];
  std::snprintf(text, sizeof text, "%.150e", static_cast<double>(magnitude));
  char* e = std::strchr(text, 'e');
  int exponent = std::atoi(e + 1);
  char all[160] = {};
  int n = 0;
  for (char* p = text; p < e; ++p) {
    if (*p != '.') all[n++] = *p;
  }
  RoundedDecimal rounded{};
  std::memcpy(rounded.digits, all, static_cast<std::size_t>(significant));
  if (significant < n && all[significant] >= '5') {
    int k = significant - 1;
    while (k >= 0 && rounded.digits[k] == '9') rounded.digits[k--] = '0';
    if (k >= 0) {
      ++rounded.digits[k];
    } else {  // 9.99.. carried to 10.0..
      rounded.digits[0] = '1';
      ++exponent;
    }
  }
  rounded.exponent = exponent;
  return rounded;
}

}  // namespace

void formatIntegerField(char* out, int width, int32_t value) {
  char text[16];
  int length = std::snprintf(text, sizeof text, "%d", value);
  rightJustify(out, width, text, length);
}

void formatRealField(char* out, int width, int decimals, int scale, float value) {
  if (formatNonFinite(out, width, value)) return;
  u128 scaled = 0;
  if (decimals + scale < 0 || decimals + scale > 12 ||
      !scaledMagnitude(value, decimals + scale, scaled)) {
    fillAsterisks(out, width);
    return;
  }
  char digits[48];
  int count = digitsOf(scaled, digits);
  // Pad with zeros so that there are at least decimals + 1 digits.
  char padded[80];
  int lead = count < decimals + 1 ? decimals + 1 - count : 0;
  std::memset(padded, '0', static_cast<std::size_t>(lead));
  std::memcpy(padded + lead, digits, static_cast<std::size_t>(count));
  int total = lead + count;
  int integerDigits = total - decimals;
  bool integerZero = integerDigits == 1 && padded[0] == '0';

  char text[96];
  int length = 0;
  if (std::signbit(value) && scaled != 0) text[length++] = '-';
  int integerStart = length;
  std::memcpy(text + length, padded, static_cast<std::size_t>(integerDigits));
  length += integerDigits;
  text[length++] = '.';
  std::memcpy(text + length, padded + integerDigits, static_cast<std::size_t>(decimals));
  length += decimals;

  if (length > width && integerZero) {
    // Without the optional 0 before the point.
    std::memmove(text + integerStart, text + integerStart + 1,
                 static_cast<std::size_t>(length - integerStart - 1));
    --length;
  }
  rightJustify(out, width, text, length);
}

void formatFreeInteger(char* out, int32_t value) {
  formatIntegerField(out, kFreeIntegerWidth, value);
}

void formatFreeReal(char* out, float value) {
  if (formatNonFinite(out, kFreeRealWidth, value)) return;
  char text[32];
  int length = 0;
  float magnitude = std::fabs(value);
  bool negative = std::signbit(value) && magnitude != 0.0f;
  if (negative) text[length++] = '-';

  double m = static_cast<double>(magnitude);
  if (m >= 0.1 && m < 10000000.0) {
    // Seven significant digits; the digits before the point are counted on
    // the rounded value, so 0.99999997 prints as 1.000000.
    RoundedDecimal r = roundSignificant(magnitude, 7);
    int integerDigits = r.exponent >= 0 ? r.exponent + 1 : 0;
    if (integerDigits <= 7) {
      if (integerDigits == 0) {
        text[length++] = '0';
        text[length++] = '.';
        // exponent is -1 here: 0.d1d2..d7
        std::memcpy(text + length, r.digits, 7);
        length += 7;
      } else {
        std::memcpy(text + length, r.digits, static_cast<std::size_t>(integerDigits));
        length += integerDigits;
        text[length++] = '.';
        std::memcpy(text + length, r.digits + integerDigits,
                    static_cast<std::size_t>(7 - integerDigits));
        length += 7 - integerDigits;
      }
      rightJustify(out, 11, text, length);
      std::memset(out + 11, ' ', 4);
      return;
    }
    length = negative ? 1 : 0;  // rounded up to 1e7: scientific notation below
  }

  RoundedDecimal r{};
  if (magnitude == 0.0f) {
    std::memset(r.digits, '0', 8);
    r.exponent = 0;
  } else {
    r = roundSignificant(magnitude, 8);
  }
  text[length++] = r.digits[0];
  text[length++] = '.';
  std::memcpy(text + length, r.digits + 1, 7);
  length += 7;
  length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "E%c%02d",
                          r.exponent < 0 ? '-' : '+', r.exponent < 0 ? -r.exponent : r.exponent);
  rightJustify(out, kFreeRealWidth, text, length);
}

}  // namespace fsa
