/*
 * Draws the pictures of computed decks into a folder and reads them back from disk. Each test
 * computes a run, hands its data to drawPlots with a folder of its own, then checks what is there:
 * PNG files by the size in their header, SVG files through a Python process that parses them. The
 * last two tests block a file before drawing and expect a RunEnd whose message names it.
 */
#include "plots/plots.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plots/computed_deck.hpp"
#include "plots/picture_folder.hpp"
#include "plots/png_header.hpp"
#include "records/run_end.hpp"
namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::computedRun;
using testing_support::deckText;
using testing_support::exampleDeck;
using testing_support::PngSize;
using testing_support::pngSize;

using testing_support::fileBytes;
using testing_support::PictureFolder;

/// Parses every file with Python's XML parser; returns its complaints, or
/// "" when each is well-formed and its root an svg element of the size given.
std::string svgProblems(const std::vector<fs::path>& files, const std::string& viewBox) {
  // The shell takes the script between single quotes, so the Python inside keeps to double quotes.
  // The viewBox arrives as sys.argv[1] and the files from sys.argv[2] on.
  std::string command =
      "/usr/bin/python3 -c 'import sys, xml.etree.ElementTree as E\n"
      "for name in sys.argv[2:]:\n"
      "  root = E.parse(name).getroot()\n"
      "  if root.tag != \"{http://www.w3.org/2000/svg}svg\": print(name, \"root\", root.tag)\n"
      "  if root.get(\"viewBox\") != sys.argv[1]: print(name, \"viewBox\", root.get(\"viewBox\"))\n"
      "' '" +
      viewBox + "'";
  for (const fs::path& file : files) command += " '" + file.string() + "'";
  // Python reports a parse error on stderr; joined to stdout, the traceback becomes part of the
  // returned text.
  command += " 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "cannot run python3";
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = ::pclose(pipe);
  // An empty result means success, so a failure that printed nothing needs words of its own.
  if (status != 0 && output.empty()) output = "python3 failed";
  return output;
}

struct ExampleCase {
  const char* name;
  int points;
};

TEST(DrawPlots, WritesThePlanAndEveryProfileAsSvgAndPngOfTheirSizes) {
  for (const ExampleCase example :
       {ExampleCase{"warehouse-us", 6}, ExampleCase{"bridge-pier-si", 7},
        ExampleCase{"tank-farm-large", 11}}) {
    SCOPED_TRACE(example.name);
    const auto run = computedRun(exampleDeck(example.name));
    // The file count and names below are built from example.points, so the deck must first agree
    // with the table.
    ASSERT_EQ(run->data->control.pointCount, example.points);
    PictureFolder folder;
    PlotOptions options;
    options.gridNodes = 31;
    // Capturing starts after the run is computed, so only what drawPlots prints counts.
    testing::internal::CaptureStderr();
    drawPlots(*run->data, folder.path(), example.name, options);
    // Neither PLplot nor the fonts under it have anything to say.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++files;
    // Two files for the plan and two for each point: 6 points give 14, 11 give 24. An exact count
    // also catches a stray file.
    EXPECT_EQ(files, 2u + 2u * static_cast<std::size_t>(example.points));

    const std::string stem = example.name;
    // pngSize gives 0 by 0 for a bad signature or a missing IEND, so a truncated file fails here
    // too.
    const PngSize plan = pngSize(fileBytes(folder.path() / (stem + "-plan.png")));
    EXPECT_EQ(plan.width, 1600u);
    EXPECT_EQ(plan.height, 1200u);
    std::vector<fs::path> profiles;
    for (int p = 1; p <= example.points; ++p) {
      const std::string base = stem + "-profile-" + std::to_string(p);
      const PngSize profile = pngSize(fileBytes(folder.path() / (base + ".png")));
      EXPECT_EQ(profile.width, 1200u) << base;
      EXPECT_EQ(profile.height, 1600u) << base;
      profiles.push_back(folder.path() / (base + ".svg"));
    }
    EXPECT_EQ(svgProblems({folder.path() / (stem + "-plan.svg")}, "0 0 1600 1200"), "");
    EXPECT_EQ(svgProblems(profiles, "0 0 1200 1600"), "");
  }
}

TEST(DrawPlots, DrawsOnlyThePlanWithoutPoints) {
  const auto run = computedRun(deckText(fs::path(FSA_TEST_DATA) / "golden/no-points/deck.dat"));
  ASSERT_EQ(run->data->control.pointCount, 0);
  PictureFolder folder;
  PlotOptions options;
  options.gridNodes = 11;
  drawPlots(*run->data, folder.path(), "none", options);
  EXPECT_TRUE(fs::exists(folder.path() / "none-plan.svg"));
  EXPECT_EQ(pngSize(fileBytes(folder.path() / "none-plan.png")).width, 1600u);
  // Profiles are numbered from 1, so the first name stands for them all.
  EXPECT_FALSE(fs::exists(folder.path() / "none-profile-1.svg"));
}

TEST(DrawPlots, EndsTheRunWithStatusTwoNamingAFileItCannotWrite) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into a read-only folder";
  const auto run = computedRun(exampleDeck("warehouse-us"));
  PictureFolder folder;
  // Reading and entering the folder still work; only creating files in it is refused.
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec,
                  fs::perm_options::replace);
  PlotOptions options;
  options.gridNodes = 11;
  try {
    drawPlots(*run->data, folder.path(), "site", options);
    // Reached only when drawPlots returns normally instead of throwing.
    FAIL() << "the pictures were written into a read-only folder";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    EXPECT_NE(end.message.find((folder.path() / "site-plan.svg").string()), std::string::npos)
        << end.message;
  }
}

TEST(DrawPlots, EndsTheRunWithStatusTwoWhenAFileIsADirectory) {
  const auto run = computedRun(exampleDeck("bridge-pier-si"));
  PictureFolder folder;
  // A directory holding the name of the second profile's PNG makes the drawing fail partway, after
  // other pictures could be written.
  fs::create_directory(folder.path() / "pier-profile-2.png");
  PlotOptions options;
  options.gridNodes = 11;
  try {
    drawPlots(*run->data, folder.path(), "pier", options);
    FAIL() << "a directory was written as a picture";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    EXPECT_NE(end.message.find("pier-profile-2.png"), std::string::npos) << end.message;
  }
  // Pictures finished before the failure stay in the folder.
  EXPECT_TRUE(fs::exists(folder.path() / "pier-profile-1.png"));
}

}  // namespace
}  // namespace fsa
