// `fsa study STUDY` from the command line: what a study writes, the deck of
// one sample, and how a bad study file, a bad item or a bad deck ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run/program_runner.hpp"
#include "support/fixture_decks.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::expectRanOrRefusedUntouched;
using testing_support::fields;
using testing_support::kSmallDeck;
using testing_support::lines;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDirectory;
using testing_support::snapshot;

/// A Monte Carlo study of kSmallDeck: the rectangle's pressure and the
/// clay's compressibility.
const std::string kSmallStudy =
    "deck = \"site.dat\"\n"
    "limits = [0.5]\n"
    "[sampling]\n"
    "method = \"monte-carlo\"\n"
    "samples = 200\n"
    "seed = 7\n"
    "[[variable]]\n"
    "item = \"area.1.loading\"\n"
    "distribution = \"normal\"\n"
    "mean = 1.0\n"
    "sd = 0.2\n"
    "min = 0.0\n"
    "[[variable]]\n"
    "item = \"curve.1.strain_factor\"\n"
    "distribution = \"lognormal\"\n"
    "mean = 1.0\n"
    "sd = 0.3\n";

// The same study runs once with one thread and once with two, each into a folder of its own, and
// the two folders are then compared whole. The first run also serves for the checks on file names
// and on the rows of the samples file.
TEST(StudyCommand, WritesItsFilesTheSameOnAnyNumberOfThreads) {
  ScratchDirectory dir;
  dir.write("site.dat", kSmallDeck);
  dir.write("risk.toml", kSmallStudy);
  // The two runs also differ in how they are asked for: `-j` after the command and before it, `-o`
  // and `--output-dir`. Equal folders therefore show that both spellings and both places mean the
  // same.
  auto one = runProgram(dir.path(), {"study", "risk.toml", "-j", "1", "-o", "one"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.err,
            "study risk.toml: 200 samples of deck site.dat, 200 ended normally; files in one\n");
  auto two = runProgram(dir.path(), {"-j", "2", "study", "risk.toml", "--output-dir", "two"});
  ASSERT_EQ(two.status, 0) << two.err;
  // A snapshot maps each file's name to its contents, so the comparison catches a file that is
  // missing or extra as well as a differing byte.
  const auto first = snapshot(dir.path() / "one");
  const auto second = snapshot(dir.path() / "two");
  EXPECT_EQ(first, second) << "no output depends on the threads";
  for (const char* made : {"risk-samples.csv", "risk-study.json", "risk-study-summary.csv",
                           "risk-histogram-1.png", "risk-histogram-2.svg", "risk-tornado.png"}) {
    EXPECT_EQ(first.count(made), 1u) << made;
  }
  // One heading and 200 samples make 201 rows, so `rows[k]` is sample k and `rows[200]` the last.
  // The size is asserted first because the rows are indexed below.
  const std::vector<std::string> rows = lines(first.at("risk-samples.csv"));
  ASSERT_EQ(rows.size(), 201u);
  EXPECT_EQ(rows[0],
            "sample,area.1.loading (ksf),curve.1.strain_factor (factor),position 1 point 1 (in),"
            "position 2 point 2 (in),end");
  EXPECT_EQ(fields(rows[200]).front(), "200");
  EXPECT_EQ(fields(rows[200]).back(), "normal");
}

// Ties the two ways to a settlement together: the study's own row for a sample, and an ordinary
// run of the deck that `--write-deck` gives for that sample. The figures are compared as text, so
// they must agree in every digit printed.
TEST(StudyCommand, TheDeckOfASampleRunsToTheStudysSettlements) {
  ScratchDirectory dir;
  dir.write("site.dat", kSmallDeck);
  dir.write("risk.toml", kSmallStudy);
  // Without `-o` the study writes into the folder it runs in, which is why its samples file is
  // read from the top of the scratch directory.
  ASSERT_EQ(runProgram(dir.path(), {"study", "risk.toml", "-q"}).status, 0);
  const std::vector<std::string> rows = lines(dir.read("risk-samples.csv"));
  // The first sample, the last, and one between them; the number has to select the same draw that
  // the full study made at that place.
  for (const int k : {1, 77, 200}) {
    const std::string number = std::to_string(k);
    auto written = runProgram(dir.path(), {"study", "risk.toml", "--write-deck", number, "decks"});
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.err,
              "wrote decks/risk-" + number + ".dat, the deck of sample " + number + "\n");
    const std::string deck = "decks/risk-" + number + ".dat";
    ASSERT_EQ(runProgram(dir.path(), {deck, "-q", "--csv", "csv"}).status, 0);
    const std::vector<std::string> points = lines(dir.read("csv/risk-" + number + "-points.csv"));
    const std::vector<std::string> sample = fields(rows[static_cast<std::size_t>(k)]);
    // A heading and one line for each of the deck's two settlement points; the total stands in the
    // last column.
    ASSERT_EQ(points.size(), 3u);
    // The sample's row: number, two values, then the totals of points 1 and 2.
    EXPECT_EQ(fields(points[1]).back(), sample[3]) << "sample " << k;
    EXPECT_EQ(fields(points[2]).back(), sample[4]) << "sample " << k;
  }
  // One past the last sample: the study has 200, so 201 is the smallest number too large.
  auto beyond = runProgram(dir.path(), {"study", "risk.toml", "--write-deck", "201", "decks"});
  EXPECT_EQ(beyond.status, 2);
  EXPECT_EQ(beyond.err,
            "fsa: --write-deck 201: study risk.toml has samples 1 to 200; nothing was written\n");
  // A deck written earlier may have been edited by hand since: it stays.
  dir.write("decks/risk-77.dat", "EDITED BY HAND\n");
  auto again = runProgram(dir.path(), {"study", "risk.toml", "--write-deck", "77", "decks"});
  // The loop above already wrote this deck once, so the name is one the program itself gives. The
  // refusal goes by the file being there, whatever it contains.
  EXPECT_EQ(again.status, 2);
  EXPECT_EQ(again.err, "fsa: decks/risk-77.dat exists; it is not replaced; nothing was written\n");
  EXPECT_EQ(dir.read("decks/risk-77.dat"), "EDITED BY HAND\n");
}

