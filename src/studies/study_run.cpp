#include "studies/study_run.hpp"

#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/fork_join.hpp"
#include "engine/settlement_engine.hpp"
#include "input/deck_reader.hpp"
#include "input/sublayers.hpp"
#include "loads/load_rules.hpp"
#include "records/run_end.hpp"
#include "settlement/point_settlement.hpp"
#include "soil/curve_strain.hpp"
#include "soil/soil_state.hpp"
#include "stress/load_entry_stress.hpp"
#include "studies/study_file.hpp"
#include "studies/study_time.hpp"
#include "time/time_settlement.hpp"

namespace fsa {

namespace {

/// Every influence factor is a whole number of these: the formulas truncate
/// to five decimals and multiply back by the float 0.00001 widened.
const double kFiveDecimals = static_cast<double>(0.00001f);

/// A factor n is recovered from the float a unit load leaves in a column,
/// float(n * kFiveDecimals): below 64 two neighbouring factors are further
/// apart than a float step, so the float names one n only.
constexpr float kLargestRecoverable = 64.0f;

/// What the variables of a study touch, which decides what a sample computes.
struct StudyReach {
  bool bottoms = false;              ///< the sublayer grid moves: every sample is a whole run
  bool soil = false;                 ///< unit weights or curves: overburden and initial strains
  std::vector<char> loadVaries;      ///< by entry 1..NA+NPILE
  std::vector<char> geometryVaries;  ///< by entry: the influence itself changes
  int32_t firstVaried = 0;           ///< first entry whose stress varies; 0 for none
};

StudyReach reachOf(const ProblemData& data, const StudyInput& study) {
  StudyReach reach;
  const int32_t entries = data.loadEntryCount();
  reach.loadVaries.assign(static_cast<std::size_t>(entries) + 1, 0);
  reach.geometryVaries.assign(static_cast<std::size_t>(entries) + 1, 0);
  for (const StudyVariable& variable : study.variables) {
    if (variable.isTimeItem()) continue;
    const bool pile = variable.table == StudyTable::pile;
    const int32_t offset = pile ? data.control.areaCount : 0;
    const int32_t count = pile ? data.pileFoundation.pileCount : data.control.areaCount;
    auto mark = [&](std::vector<char>& flags) {
      const int32_t first = variable.entry == kEveryEntry ? 1 : variable.entry;
      const int32_t last = variable.entry == kEveryEntry ? count : variable.entry;
      for (int32_t n = first; n <= last; ++n) flags[static_cast<std::size_t>(offset + n)] = 1;
    };
    switch (variable.field) {
      case StudyField::loading:
        mark(reach.loadVaries);
        break;
      case StudyField::x:
      case StudyField::y:
      case StudyField::xlen:
      case StudyField::ylen:
      case StudyField::slope:
        mark(reach.geometryVaries);
        break;
      case StudyField::unitWeight:
      case StudyField::strainFactor:
        reach.soil = true;
        break;
      case StudyField::bottom:
        reach.bottoms = true;
        break;
    }
  }
  for (int32_t k = 1; k <= entries && reach.firstVaried == 0; ++k) {
    const auto at = static_cast<std::size_t>(k);
    if (reach.loadVaries[at] || reach.geometryVaries[at]) reach.firstVaried = k;
  }
  return reach;
}

/// One load entry below one point: its influence factors at depth points
/// first..last (zero elsewhere), or `live` when the entry's stress is
/// computed afresh in every sample (its place or size varies, or a factor
/// could not be recovered exactly).
struct EntryColumn {
  int32_t entry = 0;
  int32_t first = 1;
  int32_t last = 0;
  bool live = false;
  std::size_t offset = 0;  ///< of depth point `first` in PointInfluences::factors
};

/// What a point's stress column needs in every sample: the column after the
/// entries no sample changes that come before the first varied one, then
/// every later entry in deck order.
struct PointInfluences {
  std::vector<float> prefix;  ///< depth points 0..2N+1
  std::vector<EntryColumn> entries;
  std::vector<int32_t> factors;  ///< n: the influence is n * kFiveDecimals
};

/// Keeps the factors of entry k below a point from the column a unit load
/// left; false when one of them cannot be told exactly from its float.
bool keepFactors(const DepthTable& unitColumn, int32_t depthCount, EntryColumn& column,
                 std::vector<int32_t>& factors) {
  int32_t first = 1;
  while (first <= depthCount && unitColumn[first] == 0.0f) ++first;
  int32_t last = depthCount;
  while (last >= first && unitColumn[last] == 0.0f) --last;
  const std::size_t start = factors.size();
  for (int32_t i = first; i <= last; ++i) {
    const float stored = unitColumn[i];
    if (!(std::fabs(stored) < kLargestRecoverable)) {
      factors.resize(start);
      return false;
    }
    const double n = std::nearbyint(static_cast<double>(stored) / kFiveDecimals);
    if (static_cast<float>(n * kFiveDecimals) != stored) {
      factors.resize(start);
      return false;
    }
    factors.push_back(static_cast<int32_t>(n));
  }
  column.first = first;
  column.last = last;
  column.offset = start;
  return true;
}

std::vector<PointInfluences> keepInfluences(const ProblemData& base, const StudyReach& reach) {
  const int32_t points = base.control.pointCount;
  const int32_t entries = base.loadEntryCount();
  const int32_t depthCount = 2 * base.sublayerCount + 1;
  std::vector<LoadEntryPlan> basePlans(static_cast<std::size_t>(entries) + 1);
  std::vector<LoadEntryPlan> unitPlans(static_cast<std::size_t>(entries) + 1);
  for (int32_t k = 1; k <= entries; ++k) {
    basePlans[static_cast<std::size_t>(k)] = planLoadEntry(base.areas[k]);
    LoadedArea unit = base.areas[k];
    unit.loading = 1.0f;
    unitPlans[static_cast<std::size_t>(k)] = planLoadEntry(unit);
  }

  std::vector<PointInfluences> kept(static_cast<std::size_t>(std::max(points, 0)));
  forkJoinFor(tbb::blocked_range<int32_t>(1, points + 1),
              [&](const tbb::blocked_range<int32_t>& range) {
                auto column = std::make_unique<DepthTable>();
                for (int32_t p = range.begin(); p < range.end(); ++p) {
                  const SettlementPoint& point = base.points[p];
                  PointInfluences& influences = kept[static_cast<std::size_t>(p - 1)];
                  for (int32_t i = 1; i <= depthCount; ++i) (*column)[i] = 0.0f;
                  for (int32_t k = 1; k < reach.firstVaried; ++k) {
                    addEntryStress(basePlans[static_cast<std::size_t>(k)], point.x, point.y,
                                   base.depthPoints, depthCount, *column);
                  }
                  influences.prefix.assign(static_cast<std::size_t>(depthCount) + 1, 0.0f);
                  for (int32_t i = 1; i <= depthCount; ++i) {
                    influences.prefix[static_cast<std::size_t>(i)] = (*column)[i];
                  }
                  for (int32_t k = reach.firstVaried; k <= entries; ++k) {
                    EntryColumn entry;
                    entry.entry = k;
                    entry.live = reach.geometryVaries[static_cast<std::size_t>(k)] != 0;
                    if (!entry.live) {
                      for (int32_t i = 1; i <= depthCount; ++i) (*column)[i] = 0.0f;
                      addEntryStress(unitPlans[static_cast<std::size_t>(k)], point.x, point.y,
                                     base.depthPoints, depthCount, *column);
                      entry.live = !keepFactors(*column, depthCount, entry, influences.factors);
                    }
                    influences.entries.push_back(entry);
                  }
                  influences.factors.shrink_to_fit();
                }
              });
  return kept;
}

/// A thread's own copy of the problem data and buffers, reused sample after
/// sample: the samples of a study allocate nothing.
struct Scratch {
  std::unique_ptr<ProblemData> data;
  std::unique_ptr<DepthTable> column = std::make_unique<DepthTable>();
  std::vector<LoadEntryPlan> plans;  ///< by entry: the sample's plans of the live entries
  /// The slopes of the sample's point curves: each sublayer of each point
  /// reads a strain off them, so they are worked out once a sample.
  std::unique_ptr<CurveSegmentTable> segments = std::make_unique<CurveSegmentTable>();
  /// The sample's time file, with a time file: the base's with the
  /// sample's values put in.
  std::unique_ptr<TimeInput> time;
};

class SampleRunner {
 public:
  SampleRunner(const StudyDeck& deck, const StudyInput& study, const SamplingPlan& plan,
               StudyResults& results)
      : deck_(deck),
        base_(*deck.data),
        study_(study),
        plan_(plan),
        results_(results),
        reach_(reachOf(base_, study)),
        layerOf_(sublayerLayers(base_)),
        time_(deck.time ? &*deck.time : nullptr),
        deckVaries_(study.hasDeckItems()) {
    if (!reach_.bottoms && reach_.firstVaried > 0) influences_ = keepInfluences(base_, reach_);
    for (const PointInfluences& point : influences_) {
      for (const EntryColumn& entry : point.entries) {
        if (entry.live) liveEntries_.push_back(entry.entry);
      }
    }
    std::sort(liveEntries_.begin(), liveEntries_.end());
    liveEntries_.erase(std::unique(liveEntries_.begin(), liveEntries_.end()), liveEntries_.end());
  }

