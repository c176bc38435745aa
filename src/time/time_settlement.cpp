#include "time/time_settlement.hpp"

#include <tbb/blocked_range.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <string>

#include "engine/fork_join.hpp"
#include "input/sublayers.hpp"
#include "records/run_end.hpp"
#include "records/toml_reader.hpp"
#include "settlement/point_settlement.hpp"
#include "stress/load_entry_stress.hpp"
#include "stress/rectangle_position.hpp"
#include "time/consolidation.hpp"
#include "time/radial_consolidation.hpp"
#include "time/time_file.hpp"

namespace fsa {

namespace {

constexpr int kDefaultTimeCount = 40;
constexpr int kCurveTimeCount = 241;
constexpr double kBisectionTolerance = 1e-9;  // relative, on t50, t90 and the removal time
/// A surcharge that adds less than this part to a point's permanent final
/// settlement does not decide when it may come off.
constexpr double kSurchargeCounts = 0.1;

/// A time or value as the file would write it: the shortest text of the float.
std::string shortText(double value) {
  return TomlReader::numberText(static_cast<float>(value));
}

std::string layersWord(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " layer" : " layers");
}

/// Ends the run on the time file's [layer.N] table of layer i + 1 (0-based
/// i): "FILE:LINE:COL: layer N<text> (item)".
[[noreturn]] void refuseLayer(const TimeInput& input, std::size_t i, const std::string& text,
                              const std::string& item) {
  endRunIn(kExitRefused, input.fileName, input.layers[i].header,
           "layer " + std::to_string(i + 1) + text, item);
}

std::string loadName(const LoadTiming& load) {
  return std::string(load.table == LoadTable::area ? "area." : "pile.") +
         std::to_string(load.number);
}

}  // namespace

void checkTimeLayerCount(const ProblemData& data, const TimeInput& input,
                         const std::string& deckName) {
  const auto deckLayers = static_cast<std::size_t>(std::max(data.control.layerCount, 0));
  if (input.layers.size() == deckLayers) return;
  endRunIn(kExitRefused, input.fileName, {},
           (deckName.empty() ? "the deck" : "deck " + deckName) + " has " + layersWord(deckLayers) +
               ", but the time file describes " + layersWord(input.layers.size()) +
               "; give one [layer.N] table for each layer of the deck");
}

