/*
 * Condenses a settled run into extremes and counts. The shorter overloads end in the one taking a
 * project view, which passes over the points, then the view's pairs, then the off-curve sublayers,
 * dropping entries of other structures when one is asked for. Points and pairs add to the same
 * unknown count. Marking neighbours is a separate merge of a caller's sorted pairs with the
 * nearest-neighbour list.
 */
#include "exports/results_summary.hpp"

#include <cmath>
#include <utility>

#include "exports/table_counts.hpp"

namespace fsa {

ResultsSummary resultsSummary(const ProblemData& data,
                              const std::vector<OffCurveSublayer>& offCurve) {
  return resultsSummary(data, offCurve, projectView(data, nullptr));
}

ResultsSummary resultsSummary(const ProblemData& data,
                              const std::vector<OffCurveSublayer>& offCurve,
                              const ProjectView& project, int32_t structure) {
  const ProjectLimits noLimits;
  const ProjectLimits& limits = project.input != nullptr ? project.input->limits : noLimits;
  ResultsSummary summary;
  for (int32_t p = 1; p <= usedPoints(data); ++p) {
    // Indexed by the 1-based position, as the points are. A negative structure short-circuits the
    // test, so the run's own summary keeps every point.
    if (structure >= 0 && project.structureOf[static_cast<std::size_t>(p)] != structure) continue;
    const float total = data.totalSettlement[p];
    const LimitCheck check = totalCheck(limits, total);
    if (check == LimitCheck::fail) ++summary.overTotal;
    if (check == LimitCheck::unknown) ++summary.unknownChecks;
    // Comes after the limit check, so that a total that is not finite can still count as unknown
    // while never becoming an extreme.
    if (!std::isfinite(total)) continue;
    const PointSettlement here{p, data.points[p].pointNo, total};
    // Strictly beyond, so that the first point at the extreme stays.
    if (!summary.largestSettlement || total > summary.largestSettlement->settlement) {
      summary.largestSettlement = here;
    }
    if (!summary.smallestSettlement || total < summary.smallestSettlement->settlement) {
      summary.smallestSettlement = here;
    }
  }

  for (const StructurePair& listed : project.pairs) {
    if (!listed.neighbours || (structure >= 0 && listed.structure != structure)) continue;
    const PointPair& pair = listed.pair;
    ++summary.neighbourPairs;
    if (pair.category == DistortionCategory::undefined) ++summary.undefinedPairs;
    for (const auto& [check, over] :
         {std::pair{differentialCheck(limits, pair), &summary.overDifferential},
          std::pair{angularCheck(limits, pair), &summary.overAngular}}) {
      // Each pair is checked twice, so one pair can add two to unknownChecks.
      if (check == LimitCheck::fail) ++*over;
      if (check == LimitCheck::unknown) ++summary.unknownChecks;
    }
    const double size = std::fabs(pair.differential);
    if (std::isfinite(size) && (!summary.largestDifferential ||
                                size > std::fabs(summary.largestDifferential->differential))) {
      // The signed pair is kept though sizes are compared: after -0.8, a later 0.8 is no larger
      // and the first stays.
      summary.largestDifferential = pair;
    }
    if (pair.beta && std::isfinite(*pair.beta) &&
        (!summary.largestBeta || *pair.beta > *summary.largestBeta->beta)) {
      summary.largestBeta = pair;
    }
  }

  for (const OffCurveSublayer& off : offCurve) {
    if (structure >= 0 && project.structureOf[static_cast<std::size_t>(off.point)] != structure) {
      continue;
    }
    ++(off.side == CurveSide::belowCurve ? summary.belowCurve : summary.aboveCurve);
  }
  return summary;
}

ResultsSummary resultsSummary(const ProblemData& data) {
  return resultsSummary(data, offCurveSublayers(data));
}

std::vector<bool> neighbourMarks(const ProblemData& data, const std::vector<PointPair>& pairs) {
  std::vector<bool> marks(pairs.size(), false);
  // Both lists ascend by (first, second): one pass through each.
  std::size_t i = 0;
  for (const PointPair& neighbour : nearestNeighbourPairs(data)) {
    // A neighbour absent from pairs marks nothing: with pairs (1,2), (1,4), (2,3), the neighbour
    // (1,3) stops at (1,4), and (2,3) then moves on and is marked.
    const auto key = std::pair(neighbour.first, neighbour.second);
    while (i < pairs.size() && std::pair(pairs[i].first, pairs[i].second) < key) ++i;
    if (i < pairs.size() && std::pair(pairs[i].first, pairs[i].second) == key) marks[i] = true;
  }
  return marks;
}

}  // namespace fsa
