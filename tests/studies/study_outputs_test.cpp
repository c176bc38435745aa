// The study's files: the samples and summary CSV texts, the JSON document
// against its statistics and the published schema, and a write that fails.
#include "studies/study_outputs.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "exports/json_values.hpp"
#include "records/run_end.hpp"
#include "support/fixture_decks.hpp"
#include "support/in_memory_run.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;

/// Two points, U.S. units: point 1 at (0, 0), point 2 at (2, 1).
const ProblemData& smallDeck() {
  // The deck is computed on the first call and kept in a function-local static, so every test
  // reads the same finished run and the returned reference stays valid until the program ends. The
  // const return keeps one test from changing the data under another.
  static const std::unique_ptr<MemoryRun> run =
      testing_support::computedRun(testing_support::kSmallDeck);
  return *run->data;
}

// Sets just the four members that say which number of the deck is varied; values, distribution and
// time field keep their defaults until a test fills them in.
StudyVariable variable(const char* item, StudyTable table, std::int32_t entry, StudyField field) {
  StudyVariable v;
  v.item = item;
  v.table = table;
  v.entry = entry;
  v.field = field;
  return v;
}

/// A sweep over the area's loading and every layer's unit weight, with two
/// limits.
StudyInput sweepStudy() {
  // The sample count is set by hand and has to equal the product of the value lists: 2 loadings
  // times 2 unit weights make 4. Adding a value here means changing the count and the arrays of
  // sweepResults too.
  StudyInput study;
  study.fileName = "studies/raft.toml";
  study.deckName = "deck.dat";
  study.method = SamplingMethod::sweep;
  study.limits = {0.1f, 2.5f};
  study.variables = {
      variable("area.1.loading", StudyTable::area, 1, StudyField::loading),
      variable("layer.*.unit_weight", StudyTable::layer, kEveryEntry, StudyField::unitWeight)};
  study.variables[0].values = {1.0f, 1.5f};
  study.variables[1].values = {110.0f, 120.0f};
  study.sampleCount = 4;
  return study;
}

/// Four samples of sweepStudy: three normal, one stopped by the data with a
/// reason that holds a comma and quotes.
StudyResults sweepResults() {
  // Both arrays are flat with the sample as the outer index. Sample 3 has its variables at
  // values[4] and values[5], 1.5 and 110, and its two settlements at settlement[4] and
  // settlement[5]. The first variable changes slowest, so loading 1.0 meets both unit weights
  // before 1.5 does.
  StudyResults results;
  results.pointCount = 2;
  results.sampleCount = 4;
  results.variableCount = 2;
  results.values = {1.0f, 110.0f, 1.0f, 120.0f, 1.5f, 110.0f, 1.5f, 120.0f};
  // The zeros of sample 3 are placeholders for a run that gave no settlement. They must not reach
  // a file or a statistic, where they would pull the minimum down to 0.
  results.settlement = {0.5f, 0.25f, 0.75f, 0.25f, 0.0f, 0.0f, 1.25f, 0.3f};
  results.ends = {SampleEnd::normal, SampleEnd::normal, SampleEnd::dataCondition,
                  SampleEnd::normal};
  results.endTexts = {"", "", "point 2, sublayer 3: pressure \"0\" not above zero", ""};
  return results;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> all;
  std::istringstream in(text);
  // getline gives an empty string for a blank line between blocks, so blank lines count in the
  // size and index checks, but it adds none after a final newline. Whether the text ends in a
  // newline is therefore not something these comparisons can tell.
  for (std::string line; std::getline(in, line);) all.push_back(line);
  return all;
}

