/*
 * Checks how the text of a time file becomes a TimeInput, and the exact message and place given
 * when a text is refused. Good texts go through parseTimeFile and have their fields compared; bad
 * ones go through refusal, which turns the thrown RunEnd into its message, and they sit in tables
 * of BadFile that one loop per test runs through. Expected messages carry line and column, so the
 * layout of each text matters: a line added to a shared piece such as kLayers moves the positions
 * expected of the cases that append to it. The last test writes real files to a temporary folder
 * and reads them by path through readTimeFile.
 */
#include "time/time_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/run_end.hpp"
#include "records/run_end_place.hpp"

namespace fsa {
namespace {

// The message a parse ends with, or "" when it reads the file.
std::string refusal(const std::string& text) {
  // Only RunEnd is caught. Any other exception leaves the helper and gtest reports the test as
  // failed, so a parser error that was not turned into a RunEnd cannot pass for a refusal.
  try {
    // The expected messages in the tables begin with this fixed name, so changing it here means
    // changing each of them.
    parseTimeFile(text, "t.toml");
  } catch (const RunEnd& end) {
    // EXPECT rather than ASSERT: ASSERT leaves with a plain return, which does not compile in a
    // function that returns a string. The message is still returned after a failure here, so the
    // caller's comparison runs too.
    EXPECT_EQ(end.status, kExitRefused);
    // Asked here once for each refused text, so the tables need to state only the message.
    EXPECT_FALSE(end.awaitsDeckName());
    expectPlaceAsWritten(end, "t.toml");
    return end.message;
  }
  return "";
}

// One text holds a top-level array, a [loading] table, a free-draining layer and a consolidating
// layer. The trailing comment, the blank lines and the indent before [layer.2] are part of the
// check: they must not disturb the values, yet they do count towards the header positions.
TEST(TimeFile, ReadsEveryKeyOfAGoodFile) {
  const std::string text =
      "times = [1, 3, 10, 30.5, 100, 300, 1000]   # days\n"
      "\n"
      "[loading]\n"
      "construction_time = 60\n"
      "\n"
      "[layer.1]\n"
      "drainage = \"free\"\n"
      "\n"
      "  [layer.2]\n"
      "cv = 0.35\n"
      "top = \"drained\"\n"
      "bottom = \"impermeable\"\n"
      "c_alpha = 0.4\n";
  // A name other than the one refusal uses, so that the next check shows fileName to be what the
  // caller passed.
  const TimeInput input = parseTimeFile(text, "site-time.toml");
  EXPECT_EQ(input.fileName, "site-time.toml");
  // Whole numbers and 30.5 stand in one array and all arrive as float. Exact comparison is sound
  // because each of these values has an exact float.
  EXPECT_EQ(input.times, (std::vector<float>{1, 3, 10, 30.5f, 100, 300, 1000}));
  EXPECT_EQ(input.constructionTime, 60.0f);
  // ASSERT stops the test here if the count is wrong; the indexing below would otherwise read past
  // the end of the vector.
  ASSERT_EQ(input.layers.size(), 2u);

  const LayerTiming& sand = input.layers[0];
  EXPECT_TRUE(sand.freeDraining);
  // Lines count from 1 and blank ones count too: times, a blank, [loading], its key and another
  // blank come before this header.
  EXPECT_EQ(sand.header.line, 6);
  EXPECT_EQ(sand.header.column, 1);

  const LayerTiming& clay = input.layers[1];
  EXPECT_FALSE(clay.freeDraining);
  // 0.35 has no exact binary form, so the double 0.35 differs from the float held in cv. The cast
  // rounds the expected value the same way and lets the comparison be exact.
  EXPECT_EQ(clay.cv, static_cast<float>(0.35));
  EXPECT_EQ(clay.cAlpha, static_cast<float>(0.4));
  EXPECT_EQ(clay.top, Drainage::drained);
  EXPECT_EQ(clay.bottom, Drainage::impermeable);
  EXPECT_EQ(clay.header.line, 9);
  // The column is that of the opening bracket, after the two spaces of indent.
  EXPECT_EQ(clay.header.column, 3);
}

// Shows how a boundary is settled when a layer says nothing about it: a neighbouring consolidating
// layer's statement is taken over, and next to sand or the surface it is drained. Layer 5 is the
// case to watch, since it states only its bottom and must come out with an impermeable top.
TEST(TimeFile, LeavesOutWhatIsOptionalAndResolvesBoundaries) {
  // Two clays that both state the boundary between them (allowed while they
  // agree), sand, then two clays of which the lower takes its top from the
  // upper's bottom. Every boundary left unstated is drained: the surface and
  // the sand let the water out.
  const std::string text =
      "[layer.1]\n"
      "cv = 2\n"
      "bottom = \"impermeable\"\n"
      "[layer.2]\n"
      "cv = 1e-3\n"
      "top = \"impermeable\"\n"
      "[layer.3]\n"
      "drainage = \"free\"\n"
      "[layer.4]\n"
      "cv = 0.1\n"
      "bottom = \"impermeable\"\n"
      "[layer.5]\n"
      "cv = 0.2\n"
      "bottom = \"drained\"\n";
  const TimeInput input = parseTimeFile(text, "t.toml");
  // With times left out the list stays empty; parsing does not fill in the default series. A
  // caller has to treat empty as "none given".
  EXPECT_TRUE(input.times.empty());
  EXPECT_EQ(input.constructionTime, 0.0f);
  ASSERT_EQ(input.layers.size(), 5u);
  // What one layer should come out as, with the boundaries as resolved rather than as written.
  struct Expected {
    bool free;
    float cv;
    Drainage top;
    Drainage bottom;
    int32_t header;
  };
  // One row per layer, in layer order, since the loop pairs them by index. The free-draining third
  // row shows what such a layer carries: a cv of 0 and both faces drained, though its table states
  // neither.
  const Expected expected[] = {
      {false, 2.0f, Drainage::drained, Drainage::impermeable, 1},  // the surface above
      {false, static_cast<float>(1e-3), Drainage::impermeable, Drainage::drained, 4},  // sand below
      {true, 0.0f, Drainage::drained, Drainage::drained, 7},
      {false, static_cast<float>(0.1), Drainage::drained, Drainage::impermeable, 9},   // sand above
      {false, static_cast<float>(0.2), Drainage::impermeable, Drainage::drained, 12},  // 4's bottom
  };
  for (std::size_t k = 0; k < 5; ++k) {
    // Numbers from 1 as the tables in the file do, so a failure names the layer by its own header.
    SCOPED_TRACE("layer " + std::to_string(k + 1));
    EXPECT_EQ(input.layers[k].freeDraining, expected[k].free);
    EXPECT_EQ(input.layers[k].cv, expected[k].cv);
    EXPECT_EQ(input.layers[k].top, expected[k].top);
    EXPECT_EQ(input.layers[k].bottom, expected[k].bottom);
    // No layer of this text gives c_alpha, so 0 is what leaving it out reads as.
    EXPECT_EQ(input.layers[k].cAlpha, 0.0f);
    EXPECT_EQ(input.layers[k].header.line, expected[k].header);
  }
}

// The counterpart of the refusal tables below: values lying exactly on a limit must pass, where
// those tables hold values just outside. When a limit in the parser moves, both sides need to move
// with it.
TEST(TimeFile, AcceptsEdgesOfTheRanges) {
  // 200 times is the most; zero construction time and c_alpha are allowed,
  // so are a cv of 1e-10 and a c_alpha of 100, the least and the most;
  // tables may be inline or dotted keys, the header being where the table is
  // written. Free-draining layers alone are fine once times are given, and a
  // time that is the next real after the one before it still increases.
  std::string times = "times = [";
  // Builds "1, 2, ..., 200]" with the closing bracket in place of the last comma. Counting upwards
  // also keeps the times increasing, without which the text would be refused for another reason.
  for (int k = 1; k <= kMaxTimes; ++k) times += std::to_string(k) + (k < kMaxTimes ? ", " : "]\n");
  const TimeInput input =
      parseTimeFile(times +
                        "loading = { construction_time = 0.0 }\n"
                        "layer.1.drainage = \"free\"\n"
                        "layer.2 = { cv = 1e-10, c_alpha = 0, bottom = \"drained\" }\n"
                        "layer.3 = { cv = 1, c_alpha = 100, bottom = \"drained\" }\n",
                    "t.toml");
  EXPECT_EQ(input.times.size(), static_cast<std::size_t>(kMaxTimes));
  // The literal 200 ties this check to the number itself: the loop follows kMaxTimes, so a changed
  // constant shows up here.
  EXPECT_EQ(input.times.back(), 200.0f);
  ASSERT_EQ(input.layers.size(), 3u);
  EXPECT_EQ(input.layers[1].cv, 1e-10f);
  EXPECT_EQ(input.layers[2].cAlpha, 100.0f);
  EXPECT_EQ(input.layers[1].top, Drainage::drained);
  EXPECT_EQ(input.layers[1].header.line, 4);
  // For an inline table the position is that of its opening brace, not of the key: "layer.2 = " is
  // ten characters long, so the brace is at column 11.
  EXPECT_EQ(input.layers[1].header.column, 11);
  // Near 1 floats lie about 1.19e-7 apart, so 1.0000001 rounds up to the next float and still
  // increases. The refusal table has the other side, 1.00000001, which rounds back to 1 and counts
  // as the same time.
  EXPECT_EQ(refusal("times = [1, 1.0000001]\nlayer.1.drainage = \"free\"\n"), "");
}

// One refused text with its outcome. Entries are independent of one another, and each text should
// hold just the error it is meant for, unless the case is about which of several errors is
// reported first.
struct BadFile {
  // Label shown by SCOPED_TRACE when the case fails; it takes no part in the comparison.
  const char* what;
  // The complete file. A std::string, so that cases can be joined from pieces and can hold a zero
  // byte, as the binary one does with its explicit length of 4.
  std::string text;
  // Compared whole, so any change of wording in the parser, down to punctuation, has to be made
  // here as well.
  std::string message;
};

// Four layers that read well, for cases to break one thing in.
const std::string kLayers =
    "[layer.1]\n"              // 1
    "drainage = \"free\"\n"    // 2
    "[layer.2]\n"              // 3
    "cv = 0.35\n"              // 4
    "bottom = \"drained\"\n";  // 5

TEST(TimeFile, NamesTheCommonSlipsInTheEngineersWords) {
  // For a comma inside a number the column is that of the comma, not of the value: in "cv = 1,5"
  // the value starts at column 6 and the message says 7. A comma followed later by a point, as in
  // 1,300.5, is read as a thousands separator and gets two spellings to choose from. Inside an
  // array 1,5 is valid TOML for two values, so that case has to fail at the x in column 15 and not
  // at the comma.
  const std::vector<BadFile> cases = {
      // A key of the file in the wrong table is told where it belongs.
      {"construction_time at the top", "construction_time = 30\n" + kLayers,
       "t.toml:1:1: construction_time belongs in [loading] (construction_time)"},
      {"cv in [loading]", "[loading]\ncv = 0.3\n" + kLayers,
       "t.toml:2:1: cv belongs in a [layer.N] table (loading.cv)"},
      {"times in a layer", kLayers + "times = [1]\n",
       "t.toml:6:1: times belongs at the top of the file, before any table (layer.2.times)"},
      {"start at the top", "start = 10\n" + kLayers,
       "t.toml:1:1: start belongs in an [area.K] or [pile.K] table (start)"},
      // A near miss is told the nearest key, of its own table first.
      {"a table near [layer.N]", "[layers.1]\ndrainage = \"free\"\n" + kLayers,
       "t.toml:1:2: unknown key 'layers': did you mean [layer.N]? (layers)"},
      {"a table near [loading]", "[Loadings]\nconstruction_time = 3\n" + kLayers,
       "t.toml:1:2: unknown key 'Loadings': did you mean [loading]? (Loadings)"},
      {"a key of another table", "construction-time = 3\n" + kLayers,
       "t.toml:1:1: unknown key 'construction-time': did you mean construction_time (in "
       "[loading])? (construction-time)"},
      {"two letters swapped", kLayers + "botom = \"drained\"\n",
       "t.toml:6:1: unknown key 'botom': did you mean bottom? (layer.2.botom)"},
      // A comma between digits, as the engineer most likely meant it.
      {"decimal comma", "[layer.1]\ncv = 1,5\nbottom = \"drained\"\n",
       "t.toml:2:7: 1,5 has a decimal comma, which TOML does not take; write 1.5 (layer.1.cv)"},
      {"negative decimal comma", "[loading]\nconstruction_time = -0,25\n" + kLayers,
       "t.toml:2:23: -0,25 has a decimal comma, which TOML does not take; write -0.25 "
       "(loading.construction_time)"},
      {"thousands separator", "[loading]\n  construction_time = 1,300.5\n" + kLayers,
       "t.toml:2:24: 1,300.5 has a thousands separator, which TOML does not take; write 1300.5 "
       "or 1_300.5 (loading.construction_time)"},
      {"comma in an array stays two values", "times = [1,5, x]\n" + kLayers,
       "t.toml:1:15: Error while parsing value: could not determine value type"},
      // A table or key given twice, printed as written.
      {"a quoted table twice", "[layer.\"1\"]\ndrainage = \"free\"\n[layer.\"1\"]\n",
       "t.toml:3:1: [layer.\"1\"] is given twice; give each table once, with all its keys "
       "(layer.\"1\")"},
      {"a key twice", "[layer.1]\n  cv = 1\n  cv = 2\nbottom = \"drained\"\n",
       "t.toml:3:3: cv is given twice in its table; give each key once (layer.1.cv)"},
      // An input deck given in place of the time file.
      {"an input deck",
       "RAFT ON CLAY\nU.S. UNITS\n1\n1 1 2 1\n1 4.0 120.0 1 1.0\n1 3\nCLAY\n1.0 0.1\n",
       "t.toml:1:1: t.toml looks like an input deck; --time takes a time file (see "
       "docs/time-settlement.md)"},
  };
  // All these cases fail on the same source line, so the trace is what tells them apart. EXPECT
  // lets the loop go on, and one run lists every case that is off.
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.what);
    EXPECT_EQ(refusal(bad.text), bad.message);
  }
}

