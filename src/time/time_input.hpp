/// \brief What a time file asks for: how each layer drains, how fast it
/// consolidates, how the load comes on, and the times to report.
///
/// Plain data, as the time file reader returns it; nothing downstream sees
/// TOML. Times and coefficients are in the deck's time units: days and
/// ft**2/day with a U.S. deck, years and m**2/year with an S.I. deck.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/source_position.hpp"

namespace fsa {

inline constexpr int kMaxTimes = 200;

/// A boundary of a consolidating layer.
enum class Drainage : uint8_t { drained, impermeable };

/// One [layer.N] table. A free-draining layer (sand, gravel) settles as its
/// load comes on; a consolidating one settles as its excess pore pressure
/// drains out through its drained boundaries.
struct LayerTiming {
  bool freeDraining = false;
  float cv = 0.0f;  ///< coefficient of consolidation (consolidating layers)
  /// Both boundaries as resolved by the reader: stated, or defaulted to
  /// drained next to a free-draining layer or the ground surface. Never both
  /// impermeable.
  Drainage top = Drainage::drained;
  Drainage bottom = Drainage::drained;
  float cAlpha = 0.0f;  ///< secondary compression, strain in percent per log10 cycle; 0: none
  /// Secondary compression as a part of the compression per log10 cycle of
  /// pressure at the sublayer's final pressure (Cα/Cc); 0: none. A layer
  /// gives this or cAlpha, never both.
  float cAlphaOverCc = 0.0f;
  /// Coefficient of consolidation for radial flow to vertical drains; none: cv.
  std::optional<float> ch;
  /// Horizontal permeability (ft/day or m/year), for the drains' well resistance.
  std::optional<float> kh;
  SourcePosition header;  ///< the table's [layer.N] line
  /// Where cv, ch and c_alpha are written (line 0: not given), so that a
  /// study can rewrite them in a copy of the file.
  SourcePosition cvAt;
  SourcePosition chAt;
  SourcePosition cAlphaAt;
};

/// How the drains of an installation are set out in plan.
enum class DrainPattern : uint8_t { triangular, square };

/// One [drains.NAME] table: vertical drains (prefabricated band drains or
/// sand drains) on a regular grid from the ground surface down to `bottom`,
/// under the footprints of some of the deck's loaded areas or in a region.
struct DrainInstallation {
  std::string name;  ///< NAME, as written
  DrainPattern pattern = DrainPattern::triangular;
  float spacing = 0.0f;
  /// dw: as given, or the equivalent diameter of the band 2 (a + b) / pi.
  double diameter = 0.0;
  std::optional<std::array<float, 2>> band;  ///< width and thickness, where given
  float smearRatio = 1.0f;                   ///< ds / dw
  float permeabilityRatio = 1.0f;            ///< kh / ks
  /// qw, discharge capacity (ft**3/day or m**3/year); none: no well resistance.
  std::optional<float> discharge;
  float bottom = 0.0f;                         ///< depth of the drains' tips
  std::vector<int32_t> areas;                  ///< the deck's loaded areas (1..NA) they lie under
  std::optional<std::array<float, 4>> region;  ///< xmin, xmax, ymin, ymax
  SourcePosition header;                       ///< the table's line
  SourcePosition areasAt;                      ///< the areas key, where given
  SourcePosition spacingAt;                    ///< the spacing's value, where given
};

/// Which of the deck's load entries a [area.K] or [pile.K] table times.
enum class LoadTable : uint8_t { area, pile };

/// One [area.K] or [pile.K] table: when that load comes on, over how long,
/// and (for a surcharge) when it comes off.
struct LoadTiming {
  LoadTable table = LoadTable::area;
  int32_t number = 0;             ///< K: the area's (or pile entry's) position in the deck
  float start = 0.0f;             ///< when its ramp begins
  std::optional<float> duration;  ///< its ramp; none: [loading] construction_time
  std::optional<float> removed;   ///< a temporary load is taken off then
  SourcePosition header;          ///< the table's line
  SourcePosition removedAt;       ///< the removed value, where given
  SourcePosition startAt;         ///< the start value, where given
};

struct TimeInput {
  std::string fileName;  ///< as given on the command line, for diagnostics
  /// Strictly increasing, above zero, at most kMaxTimes; empty: the default
  /// series, made from the deck's layers (see defaultTimes).
  std::vector<float> times;
  float constructionTime = 0.0f;    ///< the load comes on linearly over it; 0: at once
  std::vector<LayerTiming> layers;  ///< layers[i] is [layer.i+1]; one per deck layer
  /// The loads the file times apart, in file order; every other load comes
  /// on at 0 over constructionTime and stays.
  std::vector<LoadTiming> loads;
  /// A sublayer creeps only where its stress increase is at least this part
  /// of its overburden pressure ([secondary] min_stress_ratio).
  float minStressRatio = 0.01f;
  /// The [drains.NAME] tables, in file order.
  std::vector<DrainInstallation> drains;
  SourcePosition minStressRatioAt;    ///< where given; the file's start otherwise
  SourcePosition constructionTimeAt;  ///< [loading] construction_time's value, where given
  /// The settlement at `times` only: no dense curve, no t50 or t90 (a fit's
  /// many evaluations need none of them; the settlement at the times is the
  /// same either way). No file sets it.
  bool listedTimesOnly = false;
};

}  // namespace fsa
