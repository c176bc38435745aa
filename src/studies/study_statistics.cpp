#include "studies/study_statistics.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace fsa {

namespace {

/// The percentiles reported, in per cent.
constexpr int kPercentiles[] = {5, 50, 95};

/// The values of one series (a variable or a point) over the normal
/// samples, in sample order, with the order that sorts them.
struct Series {
  std::vector<double> values;
  std::vector<std::size_t> order;  ///< indices into values, smallest first
  bool hasNaN = false;
};

/// Sorting puts a value that is not a number after every other, so that the
/// order is a strict weak ordering whatever the data hold; equal values keep
/// sample order, so the order is the same on every platform.
Series sortedSeries(std::vector<double> values) {
  Series series;
  series.values = std::move(values);
  series.order.resize(series.values.size());
  std::iota(series.order.begin(), series.order.end(), std::size_t{0});
  const std::vector<double>& v = series.values;
  std::stable_sort(series.order.begin(), series.order.end(), [&v](std::size_t a, std::size_t b) {
    const bool aNaN = std::isnan(v[a]);
    const bool bNaN = std::isnan(v[b]);
    if (aNaN != bNaN) return bNaN;
    return !aNaN && v[a] < v[b];
  });
  series.hasNaN = std::any_of(v.begin(), v.end(), [](double x) { return std::isnan(x); });
  return series;
}

/// The percentile `percent` of the sorted values: the order statistic at
/// (n - 1) q, interpolated linearly between its neighbours. The position is
/// formed from the integer per cent, so that the median of an odd count
/// falls exactly on its middle value.
double percentile(const Series& series, int percent) {
  const std::size_t n = series.values.size();
  const double at = static_cast<double>(n - 1) * static_cast<double>(percent) / 100.0;
  const auto below = static_cast<std::size_t>(std::floor(at));
  const double low = series.values[series.order[below]];
  if (below + 1 >= n) return low;
  const double high = series.values[series.order[below + 1]];
  const double fraction = at - static_cast<double>(below);
  // Equal neighbours give their value exactly, an infinite one included.
  if (fraction == 0.0 || low == high) return low;
  return low + fraction * (high - low);
}

/// The rank of each value (1..n, in sample order), tied values taking the
/// average of the ranks they span; empty when the series does not vary or
/// holds a value that is not a number, where no rank correlation exists.
std::vector<double> averageRanks(const Series& series) {
  const std::size_t n = series.values.size();
  if (n < 2 || series.hasNaN) return {};
  const std::vector<double>& v = series.values;
  if (v[series.order.front()] == v[series.order.back()]) return {};
  std::vector<double> ranks(n);
  std::size_t start = 0;
  while (start < n) {
    std::size_t end = start + 1;
    while (end < n && v[series.order[end]] == v[series.order[start]]) ++end;
    // Ranks start+1 .. end share their mean; the sum of two integers is
    // exact, so tied ranks are exact halves.
    const double rank = static_cast<double>(start + 1 + end) / 2.0;
    for (std::size_t i = start; i < end; ++i) ranks[series.order[i]] = rank;
    start = end;
  }
  return ranks;
}

/// Pearson's correlation of two rank series of equal length, which is
/// Spearman's of the values ranked. Both have the mean (n + 1) / 2, so the
/// deviations of ranks are exact halves and a perfectly monotone relation
/// gives exactly +1 or -1.
double rankCorrelation(const std::vector<double>& a, const std::vector<double>& b) {
  const double mean = (static_cast<double>(a.size()) + 1.0) / 2.0;
  double ab = 0.0;
  double aa = 0.0;
  double bb = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const double da = a[i] - mean;
    const double db = b[i] - mean;
    ab += da * db;
    aa += da * da;
    bb += db * db;
  }
  return std::clamp(ab / std::sqrt(aa * bb), -1.0, 1.0);
}