TEST(TimeFile, RefusesEachBadFileWithItsFirstError) {
  std::string tooMany = "times = [";
  // One time more than allowed. The comma after the last number may stay, since TOML takes a
  // trailing comma in an array.
  for (int k = 1; k <= kMaxTimes + 1; ++k) tooMany += std::to_string(k) + ", ";
  const std::size_t time201 = tooMany.rfind("201") + 1;
  tooMany += "]\n" + kLayers;
  // Columns count bytes: the é takes two, which puts the x at 14 and not 13, while a leading byte
  // order mark is not counted at all. Among the values, 1e39 is beyond the largest float and 1e-50
  // would round to 0, whereas 1e-37 and 3.4e38 do fit a float and are refused by the ranges of cv
  // and c_alpha instead. Where two statements about boundaries clash, the one written later in the
  // file is reported, whichever layer it belongs to.
  const std::vector<BadFile> cases = {
      // Syntax, as toml++ words it, at byte columns.
      {"redefined table", "[layer.1]\ndrainage = \"free\"\n[layer.1]\n",
       "t.toml:3:1: [layer.1] is given twice; give each table once, with all its keys (layer.1)"},
      {"column past a non-ASCII character", "times = \"é\" x\n",
       "t.toml:1:14: Error while parsing key-value pair: expected a comment or whitespace, saw "
       "'x'"},
      {"binary junk", std::string("\xff\xfe\x00\x01", 4),
       "t.toml:1:1: Encountered invalid utf-8 sequence"},

      // Unknown keys, at the key.
      {"top level", "timez = [1]\n" + kLayers,
       "t.toml:1:1: unknown key 'timez': did you mean times? (timez)"},
      {"loading", "[loading]\n  construction = 3\n" + kLayers,
       "t.toml:2:3: unknown key 'construction' (loading.construction)"},
      {"layer", kLayers + "cvv = 0.3\n",
       "t.toml:6:1: unknown key 'cvv': did you mean cv? (layer.2.cvv)"},
      {"quoted", kLayers + "\"c v\" = 0.3\n",
       "t.toml:6:1: unknown key \"c v\": did you mean cv? (layer.2.\"c v\")"},
      {"nothing near", kLayers + "permeability = 0.3\n",
       "t.toml:6:1: unknown key 'permeability' (layer.2.permeability)"},
      {"layer 26", kLayers + "[layer.26]\ndrainage = \"free\"\n",
       "t.toml:6:8: unknown key '26': layers are numbered 1 to 25 in deck order (layer.26)"},
      {"layer 01", "[layer.01]\ndrainage = \"free\"\n",
       "t.toml:1:8: unknown key '01': layers are numbered 1 to 25 in deck order (layer.01)"},
      {"layer 0", "[layer.0]\ndrainage = \"free\"\n",
       "t.toml:1:8: unknown key '0': layers are numbered 1 to 25 in deck order (layer.0)"},
      {"key under [layer]", "[layer]\ncv = 1\n" + kLayers,
       "t.toml:2:1: cv belongs in a [layer.N] table (layer.cv)"},

      // Bad values, at the value.
      {"times a number", "times = 10\n" + kLayers,
       "t.toml:1:9: times must be an array of numbers, not the number 10 (times)"},
      {"times empty", "times = []\n" + kLayers,
       "t.toml:1:9: times must list at least one time; leave it out for the default series "
       "(times)"},
      {"time a string", "times = [1, \"10\"]\n" + kLayers,
       "t.toml:1:13: each time must be a number, not the string \"10\" (times)"},
      {"time zero", "times = [0, 1]\n" + kLayers,
       "t.toml:1:10: each time must be above 0, not 0 (times)"},
      {"time negative", "times = [-1.5]\n" + kLayers,
       "t.toml:1:10: each time must be above 0, not -1.5 (times)"},
      {"time nan", "times = [1, nan]\n" + kLayers,
       "t.toml:1:13: each time must be a finite number, not nan (times)"},
      {"time beyond a real", "times = [1, 1e39]\n" + kLayers,
       "t.toml:1:13: each time must be within the range of a real (about 3.4e38), not 1e+39 "
       "(times)"},
      {"time rounding to 0", "times = [1e-50]\n" + kLayers,
       "t.toml:1:10: each time must be above 0; 1e-50 is too small to hold as a real (times)"},
      {"times decreasing", "times = [1, 10, 3]\n" + kLayers,
       "t.toml:1:17: times must increase: 3 follows 10 (times)"},
      {"times repeated", "times = [1, 1]\n" + kLayers,
       "t.toml:1:13: times must increase: 1 follows 1 (times)"},
      {"times equal as reals", "times = [1, 1.00000001]\n" + kLayers,
       "t.toml:1:13: times must increase: 1.00000001 and 1 are the same time as reals (times)"},
      {"too many times", tooMany,
       "t.toml:1:" + std::to_string(time201) +
           ": times may list at most 200 times; this is time 201 of 201 (times)"},
      {"loading a number", "loading = 60\n" + kLayers,
       "t.toml:1:11: loading must be a table, not the number 60 (loading)"},
      {"construction time negative", "[loading]\nconstruction_time = -5\n" + kLayers,
       "t.toml:2:21: construction_time must be 0 or above, not -5 (loading.construction_time)"},
      {"construction time boolean", "[loading]\nconstruction_time = true\n" + kLayers,
       "t.toml:2:21: construction_time must be a number, not true (loading.construction_time)"},
      {"construction time infinite", "[loading]\nconstruction_time = inf\n" + kLayers,
       "t.toml:2:21: construction_time must be a finite number, not inf "
       "(loading.construction_time)"},
      {"layer a number", "layer = 1\n",
       "t.toml:1:9: layer must be a table, not the number 1 (layer)"},
      {"layer an array of tables", "[[layer.1]]\ndrainage = \"free\"\n",
       "t.toml:1:1: layer.1 must be a table, not an array (layer.1)"},
      {"cv negative", "[layer.1]\ncv = -0.2\nbottom = \"drained\"\n",
       "t.toml:2:6: cv must be above 0, not -0.2 (layer.1.cv)"},
      {"cv zero", "[layer.1]\ncv = 0\nbottom = \"drained\"\n",
       "t.toml:2:6: cv must be above 0, not 0 (layer.1.cv)"},
      // Values whose times or creep could not be finite numbers.
      {"cv too small", "[layer.1]\ncv = 1e-37\nbottom = \"drained\"\n",
       "t.toml:2:6: cv must be at least 1e-10, not the number 1e-37 (layer.1.cv)"},
      {"c_alpha beyond a strain", kLayers + "c_alpha = 3.4e38\n",
       "t.toml:6:11: c_alpha must be a strain in percent from 0 to 100, not the number 3.4e+38 "
       "(layer.2.c_alpha)"},
      {"cv a string", "[layer.1]\ncv = \"0.35\"\nbottom = \"drained\"\n",
       "t.toml:2:6: cv must be a number, not the string \"0.35\" (layer.1.cv)"},
      {"cv a date", "[layer.1]\ncv = 2024-01-01\nbottom = \"drained\"\n",
       "t.toml:2:6: cv must be a number, not a date (layer.1.cv)"},
      {"c_alpha negative", kLayers + "c_alpha = -0.1\n",
       "t.toml:6:11: c_alpha must be 0 or above, not -0.1 (layer.2.c_alpha)"},
      {"drainage not free", "[layer.1]\ndrainage = \"clay\"\n",
       "t.toml:2:12: drainage must be \"free\" (or left out, for a consolidating layer with cv), "
       "not the string \"clay\" (layer.1.drainage)"},
      {"drainage a number", "[layer.1]\ndrainage = 1\ncv = 1\nbottom = \"drained\"\n",
       "t.toml:2:12: drainage must be \"free\" (or left out, for a consolidating layer with cv), "
       "not the number 1 (layer.1.drainage)"},
      {"long string cut short", "[layer.1]\ndrainage = \"" + std::string(60, 'x') + "\tx\"\n",
       "t.toml:2:12: drainage must be \"free\" (or left out, for a consolidating layer with cv), "
       "not the string \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" (layer.1.drainage)"},
      {"boundary word", kLayers + "top = \"open\"\n",
       "t.toml:6:7: top must be \"drained\" or \"impermeable\", not the string \"open\" "
       "(layer.2.top)"},
      {"boundary control character", "[layer.1]\ncv = 1\nbottom = \"a\\nb\"\n",
       "t.toml:3:10: bottom must be \"drained\" or \"impermeable\", not the string \"a\\u000Ab\" "
       "(layer.1.bottom)"},
      {"free layer with cv", "[layer.1]\ncv = -1\ndrainage = \"free\"\n",
       "t.toml:2:1: a free-draining layer takes no cv: with drainage = \"free\" it settles as its "
       "load comes on (layer.1.cv)"},
      {"free layer with c_alpha", "[layer.1]\ndrainage = \"free\"\n c_alpha = 0.2\n",
       "t.toml:3:2: a free-draining layer takes no c_alpha: with drainage = \"free\" it settles as "
       "its load comes on (layer.1.c_alpha)"},
      {"boundary stated twice, differently",
       "[layer.1]\ncv = 1\nbottom = \"drained\"\n[layer.2]\ncv = 1\nbottom = \"drained\"\n"
       "top = \"impermeable\"\n",
       "t.toml:7:7: top = \"impermeable\" contradicts bottom = \"drained\" in [layer.1]: both "
       "state the boundary between the two layers (layer.2.top)"},
      {"boundary stated twice, upper second",
       "[layer.2]\ncv = 1\ntop = \"impermeable\"\nbottom = \"drained\"\n[layer.1]\ncv = 1\n"
       "bottom = \"drained\"\n",
       "t.toml:7:10: bottom = \"drained\" contradicts top = \"impermeable\" in [layer.2]: both "
       "state the boundary between the two layers (layer.1.bottom)"},
      {"both boundaries impermeable",
       "[layer.1]\ncv = 1\nbottom = \"impermeable\"\ntop = \"impermeable\"\n",
       "t.toml:4:7: [layer.1] is impermeable at both top and bottom, so its water cannot drain; "
       "make one \"drained\" (layer.1.top)"},
      {"both impermeable, one stated by the layer above",
       "[layer.1]\ncv = 1\nbottom = \"impermeable\"\n[layer.2]\ncv = 1\nbottom = \"impermeable\"\n",
       "t.toml:6:10: [layer.2] is impermeable at both top and bottom, so its water cannot drain; "
       "make one \"drained\" (layer.2.bottom)"},

      // Missing keys, at their table's header.
      {"neither cv nor drainage, under a clay", "[layer.1]\ncv = 1\n[layer.2]\nc_alpha = 1\n",
       "t.toml:3:1: [layer.2] needs cv, top and bottom, or drainage = \"free\" (layer.2.cv)"},
      {"neither cv nor drainage, example", "[layer.1]\ncv = 1\n\n[layer.2]\nbottom = \"drained\"\n",
       "t.toml:4:1: [layer.2] needs cv and top, or drainage = \"free\" (layer.2.cv)"},
      {"neither cv nor drainage, under a clay stating its bottom", kLayers + "[layer.3]\n",
       "t.toml:6:1: [layer.3] needs cv and bottom, or drainage = \"free\" (layer.3.cv)"},
      {"neither cv nor drainage, nothing else needed",
       "[layer.1]\ndrainage = \"free\"\n[layer.2]\nbottom = \"drained\"\n",
       "t.toml:3:1: [layer.2] needs cv, or drainage = \"free\" (layer.2.cv)"},
      {"boundary between two clays", "[layer.1]\ncv = 1\n[layer.2]\ncv = 1\nbottom = \"drained\"\n",
       "t.toml:3:1: [layer.2] needs top: the boundary between two consolidating layers is "
       "\"drained\" or \"impermeable\", stated as top here or as bottom in [layer.1] "
       "(layer.2.top)"},
      {"base of the deepest layer", "[layer.1]\ncv = 1\n",
       "t.toml:1:1: [layer.1] needs bottom: the base of the deepest layer is \"drained\" or "
       "\"impermeable\" (layer.1.bottom)"},
      {"a gap", kLayers + "[layer.4]\ndrainage = \"free\"\n",
       "t.toml:6:1: [layer.3] is missing: each deck layer needs a table, numbered 1, 2, 3, ... in "
       "deck order (layer.3)"},
      {"no layers", "times = [1]\n",
       "t.toml:1:1: no [layer.N] tables: each deck layer needs one, from [layer.1] down "
       "(layer.1)"},
      {"nothing to scale a default series by", "\n[layer.1]\ndrainage = \"free\"\n",
       "t.toml:1:1: times is needed: no layer consolidates, so there is no default series to "
       "scale (times)"},

      // Which error comes first.
      {"file order, not key order", "zz = 1\naa = 2\n" + kLayers,
       "t.toml:1:1: unknown key 'zz' (zz)"},
      {"file order across tables", "[layer.2]\ncv = -1\nbottom = \"drained\"\n[layer.1]\nx = 1\n",
       "t.toml:2:6: cv must be above 0, not -1 (layer.2.cv)"},
      {"bad value before an earlier missing key", "[layer.1]\ncv = 1\n[loading]\nbad = 1\n",
       "t.toml:4:1: unknown key 'bad' (loading.bad)"},
      {"missing keys in header order", "[layer.2]\ncv = 1\ntop = \"drained\"\n[layer.1]\n",
       "t.toml:1:1: [layer.2] needs bottom: the base of the deepest layer is \"drained\" or "
       "\"impermeable\" (layer.2.bottom)"},
      {"byte order mark", "\xEF\xBB\xBFtimes = [0]\n" + kLayers,
       "t.toml:1:10: each time must be above 0, not 0 (times)"},
  };
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.what);
    // refusal runs inside the trace, so a failure of its own checks on the RunEnd is labelled with
    // the case as well.
    EXPECT_EQ(refusal(bad.text), bad.message);
  }
}