TEST(StudyCommand, WriteDeckTakesItsOptionsInAnyOrderAndQuietSaysNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string deck;
    std::string console;
  };
  // The cases share one scratch directory, and a deck that exists is not replaced, so each case
  // needs a sample number of its own. A repeated number would end with status 2 instead of 0.
  const Case cases[] = {
      {{"study", "--write-deck", "5", "decks", "risk.toml"},
       "decks/risk-5.dat",
       "wrote decks/risk-5.dat, the deck of sample 5\n"},
      {{"study", "--write-deck", "6", "decks", "-j", "1", "risk.toml"},
       "decks/risk-6.dat",
       "wrote decks/risk-6.dat, the deck of sample 6\n"},
      {{"study", "risk.toml", "--write-deck", "7", "decks", "-q"}, "decks/risk-7.dat", ""},
      {{"study", "-q", "--write-deck", "8", "decks", "risk.toml"}, "decks/risk-8.dat", ""},
      {{"-q", "study", "--write-deck", "9", "decks", "risk.toml"}, "decks/risk-9.dat", ""},
      {{"study", "--write-deck", "10", "decks", "--quiet", "risk.toml"}, "decks/risk-10.dat", ""},
  };
  ScratchDirectory dir;
  dir.write("site.dat", kSmallDeck);
  dir.write("risk.toml", kSmallStudy);
  for (const Case& c : cases) {
    auto run = runProgram(dir.path(), c.arguments);
    EXPECT_EQ(run.status, 0) << c.deck << ": " << run.err;
    EXPECT_EQ(run.err, c.console) << c.deck;
    EXPECT_TRUE(dir.exists(c.deck)) << c.deck;
  }
  // -q keeps what went wrong.
  auto refused = runProgram(dir.path(), {"study", "-q", "--write-deck", "5", "decks", "risk.toml"});
  // Sample 5 was written by the first case, which is what makes this second request fail. `-q`
  // drops the "wrote" line of a success but not the line of a refusal.
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "fsa: decks/risk-5.dat exists; it is not replaced; nothing was written\n");
}

// Samples without a finite settlement do not fail the study. They keep their rows, are marked in
// the end column, are left out of the statistics and are announced on the console.
TEST(StudyCommand, SamplesWithSettlementsThatAreNotFiniteAreCountedApart) {
  // A unit weight drawn near zero or below gives some points of the bridge
  // pier no finite settlement: 3 of these 200 samples, at points 5 and 6.
  ScratchDirectory dir;
  fs::copy(fs::path(FSA_EXAMPLES) / "bridge-pier-si" / "deck.dat", dir.path() / "pier.dat");
  dir.write("light.toml",
            "deck = \"pier.dat\"\nlimits = [25.0]\n[sampling]\nmethod = \"monte-carlo\"\n"
            "samples = 200\nseed = 3\n[[variable]]\nitem = \"layer.1.unit_weight\"\n"
            "distribution = \"normal\"\nmean = 19.0\nsd = 8.0\n");
  const auto run = runProgram(dir.path(), {"study", "light.toml", "-q"});
  // Status 0 although 3 of 200 samples are left out: the statistics rest on the other 197. The
  // line on the console appears in spite of `-q`, since a reader of the figures has to know of it.
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "study light.toml: 200 samples of deck pier.dat, 197 ended normally, 3 ended with "
            "non-finite settlements (points 5, 6) (see the end column of light-samples.csv); the "
            "statistics are of the 197 that ended normally; files in .\n");
  int notFinite = 0;
  for (const std::string& row : lines(dir.read("light-samples.csv"))) {
    // The comparison yields a bool, which adds 1 for a marked row and 0 for any other, the heading
    // included.
    notFinite += row.ends_with(",normal; settlement not finite");
  }
  EXPECT_EQ(notFinite, 3);
  // No statistic is anything but a number.
  for (const char* file : {"light-study.json", "light-study-summary.csv"}) {
    // The search is for bare substrings and minds case. The key `nonFiniteSamples` therefore
    // passes, while a new key or label containing one of these words in this spelling would fail
    // the test.
    const std::string text = dir.read(file);
    for (const char* word : {"nan", "NaN", "inf", "Infinity", "null"}) {
      EXPECT_EQ(text.find(word), std::string::npos) << file << ": " << word;
    }
  }
  EXPECT_NE(dir.read("light-study.json").find("\"nonFiniteSamples\": ["), std::string::npos);
}

