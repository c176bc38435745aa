/*
 * Checks the drawings of a parameter study without running one: small helpers build a study,
 * fabricate results from two functions and work out statistics, and the tests hand these to the
 * drawing functions and inspect the returned bins, marks, bars, curves and notes. Near the end
 * drawStudyPlots() writes real svg and png files. The data flow one way, from StudyInput to
 * StudyResults to StudyStatistics to a drawing, so a test that alters statistics does so after
 * summarised() and before drawing. Samples and points are numbered from 1, while the vectors of
 * sample ends and point statistics are indexed from 0.
 */
#include "plots/study/study_drawing.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "plots/computed_deck.hpp"
#include "plots/picture_folder.hpp"
#include "plots/study/study_picture.hpp"
#include "records/run_end.hpp"
namespace fsa {
namespace {

namespace fs = std::filesystem;
using testing_support::computedRun;
using testing_support::exampleDeck;

// Sets just the three fields that identify an item. The entry number and the time field keep their
// defaults, so a test that needs a deck name in a label, or a time item, sets them itself.
StudyVariable variable(const std::string& item, StudyTable table, StudyField field) {
  StudyVariable v;
  v.item = item;
  v.table = table;
  v.field = field;
  return v;
}

/// A study of `samples` samples: value(k, v) for each variable and
/// settle(k, p) for each point, with the samples in `stopped` ended by the
/// data.
StudyResults madeUpResults(const ProblemData& data, std::uint64_t samples,
                           std::size_t variableCount,
                           const std::function<float(std::uint64_t, std::size_t)>& value,
                           const std::function<double(std::uint64_t, std::int32_t)>& settle,
                           const std::vector<std::uint64_t>& stopped = {}) {
  // The vectors are flat and filled sample by sample: `values` holds variableCount numbers a
  // sample and `settlement` pointCount numbers a sample. With 2 variables, sample 3 has its values
  // at indices 4 and 5. Changing the nesting of the loops would hand the readers another sample's
  // numbers.
  StudyResults results;
  results.pointCount = data.control.pointCount;
  results.sampleCount = samples;
  results.variableCount = variableCount;
  for (std::uint64_t k = 1; k <= samples; ++k) {
    const bool ran = std::find(stopped.begin(), stopped.end(), k) == stopped.end();
    // A stopped sample still gets its variable values, since it was drawn before it failed.
    // Leaving them out would shift the values of the samples after it.
    for (std::size_t v = 0; v < variableCount; ++v) results.values.push_back(value(k, v));
    for (std::int32_t p = 1; p <= results.pointCount; ++p) {
      // The zero of a stopped sample is a filler that keeps the rows the same length. Readers have
      // to look at the sample's end first, or the zero would count as a settlement. settle() is
      // not called for such a sample.
      results.settlement.push_back(ran ? static_cast<float>(settle(k, p)) : 0.0f);
    }
    results.ends.push_back(ran ? SampleEnd::normal : SampleEnd::dataCondition);
    results.endTexts.push_back(ran ? "" : "area 1 on the boundary of layer 2");
  }
  return results;
}

/// The statistics as the study reports them, worked out here the plain
/// way: the drawing only reads them. No rank correlations.
StudyStatistics summarised(const StudyInput& study, const StudyResults& results) {
  // Statistics come from normal samples alone, and the points are appended in position order, so
  // position p is found at points[p - 1]. The tests rely on that when they overwrite correlations
  // by hand.
  StudyStatistics statistics;
  for (SampleEnd end : results.ends) {
    if (end == SampleEnd::normal) ++statistics.normalSamples;
    if (end == SampleEnd::dataCondition) ++statistics.dataConditionSamples;
    if (end == SampleEnd::refused) ++statistics.refusedSamples;
  }
  for (std::int32_t p = 1; p <= results.pointCount; ++p) {
    PointStatistics point;
    point.position = p;
    std::vector<double> s;
    for (std::uint64_t k = 1; k <= results.sampleCount; ++k) {
      // `ends` is indexed from 0, but pointSettlement() takes the sample and the point counted
      // from 1, hence k - 1 beside a plain k.
      if (results.ends[k - 1] == SampleEnd::normal) s.push_back(results.pointSettlement(k, p));
    }
    std::sort(s.begin(), s.end());
    const auto n = static_cast<double>(s.size());
    // Without a normal sample the division by n would be 0/0, so the point keeps its default
    // figures and its exceedance list stays empty.
    if (!s.empty()) {
      point.mean = std::accumulate(s.begin(), s.end(), 0.0) / n;
      double squares = 0.0;
      for (double v : s) squares += (v - point.mean) * (v - point.mean);
      // Sample standard deviation, divided by n - 1. A single sample would divide by zero, so it
      // is given a scatter of 0.
      point.sd = s.size() > 1 ? std::sqrt(squares / (n - 1.0)) : 0.0;
      // Percentile by linear interpolation between neighbouring ranks. With five values q = 0.05
      // gives i = 0.2, a fifth of the way from s[0] to s[1], and q = 0.5 gives exactly s[2]. For q
      // = 1, or a single value, there is no right-hand neighbour and s[b] is returned as it is.
      auto at = [&s](double q) {
        const double i = q * static_cast<double>(s.size() - 1);
        const auto b = static_cast<std::size_t>(i);
        return b + 1 < s.size() ? s[b] + (i - static_cast<double>(b)) * (s[b + 1] - s[b]) : s[b];
      };
      point.p5 = at(0.05);
      point.p50 = at(0.5);
      point.p95 = at(0.95);
      point.min = s.front();
      point.max = s.back();
      // One share a limit, in the order of study.limits, which the tests use to pair limit i with
      // exceedance[i]. The comparison is strict: a settlement equal to the limit does not exceed
      // it.
      for (float limit : study.limits) {
        point.exceedance.push_back(
            static_cast<double>(
                std::count_if(s.begin(), s.end(), [limit](double v) { return v > limit; })) /
            n);
      }
    }
    // One empty correlation a variable. The length has to match study.variables, because tests
    // replace the list with values in that same order.
    point.spearman.assign(study.variables.size(), std::nullopt);
    statistics.points.push_back(point);
  }
  // Ranks the points by mean settlement, largest first, and keeps at most four. The entries are
  // positions from 1, hence a - 1 and b - 1 in the comparison. The sort is stable, so points of
  // equal mean stay in position order and the choice is the same on every run.
  std::vector<std::int32_t> order(statistics.points.size());
  std::iota(order.begin(), order.end(), 1);
  std::stable_sort(order.begin(), order.end(), [&statistics](std::int32_t a, std::int32_t b) {
    return statistics.points[a - 1].mean > statistics.points[b - 1].mean;
  });
  order.resize(std::min<std::size_t>(order.size(), 4));
  statistics.chosenPoints = order;
  return statistics;
}

/// An evenly spread share in (0, 1) for sample k: a low-discrepancy
/// sequence, the same on every machine.
double spread(std::uint64_t k, double shift = 0.0) {
  // Takes the fractional part of k times the golden ratio's fraction: k = 1 gives 0.618 and k = 2
  // gives 0.236. `shift` moves the whole sequence round the unit interval, which gives a second
  // variable other shares for the same samples.
  const double u = std::fmod(static_cast<double>(k) * 0.6180339887498949 + shift, 1.0);
  // Squeezes the share into 0.001 to 0.999, so that neither end of the interval is reached.
  return 0.001 + 0.998 * u;
}

/// The lognormal factor of median 1 and about 30 % scatter at share u.
double lognormalFactor(double u) {
  // Rises steadily with u and is 1 at u = 0.5, where erf is 0. For the shares spread() returns it
  // stays between about 0.56 and 1.77, which is what lets the tests place limits surely inside or
  // surely beyond the settlements.
  return std::exp(0.3 * std::sqrt(2.0) * std::erf(2.0 * u - 1.0) * 1.6);
}

// Starts with two variables, so the results made for it need a variableCount of 2. A test that
// pushes further variables has to raise that count and the length of its correlation lists to
// match.
StudyInput monteCarlo(std::uint64_t samples, std::vector<float> limits) {
  StudyInput study;
  study.method = SamplingMethod::monteCarlo;
  study.sampleCount = samples;
  study.limits = std::move(limits);
  study.variables = {variable("area.1.loading", StudyTable::area, StudyField::loading),
                     variable("layer.*.unit_weight", StudyTable::layer, StudyField::unitWeight)};
  return study;
}

// Matches a part of a note, so a test can pin the words that matter and leave the rest of the
// sentence open.
bool hasNote(const std::vector<std::string>& notes, const std::string& text) {
  return std::any_of(notes.begin(), notes.end(), [&text](const std::string& note) {
    return note.find(text) != std::string::npos;
  });
}

// Bars must join without gaps and be half open, with the last one closed, so that a value on an
// inner edge belongs to the bar on its right and the largest value still has a bar.
TEST(HistogramBins, CoverTheSamplesFromSmallestToLargestAndCountEachOnce) {
  struct Case {
    const char* what;
    std::vector<double> values;
    std::size_t fewest;
    std::size_t most;
  };
  std::vector<double> skewed;
  for (std::uint64_t k = 1; k <= 2000; ++k) skewed.push_back(lognormalFactor(spread(k)));
  // Forty of the 42 values are 2.0, so both quartiles are 2.0 and the interquartile range is 0. A
  // bar width taken from that range alone would be 0.
  std::vector<double> tied(40, 2.0);
  tied.push_back(1.0);
  tied.push_back(3.5);
  // Evenly spaced values can fall right on bar edges, where rounding could count one twice or not
  // at all.
  std::vector<double> evenTenths;
  for (int k = 0; k <= 100; ++k) evenTenths.push_back(0.1 * k);
  // For the short samples the expected number of bars is the number of values, 5 and 2, below the
  // usual minimum. The last two columns are the smallest and largest count accepted.
  const std::vector<Case> cases = {
      {"2000 skewed samples", skewed, kFewestBins, kMostBins},
      {"quartiles that coincide", tied, kFewestBins, kMostBins},
      {"101 even values, one on every edge", evenTenths, kFewestBins, kMostBins},
      {"fewer samples than the fewest bars", {0.5, 0.9, 1.3, 1.4, 2.0}, 5, 5},
      {"two samples", {-0.2, 0.7}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // histogramBins() is given its values in rising order, here and in the tests below, so the
    // case is copied and sorted first.
    std::vector<double> sorted = c.values;
    std::sort(sorted.begin(), sorted.end());
    const std::vector<HistogramBin> bins = histogramBins(sorted);
    ASSERT_GE(bins.size(), c.fewest);
    ASSERT_LE(bins.size(), c.most);
    // Exact equality is meant: the outer edges are the smallest and largest sample themselves. An
    // edge rounded inwards would leave a sample outside the bars.
    EXPECT_EQ(bins.front().from, sorted.front());
    EXPECT_EQ(bins.back().to, sorted.back());
    std::uint64_t counted = 0;
    for (std::size_t k = 0; k < bins.size(); ++k) {
      EXPECT_LT(bins[k].from, bins[k].to) << "bar " << k;
      if (k > 0) {
        EXPECT_EQ(bins[k].from, bins[k - 1].to) << "bar " << k;
      }
      // Each value in the bar whose edges hold it, the largest in the last.
      const auto inside = std::count_if(sorted.begin(), sorted.end(), [&](double v) {
        return v >= bins[k].from && (v < bins[k].to || k + 1 == bins.size());
      });
      EXPECT_EQ(bins[k].count, static_cast<std::uint64_t>(inside)) << "bar " << k;
      counted += bins[k].count;
    }
    // The per-bar comparison shows that each count fits its edges. This sum shows in addition that
    // no sample fell between bars or into two of them.
    EXPECT_EQ(counted, sorted.size());
  }
  // Freedman-Diaconis on a large sample asks for more than the fewest bars.
  std::sort(skewed.begin(), skewed.end());
  EXPECT_GT(histogramBins(skewed).size(), static_cast<std::size_t>(kFewestBins));
}

// With no range to divide, a bar from the smallest to the largest value would have no width, so it
// has to be widened on both sides. The zeros matter because a widening proportional to the value
// would still be 0.
TEST(HistogramBins, OneValueOrAllEqualMakeOneBarRoundIt) {
  for (const std::vector<double>& values :
       {std::vector<double>{1.25}, std::vector<double>(30, 1.25), std::vector<double>(3, 0.0)}) {
    const std::vector<HistogramBin> bins = histogramBins(values);
    ASSERT_EQ(bins.size(), 1u);
    EXPECT_LT(bins[0].from, values[0]);
    EXPECT_GT(bins[0].to, values[0]);
    EXPECT_EQ(bins[0].count, values.size());
  }
  EXPECT_TRUE(histogramBins({}).empty());
}

// The nearer a share lies to 0 or 1, the more decimals it needs: 0.9995 is written 99.950 %, since
// one decimal would round it to 100.0 %. The plain texts for none and for all belong to exactly 0
// and exactly 1.
TEST(PercentText, NeverReadsAsNoneOrAllWhenItIsNeither) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0.0, "0 %"},       {1.0, "100 %"},       {0.234, "23.4 %"},   {0.5, "50.0 %"},
      {0.0012, "0.12 %"}, {0.9995, "99.950 %"}, {1e-6, "0.00010 %"}, {0.05, "5.0 %"},
  };
  for (const auto& [share, text] : cases) EXPECT_EQ(percentText(share), text) << share;
}