/// Mean, spread, percentiles, extremes and exceedance shares of one point,
/// whose settlements are all finite.
void describePoint(PointStatistics& point, const Series& series, const std::vector<float>& limits) {
  const std::vector<double>& v = series.values;
  const auto n = static_cast<double>(v.size());
  point.exceedance.assign(limits.size(), 0.0);
  for (std::size_t i = 0; i < limits.size(); ++i) {
    const auto limit = static_cast<double>(limits[i]);
    const auto above = std::count_if(v.begin(), v.end(), [limit](double x) { return x > limit; });
    point.exceedance[i] = static_cast<double>(above) / n;
  }
  // Summed in sample order, so the mean is the same whichever threads ran
  // the samples; the spread about the mean rather than from the sum of
  // squares, which loses the digits of a small spread about a large mean.
  double sum = 0.0;
  for (const double x : v) sum += x;
  point.mean = sum / n;
  if (v.size() > 1) {
    double squares = 0.0;
    for (const double x : v) squares += (x - point.mean) * (x - point.mean);
    point.sd = std::sqrt(squares / (n - 1.0));
  }
  point.p5 = percentile(series, kPercentiles[0]);
  point.p50 = percentile(series, kPercentiles[1]);
  point.p95 = percentile(series, kPercentiles[2]);
  point.min = v[series.order.front()];
  point.max = v[series.order.back()];
}

/// The positions of the points the study names, in its order; a number the
/// deck does not have (the study's check refuses it first) is passed over.
std::vector<std::int32_t> namedPoints(const ProblemData& base, const StudyInput& study,
                                      std::int32_t pointCount) {
  std::vector<std::int32_t> chosen;
  for (const StudyPoint& named : study.points) {
    for (std::int32_t p = 1; p <= pointCount; ++p) {
      if (base.points[p].pointNo == named.number) {
        chosen.push_back(p);
        break;
      }
    }
  }
  return chosen;
}

std::vector<std::int32_t> largestMeans(const std::vector<PointStatistics>& points) {
  std::vector<std::int32_t> chosen;
  for (const PointStatistics& point : points) chosen.push_back(point.position);
  const auto larger = [&points](std::int32_t a, std::int32_t b) {
    const double ma = points[static_cast<std::size_t>(a - 1)].mean;
    const double mb = points[static_cast<std::size_t>(b - 1)].mean;
    const bool aNaN = std::isnan(ma);
    const bool bNaN = std::isnan(mb);
    if (aNaN != bNaN) return bNaN;
    if (!aNaN && ma != mb) return ma > mb;
    return a < b;
  };
  const std::size_t taken = std::min(kDefaultChosenPoints, chosen.size());
  std::partial_sort(chosen.begin(), chosen.begin() + static_cast<std::ptrdiff_t>(taken),
                    chosen.end(), larger);
  chosen.resize(taken);
  return chosen;
}

}  // namespace

bool sampleNotFinite(const StudyResults& results, std::uint64_t sample) {
  if (sample < results.firstSample || sample - results.firstSample >= results.ends.size() ||
      results.ends[sample - results.firstSample] != SampleEnd::normal) {
    return false;
  }
  for (std::int32_t p = 1; p <= results.pointCount; ++p) {
    if (!std::isfinite(results.pointSettlement(sample, p))) return true;
  }
  return false;
}

bool sampleInStatistics(const StudyResults& results, std::uint64_t sample) {
  return sample >= results.firstSample && sample - results.firstSample < results.ends.size() &&
         results.ends[sample - results.firstSample] == SampleEnd::normal &&
         !sampleNotFinite(results, sample);
}

