/// \brief The grid of virtual points on which the plan's contours are drawn,
/// and the settlement computed at its nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/settlement_engine.hpp"
#include "model/problem_data.hpp"

namespace fsa {

/// A box in plan, in the run's length unit.
struct PlanBox {
  double xmin = 0.0;
  double xmax = 0.0;
  double ymin = 0.0;
  double ymax = 0.0;

  double width() const { return xmax - xmin; }
  double height() const { return ymax - ymin; }
};

/// Nodes at equal spacing in x and y: node (i, j), i = 0..nx-1 and
/// j = 0..ny-1, lies at (x0 + i * spacing, y0 + j * spacing).
struct GridGeometry {
  double x0 = 0.0;
  double y0 = 0.0;
  double spacing = 1.0;
  int32_t nx = 0;
  int32_t ny = 0;

  std::size_t nodeCount() const {
    return static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny);
  }
  /// Position of node (i, j) in a field of nodeCount() values, rows of x first.
  std::size_t index(int32_t i, int32_t j) const {
    return static_cast<std::size_t>(j) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(i);
  }
  double x(int32_t i) const { return x0 + i * spacing; }
  double y(int32_t j) const { return y0 + j * spacing; }
  double xEnd() const { return x(nx - 1); }
  double yEnd() const { return y(ny - 1); }

  /// The virtual point at node (i, j), its coordinates rounded once to the
  /// single precision the problem data holds.
  VirtualPoint node(int32_t i, int32_t j, int32_t startSublayer) const;
};

/// The margin around the loads and points, as a fraction of their extent
/// along each axis.
inline constexpr double kGridMargin = 0.10;

/// A grid covering `cover` with a margin of 10 % of its width on the left
/// and right and of its height below and above, with `nodesAlongLonger`
/// nodes (at least 2) on the longer side; the shorter side gets as many as
/// cover it at the same spacing, centred on the box. A side shorter than a
/// quarter of the longer one (points on a line, say) is widened to that; a
/// box without extent is taken as 10 length units square around its centre.
GridGeometry planGridGeometry(const PlanBox& cover, int32_t nodesAlongLonger);

/// The total settlement at every node, in the order of GridGeometry::index,
/// each computed as for a deck point at the node with the given start
/// sublayer. When `progressOnTerminal` is set and the computation runs for
/// more than a second, one line on standard error (rewritten in place)
/// shows the nodes done and the time left, under the name `what`.
std::vector<float> gridSettlements(const ProblemData& data, const GridGeometry& grid,
                                   int32_t startSublayer, bool progressOnTerminal,
                                   const std::string& what);

/// The progress line: "WHAT: plan grid, 1200 of 6561 points, about 4 s left".
std::string gridProgressLine(const std::string& what, std::size_t done, std::size_t total,
                             double secondsLeft);

}  // namespace fsa
