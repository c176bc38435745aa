/*
 * Checks the CSV exports against the data they are written from. For each deck, the files are
 * written to disk, split into fields by rowsOf and compared with the run's floats bit for bit, and
 * the point settlements also with the JSON text. Smaller tests build or borrow a fixed ProblemData
 * and compare the summary, pair and grid text with values worked out by hand. The rest cover
 * non-finite values, a run without points, a path that cannot be written, and a project file that
 * groups points into structures.
 */
#include "exports/results_csv.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "exports/json_values.hpp"
#include "exports/results_json.hpp"
#include "exports/settled_run.hpp"
#include "input/deck_reader.hpp"
#include "input/sublayers.hpp"
#include "project/project_file.hpp"
#include "records/run_end.hpp"
#include "run/program_runner.hpp"

namespace fsa {
namespace {

using testing_support::exportDecks;
using testing_support::readFile;
using testing_support::ScratchDirectory;
using testing_support::settledRun;
using testing_support::testName;
using testing_support::withNonFiniteValues;

using Row = std::vector<std::string>;

/// The rows of a CSV file whose lines end with a line feed alone.
std::vector<Row> rowsOf(const std::string& text) {
  // These checks are not fatal: the text is still split, so a test reports its own differences as
  // well as the wrong line ending.
  EXPECT_EQ(text.find('\r'), std::string::npos) << "a carriage return";
  EXPECT_TRUE(!text.empty() && text.back() == '\n') << "no line feed at the end";
  std::vector<Row> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a line feed still becomes a row; start then passes the end of the text
    // and the loop stops.
    if (end == std::string::npos) end = text.size();
    Row row;
    std::size_t field = start;
    // A search that finds nothing returns npos, the largest value, so one test stops both at the
    // end of the text and at a comma on a later line. Quotes get no special treatment: a comma
    // inside a quoted field splits it, so text with quoted names has to be compared whole.
    for (std::size_t comma; (comma = text.find(',', field)) < end; field = comma + 1) {
      row.push_back(text.substr(field, comma - field));
    }
    // What follows the last comma is a field too, even when empty: a line ending in "in," has an
    // empty last field.
    row.push_back(text.substr(field, end - field));
    rows.push_back(std::move(row));
    start = end + 1;
  }
  return rows;
}

/// Whether a field reads back as exactly the float held.
bool sameFloat(const std::string& field, float held) {
  // NaN and the infinities are settled by name first, because NaN equals nothing and a bit
  // comparison would depend on which NaN is held.
  if (std::isnan(held)) return field == "NaN";
  if (std::isinf(held)) return field == (held > 0 ? "Infinity" : "-Infinity");
  float value = 0.0f;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  // The whole field must be used up, so trailing characters fail. Comparing bits instead of values
  // tells 0.0 from -0.0, which == would accept as equal.
  return error == std::errc() && end == field.data() + field.size() &&
         std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(held);
}

struct Headers {
  const char* points;
  const char* sublayers;
};

// The test's own copy of the header lines, so a changed column or unit in the export shows up.
// Only code 2 gives metric units; any other code gives the U.S. ones.
Headers headersFor(int32_t unitSystem) {
  if (unitSystem == 2) {
    return {"position,point number,x (m),y (m),total settlement (mm)",
            "position,sublayer,depth to centre (m),thickness (m),overburden (kPa),"
            "initial strain (fraction),average stress increase (kPa),settlement (mm),layer,curve,"
            "counted"};
  }
  return {"position,point number,x (ft),y (ft),total settlement (in)",
          "position,sublayer,depth to centre (ft),thickness (ft),overburden (ksf),"
          "initial strain (fraction),average stress increase (ksf),settlement (in),layer,curve,"
          "counted"};
}

// Gives the line back as it was as long as the first field is not empty: a comma is added only
// once there is text before it.
std::string joined(const Row& row) {
  std::string text;
  for (const std::string& field : row) text += (text.empty() ? "" : ",") + field;
  return text;
}

// The parameter is the path of a deck, so each deck is run and reported as a test of its own.
class ResultsCsvOfDeck : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ResultsCsvOfDeck, ReadsBackAsTheRunHoldsIt) {
  const auto run = settledRun(GetParam());
  ASSERT_NE(run, nullptr) << GetParam() << " does not end normally";
  // This refers into the run, which must stay alive until the last comparison.
  const ProblemData& data = *run->data;
  ScratchDirectory scratch;
  writeResultsCsv(data, scratch.path() / "site-points.csv", scratch.path() / "site-sublayers.csv");
  const Headers headers = headersFor(data.control.unitSystem);
  const int32_t np = data.control.pointCount;
  const int32_t n = data.sublayerCount;

