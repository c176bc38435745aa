/*
 * Checks the settlement-against-time figure in three layers: the drawing description built in
 * memory, the tick marks of its logarithmic axis, and the picture files written to a folder. A
 * drawing test computes an example deck, lays an artificial settlement history over its points and
 * alters the few fields under test, so that expected values follow from simple arithmetic. The
 * history then goes through timeDrawing, and the resulting curves, marks, notes and texts are
 * compared. Positions count from 1, in the deck's arrays as in the drawing, whereas history.points
 * counts from 0, so position p is history.points[p - 1].
 */
#include "plots/time/time_drawing.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "plots/computed_deck.hpp"
#include "plots/picture_folder.hpp"
#include "plots/time/time_picture.hpp"
#include "records/run_end.hpp"
namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::computedRun;
using testing_support::edited;
using testing_support::exampleDeck;

/// Log-spaced times from 0.1 to 10000.
std::vector<float> someTimes() {
  // The exponent rises by a quarter from -1 to 4, giving 21 times, four steps to the decade. Tests
  // index into this list: entry 4 is 1, entry 12 is 100 and entry 13 is about 177.8.
  std::vector<float> times;
  for (int k = 0; k <= 20; ++k)
    times.push_back(static_cast<float>(std::pow(10.0, -1.0 + 0.25 * k)));
  return times;
}

/// Every point consolidating towards its run total, U = 1 - exp(-t/T),
/// with no t90 mark, listed at someTimes() and drawn, as the computation
/// gives curves, at those times alone.
TimeSettlement consolidating(const ProblemData& data, double timeScale = 50.0) {
  // The curve times stay empty, which makes the drawing fall back on the listed times. Tests that
  // need stages, drains, creep or a t90 set those fields afterwards.
  TimeSettlement history;
  history.times = someTimes();
  // The loop runs over one-based positions because totalSettlement is read that way; the push_back
  // at its end puts position p at index p - 1.
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    PointHistory point;
    point.finalPrimary = data.totalSettlement[p];
    for (float t : history.times) {
      // With the default scale of 50 the last time gives exp(-200), too small to change 1 in
      // double precision. The curve therefore ends exactly on the point's total, and nothing in it
      // looks like secondary compression.
      point.settlement.push_back(
          static_cast<float>(data.totalSettlement[p] * (1.0 - std::exp(-t / timeScale))));
    }
    history.points.push_back(point);
  }
  return history;
}

// Looks a curve up by position, since the order of drawing.curves is the drawing order and not the
// point order. The pointer refers into the drawing, so the drawing must outlive it; a position
// without a curve gives nullptr.
const TimeCurve* curveOf(const TimeDrawing& drawing, int32_t position) {
  for (const TimeCurve& curve : drawing.curves) {
    if (curve.position == position) return &curve;
  }
  return nullptr;
}

// Matches part of a note, so a test can pin the wording it cares about without repeating the whole
// sentence.
bool hasNote(const TimeDrawing& drawing, const std::string& text) {
  return std::any_of(drawing.notes.begin(), drawing.notes.end(), [&text](const std::string& note) {
    return note.find(text) != std::string::npos;
  });
}

