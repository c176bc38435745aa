/*
 * These tests drive prepareStudy with study texts held in memory and real example files on disk.
 * The first follows a good study through to its job: the files read, the parsed deck and time
 * file, the sampling plan and the output stem. The second feeds in studies that name something
 * absent and checks that each ends in a thrown RunEnd whose message points into the study text.
 */
#include "studies/study_job.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "records/run_end.hpp"

namespace fsa {
namespace {

const std::string kExamples = FSA_EXAMPLES;

// Binary mode keeps line endings as they are on disk, so the comparison with the job's bytes is
// exact. A file that cannot be opened gives an empty string.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

/// A study held in memory, named as a file beside the examples' folders.
StudySource studyText(const std::string& text) {
  // The name matters although the text comes from memory: relative paths in the study are resolved
  // against its folder.
  return StudySource{kExamples + "/s.toml", text, std::nullopt};
}

TEST(PrepareStudy, ReadsTheStudyItsDeckProjectAndTimeFileInOrder) {
  const std::string text =
      "deck = \"embankment-us/deck.dat\"\ntime = \"embankment-us/time-drains.toml\"\n"
      "[sampling]\nmethod = \"sweep\"\n\n[[variable]]\nitem = \"time.layer.2.cv\"\n"
      "values = [0.2, 0.3, 0.4]\n";
  StudySource source = studyText(text);
  source.projectFile = kExamples + "/warehouse-us/project.toml";
  const StudyJob job = prepareStudy(source);
  const std::vector<std::string> names = {
      kExamples + "/s.toml", kExamples + "/embankment-us/deck.dat",
      kExamples + "/warehouse-us/project.toml", kExamples + "/embankment-us/time-drains.toml"};
  // Stops the test here on a wrong count, since the loops below index job.read by the positions of
  // names.
  ASSERT_EQ(job.read.size(), names.size());
  for (std::size_t k = 0; k < names.size(); ++k) EXPECT_EQ(job.read[k].name, names[k]) << k;
  EXPECT_EQ(job.read[0].bytes, text);
  for (std::size_t k = 1; k < names.size(); ++k)
    EXPECT_EQ(job.read[k].bytes, fileBytes(names[k])) << names[k];
  EXPECT_TRUE(job.project.has_value());
  ASSERT_TRUE(job.deck.data != nullptr);
  ASSERT_TRUE(job.deck.time.has_value());
  EXPECT_EQ(job.deck.deckText, job.read[1].bytes);
  ASSERT_TRUE(job.plan.has_value());
  EXPECT_EQ(job.plan->sampleCount(), 3u);
  EXPECT_EQ(job.stem, "s");
}

TEST(PrepareStudy, RefusesWhatTheDeckOrTimeFileLacksAtItsPlaceInTheStudy) {
  struct Case {
    std::string text;
    std::string message;  ///< after "FILE:"
  };
  const std::string sweep = "[sampling]\nmethod = \"sweep\"\n\n[[variable]]\n";
  const std::vector<Case> cases = {
      {"deck = \"none.dat\"\n" + sweep + "item = \"layer.1.unit_weight\"\nvalues = [110]\n",
       "1:8: cannot open " + kExamples + "/none.dat: No such file or directory (deck)"},
      {"deck = \"warehouse-us/deck.dat\"\ntime = \"none.toml\"\n" + sweep +
           "item = \"time.layer.2.cv\"\nvalues = [1]\n",
       "2:8: cannot open " + kExamples + "/none.toml: No such file or directory (time)"},
      {"deck = \"warehouse-us/deck.dat\"\n" + sweep + "item = \"area.99.loading\"\nvalues = [1]\n",
       "6:8: area 99 is not in the deck (it has 5 loaded areas) (area.99.loading)"},
      {"deck = \"warehouse-us/deck.dat\"\ntime = \"warehouse-us/time.toml\"\n" + sweep +
           "item = \"time.drains.none.spacing\"\nvalues = [1]\n",
       "7:8: the time file has no [drains.none] (it has no drains) (time.drains.none.spacing)"},
      {"deck = \"warehouse-us/deck.dat\"\npoints = [99]\n" + sweep +
           "item = \"area.1.loading\"\nvalues = [1]\n",
       "2:11: point 99 is not in the deck (no settlement point of its 6 points has that number) "
       "(points)"},
  };
  for (const Case& c : cases) {
    try {
      prepareStudy(studyText(c.text));
      ADD_FAILURE() << "not refused: " << c.message;
    } catch (const RunEnd& end) {
      // The whole message is compared, so a shifted line or column fails too.
      EXPECT_EQ(end.status, kExitRefused);
      EXPECT_EQ(end.message, kExamples + "/s.toml:" + c.message);
    }
  }
}

}  // namespace
}  // namespace fsa
