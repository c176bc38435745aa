/*
 * Holds the settlement engine to one rule: the number of threads must not change a single bit of
 * its results, warnings or hook calls. Each deck is first brought to the state the stress step
 * starts from, then computed inside a TBB arena of a chosen size. A run on one thread is the
 * reference for the runs on the other arenas, for virtual points laid on the deck's own points and
 * for a free grid. Each test calls allowEightThreads before it makes an arena, and the deck-wide
 * tests skip a deck whose preparation ends early.
 */
#include "engine/settlement_engine.hpp"

#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "input/deck_reader.hpp"
#include "input/sublayers.hpp"
#include "model/memory_run.hpp"
#include "records/run_end.hpp"
#include "soil/soil_state.hpp"

namespace fsa {
namespace {

// The 1 repeats the size of the reference run, so a difference there means the computation is not
// repeatable, apart from any effect of threads.
constexpr int kThreadCounts[] = {1, 2, 3, 8};

/// Lets an arena of 8 really have 8 threads on a machine with fewer cores.
tbb::global_control& allowEightThreads() {
  // The limit holds only while the control object lives, so it is static: the first call creates
  // it and later calls just return it. The 8 includes the calling thread.
  static tbb::global_control control(tbb::global_control::max_allowed_parallelism, 8);
  return control;
}

std::string readFile(const std::filesystem::path& path) {
  // Binary mode hands the deck's line ends over unchanged. A file that cannot be opened gives an
  // empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// A deck read, discretised and given its soil state, ready for the stress
/// step; null when the run would have stopped before it.
std::unique_ptr<MemoryRun> preparedDeck(const std::filesystem::path& deck) {
  auto run = std::make_unique<MemoryRun>(readFile(deck));
  RunContext context = run->context();
  try {
    readInputDeck(context);
  } catch (const RunEnd&) {
    // A run that ends while the deck is read becomes a null result, which the tests turn into a
    // skip.
    return nullptr;
  }
  // A deck can be read to its end and still have areas in either list; it counts as stopped too.
  if (!run->data->wrongShapeAreas.empty() || !run->data->offBoundaryAreas.empty()) return nullptr;
  // The soil state is worked out for the sublayers, so they have to be built first.
  buildSublayers(*run->data);
  computeSoilState(*run->data);
  return run;
}

/// Every deck of the golden fixtures and the examples.
std::vector<std::filesystem::path> fixtureDecks() {
  std::vector<std::filesystem::path> decks;
  // FSA_TEST_DATA must be a string literal, as it is joined to "/golden" at compile time.
  for (const char* root : {FSA_TEST_DATA "/golden", FSA_EXAMPLES}) {
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
      if (std::filesystem::exists(entry.path() / "deck.dat"))
        decks.push_back(entry.path() / "deck.dat");
    }
  }
  // Directory order is unspecified; sorting keeps the order of the tests the same on every
  // machine.
  std::sort(decks.begin(), decks.end());
  return decks;
}

// Comparing bits is stricter than == on floats: +0 and -0 differ here although they compare equal,
// and a NaN matches a NaN of the same bits.
uint32_t bits(float value) {
  return std::bit_cast<uint32_t>(value);
}

// One engine run with all it reported. When run is null the other members keep their initial
// values, so run has to be checked first.
struct DeckComputation {
  std::unique_ptr<MemoryRun> run;
  std::vector<CurveWarning> warnings;
  std::vector<int32_t> hookedEntries;
  // Only ever changed to false, so it also stays true when the hook is not called at all.
  bool hookOnCallingThread = true;
};

// Prepares the deck afresh on each call, so no table carries values over from an earlier run. The
// hook appends to a plain vector without a lock and so relies on the engine calling it from one
// thread at a time.
DeckComputation computeInArena(const std::filesystem::path& deck, int threads) {
  DeckComputation result;
  result.run = preparedDeck(deck);
  if (!result.run) return result;
  tbb::task_arena arena(threads);
  arena.execute([&] {
    // Taken inside the arena, because execute may hand the work to another thread than the one
    // that called it.
    const std::thread::id caller = std::this_thread::get_id();
    result.warnings = computeDeckPoints(*result.run->data, [&](int32_t entry) {
      result.hookedEntries.push_back(entry);
      if (std::this_thread::get_id() != caller) result.hookOnCallingThread = false;
    });
  });
  return result;
}

/// Compares every stored float of the four result tables bit for bit.
void expectSameResults(const ProblemData& expected, const ProblemData& actual,
                       const std::string& what) {
  // Neighbouring sublayers share a boundary, so each adds a centre and a bottom to the first top:
  // 4 sublayers have 9 depth points.
  const int32_t depthCount = 2 * expected.sublayerCount + 1;
  int32_t differences = 0;
  // The tables are indexed from 1. The bounds come from expected alone, so both arguments must
  // stem from the same deck.
  for (int32_t p = 1; p <= expected.control.pointCount; ++p) {
    for (int32_t i = 1; i <= depthCount; ++i) {
      // A comparison adds 0 or 1, so a bad run gives one failure with a count instead of one for
      // each float.
      differences += bits(expected.pointStress[p][i]) != bits(actual.pointStress[p][i]);
    }
    for (int32_t s = 1; s <= expected.sublayerCount; ++s) {
      differences += bits(expected.averageStress[p][s]) != bits(actual.averageStress[p][s]);
      differences +=
          bits(expected.sublayerSettlement[p][s]) != bits(actual.sublayerSettlement[p][s]);
    }
    differences += bits(expected.totalSettlement[p]) != bits(actual.totalSettlement[p]);
  }
  EXPECT_EQ(differences, 0) << what;
}

class EngineOnEveryDeck : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(EngineOnEveryDeck, EveryThreadCountStoresTheSameBits) {
  allowEightThreads();
  const std::filesystem::path& deck = GetParam();
  const DeckComputation single = computeInArena(deck, 1);
  if (!single.run) GTEST_SKIP() << "the run stops before the stress step";
  const ProblemData& data = *single.run->data;

