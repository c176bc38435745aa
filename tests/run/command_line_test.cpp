// `fsa DECK...` against names.dat runs of the same decks, several decks in one
// call, the output folder, refusals made before anything runs, and options.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run/program_runner.hpp"
#include "support/fixture_decks.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::kSmallDeck;
using testing_support::lines;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDirectory;
using testing_support::snapshot;

/// Every deck that a names.dat lists among the fixtures and examples.
std::vector<fs::path> fixtureFolders() {
  // Only the direct children of the two roots are looked at, and a folder without a names.dat is
  // passed over. The caller opens names.dat in each folder returned, so that filter is a
  // precondition for it.
  std::vector<fs::path> folders;
  // Both macros have to be string literals, since the first is joined to "/golden" by the
  // compiler.
  for (const char* root : {FSA_TEST_DATA "/golden", FSA_EXAMPLES}) {
    for (const auto& entry : fs::directory_iterator(root)) {
      if (fs::exists(entry.path() / "names.dat")) folders.push_back(entry.path());
    }
  }
  // directory_iterator gives its entries in no set order. Sorting makes the folders run, and fail,
  // in the same order on each machine.
  std::sort(folders.begin(), folders.end());
  return folders;
}

// One name per line, in file order, and the position carries the meaning. A file that cannot be
// opened gives an empty list, which the caller catches by asking for at least four names.
std::vector<std::string> namesIn(const fs::path& namesFile) {
  std::ifstream in(namesFile);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) names.push_back(line);
  return names;
}

// Swaps the record of settlement point 2 in the small deck for another. The newline is part of the
// text taken out and is put back, so the records after it keep their line numbers. If the small
// deck ever lost this exact record, find would return npos and replace would throw.
std::string withPointLine(const std::string& line) {
  std::string deck = kSmallDeck;
  const std::string from = "2 2.0 1.0 1\n";
  return deck.replace(deck.find(from), from.size(), line + "\n");
}

/// A deck that reads but whose loaded area stands off every layer boundary:
/// the run ends with status 1 and the data-error page.
std::string offBoundaryDeck() {
  // Changes the last number of the loaded area's record from 0.0 to 2.5 and leaves the other
  // numbers alone. The record has to match the text of kSmallDeck exactly, or replace throws.
  std::string deck = kSmallDeck;
  const std::string from = "1 0.0 0.0 4.0 3.0 0.0 1.0 0.0\n";
  return deck.replace(deck.find(from), from.size(), "1 0.0 0.0 4.0 3.0 0.0 1.0 2.5\n");
}

// Runs each fixture twice in separate scratch folders, once through its names.dat and once with
// the deck as an argument, then compares status, console and output files. Separate folders keep
// one run from supplying a file that the other failed to write.
TEST(DeckArguments, WriteTheSameFilesAsANamesListRun) {
  for (const fs::path& folder : fixtureFolders()) {
    const std::vector<std::string> names = namesIn(folder / "names.dat");
    // The names are used by position: 0 is the deck, and 1 to 3 are the report, results and
    // progress files. This check keeps the indexing below inside the list.
    ASSERT_GE(names.size(), 4u) << folder;
    ScratchDirectory listed;
    ScratchDirectory direct;
    fs::copy(folder / names[0], listed.path() / names[0]);
    fs::copy(folder / "names.dat", listed.path() / "names.dat");
    // A names.dat may put its report in a subfolder, which has to stand in the scratch copy as
    // well. With a bare file name the parent is empty and this names the scratch folder itself,
    // which already exists.
    fs::create_directories(listed.path() / fs::path(names[1]).parent_path());
    // The deck is renamed whatever the fixture calls it, so the outputs of the second run have the
    // known names deck-report.txt, deck-results.txt and deck-progress.txt.
    fs::copy(folder / names[0], direct.path() / "deck.dat");
    auto byList = runProgram(listed.path());
    auto byDeck = runProgram(direct.path(), {"deck.dat"});

    // The two statuses are compared with each other and not with 0, so a fixture that ends in an
    // error is as good a test as one that runs through.
    EXPECT_EQ(byDeck.status, byList.status) << folder;
    // The same console, then the lines a DECK run adds on what the report
    // and fsa check hold.
    ASSERT_EQ(byDeck.err.substr(0, byList.err.size()), byList.err) << folder;
    // The check above has shown that the listed console is a prefix, so what follows it is the
    // added text. When nothing was added the loop has nothing to do and the fixture passes.
    for (const std::string& added : lines(byDeck.err.substr(byList.err.size()))) {
      // The wording has a singular and a plural form for each of the two kinds of line, hence four
      // endings. Any other extra line fails.
      EXPECT_TRUE(added.starts_with("fsa: deck.dat: ") &&
                  (added.ends_with(" outside their curves (report, Warnings)") ||
                   added.ends_with(" outside its curve (report, Warnings)") ||
                   added.ends_with("; fsa check deck.dat lists them") ||
                   added.ends_with("; fsa check deck.dat lists it")))
          << folder << ": " << added;
    }
    EXPECT_FALSE(direct.exists("names.dat")) << folder;
    // The order must follow names[1] to names[3], because suffix k is paired with name k + 1
    // below.
    const char* suffixes[] = {"-report.txt", "-results.txt", "-progress.txt"};
    for (int k = 0; k < 3; ++k) {
      const fs::path listedFile = listed.path() / names[static_cast<std::size_t>(k) + 1];
      const fs::path deckFile = direct.path() / (std::string("deck") + suffixes[k]);
      // A file may be missing, but then it must be missing from both runs. That covers fixtures
      // whose run ends before it writes an output.
      ASSERT_EQ(fs::exists(listedFile), fs::exists(deckFile)) << folder << " " << suffixes[k];
      if (fs::exists(listedFile)) {
        // Comparing inside EXPECT_TRUE keeps two whole files out of the failure message, and the
        // folder and suffix are enough to find them.
        EXPECT_TRUE(readFile(listedFile) == readFile(deckFile)) << folder << " " << suffixes[k];
      }
    }
  }
}