// Gives the points made-up settlements whose size follows from their position, so the expected
// order, rank and key text of a curve can be worked out from its index k alone.
TEST(TimeDrawing, ColoursTheEightLargestFinalSettlementsAndDrawsThemOverTheGrey) {
  const auto run = computedRun(exampleDeck("tank-farm-large"));
  const ProblemData& data = *run->data;
  // Without more points than colours there would be no grey curves, and the unsigned subtraction
  // for greys below would not give a usable count.
  ASSERT_GT(data.control.pointCount, kTimeColouredCurves);
  TimeSettlement history = consolidating(data);
  // The ranking goes by the final primary settlement, not by the value at
  // the last time, which secondary compression adds to: the two in reverse
  // order here.
  const std::size_t count = history.points.size();
  for (std::size_t p = 0; p < count; ++p) {
    // The final primary settlement equals the one-based position, while the last value falls as
    // the position rises. With 20 points, position 1 would get 1 and 20.5, and position 20 would
    // get 20 and 1.5, so ranking by the wrong one of the two reverses the result.
    history.points[p].finalPrimary = static_cast<float>(p + 1);
    history.points[p].settlement.back() = static_cast<float>(count - p) + 0.5f;
  }
  const TimeDrawing drawing = timeDrawing(data, history, true);

  const auto np = static_cast<std::size_t>(data.control.pointCount);
  ASSERT_EQ(drawing.curves.size(), np);
  const std::size_t greys = np - kTimeColouredCurves;
  EXPECT_EQ(drawing.greyCount, static_cast<int32_t>(greys));
  EXPECT_EQ(drawing.greyKey, "the other " + std::to_string(greys) + " points");
  // Ascending final primary settlement is here the same as point order, so index k must hold
  // position k + 1 in both groups. The last curve has rank 1 and lies on top of the others.
  for (std::size_t k = 0; k < np; ++k) {
    const TimeCurve& curve = drawing.curves[k];
    SCOPED_TRACE(testing::Message() << "curve " << k << ", point " << curve.position);
    EXPECT_EQ(curve.pointNo, data.points[curve.position].pointNo);
    EXPECT_EQ(curve.label, std::to_string(curve.pointNo));
    EXPECT_EQ(curve.finalPrimary, static_cast<double>(curve.position));
    EXPECT_EQ(curve.finalSettlement, static_cast<double>(count - k) + 0.5);
    if (k < greys) {
      // Grey first, in point order: the points with the smallest last value.
      EXPECT_EQ(curve.rank, 0);
      EXPECT_EQ(curve.position, static_cast<int32_t>(k) + 1);
    } else {
      // Then from the eighth largest to the largest, drawn last.
      EXPECT_EQ(curve.rank, static_cast<int32_t>(np - k));
      EXPECT_EQ(curve.position, static_cast<int32_t>(k) + 1);
      EXPECT_EQ(curve.keyText, "point " + curve.label);
      EXPECT_EQ(curve.keyFinal, std::to_string(curve.position) + ".00");  // in, to 2 decimals
      EXPECT_EQ(curve.keyLast, std::to_string(count - k) + ".50");
    }
  }
  // Each coloured curve has a colour of its own, none of them a grey.
  for (std::size_t a = greys; a < np; ++a) {
    const Rgb& colour = drawing.curves[a].colour;
    // The difference between the strongest and the weakest channel is zero for a pure grey, so a
    // minimum of 0.2 demands a visible hue.
    const double spread = std::max({colour.red, colour.green, colour.blue}) -
                          std::min({colour.red, colour.green, colour.blue});
    EXPECT_GT(spread, 0.2) << "curve " << a;
    // Starting at a + 1 compares each pair of coloured curves once and keeps a curve from being
    // compared with itself.
    for (std::size_t b = a + 1; b < np; ++b) EXPECT_FALSE(colour == drawing.curves[b].colour);
  }
  EXPECT_EQ(drawing.keyHeading, std::vector<std::string>{"Largest settlements (in)"});
  EXPECT_EQ(drawing.keyColumns[0], "final primary");
  EXPECT_EQ(drawing.keyColumns[1], "at 10000 days");
}

