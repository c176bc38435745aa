// A study that varies a time file: every sample's t50, t90, settlements at
// the study's times and removal time against a normal `--time` run of its
// own written deck and time file, field for field in the run's CSV; the
// samples a time file's rules stop; a time-only sample's reuse of the deck.
#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "exports/json_values.hpp"
#include "records/run_end.hpp"
#include "run/program_runner.hpp"
#include "studies/study_file.hpp"
#include "studies/study_outputs.hpp"
#include "studies/study_run.hpp"
#include "studies/study_statistics.hpp"
#include "studies/study_time.hpp"
#include "support/in_memory_run.hpp"
#include "time/time_file.hpp"

namespace fsa {
namespace {

using testing_support::deckText;

std::string warehouseDeck() {
  return deckText(std::string(FSA_EXAMPLES) + "/warehouse-us/deck.dat");
}

// The warehouse's clays with band drains under the slab and footing F-1
// (areas 1 and 2) and footing F-2 (area 3) placed over 30 days as a
// surcharge, taken off at 200 days. The file's times are the study's
// at_times, so that its run's time CSV holds the settlement at each.
const std::string kTimeFile =
    "times = [30, 90, 365, 1000]\n"
    "[loading]\n"
    "construction_time = 90\n"
    "[layer.1]\n"
    "drainage = \"free\"\n"
    "[layer.2]\n"
    "cv = 0.08\n"
    "ch = 0.16\n"
    "bottom = \"drained\"\n"
    "c_alpha = 0.3\n"
    "[layer.3]\n"
    "cv = 0.45   # both faces drained\n"
    "c_alpha_over_cc = 0.04\n"
    "[layer.4]\n"
    "drainage = \"free\"\n"
    "[area.3]\n"
    "start = 0\n"
    "duration = 30\n"
    "removed = 200\n"
    "[drains.slab]\n"
    "spacing = 5.0\n"
    "pattern = \"triangular\"\n"
    "band = [0.33, 0.013]\n"
    "bottom = 18\n"
    "areas = [1, 2]\n";

const std::string kStudyHead =
    "deck = \"deck.dat\"\ntime = \"time.toml\"\nat_times = [30, 90, 365, 1000]\n";

StudyDeck timedDeck(const std::string& timeText = kTimeFile) {
  StudyDeck deck = prepareStudyDeck(warehouseDeck(), "deck.dat");
  deck.time = parseTimeFile(timeText, "time.toml");
  deck.timeText = timeText;
  deck.timeName = "time.toml";
  return deck;
}

std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = line.find(',', start);
      fields.push_back(line.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    rows.push_back(std::move(fields));
  }
  return rows;
}

std::string fieldText(float value) {
  return std::isnan(value) ? "" : floatText(value);
}

/// Sample k's deck and time file run as the program runs them: its t50,
/// t90 and removal time in the time points CSV, its settlement at each
/// time in the time CSV, each the very text the study's value prints as.
void expectSampleIsItsOwnRun(const testing_support::ScratchDirectory& directory,
                             const StudyResults& results, std::uint64_t k, const std::string& deck,
                             const std::string& time) {
  SCOPED_TRACE("sample " + std::to_string(k));
  directory.write("sample.dat", deck);
  directory.write("sample-time.toml", time);
  const testing_support::ProgramResult run = testing_support::runProgram(
      directory.path(), {"sample.dat", "--time", "sample-time.toml", "--csv", "out", "-o", "out"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto points = csvRows(directory.read("out/sample-time-points.csv"));
  const auto times = csvRows(directory.read("out/sample-time.csv"));
  const std::vector<TimeQuantity>& quantities = results.timeQuantities;
  for (int32_t p = 1; p <= results.pointCount; ++p) {
    const std::vector<std::string>& row = points[static_cast<std::size_t>(p)];
    std::size_t listed = 0;
    for (std::size_t q = 0; q < quantities.size(); ++q) {
      const std::string got = fieldText(results.timeValue(k, p, q));
      switch (quantities[q].kind) {
        case TimeQuantityKind::t50:
          EXPECT_EQ(got, row[4]) << "t50 of point " << p;
          break;
        case TimeQuantityKind::t90:
          EXPECT_EQ(got, row[5]) << "t90 of point " << p;
          break;
        case TimeQuantityKind::removalTime:
          EXPECT_EQ(got, row[8]) << "removal time of point " << p;
          break;
        case TimeQuantityKind::settlementAt:
          ++listed;
          EXPECT_EQ(got, times[listed][1 + 3 * static_cast<std::size_t>(p - 1)])
              << "settlement of point " << p << " at " << quantities[q].at;
          break;
      }
    }
  }
}

TEST(StudyTimeRun, EverySampleIsItsOwnTimeRunFieldForField) {
  // Drains closer and wider apart, the surcharge off sooner and later, a
  // slower clay, and with a load varied too, so that the stresses move.
  const StudyInput study = parseStudyFile(kStudyHead +
                                              "[sampling]\nmethod = \"sweep\"\n"
                                              "[[variable]]\nitem = \"time.drains.slab.spacing\"\n"
                                              "values = [3.3, 6.75]\n"
                                              "[[variable]]\nitem = \"time.area.3.removed\"\n"
                                              "values = [150.5, 400]\n"
                                              "[[variable]]\nitem = \"time.layer.2.cv\"\n"
                                              "values = [0.03]\n"
                                              "[[variable]]\nitem = \"area.1.loading\"\n"
                                              "values = [0.4, 0.65]\n",
                                          "study.toml");
  const StudyDeck deck = timedDeck();
  const SamplingPlan plan(study);
  const StudyResults results = runStudy(deck, study, plan);
  ASSERT_EQ(results.sampleCount, 8u);
  ASSERT_EQ(results.timeQuantities.size(), 7u);  // t50, t90, four times, removal
  const testing_support::ScratchDirectory directory;
  for (const std::uint64_t k : {1u, 4u, 6u, 7u}) {
    ASSERT_EQ(results.ends[k - 1], SampleEnd::normal) << results.endTexts[k - 1];
    expectSampleIsItsOwnRun(directory, results, k, sampleDeckText(deck, study, plan, k),
                            sampleTimeText(deck, study, plan, k));
  }
  // The written time file differs from the study's only in the varied values.
  const std::string written = sampleTimeText(deck, study, plan, 6);
  EXPECT_NE(written.find("\nspacing = 6.75\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\nremoved = 150.5\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\ncv = 0.0299999993\nch = 0.16\n"), std::string::npos) << written;
  EXPECT_NE(written.find("\ncv = 0.45   # both faces drained\n"), std::string::npos) << written;
}

TEST(StudyTimeRun, TheCommandWritesASamplesTimeFileBesideItsDeck) {
  const testing_support::ScratchDirectory directory;
  directory.write("deck.dat", warehouseDeck());
  directory.write("time.toml", kTimeFile);
  directory.write("mc.toml", kStudyHead +
                                 "[sampling]\nmethod = \"monte-carlo\"\nsamples = 6\nseed = 3\n"
                                 "[[variable]]\nitem = \"time.layer.2.ch\"\n"
                                 "distribution = \"lognormal\"\nmean = 0.16\nsd = 0.06\n"
                                 "[[variable]]\nitem = \"time.loading.construction_time\"\n"
                                 "distribution = \"uniform\"\nmin = 60\nmax = 120\n");
  const testing_support::ProgramResult written = testing_support::runProgram(
      directory.path(), {"study", "mc.toml", "--write-deck", "5", "wd"});
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_NE(written.err.find("wrote wd/mc-5-time.toml, the time file of sample 5"),
            std::string::npos)
      << written.err;
  // The deck of a time-only sample is the study's own.
  EXPECT_EQ(directory.read("wd/mc-5.dat"), warehouseDeck());

  const StudyInput study = parseStudyFile(directory.read("mc.toml"), "mc.toml");
  const StudyResults results = runStudy(timedDeck(), study, SamplingPlan(study));
  expectSampleIsItsOwnRun(directory, results, 5, warehouseDeck(),
                          directory.read("wd/mc-5-time.toml"));
}

TEST(StudyTimeRun, ATimeOnlySampleKeepsTheDecksSettlementAndCloserDrainsAreFaster) {
  const StudyDeck deck = timedDeck();
  const StudyInput study = parseStudyFile(kStudyHead +
                                              "[sampling]\nmethod = \"sweep\"\n"
                                              "[[variable]]\nitem = \"time.drains.slab.spacing\"\n"
                                              "values = [3, 4, 5, 6, 8]\n",
                                          "study.toml");
  const SamplingPlan plan(study);
  auto runOn = [&](int threads) {
    tbb::task_arena arena(threads);
    StudyResults results;
    arena.execute([&] { results = runStudy(deck, study, plan); });
    return results;
  };
  const StudyResults results = runOn(2);
  const StudyResults oneThread = runOn(1);
  ASSERT_EQ(results.timeValues.size(), oneThread.timeValues.size());
  EXPECT_EQ(std::memcmp(results.timeValues.data(), oneThread.timeValues.data(),
                        results.timeValues.size() * sizeof(float)),
            0);
  for (std::uint64_t k = 1; k <= results.sampleCount; ++k) {
    ASSERT_EQ(results.ends[k - 1], SampleEnd::normal) << results.endTexts[k - 1];
    for (int32_t p = 1; p <= results.pointCount; ++p) {
      EXPECT_EQ(results.pointSettlement(k, p), deck.data->totalSettlement[p]);
    }
    // Point 1, under the slab's drains, reaches 90 % sooner the closer
    // they stand; point 4, outside every drained footprint, does not move.
    if (k > 1) {
      EXPECT_LT(results.timeValue(k - 1, 1, 1), results.timeValue(k, 1, 1)) << k;
      EXPECT_EQ(results.timeValue(k - 1, 4, 1), results.timeValue(k, 4, 1)) << k;
    }
  }
}

TEST(StudyTimeRun, ASampleWhoseTimesBreakTheFilesRulesFailsWithThatRule) {
  const StudyDeck deck = timedDeck();
  // Sample 1: taken off before its own ramp ends (the reader's rule);
  // sample 2: before the permanent loads are on at 90 days (the run's);
  // sample 3: drains closer than their own width; sample 4 runs.
  const StudyInput study = parseStudyFile(kStudyHead +
                                              "[sampling]\nmethod = \"sweep\"\n"
                                              "[[variable]]\nitem = \"time.area.3.removed\"\n"
                                              "values = [20, 60, 250, 250]\n",
                                          "study.toml");
  StudyInput spacing = study;
  spacing.variables.push_back(
      parseStudyFile(kStudyHead +
                         "[sampling]\nmethod = \"sweep\"\n"
                         "[[variable]]\nitem = \"time.drains.slab.spacing\"\nvalues = [1]\n",
                     "study.toml")
          .variables[0]);
  spacing.variables.back().values = {5.0f, 0.2f};
  spacing.sampleCount = 8;
  const StudyResults results = runStudy(deck, spacing, SamplingPlan(spacing));
  // Each sample ends by the first rule its values break: a drain's unit
  // cell, then the removal against its own ramp (the file's rules), then
  // against the permanent loads (the run's).
  std::uint64_t normal = 0;
  for (std::uint64_t k = 1; k <= results.sampleCount; ++k) {
    SCOPED_TRACE(k);
    const float removed = results.value(k, 0);
    const bool close = results.value(k, 1) < 1.0f;
    std::string expected;
    if (close) {
      expected =
          "time.drains.slab.spacing: the drains fill their unit cell: its diameter 0.21000001 "
          "(from the spacing 0.2) is not above the drain's 0.21836059";
    } else if (removed == 20.0f) {
      expected =
          "removed must be later than the end of the load's own ramp (start + duration = 30), "
          "not 20 in [area.3]";
    } else if (removed == 60.0f) {
      expected =
          "time.toml:19:11: the surcharge comes off at 60, before the permanent area 1 is fully "
          "on (its ramp ends at 90) (area.3.removed)";
    }
    EXPECT_EQ(results.endTexts[k - 1], expected);
    EXPECT_EQ(results.ends[k - 1], expected.empty() ? SampleEnd::normal : SampleEnd::refused);
    EXPECT_EQ(std::isnan(results.timeValue(k, 1, 1)), !expected.empty());
    if (expected.empty()) ++normal;
  }
  EXPECT_EQ(normal, 2u);
  const StudyStatistics statistics = studyStatistics(*deck.data, spacing, results);
  EXPECT_EQ(statistics.normalSamples, 2u);
  EXPECT_EQ(statistics.refusedSamples, 6u);
  EXPECT_THROW(sampleTimeText(deck, spacing, SamplingPlan(spacing), 1), RunEnd);
}

}  // namespace
}  // namespace fsa