  Scratch makeScratch() const {
    Scratch scratch;
    scratch.data = std::make_unique<ProblemData>(base_);
    scratch.plans.resize(static_cast<std::size_t>(base_.loadEntryCount()) + 1);
    if (time_ != nullptr) {
      scratch.time = std::make_unique<TimeInput>(*time_);
      // Only the study's own times are reported; the times t50, t90 and the
      // removal time are found at do not depend on the file's series.
      if (!study_.atTimes.empty()) scratch.time->times = study_.atTimes;
    }
    return scratch;
  }

  void run(Scratch& scratch, std::uint64_t k) const {
    const std::size_t variables = study_.variables.size();
    const std::span<float> values(results_.values.data() + (k - results_.firstSample) * variables,
                                  variables);
    for (std::size_t v = 0; v < variables; ++v) values[v] = sampleValue(study_, plan_, v, k);
    ProblemData& data = *scratch.data;
    const std::string refusal = sampleValueRefusal(data, study_, values);
    if (!refusal.empty()) {
      end(k, SampleEnd::refused, refusal);
      return;
    }
    if (time_ != nullptr) {
      const std::string timeRefusal = timeSampleRefusal(*time_, study_, values);
      if (!timeRefusal.empty()) {
        end(k, SampleEnd::refused, timeRefusal);
        return;
      }
    }
    if (!deckVaries_) {
      // Only the time file varies: the deck's run stands as it is.
      const auto points = static_cast<std::uint64_t>(results_.pointCount);
      float* totals = results_.settlement.data() + (k - results_.firstSample) * points;
      for (int32_t p = 1; p <= results_.pointCount; ++p) totals[p - 1] = base_.totalSettlement[p];
      settleInTime(scratch, base_, k, values);
      return;
    }
    applySampleValues(data, base_.entered, study_, values);
    if (reach_.bottoms) {
      try {
        runWhole(data);
      } catch (const RunEnd& runEnd) {
        // The sample's deck is the study's with values written in: its
        // place is named in the study's deck, where the engineer can look.
        RunEnd inSample = runEnd;
        if (inSample.awaitsDeckName())
          inSample.where = samplePlace(deck_, study_, values, *inSample.where);
        end(k, runEnd.status == kExitDataCondition ? SampleEnd::dataCondition : SampleEnd::refused,
            placedInDeck(std::move(inSample), deck_.deckName).message);
        return;
      }
    } else {
      if (reach_.soil) settleSoil(data);
      if (reach_.firstVaried > 0) sumStresses(scratch);
    }
    settle(scratch, k);
    if (time_ != nullptr) settleInTime(scratch, data, k, values);
  }

