// fsa fit as an engineer runs it: the files it writes, the fitted deck and
// time file that reproduce the fit, and the faults it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "run/program_runner.hpp"
#include "support/fixture_decks.hpp"

namespace fsa {
namespace {

using testing_support::fields;
using testing_support::lines;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDirectory;
using testing_support::snapshot;
namespace fs = std::filesystem;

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

/// The fit file of writeFit with its deck, time file and readings named
/// otherwise.
std::string fitNaming(const std::string& deck, const std::string& time,
                      const std::string& readings) {
  return "deck = \"" + deck + "\"\ntime = \"" + time + "\"\nreadings = \"" + readings +
         "\"\nvary = [\"curve.2.strain_factor\", \"time.layer.2.cv\"]\nsamples = 10\n";
}

// The fit's pictures are named after its plates, STEM-fit-P and
// STEM-asaoka-P; every earlier one in the folder goes before the new ones
// are written. An input of the fit by such a name, however it is reached,
// is refused before anything runs, and nothing in the folder changes.
TEST(FitCommand, AnInputNamedLikeOneOfItsPicturesIsRefusedBeforeAnythingRuns) {
  struct Case {
    std::string name;
    std::string inputAs;  ///< the readings' name, or the deck's for a deck case
    bool deck;            ///< the deck rather than the readings
    std::string link;     ///< where inputAs is a symlink (or with "=", a hard link) to, if any
    std::vector<std::string> arguments;
    std::string message;
    bool plateZero = false;  ///< the deck's first point, and its readings, numbered 0
  };
  const std::string head = "fsa: the readings ";
  const std::string tail = "; nothing was run\n";
  const std::vector<Case> cases = {
      {"beside the fit file",
       "fit-fit-1.svg",
       false,
       "",
       {"fit", "fit.toml", "-o", "."},
       head + "fit-fit-1.svg would be overwritten by a picture of fit fit in ." + tail},
      {"a plate without readings, whose earlier picture goes",
       "fit-fit-2.svg",
       false,
       "",
       {"fit", "fit.toml"},
       head + "fit-fit-2.svg would be overwritten by a picture of fit fit in ." + tail},
      {"Asaoka's picture, through a folder yet to be made and left again",
       "fit-asaoka-3.png",
       false,
       "",
       {"fit", "fit.toml", "-o", "./x/../"},
       head + "fit-asaoka-3.png would be overwritten by a picture of fit fit in ./x/../" + tail},
      {"an absolute output folder",
       "fit-fit-1.png",
       false,
       "",
       {"fit", "fit.toml", "-o", "ABSOLUTE"},
       head + "fit-fit-1.png would be overwritten by a picture of fit fit in ABSOLUTE" + tail},
      {"an output folder that is a symlink to the inputs' folder",
       "fit-fit-1.svg",
       false,
       "",
       {"fit", "fit.toml", "-o", "here"},
       head + "fit-fit-1.svg would be overwritten by a picture of fit fit in here" + tail},
      {"a deck that is a symlink to a picture in the output folder",
       "deck.dat",
       true,
       "o/fit-fit-1.svg",
       {"fit", "fit.toml", "-o", "o"},
       "fsa: deck deck.dat would be overwritten by a picture of fit fit in o" + tail},
      {"readings that are a hard link to an earlier picture",
       "plates.csv",
       false,
       "=o/fit-asaoka-12.svg",
       {"fit", "fit.toml", "-o", "o"},
       head + "plates.csv would be overwritten by a picture of fit fit in o" + tail},
      {"a plate numbered 0",
       "fit-fit-0.svg",
       false,
       "",
       {"fit", "fit.toml"},
       head + "fit-fit-0.svg would be overwritten by a picture of fit fit in ." + tail,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    writeFit(dir);
    fs::create_directories(dir.path() / "o");
    fs::create_directory_symlink(".", dir.path() / "here");
    if (c.plateZero) {
      dir.write("deck.dat", testing_support::replaced(dir.read("deck.dat"), "\n1  50.0  30.0 1\n",
                                                      "\n0  50.0  30.0 1\n"));
      std::string plates;
      for (const std::string& row : lines(dir.read("plates.csv"))) {
        plates += (row.starts_with("1,") ? "0" + row.substr(1) : row) + "\n";
      }
      dir.write("plates.csv", plates);
    }
    const std::string original = c.deck ? "deck.dat" : "plates.csv";
    const std::string bytes = dir.read(original);
    fs::remove(dir.path() / original);
    if (c.link.empty()) {
      dir.write(c.inputAs, bytes);
    } else if (c.link.front() == '=') {
      dir.write(c.link.substr(1), bytes);
      fs::create_hard_link(dir.path() / c.link.substr(1), dir.path() / c.inputAs);
    } else {
      dir.write(c.link, bytes);
      fs::create_symlink(c.link, dir.path() / c.inputAs);
    }
    dir.write("fit.toml", fitNaming(c.deck ? c.inputAs : "deck.dat", "time.toml",
                                    c.deck ? "plates.csv" : c.inputAs));
    std::vector<std::string> arguments = c.arguments;
    std::string message = c.message;
    for (std::string* text : {&arguments.back(), &message}) {
      if (const std::size_t at = text->find("ABSOLUTE"); at != std::string::npos) {
        text->replace(at, 8, dir.path().string());
      }
    }
    const auto before = snapshot(dir.path());
    const auto run = runProgram(dir.path(), arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, message);
    EXPECT_EQ(snapshot(dir.path()), before) << "a refused fit touches nothing";
    EXPECT_EQ(dir.read(c.inputAs), bytes);
  }
}

// Fits whose deck, time file or readings are named like what a fit writes
// (its JSON, CSV and pictures, and names beside them it does not write),
// reached by their own name, through ./x/../, by an absolute name, a
// symlink or a hard link, with the outputs in their folder or another: each
// either runs or is refused, and no input ever loses its bytes.
TEST(FitCommand, RandomNamesLikeItsOutputsNeverCostAnInput) {
  const std::vector<std::string> names = {
      "fit-fit.json",     "fit-fit.csv",   "fit-fit-1.svg",    "fit-fit-2.png",
      "fit-asaoka-3.svg", "fit-fit-4.png", "fit-asaoka-5.png", "fit-asaoka-17.svg",
      "fit-fit-01.svg",   "fit-fit-x.png", "fit-fit-1.pdf",    "fits-fit-1.svg"};
  const std::vector<std::string> inputs = {"deck.dat", "time.toml", "plates.csv"};
  std::mt19937 random(37);
  const auto pick = [&random](const std::vector<std::string>& list) {
    return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
  };
  int refused = 0;
  int ran = 0;
  for (int trial = 0; trial < 24; ++trial) {
    ScratchDirectory dir;
    writeFit(dir);
    const std::string absolute = dir.path().string();
    for (const char* folder : {"o", "x"}) fs::create_directories(dir.path() / folder);
    fs::create_directory_symlink(".", dir.path() / "here");
    fs::create_directory_symlink("o", dir.path() / "there");
    // One input moved to a name like an output's, in the fit file's folder
    // or in o, and how the fit file reaches it.
    const std::string input = pick(inputs);
    const std::string folder = pick({".", "o"});
    const std::string name = folder + "/" + pick(names);
    const std::string bytes = dir.read(input);
    fs::remove(dir.path() / input);
    dir.write(name, bytes);
    const std::vector<std::string> ways = {
        name,
        "./x/../" + name,
        absolute + "/" + name,
        (folder == "." ? "here/" : "there/") + name.substr(folder.size() + 1),
        "symlink",
        "hard link"};
    const std::string way = pick(ways);
    std::map<std::string, std::string> given = {
        {"deck.dat", "deck.dat"}, {"time.toml", "time.toml"}, {"plates.csv", "plates.csv"}};
    if (way == "symlink") {
      fs::create_symlink(name, dir.path() / input);
    } else if (way == "hard link") {
      fs::create_hard_link(dir.path() / name, dir.path() / input);
    } else {
      given[input] = way;
    }
    dir.write("fit.toml", fitNaming(given["deck.dat"], given["time.toml"], given["plates.csv"]));
    const std::string out =
        pick({".", "o", "./x/../o", absolute, absolute + "/o", "here", "there", "./x/../"});
    SCOPED_TRACE("trial " + std::to_string(trial) + ": " + input + " as " + name + " by " + way +
                 ", -o " + out);
    const auto before = snapshot(dir.path());
    const auto run = runProgram(dir.path(), {"fit", "fit.toml", "-q", "-o", out});
    if (run.status == 0) {
      ++ran;
    } else {
      ++refused;
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
      EXPECT_TRUE(run.err.starts_with("fsa: ")) << run.err;
      EXPECT_NE(run.err.find("would be overwritten"), std::string::npos) << run.err;
      EXPECT_EQ(snapshot(dir.path()), before) << "a refused fit touches nothing";
    }
    EXPECT_EQ(dir.read(name), bytes) << "the input keeps its bytes";
    EXPECT_EQ(readFile(dir.path() / given[input]), bytes) << "and its name";
  }
  // The draws met both ends.
  EXPECT_GT(refused, 0);
  EXPECT_GT(ran, 0);
}

}  // namespace
}  // namespace fsa
