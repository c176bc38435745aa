#include "plots/canvas/plplot_canvas.hpp"

#include <gtest/gtest.h>
#include <plplot/plplot.h>

#include <string>

#include "plots/png_header.hpp"
#include "records/run_end.hpp"

// PLplot's own way out of an error it cannot recover from; declared in its
// private header only.
extern "C" void plexit(const char* message);

namespace fsa {
namespace {

using testing_support::pngSize;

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