// Uses a deck with fewer points than colours, so a grey curve here can come only from a point that
// does not settle and not from the limit on colours.
TEST(TimeDrawing, PointsThatNeverSettleAreFlatGreyLinesAndTheAxisHoldsEveryCurve) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProblemData& data = *run->data;
  TimeSettlement history = consolidating(data);
  // Index 1 is position 2. Both its curve and its final primary settlement are cleared, since the
  // ranking reads the latter.
  std::fill(history.points[1].settlement.begin(), history.points[1].settlement.end(), 0.0f);
  history.points[1].finalPrimary = 0.0f;
  // A heave that the axis must show above zero rather than cut off.
  history.points[3].settlement[4] = -0.5f;
  const TimeDrawing drawing = timeDrawing(data, history, false);

  const TimeCurve* still = curveOf(drawing, 2);
  ASSERT_NE(still, nullptr);
  EXPECT_EQ(still->rank, 0);
  EXPECT_TRUE(std::all_of(still->settlement.begin(), still->settlement.end(),
                          [](double v) { return v == 0.0; }));
  // The flat curve comes first although position 1 precedes it in point order: grey curves are
  // drawn before coloured ones.
  EXPECT_EQ(drawing.curves.front().position, 2);
  EXPECT_EQ(drawing.greyKey, "the other point");

  // Starting from zero is enough because the upper end of the axis is set by settlement, which is
  // positive; the heave concerns the lower end only.
  double largest = 0.0;
  for (const TimeCurve& curve : drawing.curves) {
    EXPECT_EQ(curve.settlement.size(), drawing.times.size());
    for (double v : curve.settlement) largest = std::max(largest, v);
  }
  // The strict comparisons require some margin beyond both extremes, and the factor 1.2 limits the
  // upper margin to less than a fifth of the largest value.
  EXPECT_LT(drawing.settlementAxis.low, -0.5);
  EXPECT_GT(drawing.settlementAxis.high, largest);
  EXPECT_LT(drawing.settlementAxis.high, 1.2 * largest);
  // The time axis has no margin: it starts and ends exactly on the first and last times, widened
  // from single to double precision.
  EXPECT_EQ(drawing.timeAxis.low, static_cast<double>(history.times.front()));
  EXPECT_EQ(drawing.timeAxis.high, static_cast<double>(history.times.back()));

  // With nothing settling, every point is grey and the key says so.
  for (PointHistory& point : history.points) {
    std::fill(point.settlement.begin(), point.settlement.end(), 0.0f);
    point.finalPrimary = 0.0f;
  }
  const TimeDrawing flat = timeDrawing(data, history, false);
  EXPECT_TRUE(std::all_of(flat.curves.begin(), flat.curves.end(),
                          [](const TimeCurve& curve) { return curve.rank == 0; }));
  EXPECT_EQ(flat.greyKey, "6 points, none settling");
  EXPECT_TRUE(flat.keyHeading.empty());
  // Curves that are zero throughout span no range, so the axis takes 0 to 1 instead of collapsing
  // to a single value.
  EXPECT_EQ(flat.settlementAxis.low, 0.0);
  EXPECT_EQ(flat.settlementAxis.high, 1.0);
}

// Covers no ramp, a ramp ending inside the axis, one ending exactly on its first time, and one
// ending beyond either side. A null subtitle in a case means that the subtitle is not compared.
TEST(TimeDrawing, MarksTheEndOfConstructionOnlyWhereTheTimeAxisReaches) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProblemData& data = *run->data;
  struct Case {
    float constructionTime;
    bool marked;
    const char* note;  // nullptr: none
    const char* subtitle;
  };
  const Case cases[] = {
      {0.0f, false, nullptr,
       "Primary consolidation, the load applied at once; 6 settlement points"},
      {60.0f, true, nullptr,
       "Primary consolidation, the load applied evenly over 60 days; 6 settlement points"},
      {0.1f, true, nullptr, nullptr},  // on the first time, given in single precision
      {0.01f, false, "The end of construction, 0.01 days, before the first time shown", nullptr},
      {36500.0f, false, "The end of construction, 36500 days, after the last time shown", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "construction time " << c.constructionTime);
    TimeSettlement history = consolidating(data);
    history.constructionTime = c.constructionTime;
    const TimeDrawing drawing = timeDrawing(data, history, false);
    EXPECT_EQ(drawing.construction.has_value(), c.marked);
    if (drawing.construction) {
      EXPECT_EQ(drawing.construction->time, static_cast<double>(c.constructionTime));
    }
    // The label is checked for this one case; the others check the presence and time of the mark.
    if (c.constructionTime == 60.0f) {
      ASSERT_TRUE(drawing.construction);
      EXPECT_EQ(drawing.construction->label, "end of construction, 60 days");
    }
    if (c.note != nullptr) {
      EXPECT_TRUE(hasNote(drawing, c.note)) << (drawing.notes.empty() ? "" : drawing.notes[0]);
    } else {
      EXPECT_TRUE(drawing.notes.empty());
    }
    if (c.subtitle != nullptr) {
      EXPECT_EQ(drawing.subtitle, c.subtitle);
    }
  }
}

