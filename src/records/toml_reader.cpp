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

}  // namespace

TomlReader::TomlReader(std::string_view text, const std::string& fileName)
    : text_(text), fileName_(fileName) {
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
    // toml++ may quote the offending character raw; a control character
    // would break the one-line diagnostic or a terminal.
    std::string description;
    for (const char c : error.description()) {
      const auto u = static_cast<unsigned char>(c);
      description += (u < 0x20 || u == 0x7F) ? hexEscape(u) : std::string(1, c);
    }
    fail(position(error.source().begin), description);
  }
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
  if (problem != nullptr) fail(problem->where, problem->text);
}

void TomlReader::fail(SourcePosition where, const std::string& message) const {
  endRun(kExitRefused, fileName_ + ":" + std::to_string(where.line) + ":" +
                           std::to_string(where.column) + ": " + message);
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
  problems_.push_back({where, false, message + " (" + key + ")"});
}

void TomlReader::missing(SourcePosition where, const std::string& message, const std::string& key) {
  problems_.push_back({where, true, message + " (" + key + ")"});
}

void TomlReader::unknown(const toml::key& key, const std::string& path, const std::string& hint) {
  // A bare key is set off by single quotes; a quoted one has its own.
  const std::string text = keyText(key.str());
  bad(position(key),
      "unknown key " + (text.front() == '"' ? text : "'" + text + "'") +
          (hint.empty() ? "" : ": " + hint),
      path);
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
