// The study's page as its data and its text: the items with their deck
// names, the statistics with the report's decimals, and a sweep that never
// speaks of probabilities or percentiles.
#include "html/study_page.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "plots/computed_deck.hpp"

namespace fsa {
namespace {

using testing_support::computedRun;
using testing_support::exampleDeck;

// Fills in what identifies a study variable and leaves its values or distribution to the test. The
// item text and the entry are set separately and have to agree: "area.5.loading" goes with entry
// 5, "area.*.loading" with kEveryEntry.
StudyVariable variable(const std::string& item, StudyTable table, std::int32_t entry,
                       StudyField field) {
  StudyVariable v;
  v.item = item;
  v.table = table;
  v.entry = entry;
  v.field = field;
  return v;
}

class StudyPage : public testing::Test {
 protected:
  // Runs anew before each test, so every test reads results computed from the deck itself and none
  // depends on another.
  void SetUp() override { run_ = computedRun(exampleDeck("warehouse-us")); }
  const ProblemData& data() const { return *run_->data; }

  /// Statistics of every point made up from its total: the mean the total,
  /// the percentiles and extremes round it; a share above each limit.
  StudyStatistics statistics(std::size_t limits) const {
    StudyStatistics made;
    // Matches the sweep test, whose lists of 3 and 2 values combine to 3 × 2 = 6 cases; the page
    // is expected to read "6, 6 ended normally".
    made.normalSamples = 6;
    // Points are numbered from 1 here, and the same p indexes both the settlements and the point
    // records.
    for (std::int32_t p = 1; p <= data().control.pointCount; ++p) {
      const double total = data().totalSettlement[p];
      PointStatistics point;
      point.position = p;
      point.pointNo = data().points[p].pointNo;
      point.mean = total;
      point.sd = 0.125;
      point.p5 = total - 0.2;
      point.p50 = total;
      point.p95 = total + 0.2;
      point.min = total - 0.3;
      point.max = total + 0.3;
      // One share per limit, so the argument has to equal the size of the study's limits; with 0
      // the list stays empty. A third is expected on the page as 33.3 %.
      point.exceedance.assign(limits, 1.0 / 3.0);
      made.points.push_back(point);
    }
    return made;
  }

 private:
  std::unique_ptr<MemoryRun> run_;
};

TEST_F(StudyPage, ASweepCountsCasesAndGivesSharesOfThem) {
  StudyInput study;
  study.fileName = "dir/loads.toml";
  study.deckName = "deck.dat";
  study.method = SamplingMethod::sweep;
  study.limits = {2.0f};
  study.variables = {
      variable("area.5.loading", StudyTable::area, 5, StudyField::loading),
      variable("area.*.loading", StudyTable::area, kEveryEntry, StudyField::loading)};
  study.variables[0].values = {0.5f, 1.5f, 2.5f};
  study.variables[1].values = {1.0f, 2.0f};
  // The statistics carry a standard deviation and percentiles even for this sweep, so their
  // absence from the page must come from the method and not from missing data.
  const std::string page = studyPage(data(), study, statistics(1), {"9.9.9", {}});
  for (const char* needed :
       {"<td>area.5.loading</td><td>SILO</td><td>ksf</td><td>0.5, 1.5, 2.5</td>",
        "<td>area.*.loading</td><td>every entry</td>", "Mean of the cases (in)",
        "<dt>Cases</dt><dd>6, 6 ended normally</dd>", ">33.3 %<", "loads.toml"}) {
    EXPECT_NE(page.find(needed), std::string::npos) << needed;
  }
  // The silo's point: its mean, smallest and largest with three decimals.
  const double total = data().totalSettlement[5];
  char row[160];
  // Uses the same double expressions as statistics(), so both sides round alike to three decimals.
  // The closing row tag pins the largest value as the last cell.
  std::snprintf(row, sizeof row,
                "<td class=\"n\">5</td><td class=\"n\">%.3f</td><td class=\"n\">%.3f</td><td "
                "class=\"n\">%.3f</td></tr>",
                total, total - 0.3, total + 0.3);
  EXPECT_NE(page.find(row), std::string::npos) << row;
  // The stem "probabilit" catches both the singular and the plural.
  for (const char* wrong : {"probabilit", "95 %", "Standard deviation", "samples"}) {
    EXPECT_EQ(page.find(wrong), std::string::npos) << wrong;
  }
}

TEST_F(StudyPage, ARandomStudyGivesItsDistributionsAndPercentiles) {
  StudyInput study;
  study.fileName = "risk.toml";
  study.deckName = "deck.dat";
  study.method = SamplingMethod::latinHypercube;
  study.seed = 2026;
  study.variables = {
      variable("curve.2.strain_factor", StudyTable::curve, 2, StudyField::strainFactor),
      variable("layer.2.unit_weight", StudyTable::layer, 2, StudyField::unitWeight)};
  study.variables[0].distribution = Distribution::lognormal;
  study.variables[0].mean = 1.0f;
  study.variables[0].sd = 0.3f;
  study.variables[1].distribution = Distribution::normal;
  study.variables[1].mean = 105.0f;
  study.variables[1].sd = 4.0f;
  // The bound counts through its flag; with no upper one set, the text expected is just "cut off
  // below 95".
  study.variables[1].hasMin = true;
  study.variables[1].min = 95.0f;
  // Zero limits here agrees with the study's empty list, which the page has to state in words.
  const std::string page = studyPage(data(), study, statistics(0), {"9.9.9", {}});
  // Adjacent literals join into one string, so the commas alone separate the five texts sought;
  // dropping one would merge two of them into a text the page lacks.
  for (const char* needed :
       {"<td>curve.2.strain_factor</td><td>SOFT SILTY CLAY</td><td>factor</td><td>lognormal, "
        "mean 1, standard deviation 0.3</td>",
        "<td>layer.2.unit_weight</td><td>SOFT SILTY CLAY</td><td>lb/ft³</td><td>normal, mean "
        "105, standard deviation 4, cut off below 95",
        "Latin hypercube sampling, seed 2026", "95 % (in)",
        "None: the study file gives no "
        "limits."}) {
    EXPECT_NE(page.find(needed), std::string::npos) << needed;
  }
  // The same study gives the same bytes.
  EXPECT_EQ(page, studyPage(data(), study, statistics(0), {"9.9.9", {}}));
}

}  // namespace
}  // namespace fsa
