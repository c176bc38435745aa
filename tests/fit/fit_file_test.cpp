/*
 * Checks how the text of a fit file (TOML) and of a table of readings (CSV) is parsed: well-formed
 * texts are read through to their values, and tables of faulty ones are matched against the
 * message each ends with. Both parsers report a fault by throwing RunEnd; fitRefusal and
 * readingsRefusal catch it, check its status and place, and hand back its message to be compared
 * in full. A message opens with file, line and column, so the columns expected follow from the
 * exact characters of each text, and editing a text moves them.
 */
#include "fit/fit_file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "records/run_end.hpp"
#include "records/run_end_place.hpp"

namespace fsa {
namespace {

// The message a parse ends with, or "" when it reads the file.
std::string fitRefusal(const std::string& text) {
  try {
    parseFitFile(text, "f.toml");
  } catch (const RunEnd& end) {
    // EXPECT_ rather than ASSERT_: a failing ASSERT_ returns without a value, which does not
    // compile in a function that returns a string.
    EXPECT_EQ(end.status, kExitRefused);
    EXPECT_FALSE(end.awaitsDeckName());
    expectPlaceAsWritten(end, "f.toml");
    return end.message;
  }
  // A fault that goes unnoticed thus fails in the caller, as "" against the message it expected.
  return "";
}

const std::string kFiles = "deck = \"deck.dat\"\ntime = \"time.toml\"\nreadings = \"plates.csv\"\n";

TEST(FitFile, ReadsEveryKey) {
  const FitInput fit = parseFitFile(
      "deck = \"../site/deck.dat\"\n"
      "time = \"time.toml\"\n"
      "readings = \"plates.csv\"\n"
      "vary = [\"curve.2.strain_factor\", \"layer.02.unit_weight\", \"area.3.loading\", "
      "\"time.layer.2.cv\", \"time.loading.construction_time\"]\n"
      "from = 30\n"
      "predict = [365, 730.5]\n"
      "asaoka_interval = 14\n"
      "asaoka_drainage_path = 3\n"
      "samples = 50\n"
      "seed = 9\n"
      "[bounds.\"curve.2.strain_factor\"]\n"
      "lower = 0.5\n"
      "upper = 2\n"
      "[bounds.\"layer.2.unit_weight\"]\n"
      "upper = 120\n",
      "fits/f.toml");
  // Paths are taken from the folder of the fit file, here fits/, and joined as written: the ".."
  // stays in. The place is that of the value, not the key: the opening quote after "deck = " is
  // column 8.
  EXPECT_EQ(fit.deck.path, "fits/../site/deck.dat");
  EXPECT_EQ(fit.deck.where.line, 1);
  EXPECT_EQ(fit.deck.where.column, 8);
  EXPECT_EQ(fit.time.path, "fits/time.toml");
  EXPECT_EQ(fit.readings.path, "fits/plates.csv");
  ASSERT_EQ(fit.parameters.size(), 5u);
  EXPECT_EQ(fit.parameters[3].variable.timeField, TimeField::cv);
  EXPECT_EQ(fit.parameters[3].variable.entry, 2);
  EXPECT_EQ(fit.parameters[4].variable.timeField, TimeField::constructionTime);
  EXPECT_EQ(fit.parameters[0].variable.item, "curve.2.strain_factor");
  // Written as layer.02 above and kept as layer.2, which is also how its bounds table, headed
  // layer.2, finds it.
  EXPECT_EQ(fit.parameters[1].variable.item, "layer.2.unit_weight");
  EXPECT_EQ(fit.parameters[2].variable.field, StudyField::loading);
  // The place still counts the text as written: the first item's quotes span columns 9 to 31, then
  // a comma and a space, so the second item opens at 34.
  EXPECT_EQ(fit.parameters[1].variable.where.column, 34);
  EXPECT_EQ(fit.parameters[0].lower, 0.5f);
  EXPECT_EQ(fit.parameters[0].upper, 2.0f);
  // Either bound may be left out by itself, and an item without a bounds table, such as
  // parameters[2], has neither.
  EXPECT_FALSE(fit.parameters[1].lower.has_value());
  EXPECT_EQ(fit.parameters[1].upper, 120.0f);
  EXPECT_FALSE(fit.parameters[2].upper.has_value());
  EXPECT_EQ(fit.from, 30.0f);
  EXPECT_EQ(fit.predict, (std::vector<float>{365.0f, 730.5f}));
  EXPECT_EQ(fit.asaokaInterval, 14.0f);
  EXPECT_EQ(fit.asaokaDrainagePath, 3.0f);
  EXPECT_EQ(fit.samples, 50u);
  EXPECT_EQ(fit.seed, 9u);
}

TEST(FitFile, LocatesEachFault) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"vary = [\"curve.2.strain_factor\"]\n",
       "f.toml:1:1: deck is missing: the fit varies the deck it names (deck)"},
      {kFiles + "vary = [\"curve.2.strain\"]\n",
       "f.toml:4:9: item \"curve.2.strain\" is not one a study varies: area.N.loading, area.N.x, "
       "area.N.y, area.N.xlen, area.N.ylen, area.N.slope, pile.N.loading, layer.N.unit_weight, "
       "layer.N.bottom, curve.N.strain_factor, time.layer.N.cv, time.layer.N.ch, "
       "time.layer.N.c_alpha, time.drains.NAME.spacing, time.loading.construction_time, "
       "time.area.K.start or time.area.K.removed (vary)"},
      {kFiles + "vary = []\n",
       "f.toml:4:8: vary must list the items to fit, such as [\"curve.2.strain_factor\"], not an "
       "array (vary)"},
      {kFiles + "vary = [\"area.1.x\"]\n",
       "f.toml:4:9: item area.1.x is geometry, which a fit does not vary: it fits loads, unit "
       "weights, strain factors and the time file's coefficients (vary)"},
      {kFiles + "vary = [\"curve.*.strain_factor\", \"curve.2.strain_factor\"]\n",
       "f.toml:4:34: curve.2.strain_factor and curve.*.strain_factor (line 4) vary the same value "
       "(vary)"},
      {kFiles + "vary = [\"time.layer.3.cv\", \"time.layer.3.cv\"]\n",
       "f.toml:4:28: time.layer.3.cv and time.layer.3.cv (line 4) vary the same value (vary)"},
      {kFiles + "vary = [\"curve.2.strain_factor\"]\npredict = [10, 10]\n",
       "f.toml:5:16: predict must increase: 10 follows 10 (predict)"},
      {kFiles + "vary = [\"curve.2.strain_factor\"]\nfrom = -1\n",
       "f.toml:5:8: from must be 0 or above, not -1 (from)"},
      {kFiles +
           "vary = [\"curve.2.strain_factor\"]\n[bounds.\"curve.3.strain_factor\"]\nlower = 1\n",
       "f.toml:5:9: bounds for curve.3.strain_factor, which vary does not list "
       "(bounds.\"curve.3.strain_factor\")"},
      {kFiles + "vary = [\"curve.2.strain_factor\"]\n[bounds.\"curve.2.strain_factor\"]\n"
                "lower = 2\nupper = 1\n",
       "f.toml:7:9: upper must be above lower (2), not 1 (bounds.\"curve.2.strain_factor\".upper)"},
      {kFiles + "vary = [\"curve.2.strain_factor\"]\n[bounds.\"curve.2.strain_factor\"]\nlow = 2\n",
       "f.toml:6:1: unknown key 'low': a bound holds lower and upper "
       "(bounds.\"curve.2.strain_factor\".low)"},
      {kFiles + "vary = [\"curve.2.strain_factor\"]\nsamples = 3\n",
       "f.toml:5:11: samples must be a whole number from 10 to 10000, not the number 3 (samples)"},
      {kFiles + "vary = [\"curve.2.strain_factor\"]\ndeck_file = \"x\"\n",
       "f.toml:5:1: unknown key 'deck_file': a fit file holds deck, time, readings, vary, "
       "[bounds.\"ITEM\"], from, predict, asaoka_interval, asaoka_drainage_path, samples and "
       "seed (deck_file)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fitRefusal(c.text), c.message) << c.text;
  }
}

