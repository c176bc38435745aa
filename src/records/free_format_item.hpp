/// \brief What a free-format read fills and how a token converted: the
/// types the reader and its diagnostics share.
#pragma once

#include <cstdint>

namespace fsa {

/// One item of a free-format read: a reference to an integer or a real, and
/// the item's name for the diagnostics ("bottom depth").
struct FreeItem {
  enum class Kind { integer, real };
  Kind kind;
  void* target;
  const char* name = nullptr;

  FreeItem(int32_t& value) : kind(Kind::integer), target(&value) {}  // NOLINT: implicit by design
  FreeItem(float& value) : kind(Kind::real), target(&value) {}       // NOLINT: implicit by design
  FreeItem(int32_t& value, const char* itemName)
      : kind(Kind::integer), target(&value), name(itemName) {}
  FreeItem(float& value, const char* itemName) : kind(Kind::real), target(&value), name(itemName) {}
};

/// Outcome of converting one numeric token.
enum class TokenStatus { ok, syntaxError, conversionError };

}  // namespace fsa
