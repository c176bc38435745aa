// The headline of the settlement with time: the console's lines, and the
// sentences the HTML summary shows.
#include "exports/time_headline.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exports/settled_run.hpp"

namespace fsa {
namespace {

using testing_support::settledRun;

/// A history of `points` points with a final primary settlement each and
/// nothing else: what the headline reads of it is set case by case.
TimeSettlement finals(const std::vector<float>& finalPrimary) {
  TimeSettlement history;
  for (float value : finalPrimary) {
    PointHistory point;
    point.finalPrimary = value;
    history.points.push_back(point);
  }
  return history;
}

PointHistory& at(TimeSettlement& history, int32_t position) {
  return history.points[static_cast<std::size_t>(position - 1)];
}

TEST(TimeHeadline, NamesTheLargestSettlementsTimesAndTheSlowestAppreciablePoint) {
  // The bridge deck numbers its points apart from their positions; its
  // settlements are in millimetres, the warehouse's in inches.
  const auto bridge = settledRun(FSA_EXAMPLES "/bridge-pier-si/deck.dat");
  const auto warehouse = settledRun(FSA_EXAMPLES "/warehouse-us/deck.dat");
  ASSERT_TRUE(bridge && warehouse);
  const ProblemData& si = *bridge->data;
  const ProblemData& us = *warehouse->data;
  ASSERT_GE(si.control.pointCount, 7);
  ASSERT_EQ(us.control.pointCount, 6);

  {
    // The abutment's point settles most; a minor point with the longest
    // t90 of all is below a quarter of it and left out of "slowest".
    TimeSettlement history = finals({10.0f, 30.0f, 20.0f, 96.34f, 25.0f, 5.4f, 2.0f});
    history.largestPoint = 4;
    history.slowestPoint = 5;
    history.largestT90Point = 6;
    at(history, 4).t50 = 2.3104f;
    at(history, 4).t90 = 8.6109f;
    at(history, 5).t90 = 9.12f;
    at(history, 6).t90 = 24.6f;
    const std::vector<std::string> lines = timeHeadlineLines(si, "pier.dat", history);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "pier.dat: largest settlement at point " +
                            std::to_string(si.points[4].pointNo) +
                            " (96.3 mm): t50 2.310 years, t90 8.611 years; slowest of the points "
                            "settling at least 24.1 mm: t90 9.120 years at point " +
                            std::to_string(si.points[5].pointNo));
  }
  {
    // Placed at once over sand, a point reaches 50 % as the load goes on.
    TimeSettlement history = finals({0.4f, 0.241f, 3.2149f, 1.0f, 1.1f, 0.9f});
    history.largestPoint = 3;
    history.slowestPoint = 3;
    at(history, 3).t50 = 0.0f;
    at(history, 3).t90 = 133.66f;
    const TimeHeadline headline = timeHeadline(us, history);
    EXPECT_EQ(headline.largest,
              "largest settlement at point 3 (3.21 in): t50 0 days, t90 133.7 days");
    EXPECT_EQ(headline.slowest,
              "slowest of the points settling at least 0.80 in: t90 133.7 days at point 3");
    EXPECT_EQ(headline.surcharge, "");
  }
  {
    // Nothing settles: one plain line.
    const TimeSettlement history = finals({0.0f, -0.2f, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(timeHeadlineLines(us, "site.dat", history),
              std::vector<std::string>{"site.dat: no point settles, so there is no t50 or t90"});
    EXPECT_EQ(timeHeadline(us, history).slowest, "");
  }
}

TEST(TimeHeadline, WithASurchargeAddsTheRemovalItsResidualAndWhenItCouldHaveComeOff) {
  const auto warehouse = settledRun(FSA_EXAMPLES "/warehouse-us/deck.dat");
  ASSERT_TRUE(warehouse);
  const ProblemData& us = *warehouse->data;
  TimeSettlement history = finals({0.4f, 0.241f, 3.2149f, 1.0f, 1.1f, 0.9f});
  history.largestPoint = 3;
  history.slowestPoint = 3;
  at(history, 3).t50 = 41.25f;
  at(history, 3).t90 = 133.66f;
  history.removal = 400.0f;
  at(history, 2).residualAfterRemoval = 0.004f;
  at(history, 4).residualAfterRemoval = 0.1234f;
  at(history, 5).residualAfterRemoval = 0.05f;

  struct Case {
    int32_t readyPoint;  ///< history.removalReadyPoint
    bool counts;         ///< the surcharge adds a tenth somewhere
    std::string tail;
  };
  const Case cases[] = {
      {5, true, "; it could come off at 212.4 days (point 5)"},
      {0, true,
       "; where it adds a tenth or more, the settlement never reaches the permanent "
       "loads' final"},
      {0, false, "; it adds less than a tenth at every point, so no point needed it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    history.removalReadyPoint = c.readyPoint;
    at(history, 5).surchargeCounts = c.counts;
    at(history, 5).removalReady = 212.43f;
    const std::vector<std::string> lines = timeHeadlineLines(us, "site.dat", history);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("site.dat: largest settlement at point 3 (3.21 in): ", 0), 0u);
    EXPECT_EQ(lines[1],
              "site.dat: surcharge off at 400.0 days: residual settlement up to 0.12 in at point "
              "4" +
                  c.tail);
  }

  // Left on long enough, it leaves nothing to come.
  for (PointHistory& point : history.points) point.residualAfterRemoval = 0.0f;
  history.removalReadyPoint = 5;
  EXPECT_EQ(timeHeadline(us, history).surcharge,
            "surcharge off at 400.0 days: no residual primary settlement; it could come off at "
            "212.4 days (point 5)");
}

}  // namespace
}  // namespace fsa
