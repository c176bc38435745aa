/*
 * These tests hold a study to one rule: each sample gives what a separate run of that sample's own
 * deck would give, down to the bits of the settlements and the text of a diagnostic. A deck is
 * prepared once with prepareStudyDeck, runStudy computes the samples of a SamplingPlan from it,
 * and sampleDeckText writes out the deck of one sample so that normalRun can run it afresh for
 * comparison. Further tests check that thread count and splitting into blocks leave the samples
 * unchanged, and that stopped samples, written decks and faulty base decks end with the right
 * diagnostics.
 */
#include "studies/study_run.hpp"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/deck_run.hpp"
#include "model/memory_run.hpp"
#include "records/run_end.hpp"
#include "run/program_runner.hpp"
#include "studies/study_deck.hpp"
#include "support/fixture_decks.hpp"
#include "support/in_memory_run.hpp"

namespace fsa {
namespace {

using testing_support::deckText;
using testing_support::kBaseDeck;
using testing_support::replaced;

// This name begins the place in each diagnostic, and it is also the file name when a sample deck
// is written to disk, so both sides of a comparison carry the same text.
const std::string kDeckName = "deck.dat";

std::string exampleDeck(const std::string& name) {
  return deckText(std::string(FSA_EXAMPLES) + "/" + name + "/deck.dat");
}

// The remaining fields keep their defaults; values in particular stays empty, as the range alone
// describes the draw.
StudyVariable uniform(std::string item, StudyTable table, int32_t entry, StudyField field,
                      float min, float max) {
  StudyVariable variable;
  variable.item = std::move(item);
  variable.table = table;
  variable.entry = entry;
  variable.field = field;
  variable.distribution = Distribution::uniform;
  variable.min = min;
  variable.max = max;
  return variable;
}

// The distribution is left as uniform with an empty range from 0 to 0; a sweep is described by its
// list of values.
StudyVariable sweep(std::string item, StudyTable table, int32_t entry, StudyField field,
                    std::vector<float> values) {
  StudyVariable variable = uniform(std::move(item), table, entry, field, 0.0f, 0.0f);
  variable.values = std::move(values);
  return variable;
}

// The fixed default seed makes the draws repeat from run to run, so a failing sample can be found
// again by its number.
StudyInput randomStudy(std::vector<StudyVariable> variables, std::uint64_t samples,
                       std::uint64_t seed = 7) {
  StudyInput study;
  study.method = SamplingMethod::monteCarlo;
  study.sampleCount = samples;
  study.seed = seed;
  study.variables = std::move(variables);
  return study;
}

StudyInput sweepStudy(std::vector<StudyVariable> variables) {
  StudyInput study;
  study.method = SamplingMethod::sweep;
  study.sampleCount = 1;
  // A sweep takes each combination of values, so the counts multiply: three variables of two
  // values give 8 samples. A variable without values would bring the count to 0.
  for (const StudyVariable& variable : variables) study.sampleCount *= variable.values.size();
  study.variables = std::move(variables);
  return study;
}

/// A normal run of a deck held in memory: its settlements, or how it ended.
struct NormalRun {
  std::vector<float> settlement;
  std::optional<RunEnd> end;
};

// Runs the text from parsing to settlements with nothing carried over from the study, which makes
// it the independent reference. When the run throws a RunEnd, end is set and settlement stays
// empty, so callers must look at end first.
NormalRun normalRun(const std::string& text) {
  MemoryRun memory(text);
  RunContext run = memory.context();
  NormalRun outcome;
  try {
    runDeck(run);
  } catch (const RunEnd& end) {
    outcome.end = end;
    return outcome;
  }
  // The run numbers its points from 1 while the vector starts at 0, so point p is found at
  // settlement[p - 1].
  for (int32_t p = 1; p <= memory.data->control.pointCount; ++p) {
    outcome.settlement.push_back(memory.data->totalSettlement[p]);
  }
  return outcome;
}

/// Every sample of the study equals a normal run of its own deck, bit for
/// bit, or ends as that run ends, with the same diagnostic. Returns the
/// number of samples that ended normally.
std::uint64_t expectSamplesAreDecks(const StudyDeck& deck, const StudyInput& study,
                                    const StudyResults& results) {
  // The plan is built again from the study, so this also relies on equal studies giving equal
  // plans.
  const SamplingPlan plan(study);
  std::uint64_t normal = 0;
  // Samples count from 1 and the vectors ends and endTexts from 0, hence k - 1 below. That holds
  // only for results that begin at sample 1, not for a later block.
  for (std::uint64_t k = 1; k <= results.sampleCount; ++k) {
    SCOPED_TRACE("sample " + std::to_string(k));
    const std::string text = sampleDeckText(deck, study, plan, k);
    const NormalRun run = normalRun(text);
    for (std::size_t v = 0; v < study.variables.size(); ++v) {
      // Comparing bit patterns is stricter than comparing floats: 0.0 and -0.0 differ, and a NaN
      // matches only the same NaN.
      const float value = results.value(k, v);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(value),
                std::bit_cast<std::uint32_t>(sampleValue(study, plan, v, k)));
      // A drawn bottom sits on the sublayer grid; every other value is the
      // nearest float to the draw.
      if (study.variables[v].field == StudyField::bottom) {
        // The grid step is 0.5, so twice the value must be whole and rounding moves a draw by at
        // most 0.25. A draw of 13.3 becomes 13.5, for example, and 2 * 13.5 = 27.
        EXPECT_EQ(std::nearbyint(2.0 * value), 2.0 * value) << value;
        EXPECT_LE(std::fabs(value - plan.value(v, k)), 0.25) << value;
      } else {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value),
                  std::bit_cast<std::uint32_t>(static_cast<float>(plan.value(v, k))));
      }
    }
    if (run.end) {
      // Any status other than kExitDataCondition counts as refused.
      EXPECT_EQ(results.ends[k - 1], run.end->status == kExitDataCondition
                                         ? SampleEnd::dataCondition
                                         : SampleEnd::refused);
      // The in-memory run does not know the deck's file name, so placedInDeck puts it into the
      // message before the texts are compared.
      EXPECT_EQ(results.endTexts[k - 1], placedInDeck(*run.end, kDeckName).message);
      // A stopped run has no settlements to compare; its vector is empty and indexing it would
      // read out of bounds.
      continue;
    }
    ++normal;
    EXPECT_EQ(results.ends[k - 1], SampleEnd::normal);
    EXPECT_EQ(results.endTexts[k - 1], "");
    for (int32_t p = 1; p <= results.pointCount; ++p) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(results.pointSettlement(k, p)),
                std::bit_cast<std::uint32_t>(run.settlement[static_cast<std::size_t>(p - 1)]))
          << "point " << p << ": " << results.pointSettlement(k, p) << " against "
          << run.settlement[static_cast<std::size_t>(p - 1)];
    }
  }
  return normal;
}

