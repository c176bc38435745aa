// The run of a deck and its part-way runs: each part writes the report the
// whole run begins with and leaves the problem as the whole run has it at
// that step, and loaded areas that fail their checks end every part alike,
// with their pages only where the run writes them.
#include "engine/deck_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/memory_run.hpp"
#include "records/run_end.hpp"
#include "support/fixture_decks.hpp"
#include "support/in_memory_run.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::deckText;

using RunPart = std::function<void(RunContext&)>;

/// A deck run in memory up to the end of `part`, its end kept.
struct PartRun {
  std::unique_ptr<MemoryRun> memory;
  std::optional<RunEnd> end;

  PartRun(const std::string& deck, const RunPart& part)
      : memory(std::make_unique<MemoryRun>(deck, "site.dat")) {
    RunContext run = memory->context();
    try {
      part(run);
    } catch (const RunEnd& caught) {
      end = caught;
    }
  }
  std::string report() const { return memory->report.contents(); }
};

const RunPart kRead = [](RunContext& run) { readRunDeck(run, DataErrorPages::write); };
const RunPart kToSoilTables = [](RunContext& run) {
  runDeckToSoilTables(run, DataErrorPages::write);
};
const RunPart kWhole = [](RunContext& run) { runDeck(run); };

std::vector<std::string> cleanDecks() {
  const fs::path examples = FSA_EXAMPLES;
  return {deckText(examples / "warehouse-us/deck.dat"),
          deckText(examples / "bridge-pier-si/deck.dat"),
          deckText(examples / "embankment-us/deck.dat"), testing_support::kBaseDeck,
          testing_support::kSmallDeck};
}

TEST(DeckRun, EachPartWritesTheBeginningOfTheWholeRunsReport) {
  for (const std::string& deck : cleanDecks()) {
    const PartRun read(deck, kRead);
    const PartRun soil(deck, kToSoilTables);
    const PartRun whole(deck, kWhole);
    ASSERT_FALSE(read.end || soil.end || whole.end) << deck.substr(0, deck.find('\n'));
    const std::string report = whole.report();
    EXPECT_EQ(report.substr(0, read.report().size()), read.report());
    EXPECT_EQ(report.substr(0, soil.report().size()), soil.report());
    // The soil tables are written, and the load tables and results follow.
    EXPECT_LT(read.report().size(), soil.report().size());
    EXPECT_LT(soil.report().size(), report.size());
    EXPECT_EQ(read.memory->results.contents(), "");
    EXPECT_EQ(soil.memory->results.contents(), "");
    EXPECT_NE(whole.memory->results.contents(), "");
  }
}

TEST(DeckRun, ThePartsLeaveTheProblemAsTheWholeRunHasItAtThatStep) {
  for (const std::string& deck : cleanDecks()) {
    const PartRun read(deck, kRead);
    const PartRun soil(deck, kToSoilTables);
    const PartRun whole(deck, kWhole);
    const ProblemData& a = *read.memory->data;
    const ProblemData& b = *soil.memory->data;
    const ProblemData& c = *whole.memory->data;
    EXPECT_EQ(a.control.layerCount, c.control.layerCount);
    EXPECT_EQ(a.control.pointCount, c.control.pointCount);
    // Reading builds no sublayers; the soil step builds them all.
    EXPECT_EQ(a.sublayerCount, 0);
    ASSERT_GT(c.sublayerCount, 0);
    ASSERT_EQ(b.sublayerCount, c.sublayerCount);
    // The soil's initial state, bit for bit: the stress and settlement
    // steps take it as the soil step leaves it.
    for (int32_t s = 1; s <= c.sublayerCount; ++s) {
      EXPECT_EQ(b.sublayers[s].bottomDepth, c.sublayers[s].bottomDepth) << "sublayer " << s;
      EXPECT_EQ(b.sublayers[s].overburdenPressure, c.sublayers[s].overburdenPressure)
          << "sublayer " << s;
      EXPECT_EQ(b.sublayers[s].initialStrain, c.sublayers[s].initialStrain) << "sublayer " << s;
    }
    EXPECT_GT(b.sublayers[1].overburdenPressure, 0.0f);
  }
}

TEST(DeckRun, DataErrorsEndEveryPartAlikeWithTheirPagesOnlyWhereWritten) {
  const fs::path fixture = FSA_TEST_DATA "/golden/data-error";
  const std::string deck = deckText(fixture / "deck.dat");
  const std::string pages = deckText(fixture / "expected/report.txt");
  struct Part {
    const char* name;
    RunPart part;
    bool writesPages;
  };
  const std::vector<Part> parts{
      {"read, pages written", kRead, true},
      {"read, pages skipped", [](RunContext& run) { readRunDeck(run, DataErrorPages::skip); },
       false},
      {"to the soil tables, pages written", kToSoilTables, true},
      {"to the soil tables, pages skipped",
       [](RunContext& run) { runDeckToSoilTables(run, DataErrorPages::skip); }, false},
      {"the whole run", kWhole, true},
  };
  const PartRun reference(deck, kWhole);
  ASSERT_TRUE(reference.end);
  EXPECT_EQ(reference.end->status, kExitDataCondition);
  for (const Part& p : parts) {
    SCOPED_TRACE(p.name);
    const PartRun run(deck, p.part);
    ASSERT_TRUE(run.end);
    EXPECT_EQ(run.end->status, reference.end->status);
    EXPECT_EQ(run.end->message, reference.end->message);
    // The pages are the report of the run that the command line writes.
    EXPECT_EQ(run.report(), p.writesPages ? pages : "");
  }
}

}  // namespace
}  // namespace fsa
