/*
 * Checks how study files are read: TOML text goes through parseStudyFile, and either the resulting
 * StudyInput is compared field by field or the RunEnd it throws is compared word for word. Tables
 * of BadFile cases go through refusal(), which turns the thrown RunEnd into its message so that
 * accepted and refused texts both compare as plain strings. The shared text constants fix the line
 * numbers in those messages, so adding a line to one of them shifts many expected places. Parsed
 * variables and points are then checked against a deck's tables built in memory, and the last test
 * reads from a temporary folder on disk.
 */
#include "studies/study_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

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
  // Only RunEnd is caught. An exception of another type leaves the helper and fails the calling
  // test, rather than passing for a refusal.
  try {
    parseStudyFile(text, "s.toml");
  } catch (const RunEnd& end) {
    // These checks hold for every refused text, so the case tables need only state the message.
    // They are EXPECT and not ASSERT because the function returns a string, and gtest's fatal
    // assertions compile only in functions returning void.
    EXPECT_EQ(end.status, kExitRefused);
    EXPECT_FALSE(end.awaitsDeckName());
    expectPlaceAsWritten(end, "s.toml");
    return end.message;
  }
  // Reached only when the parse threw nothing. A case that expects a message then fails with ""
  // against it, which shows that the text was accepted.
  return "";
}

// One text holds all four distributions and both kinds of entry, a number and '*'. The positions
// checked below are counted in this text, from 1 for both line and column, so inserting a line or
// changing the indentation moves them.
TEST(StudyFile, ReadsEveryKeyOfARandomStudy) {
  const std::string text =
      "deck = \"../decks/site.dat\"\n"
      "limits = [1, 1.5, 2.25]   # in\n"
      "points = [12, 3, 7]\n"
      "\n"
      "[sampling]\n"
      "method = \"latin-hypercube\"\n"
      "samples = 500\n"
      "seed = 20240611\n"
      "\n"
      "[[variable]]\n"
      "item = \"area.*.loading\"\n"
      "distribution = \"normal\"\n"
      "mean = 2.5\n"
      "sd = 0.25\n"
      "min = 2\n"
      "\n"
      "  [[variable]]\n"
      "  item = \"layer.02.unit_weight\"\n"
      "  distribution = \"lognormal\"\n"
      "  mean = 118\n"
      "  sd = 6\n"
      "  max = 130\n"
      "[[variable]]\n"
      "item = \"area.3.slope\"\n"
      "distribution = \"uniform\"\n"
      "min = -0.1\n"
      "max = 0.1\n"
      "[[variable]]\n"
      "item = \"curve.1.strain_factor\"\n"
      "distribution = \"triangular\"\n"
      "min = 0.8\n"
      "mode = 1\n"
      "max = 1.5\n"
      "[[variable]]\n"
      "distribution = \"normal\"\n"
      "item = \"pile.4.loading\"\n"
      "sd = 10\n"
      "mean = 150\n";
  // The file name is only a label here: nothing has to exist under studies/. Its folder part still
  // matters, because the deck path is built from it.
  const StudyInput study = parseStudyFile(text, "studies/site-study.toml");
  EXPECT_EQ(study.fileName, "studies/site-study.toml");
  EXPECT_EQ(study.deckName, "../decks/site.dat");
  // The study file's folder is put in front of the deck name as written: "studies/" and
  // "../decks/site.dat" are joined without folding the "..".
  EXPECT_EQ(study.deckPath, "studies/../decks/site.dat");
  EXPECT_EQ(study.deckWhere.line, 1);
  // A value's place is where the value starts, not its key. In the first line, deck =
  // "../decks/site.dat", the opening quote is the eighth character.
  EXPECT_EQ(study.deckWhere.column, 8);
  // The three limits are exact in binary, so comparing the floats for equality is sound. The
  // comment after the array in the text must not disturb the reading.
  EXPECT_EQ(study.limits, (std::vector<float>{1.0f, 1.5f, 2.25f}));
  // ASSERT stops the test on a wrong count, because the lines after it index into the vector.
  ASSERT_EQ(study.points.size(), 3u);
  // The points keep the order of the file, 12, 3, 7; they are not sorted.
  EXPECT_EQ(study.points[0].number, 12);
  EXPECT_EQ(study.points[1].number, 3);
  EXPECT_EQ(study.points[2].number, 7);
  EXPECT_EQ(study.points[2].where.line, 3);
  EXPECT_EQ(study.points[2].where.column, 18);
  EXPECT_EQ(study.method, SamplingMethod::latinHypercube);
  EXPECT_EQ(study.sampleCount, 500u);
  EXPECT_EQ(study.seed, 20240611u);

  ASSERT_EQ(study.variables.size(), 5u);
  const StudyVariable& load = study.variables[0];
  EXPECT_EQ(load.item, "area.*.loading");
  EXPECT_EQ(load.table, StudyTable::area);
  // The '*' in area.*.loading becomes the marker kEveryEntry in place of an entry number.
  EXPECT_EQ(load.entry, kEveryEntry);
  EXPECT_EQ(load.field, StudyField::loading);
  EXPECT_EQ(load.distribution, Distribution::normal);
  EXPECT_EQ(load.mean, 2.5f);
  EXPECT_EQ(load.sd, 0.25f);
  // A bound on a normal distribution is optional, so its presence is kept in a flag apart from its
  // value. This variable gives min alone and the next one max alone, which shows that the two
  // flags are set independently.
  EXPECT_TRUE(load.hasMin);
  EXPECT_EQ(load.min, 2.0f);
  EXPECT_FALSE(load.hasMax);
  // The values list belongs to a sweep and stays empty for a variable drawn from a distribution.
  EXPECT_TRUE(load.values.empty());
  EXPECT_EQ(load.where.line, 11);
  EXPECT_EQ(load.where.column, 8);

  const StudyVariable& weight = study.variables[1];
  EXPECT_EQ(weight.item, "layer.2.unit_weight");  // the leading zero dropped
  EXPECT_EQ(weight.table, StudyTable::layer);
  // The entry is the number 2 although the file has "02". Since the item text is rewritten to
  // match, two spellings of one item can be recognised as the same.
  EXPECT_EQ(weight.entry, 2);
  EXPECT_EQ(weight.field, StudyField::unitWeight);
  EXPECT_EQ(weight.distribution, Distribution::lognormal);
  EXPECT_EQ(weight.mean, 118.0f);
  EXPECT_EQ(weight.sd, 6.0f);
  EXPECT_FALSE(weight.hasMin);
  EXPECT_TRUE(weight.hasMax);
  EXPECT_EQ(weight.max, 130.0f);
  EXPECT_EQ(weight.where.line, 18);
  // The indented item line starts its value two columns further on, at 10 instead of 8, so leading
  // blanks count towards the column.
  EXPECT_EQ(weight.where.column, 10);

  const StudyVariable& slope = study.variables[2];
  EXPECT_EQ(slope.item, "area.3.slope");
  EXPECT_EQ(slope.field, StudyField::slope);
  EXPECT_EQ(slope.distribution, Distribution::uniform);
  // 0.1 has no exact binary form, and its float and double values differ. Without the cast the
  // float would be widened and compared with the double -0.1, and the check would fail.
  EXPECT_EQ(slope.min, static_cast<float>(-0.1));
  EXPECT_EQ(slope.max, static_cast<float>(0.1));

  const StudyVariable& strain = study.variables[3];
  EXPECT_EQ(strain.item, "curve.1.strain_factor");
  EXPECT_EQ(strain.table, StudyTable::curve);
  EXPECT_EQ(strain.field, StudyField::strainFactor);
  EXPECT_EQ(strain.distribution, Distribution::triangular);
  EXPECT_EQ(strain.min, static_cast<float>(0.8));
  EXPECT_EQ(strain.mode, 1.0f);
  EXPECT_EQ(strain.max, 1.5f);

  const StudyVariable& pile = study.variables[4];
  EXPECT_EQ(pile.item, "pile.4.loading");
  EXPECT_EQ(pile.table, StudyTable::pile);
  EXPECT_EQ(pile.entry, 4);
  EXPECT_EQ(pile.mean, 150.0f);
  EXPECT_EQ(pile.sd, 10.0f);
  EXPECT_EQ(pile.where.line, 36);
}