// The unit hangs on three things together: the table, the field and the unit system, 1 for U.S.
// and 2 for S.I. Loading shows why the table matters, being a pressure on an area (ksf) and a
// force on a pile (kip).
TEST(StudyOutputs, ItemUnits) {
  struct Case {
    StudyTable table;
    StudyField field;
    std::int32_t units;
    const char* expected;
  };
  const Case cases[] = {
      {StudyTable::area, StudyField::loading, 1, "ksf"},
      {StudyTable::area, StudyField::loading, 2, "kPa"},
      {StudyTable::pile, StudyField::loading, 1, "kip"},
      {StudyTable::pile, StudyField::loading, 2, "kN"},
      {StudyTable::area, StudyField::x, 1, "ft"},
      {StudyTable::area, StudyField::ylen, 2, "m"},
      {StudyTable::layer, StudyField::bottom, 2, "m"},
      {StudyTable::area, StudyField::slope, 2, "tangent"},
      {StudyTable::layer, StudyField::unitWeight, 1, "lb/ft**3"},
      // As the S.I. deck and the study file enter it, not the mass density.
      {StudyTable::layer, StudyField::unitWeight, 2, "kN/m**3"},
      {StudyTable::curve, StudyField::strainFactor, 1, "factor"},
  };
  const struct {
    TimeField field;
    std::int32_t units;
    const char* expected;
  } timeCases[] = {
      {TimeField::cv, 1, "ft**2/day"},
      {TimeField::ch, 2, "m**2/year"},
      {TimeField::cAlpha, 1, "%"},
      {TimeField::spacing, 2, "m"},
      {TimeField::constructionTime, 1, "days"},
      {TimeField::start, 2, "years"},
      {TimeField::removed, 1, "days"},
  };
  // Each time item is laid over an area loading, whose own unit would be ksf or kPa. The expected
  // texts hold only if a time field, once set, takes precedence over the table and field beneath
  // it.
  for (const auto& c : timeCases) {
    StudyVariable timed = variable("", StudyTable::area, 1, StudyField::loading);
    timed.timeField = c.field;
    EXPECT_STREQ(studyItemUnit(timed, c.units), c.expected) << static_cast<int>(c.field);
  }
  for (const Case& c : cases) {
    EXPECT_STREQ(studyItemUnit(variable("", c.table, 1, c.field), c.units), c.expected)
        << static_cast<int>(c.table) << " " << static_cast<int>(c.field) << " " << c.units;
  }
}

/// sweepStudy with a time file and one time item, and sweepResults with
/// their t50, t90, settlement at 30 days and removal time: point 2 of
/// sample 1 has no removal time, and sample 3 stopped.
StudyInput timedStudy() {
  // The added item has a single value, so the sweep is still 2 x 2 x 1 = 4 samples and the
  // inherited sample count stays right.
  StudyInput study = sweepStudy();
  study.timeName = "time.toml";
  study.atTimes = {30.0f};
  // Area and loading are fillers that the time field overrides.
  StudyVariable cv = variable("time.layer.2.cv", StudyTable::area, 2, StudyField::loading);
  cv.timeField = TimeField::cv;
  cv.values = {0.1f};
  study.variables.push_back(cv);
  return study;
}

StudyResults timedResults() {
  StudyResults results = sweepResults();
  // The row width grows with the added item, so values has to be restated in full: sample 2 now
  // starts at index 3 instead of 2. The variable count and the array must change together, or
  // later samples would be read from the wrong offset.
  results.variableCount = 3;
  results.values = {1.0f, 110.0f, 0.1f, 1.0f, 120.0f, 0.1f, 1.5f, 110.0f, 0.1f, 1.5f, 120.0f, 0.1f};
  // The order here fixes the column order in the samples file and the quantity index in the
  // statistics, where removal time is 3. The number beside each kind is a time in days for
  // settlementAt and stays 0 for the others.
  results.timeQuantities = {{TimeQuantityKind::t50, 0.0f},
                            {TimeQuantityKind::t90, 0.0f},
                            {TimeQuantityKind::settlementAt, 30.0f},
                            {TimeQuantityKind::removalTime, 0.0f}};
  // NaN marks a quantity that a point does not have; the samples file turns it into an empty field
  // and the statistics leave it out of their count.
  const float none = std::numeric_limits<float>::quiet_NaN();
  // Laid out by sample, then point, then quantity: 4 x 2 x 4 = 32 numbers, one line per sample.
  // Sample 1, point 2, removal time is at 0 x 8 + 1 x 4 + 3 = 7, the first none.
  results.timeValues = {10,   40,   0.25f, 90,   12,   45,   0.125f, none,  //
                        20,   80,   0.5f,  95,   22,   85,   0.125f, 96,    //
                        none, none, none,  none, none, none, none,   none,  //
                        30,   120,  0.75f, 100,  32,   125,  0.25f,  97};
  return results;
}