  const std::vector<Row> points = rowsOf(readFile(scratch.path() / "site-points.csv"));
  // One row for each point, plus the header in row 0, so that the row index below is also the
  // position.
  ASSERT_EQ(points.size(), static_cast<std::size_t>(np) + 1);
  EXPECT_EQ(joined(points[0]), headers.points);
  // The numbers are the JSON's, text for text.
  const FloatJson json = FloatJson::parse(resultsJson(data, "site.dat"));
  for (int32_t p = 1; p <= np; ++p) {
    const Row& row = points[static_cast<std::size_t>(p)];
    ASSERT_EQ(row.size(), 5u) << joined(row);
    EXPECT_EQ(row[0], std::to_string(p));
    EXPECT_EQ(row[1], std::to_string(data.points[p].pointNo));
    EXPECT_TRUE(sameFloat(row[2], data.points[p].x)) << joined(row);
    EXPECT_TRUE(sameFloat(row[3], data.points[p].y)) << joined(row);
    EXPECT_TRUE(sameFloat(row[4], data.totalSettlement[p])) << joined(row);
    // sameFloat accepts any digits that read back as the same float; this pins the digits
    // themselves. The JSON array counts from 0, hence p - 1.
    EXPECT_EQ(
        row[4],
        json.at("settlement").at(static_cast<std::size_t>(p - 1)).at("totalSettlement").dump());
  }

  const std::vector<Row> sublayers = rowsOf(readFile(scratch.path() / "site-sublayers.csv"));
  ASSERT_EQ(sublayers.size(), static_cast<std::size_t>(np) * static_cast<std::size_t>(n) + 1);
  EXPECT_EQ(joined(sublayers[0]), headers.sublayers);
  // Differences are counted and only the first is kept, so a fault that runs through a large deck
  // gives one message instead of thousands.
  int32_t differences = 0;
  std::string first;
  std::size_t r = 1;
  for (int32_t p = 1; p <= np; ++p) {
    // The layers run down from the first, each with its own curve; a point
    // counts its sublayers from its start down, and the rest hold 0.0.
    int32_t layerAbove = 1;
    // A start below 1 counts from the first sublayer.
    const int32_t start = std::max(1, data.points[p].startSublayer);
    // Rows run through all sublayers of point 1, then of point 2, and so on. r moves on in the
    // loop header, so it stays in step even when a short row is skipped by continue.
    for (int32_t s = 1; s <= n; ++s, ++r) {
      const Row& row = sublayers[r];
      const Sublayer& sub = data.sublayers[s];
      // The row length is checked before fields 8 and 10 are read.
      if (row.size() != 11) {
        if (differences++ == 0) first = joined(row);
        continue;
      }
      const int32_t layer = std::stoi(row[8]);
      const bool counted = s >= start;
      // The order matters: && stops at the first false part, so a layer number past layerCount
      // never reaches the look-up in data.layers. A row that is not counted must hold the exact
      // text "0.0" in both result columns.
      const bool same =
          row[0] == std::to_string(p) && row[1] == std::to_string(s) &&
          sameFloat(row[2], sub.centerDepth) && sameFloat(row[3], sub.thickness) &&
          sameFloat(row[4], sub.overburdenPressure) && sameFloat(row[5], sub.initialStrain) &&
          sameFloat(row[6], data.averageStress[p][s]) &&
          sameFloat(row[7], data.sublayerSettlement[p][s]) &&
          (layer == layerAbove || layer == layerAbove + 1) && layer <= data.control.layerCount &&
          row[9] == std::to_string(sub.curveIndex) &&
          data.layers[layer].curveIndex == sub.curveIndex &&
          row[10] == (counted ? "true" : "false") &&
          (counted || (row[6] == "0.0" && row[7] == "0.0"));
      // Follows the row even when it was wrong, so that one bad layer number is not reported again
      // for every sublayer below it.
      layerAbove = layer;
      if (!same && differences++ == 0) {
        first =
            "point " + std::to_string(p) + ", sublayer " + std::to_string(s) + ": " + joined(row);
      }
    }
  }
  EXPECT_EQ(differences, 0) << "first: " << first;
}

