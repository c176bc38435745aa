#include "records/toml_reader.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "records/run_end.hpp"

namespace fsa {
namespace {

// Keys and strings quoted back to the engineer are cut to this many code
// points, so that a pasted paragraph cannot bury the diagnostic.
constexpr std::size_t kQuotedLength = 40;

std::string hexEscape(unsigned char c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("\\u00") + kDigits[c >> 4] + kDigits[c & 15];
}

template <typename T>
std::string shortestText(T value) {
  std::array<char, 32> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return std::string(buffer.data(), end);
}

bool before(SourcePosition a, SourcePosition b) {
  return a.line < b.line || (a.line == b.line && a.column < b.column);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

char lowered(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Whether a line is a TOML table header or `key = value`.
bool isTomlLine(std::string_view line) {
  line = trimmed(line);
  if (line.empty()) return false;
  if (line.front() == '[') return true;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || equals == 0) return false;
  // A bare or dotted key, or one in quotes; a title such as "SAND - CE =
  // 0.6 %" has words apart by blanks before its '='.
  const std::string_view key = trimmed(line.substr(0, equals));
  if (key.empty()) return false;
  const bool quoted = key.front() == '"' || key.front() == '\'';
  bool blankAfterWord = false;
  char last = '.';
  for (const char c : quoted ? std::string_view() : key) {
    if (isBlank(c)) {
      blankAfterWord = blankAfterWord || last != '.';
      continue;
    }
    const bool keyChar = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) ||
                         c == '_' || c == '-' || c == '.';
    if (!keyChar || (blankAfterWord && c != '.')) return false;
    blankAfterWord = false;
    last = c;
  }
  // And a value: a number, a text, an array or table, true or false.
  const std::string_view value = trimmed(line.substr(equals + 1));
  return !value.empty() &&
         (isDigit(value.front()) ||
          std::string_view("\"'[{+-.tfin").find(value.front()) != std::string_view::npos);
}

/// Whether a line holds numbers alone, apart by blanks or commas, as most
/// records of an input deck do.
bool isNumberLine(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || !std::any_of(line.begin(), line.end(), isDigit)) return false;
  return std::all_of(line.begin(), line.end(), [](char c) {
    return isDigit(c) || isBlank(c) || c == ',' || c == '.' || c == '-' || c == '+' || c == 'E' ||
           c == 'e' || c == 'D' || c == 'd';
  });
}

/// How many edits a near miss may be from the key it misses: one for a
/// short key, where two would make most short keys near one another.
std::size_t nearMissEdits(std::string_view key) {
  return key.size() <= 5 ? 1 : key.size() <= 8 ? 2 : 3;
}

/// "[loading]", or "[area.K] or [pile.K]" for a key of several tables;
/// "at the top of the file" for the top level.
std::string tablesOf(std::span<const KnownKey> keys, std::string_view key) {
  std::string tables;
  for (const KnownKey& known : keys) {
    if (known.key != key) continue;
    const std::string table = known.table.empty() ? "at the top of the file, before any table"
                                                  : "in " + std::string(known.table);
    if (tables.find(table) != std::string::npos) continue;
    tables += (tables.empty() ? "" : " or ") + table;
  }
  return tables;
}

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
  // The optimal string alignment distance, row by row.
  std::vector<std::size_t> before(b.size() + 1);
  std::vector<std::size_t> previous(b.size() + 1);
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = lowered(a[i - 1]) == lowered(b[j - 1]);
      row[j] = std::min({previous[j] + 1, row[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
      if (i > 1 && j > 1 && lowered(a[i - 1]) == lowered(b[j - 2]) &&
          lowered(a[i - 2]) == lowered(b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    before.swap(previous);
    previous.swap(row);
  }
  return previous[b.size()];
}

bool looksLikeInputDeck(std::string_view text) {
  // A deck opens with two title lines, the unit system code and the counts:
  // free text, then two lines of numbers alone.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::array<std::string_view, 4> lines{};
  for (std::string_view& line : lines) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return false;
    line = text.substr(0, end);
    text.remove_prefix(end + 1);
  }
  return !isTomlLine(lines[0]) && !trimmed(lines[0]).starts_with('#') && isNumberLine(lines[2]) &&
         isNumberLine(lines[3]);
}

TomlReader::TomlReader(std::string_view text, const std::string& fileName, const TomlFileKind& kind)
    : text_(text), fileName_(fileName), kind_(kind) {
  lineStarts_.push_back(0);
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n') lineStarts_.push_back(k + 1);
  }
}

std::string TomlReader::quotedText(std::string_view text) {
  std::string out = "\"";
  std::size_t codePoints = 0;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c & 0xC0) != 0x80 && codePoints++ == kQuotedLength) {
      out += "...";
      break;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c == 0x7F) {
      out += hexEscape(c);
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string TomlReader::keyText(std::string_view key) {
  const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
  if (bare && key.size() <= kQuotedLength) return std::string(key);
  return quotedText(key);
}

std::string TomlReader::numberText(double value) {
  return shortestText(value);
}
std::string TomlReader::numberText(float value) {
  return shortestText(value);
}
std::string TomlReader::numberText(std::int64_t value) {
  return shortestText(value);
}

std::string TomlReader::describe(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return "the string " + quotedText(node.as_string()->get());
    case toml::node_type::integer:
      return "the number " + numberText(node.as_integer()->get());
    case toml::node_type::floating_point:
      return "the number " + numberText(node.as_floating_point()->get());
    case toml::node_type::boolean:
      return node.as_boolean()->get() ? "true" : "false";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::table:
      return "a table";
    case toml::node_type::date:
      return "a date";
    case toml::node_type::time:
      return "a time of day";
    case toml::node_type::date_time:
      return "a date and time";
    case toml::node_type::none:
      break;
  }
  return "nothing";
}

std::optional<double> TomlReader::numberOf(const toml::node& node) {
  if (const auto* integer = node.as_integer()) return static_cast<double>(integer->get());
  if (const auto* floating = node.as_floating_point()) return floating->get();
  return std::nullopt;
}

toml::table TomlReader::parse() const {
  try {
    return toml::parse(text_, std::string_view(fileName_));
  } catch (const toml::parse_error& error) {
    if (looksLikeInputDeck(text_)) {
      fail({1, 1}, fileName_ + " looks like an input deck; " + std::string(kind_.takenBy));
    }
    SourcePosition where = position(error.source().begin);
    if (std::string slip = slipAt(where, error.description()); !slip.empty()) {
      fail(where, slip);
    }
    // toml++ may quote the offending character raw; a control character
    // would break the one-line diagnostic or a terminal.
    std::string description;
    for (const char c : error.description()) {
      const auto u = static_cast<unsigned char>(c);
      description += (u < 0x20 || u == 0x7F) ? hexEscape(u) : std::string(1, c);
    }
    fail(where, description);
  }
}

std::string_view TomlReader::lineAt(std::int32_t line) const {
  if (line < 1 || static_cast<std::size_t>(line) > lineStarts_.size()) return {};
  const std::size_t start = lineStarts_[static_cast<std::size_t>(line) - 1];
  const std::size_t end = text_.find('\n', start);
  return text_.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string TomlReader::keyPathAt(std::int32_t line) const {
  const std::string_view text = lineAt(line);
  const std::string_view key = trimmed(text.substr(0, text.find('=')));
  // The table is the last header above the line, as written.
  for (std::int32_t above = line - 1; above >= 1; --above) {
    std::string_view header = trimmed(lineAt(above));
    if (header.empty() || header.front() != '[') continue;
    header = header.substr(0, header.rfind(']') + 1);
    while (!header.empty() && (header.front() == '[' || isBlank(header.front()))) {
      header.remove_prefix(1);
    }
    while (!header.empty() && (header.back() == ']' || isBlank(header.back()))) {
      header.remove_suffix(1);
    }
    return std::string(header) + "." + std::string(key);
  }
  return std::string(key);
}

std::string TomlReader::slipAt(SourcePosition& where, std::string_view description) const {
  const std::string_view line = lineAt(where.line);
  const std::string_view text = trimmed(line);
  // A table or key given twice, named as the file writes it: toml++ builds
  // its own text of the key, which a quoted key garbles.
  if (description.find("cannot redefine existing") != std::string_view::npos && !text.empty()) {
    if (text.front() == '[') {
      const std::string_view header = text.substr(0, text.rfind(']') + 1);
      std::string_view name = header;
      while (!name.empty() && (name.front() == '[' || isBlank(name.front()))) name.remove_prefix(1);
      while (!name.empty() && (name.back() == ']' || isBlank(name.back()))) name.remove_suffix(1);
      if (description.find("existing array") != std::string_view::npos) {
        return std::string(header) + " follows [[" + std::string(name) +
               "]] tables of that name; head each one [[" + std::string(name) + "]] (" +
               std::string(name) + ")";
      }
      return std::string(header) + " is given twice; give each table once, with all its keys (" +
             std::string(name) + ")";
    }
    const std::string_view key = trimmed(text.substr(0, text.find('=')));
    where.column = static_cast<std::int32_t>(line.find_first_not_of(" \t")) + 1;
    return std::string(key) + " is given twice in its table; give each key once (" +
           keyPathAt(where.line) + ")";
  }
  // A comma between digits: a decimal comma, or a thousands separator.
  const auto comma = static_cast<std::size_t>(where.column - 1);
  if (comma == 0 || comma + 1 >= line.size() || line[comma] != ',' || !isDigit(line[comma - 1]) ||
      !isDigit(line[comma + 1])) {
    return {};
  }
  std::size_t begin = comma;
  while (begin > 0 && (isDigit(line[begin - 1]) || line[begin - 1] == '_')) --begin;
  if (begin > 0 && (line[begin - 1] == '-' || line[begin - 1] == '+')) --begin;
  std::size_t end = comma + 1;
  while (end < line.size() && (isDigit(line[end]) || line[end] == ',' || line[end] == '.')) ++end;
  const std::string number(line.substr(begin, end - begin));
  // Groups of three after one to three leading digits: 2,000 or 1,300.5.
  const std::string whole = number.substr(0, number.find('.'));
  const std::size_t lead = whole.find(',') - (whole[0] == '-' || whole[0] == '+' ? 1 : 0);
  bool thousands = lead >= 1 && lead <= 3;
  for (std::size_t k = whole.find(','); thousands && k != std::string::npos;
       k = whole.find(',', k + 1)) {
    const std::size_t next = whole.find(',', k + 1);
    thousands = (next == std::string::npos ? whole.size() : next) - k - 1 == 3;
  }
  const std::string path = " (" + keyPathAt(where.line) + ")";
  if (thousands) {
    std::string plain;
    std::string grouped;
    for (const char c : number) {
      if (c != ',') plain += c;
      grouped += c == ',' ? '_' : c;
    }
    return number + " has a thousands separator, which TOML does not take; write " + plain +
           " or " + grouped + path;
  }
  if (std::count(number.begin(), number.end(), ',') != 1 || number.find('.') != std::string::npos) {
    return {};
  }
  std::string pointed = number;
  pointed[pointed.find(',')] = '.';
  return number + " has a decimal comma, which TOML does not take; write " + pointed + path;
}

void TomlReader::finish() const {
  const auto first = [&](bool missing) {
    const Problem* found = nullptr;
    for (const Problem& problem : problems_) {
      if (problem.missing == missing && (found == nullptr || before(problem.where, found->where))) {
        found = &problem;
      }
    }
    return found;
  };
  const Problem* problem = first(false);
  if (problem == nullptr) problem = first(true);
  if (problem != nullptr) fail(problem->where, problem->text, problem->key);
}

void TomlReader::fail(SourcePosition where, const std::string& message,
                      const std::string& key) const {
  endRunIn(kExitRefused, fileName_, where, message, key);
}

// toml++ counts columns in code points after a byte order mark; the
// program's diagnostics count bytes, as editors and compilers do.
SourcePosition TomlReader::position(const toml::source_position& at) const {
  if (at.line == 0) return {1, 1};
  const std::size_t line = std::min<std::size_t>(at.line, lineStarts_.size());
  std::size_t lineStart = lineStarts_[line - 1];
  // A byte order mark is no column: editors do not show it.
  if (line == 1 && text_.substr(0, 3) == "\xEF\xBB\xBF") lineStart = 3;
  std::size_t offset = lineStart;
  for (std::uint32_t column = 1; column < at.column; ++column) {
    if (offset >= text_.size() || text_[offset] == '\n') break;
    ++offset;
    while (offset < text_.size() && (static_cast<unsigned char>(text_[offset]) & 0xC0) == 0x80) {
      ++offset;
    }
  }
  return {static_cast<std::int32_t>(line), static_cast<std::int32_t>(offset - lineStart + 1)};
}

void TomlReader::bad(SourcePosition where, const std::string& message, const std::string& key) {
  problems_.push_back({where, false, message, key});
}

void TomlReader::missing(SourcePosition where, const std::string& message, const std::string& key) {
  problems_.push_back({where, true, message, key});
}

void TomlReader::unknown(const toml::key& key, const std::string& path, std::string_view table,
                         const std::string& hint) {
  const std::string_view name = key.str();
  // A key of this kind of file, in the wrong table.
  if (const std::string belongs = tablesOf(kind_.keys, name); !belongs.empty()) {
    bad(position(key), keyText(name) + " belongs " + belongs, path);
    return;
  }
  // A near miss: the nearest key of this table first, then of any other.
  const KnownKey* nearest = nullptr;
  std::size_t distance = nearMissEdits(name) + 1;
  for (const bool here : {true, false}) {
    // A key of another table is named only for a slip of one character in
    // a longer key: short keys lie a few edits from many others ('bad' from
    // 'band'), and a guess in another table would mislead.
    if (!here) distance = std::min<std::size_t>(distance, 2);
    for (const KnownKey& known : kind_.keys) {
      if ((known.table == table) != here) continue;
      if (!here && known.key.size() < 5) continue;
      const std::size_t edits = editDistance(name, known.key);
      if (edits < distance && edits < known.key.size()) {
        nearest = &known;
        distance = edits;
      }
    }
    if (nearest != nullptr) break;
  }
  // A bare key is set off by single quotes; a quoted one has its own.
  const std::string text = keyText(name);
  std::string message = "unknown key " + (text.front() == '"' ? text : "'" + text + "'");
  if (nearest != nullptr) {
    const std::string shown =
        nearest->shown.empty() ? std::string(nearest->key) : std::string(nearest->shown);
    message += ": did you mean " + shown;
    if (nearest->table != table) {
      message += nearest->table.empty() ? " (at the top of the file)"
                                        : " (in " + std::string(nearest->table) + ")";
    }
    message += "?";
  } else if (!hint.empty()) {
    message += ": " + hint;
  }
  bad(position(key), message, path);
}

const toml::table* TomlReader::tableAt(const toml::node& node, const std::string& what,
                                       const std::string& path) {
  if (const toml::table* table = node.as_table()) return table;
  bad(position(node), what + " must be a table, not " + describe(node), path);
  return nullptr;
}

std::optional<float> TomlReader::real(const toml::node& node, const std::string& subject,
                                      const std::string& path, Bound bound) {
  const std::optional<double> number = numberOf(node);
  if (!number) {
    bad(position(node), subject + " must be a number, not " + describe(node), path);
    return std::nullopt;
  }
  const double value = *number;
  // An integer is quoted in full: 10000000000000000, not 1e+16.
  const std::string text =
      node.is_integer() ? numberText(node.as_integer()->get()) : numberText(value);
  const auto held = static_cast<float>(value);
  if (!std::isfinite(value)) {
    bad(position(node), subject + " must be a finite number, not " + text, path);
    return std::nullopt;
  }
  if (!std::isfinite(held)) {
    bad(position(node), subject + " must be within the range of a real (about 3.4e38), not " + text,
        path);
    return std::nullopt;
  }
  if (bound == Bound::aboveZero && !(held > 0.0f)) {
    bad(position(node),
        value > 0.0 ? subject + " must be above 0; " + text + " is too small to hold as a real"
                    : subject + " must be above 0, not " + text,
        path);
    return std::nullopt;
  }
  if (bound == Bound::zeroOrAbove && held < 0.0f) {
    bad(position(node), subject + " must be 0 or above, not " + text, path);
    return std::nullopt;
  }
  return held;
}

}  // namespace fsa