TEST(StudyOutputs, TimeQuantitiesInEveryFile) {
  const ProblemData& base = smallDeck();
  const StudyInput study = timedStudy();
  const StudyResults results = timedResults();
  const std::vector<std::string> samples = lines(studySamplesCsv(base, study, results));
  // A header and four samples. The check is fatal because the rows are indexed straight after it.
  ASSERT_EQ(samples.size(), 5u);
  // All settlements come before all time quantities, and these run point by point, not quantity by
  // quantity. That makes 1 + 3 + 2 + 8 + 1 = 15 columns.
  EXPECT_EQ(samples[0],
            "sample,area.1.loading (ksf),layer.*.unit_weight (lb/ft**3),"
            "time.layer.2.cv (ft**2/day),position 1 point 1 (in),position 2 point 2 (in),"
            "position 1 point 1 t50 (days),position 1 point 1 t90 (days),"
            "position 1 point 1 settlement at 30.0 days (in),"
            "position 1 point 1 removal time (days),position 2 point 2 t50 (days),"
            "position 2 point 2 t90 (days),position 2 point 2 settlement at 30.0 days (in),"
            "position 2 point 2 removal time (days),end");
  // A quantity a point has not is an empty field, as is every one of a
  // stopped sample.
  EXPECT_EQ(samples[1], "1,1.0,110.0,0.1,0.5,0.25,10.0,40.0,0.25,90.0,12.0,45.0,0.125,,normal");
  // The ten empty fields are two settlements and eight time quantities, kept so that the end text
  // stays in its own column. That text holds a comma, so it is quoted, and its inner quotes are
  // doubled.
  EXPECT_EQ(samples[3],
            "3,1.5,110.0,0.1,,,,,,,,,,,\"point 2, sublayer 3: pressure \"\"0\"\" not above "
            "zero\"");

  const StudyStatistics statistics = studyStatistics(base, study, results);
  // Two points times four quantities, in the same order as the columns: index 7 is 1 x 4 + 3, the
  // removal time of point 2.
  ASSERT_EQ(statistics.time.size(), 8u);
  const TimeStatistics& removal = statistics.time[7];
  EXPECT_EQ(removal.position, 2);
  EXPECT_EQ(removal.quantity, 3u);
  EXPECT_EQ(removal.count, 2u);  // sample 1 has none, sample 3 stopped
  EXPECT_DOUBLE_EQ(removal.mean, 96.5);
  EXPECT_DOUBLE_EQ(removal.min, 96.0);
  const std::vector<std::string> summary = lines(studySummaryCsv(base, study, statistics));
  // The block is found by its header, so blocks before it may grow without harm. The distance to
  // the end, one header and eight rows, also shows that this block is the last in the file.
  const auto header =
      std::find(summary.begin(), summary.end(),
                "position,point number,quantity,samples,mean,sd,p5,p50,p95,min,max");
  ASSERT_NE(header, summary.end());
  ASSERT_EQ(summary.end() - header, 9);
  // The t50 values are 10, 20 and 30. The deviation divides by n - 1, sqrt(200 / 2) = 10, and
  // percentiles interpolate between sorted values: p5 lies 0.05 x 2 = 0.1 of a step above 10,
  // which is 11.
  EXPECT_EQ(header[1], "1,1,t50 (days),3,20.0,10.0,11.0,20.0,29.0,10.0,30.0");
  // With only 96 and 97 left, the deviation is sqrt(0.5 / 1) and p5 is 96 + 0.05 x 1.
  EXPECT_EQ(header[8],
            "2,2,removal time (days),2,96.5,0.7071067811865476,96.05,96.5,96.95,96.0,97.0");

  const nlohmann::json document = nlohmann::json::parse(studyJson(base, study, statistics));
  const nlohmann::json& time = document["time"];
  EXPECT_EQ(time["timeFile"], "time.toml");
  EXPECT_EQ(time["unit"], "days");
  // The library compares integers and floating numbers by value, so this holds whether the
  // document writes 30 or 30.0.
  EXPECT_EQ(time["atTimes"], nlohmann::json::array({30}));
  EXPECT_EQ(time["quantities"][2], (nlohmann::json{{"name", "settlementAt"}, {"at", 30}}));
  EXPECT_EQ(time["points"][7]["count"], 2);
  EXPECT_EQ(document["variables"][2]["unit"], "ft**2/day");
  // Without a time file the document, and both CSV files, are as before.
  EXPECT_FALSE(nlohmann::json::parse(studyJson(base, sweepStudy(), statistics)).contains("time"));
}