// Loads timed apart, a surcharge, and the rules of secondary compression.
TEST(TimeFile, ReadsStagesASurchargeAndTheCreepRules) {
  const std::string text =
      "[loading]\n"                  // 1
      "construction_time = 30\n"     // 2
      "[area.2]\n"                   // 3
      "start = 100\n"                // 4
      "duration = 20\n"              // 5
      "[area.3]\n"                   // 6
      "start = 200\n"                // 7
      "removed = 400\n"              // 8
      "[pile.1]\n"                   // 9
      "removed = 400\n"              // 10
      "[secondary]\n"                // 11
      "min_stress_ratio = 0.05\n" +  // 12
      kLayers +
      "c_alpha_over_cc = 0.04\n";
  const TimeInput input = parseTimeFile(text, "t.toml");
  // The three entries are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(input.loads.size(), 3u);
  const LoadTiming& fill = input.loads[0];
  EXPECT_EQ(fill.table, LoadTable::area);
  // The number comes from the header and is not the index: the entry at index 0 is [area.2], and
  // there is no [area.1] in the text.
  EXPECT_EQ(fill.number, 2);
  EXPECT_EQ(fill.start, 100.0f);
  EXPECT_EQ(fill.duration, 20.0f);
  // A removal time that was not given is unset rather than 0, so code using it has to test for it
  // first.
  EXPECT_FALSE(fill.removed);
  EXPECT_EQ(fill.header.line, 3);
  const LoadTiming& surcharge = input.loads[1];
  EXPECT_EQ(surcharge.number, 3);
  EXPECT_FALSE(surcharge.duration);  // the construction time's, when the deck is known
  EXPECT_EQ(surcharge.removed, 400.0f);
  EXPECT_EQ(surcharge.removedAt.line, 8);
  EXPECT_EQ(input.loads[2].table, LoadTable::pile);
  // Two loads may both state a removal time as long as it is the same; here both say 400. The next
  // test has 60 against 70, which is refused.
  EXPECT_EQ(input.loads[2].removed, 400.0f);
  EXPECT_EQ(input.minStressRatio, 0.05f);
  EXPECT_EQ(input.layers[1].cAlphaOverCc, 0.04f);
  // The ratio does not fill in cAlpha. A layer gives one of the two keys or neither, and the one
  // not given stays at 0.
  EXPECT_EQ(input.layers[1].cAlpha, 0.0f);

  // The same layers without the extra tables show the defaults: no load timed apart, and a least
  // stress ratio of 0.01.
  const TimeInput plain = parseTimeFile(kLayers, "t.toml");
  EXPECT_TRUE(plain.loads.empty());
  EXPECT_EQ(plain.minStressRatio, 0.01f);
}