namespace {

/// The time file speaks of the deck's layers one by one, so a file written
/// for another deck is refused rather than matched up partly.
void checkLayerCount(const ProblemData& data, const TimeInput& input) {
  checkTimeLayerCount(data, input, "");
}

/// One deck layer as the consolidation sees it: a stratum draining through
/// one face or both.
struct LayerDrainage {
  bool consolidates = false;  ///< consolidating and of positive thickness
  double top = 0.0;           ///< b(i-1)
  double bottom = 0.0;        ///< b(i)
  bool bothFaces = false;
  bool drainsUp = true;       ///< single drainage through the top face
  double drainagePath = 0.0;  ///< Hdr
  double rate = 0.0;          ///< cv / Hdr^2: time factor per unit of time
  double t95 = 0.0;
  double t99 = 0.0;
};

LayerDrainage drainageOf(const ProblemData& data, const TimeInput& input, int32_t i) {
  const LayerTiming& timing = input.layers[static_cast<std::size_t>(i - 1)];
  LayerDrainage layer;
  layer.top = data.layerBoundaryDepth[i - 1];
  layer.bottom = data.layerBoundaryDepth[i];
  const double thickness = layer.bottom - layer.top;
  // A layer without thickness holds no pore water to squeeze out: it is
  // taken as consolidated from the start, like a free-draining one.
  if (timing.freeDraining || !(thickness > 0.0)) return layer;

  const bool topDrained = timing.top == Drainage::drained;
  const bool bottomDrained = timing.bottom == Drainage::drained;
  if (!topDrained && !bottomDrained) {
    refuseLayer(input, static_cast<std::size_t>(i - 1),
                " is impermeable at both faces, so its pore water cannot drain", "top, bottom");
  }
  const double cv = timing.cv;
  if (!(cv > 0.0) || !std::isfinite(cv)) {
    refuseLayer(input, static_cast<std::size_t>(i - 1),
                " consolidates, but its coefficient of consolidation is not above zero", "cv");
  }
  layer.consolidates = true;
  layer.bothFaces = topDrained && bottomDrained;
  layer.drainsUp = topDrained;
  layer.drainagePath = layer.bothFaces ? thickness / 2.0 : thickness;
  layer.rate = cv / (layer.drainagePath * layer.drainagePath);
  static const double timeFactor95 = timeFactorForDegree(0.95);
  layer.t95 = timeFactor95 / layer.rate;
  layer.t99 = kTimeFactor99 / layer.rate;
  return layer;
}

std::vector<LayerDrainage> drainageOfLayers(const ProblemData& data, const TimeInput& input) {
  checkLayerCount(data, input);
  const int32_t layers = std::min(data.control.layerCount, kMaxLayers);
  std::vector<LayerDrainage> drainage(static_cast<std::size_t>(std::max(layers, 0)));
  for (int32_t i = 1; i <= layers; ++i) {
    drainage[static_cast<std::size_t>(i - 1)] = drainageOf(data, input, i);
  }
  return drainage;
}

// --- The loading: when each load entry comes on, and which come off ---------

struct Ramp {
  double start = 0.0;
  double duration = 0.0;
  double end() const { return start + duration; }
  bool operator<(const Ramp& other) const {
    if (start != other.start) return start < other.start;
    return end() < other.end();
  }
  bool operator==(const Ramp& other) const = default;
};

/// A stage of the computation: a ramp, and the entries on once it has run
/// (its own and every earlier stage's).
struct Increment {
  Ramp ramp;
  std::vector<char> on;  ///< by entry 1..NE
};

struct Schedule {
  std::vector<Ramp> ramps;      ///< by entry 1..NE
  std::vector<char> temporary;  ///< by entry
  std::optional<double> removal;
  std::vector<Increment> all;        ///< every load
  std::vector<Increment> permanent;  ///< the permanent loads alone (with a removal)
  /// The middle of the last permanent ramp: secondary compression is counted from it.
  double creepOrigin = 0.0;
  double lastEnd = 0.0;          ///< of every ramp, and the removal
  double constructionEnd = 0.0;  ///< of every ramp: every load, a surcharge included, is on
  bool instant = true;           ///< every load placed at once at time 0
};

std::vector<Increment> incrementsOf(const Schedule& schedule, bool permanentOnly, int32_t entries) {
  std::vector<Ramp> ramps;
  for (int32_t k = 1; k <= entries; ++k) {
    if (permanentOnly && schedule.temporary[static_cast<std::size_t>(k)]) continue;
    ramps.push_back(schedule.ramps[static_cast<std::size_t>(k)]);
  }
  std::sort(ramps.begin(), ramps.end());
  ramps.erase(std::unique(ramps.begin(), ramps.end()), ramps.end());
  std::vector<Increment> increments;
  for (const Ramp& ramp : ramps) {
    Increment increment{ramp, std::vector<char>(static_cast<std::size_t>(entries) + 1, 0)};
    for (int32_t k = 1; k <= entries; ++k) {
      const auto at = static_cast<std::size_t>(k);
      if (permanentOnly && schedule.temporary[at]) continue;
      increment.on[at] = !(ramp < schedule.ramps[at]) ? 1 : 0;
    }
    increments.push_back(std::move(increment));
  }
  return increments;
}

/// The deck's entries with the file's timings: K of [area.K] counts the
/// deck's loaded areas, K of [pile.K] its pile entries.
Schedule scheduleOf(const ProblemData& data, const TimeInput& input) {
  const int32_t areas = std::max(data.control.areaCount, 0);
  const int32_t piles = std::max(data.pileFoundation.pileCount, 0);
  const int32_t entries = areas + piles;
  Schedule schedule;
  const Ramp standard{0.0, std::max(0.0, static_cast<double>(input.constructionTime))};
  schedule.ramps.assign(static_cast<std::size_t>(entries) + 1, standard);
  schedule.temporary.assign(static_cast<std::size_t>(entries) + 1, 0);
  std::vector<const LoadTiming*> timedBy(static_cast<std::size_t>(entries) + 1, nullptr);
  for (const LoadTiming& load : input.loads) {
    const bool area = load.table == LoadTable::area;
    const int32_t count = area ? areas : piles;
    if (load.number > count) {
      endRunIn(kExitRefused, input.fileName, load.header,
               "the deck has " + std::to_string(count) +
                   (area ? (count == 1 ? " loaded area" : " loaded areas")
                         : (count == 1 ? " pile entry" : " pile entries")) +
                   ", so there is no " + (area ? "area " : "pile entry ") +
                   std::to_string(load.number) + " to time",
               loadName(load));
    }
    const auto k = static_cast<std::size_t>(area ? load.number : areas + load.number);
    if (timedBy[k] != nullptr) {
      endRunIn(kExitRefused, input.fileName, load.header, loadName(load) + " is timed twice",
               loadName(load));
    }
    timedBy[k] = &load;
    schedule.ramps[k] =
        Ramp{load.start, load.duration ? static_cast<double>(*load.duration) : standard.duration};
    if (load.removed) {
      schedule.temporary[k] = 1;
      schedule.removal = *load.removed;
    }
  }
  bool anyPermanent = false;
  const LoadTiming* removedBy = nullptr;
  for (const LoadTiming& load : input.loads) {
    if (load.removed) removedBy = &load;
  }
  for (int32_t k = 1; k <= entries; ++k) {
    const auto at = static_cast<std::size_t>(k);
    const Ramp& ramp = schedule.ramps[at];
    schedule.lastEnd = std::max(schedule.lastEnd, ramp.end());
    schedule.constructionEnd = std::max(schedule.constructionEnd, ramp.end());
    schedule.instant = schedule.instant && ramp.start == 0.0 && ramp.duration == 0.0;
    if (schedule.temporary[at]) continue;
    const double middle = ramp.start + ramp.duration / 2.0;
    schedule.creepOrigin = anyPermanent ? std::max(schedule.creepOrigin, middle) : middle;
    anyPermanent = true;
    // Taking a surcharge off before a permanent load is fully on would
    // leave the settlement of the part still to come undefined by this
    // model: the removal must follow every permanent ramp.
    if (schedule.removal && !(*schedule.removal > ramp.end())) {
      const bool area = k <= areas;
      const int32_t number = area ? k : k - areas;
      endRunIn(kExitRefused, input.fileName, removedBy->removedAt,
               "the surcharge comes off at " + shortText(*schedule.removal) +
                   ", before the permanent " + (area ? "area " : "pile entry ") +
                   std::to_string(number) + " is fully on (its ramp ends at " +
                   shortText(ramp.end()) + ")",
               loadName(*removedBy) + ".removed");
    }
  }
  if (schedule.removal) schedule.lastEnd = std::max(schedule.lastEnd, *schedule.removal);
  schedule.all = incrementsOf(schedule, false, entries);
  if (schedule.removal) schedule.permanent = incrementsOf(schedule, true, entries);
  return schedule;
}

// --- Sublayers: the slice of its layer each one holds ----------------------

/// One computation sublayer as the time computation uses it.
struct SublayerTiming {
  int32_t layer = 0;  ///< 1..NL; 0 for none
  bool consolidates = false;
  /// The slice of its layer the sublayer stands for, from the drained face
  /// over the drainage path (0..1 single drainage, 0..2 double).
  double z1 = 0.0;
  double z2 = 0.0;
  double rate = 0.0;  ///< of its layer
  /// Where a drain reaches it: Th per unit of time, ch / de^2, and the drain
  /// factor mu at its depth; 0 and 0 where none does.
  double radialRate = 0.0;
  double drainFactor = 0.0;
  double t95 = 0.0;
};

/// The k-th of the n sublayers a layer receives stands for the k-th n-th of
/// its thickness. The half-unit grid does not follow the layer boundaries,
/// so a sublayer's own depths may stand a little off its layer; the slices
/// still tile the layer, so the layer consolidates as a whole as Terzaghi's
/// average degree says, however few sublayers it has.
std::vector<SublayerTiming> timingOfSublayers(const ProblemData& data,
                                              const std::vector<LayerDrainage>& layers) {
  const std::vector<int32_t> layerOf = sublayerLayers(data);
  std::vector<SublayerTiming> timing(layerOf.size());
  std::vector<int32_t> received(layers.size() + 1, 0);
  for (std::size_t s = 1; s < layerOf.size(); ++s) {
    if (layerOf[s] >= 1) ++received[static_cast<std::size_t>(layerOf[s])];
  }
  std::vector<int32_t> seen(layers.size() + 1, 0);
  for (std::size_t s = 1; s < layerOf.size(); ++s) {
    const int32_t i = layerOf[s];
    if (i < 1) continue;
    SublayerTiming& t = timing[s];
    t.layer = i;
    const int32_t k = ++seen[static_cast<std::size_t>(i)];
    const LayerDrainage& layer = layers[static_cast<std::size_t>(i - 1)];
    if (!layer.consolidates) continue;
    t.consolidates = true;
    t.rate = layer.rate;
    t.t95 = layer.t95;
    const double n = received[static_cast<std::size_t>(i)];
    const double upper = (k - 1) / n;  // from the layer's top, as parts of its thickness
    const double lower = k / n;
    if (layer.bothFaces) {
      t.z1 = 2.0 * upper;
      t.z2 = 2.0 * lower;
    } else if (layer.drainsUp) {
      t.z1 = upper;
      t.z2 = lower;
    } else {
      t.z1 = 1.0 - lower;
      t.z2 = 1.0 - upper;
    }
  }
  return timing;
}

// --- Vertical drains: the points they act on, and their radial flow -------

bool insideArea(const LoadedArea& area, float x, float y) {
  if (area.shape == 2) {
    const double dx = static_cast<double>(x) - static_cast<double>(area.centerX);
    const double dy = static_cast<double>(y) - static_cast<double>(area.centerY);
    return std::hypot(dx, dy) <= static_cast<double>(area.xlen) / 2.0;
  }
  return positionCode(rectangleLengths(rectangleCorners(area), x, y)) == PositionCode::inside;
}

std::string drainPath(const DrainInstallation& drain) {
  return "drains." + TomlReader::keyText(drain.name);
}

/// The installation acting on each point, 1.. in file order (0: none): the
/// point lies under one of its loaded areas (as the stress computation
/// places points inside a rectangle) or in its region. A point under two
/// installations is refused: their grids would overlap.
std::vector<int32_t> drainsOfPoints(const ProblemData& data, const TimeInput& input) {
  const int32_t areas = std::max(data.control.areaCount, 0);
  for (const DrainInstallation& drain : input.drains) {
    for (int32_t k : drain.areas) {
      if (k > areas) {
        endRunIn(kExitRefused, input.fileName, drain.areasAt,
                 "the deck has " + std::to_string(areas) +
                     (areas == 1 ? " loaded area" : " loaded areas") + ", so there is no area " +
                     std::to_string(k) + " for the drains to lie under",
                 drainPath(drain) + ".areas");
      }
    }
  }
  const int32_t pointCount = std::clamp(data.control.pointCount, 0, kMaxPoints);
  std::vector<int32_t> drainsOf(static_cast<std::size_t>(pointCount) + 1, 0);
  for (int32_t p = 1; p <= pointCount; ++p) {
    const SettlementPoint& point = data.points[p];
    for (std::size_t d = 0; d < input.drains.size(); ++d) {
      const DrainInstallation& drain = input.drains[d];
      bool acts = false;
      if (drain.region) {
        const auto& r = *drain.region;
        acts = point.x >= r[0] && point.x <= r[1] && point.y >= r[2] && point.y <= r[3];
      }
      for (int32_t k : drain.areas) acts = acts || insideArea(data.areas[k], point.x, point.y);
      if (!acts) continue;
      int32_t& of = drainsOf[static_cast<std::size_t>(p)];
      if (of != 0) {
        const DrainInstallation& first = input.drains[static_cast<std::size_t>(of - 1)];
        endRunIn(kExitRefused, input.fileName, drain.header,
                 "point " + std::to_string(p) + " lies under the drains of both [" +
                     drainPath(first) + "] and [" + drainPath(drain) +
                     "]; a point takes one installation's drains",
                 drainPath(drain));
      }
      of = static_cast<int32_t>(d + 1);
    }
  }
  return drainsOf;
}

/// The drains' tips reach a free-draining layer (they end in it or on it),
/// so their water leaves at both ends.
bool bothEndsDrain(const ProblemData& data, const TimeInput& input, double tip) {
  const int32_t layers =
      std::min({data.control.layerCount, kMaxLayers, static_cast<int32_t>(input.layers.size())});
  for (int32_t i = 1; i <= layers; ++i) {
    if (!input.layers[static_cast<std::size_t>(i - 1)].freeDraining) continue;
    const double top = data.layerBoundaryDepth[i - 1];
    const double bottom = data.layerBoundaryDepth[i];
    if (top <= tip && tip <= bottom && top < bottom) return true;
  }
  return false;
}

/// The time at which a sublayer draining both ways reaches 95 % under an
/// instant load, its layer's vertical flow taken as its average degree:
/// (1 - U(rate t)) exp(-8 Th / mu) = 0.05, no later than the vertical t95.
double combinedT95(const SublayerTiming& sub, double verticalT95) {
  auto remaining = [&](double t) {
    return (1.0 - averageDegree(sub.rate * t)) *
           (1.0 - radialDegree(sub.radialRate * t, sub.drainFactor));
  };
  double low = 0.0;
  double high = verticalT95;
  for (int step = 0; step < 200 && high - low > kBisectionTolerance * high; ++step) {
    const double middle = low + (high - low) / 2.0;
    (remaining(middle) > 0.05 ? low : high) = middle;
  }
  return high;
}

/// The sublayers under the drains of one installation: those of
/// consolidating layers whose centres lie above the drains' tips also drain
/// radially, with mu grown by the well resistance at their depth below the
/// drained end where the drains' discharge capacity is given.
std::vector<SublayerTiming> drainedTiming(const ProblemData& data, const TimeInput& input,
                                          std::vector<SublayerTiming> timing,
                                          const DrainInstallation& drain, DrainSummary& summary) {
  summary.name = drain.name;
  summary.spacing = drain.spacing;
  summary.bottom = drain.bottom;
  summary.unitCell = unitCellDiameter(drain);
  summary.diameter = drain.diameter;
  summary.drainFactor = smearDrainFactor(summary.unitCell / summary.diameter, drain.smearRatio,
                                         drain.permeabilityRatio);
  const double tip = drain.bottom;
  summary.bothEndsDrain = bothEndsDrain(data, input, tip);
  const double drainedLength = summary.bothEndsDrain ? tip / 2.0 : tip;
  for (std::size_t s = 1; s < timing.size(); ++s) {
    SublayerTiming& sub = timing[s];
    const double centre = data.sublayers[static_cast<int32_t>(s)].centerDepth;
    if (!sub.consolidates || !(centre < tip)) continue;
    const auto i = static_cast<std::size_t>(sub.layer - 1);
    const LayerTiming& layer = input.layers[i];
    double factor = summary.drainFactor;
    if (drain.discharge) {
      if (!layer.kh) {
        endRunIn(kExitRefused, input.fileName, layer.header,
                 "the drains of [" + drainPath(drain) +
                     "] give a discharge capacity, and their well resistance needs the "
                     "horizontal permeability of layer " +
                     std::to_string(i + 1),
                 "layer." + std::to_string(i + 1) + ".kh");
      }
      const double fromEnd = summary.bothEndsDrain ? std::min(centre, tip - centre) : centre;
      factor += wellResistanceTerm(fromEnd, drainedLength, *layer.kh, *drain.discharge);
    }
    const double ch = layer.ch ? *layer.ch : layer.cv;
    sub.radialRate = ch / (summary.unitCell * summary.unitCell);
    sub.drainFactor = factor;
    sub.t95 = combinedT95(sub, sub.t95);
  }
  return timing;
}

/// The sublayers as every point sees them: timings[0] without drains,
/// timings[d] under the drains of installation d (1.. in file order).
struct DrainedSublayers {
  std::vector<int32_t> drainsOf;  ///< by point 1..NP: the installation acting on it, or 0
  std::vector<std::vector<SublayerTiming>> timings;
  std::vector<DrainSummary> summaries;
};

DrainedSublayers drainedSublayers(const ProblemData& data, const TimeInput& input,
                                  const std::vector<SublayerTiming>& sublayers) {
  DrainedSublayers drained;
  drained.drainsOf = drainsOfPoints(data, input);
  drained.timings.push_back(sublayers);
  for (const DrainInstallation& drain : input.drains) {
    DrainSummary summary;
    drained.timings.push_back(drainedTiming(data, input, sublayers, drain, summary));
    drained.summaries.push_back(std::move(summary));
  }
  for (std::size_t p = 1; p < drained.drainsOf.size(); ++p) {
    if (drained.drainsOf[p] > 0)
      ++drained.summaries[static_cast<std::size_t>(drained.drainsOf[p] - 1)].points;
  }
  return drained;
}

/// The load coming on linearly over its ramp acts, to within the accuracy
/// of the method, as the whole load placed at half the time it has been
/// coming on, times the part of it placed so far; once it is all on, as the
/// whole load placed at the middle of the ramp.
struct Loading {
  double elapsed;  ///< tau, time since the equivalent instant loading
  double scale;    ///< part of the load placed
};

Loading loadingAt(double t, const Ramp& ramp) {
  const double since = t - ramp.start;
  if (!(since > 0.0)) return {0.0, 0.0};
  if (ramp.duration > 0.0 && since < ramp.duration) return {since / 2.0, since / ramp.duration};
  return {since - ramp.duration / 2.0, 1.0};
}

/// Degree of a sublayer, tau after an instant load was placed.
double primaryDegree(const SublayerTiming& sub, double elapsed) {
  if (!(elapsed > 0.0)) return 0.0;
  if (!sub.consolidates) return 1.0;
  const double vertical = sliceDegree(sub.z1, sub.z2, sub.rate * elapsed);
  if (sub.radialRate == 0.0) return vertical;
  return combinedDegree(vertical, radialDegree(sub.radialRate * elapsed, sub.drainFactor));
}

/// The degree of each sublayer under each increment at time t, the part of
/// the increment placed by then included: degrees[j * stride + s].
void incrementDegrees(const std::vector<Increment>& increments,
                      const std::vector<SublayerTiming>& sublayers, double t,
                      std::vector<double>& degrees) {
  const std::size_t stride = sublayers.size();
  degrees.assign(increments.size() * stride, 0.0);
  for (std::size_t j = 0; j < increments.size(); ++j) {
    const Loading load = loadingAt(t, increments[j].ramp);
    if (load.scale == 0.0) continue;
    for (std::size_t s = 1; s < stride; ++s) {
      degrees[j * stride + s] = primaryDegree(sublayers[s], load.elapsed) * load.scale;
    }
  }
}

// --- Each point's sublayer settlements under each set of loads --------------

/// The sublayer settlements of one point under the loads on after each
/// increment: stage[j][s]. The last increment of every load is the run's own.
struct PointStages {
  std::vector<std::vector<float>> all;
  std::vector<std::vector<float>> permanent;  ///< with a removal
  /// The stress increase and settlement under the permanent loads at their
  /// end: what decides where secondary compression starts.
  std::vector<float> permanentStress;
  std::vector<float> permanentFinal;
  /// Secondary compression per log10 cycle of time of each sublayer; 0 where it does not creep.
  std::vector<double> creepPerCycle;
};

/// The compression per log10 cycle of pressure at the final pressure, as a
/// strain: a slope curve's own slope, a negative (mv) slope's |mv| p ln 10,
/// or the slope of the point curve's segment holding the pressure (none
/// below the first point, the last segment extended above the last), taken
/// in the sublayer's own strain as its settlement is.
double strainPerPressureCycle(const ProblemData& data, const Sublayer& sub, float stressIncrease) {
  const CompressibilityCurve& curve = data.curves[sub.curveIndex];
  const auto p1 = static_cast<float>(static_cast<double>(sub.overburdenPressure) +
                                     static_cast<double>(stressIncrease));
  if (curve.pointCount < 2) {
    const double slope = curve.slope;
    return slope >= 0.0 ? slope : std::fabs(slope) * static_cast<double>(p1) * std::numbers::ln10;
  }
  const int32_t n = std::min(curve.pointCount, kMaxCurvePoints);
  if (!(p1 > curve.pressure[1])) return 0.0;
  int32_t i = 2;
  while (i < n && p1 > curve.pressure[i]) ++i;
  const double p0 = curve.pressure[i - 1];
  const double p = curve.pressure[i];
  if (!(p > p0)) return 0.0;
  const double slope =
      (static_cast<double>(curve.strain[i]) - curve.strain[i - 1]) / std::log10(p / p0);
  // A strain of 100 % or more leaves no soil to creep.
  const double remaining = 1.0 - static_cast<double>(sub.initialStrain);
  return remaining > 0.0 ? std::max(0.0, slope) / remaining : 0.0;
}

/// A column of the point summed over the entries that are on, in deck
/// order, from each entry's increases worked out once for the point, then
/// settled as the run settles it.
void settleUnder(const ProblemData& data, const std::vector<double>& increases,
                 const std::vector<char>& on, int32_t p, DepthTable& column, SublayerTable& average,
                 SublayerTable& settlement) {
  const int32_t depthCount = 2 * data.sublayerCount + 1;
  const SettlementPoint& point = data.points[p];
  for (int32_t i = 1; i <= depthCount; ++i) column[i] = 0.0f;
  const auto stride = static_cast<std::size_t>(depthCount) + 1;
  for (std::size_t k = 1; k < on.size(); ++k) {
    if (on[k]) addStressIncreases(increases.data() + (k - 1) * stride, depthCount, column);
  }
  averageOverSublayers(column, data.sublayerCount, point.startSublayer, average);
  settlePoint(data, point.startSublayer, average, settlement, [](CurveSide, int32_t) {});
}

bool everyEntry(const std::vector<char>& on) {
  return std::all_of(on.begin() + 1, on.end(), [](char c) { return c != 0; });
}

std::vector<PointStages> stagesOfPoints(const ProblemData& data, const TimeInput& input,
                                        const Schedule& schedule,
                                        const std::vector<SublayerTiming>& sublayers) {
  const int32_t pointCount = std::clamp(data.control.pointCount, 0, kMaxPoints);
  const int32_t sublayerCount = static_cast<int32_t>(sublayers.size()) - 1;
  const int32_t entries = data.loadEntryCount();
  std::vector<LoadEntryPlan> plans(static_cast<std::size_t>(std::max(entries, 0)) + 1);
  for (int32_t k = 1; k <= entries; ++k) {
    plans[static_cast<std::size_t>(k)] = planLoadEntry(data.areas[k]);
  }
  std::vector<PointStages> stages(static_cast<std::size_t>(pointCount));
  forkJoinFor(
      tbb::blocked_range<int32_t>(1, pointCount + 1),
      [&](const tbb::blocked_range<int32_t>& range) {
        auto column = std::make_unique<DepthTable>();
        const int32_t depthCount = 2 * data.sublayerCount + 1;
        const auto stride = static_cast<std::size_t>(depthCount) + 1;
        std::vector<double> increases(static_cast<std::size_t>(std::max(entries, 0)) * stride);
        auto average = std::make_unique<SublayerTable>();
        auto settlement = std::make_unique<SublayerTable>();
        auto keep = [&](const SublayerTable& table) {
          std::vector<float> values(static_cast<std::size_t>(sublayerCount) + 1, 0.0f);
          for (int32_t s = 1; s <= sublayerCount; ++s)
            values[static_cast<std::size_t>(s)] = table[s];
          return values;
        };
        for (int32_t p = range.begin(); p < range.end(); ++p) {
          PointStages& point = stages[static_cast<std::size_t>(p - 1)];
          // Each entry's increases below the point, worked out once for
          // every set of loads that needs them.
          bool increasesKept = false;
          auto under = [&](const Increment& increment) {
            if (everyEntry(increment.on)) return keep(data.sublayerSettlement[p]);
            if (!increasesKept) {
              const SettlementPoint& at = data.points[p];
              for (int32_t k = 1; k <= entries; ++k) {
                entryStressIncreases(plans[static_cast<std::size_t>(k)], at.x, at.y,
                                     data.depthPoints, depthCount,
                                     increases.data() + static_cast<std::size_t>(k - 1) * stride);
              }
              increasesKept = true;
            }
            settleUnder(data, increases, increment.on, p, *column, *average, *settlement);
            return keep(*settlement);
          };
          for (const Increment& increment : schedule.all) point.all.push_back(under(increment));
          if (schedule.removal) {
            for (const Increment& increment : schedule.permanent) {
              point.permanent.push_back(under(increment));
            }
            // The average stress of the last permanent set is the one just
            // settled, unless the permanent loads are every load.
            if (!schedule.permanent.empty() && !everyEntry(schedule.permanent.back().on)) {
              point.permanentStress = keep(*average);
            } else {
              point.permanentStress = keep(data.averageStress[p]);
            }
            point.permanentFinal =
                point.permanent.empty()
                    ? std::vector<float>(static_cast<std::size_t>(sublayerCount) + 1, 0.0f)
                    : point.permanent.back();
          } else {
            point.permanentStress = keep(data.averageStress[p]);
            point.permanentFinal =
                point.all.empty() ? keep(data.sublayerSettlement[p]) : point.all.back();
          }

          // Swelling soil does not creep downward, and a stress increase that is
          // small beside the overburden does not start creep in a clay that has
          // aged under it.
          point.creepPerCycle.assign(static_cast<std::size_t>(sublayerCount) + 1, 0.0);
          for (int32_t s = std::max(1, data.points[p].startSublayer); s <= sublayerCount; ++s) {
            const auto at = static_cast<std::size_t>(s);
            const SublayerTiming& sub = sublayers[at];
            if (!sub.consolidates) continue;
            const LayerTiming& layer = input.layers[static_cast<std::size_t>(sub.layer - 1)];
            if (layer.cAlpha == 0.0f && layer.cAlphaOverCc == 0.0f) continue;
            const Sublayer& soil = data.sublayers[s];
            const double stress = point.permanentStress[at];
            if (!(point.permanentFinal[at] > 0.0f) ||
                !(stress >= static_cast<double>(input.minStressRatio) *
                                static_cast<double>(soil.overburdenPressure))) {
              continue;
            }
            const double strain =
                layer.cAlpha > 0.0f
                    ? static_cast<double>(layer.cAlpha) / 100.0
                    : static_cast<double>(layer.cAlphaOverCc) *
                          strainPerPressureCycle(data, soil, point.permanentStress[at]);
            point.creepPerCycle[at] = strain * static_cast<double>(soil.thickness) *
                                      static_cast<double>(soil.thicknessFactor) *
                                      static_cast<double>(data.units.settlementFactor);
          }
        }
      });
  return stages;
}

int32_t firstCounted(const ProblemData& data, int32_t p) {
  return std::max(1, data.points[p].startSublayer);
}

/// The degrees of every increment at one time, and of the removal.
struct DegreesAt {
  std::vector<double> all;
  std::vector<double> permanent;
};

/// The primary settlement of a point's sublayers as it develops, and its
/// secondary compression, at any time.
class PointModel {
 public:
  PointModel(const ProblemData& data, const Schedule& schedule,
             const std::vector<SublayerTiming>& sublayers, const PointStages& stages, int32_t p)
      : data_(data), schedule_(schedule), sublayers_(sublayers), stages_(stages), point_(p) {
    last_ = static_cast<int32_t>(sublayers.size()) - 1;
    if (schedule.removal) {
      DegreesAt at;
      incrementDegrees(schedule.all, sublayers, *schedule.removal, at.all);
      atRemoval_.assign(sublayers.size(), 0.0);
      for (int32_t s = firstCounted(data, p); s <= last_; ++s) {
        atRemoval_[static_cast<std::size_t>(s)] = staged(stages.all, at.all, s);
      }
    }
  }