// The name is printed with a failure to tell which case was running.
struct ExactCase {
  const char* name;
  std::string deck;
  std::vector<StudyVariable> variables;
};

// The base deck with a circle of negative diameter, which a run takes as it
// stands: a study reproduces whatever the run makes of it.
const std::string kNegativeCircleDeck =
    replaced(kBaseDeck, "2 3.0 3.0 2.0 0.0 0.0 0.5 5.0", "2 0.0 0.0 -2.0 0.0 0.0 0.5 5.0");

// The cases cover each table and field, in both unit systems. Several vary all entries of a field
// together with one entry of the same field; there the study and the written deck must agree on
// which value that entry takes. An entry of kEveryEntry still draws one value per sample, shared
// by all the entries.
std::vector<ExactCase> exactCases() {
  using T = StudyTable;
  using F = StudyField;
  const std::string warehouse = exampleDeck("warehouse-us");
  const std::string bridge = exampleDeck("bridge-pier-si");
  return {
      {"one loading", warehouse, {uniform("area.3.loading", T::area, 3, F::loading, 1.0f, 6.0f)}},
      {"every loading",
       warehouse,
       {uniform("area.*.loading", T::area, kEveryEntry, F::loading, 0.1f, 4.0f)}},
      {"rectangle place, size and angle",
       warehouse,
       {uniform("area.4.x", T::area, 4, F::x, 120.0f, 140.0f),
        uniform("area.4.y", T::area, 4, F::y, 25.0f, 35.0f),
        uniform("area.4.xlen", T::area, 4, F::xlen, 30.0f, 50.0f),
        uniform("area.4.ylen", T::area, 4, F::ylen, 15.0f, 25.0f),
        uniform("area.4.slope", T::area, 4, F::slope, -1.0f, 1.0f)}},
      {"circle place and diameter with a loading before it",
       warehouse,
       {uniform("area.2.loading", T::area, 2, F::loading, 2.0f, 4.0f),
        uniform("area.5.x", T::area, 5, F::x, 125.0f, 135.0f),
        uniform("area.5.xlen", T::area, 5, F::xlen, 10.0f, 30.0f)}},
      {"unit weights, U.S.",
       warehouse,
       {uniform("layer.*.unit_weight", T::layer, kEveryEntry, F::unitWeight, 95.0f, 130.0f),
        uniform("layer.2.unit_weight", T::layer, 2, F::unitWeight, 90.0f, 120.0f)}},
      {"point curves",
       warehouse,
       {uniform("curve.*.strain_factor", T::curve, kEveryEntry, F::strainFactor, 0.5f, 1.5f),
        uniform("curve.2.strain_factor", T::curve, 2, F::strainFactor, 0.7f, 1.3f)}},
      {"layer bottoms",
       warehouse,
       {uniform("layer.3.bottom", T::layer, 3, F::bottom, 12.0f, 21.0f),
        uniform("layer.4.bottom", T::layer, 4, F::bottom, 22.0f, 40.0f)}},
      {"everything but the bottoms",
       warehouse,
       {uniform("area.*.loading", T::area, kEveryEntry, F::loading, 0.2f, 3.0f),
        uniform("area.1.x", T::area, 1, F::x, 45.0f, 55.0f),
        uniform("layer.*.unit_weight", T::layer, kEveryEntry, F::unitWeight, 100.0f, 125.0f),
        uniform("curve.*.strain_factor", T::curve, kEveryEntry, F::strainFactor, 0.8f, 1.2f)}},
      {"pile loadings, S.I.",
       bridge,
       {uniform("pile.*.loading", T::pile, kEveryEntry, F::loading, 4000.0f, 8000.0f),
        uniform("pile.2.loading", T::pile, 2, F::loading, 5000.0f, 7000.0f),
        uniform("area.1.loading", T::area, 1, F::loading, 20.0f, 50.0f)}},
      {"unit weights and slope curves, S.I.",
       bridge,
       {uniform("layer.*.unit_weight", T::layer, kEveryEntry, F::unitWeight, 15.0f, 21.0f),
        uniform("curve.*.strain_factor", T::curve, kEveryEntry, F::strainFactor, 0.5f, 2.0f),
        uniform("curve.3.strain_factor", T::curve, 3, F::strainFactor, 0.5f, 2.0f)}},
      {"layer bottoms under piles, S.I.",
       bridge,
       {uniform("layer.3.bottom", T::layer, 3, F::bottom, 13.0f, 17.0f),
        uniform("pile.1.loading", T::pile, 1, F::loading, 5000.0f, 7000.0f)}},
      {"rectangle, circle and pile of the fixture",
       kBaseDeck,
       {uniform("area.2.xlen", T::area, 2, F::xlen, 1.0f, 4.0f),
        uniform("area.1.loading", T::area, 1, F::loading, 0.5f, 2.0f),
        uniform("pile.1.loading", T::pile, 1, F::loading, 20.0f, 80.0f)}},
      {"a circle of negative diameter",
       kNegativeCircleDeck,
       {uniform("area.2.loading", T::area, 2, F::loading, 0.2f, 0.8f),
        uniform("area.1.loading", T::area, 1, F::loading, 0.5f, 2.0f)}},
  };
}