TEST(TimeFile, RefusesBadStagesAndCreepRules) {
  // The removal time must lie strictly after the load's ramp. In the case for it the area gives no
  // duration, so the construction time of 50 stands in: start 10 + 50 = 60, and removed = 60 is
  // refused for being equal. For keys that exclude each other, and for two different removal
  // times, the error is placed at the later one and names the earlier.
  const std::vector<BadFile> cases = {
      {"area 0", kLayers + "[area.0]\nstart = 1\n",
       "t.toml:6:7: unknown key '0': area tables are numbered 1 to 150 by the load's position in "
       "the deck (area.0)"},
      {"area 151", kLayers + "[area.151]\nstart = 1\n",
       "t.toml:6:7: unknown key '151': area tables are numbered 1 to 150 by the load's position "
       "in the deck (area.151)"},
      {"pile key", kLayers + "[pile.1]\nbegin = 1\n",
       "t.toml:7:1: unknown key 'begin' (pile.1.begin)"},
      {"start negative", kLayers + "[area.1]\nstart = -1\n",
       "t.toml:7:9: start must be 0 or above, not -1 (area.1.start)"},
      {"duration a string", kLayers + "[area.1]\nduration = \"2\"\n",
       "t.toml:7:12: duration must be a number, not the string \"2\" (area.1.duration)"},
      {"removed zero", kLayers + "[area.1]\nremoved = 0\n",
       "t.toml:7:11: removed must be above 0, not 0 (area.1.removed)"},
      {"removed before its own ramp ends",
       "[loading]\nconstruction_time = 50\n" + kLayers + "[area.1]\nstart = 10\nremoved = 60\n",
       "t.toml:10:11: removed must be later than the end of the load's own ramp (start + "
       "duration = 60), not 60 (area.1.removed)"},
      {"two removal times", kLayers + "[area.1]\nremoved = 60\n[area.2]\nremoved = 70\n",
       "t.toml:9:11: a time file takes one removal time: removed = 70 here, but 60 in [area.1] "
       "(area.2.removed)"},
      {"both creep keys", kLayers + "c_alpha = 0.5\nc_alpha_over_cc = 0.04\n",
       "t.toml:7:1: a layer gives c_alpha or c_alpha_over_cc, not both: c_alpha is given above "
       "(layer.2.c_alpha_over_cc)"},
      {"ratio above one", kLayers + "c_alpha_over_cc = 1.5\n",
       "t.toml:6:19: c_alpha_over_cc must be a ratio from 0 to 1, not the number 1.5 "
       "(layer.2.c_alpha_over_cc)"},
      {"ratio negative", kLayers + "c_alpha_over_cc = -0.04\n",
       "t.toml:6:19: c_alpha_over_cc must be 0 or above, not -0.04 (layer.2.c_alpha_over_cc)"},
      {"ratio on a free layer", "[layer.1]\ndrainage = \"free\"\nc_alpha_over_cc = 0.04\n",
       "t.toml:3:1: a free-draining layer takes no c_alpha_over_cc: with drainage = \"free\" it "
       "settles as its load comes on (layer.1.c_alpha_over_cc)"},
      {"stress ratio key", kLayers + "[secondary]\nratio = 0.1\n",
       "t.toml:7:1: unknown key 'ratio' (secondary.ratio)"},
      {"stress ratio negative", kLayers + "[secondary]\nmin_stress_ratio = -0.1\n",
       "t.toml:7:20: min_stress_ratio must be 0 or above, not -0.1 (secondary.min_stress_ratio)"},
  };
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.what);
    EXPECT_EQ(refusal(bad.text), bad.message);
  }
}

