/// \brief A project's structures found among the deck's points, the pairs
/// formed within each, and the project's limits applied to points and pairs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/problem_data.hpp"
#include "project/project_input.hpp"
#include "settlement/angular_distortion.hpp"

namespace fsa {

/// A structure as the deck's points make it.
struct Structure {
  std::string name;                ///< empty for the whole deck, when none is named
  std::vector<int32_t> positions;  ///< the points, positions 1..NP, ascending
};

/// The structures of a run: the project file's, each point number found
/// among the deck's points; without a project file or without [[structure]]
/// tables, one unnamed structure of every point. A point number the deck
/// does not have ends the run with RunEnd{kExitRefused, "FILE:LINE:COL:
/// point N is not a settlement point of the deck ... (structure.points)"},
/// the first in file order.
std::vector<Structure> projectStructures(const ProblemData& data, const ProjectInput* project);

/// A pair of points of one structure.
struct StructurePair {
  PointPair pair;
  int32_t structure = 0;    ///< index into the structures
  bool neighbours = false;  ///< one of its structure's nearest-neighbour pairs
};

/// Every pair within each structure, marked when the nearest-neighbour rule
/// inside the structure joins it, in ascending (first, second) order. With
/// the one structure of every point these are angularDistortionPairs and
/// nearestNeighbourPairs of the deck, as without a project.
std::vector<StructurePair> structurePairs(const ProblemData& data,
                                          const std::vector<Structure>& structures);

/// For each position 0..NP, the structure it belongs to; -1 for none (and
/// for position 0).
std::vector<int32_t> structureOfPoints(const ProblemData& data,
                                       const std::vector<Structure>& structures);

/// The project as a run's outputs see it: its file (none without
/// --project), the structures and the pairs within them.
struct ProjectView {
  const ProjectInput* input = nullptr;
  std::vector<Structure> structures;
  std::vector<StructurePair> pairs;
  std::vector<int32_t> structureOf;  ///< structureOfPoints

  /// The file names structures; otherwise every point is in one.
  bool namesStructures() const { return input != nullptr && !input->structures.empty(); }
  bool hasLimits() const { return input != nullptr && input->hasLimits(); }
  /// The structure's name, "" for the one structure of every point.
  const std::string& structureName(int32_t structure) const {
    return structures[static_cast<std::size_t>(structure)].name;
  }
};

/// The view of `input` (may be null) for the settled problem; ends the run
/// as projectStructures does.
ProjectView projectView(const ProblemData& data, const ProjectInput* input);

/// A point or pair held to a limit.
enum class LimitCheck : std::uint8_t {
  none,     ///< no such limit given
  pass,     ///< within it (equal passes)
  fail,     ///< beyond it
  unknown,  ///< the value is not a finite number (or, for β, does not exist)
};

/// "pass", "fail", "unknown"; "" for none.
const char* limitCheckName(LimitCheck check);

/// |total settlement| against the total limit: heave is a movement too.
LimitCheck totalCheck(const ProjectLimits& limits, float settlement);
/// |Δs| of the pair against the differential limit.
LimitCheck differentialCheck(const ProjectLimits& limits, const PointPair& pair);
/// β of the pair against 1/N.
LimitCheck angularCheck(const ProjectLimits& limits, const PointPair& pair);

/// Both of a pair's checks together: fail if either fails, else unknown if
/// either is unknown, else pass; none when neither limit is given.
LimitCheck pairCheck(const ProjectLimits& limits, const PointPair& pair);

}  // namespace fsa
