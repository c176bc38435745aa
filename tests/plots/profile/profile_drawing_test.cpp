#include "plots/profile/profile_drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <tuple>

#include "exports/off_curve_sublayers.hpp"
#include "plots/computed_deck.hpp"

namespace fsa {
namespace {

using testing_support::computedRun;
using testing_support::deckText;
using testing_support::edited;
using testing_support::exampleDeck;

/// The deck whose final pressures fall off both ends of its curve.
std::string offCurveDeck() {
  return deckText(FSA_TEST_DATA "/../exports/below-curve.dat");
}

double largestFinite(const std::vector<double>& values) {
  double largest = -std::numeric_limits<double>::infinity();
  for (double v : values) {
    if (std::isfinite(v)) largest = std::max(largest, v);
  }
  return largest;
}

TEST(ProfileDrawing, AccumulatesTheSublayerSettlementsFromTheBottomUpToTheTotal) {
  for (const char* example : {"warehouse-us", "bridge-pier-si", "tank-farm-large"}) {
    SCOPED_TRACE(example);
    const auto run = computedRun(exampleDeck(example));
    const ProblemData& data = *run->data;
    const auto n = static_cast<std::size_t>(data.sublayerCount);
    ASSERT_GT(n, 0u);
    for (int32_t p = 1; p <= data.control.pointCount; ++p) {
      SCOPED_TRACE(testing::Message() << "point " << p);
      const ProfileDrawing profile = profileDrawing(data, p);
      ASSERT_EQ(profile.overburden.size(), n);
      ASSERT_EQ(profile.stressIncrease.size(), n);
      ASSERT_EQ(profile.accumulated.size(), n + 1);
      EXPECT_EQ(profile.accumulated.back(), 0.0);
      EXPECT_NEAR(profile.accumulated.front(), data.totalSettlement[p],
                  1e-5 * std::fabs(data.totalSettlement[p]) + 1e-9);
      for (std::size_t j = 0; j < n; ++j) {
        const auto sublayer = static_cast<int32_t>(j) + 1;
        // Each step up adds that sublayer's settlement.
        EXPECT_NEAR(profile.accumulated[j] - profile.accumulated[j + 1],
                    data.sublayerSettlement[p][sublayer], 1e-9 * (1.0 + profile.accumulated[j]));
        EXPECT_EQ(profile.accumulationDepth[j + 1], data.sublayers[sublayer].bottomDepth);
        EXPECT_EQ(profile.stressIncrease[j], data.averageStress[p][sublayer]);
        EXPECT_EQ(profile.overburden[j], data.sublayers[sublayer].overburdenPressure);
        EXPECT_EQ(profile.sublayerBottom[j], data.sublayers[sublayer].bottomDepth);
      }
      EXPECT_EQ(profile.accumulationDepth.front(), 0.0);
      EXPECT_EQ(profile.pointNo, data.points[p].pointNo);
      EXPECT_EQ(profile.totalSettlement, data.totalSettlement[p]);
    }
  }
}

TEST(ProfileDrawing, NumbersTheLayersBetweenTheirBoundaries) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProfileDrawing profile = profileDrawing(*run->data, 1);
  ASSERT_EQ(profile.layers.size(), 4u);
  const double bottoms[] = {4.0, 10.0, 18.0, 24.0};
  double top = 0.0;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(profile.layers[i].layer, static_cast<int32_t>(i) + 1);
    EXPECT_EQ(profile.layers[i].top, top);
    EXPECT_EQ(profile.layers[i].bottom, bottoms[i]);
    top = bottoms[i];
  }
  EXPECT_EQ(profile.deepest, 24.0);
  EXPECT_EQ(profile.units.pressure, std::string("ksf"));
}

TEST(ProfileDrawing, MarksWhereAPointFromALowerLayerStartsCounting) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProblemData& data = *run->data;
  // Point 3 counts from layer 2, whose top is at 4 ft: from the last half
  // foot of layer 1.
  const ProfileDrawing below = profileDrawing(data, 3);
  EXPECT_EQ(below.firstLayer, 2);
  EXPECT_EQ(below.countedFrom, 3.5);
  // Nothing above settles: the curve stands straight up to the surface.
  EXPECT_EQ(below.accumulated[0], below.accumulated[7]);
  EXPECT_EQ(profileDrawing(data, 1).countedFrom, 0.0);
}