// Two installations that differ in every choice the tables offer: square against triangular, band
// against diameter, areas against region, and optional keys given against left out.
TEST(TimeFile, ReadsDrainInstallationsInFileOrder) {
  // ch and kh come before the first [drains] header and so still belong to [layer.2]. The
  // installations are named so that file order and alphabetical order differ, which makes the
  // order of the result worth checking.
  const std::string text = kLayers +
                           "ch = 0.7\n"                      // 6
                           "kh = 0.002\n"                    // 7
                           "[drains.west]\n"                 // 8
                           "spacing = 5\n"                   // 9
                           "pattern = \"square\"\n"          // 10
                           "band = [0.33, 0.013]\n"          // 11
                           "smear_ratio = 3\n"               // 12
                           "permeability_ratio = 2\n"        // 13
                           "discharge = 1000\n"              // 14
                           "bottom = 30\n"                   // 15
                           "areas = [2, 1]\n"                // 16
                           "[drains.\"east side\"]\n"        // 17
                           "spacing = 1.5\n"                 // 18
                           "pattern = \"triangular\"\n"      // 19
                           "diameter = 0.05\n"               // 20
                           "bottom = 12\n"                   // 21
                           "region = [-10, 10, 0, 40.5]\n";  // 22
  const TimeInput input = parseTimeFile(text, "t.toml");
  EXPECT_EQ(input.layers[1].ch, 0.7f);
  EXPECT_EQ(input.layers[1].kh, 0.002f);
  // Layer 1 gives no ch, and that reads as unset, not as 0.
  EXPECT_FALSE(input.layers[0].ch.has_value());
  ASSERT_EQ(input.drains.size(), 2u);

  const DrainInstallation& west = input.drains[0];  // first in the file, last by name
  EXPECT_EQ(west.name, "west");
  EXPECT_EQ(west.header.line, 8);
  EXPECT_EQ(west.pattern, DrainPattern::square);
  EXPECT_EQ(west.spacing, 5.0f);
  ASSERT_TRUE(west.band.has_value());
  // A band is turned into the diameter of a circle of the same perimeter, 2 (width + thickness) /
  // pi: 2 x 0.343 / pi is about 0.2184. The tolerance leaves room for the float rounding of the
  // sides and the result.
  EXPECT_NEAR(west.diameter, 2.0 * (0.33 + 0.013) / 3.14159265358979, 1e-7);
  EXPECT_EQ(west.smearRatio, 3.0f);
  EXPECT_EQ(west.permeabilityRatio, 2.0f);
  EXPECT_EQ(west.discharge, 1000.0f);
  EXPECT_EQ(west.bottom, 30.0f);
  // Kept in the order written, not sorted.
  EXPECT_EQ(west.areas, (std::vector<int32_t>{2, 1}));
  EXPECT_FALSE(west.region.has_value());
  // A square pattern gives a unit cell of 1.128 times the spacing: 1.128 x 5 = 5.64.
  EXPECT_NEAR(unitCellDiameter(west), 5.64, 1e-6);

  const DrainInstallation& east = input.drains[1];
  // The quotes belong to the TOML key and not to the name; the space inside them is kept.
  EXPECT_EQ(east.name, "east side");
  EXPECT_EQ(east.pattern, DrainPattern::triangular);
  EXPECT_EQ(east.diameter, 0.05f);
  // Both smear ratios are 1 when left out, which stands for no smear. Discharge below has no such
  // neutral number and stays unset instead.
  EXPECT_EQ(east.smearRatio, 1.0f);
  EXPECT_EQ(east.permeabilityRatio, 1.0f);
  EXPECT_FALSE(east.discharge.has_value());
  // The next line dereferences the optional, so the test must stop here if it is empty.
  ASSERT_TRUE(east.region.has_value());
  EXPECT_EQ(*east.region, (std::array<float, 4>{-10.0f, 10.0f, 0.0f, 40.5f}));
  // For the triangular pattern the factor is 1.05: 1.05 x 1.5 = 1.575.
  EXPECT_NEAR(unitCellDiameter(east), 1.575, 1e-6);
}

