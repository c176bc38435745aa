/*
 * Checks how buildSublayers cuts the soil layers into slices 0.5 thick and lists the depths of
 * their centres and edges. Problem data is filled by hand with layers, boundary depths and the
 * layer count, then built and compared. Each layer uses the curve of its own number, so a
 * sublayer's curve index tells which layer it came from. Arrays count from 1.
 */
#include "input/sublayers.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "records/run_end.hpp"

namespace fsa {
namespace {

/// Problem data with layers of the given bottom depths; layer i uses curve i.
std::unique_ptr<ProblemData> layered(std::initializer_list<float> bottoms) {
  // The boundary depth has to be set along with the layer, since both hold the bottom. Weight and
  // thickness factor differ from layer to layer, so a sublayer that took its values from the wrong
  // one is noticed.
  auto data = std::make_unique<ProblemData>();
  int i = 0;
  for (float bottom : bottoms) {
    ++i;
    data->layers[i] =
        SoilLayer{i, bottom, 100.0f + static_cast<float>(i), i, 0.5f * static_cast<float>(i)};
    data->layerBoundaryDepth[i] = bottom;
  }
  data->control.layerCount = i;
  return data;
}

// Layer 1 is 2.0 thick and gives 4 sublayers, layer 2 is 3.0 thick and gives 6. All depths are
// multiples of 0.25, which float holds exactly, so they can be compared without a tolerance.
TEST(BuildSublayers, HalfUnitGridFromTheSurface) {
  auto data = layered({2.0f, 5.0f});
  buildSublayers(*data);
  ASSERT_EQ(data->sublayerCount, 10);
  for (int j = 1; j <= 10; ++j) {
    const Sublayer& sub = data->sublayers[j];
    EXPECT_EQ(sub.number, j);
    EXPECT_EQ(sub.curveIndex, j <= 4 ? 1 : 2);
    EXPECT_EQ(sub.unitWeight, j <= 4 ? 101.0f : 102.0f);
    EXPECT_EQ(sub.thicknessFactor, j <= 4 ? 0.5f : 1.0f);
    EXPECT_EQ(sub.bottomDepth, 0.5f * static_cast<float>(j));
    EXPECT_EQ(sub.thickness, 0.5f);
    EXPECT_EQ(sub.centerDepth, 0.5f * static_cast<float>(j) - 0.25f);
  }
  // Ten sublayers have 2 * 10 + 1 = 21 depth points: point 1 is the surface, point 2j the centre
  // of sublayer j and point 2j + 1 its bottom.
  for (int i = 1; i <= 21; ++i) EXPECT_EQ(data->depthPoints[i], 0.25f * static_cast<float>(i - 1));
}

// Each layer gives as many whole half units as fit its own thickness, and the rest is dropped, not
// carried over. The grid has no gaps, so its bottom can differ from that of the profile: bottoms
// 1.3 and 3.0 give 2 + 3 sublayers, ending at 2.5.
TEST(BuildSublayers, LayersThatAreNotWholeHalfUnits) {
  struct Case {
    std::vector<float> bottoms;
    int count;
    float lastBottom;
    std::vector<int> curveOfSublayer;  // 1-based sublayers
  };
  const Case cases[] = {
      // a layer 0.4 thick gets nothing; the next one follows on directly
      {{1.0f, 1.4f, 2.4f}, 4, 2.0f, {1, 1, 3, 3}},
      // 1.3 gives 2 sublayers, the next 1.7 gives 3, ending at 2.5
      {{1.3f, 3.0f}, 5, 2.5f, {1, 1, 2, 2, 2}},
      // 2.5 and 2.7 both give 5
      {{2.5f, 5.2f}, 10, 5.0f, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2}},
      // a bottom above its top gives nothing
      {{2.0f, 1.0f, 2.0f}, 6, 3.0f, {1, 1, 1, 1, 3, 3}},
  };
  for (const Case& c : cases) {
    auto data = std::make_unique<ProblemData>();
    int32_t layer = 0;
    for (float bottom : c.bottoms) {
      ++layer;
      data->layers[layer] = SoilLayer{layer, bottom, 100.0f, layer, 1.0f};
      data->layerBoundaryDepth[layer] = bottom;
    }
    data->control.layerCount = static_cast<int32_t>(c.bottoms.size());
    buildSublayers(*data);
    ASSERT_EQ(data->sublayerCount, c.count);
    EXPECT_EQ(data->sublayers[c.count].bottomDepth, c.lastBottom);
    EXPECT_EQ(data->depthPoints[2 * c.count + 1], c.lastBottom);
    // layer i uses curve i, so the curves name the layers each sublayer was cut from
    const std::vector<int32_t> layerOf = sublayerLayers(*data);
    // One more than the count, because the entry for sublayer j is at index j.
    ASSERT_EQ(layerOf.size(), static_cast<std::size_t>(c.count) + 1);
    for (int j = 1; j <= c.count; ++j) {
      EXPECT_EQ(data->sublayers[j].curveIndex, c.curveOfSublayer[j - 1]);
      EXPECT_EQ(data->sublayers[j].layer, c.curveOfSublayer[j - 1]);
      EXPECT_EQ(layerOf[static_cast<std::size_t>(j)], c.curveOfSublayer[j - 1]);
    }
  }
}

// No layers, or one of 0.3 that is thinner than a half unit, is valid input: the count is 0 and
// the surface remains as the first depth point.
TEST(BuildSublayers, NoSublayers) {
  for (auto bottoms : {std::initializer_list<float>{}, std::initializer_list<float>{0.3f}}) {
    auto data = layered(bottoms);
    buildSublayers(*data);
    EXPECT_EQ(data->sublayerCount, 0);
    EXPECT_EQ(data->depthPoints[1], 0.0f);
  }
}

// 387.5 / 0.5 = 775 fills the grid exactly, with 2 * 775 + 1 = 1551 depth points; 388.0 would need
// 776. A depth of 1.0e30 asks for a count that fits no 32-bit integer and must still end in the
// same refusal.
TEST(BuildSublayers, CapacityIsKept) {
  auto full = layered({387.5f});
  buildSublayers(*full);
  EXPECT_EQ(full->sublayerCount, 775);
  EXPECT_EQ(full->depthPoints[1551], 387.5f);

  for (float bottom : {388.0f, 1.0e30f}) {
    auto deep = layered({bottom});
    try {
      buildSublayers(*deep);
      ADD_FAILURE() << "a profile " << bottom << " deep was accepted";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.status, kExitRefused);
      EXPECT_NE(end.message.find("sublayers exceed the limit of 775"), std::string::npos);
    }
    // The refusal leaves no sublayers counted, not a partly filled grid.
    EXPECT_EQ(deep->sublayerCount, 0);
  }
}

}  // namespace
}  // namespace fsa