TEST(ProfileDrawing, GivesTheStressIncreaseAnAxisOfItsOwn) {
  // Deep profiles carry an overburden many times the stress increase; on a
  // shared axis the increase would hug the left edge.
  for (const char* example : {"warehouse-us", "bridge-pier-si", "tank-farm-large"}) {
    SCOPED_TRACE(example);
    const auto run = computedRun(exampleDeck(example));
    for (int32_t p = 1; p <= run->data->control.pointCount; ++p) {
      SCOPED_TRACE(testing::Message() << "point " << p);
      const ProfileDrawing profile = profileDrawing(*run->data, p);
      const double increase = largestFinite(profile.stressIncrease);
      ASSERT_GT(increase, 0.0);
      EXPECT_GE(profile.stressAxis.high, increase);
      EXPECT_LE(profile.stressAxis.high, 1.1 * increase);
      EXPECT_GE(profile.pressureAxis.high, largestFinite(profile.finalPressure));
      EXPECT_GE(profile.pressureAxis.high, largestFinite(profile.overburden));
      for (std::size_t j = 0; j < profile.finalPressure.size(); ++j) {
        EXPECT_DOUBLE_EQ(profile.finalPressure[j],
                         profile.overburden[j] + profile.stressIncrease[j]);
      }
    }
  }
}

TEST(ProfileDrawing, MarksTheSublayersTheReportWarnsAbout) {
  // Below-curve deck: point 1 presses two sublayers above the curve's last
  // point, point 2 leaves six below its first; us-paginated has piles and
  // pressures above a curve.
  for (const std::string& deck :
       {offCurveDeck(), deckText(FSA_TEST_DATA "/golden/us-paginated/deck.dat")}) {
    const auto run = computedRun(deck);
    const ProblemData& data = *run->data;
    std::set<std::tuple<int32_t, int32_t, CurveSide>> warned;
    for (const OffCurveSublayer& off : offCurveSublayers(data)) {
      warned.insert({off.point, off.sublayer, off.side});
    }
    ASSERT_FALSE(warned.empty());
    std::set<std::tuple<int32_t, int32_t, CurveSide>> marked;
    for (int32_t p = 1; p <= data.control.pointCount; ++p) {
      const ProfileDrawing profile = profileDrawing(data, p);
      int32_t above = 0;
      int32_t below = 0;
      for (std::size_t j = 0; j < profile.marks.size(); ++j) {
        const auto s = static_cast<int32_t>(j) + 1;
        if (profile.marks[j] == SublayerMark::aboveCurve) {
          marked.insert({p, s, CurveSide::aboveCurve});
          ++above;
        } else if (profile.marks[j] == SublayerMark::belowCurve) {
          marked.insert({p, s, CurveSide::belowCurve});
          ++below;
        }
      }
      EXPECT_EQ(profile.aboveCurveCount, above);
      EXPECT_EQ(profile.belowCurveCount, below);
      // Each kind present has its note.
      const auto noted = [&profile](const char* words) {
        return std::any_of(profile.notes.begin(), profile.notes.end(), [words](const auto& note) {
          return note.find(words) != std::string::npos;
        });
      };
      EXPECT_EQ(noted("above the last point of the curve"), above > 0);
      EXPECT_EQ(noted("below the first point of the curve"), below > 0);
    }
    EXPECT_EQ(marked, warned);
  }
}

TEST(ProfileDrawing, CarriesTheCurveOnPastASettlementThatIsNotANumber) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  auto data = std::make_unique<ProblemData>(*run->data);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  data->sublayerSettlement[1][5] = nan;
  data->sublayerSettlement[1][9] = nan;
  data->totalSettlement[1] = nan;
  const ProfileDrawing profile = profileDrawing(*data, 1);
  EXPECT_EQ(profile.notANumberCount, 2);
  EXPECT_EQ(profile.marks[4], SublayerMark::notANumber);
  EXPECT_EQ(profile.marks[8], SublayerMark::notANumber);
  EXPECT_EQ(profile.incompleteAbove, data->sublayers[9].bottomDepth);
  // Every depth has a value: the curve does not stop at the first NaN.
  double finiteSum = 0.0;
  for (int32_t s = 1; s <= data->sublayerCount; ++s) {
    const double value = data->sublayerSettlement[1][s];
    if (std::isfinite(value)) finiteSum += value;
  }
  for (double value : profile.accumulated) EXPECT_TRUE(std::isfinite(value));
  EXPECT_NEAR(profile.accumulated.front(), finiteSum, 1e-9 * finiteSum);
  EXPECT_EQ(profile.accumulated[4], profile.accumulated[5]);  // sublayer 5 adds nothing
  ASSERT_FALSE(profile.notes.empty());
  const std::string& note = profile.notes.back();
  EXPECT_NE(note.find("2 sublayers between 2.0 and 4.5 ft with a settlement that is not a number"),
            std::string::npos)
      << note;
  EXPECT_TRUE(std::isfinite(profile.settlementAxis.high));
}