// Each case breaks one thing, in the study file or in the deck it names, and expects the exact
// line on the console, with the file, line and column where the fault lies.
TEST(StudyCommand, FaultsEndWithOneLineBeforeAnySampleRuns) {
  struct Case {
    std::string study;
    std::string diagnostic;
    // No case below sets a status, so 2 holds for them all.
    int status = 2;
  };
  const std::string head = "[sampling]\nmethod = \"sweep\"\n[[variable]]\n";
  const Case cases[] = {
      {"deck = \"nowhere.dat\"\n" + head + "item = \"area.1.loading\"\nvalues = [1.0]\n",
       "fsa: risk.toml:1:8: cannot open nowhere.dat: No such file or directory (deck)\n"},
      {"deck = \"site.dat\"\n" + head + "item = \"area.3.loading\"\nvalues = [1.0]\n",
       "fsa: risk.toml:5:8: area 3 is not in the deck (it has 1 loaded area) (area.3.loading)\n"},
      {"deck = \"site.dat\"\n" + head + "item = \"area.1.loading\"\nvalues = [1.0]\nsd = 1\n",
       "fsa: risk.toml:7:1: a sweep variable takes no sd: it takes values (variable.sd)\n"},
      {"deck = \"bad.dat\"\n" + head + "item = \"area.1.loading\"\nvalues = [1.0]\n",
       "fsa: bad.dat:11:3: list-directed I/O syntax error, unit 5, file bad.dat: 'O' is not a "
       "number ('O' cannot be part of one) (settlement point 1: x)\n"},
  };
  for (const Case& c : cases) {
    ScratchDirectory dir;
    dir.write("site.dat", kSmallDeck);
    // The x of settlement point 1 becomes the letter O in place of a zero. It is the third
    // character of `1 O 0.0 1`, hence column 3. The file is written for every case, though one
    // study alone names it.
    dir.write("bad.dat", testing_support::replaced(kSmallDeck, "1 0.0 0.0 1\n", "1 O 0.0 1\n"));
    dir.write("risk.toml", c.study);
    // Taken once all the inputs are written, so that any difference afterwards comes from the run.
    const auto before = snapshot(dir.path());
    auto run = runProgram(dir.path(), {"study", "risk.toml"});
    EXPECT_EQ(run.status, c.status) << c.study;
    EXPECT_EQ(run.err, c.diagnostic);
    EXPECT_EQ(snapshot(dir.path()), before) << "a refused study touches nothing";
  }
}

