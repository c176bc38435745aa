// `--time FILE` from the command line: what it adds, what it leaves as it
// was, and how a bad time file or a deck that does not fit it ends.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "run/program_runner.hpp"
#include "support/fixture_decks.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::fields;
using testing_support::kSmallDeck;
using testing_support::lines;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDirectory;
using testing_support::snapshot;

/// kSmallDeck's one layer as a consolidating clay drained at its top.
const std::string kSmallTime =
    "[layer.1]\n"
    "cv = 0.5\n"
    "bottom = \"impermeable\"\n";

TEST(TimeOption, AddsItsOutputsAndLeavesTheRunFilesAsTheyAre) {
  ScratchDirectory dir;
  const fs::path example = fs::path(FSA_EXAMPLES) / "warehouse-us";
  fs::copy(example / "deck.dat", dir.path() / "site.dat");
  fs::copy(example / "time.toml", dir.path() / "site-time.toml");
  auto plain = runProgram(dir.path(), {"site.dat"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::vector<std::string> before;
  for (const char* suffix : {"-report.txt", "-results.txt", "-progress.txt"}) {
    before.push_back(dir.read(std::string("site") + suffix));
  }

  auto timed = runProgram(dir.path(), {"site.dat", "--time", "site-time.toml", "--plots", "out",
                                       "--csv", "out", "--json", "out", "--grid", "11"});
  ASSERT_EQ(timed.status, 0) << timed.err;
  std::size_t k = 0;
  for (const char* suffix : {"-report.txt", "-results.txt", "-progress.txt"}) {
    EXPECT_EQ(dir.read(std::string("site") + suffix), before[k++]) << suffix;
  }
  // The console gains one line, the headline of the settlement with time,
  // and nothing else.
  ASSERT_EQ(timed.err.rfind(plain.err, 0), 0u) << timed.err;
  const std::string added = timed.err.substr(plain.err.size());
  EXPECT_TRUE(std::regex_match(
      added,
      std::regex("site\\.dat: largest settlement at point [0-9]+ \\([0-9]+\\.[0-9]{2} in\\): "
                 "t50 [0-9.]+ days, t90 [0-9.]+ days; slowest of the points settling at "
                 "least [0-9]+\\.[0-9]{2} in: t90 [0-9.]+ days at point [0-9]+\n")))
      << added;
  for (const char* made : {"out/site-time.svg", "out/site-time.png", "out/site-time.csv"}) {
    EXPECT_TRUE(dir.exists(made)) << made;
  }

  // The CSV holds the JSON's times and settlements, one row per time.
  const std::vector<std::string> rows = lines(dir.read("out/site-time.csv"));
  const std::string json = dir.read("out/site.json");
  ASSERT_NE(json.find("\n  \"time\": {"), std::string::npos);
  ASSERT_GE(rows.size(), 2u);
  const std::vector<std::string> header = fields(rows[0]);
  ASSERT_EQ(header.size(), 1u + 3u * 6u) << "the time, and three columns for each of 6 points";
  EXPECT_EQ(header[0], "time (days)");
  EXPECT_EQ(header[1], "position 1 point 1 (in)");
  EXPECT_EQ(header[2], "position 1 point 1 primary (in)");
  EXPECT_EQ(header[3], "position 1 point 1 secondary (in)");
  EXPECT_EQ(header[4], "position 2 point 2 (in)");
  EXPECT_EQ(rows.size(), 41u) << "the example gives no times: 40 chosen ones and the header";
  const std::vector<std::string> last = fields(rows.back());
  ASSERT_EQ(last.size(), header.size());
  EXPECT_NE(json.find(last[0]), std::string::npos) << last[0];
  // Late on, the clays creep: each point's settlement is its primary and
  // its secondary compression, and the secondary is not nothing.
  for (std::size_t column = 1; column < last.size(); column += 3) {
    const double total = std::stod(last[column]);
    const double primary = std::stod(last[column + 1]);
    const double secondary = std::stod(last[column + 2]);
    EXPECT_NEAR(total, primary + secondary, 2e-7 * std::fabs(total)) << header[column];
    EXPECT_GT(secondary, 0.0) << header[column];
  }
}

// The embankment under drains: the points inside its footprint (1, 2 and
// 5) are drained, the two beyond the toe are not; the points' CSV and the
// JSON say so, and the drained points reach 90 % far sooner.
TEST(TimeOption, DrainsAreNamedOnThePointsTheyActOn) {
  ScratchDirectory dir;
  const fs::path example = fs::path(FSA_EXAMPLES) / "embankment-us";
  fs::copy(example / "deck.dat", dir.path() / "road.dat");
  fs::copy(example / "time-drains.toml", dir.path() / "t.toml");
  auto run = runProgram(dir.path(), {"-q", "road.dat", "--time", "t.toml", "--csv", "out", "--json",
                                     "out", "--html", "out"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> rows = lines(dir.read("out/road-time-points.csv"));
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0],
            "position,point number,drains,final primary settlement (in),t50 (days),t90 (days),"
            "settlement at removal (in),residual after removal (in),surcharge could come off "
            "(days),surcharge counts");
  const char* drains[] = {"pvd", "pvd", "", "", "pvd"};
  for (std::size_t p = 1; p <= 5; ++p) {
    const std::vector<std::string> row = fields(rows[p]);
    ASSERT_EQ(row.size(), 10u) << rows[p];
    EXPECT_EQ(row[0], std::to_string(p));
    EXPECT_EQ(row[2], drains[p - 1]) << rows[p];
  }
  EXPECT_GT(std::stod(fields(rows[3])[5]), 2.0 * std::stod(fields(rows[1])[5]))
      << "t90 beyond the toe, and under the drains";

  const std::string json = dir.read("out/road.json");
  EXPECT_NE(json.find("\"drains\": [\n"), std::string::npos);
  EXPECT_NE(json.find("\"name\": \"pvd\""), std::string::npos);
  EXPECT_NE(json.find("\"drains\": \"pvd\""), std::string::npos);
  EXPECT_NE(json.find("\"drains\": null"), std::string::npos);
  EXPECT_NE(json.find("\"ch\": 0.6"), std::string::npos);
  // The page's time section names the drains and their points.
  const std::string page = dir.read("out/road.html");
  EXPECT_NE(page.find("<li>Vertical drains pvd: 5.000 ft apart (unit cell 5.250 ft"),
            std::string::npos);
  EXPECT_NE(page.find("Under points 1, 2, 5.</li>"), std::string::npos);
}

TEST(TimeOption, ASurchargeAddsALineOnItsRemovalAndTheJsonItsFacts) {
  // The warehouse example with its stockpile pad as a surcharge.
  ScratchDirectory dir;
  const fs::path example = fs::path(FSA_EXAMPLES) / "warehouse-us";
  fs::copy(example / "deck.dat", dir.path() / "site.dat");
  dir.write("t.toml",
            "[loading]\nconstruction_time = 90\n"
            "[area.4]\nduration = 30\nremoved = 400\n"
            "[layer.1]\ndrainage = \"free\"\n"
            "[layer.2]\ncv = 0.08\nbottom = \"drained\"\n"
            "[layer.3]\ncv = 0.45\n"
            "[layer.4]\ndrainage = \"free\"\n");
  auto run =
      runProgram(dir.path(), {"-q", "site.dat", "--time", "t.toml", "--json", ".", "--html", "."});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> said = lines(run.err);
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said[said.size() - 2].rfind("site.dat: largest settlement at point ", 0), 0u)
      << run.err;
  EXPECT_TRUE(std::regex_match(
      said.back(),
      std::regex("site\\.dat: surcharge off at 400\\.0 days: residual settlement up to "
                 "[0-9]+\\.[0-9]{2} in at point [0-9]+; (it could come off at "
                 "[0-9.]+ days \\(point [0-9]+\\)|.*no point needed it)")))
      << said.back();
  const std::string json = dir.read("site.json");
  for (const char* member : {"\"removal\": 400", "\"atRemoval\": ", "\"residualAfterRemoval\": ",
                             "\"surchargeCounts\": ",
                             "\"entries\": [\n          \"area.4\"\n        ],\n        "
                             "\"temporary\": true"}) {
    EXPECT_NE(json.find(member), std::string::npos) << member;
  }
  // Each point's table on the page gains the removal's rows, and the note
  // above them says when it comes off.
  const std::string page = dir.read("site.html");
  auto count = [&page](const std::string& words) {
    std::size_t found = 0;
    for (std::size_t at = page.find(words); at != std::string::npos;
         at = page.find(words, at + 1)) {
      ++found;
    }
    return found;
  };
  const std::size_t tables = count(">Final primary (in)</th>");
  EXPECT_GE(tables, 2u);
  for (const char* row : {">At the removal (in)</th><td class=\"n\">",
                          ">Still to come after it (in)</th><td class=\"n\">",
                          ">Could have come off at (days)</th><td class=\"n\">"}) {
    EXPECT_EQ(count(row), tables) << row;
  }
  EXPECT_EQ(count("the surcharge comes off at 400.0 days"), 1u);
  EXPECT_NE(page.find("<td colspan=\"2\">Surcharge off at 400.0 days: "), std::string::npos);
}

TEST(TimeOption, LateEnoughEveryPointHasItsReportTotalExactly) {
  // Without secondary compression, at a time when every term of the series
  // has vanished, the settlement with time is the total of the report's
  // Table 7 to the last bit, so the two CSV files print the same text.
  ScratchDirectory dir;
  fs::copy(fs::path(FSA_EXAMPLES) / "bridge-pier-si" / "deck.dat", dir.path() / "pier.dat");
  dir.write("pier.toml",
            "times = [1e6]\n"
            "[loading]\nconstruction_time = 0.5\n"
            "[layer.1]\ndrainage = \"free\"\n"
            "[layer.2]\ncv = 1.2\nbottom = \"impermeable\"\n"
            "[layer.3]\ncv = 4.0\n"
            "[layer.4]\ndrainage = \"free\"\n");
  auto run = runProgram(dir.path(), {"pier.dat", "--time", "pier.toml", "--csv", "."});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> points = lines(dir.read("pier-points.csv"));
  const std::vector<std::string> times = lines(dir.read("pier-time.csv"));
  ASSERT_EQ(times.size(), 2u);
  EXPECT_EQ(fields(times[0])[0], "time (years)");
  const std::vector<std::string> late = fields(times[1]);
  ASSERT_EQ(late.size(), 1 + 3 * (points.size() - 1));
  for (std::size_t p = 1; p < points.size(); ++p) {
    // The settlement and the primary alike; no secondary compression.
    const std::size_t column = 1 + 3 * (p - 1);
    EXPECT_EQ(late[column], fields(points[p]).back()) << "point at position " << p;
    EXPECT_EQ(late[column + 1], late[column]) << "point at position " << p;
    EXPECT_EQ(late[column + 2], "0.0") << "point at position " << p;
  }
}

TEST(TimeOption, ABadTimeFileEndsTheCommandBeforeAnyDeckRuns) {
  struct Case {
    std::string timeFile;  ///< empty: the file is not there
    std::string diagnostic;
  };
  const Case cases[] = {
      {"", "fsa: cannot open t.toml: No such file or directory\n"},
      {"[layer.1]\ncv = -0.2\nbottom = \"impermeable\"\n",
       "fsa: t.toml:2:6: cv must be above 0, not -0.2 (layer.1.cv)\n"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    dir.write("a.dat", kSmallDeck);
    dir.write("b.dat", kSmallDeck);
    if (!c.timeFile.empty()) dir.write("t.toml", c.timeFile);
    const auto before = snapshot(dir.path());
    auto run = runProgram(dir.path(), {"a.dat", "b.dat", "--time", "t.toml", "--csv", "csv"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.diagnostic);
    EXPECT_EQ(snapshot(dir.path()), before) << "a refused command touches nothing";

    // A names.dat run refuses it alike.
    dir.write("names.dat", "a.dat\nreport.txt\nresults.txt\nprogress.txt\n");
    auto listed = runProgram(dir.path(), {"--time", "t.toml"});
    EXPECT_EQ(listed.status, 2);
    EXPECT_EQ(listed.err, c.diagnostic);
    EXPECT_FALSE(dir.exists("report.txt"));
  }
}

TEST(TimeOption, ADeckThatDoesNotFitTheFileEndsAfterItsRunAndTheOthersGoOn) {
  ScratchDirectory dir;
  dir.write("one.dat", kSmallDeck);
  dir.write("two.dat", testing_support::kBaseDeck);  // two layers
  dir.write("t.toml", kSmallTime);
  auto run = runProgram(dir.path(), {"-q", "one.dat", "two.dat", "--time", "t.toml", "--json",
                                     "json", "--csv", "csv"});
  EXPECT_EQ(run.status, 2);
  const std::vector<std::string> said = lines(run.err);
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said.back(), "fsa: 1 of 2 decks failed: two.dat (2)");
  // The line names the deck as well as the file: with several decks the
  // time file alone does not say which one it does not fit.
  EXPECT_EQ(said[said.size() - 2],
            "fsa: t.toml: deck two.dat has 2 layers, but the time file describes 1 layer; give "
            "one [layer.N] table for each layer of the deck; no plots, JSON or CSV written");
  // Its own three files are complete; nothing of the time outputs is left.
  EXPECT_NE(dir.read("two-report.txt").find("TABLE 7"), std::string::npos);
  EXPECT_FALSE(dir.exists("json/two.json"));
  EXPECT_FALSE(dir.exists("csv/two-time.csv"));
  EXPECT_TRUE(dir.exists("json/one.json"));
  EXPECT_TRUE(dir.exists("csv/one-time.csv"));
}

TEST(TimeOption, OutputsOfAnEarlierTimeRunGoAndTheTimeFileIsNeverOverwritten) {
  ScratchDirectory dir;
  dir.write("site.dat", kSmallDeck);
  dir.write("t.toml", kSmallTime);
  ASSERT_EQ(runProgram(dir.path(), {"site.dat", "--time", "t.toml", "--csv", "out"}).status, 0);
  ASSERT_TRUE(dir.exists("out/site-time.csv"));
  ASSERT_EQ(runProgram(dir.path(), {"site.dat", "--csv", "out"}).status, 0);
  EXPECT_FALSE(dir.exists("out/site-time.csv")) << "no time file, no settlement with time";

  dir.write("out/site-time.csv", kSmallTime);
  const auto before = snapshot(dir.path());
  auto run = runProgram(dir.path(), {"site.dat", "--time", "out/site-time.csv", "--csv", "out"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "fsa: the time file out/site-time.csv would be overwritten by out/site-time.csv, the "
            "time CSV of deck site.dat; nothing was run\n");
  EXPECT_EQ(snapshot(dir.path()), before);
}

}  // namespace
}  // namespace fsa
