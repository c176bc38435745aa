// `--html DIR` from the command line: the page of each deck, the index of
// several, the checks made before anything runs, and what it leaves as it
// was.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "run/program_runner.hpp"
#include "support/fixture_decks.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::kSmallDeck;
using testing_support::readFile;
using testing_support::replaced;
using testing_support::runProgram;
using testing_support::ScratchDirectory;

// The search resumes one character after the last hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t count(const std::string& text, const std::string& word) {
  std::size_t found = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    ++found;
  }
  return found;
}

// The broken deck stands between two good ones, so the test also shows that a failure does not
// stop the decks after it.
TEST(HtmlOption, SeveralDecksGetAPageEachAndAnIndexThatListsTheFailedOne) {
  ScratchDirectory dir;
  fs::copy(fs::path(FSA_EXAMPLES) / "warehouse-us" / "deck.dat", dir.path() / "site.dat");
  dir.write("small.dat", kSmallDeck);
  dir.write("broken.dat", replaced(kSmallDeck, "1 1 2 1\n", "1 1 2 x\n"));
  const auto run =
      runProgram(dir.path(), {"-q", "site.dat", "broken.dat", "small.dat", "--html", "pages"});
  // One failed deck is enough to make the status of the whole run nonzero, even though the other
  // two get their pages.
  ASSERT_NE(run.status, 0);
  EXPECT_TRUE(dir.exists("pages/site.html"));
  EXPECT_TRUE(dir.exists("pages/small.html"));
  EXPECT_FALSE(dir.exists("pages/broken.html"));
  const std::string index = dir.read("pages/index.html");
  EXPECT_NE(index.find("<a href=\"site.html\">site.dat</a>"), std::string::npos) << index;
  EXPECT_NE(index.find("<a href=\"small.html\">small.dat</a>"), std::string::npos) << index;
  // The failed deck's own diagnostic, as the console gave it.
  std::smatch line;
  // The pattern stops at the line end, so only the first console line that names the broken deck
  // is taken.
  ASSERT_TRUE(std::regex_search(run.err, line, std::regex("fsa: broken\\.dat[^\\n]*"))) << run.err;
  std::string escaped = line.str();
  // The index holds the message as HTML text, so its apostrophes have to be turned into entities
  // before it can be found there.
  escaped = std::regex_replace(escaped, std::regex("'"), "&apos;");
  EXPECT_NE(index.find(escaped), std::string::npos) << escaped << "\n" << index;
  // Rows in command-line order, with the title and the summary's values.
  EXPECT_LT(index.find("site.dat"), index.find("broken.dat"));
  // A missing name gives npos, the largest value, and would pass as the right-hand side; the link
  // checks above have already shown that small.dat is listed.
  EXPECT_LT(index.find("broken.dat"), index.find("small.dat"));
  EXPECT_NE(index.find("ACME DISTRIBUTION CENTER, LOT 7"), std::string::npos);
  // The two values below are the results of the warehouse example, so a change to that deck, to
  // the calculation or to the rounding of the summary shows up here.
  EXPECT_NE(index.find("4.956 in at point 5"), std::string::npos) << index;
  EXPECT_NE(index.find("1/55 (structural), points 5 and 6"), std::string::npos) << index;
}