 private:
  void end(std::uint64_t k, SampleEnd how, std::string text) const {
    const std::uint64_t j = k - results_.firstSample;
    results_.ends[j] = how;
    results_.endTexts[j] = std::move(text);
    const auto points = static_cast<std::uint64_t>(results_.pointCount);
    std::fill_n(results_.settlement.begin() + static_cast<std::ptrdiff_t>(j * points), points,
                0.0f);
    const std::size_t quantities = results_.timeQuantities.size();
    std::fill_n(results_.timeValues.begin() + static_cast<std::ptrdiff_t>(j * points * quantities),
                points * quantities, std::numeric_limits<float>::quiet_NaN());
  }

  /// The sample's settlement with time, from its run's data (the base's
  /// when only the time file varies) and its own time file. A time file
  /// whose times the deck's loads break ends the sample as it would end a
  /// run with it.
  void settleInTime(Scratch& scratch, const ProblemData& data, std::uint64_t k,
                    std::span<const float> values) const {
    TimeInput& time = *scratch.time;
    applyTimeSampleValues(time, study_, values);
    std::optional<TimeSettlement> history;
    try {
      // Isolated as the stress loop is: the computation spreads over the
      // arena, and a waiting thread must not take up another sample here.
      tbb::this_task_arena::isolate([&] { history.emplace(timeSettlement(data, time, false)); });
    } catch (const RunEnd& runEnd) {
      end(k, runEnd.status == kExitDataCondition ? SampleEnd::dataCondition : SampleEnd::refused,
          runEnd.message);
      return;
    }
    const std::vector<TimeQuantity>& quantities = results_.timeQuantities;
    const auto points = static_cast<std::uint64_t>(results_.pointCount);
    float* row =
        results_.timeValues.data() + (k - results_.firstSample) * points * quantities.size();
    const float none = std::numeric_limits<float>::quiet_NaN();
    for (int32_t p = 1; p <= results_.pointCount; ++p) {
      const PointHistory& point = history->points[static_cast<std::size_t>(p - 1)];
      std::size_t listed = 0;
      for (const TimeQuantity& quantity : quantities) {
        switch (quantity.kind) {
          case TimeQuantityKind::t50:
            *row++ = point.t50.value_or(none);
            break;
          case TimeQuantityKind::t90:
            *row++ = point.t90.value_or(none);
            break;
          case TimeQuantityKind::settlementAt:
            *row++ = point.settlement[listed++];
            break;
          case TimeQuantityKind::removalTime:
            *row++ = point.removalReady.value_or(none);
            break;
        }
      }
    }
  }

