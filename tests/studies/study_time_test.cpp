/*
 * Checks how a study's time items pass from text to a sample's time file, without running any
 * settlement calculation. Study text goes through parseStudyFile, which either yields variables
 * tagged with a time field, an entry number and a drains' name, or throws a RunEnd whose message
 * is compared whole. Each variable is then held against a parsed time file by timeItemRefusal, and
 * a whole sample's values by timeSampleRefusal before applyTimeSampleValues writes them into a
 * copy. The refusal functions answer with text, and an empty string means accepted. Expected
 * messages and positions carry line and column numbers, so the layout of the shared texts is part
 * of what is tested.
 */
#include "studies/study_time.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/run_end.hpp"
#include "studies/study_file.hpp"
#include "time/time_file.hpp"

namespace fsa {
namespace {

const std::string kSweep = "deck = \"d.dat\"\ntime = \"t.toml\"\n[sampling]\nmethod = \"sweep\"\n";

// A sand over two clays, the upper one drained by band drains under a
// surcharged area 1; area 2 comes on over the construction time.
const std::string kTimeFile =
    "[loading]\n"
    "construction_time = 30\n"
    "[layer.1]\n"
    "drainage = \"free\"\n"
    "[layer.2]\n"
    "cv = 0.5\n"
    "ch = 1.5\n"
    "c_alpha = 0.4\n"
    "bottom = \"drained\"\n"
    "[layer.3]\n"
    "cv = 0.2\n"
    "c_alpha_over_cc = 0.04\n"
    "bottom = \"impermeable\"\n"
    "[area.1]\n"
    "start = 0\n"
    "duration = 10\n"
    "removed = 200\n"
    "[area.3]\n"
    "duration = 5\n"
    "[drains.east]\n"
    "spacing = 1.5\n"
    "pattern = \"triangular\"\n"
    "diameter = 0.066\n"
    "bottom = 12\n"
    "areas = [1]\n";

// Builds a study with one variable per item, in the order given. That order matters to callers:
// position i in a sample's values belongs to items[i]. The single value 1 only satisfies the
// parser, since the tests pass the values to be checked separately.
StudyInput studyOf(const std::vector<std::string>& items) {
  std::string text = kSweep;
  for (const std::string& item : items) {
    text += "[[variable]]\nitem = \"" + item + "\"\nvalues = [1]\n";
  }
  return parseStudyFile(text, "studies/s.toml");
}

// Gives the parser's message, or an empty string when the text is accepted, so one comparison
// serves both outcomes. The exit status is checked here as well, which spares each case from
// repeating it.
std::string refusal(const std::string& text) {
  try {
    parseStudyFile(text, "s.toml");
  } catch (const RunEnd& end) {
    // A non-fatal check, so the message is still returned and compared even when the status is
    // wrong.
    EXPECT_EQ(end.status, kExitRefused);
    return end.message;
  }
  return "";
}

// One study holds every kind of time item plus one deck item, to show that the two are told apart
// and that each keeps its own number or name.
TEST(StudyTime, ReadsTheTimeFileItsTimesAndEveryTimeItem) {
  // at_times is put before kSweep because a TOML key written after the [sampling] header would
  // belong to that table.
  const StudyInput study =
      parseStudyFile("at_times = [30, 365.25, 1000]\n" + kSweep +
                         "[[variable]]\nitem = \"time.layer.2.cv\"\nvalues = [0.5, 1]\n"
                         "[[variable]]\nitem = \"time.layer.12.ch\"\nvalues = [1]\n"
                         "[[variable]]\nitem = \"time.layer.3.c_alpha\"\nvalues = [1]\n"
                         "[[variable]]\nitem = \"time.drains.east-1.spacing\"\nvalues = [1, 2, 3]\n"
                         "[[variable]]\nitem = \"time.loading.construction_time\"\nvalues = [1]\n"
                         "[[variable]]\nitem = \"time.area.1.start\"\nvalues = [1]\n"
                         "[[variable]]\nitem = \"time.area.4.removed\"\nvalues = [1]\n"
                         "[[variable]]\nitem = \"area.1.loading\"\nvalues = [1]\n",
                     "studies/s.toml");
  EXPECT_EQ(study.timeName, "t.toml");
  // The time file's path is taken relative to the study file: t.toml named in studies/s.toml
  // becomes studies/t.toml, while timeName keeps the text as written.
  EXPECT_EQ(study.timePath, "studies/t.toml");
  EXPECT_EQ(study.timeWhere.line, 3);
  EXPECT_EQ(study.atTimes, (std::vector<float>{30.0f, 365.25f, 1000.0f}));
  // A sweep runs every combination of the values: 2 for cv times 3 for the spacing, times 1 for
  // each of the others, gives 6.
  EXPECT_EQ(study.sampleCount, 6u);
  // One row per variable, in the order of the study text. Items that carry no number, the drains'
  // spacing and the construction time, hold kEveryEntry; the deck item in the last row has
  // TimeField::none but still a number in entry.
  const struct {
    TimeField field;
    std::int32_t entry;
    const char* drains;
  } expected[] = {
      {TimeField::cv, 2, ""},
      {TimeField::ch, 12, ""},
      {TimeField::cAlpha, 3, ""},
      {TimeField::spacing, kEveryEntry, "east-1"},
      {TimeField::constructionTime, kEveryEntry, ""},
      {TimeField::start, 1, ""},
      {TimeField::removed, 4, ""},
      {TimeField::none, 1, ""},
  };
  // Fatal on purpose: the loop below indexes expected by the variable's position and would read
  // past its end if more variables came back.
  ASSERT_EQ(study.variables.size(), std::size(expected));
  for (std::size_t v = 0; v < study.variables.size(); ++v) {
    SCOPED_TRACE(study.variables[v].item);
    EXPECT_EQ(study.variables[v].timeField, expected[v].field);
    EXPECT_EQ(study.variables[v].entry, expected[v].entry);
    EXPECT_EQ(study.variables[v].drains, expected[v].drains);
  }
  // A time item touches nothing of the deck, which a deck item beside it
  // still varies as before.
  EXPECT_TRUE(study.hasTimeItems());
  EXPECT_TRUE(study.hasDeckItems());
  EXPECT_EQ(study.variables[1].item, "time.layer.12.ch");
  // The problem here is default-built, with no deck read into it, and the time item still passes:
  // the deck check leaves such items to timeItemRefusal.
  EXPECT_EQ(studyItemRefusal(ProblemData{}, study.variables[0]), "");
}

// Each case breaks one rule of the study text alone; no time file is read, so these refusals come
// before any check against its contents.
TEST(StudyTime, RefusesTimeKeysAndItemsThatNameNothing) {
  const std::string noTime = "deck = \"d.dat\"\n[sampling]\nmethod = \"sweep\"\n";
  const std::string cv = "[[variable]]\nitem = \"time.layer.2.cv\"\nvalues = [1]\n";
  // Messages are compared in full, position included. The column points at the offending value: in
  // "at_times = [10, 5]" the 5 that breaks the order is at column 17, while an empty list is
  // reported at its bracket, column 12.
  const struct {
    const char* name;
    std::string text;
    std::string message;
  } cases[] = {
      {"a time item without a time file", noTime + cv,
       "s.toml:5:8: item \"time.layer.2.cv\" varies the time file, but the study names none: "
       "give time = \"FILE\" beside deck (variable.item)"},
      {"at_times without a time file",
       "at_times = [1]\n" + noTime + cv.substr(0, 0) +
           "[[variable]]\nitem = \"area.1.x\"\nvalues = [1]\n",
       "s.toml:1:12: at_times are times of the time file's settlement: give time = \"FILE\" "
       "beside deck (at_times)"},
      {"time not text", "time = 3\n" + noTime + cv,
       "s.toml:1:8: time must name the time file, not the number 3 (time)"},
      {"at_times not above zero", "at_times = [0]\n" + kSweep + cv,
       "s.toml:1:13: each time must be above 0, not 0 (at_times)"},
      {"at_times decrease", "at_times = [10, 5]\n" + kSweep + cv,
       "s.toml:1:17: at_times must increase: 5 follows 10 (at_times)"},
      {"at_times empty", "at_times = []\n" + kSweep + cv,
       "s.toml:1:12: at_times must list at least one time (at_times)"},
      {"an unknown time field", kSweep + "[[variable]]\nitem = \"time.layer.2.kh\"\nvalues = [1]\n",
       "s.toml:6:8: item \"time.layer.2.kh\" is not one a study varies: area.N.loading, area.N.x, "
       "area.N.y, area.N.xlen, area.N.ylen, area.N.slope, pile.N.loading, layer.N.unit_weight, "
       "layer.N.bottom, curve.N.strain_factor, time.layer.N.cv, time.layer.N.ch, "
       "time.layer.N.c_alpha, time.drains.NAME.spacing, time.loading.construction_time, "
       "time.area.K.start or time.area.K.removed (variable.item)"},
      {"construction_time with an entry",
       kSweep + "[[variable]]\nitem = \"time.loading.1.construction_time\"\nvalues = [1]\n",
       "s.toml:6:8: item \"time.loading.1.construction_time\" is not one a study varies: "
       "area.N.loading, area.N.x, area.N.y, area.N.xlen, area.N.ylen, area.N.slope, "
       "pile.N.loading, layer.N.unit_weight, layer.N.bottom, curve.N.strain_factor, "
       "time.layer.N.cv, time.layer.N.ch, time.layer.N.c_alpha, time.drains.NAME.spacing, "
       "time.loading.construction_time, time.area.K.start or time.area.K.removed "
       "(variable.item)"},
      {"a layer for every layer",
       kSweep + "[[variable]]\nitem = \"time.layer.*.cv\"\nvalues = [1]\n",
       "s.toml:6:8: item \"time.layer.*.cv\": the layer number must be a whole number, 1 or more "
       "(a time item varies one layer at a time) (variable.item)"},
      {"drains without a name",
       kSweep + "[[variable]]\nitem = \"time.drains..spacing\"\nvalues = [1]\n",
       "s.toml:6:8: item \"time.drains..spacing\": the drains' NAME is missing (variable.item)"},
      {"varied twice",
       kSweep + "[[variable]]\nitem = \"time.drains.a.spacing\"\nvalues = [1]\n" +
           "[[variable]]\nitem = \"time.drains.b.spacing\"\nvalues = [1]\n" +
           "[[variable]]\nitem = \"time.drains.a.spacing\"\nvalues = [1]\n",
       "s.toml:12:8: time.drains.a.spacing is varied twice: it is already at line 6 "
       "(variable.item)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refusal(c.text), c.message);
  }
  // The same number in a deck table and a time table names two values.
  EXPECT_EQ(refusal(kSweep + "[[variable]]\nitem = \"area.1.loading\"\nvalues = [1]\n" +
                    "[[variable]]\nitem = \"time.area.1.start\"\nvalues = [1]\n" +
                    "[[variable]]\nitem = \"time.area.1.removed\"\nvalues = [1]\n"),
            "");
}

// Covers what the study text alone cannot show: whether the layer, area or drains an item names
// exist in the time file and give the value to be varied.
TEST(StudyTime, ChecksEachItemAgainstTheTimeFile) {
  // Layers are stored from index 0, so layers[1] is [layer.2]. Loads follow the tables present:
  // loads[0] is [area.1] and loads[1] is [area.3], so an area has to be found by its number and
  // not by its position.
  const TimeInput time = parseTimeFile(kTimeFile, "t.toml");
  // One layer with no loading, area or drains tables, for the refusals that kTimeFile cannot
  // provoke because it has drains and a construction time.
  const TimeInput bare = parseTimeFile("[layer.1]\ncv = 1\nbottom = \"drained\"\n", "t.toml");
  // Where each value a study can vary is written: a sample's time file
  // rewrites those tokens.
  const struct {
    // Lines count from 1 within kTimeFile and columns point at the first character of the value:
    // in "cv = 0.5" that is column 6. Editing kTimeFile above a listed key moves these numbers.
    SourcePosition at;
    int line;
    int column;
  } places[] = {
      {time.constructionTimeAt, 2, 21}, {time.layers[1].cvAt, 6, 6},
      {time.layers[1].chAt, 7, 6},      {time.layers[1].cAlphaAt, 8, 11},
      {time.loads[0].startAt, 15, 9},   {time.loads[0].removedAt, 17, 11},
      {time.drains[0].spacingAt, 21, 11},
  };
  for (const auto& place : places) {
    EXPECT_EQ(place.at.line, place.line);
    EXPECT_EQ(place.at.column, place.column);
  }
  EXPECT_EQ(time.layers[2].cAlphaAt.line, 0);  // c_alpha_over_cc is not c_alpha
  // The same item can be refused for different reasons. A missing ch in the full file is explained
  // by radial flow taking cv, but in the bare file by the absence of drains; a missing c_alpha is
  // explained by c_alpha_over_cc only where the layer gives that instead.
  const struct {
    const char* item;
    // Chooses the file to check against: true for the bare one, false for kTimeFile.
    bool bareFile;
    std::string refusal;
  } cases[] = {
      {"time.layer.2.cv", false, ""},
      {"time.layer.3.cv", false, ""},
      {"time.layer.2.ch", false, ""},
      {"time.layer.2.c_alpha", false, ""},
      {"time.drains.east.spacing", false, ""},
      {"time.loading.construction_time", false, ""},
      {"time.area.1.start", false, ""},
      {"time.area.1.removed", false, ""},
      {"time.layer.4.cv", false, "layer 4 is not in the time file (it has 3 [layer.N] tables)"},
      {"time.layer.1.cv", false,
       "layer 1 drains freely in the time file: it has no cv, ch or c_alpha to vary"},
      {"time.layer.3.ch", false,
       "[layer.3] gives no ch (its radial flow takes its cv): write ch in the time file to vary "
       "it"},
      {"time.layer.3.c_alpha", false,
       "[layer.3] gives no c_alpha (it gives c_alpha_over_cc): write c_alpha in the time file "
       "to vary it"},
      {"time.drains.west.spacing", false,
       "the time file has no [drains.west] (it has [drains.east])"},
      {"time.area.2.start", false,
       "area 2 is not timed in the time file: it has no [area.2] table"},
      {"time.area.3.start", false, "[area.3] gives no start: write it in the time file to vary it"},
      {"time.area.3.removed", false,
       "[area.3] is not a surcharge: it gives no removed time to vary"},
      {"time.layer.1.ch", true,
       "the time file has no drains: ch is the coefficient of radial flow to drains"},
      {"time.layer.1.c_alpha", true,
       "[layer.1] gives no c_alpha: write c_alpha in the time file to vary it"},
      {"time.drains.east.spacing", true, "the time file has no [drains.east] (it has no drains)"},
      {"time.loading.construction_time", true,
       "the time file gives no [loading] construction_time: write it there to vary it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const StudyInput study = studyOf({c.item});
    EXPECT_EQ(timeItemRefusal(c.bareFile ? bare : time, study.variables[0]), c.refusal);
  }
}

// First a sample that is accepted and applied, then samples that each break one rule, then a rule
// that spans two tables.
TEST(StudyTime, PutsASamplesValuesIntoTheTimeFileAndRefusesWhatItsRulesRefuse) {
  const TimeInput base = parseTimeFile(kTimeFile, "t.toml");
  const StudyInput study = studyOf({"time.layer.2.cv", "time.layer.2.ch", "time.layer.2.c_alpha",
                                    "time.drains.east.spacing", "time.loading.construction_time",
                                    "time.area.1.start", "time.area.1.removed", "area.1.loading"});
  // In the order of the items above. The last value, 99, belongs to the deck item area.1.loading
  // and must not reach any field of the time file.
  const std::vector<float> values = {0.75f, 2.5f, 0.3f, 2.25f, 40.0f, 5.0f, 150.0f, 99.0f};
  EXPECT_EQ(timeSampleRefusal(base, study, values), "");
  // Applied to a copy, so that base still holds the file's own values for the comparisons below
  // and for the refusal cases.
  TimeInput sample = base;
  applyTimeSampleValues(sample, study, values);
  EXPECT_EQ(sample.layers[1].cv, 0.75f);
  EXPECT_EQ(sample.layers[1].ch, 2.5f);
  EXPECT_EQ(sample.layers[1].cAlpha, 0.3f);
  EXPECT_EQ(sample.drains[0].spacing, 2.25f);
  EXPECT_EQ(sample.constructionTime, 40.0f);
  EXPECT_EQ(sample.loads[0].start, 5.0f);
  EXPECT_EQ(sample.loads[0].removed, 150.0f);
  // Nothing else moves: the deck item and the values the study leaves alone.
  EXPECT_EQ(sample.layers[2].cv, base.layers[2].cv);
  // The ramp keeps its length of 10 when the start moves, so with start 5 it ends at 15, well
  // before the removal at 150.
  EXPECT_EQ(sample.loads[0].duration, base.loads[0].duration);
  EXPECT_EQ(sample.loads[1].start, base.loads[1].start);

  // Each value against the time file's own rule; the cross rules against
  // the sample's other values (area 1 ends its ramp at start + 10).
  const struct {
    // Each row is the accepted sample with one time value changed, so the refusal can only come
    // from that value. In the ramp case the start moves to 145, the ramp then ends at 155, and the
    // unchanged removal at 150 is what the message names.
    const char* name;
    std::vector<float> values;
    std::string refusal;
  } cases[] = {
      {"cv below the least",
       {1e-11f, 2.5f, 0.3f, 2.25f, 40, 5, 150, 1},
       "time.layer.2.cv: cv must be at least 1e-10, not 1e-11"},
      {"ch not a number",
       {0.75f, -1.0f, 0.3f, 2.25f, 40, 5, 150, 1},
       "time.layer.2.ch: ch must be at least 1e-10, not -1"},
      {"c_alpha past 100",
       {0.75f, 2.5f, 101.0f, 2.25f, 40, 5, 150, 1},
       "time.layer.2.c_alpha: c_alpha must be a strain in percent from 0 to 100, not 101"},
      {"a negative start",
       {0.75f, 2.5f, 0.3f, 2.25f, 40, -1, 150, 1},
       "time.area.1.start: start must be 0 or more, not -1"},
      {"spacing at zero",
       {0.75f, 2.5f, 0.3f, 0.0f, 40, 5, 150, 1},
       "time.drains.east.spacing: spacing must be above 0, not 0"},
      // 1.05 x 0.06 = 0.063 is below the drain's 0.066.
      {"drains closer than their own width",
       {0.75f, 2.5f, 0.3f, 0.06f, 40, 5, 150, 1},
       "time.drains.east.spacing: the drains fill their unit cell: its diameter 0.063 (from the "
       "spacing 0.06) is not above the drain's 0.066"},
      {"a removal before its ramp ends",
       {0.75f, 2.5f, 0.3f, 2.25f, 40, 145, 150, 1},
       "removed must be later than the end of the load's own ramp (start + duration = 155), not "
       "150 in [area.1]"},
      {"beyond single precision",
       {0.75f, 2.5f, 0.3f, 2.25f, 40, 5, 1.0f / 0.0f, 1},
       "the value drawn for time.area.1.removed is beyond single precision"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(timeSampleRefusal(base, study, c.values), c.refusal);
  }

  // Two surcharges come off at one time: varying one removal alone parts them.
  const TimeInput two =
      parseTimeFile(kTimeFile + "[area.2]\nduration = 10\nremoved = 200\n", "t.toml");
  // Only area 2's removal varies; area 1 keeps the 200 written in the file. A value of 200
  // therefore agrees with it and is accepted, while 180 would give the file two removal times.
  const StudyInput removal = studyOf({"time.area.2.removed"});
  EXPECT_EQ(timeSampleRefusal(two, removal, std::vector<float>{200.0f}), "");
  EXPECT_EQ(timeSampleRefusal(two, removal, std::vector<float>{180.0f}),
            "a time file takes one removal time: removed = 180 in [area.2], but 200 in an "
            "earlier table");
}

}  // namespace
}  // namespace fsa
