#include "time/time_settlement.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "input/sublayers.hpp"
#include "records/run_end.hpp"
#include "time/consolidation.hpp"

namespace fsa {

namespace {

constexpr int kDefaultTimeCount = 40;
constexpr double kBisectionTolerance = 1e-9;  // relative, on t50 and t90

std::string layersWord(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " layer" : " layers");
}

std::string layerTable(const TimeInput& input, std::size_t i) {
  const SourcePosition& at = input.layers[i].header;
  return input.fileName + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) +
         ": layer " + std::to_string(i + 1);
}

/// The time file speaks of the deck's layers one by one, so a file written
/// for another deck is refused rather than matched up partly.
void checkLayerCount(const ProblemData& data, const TimeInput& input) {
  const auto deckLayers = static_cast<std::size_t>(std::max(data.control.layerCount, 0));
  if (input.layers.size() == deckLayers) return;
  endRun(kExitRefused, input.fileName + ": the deck has " + layersWord(deckLayers) +
                           ", but the time file describes " + layersWord(input.layers.size()) +
                           "; give one [layer.N] table for each layer of the deck");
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
    endRun(kExitRefused, layerTable(input, static_cast<std::size_t>(i - 1)) +
                             " is impermeable at both faces, so its pore water cannot drain"
                             " (top, bottom)");
  }
  const double cv = timing.cv;
  if (!(cv > 0.0) || !std::isfinite(cv)) {
    endRun(kExitRefused, layerTable(input, static_cast<std::size_t>(i - 1)) +
                             " consolidates, but its coefficient of consolidation is not above"
                             " zero (cv)");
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

/// One computation sublayer as the time computation uses it.
struct SublayerTiming {
  bool consolidates = false;
  double z = 0.0;     ///< its centre, from the drained face over the drainage path
  double rate = 0.0;  ///< of its layer
  /// Secondary compression per log10 cycle of time past t95 (inches or mm);
  /// 0 for none.
  double secondaryPerCycle = 0.0;
  double t95 = 0.0;
};

std::vector<SublayerTiming> timingOfSublayers(const ProblemData& data, const TimeInput& input,
                                              const std::vector<LayerDrainage>& layers) {
  const std::vector<int32_t> layerOf = sublayerLayers(data);
  std::vector<SublayerTiming> timing(layerOf.size());
  for (std::size_t s = 1; s < layerOf.size(); ++s) {
    const int32_t i = layerOf[s];
    if (i < 1) continue;
    const LayerDrainage& layer = layers[static_cast<std::size_t>(i - 1)];
    if (!layer.consolidates) continue;
    const Sublayer& sub = data.sublayers[static_cast<int32_t>(s)];
    SublayerTiming& t = timing[s];
    t.consolidates = true;
    t.rate = layer.rate;
    t.t95 = layer.t95;
    // The half-unit grid does not follow the layer boundaries, so a centre
    // can stand a little outside its own layer; it then counts as lying on
    // the nearer face.
    const double centre = sub.centerDepth;
    if (layer.bothFaces) {
      t.z = std::clamp((centre - layer.top) / layer.drainagePath, 0.0, 2.0);
    } else {
      const double fromFace = layer.drainsUp ? centre - layer.top : layer.bottom - centre;
      t.z = std::clamp(fromFace / layer.drainagePath, 0.0, 1.0);
    }
    const double cAlpha = input.layers[static_cast<std::size_t>(i - 1)].cAlpha;
    if (cAlpha > 0.0) {
      t.secondaryPerCycle = cAlpha / 100.0 * static_cast<double>(sub.thickness) *
                            static_cast<double>(sub.thicknessFactor) *
                            static_cast<double>(data.units.settlementFactor);
    }
  }
  return timing;
}

/// The load coming on linearly over the construction time acts, to within
/// the accuracy of the method, as the whole load placed at half the time it
/// has been coming on, times the part of it placed so far; once it is all
/// on, as the whole load placed at the middle of the construction time.
struct Loading {
  double elapsed;  ///< tau, time since the equivalent instant loading
  double scale;    ///< part of the load placed
};

Loading loadingAt(double t, double constructionTime) {
  if (!(t > 0.0)) return {0.0, 0.0};
  if (constructionTime > 0.0 && t < constructionTime) return {t / 2.0, t / constructionTime};
  return {t - constructionTime / 2.0, 1.0};
}

/// Local degree of a sublayer under the instant load, tau after it was placed.
double primaryDegree(const SublayerTiming& sub, double elapsed) {
  if (!(elapsed > 0.0)) return 0.0;
  if (!sub.consolidates) return 1.0;
  return localDegree(sub.z, sub.rate * elapsed);
}

/// The same just after the instant load was placed: only what drains freely,
/// or stands on a drained face, has settled.
double initialDegree(const SublayerTiming& sub) {
  return !sub.consolidates || sub.z == 0.0 || sub.z == 2.0 ? 1.0 : 0.0;
}

double secondaryCompression(const SublayerTiming& sub, double elapsed) {
  if (sub.secondaryPerCycle == 0.0 || !(elapsed > sub.t95)) return 0.0;
  return sub.secondaryPerCycle * std::log10(elapsed / sub.t95);
}

int32_t firstCounted(const ProblemData& data, int32_t p) {
  return std::max(1, data.points[p].startSublayer);
}

/// Finds the times at which a point's primary settlement reaches parts of
/// its final value. The settlement is summed in double without rounding, so
/// it rises smoothly and the bisection can close in on the time.
class PrimaryHistory {
 public:
  PrimaryHistory(const ProblemData& data, const std::vector<SublayerTiming>& sublayers,
                 const std::vector<LayerDrainage>& layers, double constructionTime, int32_t p)
      : data_(data),
        sublayers_(sublayers),
        constructionTime_(constructionTime),
        point_(p),
        last_(static_cast<int32_t>(sublayers.size()) - 1) {
    for (int32_t s = firstCounted(data, p); s <= last_; ++s) {
      final_ += static_cast<double>(data.sublayerSettlement[p][s]);
    }
    // Long enough for most of every layer to consolidate: the start of the
    // search for a time that brackets the one sought.
    searchFrom_ = constructionTime;
    for (const LayerDrainage& layer : layers) searchFrom_ = std::max(searchFrom_, layer.t99);
    if (!(searchFrom_ > 0.0)) searchFrom_ = 1.0;
  }

  bool settles() const { return final_ != 0.0; }

  std::optional<float> timeTo(double part) const {
    if (constructionTime_ == 0.0 && initialPart() >= part) return 0.0f;
    double high = searchFrom_;
    while (partAt(high) < part) {
      high *= 2.0;
      if (!std::isfinite(high)) return std::nullopt;
    }
    double low = 0.0;
    while (high - low > kBisectionTolerance * high) {
      const double middle = low + (high - low) / 2.0;
      (partAt(middle) >= part ? high : low) = middle;
    }
    return static_cast<float>(high);
  }

 private:
  double partAt(double t) const {
    const Loading load = loadingAt(t, constructionTime_);
    double sum = 0.0;
    for (int32_t s = firstCounted(data_, point_); s <= last_; ++s) {
      const float value = data_.sublayerSettlement[point_][s];
      if (value == 0.0f) continue;
      sum += static_cast<double>(value) *
             primaryDegree(sublayers_[static_cast<std::size_t>(s)], load.elapsed);
    }
    return load.scale * sum / final_;
  }

  double initialPart() const {
    double sum = 0.0;
    for (int32_t s = firstCounted(data_, point_); s <= last_; ++s) {
      sum += static_cast<double>(data_.sublayerSettlement[point_][s]) *
             initialDegree(sublayers_[static_cast<std::size_t>(s)]);
    }
    return sum / final_;
  }

  const ProblemData& data_;
  const std::vector<SublayerTiming>& sublayers_;
  double constructionTime_;
  int32_t point_;
  int32_t last_;  ///< the last sublayer
  double final_ = 0.0;
  double searchFrom_ = 1.0;
};

}  // namespace