  /// A sample whose sublayer grid moves: everything the reader derives from
  /// the layer bottoms, then the steps of a run from the sublayers on.
  static void runWhole(ProblemData& data) {
    for (int32_t p = 1; p <= data.control.pointCount; ++p) {
      data.points[p].startSublayer = startSublayerFor(data, data.points[p].firstLayer);
    }
    data.wrongShapeAreas = AreaList{};
    data.offBoundaryAreas = AreaList{};
    for (int32_t m = 1; m <= data.control.areaCount; ++m) checkLoadedArea(data, m);
    if (!data.wrongShapeAreas.empty() || !data.offBoundaryAreas.empty()) endWithDataErrors(data);
    buildSublayers(data);
    computeSoilState(data);
    // The stress loop spreads over the arena; isolated, a thread waiting for
    // it cannot take up another sample on this same scratch data.
    tbb::this_task_arena::isolate([&data] { computeDeckStress(data); });
  }

  /// New unit weights reach the sublayers as buildSublayers hands them down;
  /// the overburden and initial strains follow.
  void settleSoil(ProblemData& data) const {
    for (int32_t s = 1; s <= data.sublayerCount; ++s) {
      data.sublayers[s].unitWeight = data.layers[layerOf_[static_cast<std::size_t>(s)]].unitWeight;
    }
    computeSoilState(data);
  }

  /// Each point's column summed again from the kept influences with the
  /// sample's loadings, entry by entry in deck order with one rounding per
  /// addition, as the stress loop sums it.
  void sumStresses(Scratch& scratch) const {
    ProblemData& data = *scratch.data;
    for (int32_t k : liveEntries_) {
      scratch.plans[static_cast<std::size_t>(k)] = planLoadEntry(data.areas[k]);
    }
    const int32_t depthCount = 2 * data.sublayerCount + 1;
    DepthTable& column = *scratch.column;
    for (int32_t p = 1; p <= data.control.pointCount; ++p) {
      const PointInfluences& influences = influences_[static_cast<std::size_t>(p - 1)];
      const SettlementPoint& point = data.points[p];
      for (int32_t i = 1; i <= depthCount; ++i) {
        column[i] = influences.prefix[static_cast<std::size_t>(i)];
      }
      for (const EntryColumn& entry : influences.entries) {
        if (entry.live) {
          addEntryStress(scratch.plans[static_cast<std::size_t>(entry.entry)], point.x, point.y,
                         data.depthPoints, depthCount, column);
          continue;
        }
        const double load = data.areas[entry.entry].loading;
        const int32_t* factor = influences.factors.data() + entry.offset;
        for (int32_t i = entry.first; i <= entry.last; ++i, ++factor) {
          const double influence = static_cast<double>(*factor) * kFiveDecimals;
          column[i] = static_cast<float>(static_cast<double>(column[i]) + influence * load);
        }
      }
      averageOverSublayers(column, data.sublayerCount, point.startSublayer, data.averageStress[p]);
    }
  }

  void settle(Scratch& scratch, std::uint64_t k) const {
    ProblemData& data = *scratch.data;
    CurveSegmentTable& segments = *scratch.segments;
    for (int32_t c = 1; c <= data.control.curveCount; ++c) {
      if (data.curves[c].pointCount >= 2) segments[c] = curveSegments(data.curves[c]);
    }
    const auto points = static_cast<std::uint64_t>(results_.pointCount);
    float* totals = results_.settlement.data() + (k - results_.firstSample) * points;
    for (int32_t p = 1; p <= data.control.pointCount; ++p) {
      totals[p - 1] = settlePoint(
          data, data.points[p].startSublayer, data.averageStress[p], data.sublayerSettlement[p],
          [](CurveSide, int32_t) {}, &segments);
      // The time computation takes each point's final from the run's total.
      data.totalSettlement[p] = totals[p - 1];
    }
  }