// Covers what a study may leave out (limits, points and seed), the count a sweep works out for
// itself, and the largest counts that are still accepted.
TEST(StudyFile, ReadsASweepWithItsCountAndDefaults) {
  const std::string text =
      "deck = \"site.dat\"\n"
      "[sampling]\n"
      "method = \"sweep\"\n"
      "[[variable]]\n"
      "item = \"area.2.xlen\"\n"
      "values = [20, 25, 30.5]\n"
      "[[variable]]\n"
      "item = \"layer.1.bottom\"\n"
      "values = [-4, 6]\n"
      "[[variable]]\n"
      "item = \"area.2.x\"\n"
      "values = [0.1]\n";
  const StudyInput study = parseStudyFile(text, "sweep.toml");
  EXPECT_EQ(study.deckPath, "site.dat");  // the study file's folder is the current one
  EXPECT_TRUE(study.limits.empty());
  EXPECT_TRUE(study.points.empty());
  EXPECT_EQ(study.method, SamplingMethod::sweep);
  // A sweep runs every combination of its values, so the count is the product of the list lengths:
  // 3 * 2 * 1 = 6.
  EXPECT_EQ(study.sampleCount, 6u);
  // The default seed is filled in even for a sweep, which may not give one and draws nothing.
  EXPECT_EQ(study.seed, 1u);
  ASSERT_EQ(study.variables.size(), 3u);
  EXPECT_EQ(study.variables[0].values, (std::vector<float>{20.0f, 25.0f, 30.5f}));
  // Negative values are accepted at this stage, and the list need not start above zero.
  EXPECT_EQ(study.variables[1].values, (std::vector<float>{-4.0f, 6.0f}));
  EXPECT_EQ(study.variables[1].field, StudyField::bottom);
  EXPECT_EQ(study.variables[2].values, (std::vector<float>{static_cast<float>(0.1)}));
  EXPECT_EQ(study.variables[2].field, StudyField::x);

  // An area's other fields, monte-carlo with its default seed, and a sweep of
  // exactly the largest count.
  const StudyInput random = parseStudyFile(
      "deck = \"/abs/site.dat\"\n[sampling]\nmethod = \"monte-carlo\"\nsamples = 1000000\n"
      "[[variable]]\nitem = \"area.1.y\"\ndistribution = \"uniform\"\nmin = 0\nmax = 1\n"
      "[[variable]]\nitem = \"area.1.ylen\"\ndistribution = \"uniform\"\nmin = 0\nmax = 1\n",
      "dir/r.toml");
  // An absolute deck name is used as it stands; the study file's folder "dir" is not put in front
  // of it.
  EXPECT_EQ(random.deckPath, "/abs/site.dat");
  EXPECT_EQ(random.method, SamplingMethod::monteCarlo);
  // The text asks for 1000000 samples, which is the limit itself and still allowed. The case with
  // 1000001 in the refusal table covers the other side of it.
  EXPECT_EQ(random.sampleCount, kMaxRandomSamples);
  EXPECT_EQ(random.seed, 1u);
  EXPECT_EQ(random.variables[0].field, StudyField::y);
  EXPECT_EQ(random.variables[1].field, StudyField::ylen);

  // Builds the array text "[1, 2, ..., 100]" with its closing bracket and line end, so that it can
  // be appended straight after "values = ".
  std::string hundred = "[";
  for (int k = 1; k <= 100; ++k) hundred += std::to_string(k) + (k < 100 ? ", " : "]\n");
  const std::string sweep3 = "deck = \"d.dat\"\n[sampling]\nmethod = \"sweep\"\n";
  // The lists of 100, 100 and 10 values multiply to 100 * 100 * 10 = 100000, exactly the sweep
  // limit. The last list must stay at ten values for the product to land on it.
  std::string largest = sweep3;
  for (const char* item : {"area.1.x", "area.1.y", "area.1.xlen"}) {
    largest += std::string("[[variable]]\nitem = \"") + item + "\"\nvalues = " +
               (std::string(item) == "area.1.xlen" ? "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]\n" : hundred);
  }
  EXPECT_EQ(parseStudyFile(largest, "s.toml").sampleCount, kMaxSweepSamples);
  EXPECT_EQ(refusal(largest + "[[variable]]\nitem = \"area.1.ylen\"\nvalues = [1, 2]\n"),
            "s.toml:15:10: the sweep would run more than 100000 samples (the product of the value "
            "counts) (variable.values)");
}