/// Checks that the vertical extents of labels `height` high centred at
/// the depths do not overlap and stay on the depth axis.
void expectApart(std::vector<double> centres, double height, double deepest) {
  std::sort(centres.begin(), centres.end());
  for (std::size_t k = 0; k < centres.size(); ++k) {
    EXPECT_GE(centres[k] - 0.5 * height, -1e-9);
    EXPECT_LE(centres[k] + 0.5 * height, deepest + 1e-9);
    if (k > 0) {
      EXPECT_GE(centres[k] - centres[k - 1], height - 1e-9);
    }
  }
}

TEST(ProfileDrawing, LabelsNeverOverprint) {
  // Thin layers: the warehouse deck with its third layer cut to 0.5 ft,
  // and tank-farm-large with many load levels.
  const std::string thin = edited(exampleDeck("warehouse-us"), "\n3 18.0 ", "\n3 10.5 ");
  for (const std::string& deck : {thin, exampleDeck("tank-farm-large"),
                                  exampleDeck("bridge-pier-si"), exampleDeck("warehouse-us")}) {
    const auto run = computedRun(deck);
    const ProfileDrawing profile = profileDrawing(*run->data, 1);
    const double height = kProfileLabelHeight * profile.deepest;
    std::vector<double> layerCentres;
    std::set<int32_t> labelled;
    for (const LayerLabel& label : profile.layerLabels) {
      const LayerBand& band = profile.layers[static_cast<std::size_t>(label.layer - 1)];
      // Inside its own layer, clear of the boundaries.
      EXPECT_GE(label.depth - 0.5 * height, band.top - 1e-9);
      EXPECT_LE(label.depth + 0.5 * height, band.bottom + 1e-9);
      layerCentres.push_back(label.depth);
      labelled.insert(label.layer);
    }
    expectApart(layerCentres, height, profile.deepest);
    // A layer without a label is in the side list.
    for (const LayerBand& band : profile.layers) {
      if (labelled.count(band.layer) > 0) continue;
      EXPECT_NE(profile.unlabelledLayers.find(std::to_string(band.layer) + " ("),
                std::string::npos);
    }
    std::vector<double> loadCentres;
    for (const LoadLevel& level : profile.loadLevels) {
      if (!level.label.empty()) loadCentres.push_back(level.labelDepth);
    }
    ASSERT_FALSE(loadCentres.empty());
    expectApart(loadCentres, height, profile.deepest);
  }
  const auto run = computedRun(thin);
  const ProfileDrawing profile = profileDrawing(*run->data, 1);
  EXPECT_EQ(profile.unlabelledLayers, "3 (10.0\u201310.5)");
}

std::vector<std::pair<double, std::string>> levelsOf(const ProfileDrawing& profile) {
  std::vector<std::pair<double, std::string>> levels;
  for (const LoadLevel& level : profile.loadLevels) levels.emplace_back(level.depth, level.label);
  return levels;
}

