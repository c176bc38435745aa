#include "exports/results_csv.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "exports/json_values.hpp"
#include "exports/results_json.hpp"
#include "exports/settled_run.hpp"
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
  EXPECT_EQ(text.find('\r'), std::string::npos) << "a carriage return";
  EXPECT_TRUE(!text.empty() && text.back() == '\n') << "no line feed at the end";
  std::vector<Row> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    Row row;
    std::size_t field = start;
    for (std::size_t comma; (comma = text.find(',', field)) < end; field = comma + 1) {
      row.push_back(text.substr(field, comma - field));
    }
    row.push_back(text.substr(field, end - field));
    rows.push_back(std::move(row));
    start = end + 1;
  }
  return rows;
}

/// Whether a field reads back as exactly the float held.
bool sameFloat(const std::string& field, float held) {
  if (std::isnan(held)) return field == "NaN";
  if (std::isinf(held)) return field == (held > 0 ? "Infinity" : "-Infinity");
  float value = 0.0f;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size() &&
         std::bit_cast<uint32_t>(value) == std::bit_cast<uint32_t>(held);
}

struct Headers {
  const char* points;
  const char* sublayers;
};

Headers headersFor(int32_t unitSystem) {
  if (unitSystem == 2) {
    return {"position,point number,x (m),y (m),total settlement (mm)",
            "position,sublayer,depth to centre (m),thickness (m),overburden (kPa),"
            "initial strain (fraction),average stress increase (kPa),settlement (mm)"};
  }
  return {"position,point number,x (ft),y (ft),total settlement (in)",
          "position,sublayer,depth to centre (ft),thickness (ft),overburden (ksf),"
          "initial strain (fraction),average stress increase (ksf),settlement (in)"};
}

std::string joined(const Row& row) {
  std::string text;
  for (const std::string& field : row) text += (text.empty() ? "" : ",") + field;
  return text;
}

class ResultsCsvOfDeck : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ResultsCsvOfDeck, ReadsBackAsTheRunHoldsIt) {
  const auto run = settledRun(GetParam());
  ASSERT_NE(run, nullptr) << GetParam() << " does not end normally";
  const ProblemData& data = *run->data;
  ScratchDirectory scratch;
  writeResultsCsv(data, scratch.path() / "site-points.csv", scratch.path() / "site-sublayers.csv");
  const Headers headers = headersFor(data.control.unitSystem);
  const int32_t np = data.control.pointCount;
  const int32_t n = data.sublayerCount;

  const std::vector<Row> points = rowsOf(readFile(scratch.path() / "site-points.csv"));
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
    EXPECT_EQ(
        row[4],
        json.at("settlement").at(static_cast<std::size_t>(p - 1)).at("totalSettlement").dump());
  }

  const std::vector<Row> sublayers = rowsOf(readFile(scratch.path() / "site-sublayers.csv"));
  ASSERT_EQ(sublayers.size(), static_cast<std::size_t>(np) * static_cast<std::size_t>(n) + 1);
  EXPECT_EQ(joined(sublayers[0]), headers.sublayers);
  int32_t differences = 0;
  std::string first;
  std::size_t r = 1;
  for (int32_t p = 1; p <= np; ++p) {
    for (int32_t s = 1; s <= n; ++s, ++r) {
      const Row& row = sublayers[r];
      const Sublayer& sub = data.sublayers[s];
      const bool same =
          row.size() == 8 && row[0] == std::to_string(p) && row[1] == std::to_string(s) &&
          sameFloat(row[2], sub.centerDepth) && sameFloat(row[3], sub.thickness) &&
          sameFloat(row[4], sub.overburdenPressure) && sameFloat(row[5], sub.initialStrain) &&
          sameFloat(row[6], data.averageStress[p][s]) &&
          sameFloat(row[7], data.sublayerSettlement[p][s]);
      if (!same && differences++ == 0) {
        first =
            "point " + std::to_string(p) + ", sublayer " + std::to_string(s) + ": " + joined(row);
      }
    }
  }
  EXPECT_EQ(differences, 0) << "first: " << first;
}

INSTANTIATE_TEST_SUITE_P(Decks, ResultsCsvOfDeck, ::testing::ValuesIn(exportDecks()),
                         [](const auto& param) { return testName(param.param); });

TEST(ResultsCsvOddValues, NonFiniteValuesAreNamed) {
  const auto run = settledRun(FSA_EXAMPLES "/warehouse-us/deck.dat");
  ASSERT_NE(run, nullptr);
  const auto data = withNonFiniteValues(*run->data);

  const std::vector<Row> points = rowsOf(pointsCsv(*data));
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
}

TEST(ResultsCsvWrite, AFileThatCannotBeWrittenEndsTheRun) {
  const auto run = settledRun(FSA_TEST_DATA "/golden/no-points/deck.dat");
  ASSERT_NE(run, nullptr);
  ScratchDirectory scratch;
  const std::filesystem::path missing = scratch.path() / "missing" / "site-sublayers.csv";
  try {
    writeResultsCsv(*run->data, scratch.path() / "site-points.csv", missing);
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    EXPECT_EQ(end.message, "cannot write " + missing.string() + ": No such file or directory");
  }
  // The points file was written before the sublayers file failed.
  EXPECT_TRUE(scratch.exists("site-points.csv"));
}

}  // namespace
}  // namespace fsa