// Sets a construction time of 60 along with stages that end later, to show that the stages decide.
// The first ramp ends at 0 + 90 = 90 and the second at 60 + 40 = 100, so 100 is the end that is
// marked.
TEST(TimeDrawing, MarksTheStagesEndCreepsStartAndTheSurchargesRemoval) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProblemData& data = *run->data;
  TimeSettlement history = consolidating(data);
  history.constructionTime = 60.0f;
  // The slab over 90 days, a surcharge on the pad from 60 over 40 and off
  // at 300.
  history.stages = {{0.0f, 90.0f, {1, 2, 3, 5}, false}, {60.0f, 40.0f, {4}, true}};
  history.removal = 300.0f;
  history.layers.resize(4);
  // Layers are numbered from 1 in the labels, so indices 1 and 2 appear as layers 2 and 3. Their
  // equal starts must merge into one line.
  history.layers[1].creepStart = 412.0f;
  history.layers[2].creepStart = 412.0f;
  history.layers[3].creepStart = 50000.0f;  // beyond the last time, 10000
  // Set last and on the first layer, but the earliest start within the axis.
  history.layers[0].creepStart = 150.5f;
  const TimeDrawing drawing = timeDrawing(data, history, true);

  ASSERT_TRUE(drawing.construction);
  EXPECT_EQ(drawing.construction->time, 100.0) << "the last ramp's end, not the file's";
  EXPECT_EQ(drawing.construction->label, "end of construction, 100 days");
  ASSERT_TRUE(drawing.removal);
  EXPECT_EQ(drawing.removal->time, 300.0);
  EXPECT_EQ(drawing.removal->label, "surcharge off, 300 days");
  // One line per start, earliest first; layers that start together share it.
  ASSERT_EQ(drawing.creep.size(), 2u);
  EXPECT_EQ(drawing.creep[0].time, static_cast<double>(150.5f));
  EXPECT_EQ(drawing.creep[0].label, "creep from 150.5 days (layer 1)");
  EXPECT_EQ(drawing.creep[1].time, 412.0);
  EXPECT_EQ(drawing.creep[1].label, "creep from 412 days (layers 2 and 3)");
  EXPECT_TRUE(hasNote(drawing, "The creep from 50000 days (layer 4), after the last time shown"));
  // The creep start beyond the axis accounts for the single note, so the marks that do fit must
  // not add notes of their own.
  EXPECT_EQ(drawing.notes.size(), 1u);

  EXPECT_EQ(drawing.subtitle,
            "Primary consolidation and secondary compression, the loads applied in 2 stages up "
            "to 100 days, the surcharge off at 300 days; 6 settlement points");
  EXPECT_EQ(drawing.keyHeading, (std::vector<std::string>{"Largest settlements (in)",
                                                          "final primary: permanent loads"}));

  // Without a layer that creeps or a removal, neither is marked; one stage
  // from time 0 reads as the single ramp it is.
  history.stages = {{0.0f, 90.0f, {1, 2, 3, 4, 5}, false}};
  history.removal.reset();
  // Resetting the optional value means no creep at all, which differs from a start beyond the
  // axis: the latter would leave a note.
  for (LayerHistory& layer : history.layers) layer.creepStart.reset();
  const TimeDrawing plain = timeDrawing(data, history, false);
  EXPECT_FALSE(plain.removal);
  EXPECT_TRUE(plain.creep.empty());
  EXPECT_TRUE(plain.notes.empty());
  EXPECT_EQ(plain.subtitle,
            "Primary consolidation, the load applied evenly over 90 days; 6 settlement points");
  EXPECT_EQ(plain.keyHeading.size(), 1u);
}