// One text and the exact message it must be refused with. A message placed in the file reads as
// name:line:column, the explanation, and the dotted key in brackets.
struct BadFile {
  // Shown by SCOPED_TRACE when the case fails. It plays no part in the check, so a name may occur
  // twice in a table, as "no samples" does.
  const char* name;
  std::string text;
  std::string message;
};

const std::string kMcHead = "deck = \"d.dat\"\n[sampling]\nmethod = \"monte-carlo\"\n";
const std::string kMc = kMcHead + "samples = 10\n";
const std::string kSweep = "deck = \"d.dat\"\n[sampling]\nmethod = \"sweep\"\n";
const std::string kNormal = "[[variable]]\nitem = \"area.1.loading\"\ndistribution = \"normal\"\n";
const std::string kGood = kNormal + "mean = 1\nsd = 0.1\n";

// Many of these texts have more than one thing wrong, and the expected message settles which is
// told. For example, an unknown item field is reported although the same table also lacks its
// distribution: bad values come before missing keys, and among bad values the first in the file
// wins.
TEST(StudyFile, RefusesEachBadFileWithItsFirstError) {
  const BadFile cases[] = {
      // The top level.
      {"syntax", "deck = \n",
       "s.toml:1:8: Error while parsing key-value pair: expected value, saw '\\n'"},
      {"deck not text", "deck = 3\n[sampling]\nmethod = \"sweep\"\n",
       "s.toml:1:8: deck must name the deck file, not the number 3 (deck)"},
      {"deck empty", "deck = \"\"\n" + kMc.substr(15) + kGood,
       "s.toml:1:8: deck must name the deck file, not the string \"\" (deck)"},
      // A name ends at its NUL: the deck run would not be the one named.
      {"deck with a NUL", "deck = \"d.dat\\u0000/../../etc/passwd\"\n" + kMc.substr(15) + kGood,
       "s.toml:1:8: deck must name the deck file; a file name holds no NUL character (\\u0000) "
       "(deck)"},
      {"unknown top key", "dek = \"d.dat\"\n" + kMc + kGood,
       "s.toml:1:1: unknown key 'dek': did you mean deck? (dek)"},
      {"unknown top key, nothing near", "deck_file = \"d.dat\"\n" + kMc + kGood,
       "s.toml:1:1: unknown key 'deck_file': a study file holds deck, time, at_times, limits, "
       "points, [sampling] and [[variable]] (deck_file)"},
      {"limit not a number", "limits = [1, \"2\"]\n" + kMc + kGood,
       "s.toml:1:14: each limit must be a number, not the string \"2\" (limits)"},
      {"limit not above zero", "limits = [0.5, -1]\n" + kMc + kGood,
       "s.toml:1:16: each limit must be above 0, not -1 (limits)"},
      {"limits decrease", "limits = [2, 1]\n" + kMc + kGood,
       "s.toml:1:14: limits must increase: 1 follows 2 (limits)"},
      {"limit infinite", "limits = [1, inf]\n" + kMc + kGood,
       "s.toml:1:14: each limit must be a finite number, not inf (limits)"},
      {"more limits than a picture marks",
       "limits = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]\n" + kMc + kGood,
       "s.toml:1:35: limits holds at most 8 settlements, each marked and labelled on every "
       "histogram and design chart, not 10 (limits)"},
      {"limits not an array", "limits = 2\n" + kMc + kGood,
       "s.toml:1:10: limits must be an array of settlements, not the number 2 (limits)"},
      {"point not whole", "points = [1, 2.5]\n" + kMc + kGood,
       "s.toml:1:14: each point must be a point number of the deck, not the number 2.5 (points)"},
      {"point twice", "points = [3, 4, 3]\n" + kMc + kGood,
       "s.toml:1:17: point 3 is listed twice (points)"},
      {"sampling not a table", "deck = \"d.dat\"\nsampling = 5\n" + kGood,
       "s.toml:2:12: sampling must be a table, not the number 5 (sampling)"},
      {"variable not tables", "deck = \"d.dat\"\nvariable = 3\n" + kMc.substr(15),
       "s.toml:2:12: variable must be tables [[variable]], not the number 3 (variable)"},

      // [sampling]
      {"unknown method", "deck = \"d.dat\"\n[sampling]\nmethod = \"grid\"\n" + kGood,
       "s.toml:3:10: method must be \"sweep\", \"monte-carlo\" or \"latin-hypercube\", not the "
       "string \"grid\" (sampling.method)"},
      {"no samples", kMcHead + "samples = 0\n" + kGood,
       "s.toml:4:11: samples must be a whole number from 1 to 1000000, not the number 0 "
       "(sampling.samples)"},
      {"too many samples", kMcHead + "samples = 1000001\n" + kGood,
       "s.toml:4:11: samples must be a whole number from 1 to 1000000, not the number 1000001 "
       "(sampling.samples)"},
      {"samples a float", kMcHead + "samples = 10.0\n" + kGood,
       "s.toml:4:11: samples must be a whole number from 1 to 1000000, not the number 10 "
       "(sampling.samples)"},
      {"negative seed", kMc + "seed = -1\n" + kGood,
       "s.toml:5:8: seed must be a whole number, 0 or more, not the number -1 (sampling.seed)"},
      {"sweep with samples",
       kSweep + "samples = 4\n[[variable]]\nitem = \"area.1.x\"\nvalues = [1]\n",
       "s.toml:4:1: a sweep takes no samples: it runs every combination of the values, one "
       "sample each (sampling.samples)"},
      {"sweep with seed", kSweep + "seed = 4\n[[variable]]\nitem = \"area.1.x\"\nvalues = [1]\n",
       "s.toml:4:1: a sweep takes no seed: it draws nothing at random (sampling.seed)"},
      {"unknown sampling key", kMc + "sample = 3\n" + kGood,
       "s.toml:5:1: unknown key 'sample': did you mean samples? (sampling.sample)"},
      {"unknown sampling key, nothing near", kMc + "draws = 3\n" + kGood,
       "s.toml:5:1: unknown key 'draws': [sampling] holds method, samples and seed "
       "(sampling.draws)"},

      // [[variable]]: the item.
      {"item not text",
       kMc + "[[variable]]\nitem = 3\ndistribution = \"normal\"\nmean = 1\nsd = 1\n",
       "s.toml:6:8: item must be a text such as \"area.1.loading\", not the number 3 "
       "(variable.item)"},
      {"unknown field", kMc + "[[variable]]\nitem = \"area.1.load\"\n",
       "s.toml:6:8: item \"area.1.load\" is not one a study varies: area.N.loading, area.N.x, "
       "area.N.y, area.N.xlen, area.N.ylen, area.N.slope, pile.N.loading, layer.N.unit_weight, "
       "layer.N.bottom, curve.N.strain_factor, time.layer.N.cv, time.layer.N.ch, "
       "time.layer.N.c_alpha, time.drains.NAME.spacing, time.loading.construction_time, "
       "time.area.K.start or time.area.K.removed (variable.item)"},
      {"field of another table", kMc + "[[variable]]\nitem = \"pile.1.xlen\"\n",
       "s.toml:6:8: item \"pile.1.xlen\" is not one a study varies: area.N.loading, area.N.x, "
       "area.N.y, area.N.xlen, area.N.ylen, area.N.slope, pile.N.loading, layer.N.unit_weight, "
       "layer.N.bottom, curve.N.strain_factor, time.layer.N.cv, time.layer.N.ch, "
       "time.layer.N.c_alpha, time.drains.NAME.spacing, time.loading.construction_time, "
       "time.area.K.start or time.area.K.removed (variable.item)"},
      {"no entry part", kMc + "[[variable]]\nitem = \"layer.bottom\"\n",
       "s.toml:6:8: item \"layer.bottom\" is not one a study varies: area.N.loading, area.N.x, "
       "area.N.y, area.N.xlen, area.N.ylen, area.N.slope, pile.N.loading, layer.N.unit_weight, "
       "layer.N.bottom, curve.N.strain_factor, time.layer.N.cv, time.layer.N.ch, "
       "time.layer.N.c_alpha, time.drains.NAME.spacing, time.loading.construction_time, "
       "time.area.K.start or time.area.K.removed (variable.item)"},
      {"entry zero", kMc + "[[variable]]\nitem = \"area.0.loading\"\n",
       "s.toml:6:8: item \"area.0.loading\": the area number must be a whole number, 1 or more, "
       "or '*' for every area (variable.item)"},
      {"entry signed", kMc + "[[variable]]\nitem = \"curve.+2.strain_factor\"\n",
       "s.toml:6:8: item \"curve.+2.strain_factor\": the curve number must be a whole number, 1 "
       "or more, or '*' for every curve (variable.item)"},
      {"entry beyond int", kMc + "[[variable]]\nitem = \"layer.99999999999.bottom\"\n",
       "s.toml:6:8: item \"layer.99999999999.bottom\": the layer number must be a whole number, "
       "1 or more (variable.item)"},
      {"every area's x", kMc + "[[variable]]\nitem = \"area.*.x\"\n",
       "s.toml:6:8: item \"area.*.x\": '*' (every entry alike) is allowed for loading, "
       "unit_weight and strain_factor only (variable.item)"},
      {"every layer's bottom", kMc + "[[variable]]\nitem = \"layer.*.bottom\"\n",
       "s.toml:6:8: item \"layer.*.bottom\": '*' (every entry alike) is allowed for loading, "
       "unit_weight and strain_factor only (variable.item)"},
      {"item twice",
       kMc + kGood +
           "[[variable]]\nitem = \"area.01.loading\"\n"
           "distribution = \"normal\"\nmean = 1\nsd = 1\n",
       "s.toml:11:8: area.1.loading is varied twice: it is already at line 6 (variable.item)"},
      {"entry and every entry",
       kMc + "[[variable]]\nitem = \"pile.*.loading\"\ndistribution = \"normal\"\nmean = 1\nsd = "
             "1\n[[variable]]\nitem = \"pile.2.loading\"\ndistribution = \"normal\"\nmean = "
             "1\nsd = 1\n",
       "s.toml:11:8: pile.2.loading and pile.*.loading (line 6) both vary the same entry "
       "(variable.item)"},
      {"unknown variable key", kMc + kGood + "means = 1\n",
       "s.toml:10:1: unknown key 'means': did you mean mean? (variable.means)"},
      {"unknown variable key, nothing near", kMc + kGood + "spread = 1\n",
       "s.toml:10:1: unknown key 'spread': a [[variable]] holds item, then values (a sweep) or "
       "distribution, mean, sd, min, mode and max (variable.spread)"},

      // The keys of the method.
      {"values in a random study", kMc + kGood + "values = [1]\n",
       "s.toml:10:1: values belong to a sweep: a monte-carlo variable takes a distribution "
       "(variable.values)"},
      {"distribution in a sweep",
       kSweep + "[[variable]]\nitem = \"area.1.x\"\nvalues = [1]\ndistribution = \"normal\"\n",
       "s.toml:7:1: a sweep variable takes no distribution: it takes values "
       "(variable.distribution)"},
      {"mean in a sweep", kSweep + "[[variable]]\nitem = \"area.1.x\"\nvalues = [1]\nmean = 1\n",
       "s.toml:7:1: a sweep variable takes no mean: it takes values (variable.mean)"},
      {"values empty", kSweep + "[[variable]]\nitem = \"area.1.x\"\nvalues = []\n",
       "s.toml:6:10: values must list at least one value (variable.values)"},
      {"value not finite", kSweep + "[[variable]]\nitem = \"area.1.x\"\nvalues = [1, nan]\n",
       "s.toml:6:14: each value must be a finite number, not nan (variable.values)"},
      {"value beyond a real", kSweep + "[[variable]]\nitem = \"area.1.x\"\nvalues = [1e39]\n",
       "s.toml:6:11: each value must be within the range of a real (about 3.4e38), not 1e+39 "
       "(variable.values)"},
      {"values not an array", kSweep + "[[variable]]\nitem = \"area.1.x\"\nvalues = 5\n",
       "s.toml:6:10: values must be an array of numbers, not the number 5 (variable.values)"},

      // The distributions.
      {"unknown distribution",
       kMc + "[[variable]]\nitem = \"area.1.x\"\ndistribution = \"gumbel\"\nmean = 1\n",
       "s.toml:7:16: distribution must be \"normal\", \"lognormal\", \"uniform\" or "
       "\"triangular\", not the string \"gumbel\" (variable.distribution)"},
      {"mode of a normal", kMc + kGood + "mode = 1\n",
       "s.toml:10:1: a normal distribution takes no mode: it takes mean, sd and optionally min "
       "and max (variable.mode)"},
      {"mean of a uniform",
       kMc + "[[variable]]\nitem = \"area.1.x\"\ndistribution = \"uniform\"\nmin = 0\nmax = "
             "1\nmean = 0.5\n",
       "s.toml:10:1: a uniform distribution takes no mean: it takes min and max (variable.mean)"},
      {"sd of a triangular",
       kMc + "[[variable]]\nitem = \"area.1.x\"\ndistribution = \"triangular\"\nsd = 1\n",
       "s.toml:8:1: a triangular distribution takes no sd: it takes min, mode and max "
       "(variable.sd)"},
      {"mean not a number", kMc + kNormal + "mean = \"1\"\nsd = 1\n",
       "s.toml:8:8: mean must be a number, not the string \"1\" (variable.mean)"},
      {"sd zero", kMc + kNormal + "mean = 1\nsd = 0\n",
       "s.toml:9:6: sd must be above 0, not 0 (variable.sd)"},
      {"lognormal mean negative",
       kMc + "[[variable]]\nitem = \"area.1.loading\"\ndistribution = \"lognormal\"\nmean = "
             "-1\nsd = 1\n",
       "s.toml:8:8: mean must be above 0 for a lognormal distribution, not -1 (variable.mean)"},
      {"truncation empty", kMc + kGood + "min = 5\nmax = 5\n",
       "s.toml:11:7: max must be above min (5), not 5 (variable.max)"},
      {"uniform reversed",
       kMc + "[[variable]]\nitem = \"area.1.x\"\ndistribution = \"uniform\"\nmin = 2\nmax = 1\n",
       "s.toml:9:7: max must be above min (2), not 1 (variable.max)"},
      {"triangular mode outside",
       kMc + "[[variable]]\nitem = \"area.1.x\"\ndistribution = \"triangular\"\nmin = 1\nmode = "
             "3\nmax = 2\n",
       "s.toml:9:8: mode must lie between min and max (1 to 2), not 3 (variable.mode)"},
      {"truncation far in the tail", kMc + kNormal + "mean = 0\nsd = 1\nmin = 5\n",
       "s.toml:10:7: min and max keep less than a millionth of the normal distribution: every "
       "value would fall on a bound (variable.min)"},
      {"lognormal below zero",
       kMc + "[[variable]]\nitem = \"area.1.loading\"\ndistribution = \"lognormal\"\nmean = "
             "1\nsd = 1\nmin = -2\nmax = 0\n",
       "s.toml:11:7: min and max keep less than a millionth of the lognormal distribution: "
       "every value would fall on a bound (variable.max)"},

      // Missing keys, each at its table's header.
      {"no deck", kMc.substr(15) + kGood,
       "s.toml:1:1: deck is missing: the study varies the deck it names (deck)"},
      {"no sampling", "deck = \"d.dat\"\n" + kGood,
       "s.toml:1:1: [sampling] is missing: it gives the method and the sample count (sampling)"},
      {"no method", "deck = \"d.dat\"\n  [sampling]\nsamples = 3\n" + kGood,
       "s.toml:2:3: [sampling] needs method: \"sweep\", \"monte-carlo\" or \"latin-hypercube\" "
       "(sampling.method)"},
      {"no samples", "deck = \"d.dat\"\n[sampling]\nmethod = \"latin-hypercube\"\n" + kGood,
       "s.toml:2:1: a latin-hypercube study needs samples: the number of samples to run "
       "(sampling.samples)"},
      {"no variable", kMc,
       "s.toml:1:1: [[variable]] is missing: a study varies at least one item of the deck "
       "(variable)"},
      {"no item", kMc + "[[variable]]\ndistribution = \"normal\"\nmean = 1\nsd = 1\n",
       "s.toml:5:1: [[variable]] needs item: what in the deck it varies (variable.item)"},
      {"no values", kSweep + "[[variable]]\nitem = \"area.1.x\"\n",
       "s.toml:4:1: a sweep variable needs values: the values to take in turn (variable.values)"},
      {"no distribution", kMc + "[[variable]]\nitem = \"area.1.x\"\n",
       "s.toml:5:1: a monte-carlo variable needs distribution: \"normal\", \"lognormal\", "
       "\"uniform\" or \"triangular\" (variable.distribution)"},
      {"no sd", kMc + kNormal + "mean = 1\n",
       "s.toml:5:1: a normal distribution needs sd (variable.sd)"},
      {"no mode",
       kMc + "[[variable]]\nitem = \"area.1.x\"\ndistribution = \"triangular\"\nmin = 0\nmax = 1\n",
       "s.toml:5:1: a triangular distribution needs mode (variable.mode)"},

      // The order: the first in the file, bad values before missing keys.
      {"first in file order, not in key order",
       "points = [0.5]\ndeck = 3\n" + kMc.substr(15) + kGood,
       "s.toml:1:11: each point must be a point number of the deck, not the number 0.5 (points)"},
      {"bad value before an earlier missing key",
       kMc + "[[variable]]\ndistribution = \"normal\"\nmean = 1\nsd = 1\n" + kNormal +
           "mean = 1\nsd = -1\n",
       "s.toml:13:6: sd must be above 0, not -1 (variable.sd)"},
      {"variable before a later bad method",
       "deck = \"d.dat\"\n" + kNormal + "mean = 1\nsd = true\n[sampling]\nmethod = 3\n",
       "s.toml:6:6: sd must be a number, not true (variable.sd)"},
  };
  // The cases share no state: each text is parsed from scratch. The check does not stop the loop,
  // so one run shows all the messages that differ.
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.name);
    // The whole message is compared, including place and key, so any rewording in the parser has
    // to be repeated in the table.
    EXPECT_EQ(refusal(bad.text), bad.message);
  }
}

