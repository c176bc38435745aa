// fsa fit as an engineer runs it: the files it writes, the fitted deck and
// time file that reproduce the fit, and the faults it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "run/program_runner.hpp"

namespace fsa {
namespace {

using testing_support::fields;
using testing_support::lines;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDirectory;

const std::string kWarehouse = std::string(FSA_EXAMPLES) + "/warehouse-us/";

/// The warehouse deck with its surcharge time file and its plates, and a
/// fit of the soft clay's curve and cv.
void writeFit(const ScratchDirectory& dir, const std::string& extra = "") {
  dir.write("deck.dat", readFile(kWarehouse + "deck.dat"));
  dir.write("time.toml",
            "# the surcharge on the pad\n" + readFile(kWarehouse + "time-surcharge.toml"));
  dir.write("plates.csv", readFile(kWarehouse + "plates.csv"));
  dir.write("fit.toml",
            "deck = \"deck.dat\"\ntime = \"time.toml\"\nreadings = \"plates.csv\"\n"
            "vary = [\"curve.2.strain_factor\", \"time.layer.2.cv\", \"curve.3.strain_factor\"]\n"
            "from = 14\nsamples = 10\n" +
                extra);
}

TEST(FitCommand, TheFittedDeckAndTimeFileRunToTheFittedSettlement) {
  ScratchDirectory dir;
  writeFit(dir);
  const auto fit = runProgram(dir.path(), {"fit", "fit.toml", "-q"});
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_TRUE(fit.out.empty());
  const auto written = runProgram(dir.path(), {"fit", "--write-deck", "w", "fit.toml"});
  ASSERT_EQ(written.status, 0) << written.err;
  EXPECT_EQ(written.err,
            "wrote w/fit-fitted.dat and w/fit-fitted.toml, the fitted deck and time file\n");
  const auto run = runProgram(dir.path(), {"w/fit-fitted.dat", "--time", "w/fit-fitted.toml",
                                           "--csv", "csv", "-o", "out", "-q"});
  ASSERT_EQ(run.status, 0) << run.err;

  // Every reading's fitted settlement, byte for byte, in the run's time CSV.
  const std::vector<std::string> timeRows = lines(dir.read("csv/fit-fitted-time.csv"));
  const std::vector<std::string> header = fields(timeRows[0]);
  std::map<std::string, std::vector<std::string>> byTime;
  for (std::size_t r = 1; r < timeRows.size(); ++r) {
    const std::vector<std::string> row = fields(timeRows[r]);
    byTime[row[0]] = row;
  }
  const std::vector<std::string> fitRows = lines(dir.read("fit-fit.csv"));
  ASSERT_EQ(fitRows.size(), 169u);
  for (std::size_t r = 1; r < fitRows.size(); ++r) {
    std::vector<std::string> reading = fields(fitRows[r]);
    ASSERT_EQ(reading[0], "reading");
    reading.erase(reading.begin());
    const std::string column = "position " + reading[0] + " point " + reading[0] + " (in)";
    std::size_t c = 0;
    while (c < header.size() && header[c] != column) ++c;
    ASSERT_LT(c, header.size()) << column;
    ASSERT_TRUE(byTime.count(reading[1])) << reading[1];
    EXPECT_EQ(byTime[reading[1]][c], reading[3]) << fitRows[r];
  }
  // The written time file keeps the original's other bytes.
  const std::string time = dir.read("w/fit-fitted.toml");
  EXPECT_NE(time.find("# the surcharge on the pad\n"), std::string::npos);
  EXPECT_EQ(time.find("cv = 0.08\n"), std::string::npos);
  EXPECT_NE(time.find("cv = 0.45\n"), std::string::npos);

  // A written deck is not replaced.
  const auto again = runProgram(dir.path(), {"fit", "fit.toml", "--write-deck", "w"});
  EXPECT_EQ(again.status, 2);
}

TEST(FitCommand, WritesItsDocumentToTheSchema) {
  ScratchDirectory dir;
  writeFit(dir, "asaoka_interval = 28\nasaoka_drainage_path = 3\npredict = [400, 3650]\n");
  const auto fit = runProgram(dir.path(), {"fit", "fit.toml", "-o", "out"});
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_NE(fit.out.find("curve.2.strain_factor"), std::string::npos);
  EXPECT_EQ(fit.err, "fit fit.toml: 3 items to 164 readings of deck deck.dat; files in out\n");
  // The same fit with an item no reading decides: named, and still valid.
  // One plate is enough to tell the curve no plate feels.
  std::string plate = "point,time,settlement\n";
  for (const std::string& row : lines(readFile(kWarehouse + "plates.csv"))) {
    if (row.starts_with("3,")) plate += row + "\n";
  }
  dir.write("plate-3.csv", plate);
  dir.write("unused.toml",
            "deck = \"unused.dat\"\ntime = \"time.toml\"\nreadings = \"plate-3.csv\"\n"
            "vary = [\"curve.5.strain_factor\", \"curve.2.strain_factor\"]\n"
            "samples = 10\n");
  dir.write("unused.dat", readFile(std::string(FSA_TEST_DATA) + "/fit/unused-curve.dat"));
  const auto unused = runProgram(dir.path(), {"fit", "unused.toml", "-o", "out"});
  ASSERT_EQ(unused.status, 0) << unused.err;
  EXPECT_NE(unused.out.find("curve.5.strain_factor             1.0          1.0  not identifiable"),
            std::string::npos)
      << unused.out;
  const std::string command = "/usr/bin/python3 " FSA_TEST_DATA
                              "/../fit/validate_fit_json.py " FSA_DOCS "/fit.schema.json " +
                              (dir.path() / "out/fit-fit.json").string() + " " +
                              (dir.path() / "out/unused-fit.json").string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(FitCommand, DerivativeStepsAtTheModelsLimitsRunOrEndWithOneLine) {
  // One item of the pad's timing fitted with the surcharge time file, its
  // [area.4] and [area.5] tables opened by `pad` and `silo`: the step of a
  // start at 0 must not go below 0, nor past a bound nearer than the step;
  // a removal that cannot move alone (one removal time for every load) is
  // refused at the item. Never a crash, nor the solver's own log lines.
  struct Case {
    std::string name;
    std::string pad;
    std::string silo;
    std::string item;
    std::string bounds;
    int status;
    std::string err;
  };
  const std::string ran = "fit fit.toml: 1 items to 168 readings of deck deck.dat; files in .\n";
  const std::vector<Case> cases = {
      {"a start at 0", "start = 0\n", "", "time.area.4.start", "", 0, ran},
      {"a start at 0 with an upper bound below the step", "start = 0\n", "", "time.area.4.start",
       "[bounds.\"time.area.4.start\"]\nupper = 5e-5\n", 0, ran},
      {"a start at its lower bound", "start = 20\n", "", "time.area.4.start",
       "[bounds.\"time.area.4.start\"]\nlower = 20\n", 0, ran},
      {"a removal only the silo's may set", "", "removed = 400\n", "time.area.4.removed", "", 2,
       "fsa: fit.toml:4:9: the model does not run at time.area.4.removed = 399.96, a step of the "
       "fit's derivative from 400: a time file takes one removal time: removed = 400 in [area.5], "
       "but 399.96 in an earlier table (vary)\n"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    writeFit(dir);
    std::string time = readFile(kWarehouse + "time-surcharge.toml");
    time.replace(time.find("[area.4]\n"), 9, "[area.4]\n" + c.pad);
    time.replace(time.find("[area.5]\n"), 9, "[area.5]\n" + c.silo);
    dir.write("time.toml", time);
    dir.write("fit.toml",
              "deck = \"deck.dat\"\ntime = \"time.toml\"\nreadings = \"plates.csv\"\n"
              "vary = [\"" +
                  c.item + "\"]\nsamples = 10\n" + c.bounds);
    const auto run = runProgram(dir.path(), {"fit", "fit.toml", "-q"});
    EXPECT_EQ(run.status, c.status) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(dir.exists("fit-fit.json"), c.status == 0) << c.name;
  }
}

TEST(FitCommand, AnAsaokaIntervalTooFineForThePlatesIsRefusedAtItsKey) {
  // Point 1 is read from day 7 to day 294: at most 10000 intervals of
  // 0.0287 days. The least interval taken is named as a float that reads
  // back to no less; a shorter one is refused before anything runs.
  struct Case {
    std::string interval;
    int status;
  };
  const std::vector<Case> cases = {
      {"0.0287", 2}, {"1e-07", 2}, {"1e-30", 2}, {"0.028700002", 0}, {"28", 0}};
  for (const Case& c : cases) {
    ScratchDirectory dir;
    writeFit(dir, "asaoka_interval = " + c.interval + "\n");
    const auto run = runProgram(dir.path(), {"fit", "fit.toml", "-q"});
    EXPECT_EQ(run.status, c.status) << c.interval;
    if (c.status == 0) {
      EXPECT_EQ(run.err, "fit fit.toml: 3 items to 164 readings of deck deck.dat; files in .\n")
          << c.interval;
      EXPECT_TRUE(dir.exists("fit-fit.json")) << c.interval;
    } else {
      EXPECT_EQ(run.err, "fsa: fit.toml:7:19: asaoka_interval = " + c.interval +
                             " cuts point 1's readings (7 to 294) into more than 10000 intervals, "
                             "the most Asaoka's construction takes: make it 0.028700002 or more "
                             "(asaoka_interval)\n")
          << c.interval;
      EXPECT_FALSE(dir.exists("fit-fit.json")) << c.interval;
    }
  }
}

TEST(FitCommand, FaultsEndWithOneLocatedLine) {
  struct Case {
    std::string name;
    std::vector<std::string> arguments;
    std::string fitExtra;
    std::string plates;  ///< replaces plates.csv where given
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a point the deck lacks",
       {"fit", "fit.toml"},
       "",
       "point,time,settlement\n1,7,0.1\n9,7,0.1\n",
       "fsa: plates.csv:3:1: point 9 is not in the deck (no settlement point has that number) "
       "(point)\n"},
      {"an item the deck lacks",
       {"fit", "bad.toml"},
       "",
       "",
       "fsa: bad.toml:4:9: curve 7 is not in the deck (it has 4 compressibility curves) (vary)\n"},
      {"an output in an input's place", {"fit", "fit.toml", "-o", "."}, "", "", ""},
      {"more than 200 times for a deck",
       {"fit", "fit.toml", "--write-deck", "w"},
       "",
       "many",
       "fsa: --write-deck: the readings are at 201 times, and a time file lists at most 200; "
       "nothing was written\n"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    writeFit(dir, c.fitExtra);
    dir.write("bad.toml",
              "deck = \"deck.dat\"\ntime = \"time.toml\"\nreadings = \"plates.csv\"\n"
              "vary = [\"curve.7.strain_factor\"]\n");
    if (c.plates == "many") {
      std::string plates = "point,time,settlement\n";
      for (int day = 1; day <= 201; ++day) plates += "1," + std::to_string(day) + ",0.5\n";
      dir.write("plates.csv", plates);
    } else if (!c.plates.empty()) {
      dir.write("plates.csv", c.plates);
    }
    if (c.message.empty()) {
      // The readings named as the fit's own CSV would be overwritten.
      dir.write("fit-fit.csv", readFile(kWarehouse + "plates.csv"));
      dir.write("fit.toml",
                "deck = \"deck.dat\"\ntime = \"time.toml\"\nreadings = \"fit-fit.csv\"\n"
                "vary = [\"curve.2.strain_factor\"]\n");
    }
    const auto run = runProgram(dir.path(), c.arguments);
    EXPECT_EQ(run.status, 2) << c.name;
    const std::string expected =
        c.message.empty() ? "fsa: the readings fit-fit.csv would be overwritten by ./fit-fit.csv; "
                            "nothing was run\n"
                          : c.message;
    EXPECT_EQ(run.err, expected) << c.name;
  }
}

}  // namespace
}  // namespace fsa