// Points under drains are starred in the key and listed in a note by
// installation; an installation under no point says so.
TEST(TimeDrawing, StarsThePointsUnderDrainsAndNamesTheDrains) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProblemData& data = *run->data;
  TimeSettlement history = consolidating(data);
  DrainSummary pvd;
  pvd.name = "pvd";
  pvd.spacing = 5.0f;
  pvd.bottom = 23.0f;
  // Copying pvd gives both installations the same spacing and depth, so their notes differ in the
  // name and the points alone.
  DrainSummary west = pvd;
  west.name = "west";
  history.drains = {pvd, west};
  history.points[0].drains = 1;
  history.points[4].drains = 1;
  const TimeDrawing drawing = timeDrawing(data, history, false);
  EXPECT_EQ(curveOf(drawing, 1)->keyText, "point 1 *");
  EXPECT_EQ(curveOf(drawing, 2)->keyText, "point 2");
  EXPECT_EQ(curveOf(drawing, 5)->keyText, "point 5 *");
  EXPECT_TRUE(hasNote(drawing, "* Under vertical drains pvd, 5 ft apart to 23 ft: points 1, 5"));
  EXPECT_TRUE(hasNote(drawing,
                      "* Under vertical drains west, 5 ft apart to 23 ft: no "
                      "point"));
}

// Makes the listed values all zero and the dense curve non-zero, so a drawing built from the wrong
// series fails plainly.
TEST(TimeDrawing, DrawsTheCurvesThroughTheDenseTimesNotTheListedOnes) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProblemData& data = *run->data;
  TimeSettlement history = consolidating(data);
  // Five listed times, and a curve of 61 that bends between them.
  history.times = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};
  for (int k = 0; k <= 60; ++k) {
    // Fifteen steps to the decade over four decades, from 1 to 10000, the same range as the listed
    // times.
    history.curveTimes.push_back(static_cast<float>(std::pow(10.0, k / 15.0)));
  }
  for (std::size_t p = 0; p < history.points.size(); ++p) {
    PointHistory& point = history.points[p];
    // Five zeros, one for each listed time, replace the 21 values from consolidating so that times
    // and settlements keep equal lengths.
    point.settlement.assign(5, 0.0f);
    point.curve.clear();
    for (float t : history.curveTimes) {
      // Point p + 1 approaches a settlement of p + 1, so position 3 tends to 3 and reaches 90 % of
      // it, 2.7, where exp(-t / 300) is 0.1.
      point.curve.push_back(
          static_cast<float>(static_cast<double>(p + 1) * (1.0 - std::exp(-t / 300.0))));
    }
  }
  history.slowestPoint = 3;
  history.points[2].t90 = 690.8f;  // 300 ln 10, where this curve reaches 90 %
  const TimeDrawing drawing = timeDrawing(data, history, false);
  ASSERT_EQ(drawing.times.size(), history.curveTimes.size());
  for (std::size_t k = 0; k < drawing.times.size(); ++k) {
    EXPECT_EQ(drawing.times[k], static_cast<double>(history.curveTimes[k]));
  }
  const TimeCurve* third = curveOf(drawing, 3);
  ASSERT_NE(third, nullptr);
  ASSERT_EQ(third->settlement.size(), history.curveTimes.size());
  for (std::size_t k = 0; k < third->settlement.size(); ++k) {
    EXPECT_EQ(third->settlement[k], static_cast<double>(history.points[2].curve[k]));
  }
  // The dot sits on the curve as drawn: within the dense curve's chord of
  // the true 90 % (2.7 here), far from the straight line through the listed
  // times.
  ASSERT_TRUE(drawing.t90);
  // The t90 falls between dense times of about 631 and 736. The chord between them strays from the
  // true curve by roughly 0.003 at most, which the tolerance of 0.01 admits; interpolating the
  // listed zeros would give 0.
  EXPECT_NEAR(drawing.t90->settlement, 0.9 * 3.0, 0.01);
  EXPECT_EQ(drawing.timeAxis.low, 1.0);
  EXPECT_EQ(drawing.timeAxis.high, static_cast<double>(history.curveTimes.back()));
}