TEST(StudyOutputs, SamplesCsv) {
  StudyInput study = sweepStudy();
  // The two added variables carry no value lists. Their cells come from results.values, so only
  // the item, the unit and the row width matter here.
  study.variables.push_back(
      variable("curve.1.strain_factor", StudyTable::curve, 1, StudyField::strainFactor));
  study.variables.push_back(variable("area.1.slope", StudyTable::area, 1, StudyField::slope));
  StudyResults results = sweepResults();
  results.variableCount = 4;
  results.values = {1.0f, 110.0f, 0.9f, 0.1f, 1.0f, 120.0f, 1.1f, 0.0f,
                    1.5f, 110.0f, 0.9f, 0.2f, 1.5f, 120.0f, 1.1f, -0.1f};
  // Sample 2 keeps its settlements 0.75 and 0.25 in the results. The blank fields expected below
  // therefore show that the end of the sample decides, not the numbers stored for it.
  results.ends[1] = SampleEnd::refused;
  results.endTexts[1] = "sublayers beyond the tables";
  results.ends[3] = SampleEnd::dataCondition;
  // An end without a text falls back to the name of its kind, here "data condition", so the last
  // column is not left empty.
  results.endTexts[3] = "";

  const std::vector<std::string> csv = lines(studySamplesCsv(smallDeck(), study, results));
  const std::vector<std::string> expected = {
      "sample,area.1.loading (ksf),layer.*.unit_weight (lb/ft**3),curve.1.strain_factor "
      "(factor),area.1.slope (tangent),position 1 point 1 (in),position 2 point 2 (in),end",
      "1,1.0,110.0,0.9,0.1,0.5,0.25,normal",
      // Neither a refused sample nor a stopped one has settlements to show.
      "2,1.0,120.0,1.1,0.0,,,sublayers beyond the tables",
      "3,1.5,110.0,0.9,0.2,,,\"point 2, sublayer 3: pressure \"\"0\"\" not above zero\"",
      "4,1.5,120.0,1.1,-0.1,,,data condition"};
  EXPECT_EQ(csv, expected);
}

