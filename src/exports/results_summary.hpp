/// \brief What an engineer looks at first: the extreme settlements, the worst
/// distortion between neighbouring points, and how many results to doubt.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "exports/off_curve_sublayers.hpp"
#include "model/problem_data.hpp"
#include "project/project_structures.hpp"
#include "settlement/angular_distortion.hpp"

namespace fsa {

/// A point's total settlement.
struct PointSettlement {
  int32_t position = 0;  ///< 1..NP
  int32_t pointNo = 0;   ///< as given in the deck
  float settlement = 0.0f;
};

struct ResultsSummary {
  /// Among the points with a finite total, the first in deck order at the
  /// extreme; none when no point has one. Heave is a negative settlement, so
  /// the smallest may be the largest heave.
  std::optional<PointSettlement> largestSettlement;
  std::optional<PointSettlement> smallestSettlement;
  /// Among the neighbour pairs (each point and its three nearest, the lines
  /// of the plan), the first in pair order with the largest |Δs|, and the
  /// first with the largest finite β; none when there is no such pair.
  std::optional<PointPair> largestDifferential;
  std::optional<PointPair> largestBeta;
  int32_t belowCurve = 0;      ///< off-curve sublayers below their curve's first point
  int32_t aboveCurve = 0;      ///< above its last point
  int32_t neighbourPairs = 0;  ///< the pairs looked at
  int32_t undefinedPairs = 0;  ///< of those, the pairs whose category is undefined
  /// With a project's limits: the points beyond the total limit, and the
  /// neighbour pairs beyond the differential and the angular limit; the
  /// points and pairs whose value is not finite are counted as unknown.
  int32_t overTotal = 0;
  int32_t overDifferential = 0;
  int32_t overAngular = 0;
  int32_t unknownChecks = 0;
};

/// The summary of a settled problem, with its off-curve sublayers as
/// offCurveSublayers gives them.
ResultsSummary resultsSummary(const ProblemData& data,
                              const std::vector<OffCurveSublayer>& offCurve);

/// The summary with a project: the neighbour pairs formed within its
/// structures, and its limits counted. `structure` -1 summarises the run
/// (every point; the pairs of every structure); otherwise only that
/// structure's points and pairs.
ResultsSummary resultsSummary(const ProblemData& data,
                              const std::vector<OffCurveSublayer>& offCurve,
                              const ProjectView& project, int32_t structure = -1);

/// The same, finding the off-curve sublayers itself.
ResultsSummary resultsSummary(const ProblemData& data);

/// For each of `pairs` (in ascending (first, second) order, as
/// angularDistortionPairs gives them), whether it is a neighbour pair.
std::vector<bool> neighbourMarks(const ProblemData& data, const std::vector<PointPair>& pairs);

}  // namespace fsa