// Covers the two sides of writing over files: what an earlier study of the same name left is
// cleared away, and an input that has the name of an output stops the study before it runs.
TEST(StudyCommand, EarlierFilesOfTheStudyGoAndNoneMayOverwriteAnInput) {
  ScratchDirectory dir;
  dir.write("site.dat", kSmallDeck);
  dir.write("risk.toml", kSmallStudy);
  // Pictures an earlier study of this name may have written go, by the
  // names a study gives them; files of the engineer's own beside them stay.
  const std::vector<std::string> earlier = {"risk-histogram-9.png", "risk-histogram-12.svg",
                                            "risk-design.png", "risk-design.svg"};
  // Near misses of the names a study gives: a word or nothing in place of the number, a leading
  // zero, characters after the number, another ending, or a longer study name. A looser match on
  // `risk-histogram-` or on the ending would delete some of these.
  const std::vector<std::string> own = {
      "risk-histogram-foo.svg",   "risk-histogram-my-notes.png", "risk-histogram-09.png",
      "risk-histogram-.svg",      "risk-histogram-1.svg.bak",    "risk-histogram-2x.png",
      "risk-tornado.old.svg",     "risk-design-notes.png",       "risk-tornado.pdf",
      "risk-samples-by-hand.csv", "riskier-histogram-1.svg",     "risk-histogram-1-old.png"};
  for (const std::string& name : earlier) dir.write(name, "an earlier picture");
  for (const std::string& name : own) dir.write(name, "kept by hand");
  // This study has two points and so writes histograms 1 and 2. Histograms 9 and 12 would not be
  // written over, so they can be gone afterwards only by being removed.
  ASSERT_EQ(runProgram(dir.path(), {"study", "risk.toml", "-q"}).status, 0);
  for (const std::string& name : earlier) {
    EXPECT_FALSE(dir.exists(name)) << name << ": every picture comes from the last study";
  }
  for (const std::string& name : own) {
    // Asserted, not just expected, because the next line reads the file.
    ASSERT_TRUE(dir.exists(name)) << name << ": not a name a study writes";
    EXPECT_EQ(dir.read(name), "kept by hand") << name;
  }

  // A deck named like the study's samples file.
  dir.write("risk-samples.csv", kSmallDeck);
  // The study's file name gives its outputs their first part: `clash.toml` writes
  // `clash-samples.csv`, which is here also the deck it reads.
  dir.write("clash.toml", testing_support::replaced(kSmallStudy, "deck = \"site.dat\"",
                                                    "deck = \"clash-samples.csv\""));
  fs::copy_file(dir.path() / "risk-samples.csv", dir.path() / "clash-samples.csv");
  auto clash = runProgram(dir.path(), {"study", "clash.toml"});
  EXPECT_EQ(clash.status, 2);
  // The same file appears under two names: the deck as the study file gives it, and the output
  // with the folder `.` in front, as no `-o` was given. The match cannot rest on comparing the two
  // texts.
  EXPECT_EQ(clash.err,
            "fsa: deck clash-samples.csv would be overwritten by ./clash-samples.csv; nothing was "
            "run\n");
}