TEST(StudyOutputs, SummaryCsvBlocks) {
  const ProblemData& base = smallDeck();
  const StudyInput study = sweepStudy();
  // The least tilt among the normal samples is that of sample 1: 0.25 in over sqrt(5) ft, or 26.8
  // in, about 1/107. A change to the settlements that brings it under 1/150 would move part of the
  // structural share to another class.
  const StudyStatistics statistics = studyStatistics(base, study, sweepResults());
  const std::vector<std::string> csv = lines(studySummaryCsv(base, study, statistics));
  // Point 1 settles 0.5, 0.75, 1.25 and point 2 0.25, 0.25, 0.3 in the
  // normal samples: both medians are a middle value, every sample exceeds
  // 0.1 and none 2.5. Every sample tilts the pair far beyond 1/150.
  const std::vector<std::string> expected = {
      "samples,normal,data condition,refused,not finite", "4,3,1,0,0", "",
      "position,point number,mean (in),sd (in),p5 (in),p50 (in),p95 (in),min (in),max (in),"
      "P(> 0.1 in),P(> 2.5 in)",
      "1,1," + doubleText(statistics.points[0].mean) + "," + doubleText(statistics.points[0].sd) +
          "," + doubleText(statistics.points[0].p5) + ",0.75," +
          doubleText(statistics.points[0].p95) + ",0.5,1.25,1.0,0.0",
      "2,2," + doubleText(statistics.points[1].mean) + "," + doubleText(statistics.points[1].sd) +
          ",0.25,0.25," + doubleText(statistics.points[1].p95) + ",0.25," +
          doubleText(static_cast<double>(0.3f)) + ",1.0,0.0",
      "",
      "first position,second position,first point number,second point number,distance (ft),"
      "P(none),P(machinery),P(beyond-safe-limit),P(panel-cracking),P(structural),P(undefined)",
      "1,2,1,2," + doubleText(std::sqrt(5.0)) + ",0.0,0.0,0.0,0.0,1.0,0.0", "",
      "position,point number,Spearman area.1.loading,Spearman layer.*.unit_weight",
      // Ranks 1.5 1.5 3 and 1 2.5 2.5 of the values against 1 2 3 (point 1)
      // and 1.5 1.5 3 (point 2): sqrt(3) / 2, and 1 and 1 / 2.
      "1,1,0.8660254037844387,0.8660254037844387", "2,2,1.0,0.5"};
  EXPECT_EQ(csv, expected);
}

TEST(StudyOutputs, SummaryWithoutNormalSamplesKeepsItsHeaders) {
  const ProblemData& base = smallDeck();
  const StudyInput study = sweepStudy();
  StudyResults results = sweepResults();
  // The settlements stay in the results but no sample counts as normal, so every block is down to
  // its header. Eight lines remain: two of counts, three headers and the three blank lines between
  // blocks.
  results.ends.assign(4, SampleEnd::refused);
  const std::vector<std::string> csv =
      lines(studySummaryCsv(base, study, studyStatistics(base, study, results)));
  ASSERT_EQ(csv.size(), 8u);
  EXPECT_EQ(csv[1], "4,0,0,4,0");
  EXPECT_EQ(csv[2], "");
  // rfind with position 0 can match only at the start, which makes it a test for a prefix.
  EXPECT_EQ(csv[3].rfind("position,point number,mean (in)", 0), 0u);
  EXPECT_EQ(csv[4], "");
  EXPECT_EQ(csv[5].rfind("first position", 0), 0u);
  EXPECT_EQ(csv[6], "");
  EXPECT_EQ(csv[7], "position,point number,Spearman area.1.loading,Spearman layer.*.unit_weight");
}

