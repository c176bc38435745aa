/// \brief Angular distortion between settlement points.
///
/// The angular distortion of a pair of points is their differential
/// settlement over the plan distance between them, β = |Δs| / L. It is the
/// measure of damage Bjerrum (1963) tabulated for framed buildings; the
/// category of a pair is the first of his limits that β does not exceed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "model/problem_data.hpp"

namespace fsa {

/// Bjerrum's (1963) limits of angular distortion, each an inclusive upper
/// bound of its category:
/// - none, up to 1/750: below the limit where difficulties with machinery
///   sensitive to settlement are to be feared;
/// - machinery, up to 1/500: the safe limit for buildings in which no
///   cracking is permissible;
/// - beyond-safe-limit, up to 1/300: where the first cracks in panel walls
///   are to be expected;
/// - panel-cracking, up to 1/150: considerable cracking of panel and brick
///   walls; above it structural damage of general buildings is to be feared;
/// - structural, above 1/150.
///
/// A pair whose β does not exist (two points at one place) or is not a
/// finite number (a settlement that is not), or whose distance is not (a
/// coordinate that is not), is `undefined`: nothing is known of the damage
/// there, which is not the same as none.
enum class DistortionCategory {
  none,
  machinery,
  beyondSafeLimit,
  panelCracking,
  structural,
  undefined
};

inline constexpr double kNoneLimit = 1.0 / 750.0;
inline constexpr double kMachineryLimit = 1.0 / 500.0;
inline constexpr double kSafeLimit = 1.0 / 300.0;
inline constexpr double kPanelCrackingLimit = 1.0 / 150.0;

/// "none", "machinery", "beyond-safe-limit", "panel-cracking", "structural",
/// "undefined".
const char* categoryName(DistortionCategory category);

/// The category of an angular distortion; `undefined` for a β that is not
/// finite.
DistortionCategory distortionCategory(double beta);

/// The rank of a category where lines of several pairs overlap on a plan,
/// lowest drawn first: undefined (an unknown must never hide a known
/// damage), then none up to structural, so the worst is seen.
int drawingRank(DistortionCategory category);

struct PointPair {
  int32_t first;        ///< position 1..NP
  int32_t second;       ///< position 1..NP, above first
  double distance;      ///< L, plan distance in the length unit of the run
  double differential;  ///< Δs = settlement(second) - settlement(first), in or mm
  /// |Δs| / (L × settlement factor), dimensionless; none when L = 0.
  std::optional<double> beta;
  DistortionCategory category;  ///< undefined without a finite β and L
};

/// The plan distance between points a and b (positions), in double from the
/// single-precision coordinates.
double planDistance(const ProblemData& data, int32_t a, int32_t b);

/// The pair (first, second), first < second, from the points' total settlements.
PointPair pointPair(const ProblemData& data, int32_t first, int32_t second);

/// The pair (first, second) at plan distance `distance` with the given total
/// settlements in place of the data's: a study's sample moves no point, so
/// its pairs keep the deck's distances and take the sample's settlements.
PointPair settledPair(const ProblemData& data, int32_t first, int32_t second, double distance,
                      float firstSettlement, float secondSettlement);

/// Every pair of settlement points: (1,2), (1,3) .. (1,NP), (2,3) .. (NP-1,NP).
std::vector<PointPair> angularDistortionPairs(const ProblemData& data);

/// Every pair of the given points (positions, ascending), in ascending
/// (first, second) order: the pairs within one structure.
std::vector<PointPair> angularDistortionPairs(const ProblemData& data,
                                              std::span<const int32_t> positions);

/// Each point joined to its `neighbours` nearest points (at equal distances
/// the lower position first), each pair once, in ascending (first, second)
/// order. A point with fewer other points than that is joined to all of them.
std::vector<PointPair> nearestNeighbourPairs(const ProblemData& data, int neighbours = 3);

/// The same rule among the given points only (positions, ascending): each
/// joined to its `neighbours` nearest of them. A structure's points are
/// paired with one another and never with a point elsewhere on the site.
std::vector<PointPair> nearestNeighbourPairs(const ProblemData& data,
                                             std::span<const int32_t> positions,
                                             int neighbours = 3);

/// The positions 1..NP of every point of the deck.
std::vector<int32_t> everyPosition(const ProblemData& data);

}  // namespace fsa
