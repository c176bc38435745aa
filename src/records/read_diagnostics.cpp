/*
 * Words the diagnostics for input that could not be read as a value: the token in quotes with
 * hidden bytes made visible, the phrase saying what is wrong with it, and the name of the record
 * it stood in. The caller brings the verdict as a status; the code here explains it and converts
 * no token itself. One UTF-8 decoder serves both the quoting and the naming of odd characters, and
 * one test for number characters serves both faultOffset and tokenFault, so the place pointed at
 * and the character named agree. No state is kept between calls.
 */
#include "records/read_diagnostics.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>

#include "records/record_label.hpp"

namespace fsa {

namespace {

constexpr std::size_t kQuotedBytes = 40;

// D and Q count beside E, so 1D5 holds no foreign character.
bool isExponentLetter(char c) {
  return c == 'D' || c == 'E' || c == 'Q' || c == 'd' || c == 'e' || c == 'q';
}

// Looks at single bytes, not at their order: "+-*" passes here and is left to the later checks of
// tokenFault. The star belongs to the repeat form r*v.
bool isNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == '*' ||
         isExponentLetter(c);
}

/// The code point of the UTF-8 sequence at `at`, and its length; length 0
/// for an ASCII byte, a stray continuation byte, an overlong form, a
/// surrogate or a sequence cut short.
std::pair<char32_t, std::size_t> decodeUtf8(std::string_view text, std::size_t at) {
  // Unsigned, since a plain char may be negative from 0x80 up and would fail the range tests
  // below. The caller must pass an offset inside the text, as the lead byte is read at once.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t code = 0;
  char32_t least = 0;
  // C0 and C1 could start only overlong forms, and F5 upward only codes beyond 0x10FFFF, so these
  // leads are turned away here.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, least = 0x10000;
  } else {
    return {0, 0};
  }
  // Must come before the loop, which would otherwise read continuation bytes past the end of the
  // text.
  if (at + length > text.size()) return {0, 0};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0u) != 0x80u) return {0, 0};
    // Each continuation byte adds six bits. For C2 A0 the lead gives 2, and (2 << 6) | 0x20 is
    // 0xA0, the no-break space.
    code = (code << 6) | (byte(k) & 0x3Fu);
  }
  // The least value per length catches overlong forms: E0 82 A0 also comes to 0xA0, but three
  // bytes must reach at least 0x800.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0, 0};
  return {code, length};
}

/// Characters that slip into numbers from word processors, spreadsheets and
/// copied tables: spaces that are not blanks, dashes and signs that are not
/// the minus, quotes and full-width digits.
const char* characterName(char32_t code) {
  switch (code) {
    case 0x00A0:
      return "NO-BREAK SPACE";
    case 0x00B0:
      return "DEGREE SIGN";
    case 0x00B2:
      return "SUPERSCRIPT TWO";
    case 0x00B3:
      return "SUPERSCRIPT THREE";
    case 0x00B7:
      return "MIDDLE DOT";
    case 0x00D7:
      return "MULTIPLICATION SIGN";
    case 0x2002:
      return "EN SPACE";
    case 0x2003:
      return "EM SPACE";
    case 0x2007:
      return "FIGURE SPACE";
    case 0x2009:
      return "THIN SPACE";
    case 0x200B:
      return "ZERO WIDTH SPACE";
    case 0x2010:
      return "HYPHEN";
    case 0x2011:
      return "NON-BREAKING HYPHEN";
    case 0x2013:
      return "EN DASH";
    case 0x2014:
      return "EM DASH";
    case 0x2018:
      return "LEFT SINGLE QUOTATION MARK";
    case 0x2019:
      return "RIGHT SINGLE QUOTATION MARK";
    case 0x201C:
      return "LEFT DOUBLE QUOTATION MARK";
    case 0x201D:
      return "RIGHT DOUBLE QUOTATION MARK";
    case 0x202F:
      return "NARROW NO-BREAK SPACE";
    case 0x2212:
      return "MINUS SIGN";
    case 0x3000:
      return "IDEOGRAPHIC SPACE";
    case 0xFEFF:
      return "ZERO WIDTH NO-BREAK SPACE (byte-order mark)";
    case 0xFF0B:
      return "FULLWIDTH PLUS SIGN";
    case 0xFF0C:
      return "FULLWIDTH COMMA";
    case 0xFF0D:
      return "FULLWIDTH HYPHEN-MINUS";
    case 0xFF0E:
      return "FULLWIDTH FULL STOP";
    default:
      break;
  }
  static constexpr const char* kDigits[] = {"FULLWIDTH DIGIT ZERO",  "FULLWIDTH DIGIT ONE",
                                            "FULLWIDTH DIGIT TWO",   "FULLWIDTH DIGIT THREE",
                                            "FULLWIDTH DIGIT FOUR",  "FULLWIDTH DIGIT FIVE",
                                            "FULLWIDTH DIGIT SIX",   "FULLWIDTH DIGIT SEVEN",
                                            "FULLWIDTH DIGIT EIGHT", "FULLWIDTH DIGIT NINE"};
  // The ten digits are consecutive, so the offset is the digit: 0xFF13 gives entry 3. A null
  // result tells the caller to show the code point alone.
  if (code >= 0xFF10 && code <= 0xFF19) return kDigits[code - 0xFF10];
  return nullptr;
}

/// Whether a decoded character may be shown as itself: not a control
/// character of the Latin-1 range, not a line or paragraph separator.
bool showsAsItself(char32_t code) {
  // Decoded codes start at 0x80, so the lower bound shuts out the control range 0x80 to 0x9F.
  return code >= 0xA0 && code != 0x2028 && code != 0x2029;
}