TEST(StudyRun, EverySampleIsItsOwnDeckBitForBit) {
  for (const ExactCase& exact : exactCases()) {
    SCOPED_TRACE(exact.name);
    const StudyDeck deck = prepareStudyDeck(exact.deck, kDeckName);
    const StudyInput study = randomStudy(exact.variables, 8);
    const StudyResults results = runStudy(deck, study, SamplingPlan(study));
    // At least one sample must end normally, or the case would pass by matching diagnostics
    // without comparing a single settlement.
    EXPECT_GT(expectSamplesAreDecks(deck, study, results), 0u);
  }
}

/// Two runs of the same samples: every value, settlement (bit for bit),
/// end and reason alike.
void expectSameSamples(const StudyResults& got, const StudyResults& expected) {
  // The sizes must agree before memcmp, which reads the expected number of bytes from both
  // buffers.
  ASSERT_EQ(got.settlement.size(), expected.settlement.size());
  EXPECT_EQ(std::memcmp(got.settlement.data(), expected.settlement.data(),
                        expected.settlement.size() * sizeof(float)),
            0);
  EXPECT_EQ(got.values, expected.values);
  EXPECT_EQ(got.ends, expected.ends);
  EXPECT_EQ(got.endTexts, expected.endTexts);
}

TEST(StudyRun, SamplesDoNotDependOnTheNumberOfThreads) {
  using T = StudyTable;
  using F = StudyField;
  const StudyDeck warehouse = prepareStudyDeck(exampleDeck("warehouse-us"), kDeckName);
  const std::vector<StudyInput> studies = {
      randomStudy({uniform("area.*.loading", T::area, kEveryEntry, F::loading, 0.2f, 3.0f),
                   uniform("area.4.slope", T::area, 4, F::slope, -1.0f, 1.0f),
                   uniform("layer.2.unit_weight", T::layer, 2, F::unitWeight, 95.0f, 115.0f)},
                  40),
      randomStudy(
          {uniform("layer.1.bottom", T::layer, 1, F::bottom, 3.5f, 4.5f),
           uniform("curve.*.strain_factor", T::curve, kEveryEntry, F::strainFactor, 0.8f, 1.2f)},
          40),
  };
  for (const StudyInput& study : studies) {
    const SamplingPlan plan(study);
    // The arena caps how many threads may work on the study inside execute, so the same call runs
    // once on a single thread and once on up to two.
    auto runOn = [&](int threads) {
      tbb::task_arena arena(threads);
      StudyResults results;
      arena.execute([&] { results = runStudy(warehouse, study, plan); });
      return results;
    };
    const StudyResults one = runOn(1);
    const StudyResults two = runOn(2);
    expectSameSamples(one, two);
  }
}