// GoogleTest needs names that are unique and made of letters, digits and underscores, so a path
// cannot serve as it stands.
INSTANTIATE_TEST_SUITE_P(Decks, ResultsCsvOfDeck, ::testing::ValuesIn(exportDecks()),
                         [](const auto& param) { return testName(param.param); });

TEST(ResultsCsvSublayers, LayerCurveAndCountedBelowAPointInTheSecondLayer) {
  // A layer 2.3 thick holds four half units (to 2.0), the 1.7 below it three
  // more (2.0 to 3.5): sublayer 5, from 2.0 to 2.5, is cut from the second
  // layer though it reaches above its top. A point whose first layer is the
  // second counts from sublayer 5 (twice its top, 4.6, rounded).
  auto data = std::make_unique<ProblemData>();
  data->control.unitSystem = 1;
  data->control.layerCount = 2;
  data->control.curveCount = 2;
  data->layerBoundaryDepth[1] = 2.3f;
  data->layerBoundaryDepth[2] = 4.0f;
  // The curves are crossed, layer 1 with curve 2 and layer 2 with curve 1, so swapped columns
  // would show. The leading 7 and 9 must not appear in the layer column, which gives the position
  // of the layer.
  data->layers[1] = SoilLayer{7, 2.3f, 110.0f, 2, 1.0f};
  data->layers[2] = SoilLayer{9, 4.0f, 120.0f, 1, 1.0f};
  buildSublayers(*data);
  ASSERT_EQ(data->sublayerCount, 7);
  data->control.pointCount = 1;
  data->points[1] = SettlementPoint{1, 0.0f, 0.0f, 2, startSublayerFor(*data, 2)};
  ASSERT_EQ(data->points[1].startSublayer, 5);

  const std::vector<Row> rows = rowsOf(sublayersCsv(*data));
  ASSERT_EQ(rows.size(), 8u);
  const char* expected[] = {"1,2,false", "1,2,false", "1,2,false", "1,2,false",
                            "2,1,true",  "2,1,true",  "2,1,true"};
  // Row 0 is the header, so s is the sublayer number and the expected text sits at s - 1.
  for (std::size_t s = 1; s < rows.size(); ++s) {
    ASSERT_EQ(rows[s].size(), 11u);
    EXPECT_EQ(rows[s][8] + "," + rows[s][9] + "," + rows[s][10], expected[s - 1])
        << "sublayer " << s;
  }
}

// The differentials come from neighbour pairs alone: 13 and 15 differ by 4.5 but are not
// neighbours, so 3.0 is the largest. Pairs (11, 15) and (12, 13) tie at 3.0 and the earlier one is
// named. The smallest settlement is the lowest signed value, and the distortion 0.025 is 3.0 in
// over 10 ft, or 3/120. The four pairs without a finite distortion are those with point 14.
TEST(ResultsCsvSummary, CheckedByHand) {
  const auto data = testing_support::summaryFixture();
  EXPECT_EQ(summaryCsv(*data),
            "quantity,point number,second point number,value,unit,category\n"
            "largest total settlement,15,,4.0,in,\n"
            "smallest total settlement,13,,-0.5,in,\n"
            "largest differential settlement,11,15,3.0,in,beyond-safe-limit\n"
            "largest angular distortion,12,13,0.025,ratio,structural\n"
            "sublayers below their curve,,,0,sublayers,\n"
            "sublayers above their curve,,,0,sublayers,\n"
            "neighbour pairs without a finite angular distortion,,,4,pairs,\n");
}

