/// \brief The grid of virtual points on which the plan's contours are drawn,
/// and the settlement computed at its nodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/settlement_engine.hpp"
#include "exports/results_csv.hpp"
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

/// The plan footprint of one load entry: the box around its outline and
/// its smallest plan dimension (a rectangle's shorter side, a circle's
/// diameter, a pile cap's shorter side).
struct LoadFootprint {
  int32_t entry = 0;  ///< load entry 1..NA+NPILE
  std::string label;
  PlanBox box;
  double smallest = 0.0;
};

/// A cell is refined around a load until it is no wider than this
/// fraction of the load's smallest dimension. Below 1/sqrt(2) a node falls
/// inside every load whatever its place on the lattice (a circle of
/// diameter D holds a node of any square lattice of spacing under
/// D/sqrt(2)), and the steep edge of its settlement bowl is traced by a
/// node or two across. Finer costs more than the picture gains on a
/// crowded site: at 25 ms a node, half the diameter takes 3,000 nodes on a
/// farm of 150 tanks.
inline constexpr double kLoadCellFraction = 0.7;

/// Halvings of the coarsest cell at most: deep enough for a 1 ft footing
/// on a site of miles, shallow enough for 32-bit lattice indices.
inline constexpr int32_t kFinestLevel = 12;

/// Coarsest cells along the longer side of the searched box.
inline constexpr int32_t kCoarseCells = 16;

/// What the adaptive plan grid is asked for.
struct PlanFieldRequest {
  PlanBox cover;  ///< the loads and points together
  std::vector<LoadFootprint> loads;
  std::vector<float> pointTotals;  ///< the deck points' total settlements
  int32_t rasterNodes = 81;        ///< picture nodes at least, along the frame's longer side
  std::size_t nodeBudget = 0;      ///< computed nodes at most; 0: rasterNodes squared over three
  std::optional<PlanBox> extent;   ///< a frame set by hand
  int32_t startSublayer = 1;
  bool progressOnTerminal = false;
  std::string what;
};

/// One node computed by the engine, at the single-precision position the
/// engine was given, with its total settlement.
using ComputedNode = GridNodeSettlement;

/// The settlement field of the plan: the frame, a uniform raster over it
/// for the picture, and every node the engine computed.
struct PlanField {
  PlanBox frame;
  GridGeometry raster;            ///< covers the frame exactly
  std::vector<float> settlement;  ///< at the raster nodes, GridGeometry::index order
  /// Raster nodes that are computed nodes; the others are interpolated
  /// from the four computed corners of the smallest cell around them.
  std::size_t rasterComputed = 0;
  std::vector<ComputedNode> computed;        ///< in the order computed
  double finestCell = 0.0;                   ///< the smallest cell width reached
  std::vector<std::string> unresolvedLoads;  ///< labels of loads left coarser than wanted
};

/// The default frame's limit: the frame of planGridGeometry doubled about
/// its centre.
PlanBox frameLimit(const PlanBox& cover, int32_t nodesAlongLonger);

/// The frame that holds `wanted` (loads, points) and every node whose
/// settlement lies beyond the contour level nearest zero (`level`, with
/// its sign), widened by `margin` and kept inside `limit`.
PlanBox frameAround(const PlanBox& wanted, std::span<const ComputedNode> nodes, double level,
                    double margin, const PlanBox& limit);

/// Computes the plan's field: coarse cells over the frame's limit (or the
/// hand-set extent), then halves the cells that touch a load until they
/// are no wider than kLoadCellFraction of its smallest dimension, and the
/// cells a contour level crosses until they are no wider than the
/// raster's spacing, within the node budget. Every node is computed by
/// the engine as a deck point there (a node on a deck point settles
/// exactly as it does).
PlanField planField(const ProblemData& data, const PlanFieldRequest& request);

/// The progress line: "WHAT: plan grid, 1200 of 6561 points, about 4 s left".
std::string gridProgressLine(const std::string& what, std::size_t done, std::size_t total,
                             double secondsLeft);

}  // namespace fsa
