/*
 * Feeds project-file text to parseProjectFile and checks both outcomes: the fields of the
 * ProjectInput it returns, or the RunEnd it throws to refuse the text. Refusals are table driven:
 * a row of kBadFiles reaches the parameterised test, which passes its text through refusal() and
 * compares the message that comes back. The name "p.toml" is only a label handed to the parser
 * with the text, and it reappears at the front of the expected messages. Only the last test goes
 * through readProjectFile and a path on disk.
 */
#include "project/project_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "records/run_end.hpp"
#include "records/run_end_place.hpp"

namespace fsa {
namespace {

// Turns the thrown refusal into its message, so that callers can compare plain strings. The checks
// in the handler are non-fatal: a wrong status is recorded and the message is still returned.
std::string refusal(const std::string& text) {
  try {
    parseProjectFile(text, "p.toml");
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    EXPECT_FALSE(end.awaitsDeckName());
    expectPlaceAsWritten(end, "p.toml");
    return end.message;
  }
  // Reached when the parser accepts the text. No expected message starts this way, so the caller's
  // comparison fails and shows why.
  return "(read without a refusal)";
}

TEST(ProjectFile, ReadsEveryTableAsGiven) {
  const ProjectInput input = parseProjectFile(R"(
[project]
name = "Riverside Distribution Centre"
number = "24-117"
client = "Harbour Logistics"
site = "Lot 7, Riverside Industrial Park"
engineer = "A. Moreau"
checked = "J. Okafor"
revision = "B"
date = 2026-12-14
notes = """
Preliminary.
Slab on grade."""

[[structure]]
name = "Warehouse"
points = [101, 102, 103]

[[structure]]
name = "Silo"
points = [106]

[limits]
total = 2
differential = 0.75
angular = 500
)",
                                              "p.toml");
  EXPECT_EQ(input.fileName, "p.toml");
  EXPECT_EQ(input.field(ProjectField::name), "Riverside Distribution Centre");
  EXPECT_EQ(input.field(ProjectField::checked), "J. Okafor");
  // The file gives the date unquoted, as a TOML date, and the field holds it as text.
  EXPECT_EQ(input.field(ProjectField::date), "2026-12-14");
  // TOML drops the line break directly after the opening quotes, so the text starts at
  // "Preliminary." and keeps only the inner break.
  EXPECT_EQ(input.field(ProjectField::notes), "Preliminary.\nSlab on grade.");
  ASSERT_EQ(input.structures.size(), 2u);
  EXPECT_EQ(input.structures[0].name, "Warehouse");
  EXPECT_EQ(input.structures[0].pointNumbers, (std::vector<int32_t>{101, 102, 103}));
  // Places count from 1. In "points = [101, 102, 103]" the bracket is column 10, 101 starts at 11
  // and 102 at 16.
  EXPECT_EQ(input.structures[0].pointsAt[1].line, 17);
  EXPECT_EQ(input.structures[0].pointsAt[1].column, 16);
  EXPECT_EQ(input.structures[1].header.line, 19);
  // Exact comparison works here because 2, 0.75 and 500 are all representable in a float. The
  // whole numbers in the file are accepted for these limits too.
  EXPECT_EQ(input.limits.total, 2.0f);
  EXPECT_EQ(input.limits.differential, 0.75f);
  EXPECT_EQ(input.limits.angular, 500.0f);
  EXPECT_TRUE(input.hasTitleBlock());
  EXPECT_TRUE(input.hasLimits());
}

TEST(ProjectFile, AnEmptyFileAsksForNothing) {
  // Empty text is valid TOML, so this must return normally and not be refused.
  const ProjectInput input = parseProjectFile("", "p.toml");
  EXPECT_FALSE(input.hasTitleBlock());
  EXPECT_FALSE(input.hasLimits());
  EXPECT_TRUE(input.structures.empty());
}

// One refused text: `what` labels a failure, `text` is the whole file, and `message` is the
// complete refusal, except for the syntax error, where it is only the start.
struct BadFile {
  const char* what;
  const char* text;
  const char* message;
};

// A bad value is reported where it stands, a missing key at its [[structure]] header. With points
// = [1, 2, 1] the repeated 1 is at column 17, hence 3:17.
const BadFile kBadFiles[] = {
    {"a syntax error", "[project\nname = \"x\"\n", "p.toml:1:9: "},
    {"an unknown table", "[projekt]\nname = \"x\"\n",
     "p.toml:1:2: unknown key 'projekt': did you mean [project]? (projekt)"},
    {"an unknown project key", "[project]\ntitle = \"x\"\n",
     "p.toml:2:1: unknown key 'title': [project] holds name, number, client, site, engineer, "
     "checked, revision, date and notes (project.title)"},
    {"a number for a string", "[project]\nrevision = 2\n",
     "p.toml:2:12: revision must be a string, not the number 2 (project.revision)"},
    {"a date where only the date may be one", "[project]\nchecked = 2026-12-14\n",
     "p.toml:2:11: checked must be a string, not a date (project.checked)"},
    {"project as a value", "project = \"x\"\n",
     "p.toml:1:11: project must be a table, not the string \"x\" (project)"},
    {"structure as one table", "[structure]\nname = \"a\"\n",
     "p.toml:1:1: structure must be tables [[structure]], not a table (structure)"},
    {"a structure without points", "[[structure]]\nname = \"a\"\n",
     "p.toml:1:1: [[structure]] needs points: the deck's point numbers on the structure "
     "(structure.points)"},
    {"a structure without a name", "[[structure]]\npoints = [1]\n",
     "p.toml:1:1: [[structure]] needs name: what the report calls it (structure.name)"},
    {"an empty name", "[[structure]]\nname = \"\"\npoints = [1]\n",
     "p.toml:2:8: name must be a string that names the structure, not the string \"\" "
     "(structure.name)"},
    {"a name given twice",
     "[[structure]]\nname = \"a\"\npoints = [1]\n[[structure]]\nname = \"a\"\npoints = [2]\n",
     "p.toml:5:8: structure \"a\" is named twice: the first is at line 1 (structure.name)"},
    {"no points", "[[structure]]\nname = \"a\"\npoints = []\n",
     "p.toml:3:10: points must be an array of the deck's point numbers, not an empty array "
     "(structure.points)"},
    {"a point that is no whole number", "[[structure]]\nname = \"a\"\npoints = [1, 2.5]\n",
     "p.toml:3:14: each point must be a point number of the deck, not the number 2.5 "
     "(structure.points)"},
    {"a point twice in one structure", "[[structure]]\nname = \"a\"\npoints = [1, 2, 1]\n",
     "p.toml:3:17: point 1 is given twice in this structure (line 3): a point belongs to one "
     "structure at most (structure.points)"},
    {"a point in two structures",
     "[[structure]]\nname = \"a\"\npoints = [1, 2]\n[[structure]]\nname = \"b\"\npoints = [3, "
     "2]\n",
     "p.toml:6:14: point 2 is already in structure \"a\": a point belongs to one structure at "
     "most (structure.points)"},
    {"an unknown structure key", "[[structure]]\nname = \"a\"\npoints = [1]\nkind = \"slab\"\n",
     "p.toml:4:1: unknown key 'kind': a [[structure]] holds name and points (structure.kind)"},
    {"a total limit of zero", "[limits]\ntotal = 0\n",
     "p.toml:2:9: total must be above 0, not 0 (limits.total)"},
    {"a differential limit as text", "[limits]\ndifferential = \"1 in\"\n",
     "p.toml:2:16: differential must be a number, not the string \"1 in\" (limits.differential)"},
    {"an angular limit given as the ratio", "[limits]\nangular = 0.002\n",
     "p.toml:2:11: angular must be N of the limit 1/N (300 for 1/300), at least 1, not the "
     "number 0.002 (limits.angular)"},
    {"an unknown limit", "[limits]\nheave = 1\n",
     "p.toml:2:1: unknown key 'heave': [limits] holds total, differential (settlements) and "
     "angular (N of 1/N) (limits.heave)"},
    // The first problem in the file is the one reported, whatever the order
    // the reader visits the tables in; a missing key waits for the rest.
    {"the first of several", "[limits]\ntotal = -1\n[project]\nname = 3\n",
     "p.toml:2:9: total must be above 0, not -1 (limits.total)"},
    {"a missing key after a bad value", "[[structure]]\nname = \"a\"\n[limits]\nangular = 0\n",
     "p.toml:4:11: angular must be above 0, not 0 (limits.angular)"},
};

class BadProjectFile : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadProjectFile, IsRefusedWhereTheFaultStands) {
  const BadFile& bad = GetParam();
  const std::string message = refusal(bad.text);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(message.rfind(bad.message, 0), 0u) << bad.what << "\n  got: " << message;
  // A syntax error is worded by toml++; the rest are ours, word for word.
  if (std::string(bad.message) != "p.toml:1:9: ") {
    EXPECT_EQ(message, bad.message) << bad.what;
  }
}

// Runs the test once per row, so a new row needs no other registration. Tests are numbered by row
// position, and inserting a row renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Files, BadProjectFile, ::testing::ValuesIn(kBadFiles));

TEST(ProjectFile, AFileThatCannotBeOpenedIsRefused) {
  try {
    readProjectFile("/nonexistent/project.toml");
    // FAIL returns from the test, so a read that succeeds ends here without entering the handler.
    FAIL() << "read a file that does not exist";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    EXPECT_NE(end.message.find("/nonexistent/project.toml"), std::string::npos) << end.message;
  }
}

}  // namespace
}  // namespace fsa