// Follows one history through several t90 values, changing it in place, so the order of the blocks
// matters: later ones keep the t90 values and the slowest point set earlier unless they replace
// them.
TEST(TimeDrawing, MarksTheSlowestAppreciablePointsT90OnItsCurveAndNamesThePointByItsNumber) {
  // The second point renumbered, so that its number and position differ.
  const auto run =
      computedRun(edited(exampleDeck("warehouse-us"), "2   0.0   0.0 1", "27   0.0   0.0 1"));
  const ProblemData& data = *run->data;
  ASSERT_EQ(data.points[2].pointNo, 27);
  TimeSettlement history = consolidating(data);
  // This is a position, not a point number: position 2 is the point numbered 27, and its history
  // is points[1].
  history.slowestPoint = 2;
  // The slowest of all the points is not the one marked: it may settle
  // little.
  history.largestT90Point = 4;
  // This t90 lies within the axis, so marking the largest one instead would draw a dot on the
  // wrong curve rather than leave it out.
  history.points[3].t90 = 9000.0f;

  // On one of the times the dot is on that time's value; between two, on
  // the straight line between them as the logarithmic axis draws it.
  const double atTime = history.times[12];
  // The geometric mean of 100 and about 177.8, near 133.4, lies halfway between them on a
  // logarithmic axis. The expected settlement there is therefore the plain average of the two
  // neighbouring values; interpolating in time itself would give a different one.
  const double between = std::sqrt(static_cast<double>(history.times[12]) * history.times[13]);
  for (double t90 : {atTime, between}) {
    history.points[1].t90 = static_cast<float>(t90);
    const TimeDrawing drawing = timeDrawing(data, history, false);
    ASSERT_TRUE(drawing.t90);
    EXPECT_EQ(drawing.t90->position, 2);
    EXPECT_EQ(drawing.t90->pointNo, 27);
    const std::vector<float>& s = history.points[1].settlement;
    // Comparing doubles for equality works because t90 is a copy of atTime. The relative tolerance
    // below covers the rounding of the geometric mean to single precision.
    const double expected = t90 == atTime ? s[12] : 0.5 * (static_cast<double>(s[12]) + s[13]);
    EXPECT_NEAR(drawing.t90->settlement, expected, 1e-5 * std::fabs(expected));
    // A coloured curve carries the dot in its own colour: none is marked.
    EXPECT_TRUE(std::none_of(drawing.curves.begin(), drawing.curves.end(),
                             [](const TimeCurve& curve) { return curve.marked; }));
  }

  history.points[1].t90 = 412.3f;
  EXPECT_EQ(timeDrawing(data, history, false).t90->line.label, "t90 = 412.3 days (point 27)");

  // Beyond the last time: no mark, but a note that says where it is.
  history.points[1].t90 = 50000.0f;
  const TimeDrawing beyond = timeDrawing(data, history, false);
  EXPECT_FALSE(beyond.t90);
  EXPECT_TRUE(hasNote(beyond, "t90 = 50000 days (point 27), after the last time shown"));

  // The point of the smallest settlement of a deck with more points than
  // colours: a grey curve, drawn darker and last among the grey ones so
  // that the dot lies on a line one can follow.
  {
    const auto tanks = computedRun(exampleDeck("tank-farm-large"));
    const ProblemData& many = *tanks->data;
    TimeSettlement slow = consolidating(many);
    // Positions start at 1, and the strict comparison keeps the first of several equal
    // settlements.
    int32_t smallest = 1;
    for (int32_t p = 2; p <= many.control.pointCount; ++p) {
      if (many.totalSettlement[p] < many.totalSettlement[smallest]) smallest = p;
    }
    slow.slowestPoint = smallest;
    // Position smallest is index smallest - 1; 300 lies inside the axis, so the dot must be drawn.
    slow.points[static_cast<std::size_t>(smallest) - 1].t90 = 300.0f;
    const TimeDrawing drawing = timeDrawing(many, slow, false);
    ASSERT_TRUE(drawing.t90);
    // With a single grey curve, being last among the grey ones would prove nothing.
    ASSERT_GT(drawing.greyCount, 1);
    // Grey curves occupy the first greyCount entries, so the last of them is at greyCount - 1,
    // just beneath the coloured ones.
    const TimeCurve& marked = drawing.curves[static_cast<std::size_t>(drawing.greyCount) - 1];
    EXPECT_EQ(marked.position, smallest);
    EXPECT_TRUE(marked.marked);
    EXPECT_EQ(marked.rank, 0);
    EXPECT_EQ(std::count_if(drawing.curves.begin(), drawing.curves.end(),
                            [](const TimeCurve& curve) { return curve.marked; }),
              1);
  }

  // No point with a t90: neither mark nor note.
  history.slowestPoint = 0;
  const TimeDrawing none = timeDrawing(data, history, false);
  EXPECT_FALSE(none.t90);
  EXPECT_TRUE(none.notes.empty());
}