  // The hook sees every entry once, in order, on the thread that called the
  // engine; with no points nothing is computed and nothing is announced.
  std::vector<int32_t> entries;
  if (data.control.pointCount > 0) {
    for (int32_t k = 1; k <= data.loadEntryCount(); ++k) entries.push_back(k);
  }
  EXPECT_EQ(single.hookedEntries, entries);

  // The warnings come in report order: points, then sublayers, ascending.
  EXPECT_TRUE(std::is_sorted(single.warnings.begin(), single.warnings.end(),
                             [](const CurveWarning& a, const CurveWarning& b) {
                               // Point 1, sublayer 4 comes before point 2, sublayer 1.
                               return a.point != b.point ? a.point < b.point
                                                         : a.sublayer < b.sublayer;
                             }));

  for (int threads : kThreadCounts) {
    // The same deck was prepared above without stopping, so parallel.run is not null here.
    const DeckComputation parallel = computeInArena(deck, threads);
    const std::string what =
        deck.parent_path().filename().string() + " on " + std::to_string(threads) + " threads";
    expectSameResults(data, *parallel.run->data, what);
    EXPECT_EQ(parallel.warnings, single.warnings) << what;
    EXPECT_EQ(parallel.hookedEntries, entries) << what;
    EXPECT_TRUE(parallel.hookOnCallingThread) << what;
  }
}

TEST_P(EngineOnEveryDeck, VirtualPointOnADeckPointIsThatPoint) {
  allowEightThreads();
  const DeckComputation deck = computeInArena(GetParam(), 1);
  if (!deck.run) GTEST_SKIP() << "the run stops before the stress step";
  const ProblemData& data = *deck.run->data;
  const int32_t points = data.control.pointCount;
  if (points == 0) GTEST_SKIP() << "no deck points";

  std::vector<VirtualPoint> virtualPoints;
  for (int32_t p = 1; p <= points; ++p) {
    // Point p of the deck lands at index p - 1, with the same position and start sublayer, so its
    // results must be the deck's own.
    virtualPoints.push_back(
        VirtualPoint{data.points[p].x, data.points[p].y, data.points[p].startSublayer});
  }
  for (int threads : kThreadCounts) {
    tbb::task_arena arena(threads);
    std::vector<float> totals;
    // The visitor may run on several threads at once, so it only adds to atomic counters, which
    // start at zero; the expectations follow once the arena is done.
    auto visits = std::make_unique<std::atomic<int>[]>(virtualPoints.size());
    auto mismatches = std::make_unique<std::atomic<int>[]>(virtualPoints.size());
    arena.execute([&] {
      totals = virtualPointSettlements(data, virtualPoints);
      computeVirtualPoints(data, virtualPoints, [&](const VirtualPointResult& result) {
        const auto p = static_cast<int32_t>(result.index) + 1;
        ++visits[result.index];
        int differences = 0;
        for (int32_t i = 1; i <= 2 * data.sublayerCount + 1; ++i) {
          differences += bits(result.pointStress[i]) != bits(data.pointStress[p][i]);
        }
        for (int32_t s = 1; s <= data.sublayerCount; ++s) {
          differences += bits(result.averageStress[s]) != bits(data.averageStress[p][s]);
          differences += bits(result.sublayerSettlement[s]) != bits(data.sublayerSettlement[p][s]);
        }
        differences += bits(result.totalSettlement) != bits(data.totalSettlement[p]);
        // A result carries only the number of warnings on each side of the curve, so the deck's
        // list is counted for this point to match.
        int32_t below = 0;
        int32_t above = 0;
        for (const CurveWarning& warning : deck.warnings) {
          if (warning.point != p) continue;
          ++(warning.side == CurveSide::belowCurve ? below : above);
        }
        differences += result.belowCurveCount != below;
        differences += result.aboveCurveCount != above;
        mismatches[result.index] += differences;
      });
    });
    ASSERT_EQ(totals.size(), virtualPoints.size());
    for (int32_t p = 1; p <= points; ++p) {
      const auto n = static_cast<std::size_t>(p - 1);
      EXPECT_EQ(bits(totals[n]), bits(data.totalSettlement[p])) << "point " << p;
      EXPECT_EQ(visits[n].load(), 1) << "point " << p << " on " << threads << " threads";
      EXPECT_EQ(mismatches[n].load(), 0) << "point " << p << " on " << threads << " threads";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EngineOnEveryDeck, ::testing::ValuesIn(fixtureDecks()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& param) {
                           // Test names allow no hyphens: "tank-farm-large" becomes
                           // "tank_farm_large". They must also be unique, so two deck folders may
                           // not share a name, even under different roots.
                           std::string name = param.param.parent_path().filename().string();
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

std::filesystem::path exampleDeck(const char* name) {
  return std::filesystem::path(FSA_EXAMPLES) / name / "deck.dat";
}

// Before entry k the columns hold entries 1..k-1 at every point and nothing
// of entry k: the same columns as a deck cut after entry k-1.
TEST(EngineHook, RunsBetweenEntries) {
  allowEightThreads();
  const std::filesystem::path deck = exampleDeck("tank-farm-large");
  std::unique_ptr<MemoryRun> run = preparedDeck(deck);
  ASSERT_TRUE(run);
  ProblemData& data = *run->data;
  ASSERT_GT(data.loadEntryCount(), 2);
  const int32_t depthCount = 2 * data.sublayerCount + 1;
  std::vector<std::vector<float>> seen;  // all columns, as the hook of each entry finds them
  tbb::task_arena arena(3);
  arena.execute([&] {
    computeDeckStress(data, [&](int32_t) {
      // One new column set per call, so seen[k - 1] belongs to entry k.
      std::vector<float>& columns = seen.emplace_back();
      for (int32_t p = 1; p <= data.control.pointCount; ++p) {
        for (int32_t i = 1; i <= depthCount; ++i) columns.push_back(data.pointStress[p][i]);
      }
    });
  });
  ASSERT_EQ(seen.size(), static_cast<std::size_t>(data.loadEntryCount()));

  for (int32_t k = 1; k <= data.loadEntryCount(); ++k) {
    std::unique_ptr<MemoryRun> cut = preparedDeck(deck);
    ProblemData& before = *cut->data;
    const int32_t areas = before.control.areaCount;
    // Entries number the areas first, then the piles. With 3 areas and 2 piles, k = 5 keeps 3
    // areas and 1 pile, while k = 2 keeps 1 area and no pile. The cut is made after preparation,
    // so the sublayers stay those of the whole deck.
    before.control.areaCount = std::min(areas, k - 1);
    before.pileFoundation.pileCount = std::max(0, k - 1 - areas);
    arena.execute([&] { computeDeckStress(before); });
    std::size_t n = 0;
    int32_t differences = 0;
    for (int32_t p = 1; p <= before.control.pointCount; ++p) {
      for (int32_t i = 1; i <= depthCount; ++i) {
        // n walks the saved columns in the order the hook stored them: points outside, depth
        // points inside.
        differences += bits(before.pointStress[p][i]) != bits(seen[k - 1][n++]);
      }
    }
    EXPECT_EQ(differences, 0) << "columns seen by the hook of entry " << k;
  }
}

// A plan grid of many more points than threads: the same totals on any
// number of threads, each point visited exactly once.
TEST(EngineVirtualPoints, GridIsTheSameOnAnyNumberOfThreads) {
  allowEightThreads();
  std::unique_ptr<MemoryRun> run = preparedDeck(exampleDeck("warehouse-us"));
  ASSERT_TRUE(run);
  const ProblemData& data = *run->data;
  std::vector<VirtualPoint> grid;
  for (int row = 0; row < 9; ++row) {
    for (int column = 0; column < 11; ++column) {
      // 99 points, x from -10 to 65 and y from -5 to 45, with start sublayers 1, 2 and 3 in turn.
      grid.push_back(VirtualPoint{static_cast<float>(column) * 7.5f - 10.0f,
                                  static_cast<float>(row) * 6.25f - 5.0f, 1 + (row + column) % 3});
    }
  }
  std::vector<float> single;
  tbb::task_arena one(1);
  one.execute([&] { single = virtualPointSettlements(data, grid); });
  ASSERT_EQ(single.size(), grid.size());
  // Without some settlement, the comparisons below would pass on zeros alone.
  EXPECT_TRUE(std::any_of(single.begin(), single.end(), [](float s) { return s > 0.0f; }));

  for (int threads : kThreadCounts) {
    tbb::task_arena arena(threads);
    std::vector<float> totals;
    arena.execute([&] { totals = virtualPointSettlements(data, grid); });
    ASSERT_EQ(totals.size(), grid.size());
    int32_t differences = 0;
    for (std::size_t n = 0; n < grid.size(); ++n) differences += bits(totals[n]) != bits(single[n]);
    EXPECT_EQ(differences, 0) << threads << " threads";
  }

  std::atomic<int> visits = 0;
  // An empty list of points is valid: the visitor is not called and the totals come back empty.
  computeVirtualPoints(data, {}, [&](const VirtualPointResult&) { ++visits; });
  EXPECT_EQ(visits.load(), 0);
  EXPECT_TRUE(virtualPointSettlements(data, {}).empty());
}

}  // namespace
}  // namespace fsa