TEST(StudyRun, BlocksOfSamplesRunApartAreTheStudysOwnSamples) {
  // What the ranks of a cluster do: each runs a block, and the blocks joined
  // in sample order are the study. A last layer reaching below 387.5 needs
  // more than 775 sublayers: those samples stop, so their end texts travel
  // too. One block is empty.
  using T = StudyTable;
  using F = StudyField;
  const StudyDeck deck = prepareStudyDeck(exampleDeck("warehouse-us"), kDeckName);
  const StudyInput study =
      randomStudy({uniform("layer.4.bottom", T::layer, 4, F::bottom, 22.0f, 500.0f),
                   uniform("area.*.loading", T::area, kEveryEntry, F::loading, 0.2f, 3.0f),
                   uniform("curve.2.strain_factor", T::curve, 2, F::strainFactor, 0.8f, 1.2f)},
                  23);
  const SamplingPlan plan(study);
  const StudyResults whole = runStudy(deck, study, plan);
  // Both kinds of ending must occur in the draws, or the joined blocks would not show that end
  // texts and settlements both survive the split.
  ASSERT_GT(std::count(whole.ends.begin(), whole.ends.end(), SampleEnd::refused), 0);
  ASSERT_GT(std::count(whole.ends.begin(), whole.ends.end(), SampleEnd::normal), 0);

  StudyResults joined;
  // Declared outside the loop on purpose: it still holds 9 from the first block when the empty
  // block {10, 9} runs, so the check against a count of 0 passes only if progress is reported for
  // an empty block as well.
  std::uint64_t done = 0;
  // Bounds are inclusive, so the blocks hold 9, 0, 1 and 13 samples, 23 in all. The order matters,
  // because joining is plain appending.
  for (const auto& [first, last] :
       std::vector<std::pair<std::uint64_t, std::uint64_t>>{{1, 9}, {10, 9}, {10, 10}, {11, 23}}) {
    const StudyResults block =
        runStudySamples(deck, study, plan, first, last, [&](std::uint64_t count) { done = count; });
    EXPECT_EQ(block.firstSample, first);
    EXPECT_EQ(done, block.sampleCount);
    if (block.sampleCount > 0) {
      // A block is asked by the study's sample number, not by a position within the block: sample
      // 11 is the first of the last block and is still read as 11.
      EXPECT_EQ(block.value(first, 1), whole.value(first, 1));
    }
    joined.values.insert(joined.values.end(), block.values.begin(), block.values.end());
    joined.settlement.insert(joined.settlement.end(), block.settlement.begin(),
                             block.settlement.end());
    joined.ends.insert(joined.ends.end(), block.ends.begin(), block.ends.end());
    joined.endTexts.insert(joined.endTexts.end(), block.endTexts.begin(), block.endTexts.end());
  }
  // Only the four joined vectors are filled in, and these are the ones the helper compares.
  expectSameSamples(joined, whole);
}

