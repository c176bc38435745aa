#include "records/free_format_reader.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "records/read_diagnostics.hpp"

namespace fsa {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool isExponentLetter(char c) {
  return c == 'D' || c == 'E' || c == 'Q' || c == 'd' || c == 'e' || c == 'q';
}

bool isTokenChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == '*' ||
         isExponentLetter(c);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

/// A real token taken apart: sign, the digits around the point, the exponent.
struct DecimalParts {
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
  long long exponent = 0;
};

/// Splits a real token; false for a malformed one (no digits, a second point
/// or exponent, a sign with no digits after it).
bool splitDecimal(std::string_view token, DecimalParts& parts) {
  std::size_t i = 0;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    parts.negative = token[i] == '-';
    ++i;
  }
  std::size_t start = i;
  while (i < token.size() && isDigit(token[i])) ++i;
  parts.whole = token.substr(start, i - start);
  if (i < token.size() && token[i] == '.') {
    ++i;
    start = i;
    while (i < token.size() && isDigit(token[i])) ++i;
    parts.fraction = token.substr(start, i - start);
  }
  if (parts.whole.empty() && parts.fraction.empty()) return false;
  if (i == token.size()) return true;

  // Exponent: a letter with an optionally signed integer (no digits: 0), or a
  // bare sign followed by digits, as in 1.0+3.
  bool letter = isExponentLetter(token[i]);
  if (letter) ++i;
  bool negativeExponent = false;
  bool signPresent = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negativeExponent = token[i] == '-';
    signPresent = true;
    ++i;
  }
  if (!letter && !signPresent) return false;
  start = i;
  long long exponent = 0;
  while (i < token.size() && isDigit(token[i])) {
    // Saturate far beyond any float exponent; the value is then 0 or too large.
    if (exponent < 1000000000LL) exponent = exponent * 10 + (token[i] - '0');
    ++i;
  }
  if (i != token.size()) return false;
  if (!letter && i == start) return false;  // "1.0+" has a sign but no exponent
  parts.exponent = negativeExponent ? -exponent : exponent;
  return true;
}

std::string normalised(const DecimalParts& parts) {
  std::string text;
  text.reserve(parts.whole.size() + parts.fraction.size() + 16);
  if (parts.negative) text += '-';
  text.append(parts.whole);
  if (parts.whole.empty()) text += '0';
  text += '.';
  text.append(parts.fraction);
  text += 'e';
  text += std::to_string(parts.exponent);
  return text;
}

}  // namespace

TokenStatus convertRealToken(std::string_view token, float& value) {
  DecimalParts parts;
  if (!splitDecimal(token, parts)) return TokenStatus::syntaxError;
  std::string text = normalised(parts);
  errno = 0;
  float converted = std::strtof(text.c_str(), nullptr);
  if (std::isinf(converted)) return TokenStatus::conversionError;
  value = converted;  // an underflow gives the nearest subnormal or zero, without error
  return TokenStatus::ok;
}

