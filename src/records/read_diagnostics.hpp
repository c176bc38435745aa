/// \brief The texts of the reader's diagnostics: quoted tokens and why a
/// token is not the value its item needs.
#pragma once

#include <string>
#include <string_view>

#include "records/free_format_reader.hpp"

namespace fsa {

/// The token between single quotes, at most 40 bytes of it followed by
/// "..." when longer; bytes that do not print are written as \xNN.
std::string quotedToken(std::string_view token);

/// Why the token failed to convert into an item of the given kind, as the
/// words that follow the quoted token: "is beyond single precision", "has a
/// second decimal point", "is not a number ('O' cannot be part of one)".
std::string tokenFault(std::string_view token, TokenStatus status, FreeItem::Kind kind);

}  // namespace fsa
