#include "plots/plots.hpp"

#include <gtest/gtest.h>
#include <plplot/plplot.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plots/computed_deck.hpp"
#include "plots/plplot_canvas.hpp"
#include "records/run_end.hpp"

// PLplot's own way out of an error it cannot recover from; declared in its
// private header only.
extern "C" void plexit(const char* message);

namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::computedRun;
using testing_support::deckText;
using testing_support::exampleDeck;

/// A fresh folder for the pictures, removed at the end.
class PictureFolder {
 public:
  PictureFolder() {
    std::string pattern = (fs::temp_directory_path() / "fsa-plots-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~PictureFolder() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct PngSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + k]);
  }
  return value;
}

/// The size in the IHDR chunk, which must come first after the signature;
/// the file must end with the IEND chunk.
PngSize pngSize(const std::string& bytes) {
  const std::string signature = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 33 || bytes.compare(0, 8, signature) != 0) return {};
  if (bytes.compare(12, 4, "IHDR") != 0) return {};
  if (bytes.size() < 12 || bytes.compare(bytes.size() - 8, 4, "IEND") != 0) return {};
  return {bigEndian(bytes, 16), bigEndian(bytes, 20)};
}

/// Parses every file with Python's XML parser; returns its complaints, or
/// "" when each is well-formed and its root an svg element of the size given.
std::string svgProblems(const std::vector<fs::path>& files, const std::string& viewBox) {
  std::string command =
      "/usr/bin/python3 -c 'import sys, xml.etree.ElementTree as E\n"
      "for name in sys.argv[2:]:\n"
      "  root = E.parse(name).getroot()\n"
      "  if root.tag != \"{http://www.w3.org/2000/svg}svg\": print(name, \"root\", root.tag)\n"
      "  if root.get(\"viewBox\") != sys.argv[1]: print(name, \"viewBox\", root.get(\"viewBox\"))\n"
      "' '" +
      viewBox + "'";
  for (const fs::path& file : files) command += " '" + file.string() + "'";
  command += " 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "cannot run python3";
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = ::pclose(pipe);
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
    ASSERT_EQ(run->data->control.pointCount, example.points);
    PictureFolder folder;
    PlotOptions options;
    options.gridNodes = 31;
    testing::internal::CaptureStderr();
    drawPlots(*run->data, folder.path(), example.name, options);
    // Neither PLplot nor the fonts under it have anything to say.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 2u + 2u * static_cast<std::size_t>(example.points));

    const std::string stem = example.name;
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
  EXPECT_FALSE(fs::exists(folder.path() / "none-profile-1.svg"));
}

TEST(DrawPlots, EndsTheRunWithStatusTwoNamingAFileItCannotWrite) {
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into a read-only folder";
  const auto run = computedRun(exampleDeck("warehouse-us"));
  PictureFolder folder;
  fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec,
                  fs::perm_options::replace);
  PlotOptions options;
  options.gridNodes = 11;
  try {
    drawPlots(*run->data, folder.path(), "site", options);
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
  EXPECT_TRUE(fs::exists(folder.path() / "pier-profile-1.png"));
}

/// A small picture that PLplot draws without complaint.
std::string plainPicture() {
  return renderPicture(PictureFormat::png, 200, 100, "a plain picture", [] {
    plvpor(0.1, 0.9, 0.1, 0.9);
    plwind(0.0, 1.0, 0.0, 1.0);
    plbox("bc", 0.0, 0, "bc", 0.0, 0);
  });
}

TEST(RenderPicture, TurnsAnErrorPlplotRecoversFromIntoAnEndOfTheRun) {
  testing::internal::CaptureStderr();
  try {
    renderPicture(PictureFormat::svg, 200, 100, "a bad picture", [] {
      plvpor(0.9, 0.1, 0.1, 0.9);  // limits the wrong way round
      plvpor(0.9, 0.1, 0.1, 0.9);
    });
    FAIL() << "PLplot's error went unnoticed";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    EXPECT_EQ(end.message,
              "cannot draw a bad picture: PLplot: plvpor: Invalid limits (and 1 more errors)");
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // PLplot is left ready for the next picture.
  EXPECT_EQ(pngSize(plainPicture()).width, 200u);
}

TEST(RenderPicture, TurnsAnErrorPlplotWouldExitOnIntoAnEndOfTheRun) {
  try {
    renderPicture(PictureFormat::png, 200, 100, "a failing picture",
                  [] { plexit("out of plotting memory"); });
    FAIL() << "PLplot's exit went unnoticed";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    EXPECT_EQ(end.message, "cannot draw a failing picture: PLplot: out of plotting memory");
  }
  EXPECT_EQ(pngSize(plainPicture()).height, 100u);
}

TEST(RenderPicture, LetsTheDrawingsOwnEndOfTheRunThrough) {
  try {
    renderPicture(PictureFormat::svg, 200, 100, "a picture",
                  [] { endRun(kExitRefused, "stopped while drawing"); });
    FAIL() << "the end of the run was lost";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.message, "stopped while drawing");
  }
  EXPECT_EQ(pngSize(plainPicture()).width, 200u);
}

// PLplot's svg device writes one polyline per fill and per line segment;
// the file keeps one path per run of the same pen.
TEST(CompactSvg, MakesOnePathOfEachRunOfPolylinesWithTheSamePen) {
  const std::string band =
      "    <polyline\n      stroke=\"#B9E595\"\n      fill=\"#B9E595\"\n      points=\"";
  const std::string line =
      "    <polyline\n      stroke=\"#000000\"\n      fill=\"none\"\n      points=\"";
  const std::string svg = "<svg>\n<text>1 &lt; 2</text>\n" + band + "0,0 1,0 1,1 0,0 \"/>\n" +
                          band + "2,0 3,0 3,1 \"/>\n" + line + "0,0 1,1\"/>\n" + line +
                          "1,1 2,1\"/>\n" + line + "5,5 6,6\"/>\n" + band +
                          "9,9 9,8 8,8\"/>\n</svg>\n";
  const std::string compact = compactSvg(svg);
  EXPECT_EQ(compact,
            "<svg>\n<text>1 &lt; 2</text>\n"
            "    <path\n      stroke=\"#B9E595\"\n      fill=\"#B9E595\"\n      "
            "d=\"M0,0 1,0 1,1 0,0Z M2,0 3,0 3,1Z\"/>\n"
            "    <path\n      stroke=\"#000000\"\n      fill=\"none\"\n      "
            "d=\"M0,0 1,1 2,1 M5,5 6,6\"/>\n"
            "    <path\n      stroke=\"#B9E595\"\n      fill=\"#B9E595\"\n      "
            "d=\"M9,9 9,8 8,8Z\"/>\n</svg>\n");
  // Anything else is left as it is.
  EXPECT_EQ(compactSvg("<svg><polyline points=\"1,2\" fill=\"none\"/></svg>"),
            "<svg><polyline points=\"1,2\" fill=\"none\"/></svg>");
}

}  // namespace
}  // namespace fsa
