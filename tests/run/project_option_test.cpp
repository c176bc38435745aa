// `--project FILE` from the command line, end to end on the warehouse
// example: what it adds, what it leaves as it was, and how a bad project
// file, a point the deck does not have and an output over the file end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/program_runner.hpp"

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::lines;
using testing_support::runProgram;
using testing_support::ScratchDirectory;
using testing_support::snapshot;

/// The warehouse example copied in as site.dat with its project file.
void copyExample(const ScratchDirectory& dir) {
  const fs::path example = fs::path(FSA_EXAMPLES) / "warehouse-us";
  fs::copy(example / "deck.dat", dir.path() / "site.dat");
  fs::copy(example / "project.toml", dir.path() / "project.toml");
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST(ProjectOption, TheWarehouseExampleWithItsStructuresAndLimits) {
  ScratchDirectory dir;
  copyExample(dir);
  auto plain = runProgram(dir.path(), {"site.dat", "-q", "--json", "a", "--csv", "a"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  auto project = runProgram(dir.path(), {"site.dat", "-q", "--project", "project.toml", "--json",
                                         "b", "--csv", "b", "--html", "b"});
  ASSERT_EQ(project.status, 0) << project.err;
  // The run's own files and the console are as without the file.
  EXPECT_EQ(project.err, plain.err);
  EXPECT_EQ(dir.read("a/site-points.csv"), dir.read("b/site-points.csv"));
  EXPECT_EQ(dir.read("a/site-sublayers.csv"), dir.read("b/site-sublayers.csv"));

  // The pairs within the warehouse (points 1, 2, 3) and the silo (5, 6);
  // the pad's point 4 in none.
  const std::vector<std::string> pairs = lines(dir.read("b/site-pairs.csv"));
  ASSERT_EQ(pairs.size(), 5u);
  EXPECT_TRUE(pairs[0].ends_with(",neighbours,structure"));
  const char* expected[] = {"1,2,1,2,", "1,3,1,3,", "2,3,2,3,", "5,6,5,6,"};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(pairs[k + 1].rfind(expected[k], 0), 0u) << pairs[k + 1];
    EXPECT_TRUE(
        pairs[k + 1].ends_with(k < 3 ? ",true,Warehouse slab and footings" : ",true,Grain silo"))
        << pairs[k + 1];
  }
  // Without the file every pair of the six points is listed.
  EXPECT_EQ(lines(dir.read("a/site-pairs.csv")).size(), 16u);

  const std::string json = dir.read("b/site.json");
  EXPECT_NE(json.find("\"project\": {\n    \"file\": \"project.toml\""), std::string::npos);
  // The silo's pair, its largest β in the summary, the two of its own
  // summary and its two points.
  EXPECT_EQ(count(json, "\"structure\": \"Grain silo\""), 6u);
  EXPECT_EQ(dir.read("a/site.json").find("\"project\""), std::string::npos);

  const std::string html = dir.read("b/site.html");
  EXPECT_NE(html.find("<th scope=\"row\">Project</th><td>ACME Distribution Center</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<h3>By structure</h3>"), std::string::npos);
  EXPECT_NE(html.find("2 points beyond"), std::string::npos);
}

TEST(ProjectOption, ABadFileIsRefusedBeforeAnythingRuns) {
  ScratchDirectory dir;
  copyExample(dir);
  dir.write("bad.toml",
            "[[structure]]\nname = \"a\"\npoints = [1, 2]\n[limits]\nangular = 0.002\n");
  const auto before = snapshot(dir.path());
  auto refused = runProgram(dir.path(), {"site.dat", "--project", "bad.toml", "--json", "out"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "fsa: bad.toml:5:11: angular must be N of the limit 1/N (300 for 1/300), at least 1, "
            "not the number 0.002 (limits.angular)\n");
  EXPECT_EQ(snapshot(dir.path()), before);
  auto missing = runProgram(dir.path(), {"site.dat", "--project", "none.toml"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err.rfind("fsa: cannot open none.toml", 0), 0u) << missing.err;
  EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(ProjectOption, APointTheDeckDoesNotHaveEndsTheDeckWithTheFilesPlace) {
  ScratchDirectory dir;
  copyExample(dir);
  dir.write("p.toml", "[[structure]]\nname = \"Silo\"\npoints = [5, 6, 7]\n");
  auto result = runProgram(dir.path(), {"site.dat", "-q", "--project", "p.toml", "--json", "out"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("fsa: p.toml:3:17: point 7 is not a settlement point of the deck "
                            "(structure.points); no plots, JSON or CSV written\n"),
            std::string::npos)
      << result.err;
  EXPECT_TRUE(dir.exists("site-report.txt"));
  EXPECT_FALSE(dir.exists("out/site.json"));
}

TEST(ProjectOption, NoOutputMayOverwriteTheFile) {
  ScratchDirectory dir;
  copyExample(dir);
  fs::copy(dir.path() / "project.toml", dir.path() / "site.json");
  const auto before = snapshot(dir.path());
  auto refused = runProgram(dir.path(), {"site.dat", "--project", "site.json", "--json", "."});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("the project file site.json would be overwritten by"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(snapshot(dir.path()), before);
}

TEST(ProjectOption, ANamesListRunTakesIt) {
  ScratchDirectory dir;
  const fs::path example = fs::path(FSA_EXAMPLES) / "warehouse-us";
  for (const char* file : {"deck.dat", "names.dat", "project.toml"}) {
    fs::copy(example / file, dir.path() / file);
  }
  fs::create_directory(dir.path() / "out");
  auto result = runProgram(dir.path(), {"-q", "--project", "project.toml", "--csv", "csv"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(lines(dir.read("csv/deck-pairs.csv"))[0].ends_with(",structure"));
}

TEST(ProjectOption, GoesWithRunsOnly) {
  ScratchDirectory dir;
  copyExample(dir);
  auto check = runProgram(dir.path(), {"--project", "project.toml", "check", "site.dat"});
  EXPECT_EQ(check.status, 2);
  EXPECT_NE(check.err.find("--project does not go with check"), std::string::npos) << check.err;
}

}  // namespace
}  // namespace fsa