TEST(StudyOutputs, JsonDocument) {
  const ProblemData& base = smallDeck();
  const StudyInput study = sweepStudy();
  const StudyStatistics statistics = studyStatistics(base, study, sweepResults());
  const std::string text = studyJson(base, study, statistics);
  // The ordered form keeps members as they stand in the text; the plain json type sorts them by
  // name, and the order check below would then say nothing about the file.
  const auto document = nlohmann::ordered_json::parse(text);

  std::vector<std::string> members;
  for (const auto& [key, value] : document.items()) members.push_back(key);
  EXPECT_EQ(members, (std::vector<std::string>{"format", "studyFile", "deck", "method", "seed",
                                               "samples", "units", "variables", "limits", "points",
                                               "pairs", "correlations", "chosenPoints"}));
  EXPECT_EQ(document["format"],
            nlohmann::ordered_json::parse(R"({"name": "fsa-study", "version": 1})"));
  EXPECT_EQ(document["studyFile"], "studies/raft.toml");
  EXPECT_EQ(document["method"], "sweep");
  // A sweep draws nothing at random, yet the seed member stays, as null, so readers find the same
  // members for every method.
  EXPECT_TRUE(document["seed"].is_null());
  EXPECT_EQ(document["samples"],
            nlohmann::ordered_json::parse(
                R"({"count": 4, "normal": 3, "dataCondition": 1, "refused": 0, "nonFinite": 0,)"
                R"("nonFiniteSamples": [], "nonFinitePoints": []})"));
  EXPECT_EQ(document["units"]["unitWeight"], "lb/ft**3");
  EXPECT_EQ(document["variables"][1]["item"], "layer.*.unit_weight");
  EXPECT_EQ(document["variables"][1]["unit"], "lb/ft**3");

  // Floats held are written as their shortest decimal, statistics in double
  // in full: the same texts the run's own files use.
  EXPECT_NE(text.find("\"limits\": [\n    0.1,\n    2.5\n  ]"), std::string::npos) << text;
  // Spelling is checked on the raw text because parsing loses it: 0.1f widened to double would
  // print as 0.10000000149011612.
  EXPECT_NE(text.find("\"mean\": " + doubleText(statistics.points[1].mean)), std::string::npos);
  const auto& point = document["points"][0];
  EXPECT_EQ(point["position"], 1);
  // Exact equality is meant: the written decimal has to read back to the very same double.
  EXPECT_EQ(point["mean"].get<double>(), statistics.points[0].mean);
  // One share per limit, in the order of the study's limits: all three normal samples exceed 0.1
  // and none exceeds 2.5.
  EXPECT_EQ(point["exceedance"], nlohmann::ordered_json::parse("[1.0, 0.0]"));
  const auto& pair = document["pairs"][0];
  EXPECT_EQ(pair["shares"]["structural"], 1.0);
  EXPECT_EQ(pair["shares"].size(), 6u);
  EXPECT_EQ(document["correlations"][1]["item"], "layer.*.unit_weight");
  // The outer index is the variable and the inner one the point, the transpose of the summary
  // file, where this 0.5 is the last field of the row for point 2.
  EXPECT_EQ(document["correlations"][1]["spearman"][1], 0.5);
  EXPECT_EQ(document["chosenPoints"],
            nlohmann::ordered_json::parse(
                R"([{"position": 1, "pointNo": 1}, {"position": 2, "pointNo": 2}])"));
}

TEST(StudyOutputs, SamplesWhoseSettlementIsNotFiniteAreNamed) {
  // Sample 2 runs to a normal end but point 2 settles without bound: the
  // samples file keeps what it gave, and every other file counts it apart.
  const ProblemData& base = smallDeck();
  const StudyInput study = sweepStudy();
  StudyResults results = sweepResults();
  // Index 3 is sample 2, point 2: 1 x 2 + 1.
  results.settlement[3] = std::numeric_limits<float>::infinity();
  const std::vector<std::string> rows = lines(studySamplesCsv(base, study, results));
  ASSERT_EQ(rows.size(), 5u);
  // Cutting at the last comma gives the whole end field only because neither of these two end
  // texts holds a comma.
  EXPECT_EQ(rows[1].substr(rows[1].rfind(',') + 1), "normal");
  EXPECT_EQ(rows[2].substr(rows[2].rfind(',') + 1), "normal; settlement not finite");

  const StudyStatistics statistics = studyStatistics(base, study, results);
  const auto document = nlohmann::ordered_json::parse(studyJson(base, study, statistics));
  EXPECT_EQ(document["samples"], nlohmann::ordered_json::parse(
                                     R"({"count": 4, "normal": 2, "dataCondition": 1, )"
                                     R"("refused": 0, "nonFinite": 1, "nonFiniteSamples": [2], )"
                                     R"("nonFinitePoints": [{"position": 2, "pointNo": 2}]})"));
  // Point 2's statistics are of samples 1 and 4 alone: 0.25 and 0.3.
  EXPECT_EQ(document["points"][1]["max"].get<double>(), static_cast<double>(0.3f));
  EXPECT_EQ(document["points"][1]["min"].get<double>(), 0.25);
  const std::vector<std::string> summary = lines(studySummaryCsv(base, study, statistics));
  // The sample leaves the normal count when it enters the last one, so the four kinds still add up
  // to the total: 2 + 1 + 0 + 1 = 4.
  EXPECT_EQ(summary[1], "4,2,1,0,1");
  for (const std::string& row : summary) {
    // The search covers header rows too, so an item name containing either string would fail here
    // without any bad number.
    EXPECT_EQ(row.find("nan"), std::string::npos) << row;
    EXPECT_EQ(row.find("inf"), std::string::npos) << row;
  }
}