  /// A sublayer's primary settlement, not yet rounded.
  double primary(const DegreesAt& degrees, double t, int32_t s) const {
    if (schedule_.removal && t > *schedule_.removal) {
      return std::max(atRemoval_[static_cast<std::size_t>(s)],
                      staged(stages_.permanent, degrees.permanent, s));
    }
    return staged(stages_.all, degrees.all, s);
  }

  /// The primary settlement under every load as if none came off.
  double unremoved(const DegreesAt& degrees, int32_t s) const {
    return staged(stages_.all, degrees.all, s);
  }

  double secondary(double t, int32_t s) const {
    const double perCycle = stages_.creepPerCycle[static_cast<std::size_t>(s)];
    if (perCycle == 0.0) return 0.0;
    const double elapsed = t - schedule_.creepOrigin;
    const double t95 = sublayers_[static_cast<std::size_t>(s)].t95;
    if (!(elapsed > t95)) return 0.0;
    return perCycle * std::log10(elapsed / t95);
  }

  /// The primary settlement sum in double (no rounding), for the searches.
  template <typename Value>
  double sum(const Value& value) const {
    double total = 0.0;
    for (int32_t s = firstCounted(data_, point_); s <= last_; ++s) total += value(s);
    return total;
  }

  double finalAfterRemoval(int32_t s) const {
    return std::max(atRemoval_[static_cast<std::size_t>(s)],
                    static_cast<double>(stages_.permanentFinal[static_cast<std::size_t>(s)]));
  }

