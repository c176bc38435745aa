/// \brief Edit lists ("6X,'TITLE',I3,/") parsed at compile time.
///
/// Report code quotes each record layout once, as its edit list; the parser
/// turns it into a flat item table while the program compiles, so a malformed
/// list is a compile error and nothing is parsed or allocated at run time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace fsa {

enum class EditKind : uint8_t {
  literal,     ///< 'text'
  skip,        ///< nX
  slash,       ///< /
  scale,       ///< kP
  textField,   ///< Aw
  intField,    ///< Iw
  realField,   ///< Fw.d
  groupBegin,  ///< r(
  groupEnd,    ///< )
};

struct EditItem {
  EditKind kind = EditKind::slash;
  int repeat = 1;    ///< fields: r of rAw, rIw, rFw.d; groups: r of r( ... )
  int width = 0;     ///< nX: n; kP: k; fields: w
  int decimals = 0;  ///< Fw.d: d
  int partner = 0;   ///< groupBegin: index of its groupEnd; groupEnd: index of its groupBegin
  std::string_view text;
};

inline constexpr int kMaxEditItems = 64;

struct EditList {
  std::array<EditItem, kMaxEditItems> items{};
  int count = 0;
  /// Where walking resumes when the list is exhausted and values remain: the
  /// last group not nested in another, or the first item.
  int reversionStart = 0;
};

namespace detail {

constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

/// Not constexpr on purpose: reaching it while a list is parsed at compile
/// time makes the malformed list a compile error.
[[noreturn]] inline void editListError(const char* why) {
  throw std::logic_error(why);
}

constexpr int readNumber(std::string_view s, std::size_t& i) {
  int value = 0;
  if (i >= s.size() || !isDigit(s[i])) editListError("number expected");
  while (i < s.size() && isDigit(s[i])) value = value * 10 + (s[i++] - '0');
  return value;
}

/// The closing quote of a literal is the one followed by a separator (",",
/// "/", ")") or the end of the list; a quote inside the text is kept, as in
/// 'NOT AT A LAYER 'BOUNDARY;'.
constexpr std::size_t literalEnd(std::string_view s, std::size_t open) {
  for (std::size_t j = open + 1; j < s.size(); ++j) {
    if (s[j] != '\'') continue;
    if (j + 1 == s.size() || s[j + 1] == ',' || s[j + 1] == '/' || s[j + 1] == ')') return j;
  }
  editListError("unterminated literal");
  return 0;
}

}  // namespace detail

constexpr EditList parseEditList(std::string_view s) {
  EditList list;
  std::array<int, 8> openGroups{};
  int depth = 0;
  std::size_t i = 0;
  auto add = [&](EditItem item) {
    if (list.count == kMaxEditItems) detail::editListError("too many items");
    list.items[list.count++] = item;
  };
  while (i < s.size()) {
    char c = s[i];
    if (c == ',' || c == ' ') {
      ++i;
    } else if (c == '/') {
      EditItem item;
      item.kind = EditKind::slash;
      add(item);
      ++i;
    } else if (c == '\'') {
      std::size_t end = detail::literalEnd(s, i);
      EditItem item;
      item.kind = EditKind::literal;
      item.text = s.substr(i + 1, end - i - 1);
      add(item);
      i = end + 1;
    } else if (c == ')') {
      if (depth == 0) detail::editListError("unbalanced parenthesis");
      int begin = openGroups[--depth];
      EditItem item;
      item.kind = EditKind::groupEnd;
      item.partner = begin;
      list.items[begin].partner = list.count;
      add(item);
      ++i;
    } else {
      int number = 1;
      bool counted = false;
      bool negative = false;
      if (c == '-') {
        negative = true;
        ++i;
      }
      if (i < s.size() && detail::isDigit(s[i])) {
        number = detail::readNumber(s, i);
        counted = true;
      }
      if (i >= s.size()) detail::editListError("item expected");
      char letter = s[i++];
      EditItem item;
      switch (letter) {
        case '(':
          item.kind = EditKind::groupBegin;
          item.repeat = number;
          if (depth == static_cast<int>(openGroups.size())) detail::editListError("too deep");
          if (depth == 0) list.reversionStart = list.count;
          openGroups[depth++] = list.count;
          break;
        case 'X':
          if (!counted) detail::editListError("nX needs n");
          item.kind = EditKind::skip;
          item.width = number;
          break;
        case 'P':
          if (!counted) detail::editListError("kP needs k");
          item.kind = EditKind::scale;
          item.width = negative ? -number : number;
          break;
        case 'A':
        case 'I':
        case 'F':
          item.kind = letter == 'A'   ? EditKind::textField
                      : letter == 'I' ? EditKind::intField
                                      : EditKind::realField;
          item.repeat = number;
          item.width = detail::readNumber(s, i);
          if (letter == 'F') {
            if (i >= s.size() || s[i] != '.') detail::editListError("Fw.d needs .d");
            ++i;
            item.decimals = detail::readNumber(s, i);
          }
          break;
        default:
          detail::editListError("unknown edit");
      }
      if (negative && item.kind != EditKind::scale) detail::editListError("sign");
      add(item);
    }
  }
  if (depth != 0) detail::editListError("unclosed group");
  return list;
}

/// A string literal usable as a template argument, so that each edit list is
/// parsed once, at compile time, where it is quoted.
template <std::size_t N>
struct EditText {
  char chars[N]{};
  constexpr EditText(const char (&text)[N]) { std::copy_n(text, N, chars); }  // NOLINT
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

template <EditText S>
inline constexpr EditList kEditList = parseEditList(S.view());

}  // namespace fsa