// Every text leaves out or spoils something in a single [drains.d] table, apart from the two about
// ch, which is a key of the layers.
TEST(TimeFile, RefusesBadDrains) {
  const std::string drains = kLayers + "[drains.d]\n";  // its keys from line 7
  const std::string good = "spacing = 2\npattern = \"square\"\ndiameter = 0.2\nbottom = 10\n";
  // Two cases rest on the unit cell. With a spacing of 0.2 the square cell is 1.128 x 0.2 = 0.2256
  // across, less than the drain's 0.3. With the good values it is 2.256, which is 11.28 times the
  // diameter of 0.2, so a smear ratio of 12 reaches beyond it. The region with ymin and ymax both
  // 5 shows that equal limits are refused too. The texts with just a bad pattern or band lack
  // other keys as well, and the bad value is still what gets reported.
  const std::vector<BadFile> cases = {
      {"no pattern", drains + "spacing = 2\ndiameter = 0.2\nbottom = 10\nareas = [1]\n",
       "t.toml:6:1: pattern is needed: \"triangular\" or \"square\" (drains.d.pattern)"},
      {"no place", drains + good,
       "t.toml:6:1: where the drains are is needed: areas = [loaded areas] or region = [xmin, "
       "xmax, ymin, ymax] (drains.d.areas)"},
      {"a hexagonal pattern", drains + "pattern = \"hexagonal\"\n",
       "t.toml:7:11: pattern must be \"triangular\" or \"square\", not the string \"hexagonal\" "
       "(drains.d.pattern)"},
      {"diameter and band", drains + good + "band = [0.1, 0.004]\nareas = [1]\n",
       "t.toml:11:1: a drain gives its diameter or its band, not both: diameter is given above "
       "(drains.d.band)"},
      {"a band of one side", drains + "band = [0.1]\n",
       "t.toml:7:8: band must be [width, thickness] of the band drain, not an array of 1 value "
       "(drains.d.band)"},
      {"smear below one", drains + good + "areas = [1]\nsmear_ratio = 0.5\n",
       "t.toml:12:15: smear_ratio is the smeared zone's diameter over the drain's, at least 1 "
       "(no smear), not the number 0.5 (drains.d.smear_ratio)"},
      {"drains filling their cell",
       drains + "spacing = 0.2\npattern = \"square\"\n" +
           "diameter = 0.3\nbottom = 10\nareas = [1]\n",
       "t.toml:9:12: the drains fill their unit cell: its diameter 0.2256 (from the spacing) is "
       "not above the drain's 0.3 (drains.d.diameter)"},
      {"smear beyond the cell", drains + good + "areas = [1]\nsmear_ratio = 12\n",
       "t.toml:12:15: the smeared zone (smear_ratio 12) must lie within the unit cell, whose "
       "diameter is 11.28 times the drain's (drains.d.smear_ratio)"},
      {"area zero", drains + good + "areas = [0]\n",
       "t.toml:11:10: areas lists loaded areas by their position in the deck, 1 to 150, not the "
       "number 0 (drains.d.areas)"},
      {"region upside down", drains + good + "region = [0, 10, 5, 5]\n",
       "t.toml:11:10: region is [xmin, xmax, ymin, ymax], and its ymin 5 is not below its ymax 5 "
       "(drains.d.region)"},
      {"areas and region", drains + good + "areas = [1]\nregion = [0, 1, 0, 1]\n",
       "t.toml:12:1: drains lie under some loaded areas or in a region, not both: areas is given "
       "above (drains.d.region)"},
      {"ch on a free layer", "[layer.1]\ndrainage = \"free\"\nch = 1\n",
       "t.toml:3:1: a free-draining layer takes no ch: with drainage = \"free\" it settles as its "
       "load comes on (layer.1.ch)"},
      {"ch zero", kLayers + "ch = 0\n", "t.toml:6:6: ch must be above 0, not 0 (layer.2.ch)"},
  };
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.what);
    EXPECT_EQ(refusal(bad.text), bad.message);
  }
}