// Numbers of points, not positions, with gaps between them: 12 is a point here although there are
// only three, and 7 is not.
const std::array<std::int32_t, 3> kPoints = {1, 3, 12};

std::string readingsRefusal(const std::string& text) {
  try {
    parseReadings(text, "p.csv", kPoints);
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    expectPlaceAsWritten(end, "p.csv");
    return end.message;
  }
  return "";
}

TEST(Readings, ReadsPointsTimesAndSettlements) {
  // The text mixes CRLF and LF line ends, spaces around a value, a blank line and an exponent, all
  // of which are accepted. Times need to increase within one point only: the reading of point 3 at
  // 7.5 may follow that of point 12 at 60.
  const std::vector<Reading> readings =
      parseReadings("point,time,settlement\r\n12, 30 ,0.5\r\n1,30,0.25\n\n12,60,1e0\n3,7.5,-0.01\n",
                    "p.csv", kPoints);
  ASSERT_EQ(readings.size(), 4u);
  EXPECT_EQ(readings[0].point, 12);
  EXPECT_EQ(readings[0].time, 30.0f);
  EXPECT_EQ(readings[0].settlement, 0.5f);
  EXPECT_EQ(readings[2].where.line, 5);
  EXPECT_EQ(readings[2].settlement, 1.0f);
  EXPECT_EQ(readings[3].settlement, -0.01f);
}

