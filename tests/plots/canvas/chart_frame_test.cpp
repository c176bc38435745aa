#include "plots/canvas/chart_frame.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>

namespace fsa {
namespace {

// A value on either axis lands on the page in proportion along the frame:
// the low end of a range on the frame's left or bottom edge, the high end on
// its right or top edge; a value beyond the range lands beyond the frame.
TEST(ChartFrame, PlacesValuesInProportionAlongEachAxis) {
  ChartFrame frame;
  frame.right = 0.60;
  frame.bottom = 0.2;
  frame.x = {-2.0, 6.0};
  frame.y = {0.0, 40.0};
  const double width = 0.60 - kChartFrameLeft;
  const double height = kChartFrameTop - 0.2;
  struct Case {
    double value;
    double page;
  };
  const Case across[] = {
      {-2.0, kChartFrameLeft},
      {6.0, 0.60},
      {2.0, kChartFrameLeft + 0.5 * width},
      {10.0, 0.60 + 0.5 * width},  // past the frame, as a label's stroke can reach
  };
  for (const Case& c : across) EXPECT_NEAR(frame.pageX(c.value), c.page, 1e-12) << c.value;
  const Case up[] = {
      {0.0, 0.2},
      {40.0, kChartFrameTop},
      {10.0, 0.2 + 0.25 * height},
      {-20.0, 0.2 - 0.5 * height},
  };
  for (const Case& c : up) EXPECT_NEAR(frame.pageY(c.value), c.page, 1e-12) << c.value;
}

// The settlement with time: the time axis the logarithm of the time, the
// settlement growing down the page from none at the top of the frame.
TEST(ChartFrame, RunsADownwardSettlementAxisAndALogarithmicTimeAxis) {
  ChartFrame frame;
  frame.right = 0.68;
  frame.x = {std::log10(1.0), std::log10(1000.0)};
  frame.y = {3.0, 0.0};
  EXPECT_NEAR(frame.pageY(0.0), kChartFrameTop, 1e-12);
  EXPECT_NEAR(frame.pageY(3.0), kChartFrameBottom, 1e-12);
  EXPECT_NEAR(frame.pageY(1.0), kChartFrameTop - (kChartFrameTop - kChartFrameBottom) / 3.0, 1e-12);
  EXPECT_NEAR(frame.pageX(std::log10(10.0)), kChartFrameLeft + (0.68 - kChartFrameLeft) / 3.0,
              1e-12);
  EXPECT_NEAR(frame.pageX(std::log10(1000.0)), 0.68, 1e-12);
}

// Each note under the horizontal axis lifts the frame's bottom by a line;
// its left edge and top stay where every chart has them.
TEST(ChartFrame, RisesByALineForEachNoteUnderIt) {
  const ChartFrame bare = chartFrame(0.66, 0);
  EXPECT_EQ(bare.bottom, kChartFrameBottom);
  for (const std::size_t notes : {1u, 4u}) {
    const ChartFrame frame = chartFrame(0.66, notes);
    EXPECT_NEAR(frame.bottom - bare.bottom, static_cast<double>(notes) * kChartNotePitch, 1e-12)
        << notes;
    EXPECT_EQ(frame.right, 0.66);
    EXPECT_EQ(frame.left, kChartFrameLeft);
    EXPECT_EQ(frame.top, kChartFrameTop);
  }
}

}  // namespace
}  // namespace fsa
