/*
 * Turns coordinates and total settlements into point pairs with a distortion and a damage
 * category. The list builders choose which points to pair, then go through pointPair, which
 * measures the distance and leaves the arithmetic to settledPair. The total settlements must be in
 * the problem data before a list is built.
 */
#include "settlement/angular_distortion.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace fsa {

const char* categoryName(DistortionCategory category) {
  switch (category) {
    case DistortionCategory::none:
      return "none";
    case DistortionCategory::machinery:
      return "machinery";
    case DistortionCategory::beyondSafeLimit:
      return "beyond-safe-limit";
    case DistortionCategory::panelCracking:
      return "panel-cracking";
    case DistortionCategory::structural:
      return "structural";
    case DistortionCategory::undefined:
      return "undefined";
  }
  return "undefined";
}

DistortionCategory distortionCategory(double beta) {
  // A NaN fails every comparison below and would come out as none; an infinite ratio would come
  // out as structural.
  if (!std::isfinite(beta)) return DistortionCategory::undefined;
  // The limits are tested in ascending order, so the first one not exceeded decides: 0.002 is
  // above 1/750 but equal to 1/500, which gives machinery.
  if (!(beta > kNoneLimit)) return DistortionCategory::none;
  if (!(beta > kMachineryLimit)) return DistortionCategory::machinery;
  if (!(beta > kSafeLimit)) return DistortionCategory::beyondSafeLimit;
  if (!(beta > kPanelCrackingLimit)) return DistortionCategory::panelCracking;
  return DistortionCategory::structural;
}

int drawingRank(DistortionCategory category) {
  // The cast below would rank undefined 6, above structural at 5. The other ranks follow the
  // enumerators' order, which must stay from mildest to worst.
  if (category == DistortionCategory::undefined) return 0;
  return 1 + static_cast<int>(category);
}

double planDistance(const ProblemData& data, int32_t a, int32_t b) {
  // The differences of two floats are exact in double and their squares
  // cannot overflow, so the plain root is as good as hypot and the same on
  // every platform.
  const double dx = static_cast<double>(data.points[b].x) - static_cast<double>(data.points[a].x);
  const double dy = static_cast<double>(data.points[b].y) - static_cast<double>(data.points[a].y);
  return std::sqrt(dx * dx + dy * dy);
}

PointPair pointPair(const ProblemData& data, int32_t first, int32_t second) {
  return settledPair(data, first, second, planDistance(data, first, second),
                     data.totalSettlement[first], data.totalSettlement[second]);
}

PointPair settledPair(const ProblemData& data, int32_t first, int32_t second, double distance,
                      float firstSettlement, float secondSettlement) {
  PointPair pair{first, second, distance, 0.0, std::nullopt, DistortionCategory::undefined};
  pair.differential = static_cast<double>(secondSettlement) - static_cast<double>(firstSettlement);
  // Two points at one place keep the empty beta set above. At distance 20, factor 12 and
  // settlements 1.0 and 1.5, beta is 0.5 / 240, about 0.0021, hence beyondSafeLimit.
  if (pair.distance != 0.0) {
    // Δs is in inches or millimetres, L in feet or metres: the settlement
    // factor brings L to the unit of Δs.
    const double beta = std::fabs(pair.differential) /
                        (pair.distance * static_cast<double>(data.units.settlementFactor));
    pair.beta = beta;
    // A point at no finite place makes β zero, which would claim no damage.
    if (std::isfinite(pair.distance)) pair.category = distortionCategory(beta);
  }
  return pair;
}

namespace {

int32_t pointCount(const ProblemData& data) {
  return std::clamp(data.control.pointCount, 0, kMaxPoints);
}

}  // namespace

std::vector<int32_t> everyPosition(const ProblemData& data) {
  std::vector<int32_t> positions;
  for (int32_t p = 1; p <= pointCount(data); ++p) positions.push_back(p);
  return positions;
}

std::vector<PointPair> angularDistortionPairs(const ProblemData& data) {
  return angularDistortionPairs(data, everyPosition(data));
}

std::vector<PointPair> angularDistortionPairs(const ProblemData& data,
                                              std::span<const int32_t> positions) {
  const std::size_t n = positions.size();
  std::vector<PointPair> pairs;
  if (n > 1) pairs.reserve(n * (n - 1) / 2);
  // Written as i + 1 < n because the unsigned n - 1 would wrap round for an empty list. Positions
  // are paired as they come, so only ascending input puts the lower one first.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      pairs.push_back(pointPair(data, positions[i], positions[j]));
    }
  }
  return pairs;
}

std::vector<PointPair> nearestNeighbourPairs(const ProblemData& data, int neighbours) {
  return nearestNeighbourPairs(data, everyPosition(data), neighbours);
}

// Nearness is not mutual, so a point can end up in more pairs than it asked for. With points 1, 2,
// 3 at x = 0, 1, 3 on a line and one neighbour each, 1 picks 2, 2 picks 1 and 3 picks 2, leaving
// (1,2) and (2,3).
std::vector<PointPair> nearestNeighbourPairs(const ProblemData& data,
                                             std::span<const int32_t> positions, int neighbours) {
  const auto count = static_cast<int32_t>(positions.size());
  std::vector<std::pair<int32_t, int32_t>> joined;
  std::vector<std::pair<double, int32_t>> others;
  for (const int32_t p : positions) {
    others.clear();
    for (const int32_t q : positions) {
      if (q != p) others.emplace_back(planDistance(data, p, q), q);
    }
    // Nearest first, equal distances by position; a distance that is not a
    // number (a coordinate that is not) comes after every other.
    const auto nearer = [](const std::pair<double, int32_t>& a,
                           const std::pair<double, int32_t>& b) {
      const bool aNaN = std::isnan(a.first);
      const bool bNaN = std::isnan(b.first);
      // Without this test a NaN would count as equal to every distance, and the comparison would
      // no longer be the consistent ordering the sort requires.
      if (aNaN != bNaN) return bNaN;
      if (!aNaN && a.first != b.first) return a.first < b.first;
      return a.second < b.second;
    };
    // The positions must be distinct: others then holds count - 1 entries, and taken cannot run
    // past its end.
    const auto taken = static_cast<std::size_t>(std::clamp(neighbours, 0, std::max(count - 1, 0)));
    std::partial_sort(others.begin(), others.begin() + static_cast<std::ptrdiff_t>(taken),
                      others.end(), nearer);
    for (std::size_t i = 0; i < taken; ++i) {
      const int32_t q = others[i].second;
      joined.emplace_back(std::min(p, q), std::max(p, q));
    }
  }
  // std::unique drops only adjacent repeats, so the sort has to come first.
  std::sort(joined.begin(), joined.end());
  joined.erase(std::unique(joined.begin(), joined.end()), joined.end());
  std::vector<PointPair> pairs;
  pairs.reserve(joined.size());
  for (const auto& [first, second] : joined) pairs.push_back(pointPair(data, first, second));
  return pairs;
}

}  // namespace fsa
