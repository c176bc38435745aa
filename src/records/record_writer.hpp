/// \brief Writing records: fixed-field from an edit list, and free-format.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "records/edit_list.hpp"
#include "records/fixed_text.hpp"
#include "records/output_file.hpp"

namespace fsa {

/// One value of a write statement: an integer, a real or a text.
struct FieldValue {
  enum class Kind : uint8_t { integer, real, text };
  Kind kind = Kind::integer;
  int32_t integer = 0;
  float real = 0.0f;
  std::string_view text;

  FieldValue() = default;
  FieldValue(int32_t value) : kind(Kind::integer), integer(value) {}     // NOLINT: implicit
  FieldValue(float value) : kind(Kind::real), real(value) {}             // NOLINT: implicit
  FieldValue(std::string_view value) : kind(Kind::text), text(value) {}  // NOLINT: implicit
  FieldValue(const char* value) : kind(Kind::text), text(value) {}       // NOLINT: implicit
  template <std::size_t N>
  FieldValue(const FixedText<N>& value) : kind(Kind::text), text(value.view()) {}  // NOLINT
};

/// Carries out one write statement of a parsed edit list.
void writeFixedRecords(OutputFile& out, const EditList& list, std::span<const FieldValue> values);

/// writeFixed<"6X,'TABLE 4 - SETTLEMENT POINT DATA',/">(report) writes the
/// records of that edit list; the values fill its A, I and F fields in order.
template <EditText S>
void writeFixed(OutputFile& out, std::span<const FieldValue> values) {
  writeFixedRecords(out, kEditList<S>, values);
}

template <EditText S, typename... Values>
requires(std::is_constructible_v<FieldValue, const Values&>&&...) void writeFixed(
    OutputFile& out, const Values&... values) {
  const std::array<FieldValue, sizeof...(Values)> list{FieldValue(values)...};
  writeFixedRecords(out, kEditList<S>, list);
}

/// Writes one free-format statement: integers in 12 columns, reals in 15,
/// texts in their own length, a new record before a field that would end
/// beyond column 80.
void writeFree(OutputFile& out, std::span<const FieldValue> values);

template <typename... Values>
requires(std::is_constructible_v<FieldValue, const Values&>&&...) void writeFreeValues(
    OutputFile& out, const Values&... values) {
  const std::array<FieldValue, sizeof...(Values)> list{FieldValue(values)...};
  writeFree(out, list);
}

}  // namespace fsa