TEST(StudyOutputs, RandomVariablesAsTheStudyFileGivesThem) {
  StudyInput study = sweepStudy();
  study.method = SamplingMethod::latinHypercube;
  study.seed = 42;
  // Only the upper cut is switched on, so the lognormal variable is expected to show max and no
  // min. The triangular one shows both ends without either flag, since they belong to its shape.
  // The sweep's value lists are still in place and must not appear.
  StudyVariable& load = study.variables[0];
  load.distribution = Distribution::lognormal;
  load.mean = 1.2f;
  load.sd = 0.2f;
  load.hasMax = true;
  load.max = 2.0f;
  StudyVariable& weight = study.variables[1];
  weight.distribution = Distribution::triangular;
  weight.min = 100.0f;
  weight.mode = 115.0f;
  weight.max = 125.0f;
  const auto document = nlohmann::ordered_json::parse(
      studyJson(smallDeck(), study, studyStatistics(smallDeck(), study, sweepResults())));
  EXPECT_EQ(document["method"], "latin-hypercube");
  EXPECT_EQ(document["seed"], 42);
  EXPECT_EQ(document["variables"][0].dump(),
            R"({"item":"area.1.loading","unit":"ksf","distribution":"lognormal","mean":1.2,)"
            R"("sd":0.2,"max":2.0})");
  EXPECT_EQ(document["variables"][1].dump(),
            R"({"item":"layer.*.unit_weight","unit":"lb/ft**3","distribution":"triangular",)"
            R"("min":100.0,"mode":115.0,"max":125.0})");
}

class StudyFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
    // string holds the real folder name only after the call. Each test gets its own folder.
    std::string pattern = (fs::temp_directory_path() / "fsa-study-outputs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(StudyFiles, WritesTheThreeFilesAndEndsTheRunWhenItCannot) {
  const ProblemData& base = smallDeck();
  const StudyInput study = sweepStudy();
  const StudyResults results = sweepResults();
  const StudyStatistics statistics = studyStatistics(base, study, results);
  // The last argument is a stem, not a folder: each file name is made by adding a suffix to
  // "raft".
  writeStudyOutputs(base, study, results, statistics, folder_ / "raft");
  EXPECT_TRUE(fs::exists(folder_ / "raft-samples.csv"));
  EXPECT_TRUE(fs::exists(folder_ / "raft-study.json"));
  EXPECT_TRUE(fs::exists(folder_ / "raft-study-summary.csv"));
  EXPECT_EQ(fs::file_size(folder_ / "raft-samples.csv"),
            studySamplesCsv(base, study, results).size());

  try {
    // The parent folder does not exist and the writer must not create it. The error names the
    // samples file, the first of the three to be written.
    writeStudyOutputs(base, study, results, statistics, folder_ / "missing" / "raft");
    FAIL() << "a file in a missing folder was written";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    // Only the start of the message is fixed; the reason after the colon is left open.
    EXPECT_EQ(end.message.rfind(
                  "cannot write " + (folder_ / "missing/raft-samples.csv").string() + ": ", 0),
              0u)
        << end.message;
  }
}