TEST(StudyRun, SamplesTheDataStopsAreCountedWithTheirDiagnostic) {
  // Footings F-1 and F-2 stand at 4.0, the bottom of layer 1: moved, they
  // stand on no boundary. A last layer reaching 400 needs 800 sublayers.
  using T = StudyTable;
  using F = StudyField;
  const StudyDeck deck = prepareStudyDeck(exampleDeck("warehouse-us"), kDeckName);
  // The last variable changes fastest. Samples 1 and 2 have bottoms 4.0 and 30.0 with lengths 8.0
  // and -8.0, samples 3 and 4 have bottoms 4.0 and 400.0, and samples 5 to 8 have the moved bottom
  // 3.5.
  const StudyInput study =
      sweepStudy({sweep("layer.1.bottom", T::layer, 1, F::bottom, {4.0f, 3.5f}),
                  sweep("layer.4.bottom", T::layer, 4, F::bottom, {30.0f, 400.0f}),
                  sweep("area.2.xlen", T::area, 2, F::xlen, {8.0f, -8.0f})});
  std::uint64_t progressCalls = 0;
  std::uint64_t lastDone = 0;
  const StudyResults results = runStudy(deck, study, SamplingPlan(study), [&](std::uint64_t done) {
    ++progressCalls;
    lastDone = done;
  });
  EXPECT_GE(progressCalls, 1u);
  // How often progress is reported is left open, but the last report must give the full count.
  EXPECT_EQ(lastDone, study.sampleCount);

  // Samples 7 and 8 break both rules, with bottoms 3.5 and 400.0, and end as a data condition: the
  // boundary check decides before the sublayer limit. A negative length stops nothing, so sample 2
  // is normal.
  const std::vector<SampleEnd> expected = {SampleEnd::normal,        SampleEnd::normal,
                                           SampleEnd::refused,       SampleEnd::refused,
                                           SampleEnd::dataCondition, SampleEnd::dataCondition,
                                           SampleEnd::dataCondition, SampleEnd::dataCondition};
  EXPECT_EQ(results.ends, expected);
  EXPECT_NE(results.endTexts[2].find("800 sublayers exceed the limit of 775"), std::string::npos)
      << results.endTexts[2];
  EXPECT_NE(results.endTexts[4].find("on no layer boundary"), std::string::npos)
      << results.endTexts[4];
  // A stopped sample keeps its place in the settlements, filled with zeros, so later samples stay
  // at their own positions.
  for (int32_t p = 1; p <= results.pointCount; ++p) EXPECT_EQ(results.pointSettlement(5, p), 0.0f);
  // Each diagnostic, its place included, is the one a run of that sample's
  // deck ends with.
  EXPECT_EQ(expectSamplesAreDecks(deck, study, results), 2u);
}

TEST(StudyRun, AWrittenSampleDeckRunsAsTheProgramRunsIt) {
  using T = StudyTable;
  using F = StudyField;
  const StudyDeck deck = prepareStudyDeck(exampleDeck("warehouse-us"), kDeckName);
  // F-1 (area 2) is the first area off the boundaries; its new centre
  // moves the place of its elevation along the line.
  const StudyInput study = sweepStudy({sweep("layer.1.bottom", T::layer, 1, F::bottom, {3.5f}),
                                       sweep("area.2.x", T::area, 2, F::x, {1.0f / 3.0f})});
  const SamplingPlan plan(study);
  const StudyResults results = runStudy(deck, study, plan);
  ASSERT_EQ(results.ends[0], SampleEnd::dataCondition);

  const testing_support::ScratchDirectory directory;
  const std::string text = sampleDeckText(deck, study, plan, 1);
  // One third as a float needs nine significant digits to read back as the same float. The spacing
  // and the neighbouring numbers of the line stay as they were.
  EXPECT_NE(text.find("\n1  0.333333343  30.0   8.0"), std::string::npos) << text;
  directory.write(kDeckName, text);
  const testing_support::ProgramResult run =
      testing_support::runProgram(directory.path(), {kDeckName});
  EXPECT_EQ(run.status, kExitDataCondition);
  // The program puts its own prefix before the diagnostic. The longer number shifts the columns
  // after it, so the place matches only if the study counted columns in the rewritten line.
  EXPECT_NE(run.err.find("fsa: " + results.endTexts[0]), std::string::npos)
      << run.err << "\nexpected: " << results.endTexts[0];
}

