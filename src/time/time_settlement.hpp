/// \brief The settlement of every point with time, from the sublayer
/// settlements of a run that ended normally and a time file.
///
/// Each consolidating layer is one stratum of Terzaghi's theory, draining
/// through one face or both. The sublayers a layer receives tile it, and
/// each settles by the average degree over its own share of the layer, so
/// a thin layer of one or two sublayers consolidates as the whole layer
/// does. A free-draining layer settles as its load comes on.
///
/// Loads may come on in stages, each over its own ramp (Terzaghi and
/// Gilboy: a load placed linearly over a time acts as the whole load placed
/// at half the time it has been coming on, times the part placed so far).
/// Each stage adds the settlement of the loads on after it less that of the
/// loads on before it; every such settlement is a sublayer settlement of a
/// column summed over its own load entries in deck order, so the last
/// stage's are the run's own. A surcharge taken off at a time leaves each
/// sublayer at the larger of what it reached then and what the permanent
/// loads alone would have given it by now: it does not rebound.
///
/// Under a point where vertical drains are installed, a consolidating
/// sublayer above the drains' tips also drains radially to them (Barron and
/// Hansbo's unit cell with smear and well resistance), and takes the
/// combined degree 1 - (1 - Uv)(1 - Uh) (Carrillo).
///
/// Secondary compression starts in a sublayer only where the permanent
/// loads compress it (its primary settlement above zero) and raise its
/// stress by at least a stated part of its overburden pressure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/problem_data.hpp"
#include "time/time_input.hpp"

