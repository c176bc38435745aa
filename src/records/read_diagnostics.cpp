#include "records/read_diagnostics.hpp"

#include <algorithm>
#include <cstdio>

#include "records/record_label.hpp"

namespace fsa {

namespace {

constexpr std::size_t kQuotedBytes = 40;

bool isExponentLetter(char c) {
  return c == 'D' || c == 'E' || c == 'Q' || c == 'd' || c == 'e' || c == 'q';
}

bool isNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == '*' ||
         isExponentLetter(c);
}

void appendPrintable(std::string& out, char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7f) {
    out += c;
  } else {
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    out += escaped;
  }
}

/// A repeat r*v needs r to be a whole number of at least 1, written without sign.
bool validRepeatCount(std::string_view count) {
  if (count.empty()) return false;
  bool nonZero = false;
  for (char c : count) {
    if (c < '0' || c > '9') return false;
    nonZero = nonZero || c != '0';
  }
  return nonZero;
}

}  // namespace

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
  std::string_view shown = token.substr(0, std::min(token.size(), kQuotedBytes));
  for (char c : shown) appendPrintable(out, c);
  if (token.size() > kQuotedBytes) out += "...";
  out += "'";
  return out;
}

std::string tokenFault(std::string_view token, TokenStatus status, FreeItem::Kind kind) {
  const std::size_t star = token.find('*');
  const std::string_view count = star == std::string_view::npos ? "" : token.substr(0, star);
  const std::string_view value = star == std::string_view::npos ? token : token.substr(star + 1);
  if (status == TokenStatus::conversionError) {
    if (star != std::string_view::npos && count.size() >= 10 && validRepeatCount(count) &&
        (count.size() > 10 || count > "2147483647")) {
      return "has a repeat count beyond the 32-bit integer range";
    }
    return kind == FreeItem::Kind::integer ? "is beyond the 32-bit integer range"
                                           : "is beyond single precision";
  }
  for (char c : token) {
    if (!isNumberChar(c)) {
      std::string what = "is not a number ('";
      appendPrintable(what, c);
      return what + "' cannot be part of one)";
    }
  }
  if (star != std::string_view::npos &&
      (!validRepeatCount(count) || value.find('*') != std::string_view::npos)) {
    return "is not a number (a repeat r*v needs a whole number r of at least 1)";
  }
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