// Runs one deck in days and inches and one in years and millimetres, and checks that the units
// reach the axis titles, the subtitle and the key heading.
TEST(TimeDrawing, NamesTheUnitsOfTheDeck) {
  const auto us = computedRun(exampleDeck("warehouse-us"));
  const TimeDrawing days = timeDrawing(*us->data, consolidating(*us->data), false);
  EXPECT_EQ(days.timeTitle, "Time (days)");
  EXPECT_EQ(days.settlementTitle, "Settlement (in)");
  EXPECT_EQ(days.title, "ACME DISTRIBUTION CENTER, LOT 7 - WAREHOUSE, STOCKPILE PAD AND SILO");

  const auto si = computedRun(exampleDeck("bridge-pier-si"));
  TimeSettlement history = consolidating(*si->data);
  history.constructionTime = 0.5f;
  const TimeDrawing years = timeDrawing(*si->data, history, true);
  EXPECT_EQ(years.timeTitle, "Time (years)");
  EXPECT_EQ(years.settlementTitle, "Settlement (mm)");
  EXPECT_EQ(years.subtitle,
            "Primary consolidation and secondary compression, the load applied evenly over 0.5 "
            "years; 7 settlement points");
  EXPECT_EQ(years.keyHeading[0], "Largest settlements (mm)");
}

// Brackets the tolerance from both sides: one representable step above the total is rounding, one
// per cent above it is secondary compression.
TEST(TimeDrawing, ToldSecondaryCompressionFromSettlementBeyondThePrimaryTotal) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProblemData& data = *run->data;
  TimeSettlement history = consolidating(data);
  EXPECT_FALSE(showsSecondaryCompression(data, history));
  // Reaching the total in single precision is still primary consolidation.
  history.points[2].settlement.back() = std::nextafter(data.totalSettlement[3], 100.0f);
  EXPECT_FALSE(showsSecondaryCompression(data, history));
  history.points[2].settlement.back() = 1.01f * data.totalSettlement[3];
  EXPECT_TRUE(showsSecondaryCompression(data, history));
}

// A zero has no logarithm and a NaN has no place on the settlement axis. The first removes a time
// from the whole drawing, the second leaves a gap in one curve.
TEST(TimeDrawing, LeavesOutWhatALogarithmicAxisCannotShowAndSaysSo) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProblemData& data = *run->data;
  TimeSettlement history = consolidating(data);
  history.times.insert(history.times.begin(), 0.0f);
  // The settlements gain an entry in front as well, so that value k still belongs to time k.
  for (PointHistory& point : history.points)
    point.settlement.insert(point.settlement.begin(), 0.0f);
  history.points[4].settlement[7] = std::numeric_limits<float>::quiet_NaN();
  const TimeDrawing drawing = timeDrawing(data, history, false);
  EXPECT_EQ(drawing.times.size(), history.times.size() - 1);
  EXPECT_EQ(drawing.timeAxis.low, static_cast<double>(history.times[1]));
  EXPECT_TRUE(hasNote(drawing, "1 times at or below zero left off the logarithmic axis"));
  EXPECT_TRUE(hasNote(drawing, "the curve broken there: point 5"));
  const TimeCurve* broken = curveOf(drawing, 5);
  ASSERT_NE(broken, nullptr);
  // The NaN was put at index 7 with the zero time in place; dropping that time shifts it to 6. It
  // stays as NaN rather than being removed, which keeps the curve as long as drawing.times.
  EXPECT_TRUE(std::isnan(broken->settlement[6]));
  // The ranking uses the final primary settlement, which the gap does not touch, so the point
  // keeps its colour.
  EXPECT_GT(broken->rank, 0);
}