TEST(DeckArguments, EveryDeckRunsAndTheHighestStatusIsReturned) {
  // A deck with a bad value and a deck that cannot be opened are their own
  // failures: the decks after them still run, and each says so in one line.
  ScratchDirectory dir;
  dir.write("good.dat", kSmallDeck);
  // The y value ends in a capital letter O and not a zero. In "2 2.0 1.O 1" that letter is the
  // ninth character, which is the column the diagnostic names in 12:9.
  dir.write("syntax.dat", withPointLine("2 2.0 1.O 1"));
  dir.write("later.dat", kSmallDeck);
  // The failing decks stand between two good ones, so later.dat shows whether the run goes on
  // after a failure. The four decks end with 0, 2, 2 and 0, and the program returns the highest.
  auto run = runProgram(dir.path(), {"good.dat", "syntax.dat", "nowhere/none.dat", "later.dat"});
  EXPECT_EQ(run.status, 2);
  std::vector<std::string> diagnostics;
  // The console also holds the output of the good runs, so the program's own lines are picked out
  // by their prefix. rfind with position 0 can match only at the start of the line.
  for (const std::string& line : lines(run.err)) {
    if (line.rfind("fsa: ", 0) == 0) diagnostics.push_back(line);
  }
  const std::vector<std::string> expected = {
      "fsa: syntax.dat:12:9: list-directed I/O syntax error, unit 5, file syntax.dat: '1.O' is "
      "not a number ('O' cannot be part of one) (settlement point 2: y)",
      "fsa: cannot open nowhere/none.dat: No such file or directory",
      "fsa: 2 of 4 decks failed: syntax.dat (2), nowhere/none.dat (2)"};
  EXPECT_EQ(diagnostics, expected) << run.err;
  // The filtered list cannot show where the summary stands on the console, so the last line is
  // checked on the unfiltered text.
  EXPECT_EQ(lines(run.err).back(), expected.back()) << "the summary is the last line";
  EXPECT_FALSE(dir.exists("nowhere")) << "a deck that does not open creates nothing";
  EXPECT_EQ(dir.read("good-results.txt").substr(0, 3), "LDS");
  // The same deck before and after the two failures must give the same report, so nothing of a
  // failed deck may carry over into the next one.
  EXPECT_EQ(dir.read("good-report.txt"), dir.read("later-report.txt"));
  // The refused deck may leave no results file or an empty one. What fails here is a file with
  // something in it.
  EXPECT_FALSE(dir.exists("syntax-results.txt") && !dir.read("syntax-results.txt").empty());
}