TEST(HtmlOption, TheIndexLinksEachPageByItsEscapedName) {
  // A '#' or '?' in a link starts a fragment or a query, a '%' an escape:
  // each deck's link must still reach its own page.
  ScratchDirectory dir;
  // Each name has a character that a link cannot carry as it is: '#', '?' with '=', '%' and a
  // space.
  const char* const decks[] = {"h#frag.dat", "q?x=1.dat", "50%.dat", "two words.dat"};
  for (const char* deck : decks) dir.write(deck, kSmallDeck);
  const auto run =
      runProgram(dir.path(), {"-q", decks[0], decks[1], decks[2], decks[3], "--html", "pages"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string index = dir.read("pages/index.html");
  // Only the href is percent-encoded, with '#' as %23, '?' as %3F, '=' as %3D, '%' as %25 and the
  // space as %20; the text of the link keeps the deck's name as typed.
  for (const char* link :
       {"<a href=\"h%23frag.html\">h#frag.dat</a>", "<a href=\"q%3Fx%3D1.html\">q?x=1.dat</a>",
        "<a href=\"50%25.html\">50%.dat</a>", "<a href=\"two%20words.html\">two words.dat</a>"}) {
    EXPECT_NE(index.find(link), std::string::npos) << link << "\n" << index;
  }
  // On disk the pages keep the raw characters. A browser decodes %23 back to '#' when it opens the
  // link, so a file with the encoded name would not be found.
  for (const char* page :
       {"pages/h#frag.html", "pages/q?x=1.html", "pages/50%.html", "pages/two words.html"}) {
    EXPECT_TRUE(dir.exists(page)) << page;
  }
}

// With a single deck no index is written, so index.html is free for the page of index.dat; the
// same name beside a second deck is refused, as the next test shows.
TEST(HtmlOption, OneDeckGetsNoIndexAndMayBeCalledIndex) {
  ScratchDirectory dir;
  dir.write("index.dat", kSmallDeck);
  const auto run = runProgram(dir.path(), {"-q", "index.dat", "--html", "pages"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(dir.exists("pages/index.html"));
  EXPECT_NE(dir.read("pages/index.html").find("SMALL DECK"), std::string::npos);
}

TEST(HtmlOption, RefusalsComeBeforeAnythingRuns) {
  // The diagnostic is searched for as a part of the error text, so a case may give the whole
  // message or, as the last two do, just the option it has to mention.
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* diagnostic;
  };
  const Case cases[] = {
      {"a deck named index beside the index",
       {"index.dat", "small.dat", "--html", "pages"},
       "fsa: deck index.dat would write index.html, the index of the pages of the decks"},
      {"a file where the folder goes",
       {"small.dat", "--html", "taken"},
       "fsa: --html: taken is a file, not a folder; nothing was run"},
      {"a page over a deck",
       {"small.html", "--html", "."},
       "deck small.html would be overwritten by ./small.html, the HTML report of deck small.html"},
      {"the option twice", {"small.dat", "--html", "a", "--html", "b"}, "--html"},
      {"with check", {"check", "small.dat", "--html", "a"}, "--html"},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps the files of one run from being taken for those of the
    // next.
    ScratchDirectory dir;
    // Every deck the cases name is present and well placed to run, so a refusal can come only from
    // the options. The file named taken stands where one case wants its folder.
    dir.write("index.dat", kSmallDeck);
    dir.write("small.dat", kSmallDeck);
    dir.write("small.html", kSmallDeck);
    dir.write("taken", "a file");
    const auto run = runProgram(dir.path(), c.arguments);
    // Status 2 marks a run refused for its arguments.
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_NE(run.err.find(c.diagnostic), std::string::npos) << c.what << ": " << run.err;
    // A run of small.dat would leave its report here, so the absence of the file shows that no
    // deck was calculated.
    EXPECT_FALSE(dir.exists("small-report.txt")) << c.what;
    // The output folder must not be made before the checks are over, or a refused run would leave
    // an empty one behind.
    EXPECT_FALSE(dir.exists("pages")) << c.what;
    // In the case with the folder "." the page of small.html has the deck's own path, so the deck
    // must come through byte for byte.
    EXPECT_EQ(dir.read("small.html"), kSmallDeck) << c.what;
  }
}

TEST(HtmlOption, SameDeckSameBytesAndTheReportAsWithout) {
  ScratchDirectory dir;
  const fs::path example = fs::path(FSA_EXAMPLES) / "bridge-pier-si";
  fs::copy(example / "deck.dat", dir.path() / "pier.dat");
  fs::copy(example / "time.toml", dir.path() / "time.toml");
  // This run has neither page, plots nor time file; its three text files are the standard the
  // fuller runs are compared with.
  const auto plain = runProgram(dir.path(), {"-q", "pier.dat", "-o", "plain"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  std::string console;
  // The same command goes to two folders. Equal pages then also show that the name of the output
  // folder does not get into the page.
  for (const char* folder : {"one", "two"}) {
    const auto run = runProgram(dir.path(), {"-q", "pier.dat", "-o", folder, "--html", folder,
                                             "--plots", folder, "--time", "time.toml"});
    ASSERT_EQ(run.status, 0) << run.err;
    console = run.err;
  }
  const std::string page = dir.read("one/pier.html");
  EXPECT_EQ(page, dir.read("two/pier.html"));
  for (const char* suffix : {"-report.txt", "-results.txt", "-progress.txt"}) {
    EXPECT_EQ(dir.read(std::string("one/pier") + suffix),
              dir.read(std::string("plain/pier") + suffix))
        << suffix;
  }
  // Every picture of --plots is on the page: the plan, 7 profiles, time.
  std::size_t pictures = 0;
  // The pictures are counted from the files that --plots left, and the page must then have as many
  // drawings and captions as that.
  for (const auto& entry : fs::directory_iterator(dir.path() / "one")) {
    if (entry.path().extension() == ".svg") ++pictures;
  }
  EXPECT_EQ(pictures, 9u);
  EXPECT_EQ(count(page, "<svg"), pictures);
  EXPECT_EQ(count(page, "<figcaption>"), pictures);
  // The drawings stand inside the HTML, where the XML declaration that opens a separate SVG file
  // has no place.
  EXPECT_EQ(page.find("<?xml"), std::string::npos);
  EXPECT_EQ(page.find(dir.path().string()), std::string::npos) << "a path on the page";
  // The summary gives the console's headline of the settlement with time,
  // its two sentences each in a row of its own.
  const std::string prefix = "pier.dat: largest settlement at point ";
  const std::size_t from = console.find(prefix);
  // When the prefix is missing, from is npos and this search gives npos as well, so both positions
  // can be taken before the assertions. The substr calls must stay after them, since substr throws
  // on a start past the end.
  const std::size_t split = console.find("; slowest", from);
  ASSERT_NE(from, std::string::npos) << console;
  ASSERT_NE(split, std::string::npos) << console;
  // What is left runs from the point number up to the semicolon, without the prefix.
  const std::string largest = console.substr(from + prefix.size(), split - from - prefix.size());
  // Adding 2 skips the semicolon and the space, so the text starts at "slowest" and ends before
  // the line break.
  const std::string slowest = console.substr(split + 2, console.find('\n', split) - split - 2);
  EXPECT_NE(page.find("<td colspan=\"2\">Largest settlement at point " + largest + "</td>"),
            std::string::npos)
      << largest;
  // The page starts the sentence with a capital, so the first letter is cut off and an S put in
  // its place.
  EXPECT_NE(page.find("<td colspan=\"2\">S" + slowest.substr(1) + "</td>"), std::string::npos)
      << slowest;
  // Each point's table gives its times; the largest's as the console does.
  std::smatch times;
  // The groups are the point number, t50 and t90. The match refers into the string largest, which
  // therefore has to outlive it.
  ASSERT_TRUE(std::regex_search(
      largest, times, std::regex("^([0-9]+) .*: t50 ([0-9.]+) years, t90 ([0-9.]+) years$")))
      << largest;
  // The heading spans 2 or 3 columns and the label cells 1 or 2, one less, because the value takes
  // the last column. The final settlement may be any number, but t50 and t90 must be the digits
  // the console gave.
  EXPECT_TRUE(std::regex_search(
      page, std::regex("<thead><tr><th colspan=\"[23]\">Point " + times.str(1) +
                       "</th></tr></thead>\n<tbody>\n"
                       "<tr><th class=\"r\" colspan=\"[12]\">Final primary \\(mm\\)</th>"
                       "<td class=\"n\">[0-9.]+</td></tr>\n"
                       "<tr><th class=\"r\" colspan=\"[12]\">t50 \\(years\\)</th>"
                       "<td class=\"n\">" +
                       times.str(2) +
                       "</td></tr>\n"
                       "<tr><th class=\"r\" colspan=\"[12]\">t90 \\(years\\)</th>"
                       "<td class=\"n\">" +
                       times.str(3) + "</td></tr>")));
  // The piers go up over the half year the time file also lists: one row
  // per listed time in each of the 7 tables, that one the end of
  // construction, not a second row of its own.
  EXPECT_EQ(count(page, "<tr class=\"end\"><td class=\"n\">0.5000</td>"), 7u);
  // This text is also part of the marked row counted above, so equal counts mean that no unmarked
  // row has the same time.
  EXPECT_EQ(count(page, "<td class=\"n\">0.5000</td>"), 7u);
  // A further number cell must follow, so a 50.00 in the last column of a table is not counted as
  // a time.
  EXPECT_EQ(count(page, "<td class=\"n\">50.00</td><td class=\"n\">"), 7u);
}

// What the page says of the method depends on the deck: the unit system's
// columns, the pile kind's fictitious footing (for friction piles of kind 2
// two thirds of the way down the friction zone), the kind of each curve,
// and the sublayers a layer gets, which off the 0.5 grid are not those
// whose centres lie in it (bottoms 1.3 and 3.0 give 2 and 3).
TEST(HtmlOption, WordsThatDependOnTheDeckAreRight) {
  using testing_support::kBaseDeck;  // U.S., pile kind 2, a point curve, a slope of 0.5 % per cycle
  // The page must have every text in said and none in notSaid, which mostly holds the wording of
  // another variant, so that a page printing both would fail.
  struct Case {
    const char* name;
    std::string deck;
    std::vector<std::string> said;
    std::vector<std::string> notSaid;
  };
  const std::string kind = "Pile kind ";
  // Each deck is the base deck with one thing changed, or three for offgrid. In the pile cases the
  // second of the replaced lines is the kind. In mv the sign of the slope picks the curve: 0.5 is
  // given per log cycle, while -0.2 is given per ksf and printed as 0.200.
  const Case cases[] = {
      {"kind2",
       kBaseDeck,
       {"Pile kind 2: friction piles, the fictitious footing two thirds of the way down the "
        "friction zone (its lower third point), rounded down to the 0.5 grid",
        "<th>Unit weight (lb/ft", "1 (U.S. gravitational system)",
        "Slope of the F (%) - log P line, per log cycle</th><td class=\"n\">0.500</td>"},
       {"one third of the depth", "Density"}},
      {"kind1",
       replaced(kBaseDeck, "1\n2\n1 10.0", "1\n1\n1 10.0"),
       {"Pile kind 1: friction piles, the fictitious footing at the top of the friction zone"},
       {"end-bearing"}},
      {"kind3",
       replaced(kBaseDeck, "1\n2\n1 10.0", "1\n3\n1 10.0"),
       {"Pile kind 3: end-bearing piles, the fictitious footing at the pile tip"},
       {"friction piles", "computed as end-bearing"}},
      {"kind9",
       replaced(kBaseDeck, "1\n2\n1 10.0", "1\n9\n1 10.0"),
       {"Pile kind 9: not 1, 2 or 3: computed as end-bearing piles (kind 3)"},
       {"friction piles"}},
      {"code3",
       replaced(kBaseDeck, "TABLE\n1\n", "TABLE\n3\n"),
       {"3 (neither 1 nor 2: computed in U.S. units)", "<th>Unit weight (lb/ft"},
       {"gravitational"}},
      {"mv",
       replaced(kBaseDeck, "SAND\n0.5\n", "SAND\n-0.2\n"),
       {"Slope of the F (%) - P line, per ksf</th><td class=\"n\">0.200</td>"},
       {"log P"}},
      {"offgrid",
       replaced(replaced(replaced(kBaseDeck, "1 5.0 120.0", "1 1.3 120.0"), "2 10.0 110.0",
                         "2 3.0 110.0"),
                "0.5 5.0\n", "0.5 3.0\n"),
       {"<td class=\"n\">1.30</td><td class=\"n\">120.00</td><td class=\"n\">1</td>"
        "<td class=\"n\">1.00</td><td class=\"n\">2</td></tr>",
        "<td class=\"n\">3.00</td><td class=\"n\">110.00</td><td class=\"n\">2</td>"
        "<td class=\"n\">1.00</td><td class=\"n\">3</td></tr>"},
       {}},
  };
  // The cases share one folder, which works because their names differ and give each its own deck
  // and page.
  ScratchDirectory dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write(std::string(c.name) + ".dat", c.deck);
    const auto run =
        runProgram(dir.path(), {"-q", std::string(c.name) + ".dat", "--html", "pages"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = dir.read(std::string("pages/") + c.name + ".html");
    for (const std::string& words : c.said) EXPECT_NE(page.find(words), std::string::npos) << words;
    for (const std::string& words : c.notSaid)
      EXPECT_EQ(page.find(words), std::string::npos) << words;
  }
  // 18.0 kN/m3 entered is held as 1835.50 kg/m3: a density, headed as one.
  fs::copy(fs::path(FSA_EXAMPLES) / "bridge-pier-si" / "deck.dat", dir.path() / "pier.dat");
  const auto run = runProgram(dir.path(), {"-q", "pier.dat", "--html", "pages"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string si = dir.read("pages/pier.html");
  // The text stops before the exponent of the unit, so the check does not depend on how the page
  // writes a cube.
  EXPECT_NE(si.find("<th>Density (kg/m"), std::string::npos);
  EXPECT_EQ(si.find("<th>Unit weight"), std::string::npos);
  EXPECT_NE(si.find("2 (S.I. absolute system)"), std::string::npos);
}

TEST(HtmlOption, DeckTextIsEscapedEverywhere) {
  ScratchDirectory dir;
  // Between them the three texts hold all five characters that HTML escapes: the title has <, >, &
  // and the double quote, and the next one adds the apostrophe.
  std::string deck = replaced(kSmallDeck, "SMALL DECK\n", "<script>alert(1)</script> & \"A\"\n");
  deck = replaced(deck, "RECT\n", "<&'>\n");
  deck = replaced(deck, "CLAY\n", "</td><b>CLAY\n");
  dir.write("marked.dat", deck);
  const auto run = runProgram(dir.path(), {"-q", "marked.dat", "--html", "pages"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = dir.read("pages/marked.html");
  // This holds for the whole page, so the page may not have a script element of its own either,
  // nor a plain b element.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_NE(page.find("<h1>&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;A&quot;</h1>"),
            std::string::npos);
  EXPECT_NE(page.find("<td>&lt;&amp;&apos;&gt;</td>"), std::string::npos);
  EXPECT_NE(page.find("&lt;/td&gt;&lt;b&gt;CLAY"), std::string::npos);
}

TEST(HtmlOption, ThePageIsValidUtf8WhateverTheDeckTitleHolds) {
  // A title saved in Latin-1 with an escape character and a NUL in it.
  ScratchDirectory dir;
  // The length is given because the text has a NUL in it: built from the pointer alone, the string
  // would end after 9 of its 16 bytes and lose the rest of the title and the line break.
  dir.write("latin.dat",
            replaced(kSmallDeck, "SMALL DECK\n", std::string("CAF\xC9 \x1B[1m\0 PIER\n", 16)));
  const auto run = runProgram(dir.path(), {"-q", "latin.dat", "--html", "pages"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = dir.read("pages/latin.html");
  // The Latin-1 byte, the escape character and the NUL each become U+FFFD, which is EF BF BD in
  // UTF-8; the harmless "[1m" after the escape stays.
  EXPECT_NE(page.find("<h1>CAF\xEF\xBF\xBD \xEF\xBF\xBD[1m\xEF\xBF\xBD PIER</h1>"),
            std::string::npos);
  for (const char c : page) {
    // Where char is signed, the bytes of a multibyte character are negative and would count as
    // below 0x20 without this cast.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE(byte < 0x20 && c != '\t' && c != '\n' && c != '\r') << int{byte};
  }
}

TEST(HtmlOption, AnEarlierPageGoesWhenTheRunEndsEarly) {
  ScratchDirectory dir;
  dir.write("small.dat", kSmallDeck);
  ASSERT_EQ(runProgram(dir.path(), {"-q", "small.dat", "--html", "pages"}).status, 0);
  ASSERT_TRUE(dir.exists("pages/small.html"));
  // The deck keeps its name but can no longer be read, so the page of the first run would show
  // results that do not belong to it.
  dir.write("small.dat", replaced(kSmallDeck, "1 1 2 1\n", "1 1 2 x\n"));
  const auto run = runProgram(dir.path(), {"-q", "small.dat", "--html", "pages"});
  EXPECT_NE(run.status, 0);
  EXPECT_FALSE(dir.exists("pages/small.html"));
}

}  // namespace
}  // namespace fsa
