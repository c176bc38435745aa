/// \brief The texts of the reader's diagnostics: quoted tokens and why a
/// token is not the value its item needs.
#pragma once

#include <string>
#include <string_view>

#include "records/free_format_item.hpp"

namespace fsa {

/// The token between single quotes, at most 40 bytes of it followed by
/// "..." when longer. A character beyond ASCII that is valid UTF-8 is shown
/// as itself (a diagnostic names it as well, since it may look like a blank
/// or a digit); other bytes that do not print are written as \xNN.
std::string quotedToken(std::string_view token);

/// A character beyond ASCII that starts at byte `at` of `text`: its length in
/// bytes and its name, "U+00A0 NO-BREAK SPACE" (the Unicode name for the
/// characters that word processors slip into numbers, the code point alone
/// for the others). Length 0 for an ASCII byte or a byte that starts no valid
/// UTF-8 sequence.
struct UnicodeCharacter {
  std::size_t length = 0;
  std::string name;
};
UnicodeCharacter unicodeCharacterAt(std::string_view text, std::size_t at);

/// Where in the token the fault lies: the first byte that cannot be part of
/// a number, or 0 (the token as a whole) when every byte could.
std::size_t faultOffset(std::string_view token);

/// Why the token failed to convert into an item of the given kind, as the
/// words that follow the quoted token: "is beyond single precision", "has a
/// second decimal point", "is not a number ('O' cannot be part of one)".
std::string tokenFault(std::string_view token, TokenStatus status, FreeItem::Kind kind);

/// A byte as a diagnostic quotes it: itself when it prints, else \xNN.
void appendPrintable(std::string& out, char c);

/// The shortest decimal that reads back as the same float ("5", "0.1"), for
/// a value named in a diagnostic or a warning about the deck.
std::string shortestText(float value);

}  // namespace fsa