TEST(DeckArguments, DataConditionAndRefusalAddUp) {
  ScratchDirectory dir;
  dir.write("good.dat", kSmallDeck);
  std::string shape = kSmallDeck;
  // One character replaces another at the start of the loaded area's record, so line and column
  // numbers stay as they were. The diagnostic then points at the 7 itself, as 14:1.
  shape.replace(shape.find("1 0.0 0.0 4.0 3.0"), 1, "7");
  dir.write("shape.dat", shape);
  auto run = runProgram(dir.path(), {"shape.dat", "good.dat"});
  // The decks end with 1 and 0, so the later success must not hide the earlier data condition.
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("fsa: shape.dat:14:1: 1 loaded area fails its checks"), std::string::npos)
      << run.err;
  EXPECT_EQ(dir.read("good-results.txt").substr(0, 3), "LDS");

  EXPECT_EQ(lines(run.err).back(), "fsa: 1 of 2 decks failed: shape.dat (1)");

  // The deck stops after its title, which makes it a refusal with status 2 beside the data
  // condition with status 1.
  dir.write("broken.dat", "TITLE\n");
  // The summary is the same on one job and on two: it lists the failures in the order of the
  // arguments, not in the order in which the decks finish. The statuses 0, 1 and 2 give 2.
  for (const char* jobs : {"1", "2"}) {
    run = runProgram(dir.path(), {"-j", jobs, "good.dat", "shape.dat", "broken.dat"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(lines(run.err).back(), "fsa: 2 of 3 decks failed: shape.dat (1), broken.dat (2)");
  }
  // One deck alone needs no summary: its own line is the last.
  run = runProgram(dir.path(), {"broken.dat"});
  EXPECT_EQ(lines(run.err).back().rfind("fsa: broken.dat:", 0), 0u) << run.err;
}

TEST(DeckArguments, EachDeckStartsFromZeroedData) {
  // The second deck leaves the x of its second point null: it must read as
  // zero, not as the 2.0 the first deck gave the same item.
  ScratchDirectory dir;
  dir.write("first.dat", kSmallDeck);
  // Two commas with nothing between them are a null value in list-directed input, which leaves the
  // item as it was before the read. What the item held beforehand therefore shows in the result.
  dir.write("second.dat", withPointLine("2,,1.0,1"));
  auto both = runProgram(dir.path(), {"first.dat", "second.dat"});
  ASSERT_EQ(both.status, 0) << both.err;
  const std::string together = dir.read("second-results.txt");
  // The row under point 2 starts with its x and y, here 0 and 1. An x left over from the first
  // deck would show as 2.
  EXPECT_NE(together.find("#  2\r\n  0.0000000E+00   1.000000"), std::string::npos) << together;
  // The file of the joint run is removed so that the comparison below can only be met by a file
  // that the second run wrote.
  fs::remove(dir.path() / "second-results.txt");
  auto alone = runProgram(dir.path(), {"second.dat"});
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(together, dir.read("second-results.txt"));
}

TEST(DeckArguments, OutputFolderIsCreatedAndUsed) {
  ScratchDirectory dir;
  dir.write("decks/site.dat", kSmallDeck);
  // Without an output folder the files go beside the deck and not into the working folder, which
  // here is one level up. They also serve as the reference for the second run.
  auto beside = runProgram(dir.path(), {"decks/site.dat"});
  ASSERT_EQ(beside.status, 0) << beside.err;
  EXPECT_TRUE(dir.exists("decks/site-report.txt"));
  EXPECT_TRUE(dir.exists("decks/site-results.txt"));
  EXPECT_TRUE(dir.exists("decks/site-progress.txt"));

  // Neither out nor out/nested exists yet, so the run has to create both levels. The deck's own
  // folder is dropped from the output names: decks/site.dat gives out/nested/site-report.txt.
  auto into = runProgram(dir.path(), {"--output-dir", "out/nested", "decks/site.dat"});
  ASSERT_EQ(into.status, 0) << into.err;
  EXPECT_EQ(dir.read("out/nested/site-report.txt"), dir.read("decks/site-report.txt"));
  EXPECT_EQ(dir.read("out/nested/site-progress.txt"), dir.read("decks/site-progress.txt"));
}

TEST(DeckArguments, CollisionsAreRefusedBeforeAnythingRuns) {
  struct Case {
    std::vector<std::string> arguments;
    std::string diagnostic;
  };
  // The four cases are two decks with one stem sent to one folder, the same deck given twice, a
  // deck whose name is an output of another deck, and a name that ends in a slash. In the third,
  // a/site.dat writes a/site-report.txt, which is itself on the command line.
  const Case cases[] = {
      {{"-o", "out", "a/site.dat", "b/site.dat"},
       "fsa: decks a/site.dat and b/site.dat would both write out/site-report.txt and its "
       "companions; nothing was run\n"},
      {{"a/site.dat", "a/site.dat"},
       "fsa: decks a/site.dat and a/site.dat would both write a/site-report.txt and its "
       "companions; nothing was run\n"},
      {{"a/site.dat", "a/site-report.txt"},
       "fsa: deck a/site-report.txt would be overwritten by a/site-report.txt, an output of deck "
       "a/site.dat; nothing was run\n"},
      {{"a/"}, "fsa: 'a/' names a folder, not a deck; nothing was run\n"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    dir.write("a/site.dat", kSmallDeck);
    dir.write("b/site.dat", kSmallDeck);
    // This deck bears the name of a report in each case, so the last check below can tell that no
    // run has written over it.
    dir.write("a/site-report.txt", kSmallDeck);
    auto run = runProgram(dir.path(), c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.diagnostic);
    EXPECT_FALSE(dir.exists("out"));
    EXPECT_FALSE(dir.exists("a/site-results.txt"));
    EXPECT_FALSE(dir.exists("b/site-results.txt"));
    EXPECT_EQ(dir.read("a/site-report.txt"), kSmallDeck);
  }
}

TEST(DeckArguments, JobsChangeNeitherFilesNorConsole) {
  // Four decks on one and on two jobs: the same files, and the same console,
  // which is each deck's own console printed whole and in deck order.
  const std::vector<std::string> decks = {"warehouse-us", "bridge-pier-si", "tank-farm-large",
                                          "small"};
  ScratchDirectory dir;
  for (const std::string& deck : decks) {
    if (deck == "small") {
      dir.write(deck + ".dat", kSmallDeck);
    } else {
      fs::copy(fs::path(FSA_EXAMPLES) / deck / "deck.dat", dir.path() / (deck + ".dat"));
    }
  }
  // The expected console is put together from runs with a single deck each, joined in deck order.
  // These runs also leave the output files that serve as the reference.
  std::string eachAlone;
  for (const std::string& deck : decks) eachAlone += runProgram(dir.path(), {deck + ".dat"}).err;
  // Reads the twelve output files and deletes each one once it is read. Without the deletion, a
  // later run that wrote nothing would pass on the files of the run before it.
  auto outputs = [&] {
    std::vector<std::string> files;
    for (const std::string& deck : decks) {
      for (const char* suffix : {"-report.txt", "-results.txt", "-progress.txt"}) {
        files.push_back(dir.read(deck + suffix));
        fs::remove(dir.path() / (deck + suffix));
      }
    }
    return files;
  };
  // This has to come after the single runs and before the first joint run, which would replace
  // their files.
  const std::vector<std::string> alone = outputs();
  for (const char* jobs : {"1", "2"}) {
    // On two jobs the decks may finish in any order, and they differ in size. Comparing the whole
    // console with the joined one shows that their lines are neither mixed nor reordered.
    std::vector<std::string> arguments = {"--jobs", jobs};
    for (const std::string& deck : decks) arguments.push_back(deck + ".dat");
    auto result = runProgram(dir.path(), arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, eachAlone) << "--jobs " << jobs;
    EXPECT_TRUE(outputs() == alone) << "--jobs " << jobs;
  }
}

TEST(DeckArguments, QuietLeavesOutTheEcho) {
  ScratchDirectory dir;
  dir.write("site.dat", kSmallDeck);
  auto run = runProgram(dir.path(), {"--quiet", "site.dat"});
  EXPECT_EQ(run.status, 0);
  // The whole console is compared, so this progress line and the blank line after it are all that
  // a quiet run of a deck without findings may print.
  EXPECT_EQ(run.err, "          EXECUTION IN PROGRESS\r\n\r\n");
}

/// kSmallDeck with its curve (strain, pressure) ending at 0.2 ksf, below
/// every final pressure under the footing's 1 ksf: the report warns at each
/// sublayer of both points.
std::string shortCurveDeck() {
  // Three pairs take the place of three pairs, so the deck keeps its number of lines and the
  // records after the curve are read as before.
  return testing_support::replaced(kSmallDeck, "1.0 0.1\n3.0 1.0\n6.0 10.0\n",
                                   "1.0 0.05\n2.0 0.1\n3.0 0.2\n");
}

/// kSmallDeck with a decimal comma at the end of the layer record: it still
/// reads (1 and 5, the 5 left over), and runs without a word.
std::string decimalCommaDeck() {
  // A comma separates values in list-directed input, so the field is read as 1, the same value as
  // the 1.0 it replaces. That is why the run succeeds and only the checker has something to say.
  return testing_support::replaced(kSmallDeck, "1 4.0 120.0 1 1.0\n", "1 4.0 120.0 1 1,5\n");
}

// The search goes on one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". The words searched for here cannot overlap themselves.
std::size_t occurrences(const std::string& text, const std::string& word) {
  std::size_t found = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    ++found;
  }
  return found;
}

TEST(DeckArguments, ARunSaysWhatTheReportHoldsAndWhatTheCheckerFinds) {
  ScratchDirectory dir;
  dir.write("raft.dat", shortCurveDeck());
  dir.write("s1b.dat", decimalCommaDeck());
  dir.write("clean.dat", kSmallDeck);

  // The report's warning blocks, counted by the run.
  const auto raft = runProgram(dir.path(), {"raft.dat"});
  ASSERT_EQ(raft.status, 0) << raft.err;
  // The expected number is taken from the report the run has just written, not fixed in the test,
  // so console and report are held to each other.
  const std::size_t blocks = occurrences(dir.read("raft-report.txt"), "WARNING");
  // The expected line uses the plural, which holds only for two or more.
  ASSERT_GT(blocks, 1u);
  const std::string raftLine = "fsa: raft.dat: " + std::to_string(blocks) +
                               " sublayers lie outside their curves (report, Warnings)\n";
  // The console must be longer than the line itself. That keeps the subtraction below from
  // wrapping round and shows that the ordinary console comes before the added line.
  ASSERT_GT(raft.err.size(), raftLine.size());
  EXPECT_EQ(raft.err.substr(raft.err.size() - raftLine.size()), raftLine) << raft.err;
  EXPECT_EQ(occurrences(raft.err, "fsa: "), 1u) << "fsa check finds nothing in it";

  // What fsa check finds, counted as fsa check counts it.
  const auto check = runProgram(dir.path(), {"check", "s1b.dat"});
  // The checker ends with status 1 when it has warnings, and lists them on standard output, one to
  // a line. The same deck runs with status 0 further down.
  ASSERT_EQ(check.status, 1) << check.err;
  const std::size_t warnings = lines(check.out).size();
  ASSERT_GT(warnings, 0u);
  EXPECT_NE(check.out.find("'1,5' reads as 1 and 5; a decimal comma?"), std::string::npos)
      << check.out;
  const std::string commaLine =
      "fsa: s1b.dat: " + std::to_string(warnings) + " warnings; fsa check s1b.dat lists them\n";
  // The quiet option drops the echo but not the line about the checker's findings, so the console
  // is the progress text followed by that line.
  const auto comma = runProgram(dir.path(), {"-q", "s1b.dat"});
  EXPECT_EQ(comma.status, 0);
  EXPECT_EQ(comma.err, "          EXECUTION IN PROGRESS\r\n\r\n" + commaLine)
      << "-q keeps the lines";

  // Each deck its own lines, after its own console, on any number of jobs.
  for (const char* jobs : {"1", "2"}) {
    const auto all = runProgram(dir.path(), {"-q", "-j", jobs, "clean.dat", "raft.dat", "s1b.dat"});
    EXPECT_EQ(all.status, 0);
    const std::string quiet = "          EXECUTION IN PROGRESS\r\n\r\n";
    // Read in deck order: clean.dat gives only its progress text, raft.dat its progress text and
    // the report line, s1b.dat its progress text and the checker line.
    EXPECT_EQ(all.err, quiet + quiet + raftLine + quiet + commaLine) << "--jobs " << jobs;
  }

  // A names.dat run says them when given an option, and not when bare.
  dir.write("names.dat", "raft.dat\nreport.txt\nresults.txt\nprogress.txt\n");
  const auto bare = runProgram(dir.path());
  EXPECT_EQ(bare.status, 0);
  EXPECT_EQ(bare.err.find("fsa: "), std::string::npos) << bare.err;
  // The bare run must print what the deck run printed, less its last line. The two consoles are
  // compared in full, so no other difference is let through.
  EXPECT_EQ(bare.err, raft.err.substr(0, raft.err.size() - raftLine.size()));
  // An option without a deck still runs the names.dat in the folder, and any option, even the
  // quiet one, is enough to bring the added line back.
  const auto optioned = runProgram(dir.path(), {"-q"});
  EXPECT_EQ(optioned.status, 0);
  EXPECT_EQ(optioned.err, "          EXECUTION IN PROGRESS\r\n\r\n" + raftLine);
}

TEST(ExtraOutputs, LeaveTheRunFilesAndConsoleAsTheyAre) {
  ScratchDirectory dir;
  fs::copy(fs::path(FSA_EXAMPLES) / "warehouse-us" / "deck.dat", dir.path() / "site.dat");
  auto plain = runProgram(dir.path(), {"site.dat"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  // The second run writes to the same three names, so the first run's contents have to be held in
  // memory before it starts.
  std::vector<std::string> before;
  for (const char* suffix : {"-report.txt", "-results.txt", "-progress.txt"}) {
    before.push_back(dir.read(std::string("site") + suffix));
  }
  auto extras = runProgram(dir.path(), {"site.dat", "--plots", "out/plots", "--json", "out/json",
                                        "--csv", "out/csv", "--grid", "11"});
  ASSERT_EQ(extras.status, 0) << extras.err;
  // The additional outputs must not announce themselves: the console is the same to the byte with
  // and without them.
  EXPECT_EQ(extras.err, plain.err);
  int k = 0;
  for (const char* suffix : {"-report.txt", "-results.txt", "-progress.txt"}) {
    // k steps through the saved contents while the loop steps through the suffixes, so both lists
    // must keep the same order.
    EXPECT_EQ(dir.read(std::string("site") + suffix), before[static_cast<std::size_t>(k++)]);
  }
  // Only the presence of these files is checked here. Each takes its name from the deck's stem,
  // site, and lies in the folder given with its own option.
  for (const char* made :
       {"out/json/site.json", "out/csv/site-points.csv", "out/csv/site-sublayers.csv",
        "out/csv/site-summary.csv", "out/csv/site-pairs.csv", "out/csv/site-grid.csv",
        "out/plots/site-plan.svg", "out/plots/site-plan.png", "out/plots/site-profile-6.png"}) {
    EXPECT_TRUE(dir.exists(made)) << made;
  }
}

TEST(ExtraOutputs, AreWrittenAfterANormalEndOnly) {
  ScratchDirectory dir;
  dir.write("names.dat", "bad.dat\nreport.txt\nresults.txt\nprogress.txt\n");
  dir.write("bad.dat", withPointLine("2 2.0 1.O 1"));
  auto listed = runProgram(dir.path(), {"--json", "json"});
  EXPECT_EQ(listed.status, 2);
  // The note about the outputs left out is joined to the deck's own diagnostic on the same line,
  // so a failure still takes one line and not two.
  EXPECT_NE(listed.err.find("(settlement point 2: y); no plots, JSON or CSV written\n"),
            std::string::npos)
      << listed.err;
  EXPECT_FALSE(dir.exists("json/bad.json"));

  // A names.dat run names its pictures after its deck.
  dir.write("names.dat", "good.dat\nreport.txt\nresults.txt\nprogress.txt\n");
  dir.write("good.dat", kSmallDeck);
  auto good = runProgram(dir.path(), {"--csv", "csv"});
  EXPECT_EQ(good.status, 0) << good.err;
  // The CSV takes its stem from good.dat, the first name in the list, and not from the report or
  // results names after it.
  EXPECT_TRUE(dir.exists("csv/good-points.csv"));
}

TEST(ExtraOutputs, TwoDecksWithOneStemAreRefused) {
  ScratchDirectory dir;
  dir.write("a/site.dat", kSmallDeck);
  dir.write("b/site.dat", kSmallDeck);
  // The reports would not collide, as each goes beside its own deck. The shared csv folder is what
  // makes both decks claim the same site files, and the whole call is refused for it.
  auto run = runProgram(dir.path(), {"a/site.dat", "b/site.dat", "--csv", "csv"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "fsa: decks a/site.dat and b/site.dat would both write the plots, JSON or CSV of "
            "site; nothing was run\n");
  EXPECT_FALSE(dir.exists("a/site-report.txt"));
}

TEST(CommandLine, BadOptionsEndWithOneLineBeforeAnyFileIsTouched) {
  struct Case {
    std::vector<std::string> arguments;
    std::string diagnostic;
  };
  // Where a number has a range, the cases sit just outside it: 0 and 65 for 1 to 64, 10 and 402
  // for 11 to 401. Others give an option twice, once short and once long or on both sides of a
  // command, or join an option to a command that does not take it.
  const Case cases[] = {
      {{"--jobs", "0"},
       "fsa: --jobs takes a whole number from 1 to 64, not '0' (see fsa --help)\n"},
      {{"--jobs", "65", "site.dat"},
       "fsa: --jobs takes a whole number from 1 to 64, not '65' (see fsa --help)\n"},
      {{"-j", "abc"},
       "fsa: --jobs takes a whole number from 1 to 64, not 'abc' (see fsa --help)\n"},
      {{"-j", "2.5", "site.dat"},
       "fsa: --jobs takes a whole number from 1 to 64, not '2.5' (see fsa --help)\n"},
      {{"-j", "1", "--jobs", "2", "site.dat"}, "fsa: --jobs given twice (see fsa --help)\n"},
      {{"-o", "a", "-o", "b", "site.dat"}, "fsa: --output-dir given twice (see fsa --help)\n"},
      {{"--json", "a", "--json", "b", "site.dat"}, "fsa: --json given twice (see fsa --help)\n"},
      {{"--bogus"}, "fsa: unknown option --bogus (see fsa --help)\n"},
      {{"site.dat", "--output-dir"}, "fsa: --output-dir needs a folder name (see fsa --help)\n"},
      {{"--grid", "10", "site.dat"},
       "fsa: --grid takes a whole number from 11 to 401, not '10' (see fsa --help)\n"},
      {{"--grid", "402", "site.dat"},
       "fsa: --grid takes a whole number from 11 to 401, not '402' (see fsa --help)\n"},
      {{"--grid-layer", "0", "site.dat"},
       "fsa: --grid-layer takes a whole number from 1 to 25, not '0' (see fsa --help)\n"},
      {{"--plots", "", "site.dat"}, "fsa: --plots needs a folder name (see fsa --help)\n"},
      {{"--output-dir", "out"},
       "fsa: --output-dir needs DECK arguments: names.dat names its own output files (see fsa "
       "--help)\n"},
      {{"--extent", "10,0,0,5", "site.dat"},
       "fsa: --extent takes XMIN,XMAX,YMIN,YMAX with XMIN < XMAX and YMIN < YMAX, not "
       "'10,0,0,5' (see fsa --help)\n"},
      {{"--extent", "0,10,0", "site.dat"},
       "fsa: --extent takes XMIN,XMAX,YMIN,YMAX with XMIN < XMAX and YMIN < YMAX, not '0,10,0' "
       "(see fsa --help)\n"},
      {{"--extent", "0,10,0,nan", "site.dat"},
       "fsa: --extent takes XMIN,XMAX,YMIN,YMAX with XMIN < XMAX and YMIN < YMAX, not "
       "'0,10,0,nan' (see fsa --help)\n"},
      {{"--profile-scale", "page", "site.dat"},
       "fsa: --profile-scale takes deck or each, not 'page' (see fsa --help)\n"},
      {{"--time", "a.toml", "--time", "b.toml", "site.dat"},
       "fsa: --time given twice (see fsa --help)\n"},
      {{"site.dat", "--time"}, "fsa: --time needs a file name (see fsa --help)\n"},
      {{"--time", "", "site.dat"}, "fsa: --time needs a file name (see fsa --help)\n"},
      {{"--time", "t.toml", "check", "site.dat"},
       "fsa: --time does not go with check (see fsa --help)\n"},
      {{"check"}, "fsa: check needs at least one DECK (see fsa --help)\n"},
      {{"study"}, "fsa: study needs a study file (see fsa --help)\n"},
      {{"study", "a.toml", "b.toml"}, "fsa: study takes one study file, not 2 (see fsa --help)\n"},
      {{"--json", "j", "study", "a.toml"}, "fsa: --json does not go with study (see fsa --help)\n"},
      {{"fit"}, "fsa: fit needs a fit file (see fsa --help)\n"},
      {{"fit", "a.toml", "b.toml"}, "fsa: fit takes one fit file, not 2 (see fsa --help)\n"},
      {{"--time", "t.toml", "fit", "a.toml"},
       "fsa: --time does not go with fit (see fsa --help)\n"},
      {{"fit", "a.toml", "--write-deck", ""},
       "fsa: --write-deck needs a folder name (see fsa --help)\n"},
      {{"fit", "a.toml", "--write-deck", "d", "--write-deck", "e"},
       "fsa: --write-deck given twice (see fsa --help)\n"},
      {{"study", "a.toml", "--write-deck", "0", "d"},
       "fsa: --write-deck takes a sample number from 1 and a folder, not '0' (see fsa --help)\n"},
      {{"study", "a.toml", "--write-deck", "3"},
       "fsa: --write-deck takes 2 values, K and DIR, not 1 (see fsa --help)\n"},
      {{"study", "a.toml", "--write-deck"},
       "fsa: --write-deck takes 2 values, K and DIR (see fsa --help)\n"},
      {{"study", "a.toml", "--html", "h", "--html", "i"},
       "fsa: --html given twice (see fsa --help)\n"},
      {{"--html", "h", "study", "a.toml", "--html", "i"},
       "fsa: --html given twice (see fsa --help)\n"},
      {{"study", "a.toml", "--html", ""}, "fsa: --html needs a folder name (see fsa --help)\n"},
      {{"study", "a.toml", "--html", "h", "--write-deck", "3", "d"},
       "fsa: --html does not go with --write-deck, which runs nothing (see fsa --help)\n"},
      {{"check", "--plots", "p", "site.dat"}, "fsa: unknown option --plots (see fsa --help)\n"},
      {{"--plots", "p", "check", "site.dat"},
       "fsa: --plots does not go with check (see fsa --help)\n"},
      {{"site.dat", "check"},
       "fsa: check comes before the decks; a deck named check is given as ./check (see fsa "
       "--help)\n"},
      {{"-o", "a", "check", "-o", "b", "site.dat"},
       "fsa: --output-dir given twice (see fsa --help)\n"},
  };
  for (const Case& c : cases) {
    // The folder is left empty, so site.dat does not exist. A program that looked for the deck
    // before it had checked its options would print another message and fail the case.
    ScratchDirectory dir;
    auto run = runProgram(dir.path(), c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments[0];
    EXPECT_EQ(run.err, c.diagnostic);
    // The hint to use --help goes to standard error with the diagnostic, and the help text itself
    // is not printed.
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(dir.exists("names.dat"));
    EXPECT_FALSE(dir.exists("site.dat"));
    EXPECT_FALSE(dir.exists("out"));
  }
}

TEST(DeckArguments, AnOutputWhoseNameCannotBeAFileIsNoEarlierFile) {
  // A stem of 242 characters: its run's own files fit the 255 bytes a file
  // name may have, its sublayers CSV does not. Nothing of that name can
  // have been written before, so the line is about writing it.
  ScratchDirectory dir;
  // With 242 characters the longest run file, the stem and "-progress.txt", comes to 242 + 13 =
  // 255 bytes and just fits. The stem and "-sublayers.csv" comes to 242 + 14 = 256, one too many.
  const std::string stem(242, 's');
  dir.write(stem + ".dat", kSmallDeck);
  const auto run = runProgram(dir.path(), {stem + ".dat", "--csv", "csv"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "fsa: cannot write csv/" + stem +
                         "-sublayers.csv: File name too long; nothing was run\n");
  // The run's own report would have had a valid name, but the unusable CSV name is found before
  // anything is written.
  EXPECT_FALSE(dir.exists(stem + "-report.txt"));
}

TEST(CommandLine, HelpAndVersion) {
  ScratchDirectory dir;
  auto help = runProgram(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  // Only fragments of the help text are looked for, so its wording can change as long as these
  // items stay in it. The version line below is compared in full.
  for (const char* needed : {"names.dat", "fsa [OPTIONS] [DECK...]", "--output-dir", "--jobs",
                             "--quiet", "Exit status", "docs/deck-format.md"}) {
    EXPECT_NE(help.out.find(needed), std::string::npos) << needed;
  }
  auto version = runProgram(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "fsa 1.0.0\n");
  EXPECT_FALSE(dir.exists("names.dat"));
}

TEST(DeckArguments, RefusalsBeforeTheRunTouchNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string diagnostic;
  };
  // Some cases give decks and some leave them out, so that names.dat is read instead. The
  // overwrite cases send outputs to the working folder, where a deck already has the name: x.csv
  // with --csv . would write ./x-points.csv.
  const Case cases[] = {
      {{"site.dta"}, "fsa: cannot open site.dta: No such file or directory\n"},
      {{"-"}, "fsa: cannot open -: a deck is read from a file, not from standard input\n"},
      {{"decks"}, "fsa: cannot open decks: Is a directory\n"},
      {{"site.dta", "-o", "out"}, "fsa: cannot open site.dta: No such file or directory\n"},
      {{"site.dat", "--plots", "taken"},
       "fsa: --plots: taken is a file, not a folder; nothing was run\n"},
      {{"site.dat", "-o", "taken"},
       "fsa: --output-dir: taken is a file, not a folder; nothing was run\n"},
      {{"site.dat", "--csv", "taken/csv"},
       "fsa: --csv: cannot create the folder taken/csv: Not a directory; nothing was run\n"},
      {{"site.dat", "-o", "out", "--json", "taken"},
       "fsa: --json: taken is a file, not a folder; nothing was run\n"},
      {{"site.dat", "--plots", "p", "--grid-layer", "2"},
       "fsa: site.dat: --grid-layer 2 is beyond the deck's 1 layer; nothing was run\n"},
      // No output may overwrite a deck, names.dat or another output.
      {{"x.json", "--json", "."},
       "fsa: deck x.json would be overwritten by ./x.json, the JSON of deck x.json; nothing was "
       "run\n"},
      {{"x-points.csv", "x.csv", "--csv", "."},
       "fsa: deck x-points.csv would be overwritten by ./x-points.csv, the points CSV of deck "
       "x.csv; nothing was run\n"},
      {{"x.csv", "x-plan.svg", "--plots", "."},
       "fsa: deck x-plan.svg would be overwritten by ./x-plan.svg, the plan picture of deck "
       "x.csv; nothing was run\n"},
      {{"x.csv", "x-profile-2.png", "--plots", "."},
       "fsa: deck x-profile-2.png would be overwritten by a profile picture of x in .; nothing "
       "was run\n"},
      // names.dat names the report deck.json, which the JSON of deck.dat would replace.
      {{"--json", "."},
       "fsa: the report file deck.json would be overwritten by ./deck.json, the JSON of deck "
       "deck.dat; nothing was run\n"},
      {{"--plots", "names.dat"},
       "fsa: --plots: names.dat is a file, not a folder; nothing was run\n"},
      {{"--plots", "p", "--grid-layer", "3"},
       "fsa: deck.dat: --grid-layer 3 is beyond the deck's 1 layer; nothing was run\n"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    dir.write("site.dat", kSmallDeck);
    // A plain file with this name stands in the way both as the output folder itself and as the
    // parent in taken/csv. The two fail in different ways and have different messages.
    dir.write("taken", "a file where a folder should go\n");
    fs::create_directories(dir.path() / "decks");
    // These names are chosen to match what decks with the stem x would write, while each file is a
    // readable deck. The refusal can therefore come only from the name, not from the content.
    for (const char* deck :
         {"x.json", "x-points.csv", "x-plan.svg", "x-profile-2.png", "x.csv", "deck.dat"}) {
      dir.write(deck, kSmallDeck);
    }
    dir.write("names.dat", "deck.dat\ndeck.json\nresults.txt\nprogress.txt\n");
    // The snapshot is taken after the setup and compared after the run. It holds names and
    // contents, so a file created, removed or changed by a refused call is noticed.
    const auto before = snapshot(dir.path());
    auto run = runProgram(dir.path(), c.arguments);
    EXPECT_EQ(run.status, 2) << c.diagnostic;
    EXPECT_EQ(run.err, c.diagnostic);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(snapshot(dir.path()) == before) << c.diagnostic;
  }
}

TEST(DeckArguments, EveryFileOfADeckComesFromItsLastRun) {
  // A good run with every output, then runs of the same deck that end early:
  // nothing of the good run may survive for a script to read as current.
  ScratchDirectory dir;
  dir.write("site.dat", kSmallDeck);
  const std::vector<std::string> extras = {"--plots", "p", "--json", "j",
                                           "--csv",   "c", "--grid", "11"};
  // Builds the same argument list for the good run and for the later ones. They must ask for the
  // same outputs, or the files of the good run would not be theirs to clear.
  auto arguments = [&extras] {
    std::vector<std::string> all = {"site.dat"};
    all.insert(all.end(), extras.begin(), extras.end());
    return all;
  };
  auto good = runProgram(dir.path(), arguments());
  ASSERT_EQ(good.status, 0) << good.err;
  // Makes sure the good run did draw a profile. Otherwise its absence after the later runs would
  // prove nothing.
  ASSERT_TRUE(dir.exists("p/site-profile-2.svg"));
  // This name fits the deck's stem and a point number, so a later run must clear it although the
  // deck has no such point. The two files after it, with another stem and with a letter for the
  // number, must stay.
  dir.write("p/site-profile-7.png", "an earlier run's profile of a point since removed");
  dir.write("p/other-profile-1.png", "another deck's picture");
  dir.write("p/site-profile-x.png", "not one of ours");

  struct Case {
    std::string deck;
    int status;
    std::vector<std::string> files;  ///< every file below the scratch folder after the run
  };
  // Both early ends leave the same files: the emptied folders c and j, the two foreign pictures in
  // p, the three run files and the deck. The names are in sorted order, since the vectors are
  // compared element by element.
  const Case cases[] = {
      {withPointLine("2 2.0 1.O 1"),
       2,
       {"c", "j", "p", "p/other-profile-1.png", "p/site-profile-x.png", "site-progress.txt",
        "site-report.txt", "site-results.txt", "site.dat"}},
      {offBoundaryDeck(),
       1,
       {"c", "j", "p", "p/other-profile-1.png", "p/site-profile-x.png", "site-progress.txt",
        "site-report.txt", "site-results.txt", "site.dat"}},
  };
  for (const Case& c : cases) {
    dir.write("site.dat", c.deck);
    auto run = runProgram(dir.path(), arguments());
    EXPECT_EQ(run.status, c.status) << run.err;
    std::vector<std::string> present;
    for (const auto& [name, content] : snapshot(dir.path())) present.push_back(name);
    EXPECT_EQ(present, c.files);
    // The list above shows that the file is there, so an empty text here means it was emptied and
    // not that it is missing.
    EXPECT_EQ(dir.read("site-results.txt"), "") << "no earlier results survive";
    EXPECT_EQ(dir.read("site-progress.txt"), "");
    // A data-condition end explains itself in the report; a refused deck writes none.
    EXPECT_EQ(dir.read("site-report.txt").empty(), c.status == 2);
  }
}

TEST(DeckArguments, ThreadsSayNothingWhateverTheCpus) {
  // More jobs than CPUs, also with the process held to one CPU (as taskset
  // does; the child inherits the mask): the console is that of one job.
  ScratchDirectory dir;
  dir.write("a.dat", kSmallDeck);
  fs::copy(fs::path(FSA_EXAMPLES) / "warehouse-us" / "deck.dat", dir.path() / "b.dat");
  const std::string one = runProgram(dir.path(), {"-j", "1", "a.dat", "b.dat"}).err;
  cpu_set_t original;
  // The mask is saved before it is narrowed. The call acts on the test process itself, because the
  // program it starts takes over its mask.
  ASSERT_EQ(::sched_getaffinity(0, sizeof original, &original), 0);
  cpu_set_t first;
  CPU_ZERO(&first);
  // Takes the lowest CPU the process is allowed to use, not simply CPU 0, which may be outside the
  // mask in a container or under taskset. Asking for such a CPU alone would make sched_setaffinity
  // fail.
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &original)) {
      CPU_SET(cpu, &first);
      break;
    }
  }
  // The free runs have to come first, as the narrowed mask stays in force until it is restored
  // after the loop.
  for (bool pinned : {false, true}) {
    if (pinned) {
      ASSERT_EQ(::sched_setaffinity(0, sizeof first, &first), 0);
    }
    // 64 is the largest number the option takes, far more jobs than the one or two decks can fill.
    for (const char* jobs : {"1", "2", "3", "64"}) {
      for (const std::vector<std::string>& decks :
           {std::vector<std::string>{"a.dat", "b.dat"}, std::vector<std::string>{"b.dat"}}) {
        std::vector<std::string> arguments = {"-j", jobs};
        arguments.insert(arguments.end(), decks.begin(), decks.end());
        const auto run = runProgram(dir.path(), arguments);
        EXPECT_EQ(run.status, 0);
        // The console for both decks was recorded once at the start. For b.dat alone the reference
        // is made on the spot with one job.
        const std::string expected =
            decks.size() == 2 ? one : runProgram(dir.path(), {"-j", "1", "b.dat"}).err;
        EXPECT_EQ(run.err, expected) << "--jobs " << jobs << (pinned ? " on one CPU" : "");
      }
    }
  }
  // Gives the process its CPUs back, so that tests run after this one in the same process are not
  // held to a single CPU.
  ASSERT_EQ(::sched_setaffinity(0, sizeof original, &original), 0);
}

}  // namespace
}  // namespace fsa
