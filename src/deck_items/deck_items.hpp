/// \brief Values written into the items of a deck and of its time file: the
/// one writer a study's samples and a fit's evaluations share.
///
/// Every value is a deck value in the deck's own units (a strain in percent,
/// a unit weight in kN/m**3 for an S.I. deck), already the float the deck
/// field holds. It is converted exactly as the deck reader converts what it
/// reads, so that the problem data is bit for bit what reading a deck with
/// the value written in gives; the deck's text with the values written in is
/// that deck.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "deck_items/deck_item.hpp"
#include "model/problem_data.hpp"
#include "records/source_position.hpp"
#include "time/time_input.hpp"

namespace fsa {

/// One value for one item.
struct ItemValue {
  const DeckItem* item = nullptr;
  float value = 0.0f;
};

/// Why the values cannot be written into the deck of `data` (a value or a
/// scaled strain beyond single precision, which no deck can hold), or an
/// empty text.
std::string deckValuesRefusal(const ProblemData& data, std::span<const ItemValue> values);

/// Puts the values into `data`, which holds the deck's data (or that of
/// earlier values of the same items): every deck item is set and converted
/// as the reader converts it; time items are left to writeTimeValues, and
/// nothing derived (sublayers, overburden, stresses) is touched. Where two
/// items name one value, the later wins. `entered` is the deck's entered
/// values: strain factors scale those, never earlier values' strains.
void writeDeckValues(ProblemData& data, const EnteredValues& entered,
                     std::span<const ItemValue> values);

/// The deck `deckText` (read into `data`, named `deckName` in diagnostics)
/// with each deck item's token replaced by its value, printed with 9
/// significant digits (enough to read back the same float); every other
/// byte is the original's. Ends with RunEnd (status 2, at the token's place)
/// when a value is not written out as a plain number in the deck (a repeat
/// count such as 2*3.0, a null value, a slash).
std::string deckValuesText(const std::string& deckText, const std::string& deckName,
                           const ProblemData& data, std::span<const ItemValue> values);

/// Where a place of the deck lies in deckValuesText's deck: the same line,
/// the column moved by the rewritten values before it on that line. The
/// deck's place when that deck cannot be written.
SourcePosition deckValuesPlace(const std::string& deckText, const ProblemData& data,
                               std::span<const ItemValue> values, SourcePosition where);

/// Puts the time items' values into `time`; deck items are left to
/// writeDeckValues. Where two items name one value, the later wins.
void writeTimeValues(TimeInput& time, std::span<const ItemValue> values);

/// The time file's drain installation [drains.NAME]; null when it has none.
inline const DrainInstallation* drainsNamed(const TimeInput& time, const std::string& name) {
  for (const DrainInstallation& drain : time.drains) {
    if (drain.name == name) return &drain;
  }
  return nullptr;
}

inline DrainInstallation* drainsNamed(TimeInput& time, const std::string& name) {
  for (DrainInstallation& drain : time.drains) {
    if (drain.name == name) return &drain;
  }
  return nullptr;
}

/// The [area.K] table of the time file; null when it times no area K.
template <typename Input>
auto* areaTiming(Input& time, std::int32_t k) {
  decltype(&time.loads.front()) found = nullptr;
  for (auto& load : time.loads) {
    if (load.table == LoadTable::area && load.number == k) found = &load;
  }
  return found;
}

}  // namespace fsa