/// A repeat r*v needs r to be a whole number of at least 1, written without sign.
bool validRepeatCount(std::string_view count) {
  // "3" and "007" pass; an empty count, "0", "000" and "+2" do not.
  if (count.empty()) return false;
  bool nonZero = false;
  for (char c : count) {
    if (c < '0' || c > '9') return false;
    nonZero = nonZero || c != '0';
  }
  return nonZero;
}

}  // namespace

void appendPrintable(std::string& out, char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7f) {
    out += c;
  } else {
    // Room for the backslash, the x, two hex digits and the terminating null. A tab comes out as
    // \x09; the unsigned byte keeps the number to two digits.
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    out += escaped;
  }
}

std::string shortestText(float value) {
  char text[32];
  // Without a precision to_chars picks the shortest text that reads back as the same value. It
  // writes no terminating null, so the string is built from the end pointer.
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string RecordLabel::shortName() const {
  std::string name = group ? group : "record";
  if (entry > 0) name += " " + std::to_string(entry);
  if (part) name += std::string(" ") + part + " " + std::to_string(partEntry);
  return name;
}

std::string RecordLabel::longName() const {
  std::string name = group ? group : "record";
  if (entry == 0 && definite) name = "the " + name;
  if (entry > 0) {
    name += " " + std::to_string(entry);
    // When a part follows, the total belongs to the part alone: curve 2 with point 5 of 12 reads
    // "curve 2 point 5 of 12", and count is not shown.
    if (!part) name += " of " + std::to_string(count);
  }
  if (part) {
    name += std::string(" ") + part + " " + std::to_string(partEntry) + " of " +
            std::to_string(partCount);
  }
  return name;
}

std::string quotedToken(std::string_view token) {
  std::string out = "'";
  std::size_t at = 0;
  // The limit counts bytes of the token, not of the output, and is tested where a character
  // starts. A four-byte character starting at byte 39 is therefore copied whole, up to byte 43,
  // and an escaped byte counts as one although it prints as four characters.
  while (at < token.size() && at < kQuotedBytes) {
    const auto [code, length] = decodeUtf8(token, at);
    if (length > 0 && showsAsItself(code)) {
      out.append(token.substr(at, length));
      at += length;
    } else {
      // Only one byte is used up after a failed decode, so a valid character right behind a broken
      // one is still recognised.
      appendPrintable(out, token[at]);
      ++at;
    }
  }
  if (at < token.size()) out += "...";
  out += "'";
  return out;
}

UnicodeCharacter unicodeCharacterAt(std::string_view text, std::size_t at) {
  if (at >= text.size()) return {};
  const auto [code, length] = decodeUtf8(text, at);
  if (length == 0) return {};
  char number[16];
  // At least four digits, more when needed: U+00A0, but U+1F600. The longest code, U+10FFFF, fits
  // the array easily.
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code));
  UnicodeCharacter character{length, number};
  if (const char* name = characterName(code)) character.name += std::string(" ") + name;
  return character;
}

std::size_t faultOffset(std::string_view token) {
  for (std::size_t k = 0; k < token.size(); ++k) {
    if (!isNumberChar(token[k])) return k;
  }
  // 0 can also mean that the first byte is the fault; the result alone does not tell the two cases
  // apart.
  return 0;
}

// The checks run from the most specific to the most general and the first match gives the text, so
// their order matters. Without a star the count is empty and the whole token is the value; "3*1.5"
// splits into "3" and "1.5".
std::string tokenFault(std::string_view token, TokenStatus status, FreeItem::Kind kind) {
  const std::size_t star = token.find('*');
  const std::string_view count = star == std::string_view::npos ? "" : token.substr(0, star);
  const std::string_view value = star == std::string_view::npos ? token : token.substr(star + 1);
  if (status == TokenStatus::conversionError) {
    // For ten digits the text comparison orders like the numbers, because both sides have the same
    // length: 2147483648 exceeds 2147483647 in the last place. Shorter counts always fit, so for
    // them the value is to blame.
    if (star != std::string_view::npos && count.size() >= 10 && validRepeatCount(count) &&
        (count.size() > 10 || count > "2147483647")) {
      return "has a repeat count beyond the 32-bit integer range";
    }
    return kind == FreeItem::Kind::integer ? "is beyond the 32-bit integer range"
                                           : "is beyond single precision";
  }
  // Scans in the same order as faultOffset, so both settle on the same byte. A character beyond
  // ASCII is named, since it may look just like a blank or a digit.
  for (std::size_t k = 0; k < token.size(); ++k) {
    if (isNumberChar(token[k])) continue;
    const UnicodeCharacter character = unicodeCharacterAt(token, k);
    if (character.length > 0)
      return "holds " + character.name + ", which cannot be part of a number";
    std::string what = "is not a number ('";
    appendPrintable(what, token[k]);
    return what + "' cannot be part of one)";
  }
  // From here on every byte could belong to a number, so the form is at fault. "*5" fails for its
  // empty count and "2*3*4" for the second star left in the value.
  if (star != std::string_view::npos &&
      (!validRepeatCount(count) || value.find('*') != std::string_view::npos)) {
    return "is not a number (a repeat r*v needs a whole number r of at least 1)";
  }
  // Counted in the value alone, after the repeat count has been cut off: "2*1.2.3" has two points
  // there.
  if (std::count(value.begin(), value.end(), '.') > 1) return "has a second decimal point";
  if (std::count_if(value.begin(), value.end(), isExponentLetter) > 1) {
    return "has a second exponent letter";
  }
  if (kind == FreeItem::Kind::integer && value.find('.') == std::string_view::npos &&
      std::none_of(value.begin(), value.end(), isExponentLetter)) {
    return "is not a whole number";
  }
  return "is not a number";
}

}  // namespace fsa
