// fsa fit as an engineer runs it: the files it writes, the fitted deck and
// time file that reproduce the fit, and the faults it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "run/program_runner.hpp"
#include "support/fixture_decks.hpp"

namespace fsa {
namespace {

using testing_support::expectRanOrRefusedUntouched;
using testing_support::fields;
using testing_support::lines;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDirectory;
using testing_support::snapshot;
namespace fs = std::filesystem;

// The slash at the end is needed, as file names are appended to this directly.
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

TEST(FitCommand, ASlippedReadingWritesTheFitWithoutWhatCannotBeMade) {
  // Plate 4 read once as 1e15 in: the fit cannot follow it, and its
  // standard errors come out near 1e12. With the cv fitted no sample of
  // the fitted values runs: the fit's files stand without predictions, and
  // the run ends as a data condition. With the strain factors alone a few
  // samples (strain factors drawn as 0) still run.
  struct Case {
    std::string name;
    std::string vary;
    std::string predict;
    int status;
    std::string refusal;  ///< the first sample's, where none runs
  };
  const std::vector<Case> cases = {
      {"cv fitted, a prediction time", "\"curve.2.strain_factor\", \"time.layer.2.cv\"",
       "predict = [400]\n", 1, "the value drawn for time.layer.2.cv is beyond single precision"},
      {"cv fitted, no prediction time", "\"time.layer.2.cv\"", "", 1,
       "time.layer.2.cv: cv must be at least 1e-10, not 0"},
      {"strain factors only", "\"curve.2.strain_factor\", \"curve.3.strain_factor\"",
       "predict = [400]\n", 0, ""},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    writeFit(dir);
    dir.write("plates.csv", readFile(kWarehouse + "plates.csv") + "4,1000,1e15\n");
    dir.write("fit.toml",
              "deck = \"deck.dat\"\ntime = \"time.toml\"\nreadings = \"plates.csv\"\n"
              "vary = [" +
                  c.vary + "]\nfrom = 14\nsamples = 20\n" + c.predict);
    const auto run = runProgram(dir.path(), {"fit", "fit.toml", "-o", "out"});
    EXPECT_EQ(run.status, c.status) << c.name << "\n" << run.err;
    const std::vector<std::string> console = lines(run.err);
    ASSERT_FALSE(console.empty()) << c.name;
    EXPECT_EQ(console.front(), "fit fit.toml: " + std::to_string(c.vary.size() > 20 ? 2 : 1) +
                                   " items to 165 readings of deck deck.dat; files in out")
        << c.name;
    if (c.status == 0) {
      EXPECT_EQ(console.size(), 1u) << c.name;
    } else {
      ASSERT_EQ(console.size(), 2u) << c.name;
      EXPECT_EQ(console[1],
                "fsa: fit.toml: the predictions could not be made: none of the 20 samples of the "
                "fitted values ran (sample 1: " +
                    c.refusal + "); the fitted values stand without them (see their intervals)")
          << c.name;
    }
    // Every file written, none with a number that is not one.
    const std::string json = dir.read("out/fit-fit.json");
    const std::string csv = dir.read("out/fit-fit.csv");
    for (const std::string* text : {&json, &csv}) {
      for (const char* word : {"NaN", "nan", "inf"}) {
        EXPECT_EQ(text->find(word), std::string::npos) << c.name << ": " << word;
      }
    }
    for (const char* picture : {"out/fit-fit-4.svg", "out/fit-fit-4.png"}) {
      EXPECT_TRUE(dir.exists(picture)) << c.name << ": " << picture;
    }
    EXPECT_EQ(csv.find("\nprediction,") == std::string::npos, c.status == 1) << c.name;
    EXPECT_EQ(json.find("\"notMade\": \"none of the 20 samples") != std::string::npos,
              c.status == 1)
        << c.name;
    const std::string command = "/usr/bin/python3 " FSA_TEST_DATA
                                "/../fit/validate_fit_json.py " FSA_DOCS "/fit.schema.json " +
                                (dir.path() / "out/fit-fit.json").string();
    EXPECT_EQ(std::system(command.c_str()), 0) << c.name;

    // The table's columns hold the reading of 1e15 and its rate: the
    // plates' rows of one length, their values apart.
    const std::vector<std::string> table = lines(run.out);
    std::size_t heading = 0;
    while (heading < table.size() && !table[heading].starts_with("point ")) ++heading;
    ASSERT_EQ(table.size(), heading + 5) << c.name << "\n" << run.out;
    for (std::size_t r = heading + 1; r < table.size(); ++r) {
      EXPECT_EQ(table[r].size(), table[heading + 1].size()) << c.name << "\n" << run.out;
      std::vector<std::string> values;
      std::istringstream row(table[r]);
      for (std::string value; row >> value;) values.push_back(value);
      EXPECT_EQ(values.size(), 9u) << c.name << ": " << table[r];  // "99.8 %" is two
    }
    EXPECT_NE(run.out.find("unbounded"), std::string::npos) << c.name << "\n" << run.out;
    EXPECT_EQ(run.out.find("inf"), std::string::npos) << c.name << "\n" << run.out;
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

// A time file or readings that cannot be read are refused at their key in
// the fit file, with the reason `--time` gives; a pipe is not waited on.
TEST(FitCommand, NamesWhyATimeFileOrReadingsCannotBeRead) {
  struct Case {
    std::string key;   ///< time or readings
    std::string name;  ///< what the fit file names
    std::string message;
  };
  const std::vector<Case> cases = {
      {"readings", "nothere.csv",
       "fsa: fit.toml:3:12: cannot open nothere.csv: No such file or directory (readings)\n"},
      {"readings", "folder", "fsa: fit.toml:3:12: cannot open folder: Is a directory (readings)\n"},
      {"readings", "pipe.csv",
       "fsa: fit.toml:3:12: cannot read pipe.csv: not a regular file (a device, pipe or socket) "
       "(readings)\n"},
      {"readings", "/dev/null",
       "fsa: fit.toml:3:12: cannot read /dev/null: not a regular file (a device, pipe or socket) "
       "(readings)\n"},
      {"time", "nothere.toml",
       "fsa: fit.toml:2:8: cannot open nothere.toml: No such file or directory (time)\n"},
      {"time", "folder", "fsa: fit.toml:2:8: cannot open folder: Is a directory (time)\n"},
      {"time", "pipe.csv",
       "fsa: fit.toml:2:8: cannot read pipe.csv: not a regular file (a device, pipe or socket) "
       "(time)\n"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    writeFit(dir);
    std::filesystem::create_directory(dir.path() / "folder");
    ASSERT_EQ(::mkfifo((dir.path() / "pipe.csv").c_str(), 0600), 0);
    const bool time = c.key == "time";
    dir.write("fit.toml", "deck = \"deck.dat\"\ntime = \"" + (time ? c.name : "time.toml") +
                              "\"\nreadings = \"" + (time ? "plates.csv" : c.name) +
                              "\"\nvary = [\"curve.2.strain_factor\"]\n");
    const auto run = runProgram(dir.path(), {"fit", "fit.toml", "-o", "out"});
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.err, c.message) << c.name;
    EXPECT_FALSE(dir.exists("out")) << c.name;
    // The reason is the one a run given the same name as its time file states.
    const auto direct = runProgram(dir.path(), {"deck.dat", "--time", c.name, "-o", "out"});
    const std::string reason = c.message.substr(c.message.find("cannot "));
    EXPECT_EQ(direct.err, "fsa: " + reason.substr(0, reason.rfind(" (")) + "\n") << c.name;
  }
  // Readings saved as "CSV UTF-8" begin with a byte-order mark, and fit.
  ScratchDirectory dir;
  writeFit(dir);
  const std::string plates = dir.read("plates.csv");
  const auto plain = runProgram(dir.path(), {"fit", "fit.toml", "-o", "plain"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  dir.write("plates.csv", "\xEF\xBB\xBF" + plates);
  const auto marked = runProgram(dir.path(), {"fit", "fit.toml", "-o", "marked"});
  ASSERT_EQ(marked.status, 0) << marked.err;
  EXPECT_EQ(marked.out, plain.out);
  EXPECT_EQ(dir.read("marked/fit-fit.json"), dir.read("plain/fit-fit.json"));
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
    expectRanOrRefusedUntouched(dir.path(), {"fit", "fit.toml", "-q", "-o", out}, "fit", ran,
                                refused);
    EXPECT_EQ(dir.read(name), bytes) << "the input keeps its bytes";
    EXPECT_EQ(readFile(dir.path() / given[input]), bytes) << "and its name";
  }
  // The draws met both ends.
  EXPECT_GT(refused, 0);
  EXPECT_GT(ran, 0);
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

}  // namespace

}  // namespace fsa
