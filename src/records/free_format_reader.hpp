/// \brief Free-format (list-directed) reading of integers and reals.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "records/free_format_item.hpp"
#include "records/input_file.hpp"
#include "records/record_label.hpp"

namespace fsa {

/// Reads one free-format statement: starts a new record, then assigns the
/// values found to the items in order, running over further records as
/// needed. Null values and a slash leave items unchanged; repeat counts r*v
/// and r* stand for r values or r nulls. Whatever is left on the last record
/// read is skipped. Every failure ends the run with the reader's diagnostic,
/// which points at the token at fault and names it by the label and the
/// item's name when they are given. The file keeps where each item's value
/// stood (InputFile::itemPosition).
void readFreeFormat(InputFile& file, std::span<const FreeItem> items,
                    const RecordLabel* label = nullptr);

inline void readFreeFormat(InputFile& file, std::initializer_list<FreeItem> items) {
  readFreeFormat(file, std::span<const FreeItem>(items.begin(), items.size()));
}

inline void readFreeFormat(InputFile& file, const RecordLabel& label,
                           std::initializer_list<FreeItem> items) {
  readFreeFormat(file, std::span<const FreeItem>(items.begin(), items.size()), &label);
}

/// Converts a numeric token for an integer item: digits with an optional sign,
/// or, when the token holds a point or an exponent letter, a real truncated
/// toward zero.
TokenStatus convertIntegerToken(std::string_view token, int32_t& value);

/// Converts a numeric token for a real item, rounding the decimal value to the
/// nearest single-precision value (ties to even).
TokenStatus convertRealToken(std::string_view token, float& value);

}  // namespace fsa