// Gives each test a folder of its own on disk, needed because readTimeFile takes a path where
// parseTimeFile takes the text.
class TimeFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folder,
    // which matters because TearDown deletes it with all it holds.
    folder =
        std::filesystem::temp_directory_path() / ("time_file_test." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  // gtest calls this after a failed test body too, so files are not left behind when a check
  // fails.
  void TearDown() override { std::filesystem::remove_all(folder); }
  // The counterpart of refusal for a path: it checks the exit status and hands back the message,
  // and leaves the comparison to the caller.
  std::string refusalOf(const std::string& name) {
    try {
      readTimeFile(name);
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.status, kExitRefused);
      return end.message;
    }
    return "";
  }
  // Set in SetUp; gtest makes a new fixture object for each test, so nothing carries over from one
  // to the next.
  std::filesystem::path folder;
};

TEST_F(TimeFileOnDisk, ReadsAFileAndNamesOneItCannotOpen) {
  const std::string good = (folder / "site-time.toml").string();
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file. Held in a variable it could still have the text in its buffer when the file is read
  // below.
  std::ofstream(good) << "times = [5]\n[layer.1]\ndrainage = \"free\"\n";
  const TimeInput input = readTimeFile(good);
  // The full path as passed in, not just the last part of it.
  EXPECT_EQ(input.fileName, good);
  EXPECT_EQ(input.times, std::vector<float>{5.0f});

  const std::string bad = (folder / "bad.toml").string();
  std::ofstream(bad) << "times = [5]\n[layer.1]\ndrainage = \"sand\"\n";
  // Compares just the path, the place and the first letter of the text: ":3:12: d" is 8
  // characters. The full wording for a bad drainage is checked in the tables above; what counts
  // here is that an error in a file on disk carries that file's path.
  EXPECT_EQ(refusalOf(bad).substr(0, bad.size() + 8), bad + ":3:12: d");

  // Never created, so opening it fails. The words after the path are the system's own for that
  // error, as POSIX systems give them.
  const std::string absent = (folder / "absent.toml").string();
  EXPECT_EQ(refusalOf(absent), "cannot open " + absent + ": No such file or directory");
  // A directory exists and on Linux can even be opened for reading, with only the read failing, so
  // this is a different failure from the absent file. It still has to come out as one that cannot
  // be opened.
  EXPECT_EQ(refusalOf(folder.string()), "cannot open " + folder.string() + ": Is a directory");
  // Many command-line tools take "-" for standard input. Here it is refused with a message of its
  // own instead of being looked up as a file of that name.
  EXPECT_EQ(refusalOf("-"),
            "cannot open -: a time file is read from a file, not from standard input");
}

}  // namespace
}  // namespace fsa