TEST(ProfileDrawing, PutsTheLoadsActingOnThePointAtTheirDepths) {
  const auto run = computedRun(exampleDeck("bridge-pier-si"));
  // Under the abutment fill: the fill at the surface alone; the pile
  // groups' spread, 25 and 55 m off, does not reach below it.
  const ProfileDrawing abutment = profileDrawing(*run->data, 5);
  EXPECT_EQ(levelsOf(abutment), (std::vector<std::pair<double, std::string>>{{0.0, "ABUT"}}));
  EXPECT_NE(std::find(abutment.notes.begin(), abutment.notes.end(),
                      "Not marked, adding under 1 % of the largest stress increase here: piles 1, "
                      "piles 2"),
            abutment.notes.end());
  // Under pile group 1: its footing alone; the fill 15 m from its edge and
  // group 2, 30 m off, add too little below it to be marked, and are named
  // in a note instead.
  const ProfileDrawing pier = profileDrawing(*run->data, 1);
  ASSERT_EQ(levelsOf(pier).size(), 1u);
  EXPECT_EQ(levelsOf(pier)[0].second, "piles 1");
  // The kind 2 footing: two thirds of the way down the 3-15 m friction
  // zone, on the 0.5 grid.
  EXPECT_EQ(levelsOf(pier)[0].first, 11.0);
  EXPECT_NE(std::find(pier.notes.begin(), pier.notes.end(),
                      "Not marked, adding under 1 % of the largest stress increase here: ABUT, "
                      "piles 2"),
            pier.notes.end());
}

// A load acts on a point when it adds a visible share of the point's
// stress increase: on the warehouse, the slab's centre takes the slab and
// the two column footings beside it, not the stockpile 80 ft off or the
// silo; the silo's centre takes the silo alone.
TEST(LoadsActingOn, AreThoseAddingAShareOfThePointsStressIncrease) {
  const auto run = computedRun(exampleDeck("warehouse-us"));
  const ProblemData& data = *run->data;
  // Entries: SLAB, F-1, F-2, PAD1, SILO.
  struct Case {
    int32_t position;
    std::vector<bool> acting;
  };
  const Case cases[] = {
      {1, {false, true, true, true, false, false}},    // the slab's centre
      {2, {false, true, true, false, false, false}},   // its corner
      {5, {false, false, false, false, false, true}},  // the silo's centre
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "point " << c.position);
    EXPECT_EQ(loadsActingOn(data, c.position), c.acting);
  }
  // Each load marked adds at least the share, each other less: the slab
  // alone is marked when the footings are taken far away.
  const auto apart = computedRun(
      edited(edited(exampleDeck("warehouse-us"), "1  25.0  30.0   8.0", "1 925.0  30.0   8.0"),
             "1  75.0  30.0   8.0", "1 975.0  30.0   8.0"));
  EXPECT_EQ(loadsActingOn(*apart->data, 1),
            (std::vector<bool>{false, true, false, false, false, false}));
}

// An empty silo adds no stress anywhere: it is not marked even below itself.
TEST(LoadsActingOn, ALoadOfNothingIsNotMarked) {
  const auto run =
      computedRun(edited(exampleDeck("warehouse-us"), "2 130.0  75.0  20.0  20.0 0.0 2.50",
                         "2 130.0  75.0  20.0  20.0 0.0 0.00"));
  const std::vector<bool> acting = loadsActingOn(*run->data, 5);
  EXPECT_FALSE(acting[5]);
}

TEST(ProfileDrawings, ShareOneSettlementScaleUnlessAskedToScaleEach) {
  const auto run = computedRun(exampleDeck("tank-farm-large"));
  const ProblemData& data = *run->data;
  const std::vector<ProfileDrawing> shared = profileDrawings(data, false);
  const std::vector<ProfileDrawing> each = profileDrawings(data, true);
  ASSERT_EQ(shared.size(), static_cast<std::size_t>(data.control.pointCount));
  double largest = 0.0;
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    largest = std::max(largest, static_cast<double>(data.totalSettlement[p]));
  }
  for (std::size_t k = 0; k < shared.size(); ++k) {
    EXPECT_EQ(shared[k].position, static_cast<int32_t>(k) + 1);
    EXPECT_EQ(shared[k].settlementAxis.low, shared[0].settlementAxis.low);
    EXPECT_EQ(shared[k].settlementAxis.high, shared[0].settlementAxis.high);
    EXPECT_FALSE(shared[k].settlementScaledEach);
    EXPECT_GE(shared[k].settlementAxis.high, largest);
    // Scaled to itself, the axis just holds the point's own curve.
    EXPECT_GE(each[k].settlementAxis.high, largestFinite(each[k].accumulated));
    EXPECT_LE(each[k].settlementAxis.high, 1.1 * largestFinite(each[k].accumulated) + 1e-12);
  }
}

}  // namespace
}  // namespace fsa