namespace fsa {

/// One deck layer as the time computation used it.
struct LayerHistory {
  bool freeDraining = false;
  /// Hdr, length units: the thickness (one drained face) or half of it (both);
  /// 0 for a free-draining layer or one without thickness.
  float drainagePath = 0.0f;
  /// Time after an instant loading at which its average degree reaches 95 %,
  /// and its secondary compression begins; 0 as for drainagePath.
  float t95 = 0.0f;
  /// When its secondary compression begins: t95 after the middle of the last
  /// permanent ramp; none when the layer has none. Under drains, the
  /// earliest of its drained sublayers' own t95 with radial flow (t95 above
  /// is the layer's by vertical flow alone).
  std::optional<float> creepStart;
  /// Average degree 0..1 at each time of a load placed over the [loading]
  /// construction time from time 0.
  std::vector<float> degree;
};

/// One settlement point.
struct PointHistory {
  /// At each time, inches or mm: primary + secondary.
  std::vector<float> settlement;
  /// The primary settlement at each time, summed like the run's total, so
  /// that without a removal it equals Table 7's total to the last bit once
  /// every layer has consolidated.
  std::vector<float> primary;
  std::vector<float> secondary;  ///< the secondary compression at each time
  /// The final primary settlement: Table 7's total, or with a removal the
  /// permanent loads' alone (the total of the deck without the surcharge).
  float finalPrimary = 0.0f;
  /// Times to 50 % and 90 % of the point's final primary settlement as it
  /// develops (ramps and any removal included, secondary compression not);
  /// 0 when that much settles as an instant load comes on; none when the
  /// point has no settlement.
  std::optional<float> t50;
  std::optional<float> t90;
  /// The settlement (primary + secondary) and its secondary part when the
  /// last load is fully on, at TimeSettlement::constructionEnd; 0 when every
  /// load is placed at once at time 0.
  float atConstructionEnd = 0.0f;
  float secondaryAtConstructionEnd = 0.0f;
  /// With a removal: the primary settlement when the surcharge comes off,
  /// and what of it is still to come after (the final after removal less
  /// that). 0 without a removal.
  float atRemoval = 0.0f;
  float residualAfterRemoval = 0.0f;
  /// With a surcharge: the earliest time at which the settlement under all
  /// the loads reaches finalPrimary; none when it never does.
  std::optional<float> removalReady;
  /// The surcharge adds at least a tenth to the point's permanent final.
  bool surchargeCounts = false;
  /// The drain installation that acts on the point (1.. in the time file's
  /// order, as TimeSettlement::drains); 0: none, vertical drainage only.
  int32_t drains = 0;
  /// The primary + secondary settlement at each of TimeSettlement::curveTimes.
  std::vector<float> curve;
};

/// A stage of the loading: the load entries that come on over one ramp.
struct LoadStage {
  float start = 0.0f;
  float duration = 0.0f;
  std::vector<int32_t> entries;  ///< 1..NA for areas, then NA+1.. for pile entries
  bool temporary = false;        ///< these entries come off at the removal time
};

/// A drain installation as the computation took it.
struct DrainSummary {
  std::string name;
  float spacing = 0.0f;   ///< S, as given
  float bottom = 0.0f;    ///< the depth of the drains' tips, as given
  double unitCell = 0.0;  ///< de
  double diameter = 0.0;  ///< dw
  /// Hansbo's mu for smear, without the well resistance (which grows with
  /// the depth below the drained end, and is added sublayer by sublayer).
  double drainFactor = 0.0;
  bool bothEndsDrain = false;  ///< the tips reach a free-draining layer
  int32_t points = 0;          ///< how many settlement points it acts on
};

struct TimeSettlement {
  std::vector<float> times;  ///< as given, or the default series
  float constructionTime = 0.0f;
  /// The end of construction: the end of the last ramp, when every load, a
  /// surcharge included, is on; 0 when every load is placed at time 0.
  float constructionEnd = 0.0f;
  std::vector<LayerHistory> layers;  ///< layers[i] is deck layer i+1
  std::vector<PointHistory> points;  ///< points[p] is settlement point p+1
  std::vector<LoadStage> stages;     ///< in the order they come on
  std::vector<DrainSummary> drains;  ///< the time file's installations, in its order
  std::optional<float> removal;      ///< when the surcharge comes off
  /// The point with the largest final primary settlement (finalPrimary); 0
  /// when no point settles.
  int32_t largestPoint = 0;
  /// Among the points whose final primary settlement is at least a quarter
  /// of the largest, the one with the largest t90; 0 when none has one.
  int32_t slowestPoint = 0;
  int32_t largestT90Point = 0;  ///< position 1..NP of the largest t90 of all; 0: no point has one
  /// Of the points the surcharge counts at, the one that may release it
  /// last (its removalReady the largest); 0 without a surcharge or such a point.
  int32_t removalReadyPoint = 0;
  /// Times spaced densely from the first time to the last, through every
  /// ramp's start and end and the removal: what a drawn curve follows.
  std::vector<float> curveTimes;
};

/// 40 times log-spaced from 0.01 x the smallest layer t99 to the end of the
/// last ramp (or the removal) plus 10 x the largest t99 (consolidating
/// layers of positive thickness only), t99 = kTimeFactor99 Hdr^2 / cv. Ends
/// the run as timeSettlement does.
std::vector<float> defaultTimes(const ProblemData& data, const TimeInput& input);

/// Ends with RunEnd{kExitRefused, "site.toml: deck site.dat has 3 layers, but
/// the time file describes 2 layers; ..."} unless the file gives one
/// [layer.N] table for each layer of the deck. An empty `deckName` says
/// "the deck". timeSettlement makes the same check.
void checkTimeLayerCount(const ProblemData& data, const TimeInput& input,
                         const std::string& deckName);

/// Computes the settlement of every point at every time. Ends with
/// RunEnd{kExitRefused, ...} when the file's layers or loads do not match
/// the deck's, when a removal comes before a permanent load's ramp has
/// ended, or when it gives no times and the deck has no consolidating layer
/// of positive thickness (and, for data the time file reader would refuse,
/// when a consolidating layer has no drained face or no positive cv).
///
/// `curves` false leaves curveTimes and every point's curve empty and
/// changes nothing else: what a study, which draws no curve of a sample,
/// asks for.
TimeSettlement timeSettlement(const ProblemData& data, const TimeInput& input, bool curves = true);

/// The settlement with time of the deck named `deckName`, as a run with a
/// time file computes it: the file's layers checked against the deck's
/// (checkTimeLayerCount, which names the deck), then timeSettlement.
TimeSettlement deckTimeSettlement(const ProblemData& data, const TimeInput& input,
                                  const std::string& deckName);

}  // namespace fsa
