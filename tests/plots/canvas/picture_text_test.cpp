#include "plots/canvas/picture_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace fsa {
namespace {

TEST(SettlementLabel, PrintsWhatTableSevenPrintsAndNeverALongNumber) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {3.085f, "3.085"},        // three decimals, not three significant digits
      {3.0845f, "3.085"},       // the float lies just above the halfway point
      {0.0625f, "0.063"},       // an exact halfway case rounds away from zero
      {-0.0004f, "0.000"},      // no minus sign on a value that prints as zero
      {-0.012f, "-0.012"},      //
      {24.0f, "24.000"},        //
      {9999.999f, "9999.999"},  // the widest value the column holds
      {-999.999f, "-999.999"},  //
      {12345.678f, "1.235e+04"},
      {-1000.0f, "-1.000e+03"},
      {3.0e30f, "3.000e+30"},
      {nan, "NaN"},
      {inf, "Inf"},
      {-inf, "-Inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settlementLabel(c.value), c.text) << c.value;
  }
}

TEST(SettlementText, WritesThreeSignificantDigits) {
  EXPECT_EQ(settlementText(4.96f), "4.96");
  EXPECT_EQ(settlementText(96.3f), "96.3");
  EXPECT_EQ(settlementText(0.0635), "0.0635");
  EXPECT_EQ(settlementText(-0.608), "-0.608");
  EXPECT_EQ(settlementText(1234.6), "1235");
  EXPECT_EQ(settlementText(0.0), "0");
  EXPECT_EQ(settlementText(0.000123456), "0.000123");
  EXPECT_EQ(settlementText(std::numeric_limits<double>::quiet_NaN()), "n/a");
  EXPECT_EQ(settlementText(-std::numeric_limits<double>::infinity()), "n/a");
}

TEST(DisplayText, TrimsAndMakesDeckTextValidUtf8) {
  EXPECT_EQ(displayText("  SLAB  "), "SLAB");
  EXPECT_EQ(displayText("    "), "");
  EXPECT_EQ(displayText("A\tB\rC"), "A B C");
  EXPECT_EQ(displayText("#1"), "#1");                    // written literally by the renderer
  EXPECT_EQ(displayText("CAF\xC9"), "CAF\xC3\x89");      // Latin-1 É
  EXPECT_EQ(displayText("CAF\xC3\x89"), "CAF\xC3\x89");  // UTF-8 É kept
  EXPECT_EQ(displayText("\xE2\x89\xA4 1/750"), "\xE2\x89\xA4 1/750");  // ≤
  EXPECT_EQ(displayText("\xC3"), "\xC3\x83");                          // a cut sequence
  EXPECT_EQ(displayText("\xE0\x80\xAF"), "\xC3\xA0\xC2\x80\xC2\xAF");  // overlong
}

TEST(SpreadApart, KeepsLabelsApartInTheirOrderAndBetweenTheEnds) {
  struct Case {
    std::vector<double> wanted;
    double pitch;
    std::vector<double> placed;
  };
  const Case cases[] = {
      {{0.2, 0.5, 0.8}, 0.1, {0.2, 0.5, 0.8}},                        // already apart
      {{0.5, 0.45}, 0.1, {0.55, 0.45}},                               // pushed apart, order kept
      {{0.99, 0.98}, 0.1, {1.0, 0.9}},                                // held inside the top end
      {{-0.3, 0.0}, 0.1, {0.0, 0.1}},                                 // and the bottom end
      {{0.5, 0.5, 0.5, 0.5, 0.5}, 0.5, {0.0, 0.25, 0.5, 0.75, 1.0}},  // squeezed to fit
  };
  for (const Case& c : cases) {
    const std::vector<double> placed = spreadApart(c.wanted, c.pitch, 0.0, 1.0);
    ASSERT_EQ(placed.size(), c.placed.size());
    for (std::size_t k = 0; k < placed.size(); ++k) EXPECT_NEAR(placed[k], c.placed[k], 1e-12);
  }
}

/// Labels along a horizontal axis, as written: each inside the axis and
/// clear of its neighbours.
void expectLabelsApart(const AxisTicks& ticks, double low, double high, double lengthMm,
                       double charMm) {
  ASSERT_EQ(ticks.values.size(), ticks.labels.size());
  ASSERT_EQ(ticks.values.size(), ticks.justification.size());
  std::vector<std::pair<double, double>> extents;  // mm from the axis' start
  for (std::size_t k = 0; k < ticks.values.size(); ++k) {
    const double at = (ticks.values[k] - low) / (high - low) * lengthMm;
    const double width = textWidth(ticks.labels[k]) * charMm;
    extents.emplace_back(at - ticks.justification[k] * width,
                         at + (1.0 - ticks.justification[k]) * width);
  }
  for (std::size_t k = 0; k < extents.size(); ++k) {
    // Centred labels may reach a little past the end.
    const double reach = 0.5 * charMm;
    if (ticks.values[k] == low) {
      EXPECT_GE(extents[k].first, -1e-9);
    }
    if (ticks.values[k] == high) {
      EXPECT_LE(extents[k].second, lengthMm + 1e-9);
    }
    EXPECT_GE(extents[k].first, -reach - 1e-9);
    if (k + 1 < extents.size()) {
      EXPECT_LT(extents[k].second, extents[k + 1].first)
          << ticks.labels[k] << " runs into " << ticks.labels[k + 1];
    }
  }
}

