// The step after the deck run: the settlement with time and the project's
// structures, formed once. What the outputs make of them is what they make
// of the files themselves, and a file that does not fit the deck is
// refused before anything is made, the project file's fault first.
#include "exports/extra_results.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exports/results_csv.hpp"
#include "exports/results_json.hpp"
#include "exports/settled_run.hpp"
#include "project/project_file.hpp"
#include "records/run_end.hpp"
#include "time/time_file.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::settledRun;

const fs::path kWarehouse = fs::path(FSA_EXAMPLES) / "warehouse-us";

TEST(ExtraResults, TheOutputsOfTheFormedResultsAreThoseOfTheFiles) {
  const auto run = settledRun(kWarehouse / "deck.dat");
  ASSERT_TRUE(run);
  const ProblemData& data = *run->data;
  const TimeInput time = readTimeFile((kWarehouse / "time.toml").string());
  const ProjectInput project = readProjectFile((kWarehouse / "project.toml").string());
  ASSERT_FALSE(project.structures.empty());

  const ExtraResults results = computeExtraResults(data, "deck.dat", &time, &project, false);
  ASSERT_TRUE(results.project);
  EXPECT_EQ(results.projectFileView(), &*results.project);
  const std::optional<TimeResults> timed = results.timeResults();
  ASSERT_TRUE(timed);
  ASSERT_EQ(results.timeHistory(), &*results.history);
  EXPECT_EQ(&timed->input, &time);

  const TimeSettlement history = timeSettlement(data, time);
  const TimeResults fromFiles{time, history};
  EXPECT_EQ(resultsJson(data, "deck.dat", &*timed, *results.project),
            resultsJson(data, "deck.dat", &fromFiles, &project));
  EXPECT_EQ(summaryCsv(data, *results.project), summaryCsv(data, &project));
  EXPECT_EQ(pairsCsv(data, *results.project), pairsCsv(data, &project));
  EXPECT_EQ(timeCsv(data, *results.timeHistory()), timeCsv(data, history));
  EXPECT_EQ(timePointsCsv(data, *results.timeHistory()), timePointsCsv(data, history));
  // The project's structures are its own, not the deck's one structure.
  EXPECT_NE(pairsCsv(data, *results.project), pairsCsv(data));
}

TEST(ExtraResults, WithoutFilesTheDecksOwnStructureOnlyWhenThePairsAreListed) {
  const auto run = settledRun(kWarehouse / "deck.dat");
  ASSERT_TRUE(run);
  const ProblemData& data = *run->data;

  const ExtraResults listed = computeExtraResults(data, "deck.dat", nullptr, nullptr, true);
  ASSERT_TRUE(listed.project);
  EXPECT_EQ(listed.project->input, nullptr);
  EXPECT_EQ(listed.projectFileView(), nullptr);
  EXPECT_FALSE(listed.timeResults());
  EXPECT_EQ(listed.timeHistory(), nullptr);
  EXPECT_EQ(resultsJson(data, "deck.dat", nullptr, *listed.project), resultsJson(data, "deck.dat"));
  EXPECT_EQ(summaryCsv(data, *listed.project), summaryCsv(data));
  EXPECT_EQ(pairsCsv(data, *listed.project), pairsCsv(data));

  const ExtraResults none = computeExtraResults(data, "deck.dat", nullptr, nullptr, false);
  EXPECT_FALSE(none.project);
  EXPECT_EQ(none.projectFileView(), nullptr);
}

TEST(ExtraResults, AFileThatDoesNotFitTheDeckIsRefusedTheProjectFilesFirst) {
  // embankment-us has five layers and no point 6; warehouse-us's time file
  // describes four layers and its project file names point 6.
  const auto run = settledRun(fs::path(FSA_EXAMPLES) / "embankment-us/deck.dat");
  ASSERT_TRUE(run);
  const TimeInput time = readTimeFile((kWarehouse / "time.toml").string());
  const ProjectInput project = readProjectFile((kWarehouse / "project.toml").string());
  struct Case {
    const char* name;
    const TimeInput* time;
    const ProjectInput* project;
    std::string says;
  };
  const std::vector<Case> cases{
      {"the time file", &time, nullptr,
       "deck bank.dat has 5 layers, but the time file describes 4 layers"},
      {"the project file", nullptr, &project,
       "point 6 is not a settlement point of the deck (structure.points)"},
      {"both", &time, &project, "point 6 is not a settlement point of the deck (structure.points)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      computeExtraResults(*run->data, "bank.dat", c.time, c.project, true);
      ADD_FAILURE() << "not refused";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.status, kExitRefused);
      EXPECT_NE(end.message.find(c.says), std::string::npos) << end.message;
    }
  }
}

}  // namespace
}  // namespace fsa