TokenStatus convertIntegerToken(std::string_view token, int32_t& value) {
  bool realForm = false;
  for (char c : token) {
    if (c == '.' || isExponentLetter(c)) realForm = true;
  }
  if (realForm) {
    DecimalParts parts;
    if (!splitDecimal(token, parts)) return TokenStatus::syntaxError;
    std::string text = normalised(parts);
    double converted = std::trunc(std::strtod(text.c_str(), nullptr));
    if (!(converted >= -2147483648.0 && converted <= 2147483647.0)) {
      return TokenStatus::conversionError;
    }
    value = static_cast<int32_t>(converted);
    return TokenStatus::ok;
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  if (i == token.size()) return TokenStatus::syntaxError;
  long long magnitude = 0;
  bool tooLarge = false;
  for (; i < token.size(); ++i) {
    if (!isDigit(token[i])) return TokenStatus::syntaxError;
    if (!tooLarge) {
      magnitude = magnitude * 10 + (token[i] - '0');
      if (magnitude > 2147483648LL) tooLarge = true;
    }
  }
  if (tooLarge || (!negative && magnitude > 2147483647LL)) return TokenStatus::conversionError;
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return TokenStatus::ok;
}

namespace {

/// The state of one read statement over one or more records.
class Statement {
 public:
  Statement(InputFile& file, std::span<const FreeItem> items, const RecordLabel* label)
      : file_(file), items_(items), label_(label) {}

  void run() {
    file_.clearItemPositions();
    nextRecordOrFail();
    firstRecord_ = true;
    while (next_ < items_.size()) {
      skipBlanks();
      if (position_ == record_.size()) {
        previousEndedInComma_ = lastNonBlank() == ',';
        nextRecordOrFail();
        firstRecord_ = false;
        continue;
      }
      if (firstValueLine_ == 0) firstValueLine_ = file_.lastLine().line;
      char c = record_[position_];
      if (c == ',') {
        takeComma();
        continue;
      }
      if (c == '/') {
        // This item and all after it keep their values; a refusal of one of
        // them points at the slash that left it unread.
        const SourcePosition slash = file_.positionOf(record_.substr(position_));
        for (std::size_t k = next_; k < items_.size(); ++k) file_.noteItemPosition(k, slash);
        return;
      }
      takeToken();
    }
    if (file_.notes()) noteWhatIsLeft();
  }

 private:
  void nextRecordOrFail() {
    if (!file_.nextRecord(record_)) failEndOfFile();
    position_ = 0;
    atRecordStart_ = true;
  }

  /// "the deck ends while reading settlement point 4 of 6: expected x, y,
  /// first layer": the items still waiting for a value.
  [[noreturn]] void failEndOfFile() const {
    if (!label_) file_.failEndOfFile();
    std::string what = label_->longName();
    if (beganEarlier()) what += ", whose record began on line " + std::to_string(firstValueLine_);
    std::string expected;
    for (std::size_t k = next_; k < items_.size(); ++k) {
      if (!items_[k].name) continue;
      expected += (expected.empty() ? "" : ", ") + std::string(items_[k].name);
    }
    if (!expected.empty()) what += ": expected " + expected;
    file_.failEndOfFile(what);
  }

  void skipBlanks() {
    while (position_ < record_.size() && isBlank(record_[position_])) ++position_;
  }

  char lastNonBlank() const {
    for (std::size_t i = record_.size(); i > 0; --i) {
      if (!isBlank(record_[i - 1])) return record_[i - 1];
    }
    return ' ';
  }

  // A comma is a null value when it follows another comma, when it opens the
  // statement's first record, or when it opens a later record and the record
  // before ended in a comma; otherwise it only separates.
  void takeComma() {
    bool isNull = atRecordStart_ ? (firstRecord_ || previousEndedInComma_) : commaSeen_;
    ++position_;
    atRecordStart_ = false;
    commaSeen_ = true;
    if (isNull) {
      file_.noteItemPosition(next_, SourcePosition{file_.lastLine().line, 0});
      ++next_;
    }
  }

  void takeToken() {
    atRecordStart_ = false;
    std::size_t start = position_;
    tokenStart_ = start;
    while (position_ < record_.size() && isTokenChar(record_[position_])) ++position_;
    std::string_view token = record_.substr(start, position_ - start);
    if (file_.notes() && position_ < record_.size() && record_[position_] == ',') {
      noteCommaBetweenDigits(token);
    }
    if (position_ < record_.size()) {
      char end = record_[position_];
      if (!(isBlank(end) || end == ',' || end == '/' || end == ')')) syntaxError();
    }
    if (token.empty()) syntaxError();

    std::size_t star = token.find('*');
    if (star == std::string_view::npos) {
      assign(token);
    } else {
      std::string_view countText = token.substr(0, star);
      std::string_view valueText = token.substr(star + 1);
      if (countText.empty() || valueText.find('*') != std::string_view::npos) syntaxError();
      long long count = 0;
      for (char c : countText) {
        if (!isDigit(c)) syntaxError();
        count = count * 10 + (c - '0');
        if (count > 2147483647LL) fail(TokenStatus::conversionError);
      }
      if (count == 0) syntaxError();
      std::size_t copies = static_cast<std::size_t>(count);
      if (valueText.empty()) {
        const std::size_t nulls = std::min(copies, items_.size() - next_);  // r null values
        for (std::size_t k = 0; k < nulls; ++k) {
          file_.noteItemPosition(next_ + k, file_.positionOf(token));
        }
        next_ += nulls;
      } else {
        for (std::size_t k = 0; k < copies && next_ < items_.size(); ++k) assign(valueText);
      }
    }

    // The comma that follows a value is its separator, not a null value.
    commaSeen_ = false;
    skipBlanks();
    if (position_ < record_.size() && record_[position_] == ',') {
      ++position_;
      commaSeen_ = true;
    }
  }

  void assign(std::string_view token) {
    const FreeItem& item = items_[next_];
    TokenStatus status = item.kind == FreeItem::Kind::integer
                             ? convertIntegerToken(token, *static_cast<int32_t*>(item.target))
                             : convertRealToken(token, *static_cast<float*>(item.target));
    if (status != TokenStatus::ok) fail(status);
    file_.noteItemPosition(next_, file_.positionOf(record_.substr(tokenStart_)));
    ++next_;
  }

  [[noreturn]] void syntaxError() const { fail(TokenStatus::syntaxError); }

  /// Quotes all of the token at fault (every character up to the next
  /// blank, comma or slash) and points at the first character that cannot
  /// be part of a number, or at the token's start when there is none. A
  /// record that began on an earlier line is named with that line: a value
  /// missing there makes the records after it read out of step, and the
  /// fault shows only where a text lands in a number.
  [[noreturn]] void fail(TokenStatus status) const {
    const std::string_view whole = record_.substr(tokenStart_, wordEnd(tokenStart_) - tokenStart_);
    const FreeItem::Kind kind = next_ < items_.size() ? items_[next_].kind : FreeItem::Kind::real;
    std::string detail = quotedToken(whole) + " " + tokenFault(whole, status, kind);
    const std::string began = beganEarlier()
                                  ? "the record began on line " + std::to_string(firstValueLine_) +
                                        ", so a value may be missing on a line above"
                                  : "";
    // The item, when the record's items are named: "layer 1: unit weight".
    std::string item;
    if (label_) {
      if (next_ < items_.size() && items_[next_].name)
        item = label_->shortName() + ": " + std::string(items_[next_].name);
      detail += " (" + (item.empty() ? label_->shortName() : item);
      if (!began.empty()) detail += "; " + began;
      detail += ")";
    } else if (!began.empty()) {
      detail += " (" + began + ")";
    }
    const std::size_t offset = status == TokenStatus::syntaxError ? faultOffset(whole) : 0;
    file_.failAt(file_.positionOf(whole.substr(offset)),
                 status == TokenStatus::syntaxError ? "list-directed I/O syntax error"
                                                    : "input conversion error",
                 detail, std::move(item));
  }

  /// The end of the word starting at `at`: the next blank, comma or slash.
  std::size_t wordEnd(std::size_t at) const {
    while (at < record_.size() && !isBlank(record_[at]) && record_[at] != ',' &&
           record_[at] != '/') {
      ++at;
    }
    return at;
  }

  /// True once the read has run past the line of its first value.
  bool beganEarlier() const {
    return firstValueLine_ > 0 && firstValueLine_ < file_.lastLine().line;
  }

  // Notes for the deck checker; a run never comes here.

  /// "the counts" for a record that occurs once, "layer 3" for one of a group.
  std::string recordName() const {
    if (!label_) return "the record";
    return label_->entry == 0 ? label_->longName() : label_->shortName();
  }

  /// Values after the last one the record takes are skipped without a word;
  /// a note in words after them, or anything after a slash, is meant.
  void noteWhatIsLeft() const {
    std::size_t at = position_;
    std::size_t firstValue = std::string_view::npos;
    std::size_t lastEnd = 0;
    int values = 0;
    bool counting = true;
    bool nonAsciiSeen = false;
    while (at < record_.size()) {
      const char c = record_[at];
      if (isBlank(c) || c == ',') {
        ++at;
        continue;
      }
      if (c == '/') break;
      const std::size_t end = wordEnd(at);
      const std::string_view word = record_.substr(at, end - at);
      bool numeric = false;
      for (char w : word) {
        if (!isTokenChar(w)) {
          numeric = false;
          break;
        }
        numeric = numeric || isDigit(w);
      }
      if (counting && numeric) {
        if (values++ == 0) firstValue = at;
        lastEnd = end;
      } else {
        counting = false;
      }
      if (!nonAsciiSeen) {
        for (std::size_t k = 0; k < word.size(); ++k) {
          if (static_cast<unsigned char>(word[k]) < 0x80) continue;
          nonAsciiSeen = true;
          const UnicodeCharacter character = unicodeCharacterAt(word, k);
          std::string name = character.name;
          if (character.length == 0) {
            name = "the byte ";
            appendPrintable(name, word[k]);
          }
          file_.notes()->push_back(
              {file_.positionOf(word.substr(k)), quotedToken(word) + " holds " + name +
                                                     ", after the last value of " + recordName() +
                                                     " (the rest of the line is not read)"});
          break;
        }
      }
      at = end;
    }
    if (values == 0) return;
    const std::string_view left = record_.substr(firstValue, lastEnd - firstValue);
    file_.notes()->push_back({file_.positionOf(left),
                              std::to_string(values) + (values == 1 ? " value" : " values") +
                                  " left over after " + recordName() + ": " + quotedToken(left)});
  }

  /// A comma with digits on both sides and no blank separates two values,
  /// but it is more often a decimal comma (3,00) or a thousands separator
  /// (1,300.0). Noted when the zeros or the three digits give it away, or
  /// when the line separates its other values by blanks alone.
  void noteCommaBetweenDigits(std::string_view before) const {
    const std::size_t comma = position_;
    if (before.empty() || !isDigit(before.back())) return;
    if (comma + 1 >= record_.size() || !isDigit(record_[comma + 1])) return;
    std::size_t end = comma + 1;
    while (end < record_.size() && isTokenChar(record_[end])) ++end;
    const std::string_view after = record_.substr(comma + 1, end - comma - 1);
    std::size_t leadDigits = 0;
    while (leadDigits < after.size() && isDigit(after[leadDigits])) ++leadDigits;
    const std::string_view whole = before[0] == '+' || before[0] == '-' ? before.substr(1) : before;
    const bool plainWhole =
        !whole.empty() && whole.size() <= 3 &&
        std::all_of(whole.begin(), whole.end(), [](char c) { return isDigit(c); });
    const bool thousands = plainWhole && leadDigits == 3 && (after.size() == 3 || after[3] == '.');
    const bool leadingZero = after.size() >= 2 && after[0] == '0' && leadDigits >= 2;
    if (!thousands && !leadingZero && !separatesByBlanks()) return;
    const std::string_view both = record_.substr(tokenStart_, end - tokenStart_);
    file_.notes()->push_back({file_.positionOf(record_.substr(comma)),
                              quotedToken(both) + " reads as " + std::string(before) + " and " +
                                  std::string(after) +
                                  (thousands ? "; a thousands separator?" : "; a decimal comma?")});
  }

  /// Whether two values of this line stand apart by blanks alone.
  bool separatesByBlanks() const {
    for (std::size_t k = 1; k < record_.size(); ++k) {
      if (!isBlank(record_[k]) || !isTokenChar(record_[k - 1])) continue;
      std::size_t next = k;
      while (next < record_.size() && isBlank(record_[next])) ++next;
      if (next < record_.size() && isTokenChar(record_[next])) return true;
    }
    return false;
  }

  InputFile& file_;
  std::span<const FreeItem> items_;
  const RecordLabel* label_;
  std::size_t next_ = 0;
  std::size_t tokenStart_ = 0;
  std::string_view record_;
  std::size_t position_ = 0;
  bool firstRecord_ = true;
  bool atRecordStart_ = true;
  bool previousEndedInComma_ = false;
  bool commaSeen_ = false;
  int32_t firstValueLine_ = 0;  // the line of the first value or separator taken
};

}  // namespace

void readFreeFormat(InputFile& file, std::span<const FreeItem> items, const RecordLabel* label) {
  Statement(file, items, label).run();
}

}  // namespace fsa