TEST(ResultsCsvPairs, EveryPairWithItsDistortionAndWhetherItIsALineOfThePlan) {
  const auto data = testing_support::summaryFixture();
  const std::vector<Row> rows = rowsOf(pairsCsv(*data));
  // Five points give 5 * 4 / 2 = 10 pairs, plus the header.
  ASSERT_EQ(rows.size(), 11u);
  EXPECT_EQ(joined(rows[0]),
            "first position,second position,first point number,second point number,"
            "distance (ft),differential settlement (in),angular distortion (ratio),category,"
            "neighbours");
  // (1,2) (1,3) (1,4) (1,5) (2,3) (2,4) (2,5) (3,4) (3,5) (4,5).
  const struct {
    std::size_t row;
    const char* text;
  } cases[] = {
      {1, "1,2,11,12,10.0,1.5,0.0125,structural,true"},
      {2, "1,3,11,13,20.0,-1.5,0.00625,panel-cracking,true"},
      {3, "1,4,11,14,100.0,NaN,NaN,undefined,true"},
      {4, "1,5,11,15,100.0,3.0,0.0025,beyond-safe-limit,true"},
      {5, "2,3,12,13,10.0,-3.0,0.025,structural,true"},
      {10, "4,5,14,15,0.0,NaN,,undefined,true"},
  };
  for (const auto& c : cases) EXPECT_EQ(joined(rows[c.row]), c.text);
  // 3 and 5 are not among each other's three nearest.
  EXPECT_EQ(rows[9][0] + "," + rows[9][1] + "," + rows[9][8], "3,5,false");
}

TEST(ResultsCsvGrid, OneRowPerNodeInTheDecksUnits) {
  auto data = std::make_unique<ProblemData>();
  data->control.unitSystem = 2;
  // The last node checks that values are written as floats in their shortest form: widened to
  // double, 1e-5f would print as 9.999999747378752e-06.
  const GridNodeSettlement nodes[] = {{0.0f, 0.0f, 1.5f},
                                      {0.5f, 0.0f, std::numeric_limits<float>::quiet_NaN()},
                                      {1e-5f, 3.4028235e38f, -0.25f}};
  EXPECT_EQ(gridCsv(*data, nodes),
            "x (m),y (m),total settlement (mm)\n"
            "0.0,0.0,1.5\n"
            "0.5,0.0,NaN\n"
            "1e-05,3.4028235e+38,-0.25\n");
  data->control.unitSystem = 1;
  // Without nodes only the header is left, and its units follow the code.
  EXPECT_EQ(gridCsv(*data, {}), "x (ft),y (ft),total settlement (in)\n");
}

TEST(ResultsCsvOddValues, NonFiniteValuesAreNamed) {
  const auto run = settledRun(FSA_EXAMPLES "/warehouse-us/deck.dat");
  ASSERT_NE(run, nullptr);
  const auto data = withNonFiniteValues(*run->data);

  const std::vector<Row> points = rowsOf(pointsCsv(*data));
  // The header and two points must be there before rows 1 and 2 are indexed.
  ASSERT_GE(points.size(), 3u);
  EXPECT_EQ(points[1][4], "NaN");
  EXPECT_EQ(points[2][2], "Infinity");
  const std::vector<Row> sublayers = rowsOf(sublayersCsv(*data));
  ASSERT_GE(sublayers.size(), 3u);
  EXPECT_EQ(sublayers[1][4], "-Infinity");
  EXPECT_EQ(sublayers[1][6], "NaN");
  // The overburden of sublayer 1 is the same below the second point.
  const auto secondPoint = static_cast<std::size_t>(data->sublayerCount) + 1;
  ASSERT_LT(secondPoint, sublayers.size());
  EXPECT_EQ(sublayers[secondPoint][0], "2");
  EXPECT_EQ(sublayers[secondPoint][4], "-Infinity");
}