// Covers slips for which a plain syntax or unknown-key message would help little; here the message
// names the correct form or the table where a key belongs.
TEST(StudyFile, NamesTheCommonSlipsInTheEngineersWords) {
  // The two comma cases point at the comma, not at the start of the number: in samples = 2,000 the
  // digit 2 is at column 11 and the comma at 12. Three digits after the comma are read as
  // thousands in 2,000, and the single digit in 1,5 as a decimal. Rows of numbers alone do not
  // make a text an input deck: the second case starts with a deck key and gets the ordinary syntax
  // error at its own line.
  const BadFile cases[] = {
      // An input deck given in place of the study file.
      {"an input deck",
       "RAFT ON CLAY\nS.I. UNITS\n2\n2 1 1 1\n1 4.0 19.0 1 1.0\n2 9.3 18.0 1 1.0\n1 0\n",
       "s.toml:1:1: s.toml looks like an input deck; fsa study takes a study file (see "
       "docs/studies.md)"},
      {"a study file with a slip is no deck", "deck = \"d.dat\"\n1 2 3\n4 5 6\n7 8 9\n",
       "s.toml:2:3: Error while parsing key-value pair: expected '=', saw '2'"},
      // A comma between digits.
      {"thousands separator", kMcHead + "samples = 2,000\n" + kGood,
       "s.toml:4:12: 2,000 has a thousands separator, which TOML does not take; write 2000 or "
       "2_000 (sampling.samples)"},
      {"decimal comma", kMc + kNormal + "mean = 1,5\nsd = 0.1\n",
       "s.toml:8:9: 1,5 has a decimal comma, which TOML does not take; write 1.5 "
       "(variable.mean)"},
      // A key of the file in the wrong table, and near misses of tables.
      {"samples at the top", "samples = 10\n" + kMc + kGood,
       "s.toml:1:1: samples belongs in [sampling] (samples)"},
      {"seed in a variable", kMc + kGood + "seed = 3\n",
       "s.toml:10:1: seed belongs in [sampling] (variable.seed)"},
      {"deck in [sampling]", "[sampling]\ndeck = \"d.dat\"\nmethod = \"sweep\"\n",
       "s.toml:2:1: deck belongs at the top of the file, before any table (sampling.deck)"},
      {"a table near [sampling]", "deck = \"d.dat\"\n[sampeling]\nmethod = \"sweep\"\n" + kGood,
       "s.toml:2:2: unknown key 'sampeling': did you mean [sampling]? (sampeling)"},
      {"tables near [[variable]]", kMc + "[[variables]]\nitem = \"area.1.x\"\n",
       "s.toml:5:3: unknown key 'variables': did you mean [[variable]]? (variables)"},
      // Tables and keys given twice, printed as written.
      {"a table twice", kMc + "[sampling]\n" + kGood,
       "s.toml:5:1: [sampling] is given twice; give each table once, with all its keys "
       "(sampling)"},
      {"a key twice", kMcHead + "samples = 1\nsamples = 2\n" + kGood,
       "s.toml:5:1: samples is given twice in its table; give each key once (sampling.samples)"},
      {"a table after tables of its name", kMc + kGood + "[variable]\n",
       "s.toml:10:1: [variable] follows [[variable]] tables of that name; head each one "
       "[[variable]] (variable)"},
  };
  // Goes through the same helper as the larger table, so the exit status and the place are checked
  // for these messages as well.
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.name);
    EXPECT_EQ(refusal(bad.text), bad.message);
  }
}