TEST(StudyCommand, LayerBottomsAreSampledOnTheSublayerGrid) {
  // The bridge pier's soft clay ends at 9 m. Bottoms of 8.1 and 8.2 m would
  // both end the clay's sublayers at 8.0 m, leaving the rest of the clay to
  // the stiff clay's curve: the study puts each sampled bottom on the grid,
  // so that the deck it writes gives what the sample gave.
  ScratchDirectory dir;
  fs::copy(fs::path(FSA_EXAMPLES) / "bridge-pier-si" / "deck.dat", dir.path() / "pier.dat");
  // Rounded to the nearest 0.5 m, 8.1 and 8.2 become 8.0, 9.3 becomes 9.5 and 8.26 becomes 8.5.
  // The last lies just past 8.25, the middle between two grid lines, and so shows rounding to the
  // nearest and not downwards.
  dir.write("clay.toml",
            "deck = \"pier.dat\"\n[sampling]\nmethod = \"sweep\"\n[[variable]]\n"
            "item = \"layer.2.bottom\"\nvalues = [8.1, 8.2, 9.3, 8.26]\n");
  const auto run = runProgram(dir.path(), {"study", "clay.toml", "-o", "out"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "study clay.toml: layer.2.bottom is rounded to the nearest multiple of 0.5 m in every "
            "sample, the grid the sublayers follow\n"
            "study clay.toml: 4 samples of deck pier.dat, 4 ended normally; files in out\n");
  // A sweep of one variable with four values gives four samples, in the order of the values, after
  // the heading.
  const std::vector<std::string> rows = lines(dir.read("out/clay-samples.csv"));
  ASSERT_EQ(rows.size(), 5u);
  const std::vector<std::string> at81 = fields(rows[1]);
  const std::vector<std::string> at82 = fields(rows[2]);
  const std::vector<std::string> at93 = fields(rows[3]);
  const std::vector<std::string> at826 = fields(rows[4]);
  // Column 1 is the variable's value. It shows the rounded bottom that was computed with, not the
  // one written in the study file.
  EXPECT_EQ(at81[1], "8.0");
  EXPECT_EQ(at93[1], "9.5");
  EXPECT_EQ(at826[1], "8.5");
  // Starts at the second field because the first is the sample's number, which differs between the
  // two rows. Everything after it, settlements and end column included, has to be equal.
  EXPECT_EQ(std::vector<std::string>(at81.begin() + 1, at81.end()),
            std::vector<std::string>(at82.begin() + 1, at82.end()))
      << "two bottoms in one half metre are one deck";
  EXPECT_NE(at81[2], at93[2]);
  EXPECT_NE(at81[2], at826[2]) << "a bottom half a metre lower is another deck";
  EXPECT_NE(dir.read("out/clay-study.json")
                .find("\"item\": \"layer.2.bottom\",\n      \"unit\": "
                      "\"m\",\n      \"roundedTo\": 0.5"),
            std::string::npos)
      << dir.read("out/clay-study.json");

  // The deck of sample 3 holds the rounded bottom and runs to its settlements.
  auto written = runProgram(dir.path(), {"study", "clay.toml", "--write-deck", "3", "decks"});
  ASSERT_EQ(written.status, 0) << written.err;
  const std::string deck = dir.read("decks/clay-3.dat");
  // The layer's line holds 9.5 where the study file says 9.3. The line breaks at both ends of the
  // text make it match a whole line.
  EXPECT_NE(deck.find("\n2  9.5 16.5 2 1.0\n"), std::string::npos) << deck;
  ASSERT_EQ(runProgram(dir.path(), {"decks/clay-3.dat", "-q", "--csv", "csv"}).status, 0);
  const std::vector<std::string> points = lines(dir.read("csv/clay-3-points.csv"));
  ASSERT_GE(points.size(), 2u);
  // With one variable the settlements start at field 2: the sample's number, the value, then the
  // first position. In the tests on the small deck, which vary two items, they start at field 3.
  EXPECT_EQ(fields(points[1]).back(), at93[2]);
}

TEST(StudyCommand, AFolderThatTakesNoFileIsRefusedWithItsReason) {
  // Permission bits do not hold the superuser back, so the write would succeed and the test would
  // have nothing to show.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into a read-only folder";
  ScratchDirectory dir;
  dir.write("site.dat", kSmallDeck);
  dir.write("risk.toml", kSmallStudy);
  fs::create_directories(dir.path() / "decks");
  // Read and execute without write: the folder can be listed and entered, but no file can be
  // created in it.
  fs::permissions(dir.path() / "decks", fs::perms::owner_read | fs::perms::owner_exec,
                  fs::perm_options::replace);
  const auto run = runProgram(dir.path(), {"study", "risk.toml", "--write-deck", "3", "decks"});
  // Given back straight after the run and before any check, so that the folder does not stay
  // read-only whatever the checks find.
  fs::permissions(dir.path() / "decks", fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "fsa: cannot write decks/risk-3.dat: Permission denied\n");
  EXPECT_TRUE(fs::is_empty(dir.path() / "decks"));
}

// --project heads the study's page with the project's title block, given
// before the study's name or after it; it means nothing without a page, and
// a page that would take the project file's place is refused.
TEST(StudyCommand, AProjectFileHeadsThePage) {
  ScratchDirectory dir;
  dir.write("site.dat", kSmallDeck);
  dir.write("risk.toml", kSmallStudy);
  // The angle brackets are there on purpose. Put into the page as they are they would start a tag,
  // so the page must hold them as `&lt;` and `&gt;`.
  dir.write("job.toml", "[project]\nname = \"Tank <7>\"\nnumber = \"P-12\"\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"study", "risk.toml", "-q", "--html", "page", "--project",
                                 "job.toml"},
        std::vector<std::string>{"--project", "job.toml", "study", "risk.toml", "-q", "--html",
                                 "page"}}) {
    const auto run = runProgram(dir.path(), arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string html = dir.read("page/risk-study.html");
    EXPECT_NE(html.find("<table class=\"title-block\" id=\"title-block\">"), std::string::npos);
    EXPECT_NE(html.find("<td>Tank &lt;7&gt;</td>"), std::string::npos) << "the name as text";
    EXPECT_NE(html.find("<td>P-12</td>"), std::string::npos);
  }
  // A lambda called on the spot, so that the run, its check and the reading of the page give one
  // constant. The check has to be an `EXPECT`: a failing `ASSERT` returns without a value, which
  // does not compile in a function that returns a string.
  const std::string plain = [&] {
    EXPECT_EQ(runProgram(dir.path(), {"study", "risk.toml", "-q", "--html", "bare"}).status, 0);
    return dir.read("bare/risk-study.html");
  }();
  EXPECT_EQ(plain.find("title-block"), std::string::npos);

  const auto alone = runProgram(dir.path(), {"study", "risk.toml", "--project", "job.toml"});
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.err,
            "fsa: --project gives the study's page its title block; it goes with --html (see fsa "
            "--help)\n");
  // One option before the command and one after it, both naming the same file. Repeating it is
  // refused even though the two do not contradict each other.
  const auto twice = runProgram(dir.path(), {"--project", "job.toml", "study", "risk.toml",
                                             "--html", "page", "--project", "job.toml"});
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "fsa: --project given twice (see fsa --help)\n");
  const auto bad =
      runProgram(dir.path(), {"study", "risk.toml", "--html", "page", "--project", "risk.toml"});
  EXPECT_EQ(bad.status, 2);
  // A study file is no project file. Only the start of the message is checked: it must name the
  // file and go on to a place in it.
  EXPECT_EQ(bad.err.rfind("fsa: risk.toml:", 0), 0u) << bad.err;

  // The contents are those of a good project file; only its place is wrong, since it is where
  // study `risk` puts its samples under `-o out`. The refusal thus comes from the name and not
  // from reading the file.
  dir.write("out/risk-samples.csv", "[project]\nname = \"x\"\n");
  const auto clash = runProgram(dir.path(), {"study", "risk.toml", "-o", "out", "--html", "page",
                                             "--project", "out/risk-samples.csv"});
  EXPECT_EQ(clash.status, 2);
  EXPECT_EQ(clash.err,
            "fsa: the project file out/risk-samples.csv would be overwritten by "
            "out/risk-samples.csv; nothing was run\n");
}