TEST(StudyRun, ASampleDeckChangesOnlyTheVariedValues) {
  using T = StudyTable;
  using F = StudyField;
  const std::string base = exampleDeck("bridge-pier-si");
  const StudyDeck deck = prepareStudyDeck(base, kDeckName);
  const StudyInput study =
      sweepStudy({sweep("pile.2.loading", T::pile, 2, F::loading, {6250.5f}),
                  sweep("curve.3.strain_factor", T::curve, 3, F::strainFactor, {2.0f}),
                  sweep("layer.*.unit_weight", T::layer, kEveryEntry, F::unitWeight, {18.0f})});
  // The expected deck is made by plain text replacement on the base, so a change to any other
  // character, a space included, fails the comparison.
  std::string expected = replaced(base, "30.0 0.0 6.0 4.0 1.5 3.0 16.5 6500.0",
                                  "30.0 0.0 6.0 4.0 1.5 3.0 16.5 6250.5");
  // A strain factor scales the curve's number instead of replacing it: 2 * -0.005 gives the float
  // nearest -0.01, which prints with nine digits as -0.00999999978.
  expected = replaced(expected, "\n-0.005\n", "\n-0.00999999978\n");
  for (const char* weight : {" 19.0 1 ", " 16.5 2 ", " 19.5 3 ", " 20.5 4 "}) {
    std::string to = weight;
    // Position 1 skips the leading space and the four characters are the old weight, so " 19.0 1 "
    // becomes " 18 1 ". A whole number is written without a decimal point.
    to.replace(1, 4, "18");
    expected = replaced(expected, weight, to);
  }
  EXPECT_EQ(sampleDeckText(deck, study, SamplingPlan(study), 1), expected);
}

TEST(StudyRun, AValueNotWrittenOutCannotBeRewritten) {
  // The circle's ylen, slope and loading read as one repeat count: a study may vary
  // its loading, and computes it, but its deck cannot be written.
  const std::string text =
      replaced(kBaseDeck, "2 3.0 3.0 2.0 0.0 0.0 0.5 5.0", "2 3.0 3.0 2.0 3*0.0 5.0");
  const StudyDeck deck = prepareStudyDeck(text, kDeckName);
  const StudyInput study = randomStudy(
      {uniform("area.2.loading", StudyTable::area, 2, StudyField::loading, 0.2f, 0.8f)}, 3);
  const SamplingPlan plan(study);
  const StudyResults results = runStudy(deck, study, plan);
  // Computing a sample does not need its deck text, so the study succeeds where writing the deck
  // below is refused.
  EXPECT_EQ(results.ends[0], SampleEnd::normal);
  try {
    sampleDeckText(deck, study, plan, 1);
    FAIL() << "a repeat count was rewritten";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    // Column 15 is where the repeat count starts, as "2 3.0 3.0 2.0 " takes up 14 characters.
    // Searching backwards from position 0 tests for a prefix.
    EXPECT_EQ(end.message.rfind("deck.dat:20:15: the value of area.2.loading", 0), 0u)
        << end.message;
  }
}

// A base deck that fails is stopped in prepareStudyDeck, before there is a study or a sample.
TEST(StudyRun, ADeckThatFailsEndsAsItsOwnRunEnds) {
  struct Case {
    const char* name;
    std::string deck;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a curve pressure of zero", replaced(kBaseDeck, "3.0 1.0\n", "3.0 0.0\n"),
       kExitDataCondition, "deck.dat:10:5: point 2 of compressibility curve 1"},
      {"an area off the boundaries", replaced(kBaseDeck, "0.5 5.0\n", "0.5 4.0\n"),
       kExitDataCondition, "deck.dat:20:27: 1 loaded area fails its checks"},
      {"a curve index outside the deck",
       replaced(kBaseDeck, "2 10.0 110.0 2 1.0", "2 10.0 110.0 3 1.0"), kExitRefused,
       "deck.dat:6:14: soil layer 2 names compressibility curve 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      prepareStudyDeck(c.deck, kDeckName);
      FAIL() << "the deck was taken";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.status, c.status);
      // The deck's name must already be in the message, since no caller adds it later here.
      EXPECT_FALSE(end.awaitsDeckName());
      // Only the start is compared, which fixes the place and the subject. In the second case the
      // changed elevation 4.0 is the eighth number of its line and begins at column 27.
      EXPECT_EQ(end.message.rfind(c.message, 0), 0u) << end.message;
    }
  }
}

}  // namespace
}  // namespace fsa