// Stored as a float, 0.1 is about 0.1000000015 once widened to double, so the text has to be the
// short decimal that names the float and not the digits of the widened number. Whole numbers carry
// no decimal point.
TEST(StudyValueText, WritesLimitsAsTheStudyFileDoes) {
  EXPECT_EQ(studyValueText(1.5f), "1.5");
  EXPECT_EQ(studyValueText(1.125f), "1.125");
  EXPECT_EQ(studyValueText(25.0f), "25");
  EXPECT_EQ(studyValueText(0.1f), "0.1");
}

TEST(ItemUnit, NamesTheUnitTheDeckWritesTheItemIn) {
  const UnitNames us = unitNamesFor(1);
  const UnitNames si = unitNamesFor(2);
  struct Case {
    StudyVariable item;
    std::string inUs;
    std::string inSi;
  };
  // Table and field decide the unit together: a loading on an area is a pressure, ksf or kPa,
  // while a loading on a pile is a force, kip or kN.
  const std::vector<Case> cases = {
      {variable("area.1.loading", StudyTable::area, StudyField::loading), "ksf", "kPa"},
      {variable("pile.1.loading", StudyTable::pile, StudyField::loading), "kip", "kN"},
      {variable("layer.2.bottom", StudyTable::layer, StudyField::bottom), "ft", "m"},
      {variable("layer.*.unit_weight", StudyTable::layer, StudyField::unitWeight), "lb/ft**3",
       "kN/m**3"},
      {variable("area.1.slope", StudyTable::area, StudyField::slope), "", ""},
      {variable("curve.1.strain_factor", StudyTable::curve, StudyField::strainFactor), "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(itemUnit(c.item, us), c.inUs) << c.item.item;
    EXPECT_EQ(itemUnit(c.item, si), c.inSi) << c.item.item;
  }
}

// Gives each test its own computed run of the example deck, from which the settlements, point
// numbers, unit names and identifiers in the expectations are taken.
class StudyDrawing : public testing::Test {
 protected:
  void SetUp() override {
    // Two points are the least the tests below can work with, since some draw point 2. A failed
    // ASSERT here also keeps the test body from running on data it could not use. References from
    // data() stay good while run_ lives, which is the length of one test.
    run_ = computedRun(exampleDeck("warehouse-us"));
    ASSERT_GE(data().control.pointCount, 2);
  }
  const ProblemData& data() const { return *run_->data; }
  /// The run's total at the point times the lognormal factor of sample k,
  /// the factor rising with variable 0 and falling with variable 1.
  StudyResults lognormal(std::uint64_t samples, const std::vector<std::uint64_t>& stopped = {}) {
    return madeUpResults(
        data(), samples, 2,
        [](std::uint64_t k, std::size_t v) {
          // Variable 0 runs from about 1 to 2 and variable 1 from about 110 to 120. The shift of
          // 0.3 makes the second take other shares than the first in the same sample.
          return static_cast<float>(v == 0 ? 1.0 + spread(k) : 120.0 - 10.0 * spread(k, 0.3));
        },
        [this](std::uint64_t k, std::int32_t p) {
          // totalSettlement is indexed by the position counted from 1, as data().points is, unlike
          // the statistics, which start at 0. Every point of a sample gets the same factor, so the
          // points keep the order of their computed totals.
          return data().totalSettlement[p] * lognormalFactor(spread(k));
        },
        stopped);
  }

 private:
  std::unique_ptr<MemoryRun> run_;
};

TEST_F(StudyDrawing, HistogramCountsTheNormalSamplesAndItsDistributionRisesToOne) {
  // Three of 400 stopped leaves the 397 expected below. Sample 7 comes first and is the one whose
  // text the note has to quote.
  const std::vector<std::uint64_t> stopped = {7, 50, 51};
  const StudyResults results = lognormal(400, stopped);
  const std::int32_t position = 1;
  const double total = data().totalSettlement[position];
  // One limit below most samples, one above most, one far beyond all.
  StudyInput study =
      monteCarlo(400, {static_cast<float>(0.8 * total), static_cast<float>(1.3 * total),
                       static_cast<float>(20.0 * total)});
  const StudyStatistics statistics = summarised(study, results);
  const auto drawing = histogramDrawing(data(), study, results, statistics, position);
  ASSERT_TRUE(drawing.has_value());

  std::uint64_t counted = 0;
  for (const HistogramBin& bin : drawing->bins) counted += bin.count;
  EXPECT_EQ(counted, 397u);
  EXPECT_EQ(drawing->sampleCount, 397u);
  const PointStatistics& point = statistics.points[position - 1];
  // Both ends are compared with the statistics without a tolerance, which ties the bars to the
  // same 397 samples the figures came from.
  EXPECT_EQ(drawing->bins.front().from, point.min);
  EXPECT_EQ(drawing->bins.back().to, point.max);

  // The distribution: from 0 to 1, never falling, across the whole axis,
  // at every settlement the share of samples at or below it.
  const std::vector<double>& x = drawing->distributionX;
  // The curve is two parallel vectors of corners. At a sample the same x appears twice, first with
  // the share below it and then with the share including it, which draws the vertical rise. That
  // is why x may repeat in the loop below but not fall.
  const std::vector<double>& share = drawing->distributionShare;
  ASSERT_EQ(x.size(), share.size());
  EXPECT_EQ(share.front(), 0.0);
  EXPECT_EQ(share.back(), 1.0);
  EXPECT_EQ(x.front(), drawing->settlementAxis.low);
  EXPECT_EQ(x.back(), drawing->settlementAxis.high);
  for (std::size_t k = 1; k < x.size(); ++k) {
    EXPECT_GE(x[k], x[k - 1]);
    EXPECT_GE(share[k], share[k - 1]);
  }
  const double median = point.p50;
  // With 397 samples the median is the 199th, so the share just below it is 198/397 and at it
  // 199/397. The tolerance of 2/397 admits either corner of that rise.
  const auto atMedian = std::lower_bound(x.begin(), x.end(), median) - x.begin();
  EXPECT_NEAR(share[static_cast<std::size_t>(atMedian)], 0.5, 2.0 / 397.0);

  // The axes hold every bar and the limits near enough; the far one is a note.
  EXPECT_LT(drawing->settlementAxis.low, point.min);
  EXPECT_GT(drawing->settlementAxis.high, point.max);
  std::uint64_t tallest = 0;
  for (const HistogramBin& bin : drawing->bins) tallest = std::max(tallest, bin.count);
  // The strict comparison asks for some room above the tallest bar, and the next line for the same
  // above the full share.
  EXPECT_GT(drawing->countAxis.high, static_cast<double>(tallest));
  EXPECT_GT(drawing->shareAxis.high, 1.0);

  std::vector<const SettlementMark*> limits;
  for (const SettlementMark& mark : drawing->marks) {
    if (mark.kind == MarkKind::limit) limits.push_back(&mark);
  }
  // Of three limits two are drawn and the third becomes a note. The marks must keep the order of
  // study.limits, because the loop pairs them by index.
  ASSERT_EQ(limits.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(limits[i]->value, static_cast<double>(study.limits[i]));
    EXPECT_EQ(limits[i]->label, "P(s > " + studyValueText(study.limits[i]) +
                                    " in) = " + percentText(point.exceedance[i]));
    EXPECT_GT(limits[i]->value, drawing->settlementAxis.low);
    EXPECT_LT(limits[i]->value, drawing->settlementAxis.high);
  }
  // The shares are those of the statistics, not 0 or 1 for these limits.
  EXPECT_GT(point.exceedance[0], 0.5);
  EXPECT_LT(point.exceedance[1], 0.5);
  // Stops at the opening of the probability, so this line fixes where the far limit is reported
  // and not what share is printed for it.
  EXPECT_TRUE(hasNote(drawing->notes, "Limit " + studyValueText(study.limits[2]) +
                                          " in, far above every settlement, not drawn: P(s > "))
      << drawing->notes.size();

  // The mean and the three percentiles, each where the statistics put it.
  const std::vector<std::pair<std::string, double>> wanted = {
      {"mean", point.mean}, {"5 %", point.p5}, {"50 %", point.p50}, {"95 %", point.p95}};
  for (const auto& [name, value] : wanted) {
    // A plain reference for the lambda to capture, since C++17 does not allow a structured binding
    // to be captured.
    const std::string& label = name;
    const auto mark = std::find_if(drawing->marks.begin(), drawing->marks.end(),
                                   [&label](const SettlementMark& m) { return m.label == label; });
    // Has to be an ASSERT: with no such mark the iterator is at the end and the next line would
    // dereference it.
    ASSERT_NE(mark, drawing->marks.end()) << label;
    EXPECT_EQ(mark->value, value) << label;
  }

  EXPECT_TRUE(
      hasNote(drawing->notes, "3 of 400 samples ended with a data condition and are left out"));
  EXPECT_TRUE(hasNote(drawing->notes, "sample 7: area 1 on the boundary of layer 2"));
  // The subtitle gives the point twice, by its position and by the number the deck gives it, and
  // the two need not agree.
  EXPECT_EQ(drawing->subtitle, "Monte Carlo, 397 of 400 samples: settlement of point 1 (no. " +
                                   std::to_string(data().points[1].pointNo) + ")");
  EXPECT_EQ(drawing->settlementTitle, "Settlement (in)");
}

TEST_F(StudyDrawing, ManySamplesDrawTheDistributionThroughFewerPointsThatStillFitIt) {
  const StudyResults results = lognormal(5000);
  const StudyInput study = monteCarlo(5000, {});
  const StudyStatistics statistics = summarised(study, results);
  const auto drawing = histogramDrawing(data(), study, results, statistics, 2);
  ASSERT_TRUE(drawing.has_value());
  // With 5000 samples a corner pair each would make about 10000 points. The small margin leaves
  // room for the corners added at the ends of the axis.
  EXPECT_LT(drawing->distributionX.size(), static_cast<std::size_t>(kMostDistributionSteps) + 10);
  EXPECT_EQ(drawing->distributionShare.back(), 1.0);
  std::vector<double> sorted;
  for (std::uint64_t k = 1; k <= 5000; ++k) sorted.push_back(results.pointSettlement(k, 2));
  std::sort(sorted.begin(), sorted.end());
  // Each point on the curve: the share at or below its settlement, or at a
  // rise, the share below it.
  for (std::size_t k = 1; k + 1 < drawing->distributionX.size(); ++k) {
    const double x = drawing->distributionX[k];
    const double share = drawing->distributionShare[k];
    // upper_bound counts the samples at or below x and lower_bound those strictly below it. Where
    // x is the 100th of distinct values these are 100 and 99, the top and foot of the rise.
    // Comparing exactly works because the settlements and the divisor 5000 are the same numbers on
    // both sides.
    const auto atOrBelow = std::upper_bound(sorted.begin(), sorted.end(), x) - sorted.begin();
    const auto below = std::lower_bound(sorted.begin(), sorted.end(), x) - sorted.begin();
    EXPECT_TRUE(share == static_cast<double>(atOrBelow) / 5000.0 ||
                share == static_cast<double>(below) / 5000.0)
        << "at " << x << ": " << share;
  }
  // Without limits: no limit lines, and nothing said of them.
  for (const SettlementMark& mark : drawing->marks) EXPECT_NE(mark.kind, MarkKind::limit);
  // Nothing stopped and no limit was set, so there is nothing to report. A note here would mean
  // that thinning the curve had been announced as if samples were lost.
  EXPECT_TRUE(drawing->notes.empty());
}

TEST_F(StudyDrawing, OneSampleAndEqualSettlementsDrawOneBarAndAStepToOne) {
  for (std::uint64_t samples : {1u, 25u}) {
    SCOPED_TRACE(samples);
    // The variables do change with k while the settlement is fixed at 0.75. With 25 samples the
    // tornado must therefore blame the settlement, and with one sample the sample count.
    const StudyResults results = madeUpResults(
        data(), samples, 2, [](std::uint64_t k, std::size_t) { return static_cast<float>(k); },
        [](std::uint64_t, std::int32_t) { return 0.75; });
    const StudyInput study = monteCarlo(samples, {1.0f});
    StudyStatistics statistics = summarised(study, results);
    const auto drawing = histogramDrawing(data(), study, results, statistics, 1);
    ASSERT_TRUE(drawing.has_value());
    ASSERT_EQ(drawing->bins.size(), 1u);
    EXPECT_EQ(drawing->bins[0].count, samples);
    EXPECT_LT(drawing->settlementAxis.low, 0.75);
    // The distribution is 0 left of the value and 1 from it on.
    const std::vector<double>& x = drawing->distributionX;
    const std::vector<double>& share = drawing->distributionShare;
    // Four corners: the left end of the axis at 0, the foot and the top of the step at 0.75, and
    // the right end at 1.
    ASSERT_EQ(x.size(), 4u);
    EXPECT_EQ(x[1], 0.75);
    EXPECT_EQ(share[1], 0.0);
    EXPECT_EQ(x[2], 0.75);
    EXPECT_EQ(share[2], 1.0);
    // The bar's width is not a spread of the settlement, and the picture says so.
    EXPECT_TRUE(hasNote(drawing->notes, "the bar is widened only to be seen"));
    // Whether a limit of 1 fits on the axis depends on how wide the single bar is made. Both
    // outcomes are accepted, as a mark or as a note, provided the share is stated as 0 %.
    const auto limit =
        std::find_if(drawing->marks.begin(), drawing->marks.end(),
                     [](const SettlementMark& m) { return m.kind == MarkKind::limit; });
    if (limit != drawing->marks.end()) {
      EXPECT_EQ(limit->label, "P(s > 1 in) = 0 %");
    } else {
      EXPECT_TRUE(hasNote(drawing->notes, "P(s > 1 in) = 0 %"));
    }

    // A study without any correlation still gets a tornado with one row a variable. The row
    // carries the reason where the number would be.
    const auto tornado = tornadoDrawing(data(), study, results, statistics);
    ASSERT_TRUE(tornado.has_value());
    ASSERT_EQ(tornado->bars.size(), 2u);
    for (const TornadoBar& bar : tornado->bars) {
      EXPECT_FALSE(bar.correlation.has_value());
      EXPECT_EQ(bar.valueText,
                samples == 1 ? "none: one sample" : "none: the settlement did not vary");
    }
  }
}

TEST_F(StudyDrawing, TornadoSortsByMagnitudeKeepsTheSignAndListsTheConstantLast) {
  StudyInput study = monteCarlo(100, {});
  study.variables.push_back(variable("area.2.loading", StudyTable::area, StudyField::loading));
  study.variables.push_back(variable("layer.1.bottom", StudyTable::layer, StudyField::bottom));
  // Four variables now, so each sample carries four values to match the two pushed above.
  const StudyResults results = madeUpResults(
      data(), 100, 4, [](std::uint64_t k, std::size_t v) { return static_cast<float>(k + v); },
      [this](std::uint64_t k, std::int32_t p) {
        // Point 2 has the largest mean.
        return (p == 2 ? 3.0 : 1.0) * data().totalSettlement[1] * lognormalFactor(spread(k));
      });
  StudyStatistics statistics = summarised(study, results);
  // The tornado is drawn for the first chosen point. The correlations below are set on the
  // assumption that this is point 2, so the assumption is checked first.
  ASSERT_EQ(statistics.chosenPoints.front(), 2);
  // Given in the order of study.variables: area.1.loading 0.31, layer.*.unit_weight -0.82,
  // area.2.loading none, layer.1.bottom 0.5. Index 1 is point 2.
  statistics.points[1].spearman = {0.31, -0.82, std::nullopt, 0.5};
  // Another point's correlations must not be the ones drawn.
  statistics.points[0].spearman = {0.9, 0.9, 0.9, 0.9};

  const auto drawing = tornadoDrawing(data(), study, results, statistics);
  ASSERT_TRUE(drawing.has_value());
  EXPECT_EQ(drawing->position, 2);
  struct Row {
    std::string item;
    std::optional<double> correlation;
    std::string text;
  };
  // Sorted by size without the sign: 0.82, 0.5, 0.31, then the item without a correlation. The
  // texts always show a sign, so +0.50 and -0.82 read as directions.
  const std::vector<Row> rows = {
      {"layer.*.unit_weight", -0.82, "-0.82"},
      {"layer.1.bottom", 0.5, "+0.50"},
      {"area.1.loading", 0.31, "+0.31"},
      {"area.2.loading", std::nullopt, "none: the value did not vary"},
  };
  ASSERT_EQ(drawing->bars.size(), rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    EXPECT_EQ(drawing->bars[k].item, rows[k].item) << k;
    EXPECT_EQ(drawing->bars[k].correlation, rows[k].correlation) << k;
    EXPECT_EQ(drawing->bars[k].valueText, rows[k].text) << k;
  }
  EXPECT_NE(drawing->subtitle.find("point 2 (no. " + std::to_string(data().points[2].pointNo) +
                                   "), the largest mean"),
            std::string::npos)
      << drawing->subtitle;
}

// The pictures name an item by the deck's own names beside its key: the
// area's identifier, the soil of a curve's title, a layer by its curve's.
TEST_F(StudyDrawing, ItemsAreNamedByTheDecksIdentifiers) {
  // Sets the table entry an item refers to. The label takes the deck's name from this number and
  // not from the digits in the key, so a test has to set both alike.
  auto entryOf = [](StudyVariable v, std::int32_t entry) {
    v.entry = entry;
    return v;
  };
  struct Case {
    StudyVariable item;
    const char* label;
  };
  // The wildcard item stands for many entries and has no single name, so its label is the bare
  // key. The pile keeps its bare key too, even with an entry set.
  const Case cases[] = {
      {entryOf(variable("area.4.loading", StudyTable::area, StudyField::loading), 4),
       "area.4.loading (PAD1)"},
      {entryOf(variable("curve.2.strain_factor", StudyTable::curve, StudyField::strainFactor), 2),
       "curve.2.strain_factor (SOFT SILTY CLAY)"},
      {entryOf(variable("layer.3.unit_weight", StudyTable::layer, StudyField::unitWeight), 3),
       "layer.3.unit_weight (MEDIUM STIFF CLAY)"},
      {variable("area.*.loading", StudyTable::area, StudyField::loading), "area.*.loading"},
      {entryOf(variable("pile.1.loading", StudyTable::pile, StudyField::loading), 1),
       "pile.1.loading"},
  };
  for (const Case& c : cases) EXPECT_EQ(itemLabel(data(), c.item), c.label);
}

// Bars within 2/√n of zero are greyed, whatever their sign; the band and
// the names go with the drawing.
TEST_F(StudyDrawing, TornadoGreysTheBarsWithinTheBandOfChance) {
  StudyInput study = monteCarlo(100, {});
  study.variables[0].entry = 1;  // area.1.loading: the slab
  const StudyResults results = lognormal(100);
  StudyStatistics statistics = summarised(study, results);
  // Asks which point was chosen and does not assume one, since here the order follows the computed
  // totals of the deck. The correlations must go to that point to be the ones drawn.
  const std::int32_t position = statistics.chosenPoints.front();
  // 2/√100 = 0.2.
  statistics.points[position - 1].spearman = {0.19, -0.21};
  const auto drawing = tornadoDrawing(data(), study, results, statistics);
  ASSERT_TRUE(drawing.has_value());
  EXPECT_DOUBLE_EQ(drawing->band, 0.2);
  ASSERT_EQ(drawing->bars.size(), 2u);
  EXPECT_EQ(drawing->bars[0].item, "layer.*.unit_weight");
  EXPECT_FALSE(drawing->bars[0].withinBand);
  EXPECT_EQ(drawing->bars[1].label, "area.1.loading (SLAB)");
  EXPECT_TRUE(drawing->bars[1].withinBand);
  EXPECT_NE(drawing->bandText.find("0.20 (n = 100 samples)"), std::string::npos)
      << drawing->bandText;
}

// Builds a study of every combination of the listed values, one list an item. The items come from
// a fixed table of three, so at most three lists may be passed. The sample count is the product of
// the lengths: lists of 3 and 2 values make 6 samples.
StudyInput sweep(std::vector<std::vector<float>> values, std::vector<float> limits) {
  StudyInput study;
  study.method = SamplingMethod::sweep;
  study.limits = std::move(limits);
  const std::vector<StudyVariable> items = {
      variable("area.1.loading", StudyTable::area, StudyField::loading),
      variable("layer.2.bottom", StudyTable::layer, StudyField::bottom),
      variable("curve.1.strain_factor", StudyTable::curve, StudyField::strainFactor)};
  study.sampleCount = 1;
  for (std::size_t v = 0; v < values.size(); ++v) {
    study.variables.push_back(items[v]);
    study.variables.back().values = values[v];
    study.sampleCount *= values[v].size();
  }
  return study;
}

/// The sweep's value of variable v in sample k, the first varying slowest.
float sweptValue(const StudyInput& study, std::uint64_t k, std::size_t v) {
  // The stride is how many samples pass before this variable takes its next value, the product of
  // the list lengths after it. For {1, 2, 3} and {1.2, 0.8}, sample 4 gives index (3 / 2) % 3 = 1,
  // the value 2, for the first and 3 % 2 = 1, the value 0.8, for the second.
  std::uint64_t stride = 1;
  for (std::size_t w = v + 1; w < study.variables.size(); ++w) {
    stride *= study.variables[w].values.size();
  }
  const std::vector<float>& values = study.variables[v].values;
  return values[((k - 1) / stride) % values.size()];
}

TEST_F(StudyDrawing, DesignChartOfOneSweptItemHasACurvePerChosenPointBrokenWhereASampleStopped) {
  // Written out of order: the curve goes by the value.
  const StudyInput study = sweep({{2.0f, 1.0f, 4.0f, 3.0f, 5.0f}}, {2.0f, 50.0f});
  auto settle = [](std::uint64_t k, std::int32_t p, const StudyInput& s) {
    return 0.3 * p * sweptValue(s, k, 0);
  };
  const StudyResults results = madeUpResults(
      data(), study.sampleCount, 1,
      [&study](std::uint64_t k, std::size_t v) { return sweptValue(study, k, v); },
      [&](std::uint64_t k, std::int32_t p) { return settle(k, p, study); }, {4});
  // Settlement grows with the position, so the chosen points come out with the highest position
  // first, and the series must follow that order.
  const StudyStatistics statistics = summarised(study, results);
  const auto drawing = designDrawing(data(), study, results, statistics);
  ASSERT_TRUE(drawing.has_value());

  ASSERT_EQ(drawing->series.size(), statistics.chosenPoints.size());
  double largest = 0.0;
  for (std::size_t r = 0; r < drawing->series.size(); ++r) {
    const DesignSeries& series = drawing->series[r];
    const std::int32_t position = statistics.chosenPoints[r];
    EXPECT_EQ(series.label, "point " + std::to_string(data().points[position].pointNo));
    // The stopped value keeps its place in x. The gap is made by the settlement alone, which is
    // NaN there.
    EXPECT_EQ(series.x, (std::vector<double>{1.0, 2.0, 3.0, 4.0, 5.0}));
    for (std::size_t k = 0; k < series.x.size(); ++k) {
      if (series.x[k] == 3.0) {
        // Sample 4 (the value 3) stopped: a gap, not a value.
        EXPECT_TRUE(std::isnan(series.settlement[k]));
        continue;
      }
      // The settlements pass through float on their way into the results, so they are compared
      // with a small tolerance.
      EXPECT_NEAR(series.settlement[k], 0.3 * position * series.x[k], 1e-6);
      largest = std::max(largest, series.settlement[k]);
    }
  }
  EXPECT_LE(drawing->xAxis.low, 1.0);
  EXPECT_GE(drawing->xAxis.high, 5.0);
  // The settlement axis starts at exactly 0, so heights on the chart can be compared by eye, while
  // the axis of the swept item need only hold its values.
  EXPECT_EQ(drawing->settlementAxis.low, 0.0);
  EXPECT_GT(drawing->settlementAxis.high, largest);
  ASSERT_EQ(drawing->limits.size(), 1u);
  EXPECT_EQ(drawing->limits[0].label, "limit 2 in");
  EXPECT_TRUE(hasNote(drawing->notes, "Limit 50 in, far above every settlement, not drawn"));
  EXPECT_TRUE(hasNote(drawing->notes, "1 of 5 samples ended with a data condition"));
  EXPECT_EQ(drawing->xTitle, "area.1.loading (ksf)");
}

TEST_F(StudyDrawing, TimePicturesDrawTheTimesWithoutTheSettlementLimits) {
  // A sweep of a drain spacing: t90 = 20 x spacing at point p + 1 days,
  // point 1 never outlasting the surcharge in the second case.
  StudyInput study = sweep({{3.0f, 1.0f, 2.0f}}, {2.0f});
  study.variables[0].timeField = TimeField::spacing;
  study.variables[0].item = "time.drains.pvd.spacing";
  // The settlements are the same in every sample and serve just to rank the points: summarised()
  // knows nothing of times, so the chosen points follow the mean settlement, here highest position
  // first.
  StudyResults results = madeUpResults(
      data(), study.sampleCount, 1,
      [&study](std::uint64_t k, std::size_t v) { return sweptValue(study, k, v); },
      [](std::uint64_t, std::int32_t p) { return 0.5 * p; });
  // The order here numbers the quantities: 0 is t90 and 1 the removal time. The last argument of
  // the drawing functions below picks one by that number.
  results.timeQuantities = {{TimeQuantityKind::t90, 0.0f}, {TimeQuantityKind::removalTime, 0.0f}};
  for (std::uint64_t k = 1; k <= results.sampleCount; ++k) {
    for (std::int32_t p = 1; p <= results.pointCount; ++p) {
      // Values are laid out by sample, then point, then quantity, so each point pushes one value a
      // quantity in the order of timeQuantities.
      results.timeValues.push_back(static_cast<float>(20.0 * sweptValue(study, k, 0) + p));
      // NaN says that the point has no such time in this sample, although the sample itself ended
      // normally. It must be left out of the histogram and not counted as stopped.
      results.timeValues.push_back(k == 2 && p == 1 ? std::numeric_limits<float>::quiet_NaN()
                                                    : 150.0f);
    }
  }
  StudyStatistics statistics = summarised(study, results);
  const auto design = designDrawing(data(), study, results, statistics, 0);
  ASSERT_TRUE(design.has_value());
  // A time drawing uses the same fields as a settlement drawing, so settlementTitle and the
  // series' settlement hold times in days.
  EXPECT_EQ(design->settlementTitle, "Time to 90 % of the final primary settlement (days)");
  EXPECT_EQ(design->xTitle, "time.drains.pvd.spacing (ft)");
  EXPECT_TRUE(design->limits.empty());  // a settlement limit is no time
  const std::int32_t first = statistics.chosenPoints.front();
  EXPECT_EQ(design->series.front().x, (std::vector<double>{1.0, 2.0, 3.0}));
  // Small whole numbers are exact in float, so the curve can be compared without a tolerance: for
  // spacing 1 the time is 20 plus the position.
  EXPECT_EQ(design->series.front().settlement,
            (std::vector<double>{20.0 + first, 40.0 + first, 60.0 + first}));

  const auto removal = histogramDrawing(data(), study, results, statistics, 1, 1);
  ASSERT_TRUE(removal.has_value());
  // Three samples less the one with NaN.
  EXPECT_EQ(removal->sampleCount, 2u);
  EXPECT_EQ(removal->settlementTitle, "Earliest removal of the surcharge (days)");
  EXPECT_NE(removal->subtitle.find("earliest removal of the surcharge at point 1"),
            std::string::npos)
      << removal->subtitle;
  EXPECT_TRUE(hasNote(removal->notes,
                      "1 samples in which the point has no earliest removal of the surcharge are "
                      "left out"));
  // The study does set a limit of 2. It is a settlement, and drawn on an axis of days it would
  // read as a time.
  for (const SettlementMark& mark : removal->marks) EXPECT_NE(mark.kind, MarkKind::limit);
}

// A sweep's cases are values chosen, not draws: its histogram counts
// cases and gives shares of them; no probability, no percentile.
TEST_F(StudyDrawing, ASweepSpeaksOfSharesOfCases) {
  const StudyInput study = sweep({{1.0f, 2.0f, 3.0f, 4.0f, 5.0f}}, {1.0f});
  const StudyResults results = madeUpResults(
      data(), study.sampleCount, 1,
      [&study](std::uint64_t k, std::size_t v) { return sweptValue(study, k, v); },
      [&study](std::uint64_t k, std::int32_t p) { return 0.3 * p * sweptValue(study, k, 0); });
  const StudyStatistics statistics = summarised(study, results);
  const auto drawing = histogramDrawing(data(), study, results, statistics, 1);
  ASSERT_TRUE(drawing.has_value());
  EXPECT_EQ(drawing->countTitle, "Cases in each bar");
  EXPECT_EQ(drawing->shareTitle, "Share of cases at or below");
  EXPECT_NE(drawing->subtitle.find("5 cases"), std::string::npos) << drawing->subtitle;
  // Gathers the subtitle, the mark labels, the key and the notes, so that the forbidden words are
  // looked for in all of these places at once.
  std::vector<std::string> texts = {drawing->subtitle};
  for (const SettlementMark& mark : drawing->marks) {
    EXPECT_NE(mark.kind, MarkKind::percentile) << mark.label;
    texts.push_back(mark.label);
  }
  for (const KeyLine& line : drawing->key) {
    EXPECT_NE(line.sample, KeySample::percentile) << line.text;
    texts.push_back(line.text);
  }
  texts.insert(texts.end(), drawing->notes.begin(), drawing->notes.end());
  // The share over the limit may stand in a mark's label or in a note, depending on where the
  // limit falls, so one hit anywhere is enough.
  bool limitSaid = false;
  for (const std::string& text : texts) {
    EXPECT_EQ(text.find("P("), std::string::npos) << text;
    EXPECT_EQ(text.find("sample"), std::string::npos) << text;
    EXPECT_EQ(text.find("Standard deviation"), std::string::npos) << text;
    limitSaid = limitSaid || text.find("exceeded in 40.0 % of cases") != std::string::npos;
  }
  // 0.3, 0.6, 0.9, 1.2, 1.5 in: two of five above 1 in.
  EXPECT_TRUE(limitSaid);
}

TEST_F(StudyDrawing, DesignChartOfTwoSweptItemsHasACurvePerValueOfTheSecond) {
  // The second list is written from large to small, so curves left in the order of the file would
  // fail the labels below.
  const StudyInput study = sweep({{1.0f, 2.0f, 3.0f}, {1.2f, 0.8f}}, {});
  const StudyResults results = madeUpResults(
      data(), study.sampleCount, 2,
      [&study](std::uint64_t k, std::size_t v) { return sweptValue(study, k, v); },
      [&study](std::uint64_t k, std::int32_t p) {
        // Doubling point 3 gives it the largest mean. With two swept items the curves are used up
        // by the second item's values, so a single point is drawn, and this decides which.
        return (p == 3 ? 2.0 : 1.0) * sweptValue(study, k, 0) * sweptValue(study, k, 1);
      });
  const StudyStatistics statistics = summarised(study, results);
  const auto drawing = designDrawing(data(), study, results, statistics);
  ASSERT_TRUE(drawing.has_value());
  EXPECT_EQ(drawing->keyHeading, "layer.2.bottom (ft)");
  ASSERT_EQ(drawing->series.size(), 2u);
  // The values of the second item from the smallest, each its own colour.
  const std::vector<float> levels = {0.8f, 1.2f};
  for (std::size_t r = 0; r < 2; ++r) {
    const DesignSeries& series = drawing->series[r];
    EXPECT_EQ(series.label, studyValueText(levels[r]));
    EXPECT_EQ(series.x, (std::vector<double>{1.0, 2.0, 3.0}));
    for (std::size_t k = 0; k < 3; ++k) {
      // Point 3, the largest mean.
      EXPECT_NEAR(series.settlement[k], 2.0 * series.x[k] * levels[r], 1e-5);
    }
  }
  // Curves that differ only in the second item's value can be told apart by colour alone, so no
  // two here may share one.
  EXPECT_FALSE(drawing->series[0].colour == drawing->series[1].colour);
  EXPECT_NE(drawing->subtitle.find("point 3"), std::string::npos) << drawing->subtitle;

  // Other studies have no design chart.
  EXPECT_FALSE(designDrawing(data(), sweep({{1.0f}, {1.0f}, {1.0f}}, {}), results, statistics));
  EXPECT_FALSE(designDrawing(data(), monteCarlo(6, {}), results, statistics));
}

TEST_F(StudyDrawing, DesignChartKeepsEightCurvesOfManyValuesAndSaysSo) {
  std::vector<float> many;
  for (int k = 1; k <= 12; ++k) many.push_back(static_cast<float>(k));
  const StudyInput study = sweep({{1.0f, 2.0f}, many}, {});
  const StudyResults results = madeUpResults(
      data(), study.sampleCount, 2,
      [&study](std::uint64_t k, std::size_t v) { return sweptValue(study, k, v); },
      [&study](std::uint64_t k, std::int32_t) { return sweptValue(study, k, 1); });
  const auto drawing = designDrawing(data(), study, results, summarised(study, results));
  ASSERT_TRUE(drawing.has_value());
  ASSERT_EQ(drawing->series.size(), static_cast<std::size_t>(kMostDesignCurves));
  // The smallest and the largest value must be among the eight kept, so the chart still shows the
  // full range of the second item.
  EXPECT_EQ(drawing->series.front().label, "1");
  EXPECT_EQ(drawing->series.back().label, "12");
  EXPECT_TRUE(hasNote(drawing->notes, "Curves for 8 of the 12 values of layer.2.bottom"));
}

TEST(DesignColumns, KeepTheShapeOfTheLineInEveryColumnAndEveryBreak) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<double> x;
    std::vector<double> settlement;
    std::size_t columns;
    std::vector<double> keptX;
    std::vector<double> keptSettlement;
  };
  // Each case gives the input, the number of columns and the points kept. Within a column the
  // first, lowest, highest and last point of an unbroken stretch stay, in x order. In the zigzag
  // these are indices 0, 2, 4 and 7. A run of NaN leaves one, so the line breaks once. In the last
  // case x has no range, and a column index taken by dividing by that range would be 0/0.
  const Case cases[] = {
      {"a value a column: all stay", {0, 1, 2, 3}, {1, 3, 2, 4}, 4, {0, 1, 2, 3}, {1, 3, 2, 4}},
      {"a zigzag in one column: its first, lowest, highest and last",
       {0, 1, 2, 3, 4, 5, 6, 7},
       {2, 5, 1, 3, 9, 4, 6, 2},
       1,
       {0, 2, 4, 7},
       {2, 1, 9, 2}},
      {"the highest before the lowest, in their order",
       {0, 1, 2, 3, 4, 5},
       {2, 8, 5, 0, 4, 3},
       1,
       {0, 1, 3, 5},
       {2, 8, 0, 3}},
      {"two columns",
       {0, 1, 2, 3, 4, 5},
       {1, 0, 2, 7, 9, 8},
       2,
       {0, 1, 2, 3, 4, 5},
       {1, 0, 2, 7, 9, 8}},
      {"stopped samples break the line once a run",
       {0, 1, 2, 3, 4, 5, 6, 7},
       {1, 2, nan, nan, 5, 3, nan, 4},
       1,
       {0, 1, 2, 4, 5, 6, 7},
       {1, 2, nan, 5, 3, nan, 4}},
      {"one value all along", {2, 2, 2}, {1, 5, 3}, 10, {2, 2, 2}, {1, 5, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DesignSeries kept = designColumns(c.x, c.settlement, c.columns);
    EXPECT_EQ(kept.x, c.keptX);
    ASSERT_EQ(kept.settlement.size(), c.keptSettlement.size());
    for (std::size_t k = 0; k < kept.settlement.size(); ++k) {
      // NaN is unequal to itself, so a break has to be recognised with isnan() and cannot go
      // through EXPECT_EQ.
      if (std::isnan(c.keptSettlement[k])) {
        EXPECT_TRUE(std::isnan(kept.settlement[k])) << k;
      } else {
        EXPECT_EQ(kept.settlement[k], c.keptSettlement[k]) << k;
      }
    }
  }

  // A long curve, wavy and broken: in every column its lowest and highest
  // settlement stay, every kept point is one of the curve's own, and a few
  // thousand remain.
  std::vector<double> x;
  std::vector<double> settlement;
  for (int k = 0; k < 100000; ++k) {
    x.push_back(0.5 + 2e-5 * k);
    // Eleven isolated breaks, at k = 17, 9990 and on to 99747. The slow rise added to the wave
    // keeps the peaks from being equal, so a column's highest point is not interchangeable with
    // another's.
    settlement.push_back(k % 9973 == 17 ? nan : std::sin(0.013 * k) + 1e-5 * k);
  }
  const std::size_t columns = 1000;
  const DesignSeries kept = designColumns(x, settlement, columns);
  // At most four points an unbroken column, with a little room for columns split by a break.
  EXPECT_LE(kept.x.size(), 4 * columns + 20);
  EXPECT_EQ(kept.x.front(), x.front());
  EXPECT_EQ(kept.x.back(), x.back());
  // Maps a value to its column, about 100 points each here. The largest x would give index
  // `columns`, one past the end, so it is clamped into the last column.
  auto columnOf = [&](double value) {
    return std::min(columns - 1, static_cast<std::size_t>(std::floor(
                                     (value - x.front()) / (x.back() - x.front()) * columns)));
  };
  // The starting values lie far outside the curve. A column without points would keep them in both
  // pairs of vectors and still compare equal.
  std::vector<double> low(columns, 1e9), high(columns, -1e9);
  for (std::size_t k = 0; k < x.size(); ++k) {
    if (std::isnan(settlement[k])) continue;
    low[columnOf(x[k])] = std::min(low[columnOf(x[k])], settlement[k]);
    high[columnOf(x[k])] = std::max(high[columnOf(x[k])], settlement[k]);
  }
  std::vector<double> keptLow(columns, 1e9), keptHigh(columns, -1e9);
  std::size_t breaks = 0;
  // Moves forward only, so finding each kept point proves two things: that it is one of the
  // curve's own and that the order was kept. An invented or misplaced point runs `at` to the end
  // and stops the test.
  std::size_t at = 0;
  for (std::size_t k = 0; k < kept.x.size(); ++k) {
    while (at < x.size() && x[at] != kept.x[k]) ++at;
    ASSERT_LT(at, x.size()) << "kept point " << k << " is the curve's own, in order";
    if (std::isnan(kept.settlement[k])) {
      EXPECT_TRUE(std::isnan(settlement[at]));
      ++breaks;
      continue;
    }
    EXPECT_EQ(kept.settlement[k], settlement[at]);
    keptLow[columnOf(kept.x[k])] = std::min(keptLow[columnOf(kept.x[k])], kept.settlement[k]);
    keptHigh[columnOf(kept.x[k])] = std::max(keptHigh[columnOf(kept.x[k])], kept.settlement[k]);
  }
  // Exact equality column by column: losing a single peak or trough, or moving it to a
  // neighbouring column, would show here.
  EXPECT_EQ(keptLow, low);
  EXPECT_EQ(keptHigh, high);
  // No two breaks are neighbours in this curve, so none may be merged and the counts must agree.
  EXPECT_EQ(breaks,
            static_cast<std::size_t>(std::count_if(settlement.begin(), settlement.end(),
                                                   [](double v) { return std::isnan(v); })));
}

TEST_F(StudyDrawing, LongSweepsDropTheDotsAndKeepTheLineToAFewThousandPoints) {
  struct Case {
    std::size_t values;
    bool dots;
    bool thinned;
  };
  // Each threshold is tried at its last permitted value and one beyond. Dots go first, past
  // kMostDesignDots, and the line is thinned only past kMostDesignValues, so between the two every
  // value is still drawn, without a dot. The last row is the longest sweep the constants allow.
  const Case cases[] = {
      {kMostDesignDots, true, false},    {kMostDesignDots + 1, false, false},
      {kMostDesignValues, false, false}, {kMostDesignValues + 1, false, true},
      {kMaxSweepSamples, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    std::vector<float> loadings;
    for (std::size_t k = 0; k < c.values; ++k) {
      loadings.push_back(0.5f + 2.0f * static_cast<float>(k) / static_cast<float>(c.values));
    }
    const StudyInput study = sweep({loadings}, {1.0f});
    const StudyResults results = madeUpResults(
        data(), study.sampleCount, 1,
        [&study](std::uint64_t k, std::size_t v) { return sweptValue(study, k, v); },
        [&study](std::uint64_t k, std::int32_t p) {
          const double value = sweptValue(study, k, 0);
          // The small wave gives the line peaks and troughs for the thinning to keep.
          return 0.3 * p * value + 0.05 * std::sin(40.0 * value);
        },
        {2});
    const StudyStatistics statistics = summarised(study, results);
    const auto drawing = designDrawing(data(), study, results, statistics);
    ASSERT_TRUE(drawing.has_value());
    ASSERT_FALSE(drawing->series.empty());
    for (const DesignSeries& series : drawing->series) {
      EXPECT_EQ(series.dots, c.dots);
      if (c.thinned) {
        // Four points a column and one more for the single break.
        EXPECT_LE(series.x.size(), 4 * kDesignColumns + 1);
      } else {
        EXPECT_EQ(series.x.size(), c.values);
      }
      // Index 1 holds even in a thinned curve: sample 1 is a stretch of its own before the break,
      // so it is kept, and the break follows it directly.
      EXPECT_TRUE(std::isnan(series.settlement[1])) << "sample 2 stopped: the line breaks";
    }
    // The note appears exactly when the dots are dropped, whether or not the line was thinned as
    // well.
    EXPECT_EQ(hasNote(drawing->notes, " values a curve lie closer than a dot is wide"), !c.dots);
  }
}

using testing_support::fileBytes;
using testing_support::PictureFolder;

/// Text as PLplot's svg device writes it: each character a reference.
std::string svgText(const std::string& text) {
  std::string out;
  // Big enough for the longest reference: one byte gives at most &#xff;, six characters and the
  // terminator.
  char ref[16];
  // The bytes are read as unsigned, since a negative char would be widened with its sign and print
  // as eight hex digits. The letter A becomes &#x41;.
  for (unsigned char c : text) {
    std::snprintf(ref, sizeof ref, "&#x%x;", c);
    out += ref;
  }
  return out;
}

TEST_F(StudyDrawing, WritesAHistogramPerChosenPointTheTornadoAndTheDesignChart) {
  // One swept item, so the study has a design chart beside the histograms and the tornado.
  const StudyInput study = sweep({{1.0f, 2.0f, 3.0f}}, {1.0f});
  const StudyResults results = madeUpResults(
      data(), study.sampleCount, 1,
      [&study](std::uint64_t k, std::size_t v) { return sweptValue(study, k, v); },
      [&study](std::uint64_t k, std::int32_t p) { return 0.2 * p * sweptValue(study, k, 0); });
  StudyStatistics statistics = summarised(study, results);
  // Set by hand and out of numeric order: the histogram files must follow this list, 3 before 1,
  // and no other point may get a file.
  statistics.chosenPoints = {3, 1};
  // One correlation for the one variable of this study.
  for (PointStatistics& point : statistics.points) point.spearman = {1.0};
  const PictureFolder folder;
  const std::vector<std::string> written =
      drawStudyPlots(data(), study, results, statistics, folder.path(), "site");
  const std::vector<std::string> expected = {"site-histogram-3.svg", "site-histogram-3.png",
                                             "site-histogram-1.svg", "site-histogram-1.png",
                                             "site-tornado.svg",     "site-tornado.png",
                                             "site-design.svg",      "site-design.png"};
  // The order of the list is part of the check: histograms, tornado, design chart, and for each
  // the svg before the png.
  EXPECT_EQ(written, expected);
  for (const std::string& name : expected) {
    const std::string bytes = fileBytes(folder.path() / name);
    ASSERT_GT(bytes.size(), 100u) << name;
    if (name.ends_with(".png")) {
      // A PNG file starts with one non-text byte followed by these three letters, hence the offset
      // of 1.
      EXPECT_EQ(bytes.substr(1, 3), "PNG") << name;
    }
  }
  const std::string histogram = fileBytes(folder.path() / "site-histogram-3.svg");
  for (const char* text : {"ACME DISTRIBUTION CENTER", "Settlement (in)", "mean"}) {
    // The svg holds its text as character references, so a search for the plain words would find
    // nothing.
    EXPECT_NE(histogram.find(svgText(text)), std::string::npos) << text;
  }
  const std::string design = fileBytes(folder.path() / "site-design.svg");
  EXPECT_NE(design.find(svgText("area.1.loading (ksf)")), std::string::npos);
  EXPECT_NE(design.find(svgText("limit 1 in")), std::string::npos);
}

TEST_F(StudyDrawing, AsManyLimitsAsAStudyMayHaveAreDrawnHoweverTheyLie) {
  // A sweep of 40 loadings, two samples stopped (two notes under each
  // frame), settling 0.25 to 1.25 in times the point's position.
  std::vector<float> loadings;
  for (int k = 0; k < 40; ++k) loadings.push_back(0.5f + 0.05f * static_cast<float>(k));
  // Makes the largest permitted number of limits at equal steps, so each case differs just in
  // where they start and how close they lie.
  auto limitsFrom = [](float first, float step) {
    std::vector<float> limits;
    for (std::size_t k = 0; k < kMostLimits; ++k) {
      limits.push_back(first + step * static_cast<float>(k));
    }
    return limits;
  };
  struct Case {
    const char* what;
    std::vector<float> limits;
  };
  std::vector<float> nearAndFar = limitsFrom(0.9f, 0.1f);
  // Replaces the second half with limits far out of range. The temporary vector lives until the
  // end of the statement, so its iterator stays valid during the copy.
  std::copy_n(limitsFrom(500.0f, 100.0f).begin(), kMostLimits / 2,
              nearAndFar.begin() + kMostLimits / 2);
  const Case cases[] = {
      {"crowded round the mean, every label its own row", limitsFrom(0.90f, 0.005f)},
      {"spread across the bars", limitsFrom(0.3f, 0.15f)},
      {"far above every settlement, each a note", limitsFrom(100.0f, 100.0f)},
      {"half near, half far", nearAndFar},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.limits.size(), kMostLimits);
    const StudyInput study = sweep({loadings}, c.limits);
    const StudyResults results = madeUpResults(
        data(), study.sampleCount, 1,
        [&study](std::uint64_t k, std::size_t v) { return sweptValue(study, k, v); },
        [&study](std::uint64_t k, std::int32_t p) { return 0.5 * p * sweptValue(study, k, 0); },
        {3, 17});
    const PictureFolder folder;
    std::vector<std::string> written;
    // The labels and notes compete for room in the frame, and the writing must cope with the
    // fullest case without ending the run.
    ASSERT_NO_THROW(written = drawStudyPlots(data(), study, results, summarised(study, results),
                                             folder.path(), "site"));
    // Counts the svg files alone, since each picture is written in two formats.
    EXPECT_EQ(std::count_if(written.begin(), written.end(),
                            [](const std::string& name) { return name.ends_with(".svg"); }),
              summarised(study, results).chosenPoints.size() + 2)
        << "a histogram of every chosen point, the tornado and the design chart";
  }
}

TEST_F(StudyDrawing, WithoutANormalSampleNothingIsDrawn) {
  const StudyInput study = monteCarlo(3, {1.0f});
  const StudyResults results = madeUpResults(
      data(), 3, 2, [](std::uint64_t, std::size_t) { return 1.0f; },
      [](std::uint64_t, std::int32_t) { return 1.0; }, {1, 2, 3});
  // The chosen points are still filled in here, because they are ranked whether or not a sample
  // ran. The drawing functions must therefore notice the lack of normal samples themselves and
  // cannot wait for an empty list.
  const StudyStatistics statistics = summarised(study, results);
  EXPECT_FALSE(histogramDrawing(data(), study, results, statistics, 1));
  EXPECT_FALSE(tornadoDrawing(data(), study, results, statistics));
  const PictureFolder folder;
  EXPECT_TRUE(drawStudyPlots(data(), study, results, statistics, folder.path(), "site").empty());
  // The returned list could be empty while a started file was left behind, so the folder is looked
  // at as well.
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(StudyDrawing, EndsTheRunWithStatusTwoWhenTheFolderIsMissing) {
  const StudyInput study = monteCarlo(20, {});
  const StudyResults results = lognormal(20);
  const PictureFolder folder;
  // A child of an existing folder that is never created, so opening the first picture has to fail.
  const fs::path missing = folder.path() / "missing";
  // Written with try and catch since the status and message of the RunEnd are examined, which
  // EXPECT_THROW would not hand over.
  try {
    drawStudyPlots(data(), study, results, summarised(study, results), missing, "site");
    // Reached only when drawStudyPlots() returns normally, which would mean the failure to write
    // went unreported.
    FAIL() << "a picture was written into a folder that does not exist";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    // The message has to name the full path of the picture. The part after the dash is left out,
    // as it depends on which point has the largest settlement.
    EXPECT_NE(end.message.find((missing / "site-histogram-").string()), std::string::npos)
        << end.message;
  }
}

}  // namespace
}  // namespace fsa