std::vector<float> defaultTimes(const ProblemData& data, const TimeInput& input) {
  const std::vector<LayerDrainage> layers = drainageOfLayers(data, input);
  double shortest = 0.0;
  double longest = 0.0;
  bool any = false;
  for (const LayerDrainage& layer : layers) {
    if (!layer.consolidates) continue;
    shortest = any ? std::min(shortest, layer.t99) : layer.t99;
    longest = any ? std::max(longest, layer.t99) : layer.t99;
    any = true;
  }
  if (!any) {
    endRun(kExitRefused, input.fileName +
                             ": no times are given and no layer of the deck consolidates (every"
                             " layer is free-draining or has no thickness), so there is no time"
                             " scale to choose them from; give the times");
  }
  // From when the quickest layer has barely begun to when the slowest is
  // long done, evenly on the logarithmic time axis of the usual plot.
  const double first = 0.01 * shortest;
  const double last = 10.0 * longest;
  const double step = std::log(last / first) / (kDefaultTimeCount - 1);
  std::vector<float> times(kDefaultTimeCount);
  times.front() = static_cast<float>(first);
  for (int k = 1; k < kDefaultTimeCount - 1; ++k) {
    times[static_cast<std::size_t>(k)] = static_cast<float>(first * std::exp(k * step));
  }
  times.back() = static_cast<float>(last);
  return times;
}