// A small deck's tables as the deck reader leaves them: two areas (a
// rectangle and a circle), one pile, three layers, two curves, points 10
// and 20.
ProblemData smallDeck() {
  // The entries of the tables are filled from index 1, matching the numbers used in items: area.1
  // is areas[1].
  ProblemData data;
  data.control.areaCount = 2;
  data.areas[1].shape = 1;
  data.areas[2].shape = 2;
  data.pileFoundation.pileCount = 1;
  // The entry after the two loaded areas is filled while areaCount stays at 2. An item
  // area.3.loading must therefore be refused by the count, although there is an entry at index 3.
  data.areas[3].shape = 3;
  data.control.layerCount = 3;
  data.control.curveCount = 2;
  data.control.pointCount = 2;
  // The point numbers differ from their indices on purpose of the check below: a lookup by index
  // and a lookup by number give different answers for 2 and for 20.
  data.points[1].pointNo = 10;
  data.points[2].pointNo = 20;
  return data;
}

// Gets a variable by parsing a small sweep file, so the deck checks see the same table, entry and
// field as in a real study. A sweep with the single value 1 is valid whichever item is named. An
// item the parser itself refuses throws RunEnd here, so only well-formed items can be used.
StudyVariable variableOf(const std::string& item) {
  const StudyInput study =
      parseStudyFile(kSweep + "[[variable]]\nitem = \"" + item + "\"\nvalues = [1]\n", "s.toml");
  // Returned by value because the study it comes from ends with this function.
  return study.variables.at(0);
}