TEST(ResultsCsvWrite, NoPointsLeavesTheHeadersAlone) {
  const auto run = settledRun(FSA_TEST_DATA "/golden/no-points/deck.dat");
  ASSERT_NE(run, nullptr);
  const Headers headers = headersFor(run->data->control.unitSystem);
  EXPECT_EQ(pointsCsv(*run->data), std::string(headers.points) + "\n");
  EXPECT_EQ(sublayersCsv(*run->data), std::string(headers.sublayers) + "\n");
  const std::vector<Row> summary = rowsOf(summaryCsv(*run->data));
  // The summary keeps its header and seven quantities even without points; a value that does not
  // exist is left empty, not written as 0, and the unit stays.
  ASSERT_EQ(summary.size(), 8u);
  EXPECT_EQ(joined(summary[1]), "largest total settlement,,,,in,");
  EXPECT_EQ(joined(summary[3]), "largest differential settlement,,,,in,");
  EXPECT_EQ(rowsOf(pairsCsv(*run->data)).size(), 1u);
}

TEST(ResultsCsvWrite, AFileThatCannotBeWrittenEndsTheRun) {
  const auto run = settledRun(FSA_TEST_DATA "/golden/no-points/deck.dat");
  ASSERT_NE(run, nullptr);
  ScratchDirectory scratch;
  // The folder "missing" is not created, so opening the file must fail while the points file
  // beside it can still be written.
  const std::filesystem::path missing = scratch.path() / "missing" / "site-sublayers.csv";
  try {
    writeResultsCsv(*run->data, scratch.path() / "site-points.csv", missing);
    // Reached only if nothing was thrown; without it a silent success would pass the test.
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    // The message names the path and ends with the system's text for the error, here the POSIX
    // wording for a missing path.
    EXPECT_EQ(end.message, "cannot write " + missing.string() + ": No such file or directory");
  }
  // The points file was written before the sublayers file failed.
  EXPECT_TRUE(scratch.exists("site-points.csv"));
}

}  // namespace
}  // namespace fsa

namespace fsa {
namespace {

// Points 11, 12, 13 in a row 10 ft apart, 14 and 15 together 100 ft off:
// with 11-13 as one structure and 15 alone, only the row's three pairs are
// listed, each naming its structure (a name with a comma and a quote, as a
// CSV field must quote it); 14 is in no structure and in no pair.
TEST(ResultsCsvPairs, WithStructuresOnlyThePairsWithinOneAndTheirStructure) {
  const auto data = testing_support::summaryFixture();
  // The points are given by number and out of order, yet the pairs must come out by position. The
  // single quotes make a TOML literal string, so the double quotes inside belong to the name; the
  // CSV field wraps the name in quotes and doubles those inside.
  const ProjectInput project = parseProjectFile(
      "[[structure]]\nname = 'Row, \"east\"'\npoints = [13, 11, 12]\n"
      "[[structure]]\nname = \"Pump\"\npoints = [15]\n",
      "p.toml");
  const std::string csv = pairsCsv(*data, &project);
  // Compared as whole text, because rowsOf would split the quoted name at its comma.
  EXPECT_EQ(csv,
            "first position,second position,first point number,second point number,"
            "distance (ft),differential settlement (in),angular distortion (ratio),category,"
            "neighbours,structure\n"
            "1,2,11,12,10.0,1.5,0.0125,structural,true,\"Row, \"\"east\"\"\"\n"
            "1,3,11,13,20.0,-1.5,0.00625,panel-cracking,true,\"Row, \"\"east\"\"\"\n"
            "2,3,12,13,10.0,-3.0,0.025,structural,true,\"Row, \"\"east\"\"\"\n");
  // The summary's pairs are those within the structures: the pair (1,5),
  // 100 ft apart, no longer counts, and no undefined pair is left.
  const std::string summary = summaryCsv(*data, &project);
  // With (11, 15) gone, the pair (12, 13) that tied with it takes its place. The value is the size
  // of the differential, 3.0, though the pair's own row shows -3.0.
  EXPECT_NE(summary.find("largest differential settlement,12,13,3.0,in,structural\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("neighbour pairs without a finite angular distortion,,,0,pairs,\n"),
            std::string::npos)
      << summary;
  // A project file without structures changes neither file.
  const ProjectInput titleOnly = parseProjectFile("[project]\nname = \"x\"\n", "p.toml");
  // The structure column depends on there being structures, not on a project being passed.
  EXPECT_EQ(pairsCsv(*data, &titleOnly), pairsCsv(*data));
  EXPECT_EQ(summaryCsv(*data, &titleOnly), summaryCsv(*data));
}

}  // namespace
}  // namespace fsa