TimeSettlement timeSettlement(const ProblemData& data, const TimeInput& input) {
  const std::vector<LayerDrainage> layers = drainageOfLayers(data, input);
  const std::vector<SublayerTiming> sublayers = timingOfSublayers(data, input, layers);
  const double constructionTime = std::max(0.0, static_cast<double>(input.constructionTime));
  const int32_t sublayerCount = static_cast<int32_t>(sublayers.size()) - 1;
  const int32_t pointCount = std::clamp(data.control.pointCount, 0, kMaxPoints);

  TimeSettlement result;
  result.times = input.times.empty() ? defaultTimes(data, input) : input.times;
  result.constructionTime = input.constructionTime;
  const std::size_t timeCount = result.times.size();

  result.layers.resize(layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    LayerHistory& history = result.layers[i];
    history.freeDraining = input.layers[i].freeDraining;
    history.drainagePath = static_cast<float>(layers[i].drainagePath);
    history.t95 = static_cast<float>(layers[i].t95);
    history.degree.resize(timeCount);
  }
  result.points.resize(static_cast<std::size_t>(pointCount));
  for (PointHistory& point : result.points) point.settlement.resize(timeCount);

  // Each sublayer's degree and creep depend on the time only, not on the
  // point, so they are worked out once per time for every point.
  std::vector<double> degree(sublayers.size(), 0.0);
  std::vector<double> secondary(sublayers.size(), 0.0);
  for (std::size_t k = 0; k < timeCount; ++k) {
    const Loading load = loadingAt(result.times[k], constructionTime);
    for (int32_t s = 1; s <= sublayerCount; ++s) {
      const SublayerTiming& sub = sublayers[static_cast<std::size_t>(s)];
      degree[static_cast<std::size_t>(s)] = primaryDegree(sub, load.elapsed);
      secondary[static_cast<std::size_t>(s)] = secondaryCompression(sub, load.elapsed);
    }
    for (std::size_t i = 0; i < layers.size(); ++i) {
      const double average = layers[i].consolidates ? averageDegree(layers[i].rate * load.elapsed)
                                                    : (load.elapsed > 0.0 ? 1.0 : 0.0);
      result.layers[i].degree[k] = static_cast<float>(average * load.scale);
    }
    for (int32_t p = 1; p <= pointCount; ++p) {
      // Summed as the final settlement is, one rounding per sublayer and per
      // step, so that once every sublayer has consolidated the two agree to
      // the last bit.
      float total = 0.0f;
      for (int32_t s = firstCounted(data, p); s <= sublayerCount; ++s) {
        const float value = data.sublayerSettlement[p][s];
        const auto at = static_cast<std::size_t>(s);
        double term = static_cast<double>(value) * degree[at];
        if (value != 0.0f) term += secondary[at];
        const auto rounded = static_cast<float>(term * load.scale);
        total = static_cast<float>(static_cast<double>(total) + static_cast<double>(rounded));
      }
      result.points[static_cast<std::size_t>(p - 1)].settlement[k] = total;
    }
  }

  float largestT90 = 0.0f;
  for (int32_t p = 1; p <= pointCount; ++p) {
    const PrimaryHistory history(data, sublayers, layers, constructionTime, p);
    if (!history.settles()) continue;
    PointHistory& point = result.points[static_cast<std::size_t>(p - 1)];
    point.t50 = history.timeTo(0.5);
    point.t90 = history.timeTo(0.9);
    if (point.t90 && (result.largestT90Point == 0 || *point.t90 > largestT90)) {
      result.largestT90Point = p;
      largestT90 = *point.t90;
    }
  }
  return result;
}

}  // namespace fsa
