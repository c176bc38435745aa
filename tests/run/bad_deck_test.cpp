// Whatever the deck and the file list, a run ends in one of three ways: a
// complete run (0), a data-condition end with its report (1), or a one-line
// "fsa: " diagnostic (2) that leaves earlier output files as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>

#include "run/program_runner.hpp"
#include "support/fixture_decks.hpp"

namespace fsa {
namespace {

using testing_support::kBaseDeck;
using testing_support::replaced;
using testing_support::runProgram;
using testing_support::ScratchDirectory;

// One path per line, and the position decides the use: the deck comes first and is opened as unit
// 5, then the report as unit 6 and the results data as unit 4, with the progress file last. The
// FileList cases rely on this order when they swap a single entry.
const std::string kNames = "deck.dat\nreport.txt\nresults.txt\nprogress.txt\n";
// Stands in each output file before a run. The checks compare a whole file with this text, so a
// file that was emptied, extended or rewritten no longer matches.
const std::string kEarlier = "EARLIER OUTPUT\r\n";

std::string upTo(const std::string& text, const std::string& marker) {
  std::size_t at = text.find(marker);
  // Without this check substr would get npos as its length and return the whole deck, and a case
  // meant to test a cut deck would quietly run a complete one.
  if (at == std::string::npos) throw std::logic_error("fixture text not found: " + marker);
  return text.substr(0, at);
}

// Chooses which group of file checks EndsCleanly makes after a run. It is separate from the exit
// status because the two do not map one to one: status 2 goes with both untouched and reportLost,
// and status 1 with both untouched and reportOnly.
enum class Outputs {
  untouched,   ///< report, results and progress still hold the earlier output
  complete,    ///< a full report and results data file
  reportLost,  ///< the report went nowhere; results and progress are complete
  reportOnly,  ///< the report explains the end; results and progress untouched
};

// One row of the tables below, filled by position as an aggregate, so the order of the fields
// matters. The last two have defaults, which lets a case that only varies the deck stop after the
// outputs.
struct BadDeckCase {
  std::string name;
  std::string deck;
  int status;
  // Written without the final newline, which the test adds. An empty text means that "fsa: " must
  // not occur in the stream at all; other console text is still allowed.
  std::string diagnostic;  ///< the whole standard error stream from "fsa: " on
  Outputs outputs;
  // Content of names.dat. Only cases about the file list itself replace it.
  std::string names = kNames;
  // Extra setup in the scratch directory, called after the decks and earlier outputs are written
  // and before the program starts. Null means there is none.
  std::function<void(const ScratchDirectory&)> prepare = nullptr;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of BadDeckCase. The suites give no name generator, so their tests are numbered, and this name is
// what tells a reader which case failed. Without it GoogleTest would dump the bytes of the object.
void PrintTo(const BadDeckCase& c, std::ostream* os) {
  *os << c.name;
}

class BadDeckTest : public testing::TestWithParam<BadDeckCase> {};

// Sets up a directory with the deck, the file list and earlier outputs, runs the program once,
// then checks the exit status, the diagnostic and the state of the output files in turn. Most
// checks are EXPECT, so one failing case can show several of these at once.
TEST_P(BadDeckTest, EndsCleanly) {
  const BadDeckCase& c = GetParam();
  ScratchDirectory dir;
  dir.write("names.dat", c.names);
  dir.write("deck.dat", c.deck);
  // All three files exist before each run, even when names.dat does not list them. This is what
  // makes "untouched" testable: a run that opened an output for writing before it found the error
  // in the deck would have lost the text.
  for (const char* output : {"report.txt", "results.txt", "progress.txt"})
    dir.write(output, kEarlier);
  // Runs last in the setup, so that it can add to or alter what the lines above have placed.
  if (c.prepare) c.prepare(dir);

  auto run = runProgram(dir.path());
  EXPECT_EQ(run.status, c.status) << run.err;
  // The program may write progress text to the same stream first, so the comparison starts at the
  // first "fsa: ". It then runs to the end of the stream, which means a second diagnostic or any
  // text after the expected line fails the case.
  const std::size_t at = run.err.find("fsa: ");
  if (c.diagnostic.empty()) {
    EXPECT_EQ(at, std::string::npos) << run.err;
  } else {
    // Has to be an ASSERT: with npos the substr call below would throw std::out_of_range instead
    // of reporting the missing diagnostic.
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.substr(at), c.diagnostic + "\n");
  }
  // The report is only required to have changed; its wording is not checked here. The other two
  // files must still hold exactly the earlier text.
  if (c.outputs == Outputs::reportOnly) {
    EXPECT_NE(dir.read("report.txt"), kEarlier);
    EXPECT_EQ(dir.read("results.txt"), kEarlier);
    EXPECT_EQ(dir.read("progress.txt"), kEarlier);
  } else if (c.outputs == Outputs::untouched) {
    for (const char* output : {"report.txt", "results.txt", "progress.txt"}) {
      EXPECT_EQ(dir.read(output), kEarlier) << output;
    }
  } else {
    // Shared by complete and reportLost, since in both the results and progress files are
    // finished. They differ only in whether report.txt can be checked.
    const std::string report = dir.read("report.txt");
    const std::string results = dir.read("results.txt");
    // In the reportLost case names.dat sends the report to another path, so report.txt still holds
    // the earlier output and would fail these two checks.
    if (c.outputs == Outputs::complete) {
      // A full report opens and closes with a form feed on a line of its own. Checking both ends
      // shows that the file was started afresh and also written to its end.
      EXPECT_EQ(report.substr(0, 3), "\f\r\n");
      EXPECT_EQ(report.substr(report.size() - 3), "\f\r\n");
    }
    // The closing line is five characters long with its carriage return and line feed. A results
    // file cut short would lack it.
    EXPECT_EQ(results.substr(results.size() - 5), "END\r\n");
    // The earlier output does not contain these words, so finding them proves that this run wrote
    // to the progress file.
    EXPECT_NE(dir.read("progress.txt").find("COMPUTING AREA"), std::string::npos);
  }
}

// Decks that break off or hold unreadable values. Positions are line:column, and the column may be
// the offending character or the start of the value: in "1 5.0 12O.0" the letter O is column 9,
// while '5.0.0' is reported at column 3. The value 4294967298 is 2^32 + 2, which would wrap to the
// valid count 2 if it were not range-checked. In the longest accepted line, 9999 blanks and the 1
// make exactly 10,000 characters, so the carriage return before the line feed does not count.
INSTANTIATE_TEST_SUITE_P(
    Records, BadDeckTest,
    testing::Values(
        BadDeckCase{"EmptyDeck", "", 2,
                    "fsa: deck.dat: end-of-file during read, unit 5, file deck.dat: the deck ends "
                    "while reading title line 1: expected title; the file is empty",
                    Outputs::untouched},
        BadDeckCase{"CutInTheTitle", upTo(kBaseDeck, "FOR THE"), 2,
                    "fsa: deck.dat:1: end-of-file during read, unit 5, file deck.dat: the deck "
                    "ends while reading title line 2: expected title",
                    Outputs::untouched},
        BadDeckCase{"CutBeforeTheCounts", upTo(kBaseDeck, "2 2 2 2"), 2,
                    "fsa: deck.dat:3: end-of-file during read, unit 5, file deck.dat: the deck "
                    "ends while reading the counts: expected number of layers, number of curves, "
                    "number of points, number of loaded areas",
                    Outputs::untouched},
        BadDeckCase{"CutInTheLayers", upTo(kBaseDeck, "2 10.0"), 2,
                    "fsa: deck.dat:5: end-of-file during read, unit 5, file deck.dat: the deck "
                    "ends while reading layer 2 of 2: expected layer number, bottom depth, unit "
                    "weight, curve index, thickness factor",
                    Outputs::untouched},
        BadDeckCase{"CutInACurveTitle", upTo(kBaseDeck, "CLAY"), 2,
                    "fsa: deck.dat:7: end-of-file during read, unit 5, file deck.dat: the deck "
                    "ends while reading curve 1 of 2: expected title",
                    Outputs::untouched},
        BadDeckCase{"CutInTheCurvePoints", upTo(kBaseDeck, "6.0 10.0"), 2,
                    "fsa: deck.dat:10: end-of-file during read, unit 5, file deck.dat: the deck "
                    "ends while reading curve 1 point 3 of 3: expected strain, pressure",
                    Outputs::untouched},
        BadDeckCase{"CutInTheSlope", upTo(kBaseDeck, "0.5\n1 0.0"), 2,
                    "fsa: deck.dat:13: end-of-file during read, unit 5, file deck.dat: the deck "
                    "ends while reading curve 2 of 2: expected slope",
                    Outputs::untouched},
        BadDeckCase{
            "CutInThePoints", upTo(kBaseDeck, "2 3.0 0.0 2"), 2,
            "fsa: deck.dat:15: end-of-file during read, unit 5, file deck.dat: the deck ends while "
            "reading settlement point 2 of 2: expected point number, x, y, first layer",
            Outputs::untouched},
        BadDeckCase{"CutAfterAnIdentifier", upTo(kBaseDeck, "1 0.0 0.0 4.0"), 2,
                    "fsa: deck.dat:17: end-of-file during read, unit 5, file deck.dat: the deck "
                    "ends while reading loaded area 1 of 2: expected shape, centre x, centre y, "
                    "xlen, ylen, slope, loading, elevation",
                    Outputs::untouched},
        BadDeckCase{"CutBeforeThePileKind", upTo(kBaseDeck, "2\n1 10.0"), 2,
                    "fsa: deck.dat:21: end-of-file during read, unit 5, file deck.dat: the deck "
                    "ends while reading the pile kind: expected pile kind",
                    Outputs::untouched},
        BadDeckCase{"CutInThePiles", upTo(kBaseDeck, "1 10.0"), 2,
                    "fsa: deck.dat:22: end-of-file during read, unit 5, file deck.dat: the deck "
                    "ends while reading pile 1 of 1: expected pile number, centre x, centre y, "
                    "xlen, ylen, cap depth, no-friction depth, pile length, vertical load",
                    Outputs::untouched},
        BadDeckCase{"LastLineWithoutTerminator", kBaseDeck.substr(0, kBaseDeck.size() - 1), 2,
                    "fsa: deck.dat:22: end-of-file during read, unit 5, file deck.dat: the deck "
                    "ends while reading pile 1 of 1: expected pile number, centre x, centre y, "
                    "xlen, ylen, cap depth, no-friction depth, pile length, vertical load; line 23 "
                    "has no line end, so it is not read",
                    Outputs::untouched},
        BadDeckCase{"LettersInANumber", replaced(kBaseDeck, "120.0", "12O.0"), 2,
                    "fsa: deck.dat:5:9: list-directed I/O syntax error, unit 5, file deck.dat: "
                    "'12O.0' is not a number ('O' cannot be part of one) (layer 1: unit weight)",
                    Outputs::untouched},
        BadDeckCase{"SecondDecimalPoint", replaced(kBaseDeck, "1 5.0 ", "1 5.0.0 "), 2,
                    "fsa: deck.dat:5:3: list-directed I/O syntax error, unit 5, file deck.dat: "
                    "'5.0.0' has a second decimal point (layer 1: bottom depth)",
                    Outputs::untouched},
        BadDeckCase{
            "IntegerBeyond32Bits", replaced(kBaseDeck, "2 2 2 2", "2 2 2 4294967298"), 2,
            "fsa: deck.dat:4:7: input conversion error, unit 5, file deck.dat: '4294967298' is "
            "beyond the 32-bit integer range (counts: number of loaded areas)",
            Outputs::untouched},
        BadDeckCase{"RealBeyondSinglePrecision", replaced(kBaseDeck, "120.0", "1.0E39"), 2,
                    "fsa: deck.dat:5:7: input conversion error, unit 5, file deck.dat: '1.0E39' is "
                    "beyond single precision (layer 1: unit weight)",
                    Outputs::untouched},
        BadDeckCase{
            "BinaryFile",
            [] {
              std::string bytes;
              for (int round = 0; round < 4; ++round) {
                for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
              }
              return bytes;
            }(),
            2,
            "fsa: deck.dat:3:1: list-directed I/O syntax error, unit 5, file deck.dat: "
            "'\\x0B\\x0C\\x0D\\x0E\\x0F\\x10\\x11\\x12\\x13\\x14\\x15\\x16\\x17\\x18\\x19\\x1A\\x1B"
            "\\x1C\\x1D"
            "\\x1E\\x1F' is not a number ('\\x0B' cannot be part of one) (unit system: unit "
            "system code)",
            Outputs::untouched},
        // A deck's line may hold 10,000 characters; a longer one is no deck
        // line, and reading on could fill the memory.
        BadDeckCase{"LineOfTenThousandCharacters",
                    replaced(kBaseDeck, "\n1\n2 2", "\n" + std::string(9999, ' ') + "1\r\n2 2"), 0,
                    "", Outputs::complete},
        BadDeckCase{"LineOfTenThousandAndOneCharacters",
                    replaced(kBaseDeck, "\n1\n2 2", "\n" + std::string(10000, ' ') + "1\n2 2"), 2,
                    "fsa: cannot read deck.dat (unit 5): line 3 is longer than 10000 characters",
                    Outputs::untouched},
        BadDeckCase{"TenMegabyteLine",
                    replaced(kBaseDeck, "\n1\n2 2", "\n" + std::string(10 << 20, ' ') + "1\n2 2"),
                    2, "fsa: cannot read deck.dat (unit 5): line 3 is longer than 10000 characters",
                    Outputs::untouched},
        BadDeckCase{"ShortRecordNamedWhereItBegan",
                    replaced(kBaseDeck, "1 5.0 120.0 1 1.0\n", "1 5.0 120.0 1\n"), 2,
                    "fsa: deck.dat:8:1: list-directed I/O syntax error, unit 5, file deck.dat: "
                    "'CLAY' is not a number ('C' cannot be part of one) (layer 2: unit weight; the "
                    "record began on line 7, so a value may be missing on a line above)",
                    Outputs::untouched},
        BadDeckCase{"NoBreakSpaceInANumber",
                    replaced(kBaseDeck, "120.0",
                             "12\xC2\xA0"
                             "0.0"),
                    2,
                    "fsa: deck.dat:5:9: list-directed I/O syntax error, unit 5, file deck.dat: "
                    "'12\xC2\xA0"
                    "0.0' holds U+00A0 NO-BREAK SPACE, which cannot be part of a "
                    "number (layer 1: unit weight)",
                    Outputs::untouched},
        BadDeckCase{"CarriageReturnsAlone",
                    [] {
                      std::string deck = kBaseDeck;
                      // Leaves no line feed anywhere, so the whole deck becomes a single line
                      // without an end and not even the first title can be read.
                      std::replace(deck.begin(), deck.end(), '\n', '\r');
                      return deck;
                    }(),
                    2,
                    "fsa: deck.dat:1: end-of-file during read, unit 5, file deck.dat: the deck "
                    "ends while reading title line 1: expected title; line 1 has no line end (it "
                    "holds carriage returns but no line feed), so it is not read",
                    Outputs::untouched},
        BadDeckCase{"ByteOrderMarkBeforeTheTitle", "\xEF\xBB\xBF" + kBaseDeck, 0, "",
                    Outputs::complete}));

// Counts and indices outside their ranges, mostly just one past the limit. In "2 2 2 2" the values
// stand at columns 1, 3, 5 and 7, which the diagnostics repeat. Some limits apply to derived
// totals: 2 areas and 149 piles make 151 load entries against 150, and a profile 400 deep gives
// 800 sublayers of 0.5 against 775. The last two cases show that an unusual pile kind does not
// stop a run.
INSTANTIATE_TEST_SUITE_P(
    Counts, BadDeckTest,
    testing::Values(
        BadDeckCase{"TooManyLayers", replaced(kBaseDeck, "2 2 2 2", "26 2 2 2"), 2,
                    "fsa: deck.dat:4:1: 26 soil layers exceed the limit of 25", Outputs::untouched},
        BadDeckCase{"TooManyCurves", replaced(kBaseDeck, "2 2 2 2", "2 51 2 2"), 2,
                    "fsa: deck.dat:4:3: 51 compressibility curves exceed the limit of 50",
                    Outputs::untouched},
        BadDeckCase{"TooManyPoints", replaced(kBaseDeck, "2 2 2 2", "2 2 151 2"), 2,
                    "fsa: deck.dat:4:5: 151 settlement points exceed the limit of 150",
                    Outputs::untouched},
        BadDeckCase{"TooManyAreas", replaced(kBaseDeck, "2 2 2 2", "2 2 2 151"), 2,
                    "fsa: deck.dat:4:7: 151 loaded areas exceed the limit of 150",
                    Outputs::untouched},
        BadDeckCase{
            "TooManyLoadEntries", replaced(kBaseDeck, "0.5 5.0\n1\n2\n", "0.5 5.0\n149\n2\n"), 2,
            "fsa: deck.dat:21:1: 2 loaded areas and 149 piles exceed the limit of 150 load entries",
            Outputs::untouched},
        BadDeckCase{"TooManySublayers", replaced(kBaseDeck, "2 10.0 110.0", "2 400.0 110.0"), 2,
                    "fsa: deck.dat:6:3: 800 sublayers exceed the limit of 775 (the soil profile is "
                    "deeper than 387.5 length units from layer 2 on)",
                    Outputs::untouched},
        BadDeckCase{"NegativeLayers", replaced(kBaseDeck, "2 2 2 2", "-2 2 2 2"), 2,
                    "fsa: deck.dat:4:1: a negative number of soil layers (-2) is not allowed",
                    Outputs::untouched},
        BadDeckCase{
            "NegativeCurves", replaced(kBaseDeck, "2 2 2 2", "2 -2 2 2"), 2,
            "fsa: deck.dat:4:3: a negative number of compressibility curves (-2) is not allowed",
            Outputs::untouched},
        BadDeckCase{"NegativePoints", replaced(kBaseDeck, "2 2 2 2", "2 2 -1 2"), 2,
                    "fsa: deck.dat:4:5: a negative number of settlement points (-1) is not allowed",
                    Outputs::untouched},
        BadDeckCase{"NegativePiles", replaced(kBaseDeck, "0.5 5.0\n1\n2\n", "0.5 5.0\n-1\n2\n"), 2,
                    "fsa: deck.dat:21:1: a negative number of piles (-1) is not allowed",
                    Outputs::untouched},
        BadDeckCase{"CurveIndexZero", replaced(kBaseDeck, "120.0 1 1.0", "120.0 0 1.0"), 2,
                    "fsa: deck.dat:5:13: soil layer 1 names compressibility curve 0, outside 1..2",
                    Outputs::untouched},
        BadDeckCase{"CurveIndexBeyondTheCurves", replaced(kBaseDeck, "110.0 2 1.0", "110.0 3 1.0"),
                    2,
                    "fsa: deck.dat:6:14: soil layer 2 names compressibility curve 3, outside 1..2",
                    Outputs::untouched},
        BadDeckCase{"PileKindZero", replaced(kBaseDeck, "0.5 5.0\n1\n2\n", "0.5 5.0\n1\n0\n"), 0,
                    "", Outputs::complete},
        BadDeckCase{"PileKindNine", replaced(kBaseDeck, "0.5 5.0\n1\n2\n", "0.5 5.0\n1\n9\n"), 0,
                    "", Outputs::complete}));

/// The base deck with its first curve announcing `points` points, all given.
std::string curveOf(int points) {
  // Row k holds k as both strain and pressure, giving "1.0 1.0", "2.0 2.0" and so on. Counting
  // from 1 keeps each pressure above zero, so the number of points is the only thing that can end
  // the run.
  std::string rows;
  for (int k = 1; k <= points; ++k) {
    rows += std::to_string(k) + ".0 " + std::to_string(k) + ".0\n";
  }
  // The announced count and the rows have to change together; otherwise the reader would take rows
  // for the next record, or the next record for rows, and fail for another reason. The title CLAY
  // in the search text ties the count to the first curve.
  return replaced(replaced(kBaseDeck, "1 3\nCLAY\n", "1 " + std::to_string(points) + "\nCLAY\n"),
                  "1.0 0.1\n3.0 1.0\n6.0 10.0\n", rows);
}

// Ends with status 1, and the boundary next to them: 48 points run, 49 do not. Too many points
// stop the run before any output is touched, while a bad pressure or a failed area check leaves an
// explanation in the report. Elevation 5.01 fails because it must match a boundary at 0, 5 or 10.
// With two failing areas the position is that of the first, and the boundaries are listed only
// once.
INSTANTIATE_TEST_SUITE_P(
    DataConditions, BadDeckTest,
    testing::Values(
        BadDeckCase{"CurveOf48Points", curveOf(48), 0, "", Outputs::complete},
        BadDeckCase{"CurveOf49Points", curveOf(49), 1,
                    "fsa: deck.dat:7:3: compressibility curve 1 (number 1) announces 49 points, "
                    "more than the 48 a curve holds",
                    Outputs::untouched},
        BadDeckCase{"CurvePressureZero", replaced(kBaseDeck, "3.0 1.0\n", "3.0 0.0\n"), 1,
                    "fsa: deck.dat:10:5: point 2 of compressibility curve 1 (number 1) has a "
                    "pressure not greater than 0.0; see the report file",
                    Outputs::reportOnly},
        BadDeckCase{"ShapeCodeSeven", replaced(kBaseDeck, "1 0.0 0.0 4.0 3.0", "7 0.0 0.0 4.0 3.0"),
                    1,
                    "fsa: deck.dat:18:1: 1 loaded area fails its checks (see the report file): "
                    "'RECT' (line 17) has shape code 7",
                    Outputs::reportOnly},
        BadDeckCase{"ShapeAndElevationWrong",
                    replaced(replaced(kBaseDeck, "1 0.0 0.0 4.0 3.0 0.0 1.0 0.0",
                                      "7 0.0 0.0 4.0 3.0 0.0 1.0 2.5"),
                             "0.0 0.5 5.0", "0.0 0.5 5.01"),
                    1,
                    "fsa: deck.dat:18:1: 2 loaded areas fail their checks (see the report file): "
                    "'RECT' (line 17) has shape code 7 and stands at elevation 2.5, on no layer "
                    "boundary (0, 5, 10); 'CIRC' (line 19) stands at elevation 5.01, on no layer "
                    "boundary",
                    Outputs::reportOnly},
        BadDeckCase{"AreaOffTheBoundaries", replaced(kBaseDeck, "0.0 0.5 5.0", "0.0 0.5 5.01"), 1,
                    "fsa: deck.dat:20:27: 1 loaded area fails its checks (see the report file): "
                    "'CIRC' (line 19) stands at elevation 5.01, on no layer boundary (0, 5, 10)",
                    Outputs::reportOnly}));

// Creates the directory that two cases then name in names.dat where a file is expected.
void makeDirectory(const ScratchDirectory& dir) {
  ::mkdir((dir.path() / "sub").c_str(), 0755);
}

// The deck is good in all of these; only the file list is at fault. The first four are found
// before any output is changed. /dev/full is a Linux device that opens normally and fails on
// writing with "No space left on device", so there the run still completes its other files and
// reports the loss with status 2.
INSTANTIATE_TEST_SUITE_P(
    FileList, BadDeckTest,
    testing::Values(
        BadDeckCase{"DeckIsADirectory", kBaseDeck, 2,
                    "fsa: cannot open sub (unit 5): Is a directory", Outputs::untouched,
                    "sub\nreport.txt\nresults.txt\nprogress.txt\n", makeDirectory},
        BadDeckCase{"ReportIsADirectory", kBaseDeck, 2,
                    "fsa: cannot open sub (unit 6): Is a directory", Outputs::untouched,
                    "deck.dat\nsub\nresults.txt\nprogress.txt\n", makeDirectory},
        BadDeckCase{"ReportInAMissingDirectory", kBaseDeck, 2,
                    "fsa: cannot open missing/report.txt (unit 6): No such file or directory",
                    Outputs::untouched,
                    "deck.dat\nmissing/report.txt\nresults.txt\nprogress.txt\n"},
        BadDeckCase{"DeckTwice", kBaseDeck, 2,
                    "fsa: units 5 and 4 name the same file (deck.dat); nothing was written",
                    Outputs::untouched, "deck.dat\nreport.txt\ndeck.dat\nprogress.txt\n"},
        BadDeckCase{"ReportOnAFullDevice", kBaseDeck, 2,
                    "fsa: cannot write /dev/full (unit 6): No space left on device",
                    Outputs::reportLost, "deck.dat\n/dev/full\nresults.txt\nprogress.txt\n"}));

// Kept out of the tables because it depends on who runs it: permission bits do not stop root, so
// the deck would be read and the expected diagnostic would never appear.
TEST(BadDeck, UnreadableDeck) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  ScratchDirectory dir;
  dir.write("names.dat", kNames);
  // Written before its permissions are taken away, since afterwards an ordinary user could not
  // open it for writing.
  dir.write("deck.dat", kBaseDeck);
  ::chmod((dir.path() / "deck.dat").c_str(), 0);
  auto run = runProgram(dir.path());
  EXPECT_EQ(run.status, 2);
  // Compares the whole stream rather than the part from "fsa: " on, so nothing may be printed
  // before the diagnostic.
  EXPECT_EQ(run.err, "fsa: cannot open deck.dat (unit 5): Permission denied\n");
}

// Runs the same deck twice, once as it stands and once with each blank turned into a tab and each
// line feed into a carriage return and line feed, then compares the outputs of the two runs.
TEST(BadDeck, TabsAndCarriageReturnsReadLikeBlanksAndLineFeeds) {
  ScratchDirectory plain;
  ScratchDirectory dos;
  std::string converted;
  for (char c : kBaseDeck)
    converted += c == '\n' ? std::string("\r\n") : std::string(1, c == ' ' ? '\t' : c);
  plain.write("names.dat", kNames);
  plain.write("deck.dat", kBaseDeck);
  dos.write("names.dat", kNames);
  dos.write("deck.dat", converted);
  auto a = runProgram(plain.path());
  auto b = runProgram(dos.path());
  // Both runs must succeed before the files are compared; two runs that failed alike would
  // otherwise say nothing about how the deck was read.
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  // Only the title lines differ (a fixed-field text keeps its tabs).
  const std::string reportA = plain.read("report.txt");
  // A copy that can be changed: its tabs are turned back into blanks before the comparison.
  // Nothing else is evened out, so a stray carriage return carried over from a title would still
  // show up as a difference.
  std::string reportB = dos.read("report.txt");
  for (char& c : reportB)
    if (c == '\t') c = ' ';
  EXPECT_EQ(reportA, reportB);
  // Compared without any conversion, so the results data must be identical byte for byte.
  EXPECT_EQ(plain.read("results.txt"), dos.read("results.txt"));
}

}  // namespace
}  // namespace fsa