// --html writes the study's page and nothing else into its folder; a page
// that would take the place of the deck, or an --html folder that is a
// file, ends the study before any sample runs.
TEST(StudyCommand, WritesItsPageIntoTheHtmlFolder) {
  ScratchDirectory dir;
  dir.write("site.dat", kSmallDeck);
  dir.write("risk.toml", kSmallStudy);
  // The page and the other outputs go to separate folders, so the one entry found in `page` shows
  // that `--html` puts nothing else there.
  auto run = runProgram(dir.path(), {"study", "risk.toml", "-q", "-o", "out", "--html", "page"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto page = snapshot(dir.path() / "page");
  ASSERT_EQ(page.size(), 1u);
  const std::string& html = page.at("risk-study.html");
  // Every picture the study drew, embedded; the items named.
  const auto pictures = snapshot(dir.path() / "out");
  // Counts the SVG files in the output folder, to be set against the drawings in the page. The PNG
  // pictures are not counted.
  std::size_t svgs = 0;
  for (const auto& [name, text] : pictures) svgs += name.ends_with(".svg");
  std::size_t embedded = 0;
  // Counts the opening tags, going on one character after each find; a closing `</svg>` does not
  // match `<svg`.
  for (std::size_t at = html.find("<svg"); at != std::string::npos;
       at = html.find("<svg", at + 1)) {
    ++embedded;
  }
  EXPECT_EQ(embedded, svgs);
  // Without this, a study that drew nothing would pass the comparison above with 0 equal to 0.
  EXPECT_GE(svgs, 2u);
  EXPECT_NE(html.find("<td>area.1.loading</td>"), std::string::npos);

  dir.write("taken", "a file");
  auto taken = runProgram(dir.path(), {"study", "risk.toml", "--html", "taken"});
  EXPECT_EQ(taken.status, 2);
  EXPECT_EQ(taken.err, "fsa: --html: taken is a file, not a folder; nothing was run\n");

  // A deck named like the page.
  dir.write("page-study.html", kSmallDeck);
  // The study is named `page`, so its page is `page-study.html`, the very deck it reads. `-o out`
  // keeps the other files elsewhere, which leaves the page as the one output in the way.
  dir.write("page.toml", testing_support::replaced(kSmallStudy, "deck = \"site.dat\"",
                                                   "deck = \"page-study.html\""));
  auto clash = runProgram(dir.path(), {"study", "page.toml", "-o", "out", "--html", "."});
  EXPECT_EQ(clash.status, 2);
  EXPECT_EQ(clash.err,
            "fsa: deck page-study.html would be overwritten by ./page-study.html; nothing was "
            "run\n");
}

// A study's pictures are named after it and its points, and every earlier
// one in the folder goes: a deck reached by such a name is refused before
// any sample runs, however it is reached, and nothing in the folder changes.
TEST(StudyCommand, ADeckNamedLikeOneOfItsPicturesIsRefusedBeforeAnySampleRuns) {
  struct Case {
    std::string name;
    std::string deckAs;   ///< the deck's name in the study file
    std::string bytesAt;  ///< where the deck's bytes are
    std::string link;     ///< "symlink", "hard link" or "" (deckAs holds the bytes)
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::string tail = "; nothing was run\n";
  // In each case the names as text do not show the clash plainly: it lies behind a link to the
  // deck, a link to the folder, or a path that leaves a folder and comes back. The messages still
  // give the deck and the folder as the user wrote them, not as they resolve.
  const std::vector<Case> cases = {
      {"a deck that is a symlink to the tornado in the output folder",
       "site.dat",
       "o/risk-tornado.svg",
       "symlink",
       {"study", "risk.toml", "-o", "o"},
       "fsa: deck site.dat would be overwritten by a picture of study risk in o" + tail},
      {"a deck that is a hard link to an earlier histogram",
       "site.dat",
       "o/risk-histogram-7.png",
       "hard link",
       {"study", "risk.toml", "-o", "o"},
       "fsa: deck site.dat would be overwritten by a picture of study risk in o" + tail},
      {"an output folder that is a symlink to the deck's",
       "risk-design.svg",
       "risk-design.svg",
       "",
       {"study", "risk.toml", "-o", "here"},
       "fsa: deck risk-design.svg would be overwritten by a picture of study risk in here" + tail},
      {"a deck named through a folder left again",
       "o/../o/risk-t90-histogram-2.svg",
       "o/risk-t90-histogram-2.svg",
       "",
       {"study", "risk.toml", "-o", "./x/../o"},
       "fsa: deck o/../o/risk-t90-histogram-2.svg would be overwritten by a picture of study "
       "risk in ./x/../o" +
           tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory dir;
    fs::create_directories(dir.path() / "o");
    // The target `.` is taken from the folder the link is in, so `here` is the scratch directory
    // itself. `x`, used in the last case, is not created, so the system could not open `./x/../o`;
    // the clash has to be found all the same.
    fs::create_directory_symlink(".", dir.path() / "here");
    dir.write(c.bytesAt, kSmallDeck);
    // The link is at the top of the scratch directory, so its relative target `o/...` is found
    // from there. A `deckAs` inside a folder would need another target.
    if (c.link == "symlink") fs::create_symlink(c.bytesAt, dir.path() / c.deckAs);
    if (c.link == "hard link") {
      // A hard link is a second name for the same file and points to no path. Resolving `site.dat`
      // gives only `site.dat`; it takes the identity of the file to see that the two are one.
      fs::create_hard_link(dir.path() / c.bytesAt, dir.path() / c.deckAs);
    }
    dir.write("risk.toml", testing_support::replaced(kSmallStudy, "deck = \"site.dat\"",
                                                     "deck = \"" + c.deckAs + "\""));
    const auto before = snapshot(dir.path());
    const auto run = runProgram(dir.path(), c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(snapshot(dir.path()), before) << "a refused study touches nothing";
    // Read at the place of the bytes, not through the name in the study file, so the check does
    // not depend on the link.
    EXPECT_EQ(dir.read(c.bytesAt), kSmallDeck);
  }
}

// Studies whose deck is named like what a study writes (its files, its
// page, its pictures, and names beside them it does not write), reached by
// its own name, through ./x/../, by an absolute name, a symlink or a hard
// link, with the outputs and the page in its folder or another: each either
// runs or is refused, and the deck never loses its bytes.
TEST(StudyCommand, RandomDeckNamesLikeItsOutputsNeverCostTheDeck) {
  const std::vector<std::string> names = {
      "risk-samples.csv",      "risk-study.json",     "risk-study-summary.csv",
      "risk-study.html",       "risk-tornado.svg",    "risk-histogram-1.png",
      "risk-design.svg",       "risk-design-t90.png", "risk-t90-histogram-2.png",
      "risk-histogram-01.svg", "risk-tornado.pdf",    "risky-histogram-1.svg"};
  // A fixed seed makes the trials repeat from run to run. The engine's sequence is set by the C++
  // standard but the distribution's is not, so another standard library may draw other trials.
  // Adding, removing or moving a draw changes all the draws after it.
  std::mt19937 random(37);
  // Both bounds of the distribution are included, hence `size() - 1`, and the list must not be
  // empty. The string is returned by value, which matters because the callers pass temporary
  // lists. The engine is captured by reference so that each call moves it on.
  const auto pick = [&random](const std::vector<std::string>& list) {
    return list[std::uniform_int_distribution<std::size_t>(0, list.size() - 1)(random)];
  };
  // Fewer samples keep twelve trials quick; the names of the files do not depend on the number.
  const std::string study = testing_support::replaced(kSmallStudy, "samples = 200", "samples = 20");
  int refused = 0;
  int ran = 0;
  for (int trial = 0; trial < 12; ++trial) {
    ScratchDirectory dir;
    const std::string absolute = dir.path().string();
    // Here `x` does exist, so a name through `./x/../` can also be opened by the system, as the
    // check at the end of each trial does.
    for (const char* folder : {"o", "p", "x"}) fs::create_directories(dir.path() / folder);
    fs::create_directory_symlink(".", dir.path() / "here");
    fs::create_directory_symlink("o", dir.path() / "there");
    const std::string folder = pick({".", "o", "p"});
    const std::string name = folder + "/" + pick(names);
    dir.write(name, kSmallDeck);
    // Either a path to the deck or one of two words that stand for a link. For the words, the link
    // is made below under the name `site.dat`, and the study file names that instead.
    const std::string way =
        pick({name, "./x/../" + name, absolute + "/" + name, "symlink", "hard link"});
    std::string deck = way;
    if (way == "symlink" || way == "hard link") {
      deck = "site.dat";
      if (way == "symlink") fs::create_symlink(name, dir.path() / deck);
      if (way == "hard link") fs::create_hard_link(dir.path() / name, dir.path() / deck);
    }
    dir.write("risk.toml",
              testing_support::replaced(study, "deck = \"site.dat\"", "deck = \"" + deck + "\""));
    std::vector<std::string> arguments = {
        "study", "risk.toml", "-q", "-o",
        pick({".", "o", "./x/../o", absolute, absolute + "/o", "here", "there"})};
    if (std::uniform_int_distribution<int>(0, 1)(random) == 1) {
      arguments.push_back("--html");
      arguments.push_back(pick({".", "p", "./x/../p", absolute + "/p", "here"}));
    }
    // Put together only for the trace, so that a failing trial shows its whole command and can be
    // repeated by hand.
    std::string command;
    for (const std::string& argument : arguments) command += " " + argument;
    SCOPED_TRACE("trial " + std::to_string(trial) + ": deck " + deck + " at " + name + ";" +
                 command);
    // Either end is accepted here. `ran` and `refused` gather how the trials ended, for the two
    // checks after the loop.
    expectRanOrRefusedUntouched(dir.path(), arguments, "study", ran, refused);
    EXPECT_EQ(dir.read(name), kSmallDeck) << "the deck keeps its bytes";
    // With a link the two checks differ: the bytes could survive while the link to them is deleted
    // or replaced. If `deck` is an absolute name, `/` drops the scratch directory and gives that
    // name alone.
    EXPECT_EQ(readFile(dir.path() / deck), kSmallDeck) << "and its name";
  }
  // The draws met both ends.
  EXPECT_GT(refused, 0);
  // If all the draws ended the same way, the loop would pass without having tried the other. A
  // change to the seed, the lists or the number of trials has to keep both.
  EXPECT_GT(ran, 0);
}

// The study's page is one of its files: a study stopped after its earlier
// files went leaves no earlier page pointing at them.
TEST(StudyCommand, AStoppedStudyLeavesNoEarlierPage) {
  ScratchDirectory dir;
  dir.write("site.dat", kSmallDeck);
  dir.write("risk.toml", kSmallStudy);
  // Used for both runs, so that the second study has the same name and folders as the first and
  // its outputs are the ones to be cleared.
  const std::vector<std::string> arguments = {"study", "risk.toml", "-q",  "-o",
                                              "out",   "--html",    "page"};
  ASSERT_EQ(runProgram(dir.path(), arguments).status, 0);
  ASSERT_TRUE(dir.exists("page/risk-study.html"));
  // Again, with samples enough to be stopped while they run.
  dir.write("risk.toml",
            testing_support::replaced(kSmallStudy, "samples = 200", "samples = 1000000"));
  // The study is started by hand because the test has to watch and signal it while it runs, for
  // which it needs the process number.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    // A child that cannot be set up ends with 127, a status the study does not use here. `_exit`
    // leaves at once, without the exit handlers and buffered output the child has copied from the
    // test program.
    if (null < 0 || ::dup2(null, 2) < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(127);
    std::string program = FSA_BINARY;
    // `execv` takes pointers to characters that are not const, so the arguments are copied. Both
    // extra ones are added before any pointer is taken, since growing the vector afterwards could
    // move the strings. One thread makes the million samples last longer.
    std::vector<std::string> copies = arguments;
    copies.push_back("-j");
    copies.push_back("1");
    std::vector<char*> argv{program.data()};
    for (std::string& argument : copies) argv.push_back(argument.data());
    // `execv` finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  // Stopped once the earlier samples file is gone: the samples are running.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  int status = 0;
  bool running = true;
  // Three things end the wait: the study ends by itself, its earlier samples file disappears, or a
  // minute passes. The two checks after the loop tell them apart.
  while (running && dir.exists("out/risk-samples.csv") &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // With `WNOHANG`, `waitpid` gives 0 while the child is still running. Any other answer means
    // there is no running child left to wait for, and an ended one has then been collected.
    running = ::waitpid(child, &status, WNOHANG) == 0;
  }
  // Has to come before the signal: once the child has been collected, its number may belong to
  // another process.
  ASSERT_TRUE(running) << "the study ended before it was stopped";
  // Fails if the loop ended at the deadline, with the earlier files still in place.
  EXPECT_FALSE(dir.exists("out/risk-samples.csv")) << "the earlier files went";
  ::kill(child, SIGTERM);
  ::waitpid(child, &status, 0);
  // True only if the program handled the signal and left by itself; a process killed by SIGTERM
  // has no exit status to compare.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2) << "stopped, not finished";
  // The first run wrote this page and the second was stopped before finishing, so a page found
  // here would show results whose files are gone.
  EXPECT_FALSE(dir.exists("page/risk-study.html")) << "no page of the earlier study";
}

}  // namespace
}  // namespace fsa