  int32_t last() const { return last_; }

 private:
  /// Sum over the increments of (S_j - S_j-1) U_j, written as sum S_j (U_j -
  /// U_j+1) so that once every U is 1 it is the last stage's settlement
  /// exactly, with no difference of settlements taken.
  double staged(const std::vector<std::vector<float>>& stage, const std::vector<double>& degrees,
                int32_t s) const {
    const std::size_t stride = sublayers_.size();
    const auto at = static_cast<std::size_t>(s);
    double value = 0.0;
    for (std::size_t j = 0; j < stage.size(); ++j) {
      const double u = degrees[j * stride + at];
      const double next = j + 1 < stage.size() ? degrees[(j + 1) * stride + at] : 0.0;
      const float settlement = stage[j][at];
      if (settlement != 0.0f) value += static_cast<double>(settlement) * (u - next);
    }
    return value;
  }

  const ProblemData& data_;
  const Schedule& schedule_;
  const std::vector<SublayerTiming>& sublayers_;
  const PointStages& stages_;
  int32_t point_;
  int32_t last_ = 0;
  std::vector<double> atRemoval_;
};

DegreesAt degreesAt(const Schedule& schedule, const std::vector<SublayerTiming>& sublayers,
                    double t) {
  DegreesAt degrees;
  incrementDegrees(schedule.all, sublayers, t, degrees.all);
  if (schedule.removal) incrementDegrees(schedule.permanent, sublayers, t, degrees.permanent);
  return degrees;
}

/// Primary, secondary and their total at one time, each summed as Table 7
/// sums a point's sublayers: one rounding per sublayer and per step.
struct Rounded {
  float primary = 0.0f;
  float secondary = 0.0f;
  float total = 0.0f;
};

Rounded roundedAt(const ProblemData& data, const PointModel& model, const DegreesAt& degrees,
                  double t, int32_t p) {
  Rounded out;
  for (int32_t s = firstCounted(data, p); s <= model.last(); ++s) {
    const auto primary = static_cast<float>(model.primary(degrees, t, s));
    out.primary = static_cast<float>(static_cast<double>(out.primary) + primary);
    const auto secondary = static_cast<float>(model.secondary(t, s));
    out.secondary = static_cast<float>(static_cast<double>(out.secondary) + secondary);
  }
  out.total = static_cast<float>(static_cast<double>(out.primary) + out.secondary);
  return out;
}

/// The earliest time at which `part(t)` reaches `target`, to a relative
/// kBisectionTolerance; the part rises with time. None when it never does.
/// Each step takes the secant through the ends of the bracket (the Illinois
/// variant, which halves the weight of an end that stays), or its middle
/// when the last step did not halve it: a handful of evaluations of a
/// point's every sublayer instead of the thirty a plain bisection takes.
template <typename Part>
std::optional<float> timeToReach(const Part& part, double target, double searchFrom) {
  double high = searchFrom;
  double highValue = part(high) - target;
  double low = 0.0;
  while (highValue < 0.0) {
    low = high;
    high *= 2.0;
    if (!std::isfinite(high)) return std::nullopt;
    highValue = part(high) - target;
  }
  double lowValue = part(low) - target;
  if (lowValue >= 0.0) return static_cast<float>(low);
  int lastSide = 0;
  double width = high - low;
  bool halved = true;
  while (high - low > kBisectionTolerance * high) {
    double next = low + (high - low) / 2.0;
    if (halved) {
      const double secant = low - lowValue * (high - low) / (highValue - lowValue);
      if (secant > low && secant < high) next = secant;
    }
    const double value = part(next) - target;
    if (value >= 0.0) {
      high = next;
      highValue = value;
      if (lastSide == 1) lowValue /= 2.0;
      lastSide = 1;
    } else {
      low = next;
      lowValue = value;
      if (lastSide == -1) highValue /= 2.0;
      lastSide = -1;
    }
    halved = high - low <= width / 2.0;
    width = high - low;
  }
  return static_cast<float>(high);
}

/// Times spaced evenly on the log scale from the first time to the last,
/// with the times the loading changes at (where a curve has a corner).
std::vector<float> curveTimesOf(const std::vector<float>& times, const Schedule& schedule) {
  std::vector<float> dense;
  if (times.empty()) return dense;
  const double first = times.front();
  const double last = times.back();
  if (first < last) {
    const double step = std::log(last / first) / (kCurveTimeCount - 1);
    for (int k = 0; k < kCurveTimeCount; ++k) {
      dense.push_back(static_cast<float>(first * std::exp(k * step)));
    }
  }
  dense.push_back(times.front());
  dense.push_back(times.back());
  auto add = [&](double t) {
    if (t > first && t < last) dense.push_back(static_cast<float>(t));
  };
  for (const Increment& increment : schedule.all) {
    add(increment.ramp.start);
    add(increment.ramp.end());
  }
  if (schedule.removal) add(*schedule.removal);
  std::sort(dense.begin(), dense.end());
  dense.erase(std::unique(dense.begin(), dense.end()), dense.end());
  return dense;
}

std::vector<float> defaultTimesOf(const std::vector<LayerDrainage>& layers,
                                  const Schedule& schedule, const TimeInput& input,
                                  const std::vector<DrainSummary>& drains) {
  double shortest = 0.0;
  double longest = 0.0;
  bool any = false;
  double fastestCh = 0.0;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    const LayerDrainage& layer = layers[i];
    if (!layer.consolidates) continue;
    shortest = any ? std::min(shortest, layer.t99) : layer.t99;
    longest = any ? std::max(longest, layer.t99) : layer.t99;
    any = true;
    const LayerTiming& timing = input.layers[i];
    fastestCh = std::max(fastestCh, static_cast<double>(timing.ch ? *timing.ch : timing.cv));
  }
  // Drains finish most of the primary settlement long before vertical flow
  // would: 99 % by radial flow at Th = mu ln(100) / 8.
  for (const DrainSummary& drain : drains) {
    if (drain.points == 0 || !(fastestCh > 0.0)) continue;
    const double t99 =
        drain.drainFactor * std::log(100.0) / 8.0 * drain.unitCell * drain.unitCell / fastestCh;
    shortest = std::min(shortest, t99);
  }
  if (!any) {
    endRunIn(kExitRefused, input.fileName, {},
             "no times are given and no layer of the deck consolidates (every layer is "
             "free-draining or has no thickness), so there is no time scale to choose them from; "
             "give the times");
  }
  // From when the quickest layer has barely begun to when the slowest is
  // long done after the last load is on (or off), evenly on the logarithmic
  // time axis of the usual plot.
  const double first = 0.01 * shortest;
  const double last = schedule.lastEnd + 10.0 * longest;
  const double step = std::log(last / first) / (kDefaultTimeCount - 1);
  std::vector<float> times(kDefaultTimeCount);
  times.front() = static_cast<float>(first);
  for (int k = 1; k < kDefaultTimeCount - 1; ++k) {
    times[static_cast<std::size_t>(k)] = static_cast<float>(first * std::exp(k * step));
  }
  times.back() = static_cast<float>(last);
  return times;
}

}  // namespace

