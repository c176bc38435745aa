// Start-up and the ends of a run, on the built program in a scratch directory.
#include <gtest/gtest.h>

#include <string>

#include "run/program_runner.hpp"

namespace fsa {
namespace {

using testing_support::runProgram;
using testing_support::ScratchDirectory;

const std::string kStartMessage = "          EXECUTION IN PROGRESS\r\n\r\n";

/// A problem with nothing in it: it runs to the normal end.
const std::string kEmptyDeck =
    "EMPTY PROBLEM\n"
    "NO LAYERS, NO LOADS\n"
    "1\n"
    "0 0 0 0\n"
    "0\n"
    "1\n";

TEST(RunDriver, FourNamesOpenTheFilesAndRun) {
  ScratchDirectory dir;
  dir.write("names.dat", "deck.dat\nreport.txt\nresults.txt\nprogress.txt\n");
  dir.write("deck.dat", kEmptyDeck);
  auto run = runProgram(dir.path());
  EXPECT_EQ(run.status, 0);
  // The start message comes first, then the echo of the pile record.
  EXPECT_EQ(run.err, kStartMessage + "           0           1           0\r\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.read("results.txt"), "LDS\r\n           0\r\n           0\r\nEND\r\n");
  EXPECT_TRUE(dir.exists("progress.txt"));
  EXPECT_EQ(dir.read("progress.txt"), "");  // no points: nothing computed
  EXPECT_EQ(dir.read("report.txt").substr(0, 3), "\f\r\n");
}

// The shared tail of the names.dat messages. It begins in lower case because a cause ending in ";
// " is put before it, and it carries the closing newline.
const std::string kWhatNamesHolds =
    "it must hold four lines naming the input deck, the report file, the results data file and "
    "the progress file; fsa DECK runs a deck without names.dat (see fsa --help)\n";

// Both cases count as three lines: one has no fourth line, the other has a fourth without a line
// end, which is not read as a name.
TEST(RunDriver, ThreeNamesShowDataErrorsAndStopAtTheBlankName) {
  struct Case {
    std::string names;
    std::string why;
  };
  for (const Case& c :
       {Case{"deck.dat\nreport.txt\nresults.txt\n",
             "names.dat holds 3 of its 4 lines; line 4 must name the progress file; "},
        Case{"deck.dat\nreport.txt\nresults.txt\nprogress.txt",
             "names.dat holds 3 of its 4 lines; line 4 must name the progress file (line 4 has "
             "no line end, so it is not read); "}}) {
    // A new directory for each case, since files left by the first would satisfy or spoil the
    // existence checks of the second.
    ScratchDirectory dir;
    dir.write("names.dat", c.names);
    dir.write("deck.dat", kEmptyDeck);
    auto run = runProgram(dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "DATA ERRORS\r\nfsa: " + c.why + kWhatNamesHolds);
    EXPECT_TRUE(dir.exists("report.txt"));  // opened (and created) before the failure
    EXPECT_TRUE(dir.exists("results.txt"));
    EXPECT_FALSE(dir.exists("progress.txt"));
  }
}

// The order of the runs matters: the first creates names.dat, so the second finds it empty instead
// of missing and gives another cause.
TEST(RunDriver, MissingNamesFileIsCreatedEmpty) {
  ScratchDirectory dir;
  auto run = runProgram(dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "DATA ERRORS\r\nfsa: names.dat was missing, so an empty one was created; " +
                         kWhatNamesHolds);
  EXPECT_TRUE(dir.exists("names.dat"));
  EXPECT_EQ(dir.read("names.dat"), "");

  // Run again, the empty names.dat is there now; then a blank line in it.
  run = runProgram(dir.path());
  EXPECT_EQ(run.err, "DATA ERRORS\r\nfsa: names.dat is empty; " + kWhatNamesHolds);
  dir.write("names.dat", "deck.dat\n   \nresults.txt\nprogress.txt\n");
  run = runProgram(dir.path());
  // Four complete lines could be read this time, so the message comes without the DATA ERRORS line
  // that a short file gets.
  EXPECT_EQ(run.err,
            "fsa: names.dat line 2 is blank; it must name the report file; " + kWhatNamesHolds);
}

TEST(RunDriver, NamesAreCutTo255CharactersWithoutTrailingBlanks) {
  ScratchDirectory dir;
  const std::string full(255, 'r');
  dir.write("names.dat", " deck.dat   \n" + full + "XYZ\nresults.txt\t\nprogress.txt  \n");
  dir.write(" deck.dat", kEmptyDeck);  // leading blanks are part of the name
  auto run = runProgram(dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(dir.exists(full));
  EXPECT_TRUE(dir.exists("results.txt\t"));  // only blanks are trailing blanks
  EXPECT_TRUE(dir.exists("progress.txt"));
}

TEST(RunDriver, MissingDeckIsCreatedAndMeetsTheEndOfFile) {
  ScratchDirectory dir;
  dir.write("names.dat", "deck.dat\nreport.txt\nresults.txt\nprogress.txt\n");
  auto run = runProgram(dir.path());
  EXPECT_EQ(run.status, 2);
  // All four files open before the deck is read, so the start message precedes the failure.
  EXPECT_EQ(run.err, kStartMessage +
                         "fsa: deck.dat: end-of-file during read, unit 5, file deck.dat: the deck "
                         "ends while reading title line 1: expected title; the file is empty\n");
  EXPECT_TRUE(dir.exists("deck.dat"));
  EXPECT_EQ(dir.read("report.txt"), "");
}

// Opening an output does not empty it. The report receives records and loses its old text, while
// the results and progress files receive none and keep theirs.
TEST(RunDriver, OutputFilesAreCutOnlyByTheirFirstRecord) {
  ScratchDirectory dir;
  dir.write("names.dat", "deck.dat\nreport.txt\nresults.txt\nprogress.txt\n");
  dir.write("report.txt", "OLD REPORT\nWITH SEVERAL LINES\n");
  dir.write("results.txt", "OLD RESULTS\n");
  dir.write("progress.txt", "OLD PROGRESS\n");
  // A loaded area with shape 3: the report gets the error list only.
  dir.write("deck.dat",
            "T\nT\n1\n1 1 0 1\n1 5.0 120.0 1 1.0\n1 0\nSLOPE\n1.0\nAREA\n3 0 0 1 1 0 1 0.0\n");
  auto run = runProgram(dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(dir.read("report.txt"),
            "\r\n\r\n\r\n\r\n            THE SHAPE IS INCORRECT FOR THESE LOADED AREAS:\r\n\r\n"
            "          AREA\r\n1\r\n");
  EXPECT_EQ(dir.read("results.txt"), "OLD RESULTS\n");
  EXPECT_EQ(dir.read("progress.txt"), "OLD PROGRESS\n");
  EXPECT_NE(run.err.find("fsa: deck.dat:10:1: 1 loaded area fails its checks (see the report "
                         "file): 'AREA' (line 9) has shape code 3\n"),
            std::string::npos)
      << run.err;
}

TEST(RunDriver, TwoUnitsOnOneFileAreRefusedBeforeAnythingIsWritten) {
  ScratchDirectory dir;
  dir.write("deck.dat", kEmptyDeck);
  dir.write("names.dat", "deck.dat\n./deck.dat\nresults.txt\nprogress.txt\n");
  auto run = runProgram(dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "fsa: units 5 and 6 name the same file (deck.dat and ./deck.dat); nothing was "
            "written\n");
  // Had unit 6 been written, the report would have replaced the deck.
  EXPECT_EQ(dir.read("deck.dat"), kEmptyDeck);

  dir.write("names.dat", "deck.dat\nreport.txt\nout.txt\nout.txt\n");
  run = runProgram(dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "fsa: units 4 and 7 name the same file (out.txt); nothing was written\n");
}

// The rule against two units on one file does not hold for a device such as /dev/null, where
// neither output can destroy the other.
TEST(RunDriver, DevicesMayServeSeveralUnits) {
  ScratchDirectory dir;
  dir.write("deck.dat", kEmptyDeck);
  dir.write("names.dat", "deck.dat\nreport.txt\n/dev/null\n/dev/null\n");
  auto run = runProgram(dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(RunDriver, AWriteTheSystemRefusesEndsTheRun) {
  ScratchDirectory dir;
  dir.write("deck.dat", kEmptyDeck);
  // On Linux /dev/full can be opened, but each write to it fails for lack of space, so this
  // reaches the write error without filling a disk.
  dir.write("names.dat", "deck.dat\n/dev/full\nresults.txt\nprogress.txt\n");
  auto run = runProgram(dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("fsa: cannot write /dev/full (unit 6): No space left on device\n"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace fsa
