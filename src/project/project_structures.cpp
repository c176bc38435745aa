/*
 * Turns the point numbers of the project file into positions in the deck's point table, and holds
 * settlements to the project's limits. projectView is the path through it: it finds the structures
 * first, then forms the pairs within each and maps the positions back to their structures, because
 * the pairs and the map both hold indices into that list. The limit checks keep no state; each
 * takes one value and its optional limit, and pairCheck joins the two checks of a pair.
 */
#include "project/project_structures.hpp"

#include <algorithm>
#include <cmath>

#include "records/run_end.hpp"

namespace fsa {

namespace {

// Clamped to the table, so that loops over positions 1..NP and the map sized by it stay within
// bounds whatever count the data holds.
int32_t pointCount(const ProblemData& data) {
  return std::clamp(data.control.pointCount, 0, kMaxPoints);
}

}  // namespace

std::vector<Structure> projectStructures(const ProblemData& data, const ProjectInput* project) {
  if (project == nullptr || project->structures.empty()) {
    return {Structure{std::string(), everyPosition(data)}};
  }
  std::vector<Structure> structures;
  for (const StructureInput& given : project->structures) {
    Structure structure{given.name, {}};
    for (std::size_t k = 0; k < given.pointNumbers.size(); ++k) {
      const int32_t pointNo = given.pointNumbers[k];
      bool found = false;
      // A deck may number two points alike; the structure takes both.
      for (int32_t p = 1; p <= pointCount(data); ++p) {
        if (data.points[p].pointNo != pointNo) continue;
        structure.positions.push_back(p);
        found = true;
      }
      if (!found) {
        const SourcePosition at = given.pointsAt[k];
        endRunIn(kExitRefused, project->fileName, at,
                 "point " + std::to_string(pointNo) + " is not a settlement point of the deck",
                 "structure.points");
      }
    }
    // Sorted first, because unique drops only equal neighbours: a number given twice finds the
    // same position twice, so positions 4, 2, 4 become 2, 4.
    std::sort(structure.positions.begin(), structure.positions.end());
    structure.positions.erase(std::unique(structure.positions.begin(), structure.positions.end()),
                              structure.positions.end());
    structures.push_back(std::move(structure));
  }
  return structures;
}

std::vector<StructurePair> structurePairs(const ProblemData& data,
                                          const std::vector<Structure>& structures) {
  std::vector<StructurePair> pairs;
  for (std::size_t s = 0; s < structures.size(); ++s) {
    const std::vector<PointPair> every = angularDistortionPairs(data, structures[s].positions);
    const std::vector<PointPair> near = nearestNeighbourPairs(data, structures[s].positions);
    // Both lists ascend by (first, second): one pass through each.
    std::size_t n = 0;
    // With pairs (1,2), (1,3), (2,3) and neighbours (1,2), (2,3): (1,2) matches, (1,3) moves n on
    // to (2,3) and stays unmarked, (2,3) matches.
    for (const PointPair& pair : every) {
      const auto key = std::pair(pair.first, pair.second);
      while (n < near.size() && std::pair(near[n].first, near[n].second) < key) ++n;
      const bool neighbours = n < near.size() && std::pair(near[n].first, near[n].second) == key;
      pairs.push_back({pair, static_cast<int32_t>(s), neighbours});
    }
  }
  // A point is in one structure at most, so no pair is listed twice.
  std::stable_sort(pairs.begin(), pairs.end(), [](const StructurePair& a, const StructurePair& b) {
    // Appended structure by structure, the pairs ascend only within each: structures {2,3} and
    // {1,4} give (2,3), (1,4) until sorted.
    return std::pair(a.pair.first, a.pair.second) < std::pair(b.pair.first, b.pair.second);
  });
  return pairs;
}

std::vector<int32_t> structureOfPoints(const ProblemData& data,
                                       const std::vector<Structure>& structures) {
  std::vector<int32_t> of(static_cast<std::size_t>(pointCount(data)) + 1, -1);
  for (std::size_t s = 0; s < structures.size(); ++s) {
    for (const int32_t p : structures[s].positions) {
      of[static_cast<std::size_t>(p)] = static_cast<int32_t>(s);
    }
  }
  return of;
}

ProjectView projectView(const ProblemData& data, const ProjectInput* input) {
  ProjectView view;
  // The view keeps the pointer only, so the project input must outlive it.
  view.input = input;
  view.structures = projectStructures(data, input);
  view.pairs = structurePairs(data, view.structures);
  view.structureOf = structureOfPoints(data, view.structures);
  return view;
}

const char* limitCheckName(LimitCheck check) {
  switch (check) {
    case LimitCheck::none:
      return "";
    case LimitCheck::pass:
      return "pass";
    case LimitCheck::fail:
      return "fail";
    case LimitCheck::unknown:
      return "unknown";
  }
  return "";
}

namespace {

LimitCheck within(double value, double limit) {
  // Tested first, since a comparison with NaN is false and would be reported as a failure.
  if (!std::isfinite(value)) return LimitCheck::unknown;
  return value <= limit ? LimitCheck::pass : LimitCheck::fail;
}

}  // namespace

LimitCheck totalCheck(const ProjectLimits& limits, float settlement) {
  if (!limits.total) return LimitCheck::none;
  // The sign is dropped: -1.2 against a limit of 1.0 compares 1.2 and fails. Widening both floats
  // to double is exact, so equal values pass.
  return within(std::fabs(static_cast<double>(settlement)), static_cast<double>(*limits.total));
}

LimitCheck differentialCheck(const ProjectLimits& limits, const PointPair& pair) {
  if (!limits.differential) return LimitCheck::none;
  return within(std::fabs(pair.differential), static_cast<double>(*limits.differential));
}

LimitCheck angularCheck(const ProjectLimits& limits, const PointPair& pair) {
  if (!limits.angular) return LimitCheck::none;
  // A distance that is not a number makes β zero, which proves nothing;
  // the pair's category already says so.
  if (!pair.beta || pair.category == DistortionCategory::undefined) return LimitCheck::unknown;
  // For N = 300 the limit is about 0.00333: a β of 0.003 passes, 0.004 fails.
  return within(*pair.beta, 1.0 / static_cast<double>(*limits.angular));
}

LimitCheck pairCheck(const ProjectLimits& limits, const PointPair& pair) {
  const LimitCheck checks[] = {differentialCheck(limits, pair), angularCheck(limits, pair)};
  LimitCheck result = LimitCheck::none;
  for (const LimitCheck check : checks) {
    if (check == LimitCheck::fail) return LimitCheck::fail;
    if (check == LimitCheck::unknown) result = LimitCheck::unknown;
    // A pass replaces only none, so an unknown differential followed by a passing angular check
    // stays unknown.
    if (check == LimitCheck::pass && result == LimitCheck::none) result = LimitCheck::pass;
  }
  return result;
}

}  // namespace fsa