TEST(AxisTicks, LabelsFitTheAxisAndTellTheTicksApart) {
  struct Case {
    double low;
    double high;
    double lengthMm;
  };
  const Case cases[] = {
      {-0.0158, 0.0, 60.0},  // heave of a point: "-0.015-0.010-0.0050.000"
      {-0.0158, 0.0, 20.0},  // the same on a narrow panel
      {0.0, 2.3e-5, 70.0},   // labels on both ends of a panel
      {0.0, 24.7, 60.0},     //
      {0.0, 41000.0, 60.0},  // overburden in psf
      {-3.2e-7, 2.9e-6, 60.0}, {0.0, 8.4e8, 60.0},
      {1234.5, 1234.9, 60.0},  // a narrow range far from zero
  };
  constexpr double kCharMm = 3.2;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << " to " << c.high << " on " << c.lengthMm << " mm");
    const AxisTicks ticks = axisTicks(c.low, c.high, c.lengthMm, kCharMm, true);
    ASSERT_FALSE(ticks.values.empty());
    // Apart at the size they are written in.
    expectLabelsApart(ticks, c.low, c.high, c.lengthMm, kCharMm * ticks.labelScale);
    std::vector<std::string> written;
    for (const std::string& label : ticks.labels) {
      if (!label.empty()) written.push_back(label);
    }
    // At least the two ends' worth where the axis is some labels wide.
    EXPECT_GE(written.size(), c.lengthMm >= 40.0 ? 2u : 1u);
    EXPECT_EQ(std::set<std::string>(written.begin(), written.end()).size(), written.size());
    for (std::size_t k = 0; k < ticks.values.size(); ++k) {
      EXPECT_GE(ticks.values[k], c.low - 1e-9 * std::fabs(c.low));
      EXPECT_LE(ticks.values[k], c.high + 1e-9 * std::fabs(c.high));
      EXPECT_LE(ticks.labels[k].size(), 9u) << ticks.labels[k];
      // PLplot draws its ticks at the multiples of the step.
      const double multiple = ticks.values[k] / ticks.step;
      EXPECT_NEAR(multiple, std::round(multiple), 1e-6);
    }
  }
}

TEST(AxisTicks, ANarrowPanelCarriesAtLeastFourLabels) {
  // The profile's panels: about 93 mm of page with labels 7.7 mm high,
  // ranges of stress, pressure and settlement as the examples draw them,
  // where full-size labels left two (0 and 0.2, 0 and 200) or three.
  struct Case {
    double high;
    double lengthMm;
    double charMm;
    bool fullSize;  ///< four labels fit without making them smaller
  };
  const Case cases[] = {
      {0.0818395, 93.13, 7.70, false},
      {210.0, 40.0, 3.5, false},
      {1.04998, 93.13, 7.70, false},
      {2.62491, 93.13, 7.70, false},
      {5.20349, 84.67, 7.70, true},
      {3.4509, 93.13, 7.70, true},
      // Zero written "0" rather than "0.0" leaves room for 0.1, 0.2, 0.3.
      {0.323001, 93.13, 7.70, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "0 to " << c.high << " on " << c.lengthMm << " mm");
    const AxisTicks ticks = axisTicks(0.0, c.high, c.lengthMm, c.charMm, true);
    EXPECT_GE(labelledTicks(ticks), kFewestTickLabels);
    EXPECT_EQ(ticks.labelScale == 1.0, c.fullSize) << ticks.labelScale;
    EXPECT_GE(ticks.labelScale, 0.6);
    // Apart at the size they are written in.
    expectLabelsApart(ticks, 0.0, c.high, c.lengthMm, c.charMm * ticks.labelScale);
    EXPECT_EQ(ticks.labels.front(), "0");
  }
  // A stub of an axis keeps the smallest labels that tell its ends apart
  // rather than none.
  const AxisTicks stub = axisTicks(0.0, 0.0818, 12.0, 7.7, true);
  EXPECT_GE(labelledTicks(stub), 1);
  expectLabelsApart(stub, 0.0, 0.0818, 12.0, 7.7 * stub.labelScale);
}

TEST(AxisTicks, ChoosesReadableFormats) {
  const AxisTicks heave = axisTicks(-0.0158, 0.0, 60.0, 3.2, true);
  // Zero without a sign, the heave in plain decimals.
  EXPECT_EQ(heave.labels.back().find_first_not_of("0."), std::string::npos) << heave.labels.back();
  EXPECT_EQ(heave.labels[1].substr(0, 4), "-0.0");
  EXPECT_EQ(heave.labels.back(), "0");
  const AxisTicks tiny = axisTicks(0.0, 2.9e-6, 60.0, 3.2, true);
  EXPECT_NE(tiny.labels.back().find("e-06"), std::string::npos) << tiny.labels.back();
  const AxisTicks depth = axisTicks(0.0, 1550.0, 200.0, 3.2, false);
  ASSERT_GE(depth.values.size(), 4u);
  // Four-digit depths: the title beside them must stand clear of four digits.
  EXPECT_GE(depth.widestLabel, textWidth("1000"));
  for (std::size_t k = 0; k + 1 < depth.values.size(); ++k) {
    EXPECT_GT((depth.values[k + 1] - depth.values[k]) / 1550.0 * 200.0, 3.2);
  }
}

TEST(AxisTicks, AnEmptyOrUndefinedRangeHasNoLabels) {
  for (auto [low, high] : {std::pair{0.0, 0.0}, std::pair{1.0, std::nan("")}}) {
    const AxisTicks ticks = axisTicks(low, high, 60.0, 3.2, true);
    EXPECT_TRUE(ticks.labels.empty());
    EXPECT_GT(ticks.step, 0.0);
  }
}

}  // namespace
}  // namespace fsa