StudyStatistics studyStatistics(const ProblemData& base, const StudyInput& study,
                                const StudyResults& results) {
  StudyStatistics statistics;
  std::vector<std::uint64_t> normal;
  std::vector<bool> pointNotFinite(static_cast<std::size_t>(std::max(results.pointCount, 0)));
  for (std::uint64_t k = 1; k <= results.sampleCount; ++k) {
    switch (results.ends[k - 1]) {
      case SampleEnd::normal:
        if (!sampleNotFinite(results, k)) {
          normal.push_back(k);
          break;
        }
        ++statistics.nonFiniteSamples;
        statistics.nonFiniteSampleNumbers.push_back(k);
        for (std::int32_t p = 1; p <= results.pointCount; ++p) {
          if (!std::isfinite(results.pointSettlement(k, p))) {
            pointNotFinite[static_cast<std::size_t>(p - 1)] = true;
          }
        }
        break;
      case SampleEnd::dataCondition:
        ++statistics.dataConditionSamples;
        break;
      case SampleEnd::refused:
        ++statistics.refusedSamples;
        break;
    }
  }
  for (std::int32_t p = 1; p <= results.pointCount; ++p) {
    if (pointNotFinite[static_cast<std::size_t>(p - 1)]) statistics.nonFinitePoints.push_back(p);
  }
  statistics.normalSamples = normal.size();
  if (normal.empty()) return statistics;

  const std::int32_t pointCount =
      std::clamp(std::min(results.pointCount, base.control.pointCount), 0, kMaxPoints);

  std::vector<std::vector<double>> variableRanks(results.variableCount);
  for (std::size_t v = 0; v < results.variableCount; ++v) {
    std::vector<double> values;
    values.reserve(normal.size());
    for (const std::uint64_t k : normal) values.push_back(results.value(k, v));
    variableRanks[v] = averageRanks(sortedSeries(std::move(values)));
  }

  statistics.points.resize(static_cast<std::size_t>(pointCount));
  for (std::int32_t p = 1; p <= pointCount; ++p) {
    PointStatistics& point = statistics.points[static_cast<std::size_t>(p - 1)];
    point.position = p;
    point.pointNo = base.points[p].pointNo;
    std::vector<double> settlement;
    settlement.reserve(normal.size());
    for (const std::uint64_t k : normal) settlement.push_back(results.pointSettlement(k, p));
    const Series series = sortedSeries(std::move(settlement));
    describePoint(point, series, study.limits);
    const std::vector<double> ranks = averageRanks(series);
    point.spearman.assign(results.variableCount, std::nullopt);
    for (std::size_t v = 0; v < results.variableCount; ++v) {
      if (!ranks.empty() && !variableRanks[v].empty()) {
        point.spearman[v] = rankCorrelation(variableRanks[v], ranks);
      }
    }
  }

  const auto normalCount = static_cast<double>(normal.size());
  for (const PointPair& basePair : nearestNeighbourPairs(base)) {
    if (basePair.second > pointCount) continue;
    PairStatistics pair;
    pair.first = basePair.first;
    pair.second = basePair.second;
    pair.distance = basePair.distance;
    std::array<std::uint64_t, 6> counts{};
    for (const std::uint64_t k : normal) {
      const PointPair settled = settledPair(base, pair.first, pair.second, pair.distance,
                                            results.pointSettlement(k, pair.first),
                                            results.pointSettlement(k, pair.second));
      ++counts[static_cast<std::size_t>(settled.category)];
    }
    // Counted, then divided once, so that every sample in one category
    // gives a share of exactly 1.
    for (std::size_t c = 0; c < counts.size(); ++c) {
      pair.categoryShare[c] = static_cast<double>(counts[c]) / normalCount;
    }
    statistics.pairs.push_back(pair);
  }

  statistics.chosenPoints =
      study.points.empty() ? largestMeans(statistics.points) : namedPoints(base, study, pointCount);

  statistics.timeQuantities = results.timeQuantities;
  const double none = std::numeric_limits<double>::quiet_NaN();
  for (std::int32_t p = 1; p <= pointCount; ++p) {
    for (std::size_t q = 0; q < results.timeQuantities.size(); ++q) {
      TimeStatistics time;
      time.position = p;
      time.pointNo = base.points[p].pointNo;
      time.quantity = q;
      std::vector<double> values;
      for (const std::uint64_t k : normal) {
        const float value = results.timeValue(k, p, q);
        if (std::isfinite(value)) values.push_back(value);
      }
      time.count = values.size();
      if (values.empty()) {
        time.mean = time.sd = time.p5 = time.p50 = time.p95 = time.min = time.max = none;
      } else {
        PointStatistics described;
        describePoint(described, sortedSeries(std::move(values)), {});
        time.mean = described.mean;
        time.sd = described.sd;
        time.p5 = described.p5;
        time.p50 = described.p50;
        time.p95 = described.p95;
        time.min = described.min;
        time.max = described.max;
      }
      statistics.time.push_back(time);
    }
  }
  return statistics;
}

}  // namespace fsa
