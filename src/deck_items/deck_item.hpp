/// \brief An item of a deck or of its time file that a study or a fit
/// varies: a loaded area's loading, a layer's unit weight, a curve's strain
/// factor, a layer's cv, a drain installation's spacing ...
#pragma once

#include <cstdint>
#include <string>

#include "records/source_position.hpp"

namespace fsa {

/// The deck table an item belongs to. Areas are the loaded areas 1..NA,
/// piles the pile entries 1..NPILE, layers the soil layers 1..NL and curves
/// the compressibility curves by their position 1..NC in the deck (the
/// position a layer's curve index names, not the curve's printed number).
enum class StudyTable : std::uint8_t { area, pile, layer, curve };

/// The value of the entry that is varied. A strain factor multiplies every
/// strain of the curve (or its single slope): 1 leaves the curve as read.
enum class StudyField : std::uint8_t {
  loading,
  x,
  y,
  xlen,
  ylen,
  slope,
  unitWeight,
  bottom,
  strainFactor
};

/// The time file value a time item (`time.layer.2.cv`, ...) varies; none
/// for an item of the deck, which `table` and `field` then name. A time
/// item's entry is its layer N or its area K; a drain installation is named
/// by `drains` instead, and construction_time has no entry (kEveryEntry).
enum class TimeField : std::uint8_t {
  none,
  cv,                ///< time.layer.N.cv
  ch,                ///< time.layer.N.ch
  cAlpha,            ///< time.layer.N.c_alpha
  spacing,           ///< time.drains.NAME.spacing
  constructionTime,  ///< time.loading.construction_time
  start,             ///< time.area.K.start
  removed            ///< time.area.K.removed
};

/// The entry number of an item written with `*`: every entry of the table
/// takes the same sampled value, so the entries vary fully correlated (one
/// uncertain load level over a whole raft, one unit weight for every layer).
inline constexpr std::int32_t kEveryEntry = 0;

/// One item, as a study file's [[variable]] or a fit file's `vary` names it.
struct DeckItem {
  std::string item;  ///< normalised text, e.g. "area.3.loading" or "layer.*.unit_weight"
  StudyTable table = StudyTable::area;
  std::int32_t entry = kEveryEntry;  ///< 1.. or kEveryEntry
  StudyField field = StudyField::loading;
  /// A time item varies this value of the time file (table and field then
  /// mean nothing); none: a deck item.
  TimeField timeField = TimeField::none;
  std::string drains;  ///< NAME of time.drains.NAME.spacing

  bool isTimeItem() const { return timeField != TimeField::none; }

  SourcePosition where;  ///< the item's value, for diagnostics made against the deck
};

}  // namespace fsa
