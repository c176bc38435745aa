// Decks run in memory to their normal end, for the checks of the exports.
#pragma once

#include <cctype>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/unit_system.hpp"
#include "records/run_end.hpp"
#include "support/in_memory_run.hpp"

namespace fsa::testing_support {

/// The three examples; golden fixtures with piles and pressures above a
/// curve (us-paginated), a flat last curve segment, S.I. units on one page
/// and no points; and a deck whose final pressures fall off both ends of
/// its curve.
inline std::vector<std::filesystem::path> exportDecks() {
  const std::filesystem::path golden = FSA_TEST_DATA "/golden";
  const std::filesystem::path examples = FSA_EXAMPLES;
  return {examples / "warehouse-us/deck.dat",    examples / "bridge-pier-si/deck.dat",
          examples / "tank-farm-large/deck.dat", golden / "us-paginated/deck.dat",
          golden / "flat-last-segment/deck.dat", golden / "si-one-page/deck.dat",
          golden / "no-points/deck.dat",         FSA_EXPORTS_TEST_DECKS "/below-curve.dat"};
}

/// A short name for a deck: its folder for the decks named deck.dat.
inline std::string deckLabel(const std::filesystem::path& deck) {
  return deck.filename() == "deck.dat" ? deck.parent_path().filename().string()
                                       : deck.stem().string();
}

/// The deck's label as a test name: letters, digits and underscores.
inline std::string testName(const std::filesystem::path& deck) {
  std::string name = deckLabel(deck);
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

/// The deck run in memory (report and all); null when the run did not end
/// normally.
inline std::unique_ptr<MemoryRun> settledRun(const std::filesystem::path& deck) {
  try {
    return computedRun(deckText(deck));
  } catch (const RunEnd&) {
    return nullptr;
  } catch (const std::runtime_error&) {
    return nullptr;  // the deck cannot be read
  }
}

/// A copy of the data (two points or more, a sublayer or more) with values
/// no checked deck gives: point 1's total settlement and its stress increase
/// in sublayer 1 are not numbers, point 2 lies at x = infinity and sublayer 1
/// carries an overburden of minus infinity.
inline std::unique_ptr<ProblemData> withNonFiniteValues(const ProblemData& data) {
  auto odd = std::make_unique<ProblemData>(data);
  odd->totalSettlement[1] = std::numeric_limits<float>::quiet_NaN();
  odd->averageStress[1][1] = std::numeric_limits<float>::quiet_NaN();
  odd->points[2].x = std::numeric_limits<float>::infinity();
  odd->sublayers[1].overburdenPressure = -std::numeric_limits<float>::infinity();
  return odd;
}

/// Five points (numbers 11 to 15) without soil or loads, for the summary
/// checked by hand: 1 (0, 0) 1.0 in, 2 (10, 0) 2.5 in, 3 (20, 0) -0.5 in (a
/// heave), 4 (0, 100) without a settlement, 5 (0, 100) 4.0 in.
///
/// Each point's three nearest: 1: 2 3 4; 2: 1 3 4; 3: 2 1 4; 4: 5 1 2;
/// 5: 4 1 2 (4 before 5 at equal distances). Nine neighbour pairs, all but
/// (3, 5); the four with point 4 are undefined. (1, 5) and (2, 3) both
/// differ by 3.0 in, (1, 5) first in pair order; β is largest for (2, 3),
/// 3.0 in over 120 in, 0.025.
inline std::unique_ptr<ProblemData> summaryFixture() {
  auto data = std::make_unique<ProblemData>();
  data->control.unitSystem = kUnitSystemUS;
  data->units = unitSystemFor(kUnitSystemUS);
  const struct {
    float x, y, settlement;
  } points[] = {{0, 0, 1.0f},
                {10, 0, 2.5f},
                {20, 0, -0.5f},
                {0, 100, std::numeric_limits<float>::quiet_NaN()},
                {0, 100, 4.0f}};
  for (const auto& point : points) {
    const int32_t p = ++data->control.pointCount;
    data->points[p] = SettlementPoint{10 + p, point.x, point.y, 1, 1};
    data->totalSettlement[p] = point.settlement;
  }
  return data;
}

}  // namespace fsa::testing_support