// The cases go from many decades down to less than one, since the step between labels depends on
// how much the axis spans.
TEST(LogTimeTicks, LabelsDecadesOrFinerStepsInsideTheAxis) {
  struct Case {
    double low;
    double high;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {static_cast<double>(0.1f), 10000.0, {"0.1", "1", "10", "100", "1000", "10000"}},
      {1.28, 2280.0, {"10", "100", "1000"}},
      {1e-3, 1e9, {"0.01", "1", "100", "10000", "1e+06", "1e+08"}},
      {2.0, 60.0, {"2", "5", "10", "20", "50"}},
      {12.0, 18.0, {"12", "14", "16", "18"}},
      {0.011, 0.019, {"0.012", "0.014", "0.016", "0.018"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << " to " << c.high);
    std::vector<double> values;
    std::vector<std::string> labels;
    logTimeTicks(c.low, c.high, values, labels);
    EXPECT_EQ(labels, c.labels);
    ASSERT_EQ(values.size(), labels.size());
    EXPECT_LE(values.size(), 10u);
    for (double v : values) {
      EXPECT_GE(v, c.low * (1.0 - 1e-6));
      EXPECT_LE(v, c.high * (1.0 + 1e-6));
    }
  }
}

using testing_support::fileBytes;
using testing_support::PictureFolder;

/// Text as PLplot's svg device writes it: each character a reference.
std::string svgText(const std::string& text) {
  std::string out;
  char ref[16];
  // Reading the characters as unsigned keeps bytes above 127 from turning negative and printing as
  // long hexadecimal numbers. For example, t9 becomes &#x74;&#x39; and the longest reference, six
  // characters, fits the buffer with room to spare.
  for (unsigned char c : text) {
    std::snprintf(ref, sizeof ref, "&#x%x;", c);
    out += ref;
  }
  return out;
}

// Reads four bytes with the most significant first, as PNG stores its integers: 00 00 06 40 gives
// 6 * 256 + 64 = 1600. The caller must make sure that the bytes up to at + 3 exist.
uint32_t bigEndian(const std::string& bytes, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t k = 0; k < 4; ++k)
    value = value << 8 | static_cast<unsigned char>(bytes[at + k]);
  return value;
}

// Draws into a folder and reads both files back: the PNG for its pixel size, the SVG for the texts
// and the view box.
TEST(DrawTimePlot, WritesTheSvgAndAPngOfTheFigureSize) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  TimeSettlement history = consolidating(*run->data);
  history.constructionTime = 60.0f;
  history.slowestPoint = 3;
  history.points[2].t90 = 115.0f;
  const PictureFolder folder;
  drawTimePlot(*run->data, history, folder.path(), "site");

  const std::string png = fileBytes(folder.path() / "site-time.png");
  // A PNG starts with an 8-byte signature, then the length and type of the header chunk, 4 bytes
  // each. Width and height follow at 16 and 20, so reading them needs 24 bytes.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(bigEndian(png, 16), static_cast<uint32_t>(kTimeWidth));
  EXPECT_EQ(bigEndian(png, 20), static_cast<uint32_t>(kTimeHeight));
  const std::string svg = fileBytes(folder.path() / "site-time.svg");
  for (const char* text : {"ACME DISTRIBUTION CENTER", "Time (days)", "t90 = 115 days (point 3)",
                           "end of construction, 60 days"}) {
    // The search text is encoded first because the plain words do not occur in the file as such.
    EXPECT_NE(svg.find(svgText(text)), std::string::npos) << text;
  }
  EXPECT_NE(svg.find("viewBox=\"0 0 1600 1000\""), std::string::npos);
}

// The folder itself exists but the path below it is not created, so opening the output fails. The
// failure must arrive as a RunEnd that carries the exit status and names the file; returning
// normally reaches FAIL.
TEST(DrawTimePlot, EndsTheRunWithStatusTwoWhenTheFolderIsMissing) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const PictureFolder folder;
  const fs::path missing = folder.path() / "missing";
  try {
    drawTimePlot(*run->data, consolidating(*run->data), missing, "site");
    FAIL() << "the figure was written into a folder that does not exist";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    EXPECT_NE(end.message.find((missing / "site-time.svg").string()), std::string::npos)
        << end.message;
  }
}

}  // namespace
}  // namespace fsa