std::vector<float> defaultTimes(const ProblemData& data, const TimeInput& input) {
  const std::vector<LayerDrainage> layers = drainageOfLayers(data, input);
  return defaultTimesOf(layers, scheduleOf(data, input), input,
                        drainedSublayers(data, input, timingOfSublayers(data, layers)).summaries);
}

TimeSettlement timeSettlement(const ProblemData& data, const TimeInput& input, bool curves) {
  const std::vector<LayerDrainage> layers = drainageOfLayers(data, input);
  const Schedule schedule = scheduleOf(data, input);
  const std::vector<SublayerTiming> sublayers = timingOfSublayers(data, layers);
  const int32_t pointCount = std::clamp(data.control.pointCount, 0, kMaxPoints);

  TimeSettlement result;
  DrainedSublayers drained = drainedSublayers(data, input, sublayers);
  const std::vector<int32_t>& drainsOf = drained.drainsOf;
  const std::vector<std::vector<SublayerTiming>>& timings = drained.timings;
  std::vector<char> used(timings.size(), 0);
  for (int32_t p = 1; p <= pointCount; ++p)
    used[static_cast<std::size_t>(drainsOf[static_cast<std::size_t>(p)])] = 1;
  result.drains = std::move(drained.summaries);
  result.times =
      input.times.empty() ? defaultTimesOf(layers, schedule, input, result.drains) : input.times;
  result.constructionTime = input.constructionTime;
  result.constructionEnd = static_cast<float>(schedule.constructionEnd);
  if (schedule.removal) result.removal = static_cast<float>(*schedule.removal);
  const std::size_t timeCount = result.times.size();
  if (curves && !input.listedTimesOnly) result.curveTimes = curveTimesOf(result.times, schedule);

  // Temporary and permanent loads on one ramp are two stages to the reader.
  for (const Increment& increment : schedule.all) {
    for (const bool temporary : {false, true}) {
      LoadStage stage{static_cast<float>(increment.ramp.start),
                      static_cast<float>(increment.ramp.duration),
                      {},
                      temporary};
      for (std::size_t k = 1; k < schedule.ramps.size(); ++k) {
        if (schedule.ramps[k] == increment.ramp && (schedule.temporary[k] != 0) == temporary) {
          stage.entries.push_back(static_cast<int32_t>(k));
        }
      }
      if (!stage.entries.empty()) result.stages.push_back(std::move(stage));
    }
  }

  result.layers.resize(layers.size());
  const Ramp standard{0.0, std::max(0.0, static_cast<double>(input.constructionTime))};
  for (std::size_t i = 0; i < layers.size(); ++i) {
    LayerHistory& history = result.layers[i];
    history.freeDraining = input.layers[i].freeDraining;
    history.drainagePath = static_cast<float>(layers[i].drainagePath);
    history.t95 = static_cast<float>(layers[i].t95);
    history.degree.resize(timeCount);
    for (std::size_t k = 0; k < timeCount; ++k) {
      const Loading load = loadingAt(result.times[k], standard);
      const double average = layers[i].consolidates ? averageDegree(layers[i].rate * load.elapsed)
                                                    : (load.elapsed > 0.0 ? 1.0 : 0.0);
      history.degree[k] = static_cast<float>(average * load.scale);
    }
  }

  const std::vector<PointStages> stages = stagesOfPoints(data, input, schedule, sublayers);
  // A layer starts creeping where it first does: under drains, each
  // drained sublayer at its own t95, sooner than the layer's.
  for (int32_t p = 1; p <= pointCount; ++p) {
    const PointStages& point = stages[static_cast<std::size_t>(p - 1)];
    const std::vector<SublayerTiming>& timing =
        timings[static_cast<std::size_t>(drainsOf[static_cast<std::size_t>(p)])];
    for (std::size_t s = 1; s < point.creepPerCycle.size(); ++s) {
      if (point.creepPerCycle[s] == 0.0) continue;
      const auto i = static_cast<std::size_t>(sublayers[s].layer - 1);
      const auto start = static_cast<float>(schedule.creepOrigin + timing[s].t95);
      std::optional<float>& creepStart = result.layers[i].creepStart;
      if (!creepStart || start < *creepStart) creepStart = start;
    }
  }

  // Long enough for most of every layer to consolidate after the last
  // load: the start of the search for a time that brackets the one sought.
  double searchFrom = schedule.lastEnd;
  for (const LayerDrainage& layer : layers)
    searchFrom = std::max(searchFrom, schedule.lastEnd + layer.t99);
  if (!(searchFrom > 0.0)) searchFrom = 1.0;

  // Each sublayer's degrees depend on the time and on the drains only, not
  // on the point, so they are worked out once per time for every point the
  // same drains act on.
  auto degreesOver = [&](const std::vector<float>& times) {
    std::vector<std::vector<DegreesAt>> degrees(timings.size());
    for (std::size_t d = 0; d < timings.size(); ++d) {
      if (!used[d]) continue;
      degrees[d].resize(times.size());
      forkJoinFor(tbb::blocked_range<std::size_t>(0, times.size()),
                  [&](const tbb::blocked_range<std::size_t>& range) {
                    for (std::size_t k = range.begin(); k < range.end(); ++k) {
                      degrees[d][k] = degreesAt(schedule, timings[d], times[k]);
                    }
                  });
    }
    return degrees;
  };
  const std::vector<std::vector<DegreesAt>> listedOf = degreesOver(result.times);
  const std::vector<std::vector<DegreesAt>> denseOf = degreesOver(result.curveTimes);

  result.points.resize(static_cast<std::size_t>(pointCount));
  forkJoinFor(
      tbb::blocked_range<int32_t>(1, pointCount + 1),
      [&](const tbb::blocked_range<int32_t>& range) {
        for (int32_t p = range.begin(); p < range.end(); ++p) {
          const PointStages& point = stages[static_cast<std::size_t>(p - 1)];
          PointHistory& history = result.points[static_cast<std::size_t>(p - 1)];
          history.drains = drainsOf[static_cast<std::size_t>(p)];
          const auto d = static_cast<std::size_t>(history.drains);
          const std::vector<SublayerTiming>& timing = timings[d];
          const std::vector<DegreesAt>& listed = listedOf[d];
          const std::vector<DegreesAt>& dense = denseOf[d];
          const PointModel model(data, schedule, timing, point, p);
          history.settlement.resize(timeCount);
          history.primary.resize(timeCount);
          history.secondary.resize(timeCount);
          for (std::size_t k = 0; k < timeCount; ++k) {
            const Rounded at = roundedAt(data, model, listed[k], result.times[k], p);
            history.primary[k] = at.primary;
            history.secondary[k] = at.secondary;
            history.settlement[k] = at.total;
          }
          if (schedule.constructionEnd > 0.0) {
            const double t = schedule.constructionEnd;
            const Rounded at = roundedAt(data, model, degreesAt(schedule, sublayers, t), t, p);
            history.atConstructionEnd = at.total;
            history.secondaryAtConstructionEnd = at.secondary;
          }
          history.curve.resize(result.curveTimes.size());
          for (std::size_t k = 0; k < result.curveTimes.size(); ++k) {
            history.curve[k] = roundedAt(data, model, dense[k], result.curveTimes[k], p).total;
          }

          // The finals, summed as Table 7 sums them.
          float permanentFinal = 0.0f;
          float afterRemoval = 0.0f;
          for (int32_t s = firstCounted(data, p); s <= model.last(); ++s) {
            const auto at = static_cast<std::size_t>(s);
            permanentFinal = static_cast<float>(static_cast<double>(permanentFinal) +
                                                static_cast<double>(point.permanentFinal[at]));
            if (schedule.removal) {
              afterRemoval = static_cast<float>(static_cast<double>(afterRemoval) +
                                                static_cast<float>(model.finalAfterRemoval(s)));
            }
          }
          history.finalPrimary = schedule.removal ? permanentFinal : data.totalSettlement[p];

          // t50 and t90 of the primary settlement as it develops, toward its own final.
          const double final =
              schedule.removal ? model.sum([&](int32_t s) { return model.finalAfterRemoval(s); })
                               : static_cast<double>(data.totalSettlement[p]);
          if (final != 0.0 && !input.listedTimesOnly) {
            auto part = [&](double t) {
              const DegreesAt degrees = degreesAt(schedule, timing, t);
              return model.sum([&](int32_t s) { return model.primary(degrees, t, s); }) / final;
            };
            // Placed at once, free-draining layers settle at once.
            auto timeTo = [&](double share) -> std::optional<float> {
              if (schedule.instant && part(std::numeric_limits<double>::denorm_min()) >= share) {
                return 0.0f;
              }
              return timeToReach(part, share, searchFrom);
            };
            history.t50 = timeTo(0.5);
            history.t90 = timeTo(0.9);
          }

          if (schedule.removal) {
            const double t = *schedule.removal;
            const Rounded at = roundedAt(data, model, degreesAt(schedule, timing, t), t, p);
            history.atRemoval = at.primary;
            history.residualAfterRemoval =
                static_cast<float>(static_cast<double>(afterRemoval) - at.primary);
            const double allFinal = static_cast<double>(data.totalSettlement[p]);
            const double permanent = static_cast<double>(permanentFinal);
            history.surchargeCounts =
                permanent > 0.0 && allFinal - permanent >= kSurchargeCounts * permanent;
            if (permanent > 0.0) {
              auto reached = [&](double time) {
                const DegreesAt degrees = degreesAt(schedule, timing, time);
                return model.sum([&](int32_t s) { return model.unremoved(degrees, s); });
              };
              if (allFinal >= permanent)
                history.removalReady = timeToReach(reached, permanent, searchFrom);
            }
          }
        }
      });

  // The headline: the point that settles most, and the slowest of those
  // that settle appreciably, not the slowest of all (a point at the edge
  // settling a few millimetres may take the longest).
  float largest = 0.0f;
  float largestT90 = 0.0f;
  for (int32_t p = 1; p <= pointCount; ++p) {
    const PointHistory& point = result.points[static_cast<std::size_t>(p - 1)];
    if (point.finalPrimary > largest) {
      largest = point.finalPrimary;
      result.largestPoint = p;
    }
    if (point.t90 && (result.largestT90Point == 0 || *point.t90 > largestT90)) {
      result.largestT90Point = p;
      largestT90 = *point.t90;
    }
  }
  if (result.largestPoint > 0) {
    const double quarter = static_cast<double>(largest) / 4.0;
    float slowest = 0.0f;
    for (int32_t p = 1; p <= pointCount; ++p) {
      const PointHistory& point = result.points[static_cast<std::size_t>(p - 1)];
      if (!(static_cast<double>(point.finalPrimary) >= quarter) || !point.t90) continue;
      if (result.slowestPoint == 0 || *point.t90 > slowest) {
        result.slowestPoint = p;
        slowest = *point.t90;
      }
    }
  }
  if (result.removal) {
    float latest = 0.0f;
    for (int32_t p = 1; p <= pointCount; ++p) {
      const PointHistory& point = result.points[static_cast<std::size_t>(p - 1)];
      if (!point.surchargeCounts || !point.removalReady) continue;
      if (result.removalReadyPoint == 0 || *point.removalReady > latest) {
        result.removalReadyPoint = p;
        latest = *point.removalReady;
      }
    }
  }
  return result;
}

TimeSettlement deckTimeSettlement(const ProblemData& data, const TimeInput& input,
                                  const std::string& deckName) {
  checkTimeLayerCount(data, input, deckName);
  return timeSettlement(data, input);
}

}  // namespace fsa