  const StudyDeck& deck_;
  const ProblemData& base_;
  const StudyInput& study_;
  const SamplingPlan& plan_;
  StudyResults& results_;
  StudyReach reach_;
  std::vector<int32_t> layerOf_;
  const TimeInput* time_;
  bool deckVaries_;
  std::vector<PointInfluences> influences_;
  std::vector<int32_t> liveEntries_;
};

/// Hands the count done to the caller's progress, a few times a second at
/// most, from whichever thread finishes a block when it is time.
class ProgressGate {
 public:
  explicit ProgressGate(const StudyProgress& progress) : progress_(progress) {}

  void add(std::uint64_t count) {
    const std::uint64_t done = done_.fetch_add(count) + count;
    if (!progress_) return;
    const auto now = Clock::now().time_since_epoch().count();
    if (now - last_.load() < kInterval) return;
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock() || now - last_.load() < kInterval) return;
    last_.store(now);
    progress_(done);
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::rep kInterval =
      std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(250)).count();

  const StudyProgress& progress_;
  std::atomic<std::uint64_t> done_{0};
  std::atomic<Clock::rep> last_{Clock::now().time_since_epoch().count()};
  std::mutex mutex_;
};

}  // namespace

SampleFailure::SampleFailure(std::uint64_t sample, const std::string& what)
    : std::runtime_error(what), sample_(sample) {}

StudyResults runStudy(const StudyDeck& deck, const StudyInput& study, const SamplingPlan& plan,
                      const StudyProgress& progress) {
  return runStudySamples(deck, study, plan, 1, plan.sampleCount(), progress);
}

StudyResults runStudySamples(const StudyDeck& deck, const StudyInput& study,
                             const SamplingPlan& plan, std::uint64_t first, std::uint64_t last,
                             const StudyProgress& progress) {
  const ProblemData& base = *deck.data;
  for (const StudyVariable& variable : study.variables) {
    const std::string refusal = studyItemRefusal(base, variable);
    if (!refusal.empty()) endRun(kExitRefused, variable.item + ": " + refusal);
  }

  StudyResults results;
  results.pointCount = base.control.pointCount;
  results.firstSample = first;
  results.sampleCount = last >= first ? last - first + 1 : 0;
  results.variableCount = study.variables.size();
  const std::uint64_t samples = results.sampleCount;
  results.values.assign(samples * results.variableCount, 0.0f);
  results.settlement.assign(samples * static_cast<std::uint64_t>(results.pointCount), 0.0f);
  if (deck.time) {
    results.timeQuantities = studyTimeQuantities(study, *deck.time);
    results.timeValues.assign(
        samples * static_cast<std::uint64_t>(results.pointCount) * results.timeQuantities.size(),
        std::numeric_limits<float>::quiet_NaN());
  }
  results.ends.assign(samples, SampleEnd::normal);
  results.endTexts.assign(samples, std::string());
  if (samples == 0) {
    if (progress) progress(0);
    return results;
  }

  const SampleRunner runner(deck, study, plan, results);
  tbb::enumerable_thread_specific<Scratch> scratches([&runner] { return runner.makeScratch(); });
  ProgressGate gate(progress);
  // Blocks of a few samples: short enough to keep both threads busy to the
  // end and the progress moving, long enough that scheduling costs nothing.
  constexpr std::uint64_t kBlock = 4;
  forkJoinFor(tbb::blocked_range<std::uint64_t>(first, last + 1, kBlock),
              [&](const tbb::blocked_range<std::uint64_t>& range) {
                Scratch& scratch = scratches.local();
                for (std::uint64_t k = range.begin(); k < range.end(); ++k) {
                  // A sample's own ends are recorded in it; anything else
                  // thrown (memory running out) ends the study, naming the
                  // sample it happened in.
                  try {
                    runner.run(scratch, k);
                  } catch (const SampleFailure&) {
                    throw;
                  } catch (const std::exception& error) {
                    throw SampleFailure(k, error.what());
                  }
                }
                gate.add(range.size());
              });
  if (progress) progress(samples);
  return results;
}

}  // namespace fsa