// Documents of every shape a study makes validate against the schema, and
// the schema rejects faulty copies of one (python3-jsonschema, hence the
// system interpreter).
TEST_F(StudyFiles, DocumentsValidateAgainstTheSchema) {
  const ProblemData& base = smallDeck();
  const StudyInput sweep = sweepStudy();
  const StudyResults results = sweepResults();
  std::vector<fs::path> written;
  // Each path is recorded as its document is written, so a new shape needs just one more call here
  // to be validated at the end.
  const auto write = [&](const char* name, const StudyInput& study,
                         const StudyStatistics& statistics) {
    written.push_back(folder_ / name);
    writeStudyJson(base, study, statistics, written.back());
  };
  write("sweep.json", sweep, studyStatistics(base, sweep, results));

  StudyInput random = sweep;
  random.method = SamplingMethod::monteCarlo;
  // The largest 64-bit seed does not fit a signed integer and is beyond what a double holds
  // exactly, so it tries the number at the edge of its range.
  random.seed = std::numeric_limits<std::uint64_t>::max();
  random.variables[0].distribution = Distribution::normal;
  random.variables[0].mean = 1.2f;
  random.variables[0].sd = 0.1f;
  random.variables[0].hasMin = true;
  random.variables[1].distribution = Distribution::uniform;
  random.variables[1].min = 100.0f;
  random.variables[1].max = 125.0f;
  // Naming a point gives the document a list of chosen points that comes from the study; the sweep
  // names none, and both points are then listed as chosen.
  random.points = {{2, {}}};
  write("random.json", random, studyStatistics(base, random, results));

  // A layer bottom, rounded to the sublayer grid in every sample: the
  // variable says so in both its forms.
  StudyInput bottoms = sweep;
  bottoms.variables[1] = variable("layer.2.bottom", StudyTable::layer, 2, StudyField::bottom);
  bottoms.variables[1].values = {8.0f, 9.5f};
  write("bottom-sweep.json", bottoms, studyStatistics(base, bottoms, results));
  StudyInput drawnBottoms = random;
  drawnBottoms.variables[1] = bottoms.variables[1];
  drawnBottoms.variables[1].distribution = Distribution::uniform;
  drawnBottoms.variables[1].min = 8.0f;
  drawnBottoms.variables[1].max = 11.0f;
  write("bottom-random.json", drawnBottoms, studyStatistics(base, drawnBottoms, results));
  // Both forms must give the rounding step for the bottom, and the loading beside it must not have
  // the member at all.
  for (const StudyInput* study : {&bottoms, &drawnBottoms}) {
    const nlohmann::json document =
        nlohmann::json::parse(studyJson(base, *study, studyStatistics(base, *study, results)));
    EXPECT_EQ(document["variables"][1]["roundedTo"], 0.5);
    EXPECT_FALSE(document["variables"][0].contains("roundedTo"));
  }

  // With no normal sample there are no statistics to give, and the document still has to satisfy
  // the schema.
  StudyResults stopped = results;
  stopped.ends.assign(4, SampleEnd::dataCondition);
  write("stopped.json", sweep, studyStatistics(base, sweep, stopped));

  const StudyInput timed = timedStudy();
  write("time.json", timed, studyStatistics(base, timed, timedResults()));

  StudyResults odd = results;
  // Both points of sample 1 are spoilt, one by NaN and one by infinity. JSON has no number for
  // either, so they can only be reported by sample and point; samples 2 and 4 remain for the
  // statistics.
  odd.settlement[0] = std::numeric_limits<float>::quiet_NaN();
  odd.settlement[1] = std::numeric_limits<float>::infinity();
  write("non-finite.json", sweep, studyStatistics(base, sweep, odd));

  // The two macros must be string literals, since they are joined to their neighbours at compile
  // time. All seven documents go to one run of the script, and a nonzero exit fails the test.
  std::string command = "/usr/bin/python3 " FSA_TEST_DATA
                        "/../studies/validate_study_json.py " FSA_DOCS "/study.schema.json";
  for (const fs::path& file : written) command += " " + file.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
}  // namespace fsa