// The parser cannot know which entries a deck has, so these refusals come from a second check that
// takes the deck's tables. They carry no file name or place, only the reason.
TEST(StudyFile, ChecksItsItemsAndPointsAgainstTheDeck) {
  const ProblemData data = smallDeck();
  // An empty refusal means that the item may be varied. The numbers sit at the edges of the small
  // deck: layer 3 is the last one accepted and layer 4 the first refused. Area 2 is the circle,
  // which takes xlen but neither ylen nor slope.
  const struct {
    const char* item;
    std::string refusal;
  } cases[] = {
      {"area.2.loading", ""},
      {"area.*.loading", ""},
      {"area.2.xlen", ""},  // a circle's diameter
      {"area.1.ylen", ""},
      {"area.3.loading", "area 3 is not in the deck (it has 2 loaded areas)"},
      {"area.2.ylen", "ylen does not apply to circle 2: a circle has its diameter as xlen"},
      {"area.2.slope", "slope does not apply to circle 2: a circle has its diameter as xlen"},
      {"pile.1.loading", ""},
      {"pile.2.loading", "pile 2 is not in the deck (it has 1 pile)"},
      {"layer.3.bottom", ""},
      {"layer.4.unit_weight", "layer 4 is not in the deck (it has 3 soil layers)"},
      {"curve.2.strain_factor", ""},
      {"curve.3.strain_factor", "curve 3 is not in the deck (it has 2 compressibility curves)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(studyItemRefusal(data, variableOf(c.item)), c.refusal);
  }

  // Only the layer, curve and point counts are set, so the deck has no areas and no piles. With
  // '*' there is no entry number to name, and the refusal speaks of the empty table instead.
  ProblemData bare;
  bare.control.layerCount = 1;
  bare.control.curveCount = 1;
  bare.control.pointCount = 1;
  bare.points[1].pointNo = 1;
  EXPECT_EQ(studyItemRefusal(bare, variableOf("area.*.loading")), "the deck has no loaded areas");
  EXPECT_EQ(studyItemRefusal(bare, variableOf("pile.*.loading")), "the deck has no piles");
  // With a count of one the message says "1 soil layer", where the small deck gives "3 soil
  // layers".
  EXPECT_EQ(studyItemRefusal(bare, variableOf("layer.2.bottom")),
            "layer 2 is not in the deck (it has 1 soil layer)");

  // The place is left empty because these checks concern the number alone. 20 is accepted as a
  // point number although the deck has just two points.
  EXPECT_EQ(studyPointRefusal(data, StudyPoint{20, {}}), "");
  // points[2] exists, but its number is 20, so point 2 is refused: the number given in the deck
  // counts, not the position in the table.
  EXPECT_EQ(studyPointRefusal(data, StudyPoint{2, {}}),
            "point 2 is not in the deck (no settlement point of its 2 points has that number)");
}

// Gives each test that uses it an empty folder of its own on disk. gtest calls SetUp before the
// test body and TearDown after it, also when a check in the body has failed, so the folder does
// not outlast the test.
class StudyFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders,
    // which matters because TearDown deletes the whole folder.
    folder = std::filesystem::temp_directory_path() /
             ("fsa-study-file-test-" + std::to_string(::getpid()));
    // Does not fail if the folder is already there, for instance after a run with the same process
    // id that was cut short.
    std::filesystem::create_directories(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

// The deck d.dat is not created in the folder, and the read still succeeds: reading a study works
// out the deck's path without needing the deck itself.
TEST_F(StudyFileOnDisk, ReadsAFileAndNamesOneItCannotOpen) {
  const std::string name = (folder / "study.toml").string();
  // The stream is a temporary, destroyed at the end of this statement, which writes out its buffer
  // and closes the file. A named stream would still be open at the read below, and the text might
  // not be on disk yet.
  std::ofstream(name) << kSweep << "[[variable]]\nitem = \"area.1.x\"\nvalues = [1, 2]\n";
  const StudyInput study = readStudyFile(name);
  // The relative deck name is resolved against the study file's folder, not the folder the test
  // runs in.
  EXPECT_EQ(study.deckPath, (folder / "d.dat").string());
  EXPECT_EQ(study.sampleCount, 2u);

  const std::string absent = (folder / "absent.toml").string();
  try {
    readStudyFile(absent);
    // Reached only if nothing was thrown. Without it the test would pass silently when the absent
    // file is accepted.
    ADD_FAILURE() << "an absent file was read";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    // There is no line or column, since no text was read. The reason after the path is the
    // system's own wording for a missing file.
    EXPECT_EQ(end.message, "cannot open " + absent + ": No such file or directory");
  }
  try {
    // A folder exists, so a check for existence alone would let it through. On Linux a plain
    // read-only open of a folder succeeds as well and the error comes only on reading, yet the
    // message must still say that it cannot be opened and why.
    readStudyFile(folder.string());
    ADD_FAILURE() << "a folder was read";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.message, "cannot open " + folder.string() + ": Is a directory");
  }
}

}  // namespace
}  // namespace fsa