TEST(Readings, LocatesEachFault) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string header = "point,time,settlement\n";
  const std::vector<Case> cases = {
      {"point,days,settlement\n",
       "p.csv:1:7: the first line must be the header point,time,settlement, not "
       "\"point,days,settlement\" (time)"},
      {"", "p.csv:1:1: the file is empty: it needs the header point,time,settlement (header)"},
      {header, "p.csv:1:1: the file holds no reading below its header (point)"},
      {header + "1,30,0.5\n7,30,0.5\n",
       "p.csv:3:1: point 7 is not in the deck (no settlement point has that number) (point)"},
      {header + "1,0,0.5\n",
       "p.csv:2:3: time must be above 0, not 0: time 0 is when the first "
       "load starts on (time)"},
      {header + "1,30,1,25\n",
       "p.csv:2:7: a decimal comma? the line holds 4 values; write a decimal point (1.25, not "
       "1,25) (settlement)"},
      {header + "1;30;1,25\n",
       "p.csv:2:2: values are separated by commas, not semicolons, and decimals by a point "
       "(point)"},
      {header + "1,30,abc\n", "p.csv:2:6: settlement must be a number, not \"abc\" (settlement)"},
      {header + "1,30,nan\n", "p.csv:2:6: settlement must be a number, not \"nan\" (settlement)"},
      {header + "1,30\n",
       "p.csv:2:5: a reading is three values, point,time,settlement, not 2 (settlement)"},
      {header + "1,30,0.5\n3,10,0.1\n1,20,0.6\n",
       "p.csv:4:3: the times of point 1 must increase: 20 follows 30 at line 2 (time)"},
      {header + "1,30,0.5\n1, 30,0.6\n",
       "p.csv:3:4: the times of point 1 must increase: 30 follows 30 at line 2 (time)"},
      {header + "1.5,30,0.5\n",
       "p.csv:2:1: point must be a settlement point's number in the deck, not \"1.5\" (point)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readingsRefusal(c.text), c.message) << c.text;
  }
}

// A sheet saved as "CSV UTF-8" starts with the byte-order mark: read as if
// it were not there, its header's columns counted from after it.
TEST(Readings, SkipsTheByteOrderMarkOfAUtf8Sheet) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string body = "1,30,0.5\r\n12, 60 ,0.75\r\n";
  const std::vector<Reading> plain =
      parseReadings("point,time,settlement\r\n" + body, "p.csv", kPoints);
  const std::vector<Reading> marked =
      parseReadings(mark + "point,time,settlement\r\n" + body, "p.csv", kPoints);
  // Fatal on purpose: the loop below indexes both vectors up to the size of plain.
  ASSERT_EQ(marked.size(), plain.size());
  for (std::size_t k = 0; k < plain.size(); ++k) {
    EXPECT_EQ(marked[k].point, plain[k].point) << k;
    EXPECT_EQ(marked[k].time, plain[k].time) << k;
    EXPECT_EQ(marked[k].settlement, plain[k].settlement) << k;
    // Only the lines are compared here; that columns leave the mark out is checked by the first
    // case below, where "days" is at column 7 as it is without a mark.
    EXPECT_EQ(marked[k].where.line, plain[k].where.line) << k;
  }
  struct Case {
    std::string text;
    std::string message;
  };
  // A mark alone counts as an empty file. Of two marks only the first is dropped; the second
  // becomes part of the first header name, so the message quotes it.
  const std::vector<Case> cases = {
      {mark + "point,days,settlement\n",
       "p.csv:1:7: the first line must be the header point,time,settlement, not "
       "\"point,days,settlement\" (time)"},
      {mark, "p.csv:1:1: the file is empty: it needs the header point,time,settlement (header)"},
      {mark + "point,time,settlement\n1,30,abc\n",
       "p.csv:2:6: settlement must be a number, not \"abc\" (settlement)"},
      // Only a mark that opens the file is one; elsewhere it is a fault.
      {"point,time,settlement\n" + mark + "1,30,0.5\n",
       "p.csv:2:1: point must be a settlement point's number in the deck, not \"" + mark +
           "1\" (point)"},
      {mark + mark + "point,time,settlement\n",
       "p.csv:1:1: the first line must be the header point,time,settlement, not \"" + mark +
           "point,time,settlement\" (point)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readingsRefusal(c.text), c.message) << c.text;
  }
}

}  // namespace
}  // namespace fsa
