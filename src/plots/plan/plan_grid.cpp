#include "plots/plan/plan_grid.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "plots/plan/contour_scale.hpp"

namespace fsa {

VirtualPoint GridGeometry::node(int32_t i, int32_t j, int32_t startSublayer) const {
  return VirtualPoint{static_cast<float>(x(i)), static_cast<float>(y(j)), startSublayer};
}

GridGeometry planGridGeometry(const PlanBox& cover, int32_t nodesAlongLonger) {
  const int32_t nodes = std::max(nodesAlongLonger, 2);
  const double centreX = 0.5 * (cover.xmin + cover.xmax);
  const double centreY = 0.5 * (cover.ymin + cover.ymax);
  double spanX = (1.0 + 2.0 * kGridMargin) * cover.width();
  double spanY = (1.0 + 2.0 * kGridMargin) * cover.height();
  double longer = std::max(spanX, spanY);
  if (!(longer > 0.0)) {
    longer = 10.0;
    spanX = spanY = longer;
  }
  spanX = std::max(spanX, 0.25 * longer);
  spanY = std::max(spanY, 0.25 * longer);

  GridGeometry grid;
  grid.spacing = longer / (nodes - 1);
  // Intervals needed to cover a span; a span that is a whole number of
  // intervals up to rounding takes that number, not one more.
  auto nodesFor = [&](double span) {
    if (span == longer) return nodes;
    return static_cast<int32_t>(std::ceil(span / grid.spacing - 1e-9)) + 1;
  };
  grid.nx = nodesFor(spanX);
  grid.ny = nodesFor(spanY);
  grid.x0 = centreX - 0.5 * (grid.nx - 1) * grid.spacing;
  grid.y0 = centreY - 0.5 * (grid.ny - 1) * grid.spacing;
  return grid;
}

std::string gridProgressLine(const std::string& what, std::size_t done, std::size_t total,
                             double secondsLeft) {
  char text[160];
  const long left = std::lround(std::max(secondsLeft, 0.0));
  if (left >= 120) {
    std::snprintf(text, sizeof text, "%s: plan grid, %zu of %zu points, about %ld min left",
                  what.c_str(), done, total, (left + 30) / 60);
  } else {
    std::snprintf(text, sizeof text, "%s: plan grid, %zu of %zu points, about %ld s left",
                  what.c_str(), done, total, left);
  }
  return text;
}

namespace {

using Clock = std::chrono::steady_clock;

/// The progress line on a terminal: shown once the work has taken a second,
/// rewritten in place with a carriage return, and wiped at the end. Used
/// from the calling thread only.
class TerminalProgress {
 public:
  TerminalProgress(bool enabled, std::string what, std::size_t total)
      : enabled_(enabled), what_(std::move(what)), total_(total), start_(Clock::now()) {}

  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  ~TerminalProgress() {
    if (width_ > 0) std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
  }

  void update(std::size_t done) {
    if (!enabled_ || done == 0) return;
    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    if (elapsed < 1.0 || now - shown_ < std::chrono::milliseconds(200)) return;
    shown_ = now;
    const double left = elapsed * static_cast<double>(total_ - done) / static_cast<double>(done);
    const std::string line = gridProgressLine(what_, done, total_, left);
    // Pad over a longer line shown before.
    std::fprintf(stderr, "\r%-*s", static_cast<int>(std::max(width_, line.size())), line.c_str());
    std::fflush(stderr);
    width_ = std::max(width_, line.size());
  }

 private:
  bool enabled_;
  std::string what_;
  std::size_t total_;
  Clock::time_point start_;
  Clock::time_point shown_{};
  std::size_t width_ = 0;
};

/// Computes the points `chunk` at a time into `out` (out[k] for point k),
/// counting each in `done` and showing the count between chunks, so that
/// the calling thread can tell how far the work has got; each chunk still
/// spreads over every thread.
void computeInChunks(const ProblemData& data, std::span<const VirtualPoint> points,
                     std::size_t chunk, std::span<float> out, std::atomic<std::size_t>& done,
                     TerminalProgress& progress) {
  for (std::size_t first = 0; first < points.size(); first += chunk) {
    const std::size_t count = std::min(chunk, points.size() - first);
    computeVirtualPoints(data, points.subspan(first, count), [&](const VirtualPointResult& result) {
      out[first + result.index] = result.totalSettlement;
      done.fetch_add(1, std::memory_order_relaxed);
    });
    progress.update(done.load(std::memory_order_relaxed));
  }
}

}  // namespace

std::vector<float> gridSettlements(const ProblemData& data, const GridGeometry& grid,
                                   int32_t startSublayer, bool progressOnTerminal,
                                   const std::string& what) {
  std::vector<VirtualPoint> nodes;
  nodes.reserve(grid.nodeCount());
  for (int32_t j = 0; j < grid.ny; ++j) {
    for (int32_t i = 0; i < grid.nx; ++i) nodes.push_back(grid.node(i, j, startSublayer));
  }
  std::vector<float> settlement(nodes.size(), 0.0f);
  std::atomic<std::size_t> done{0};
  TerminalProgress progress(progressOnTerminal, what, nodes.size());

  // A few rows at a time.
  const std::size_t rowsPerChunk = std::max<std::size_t>(1, static_cast<std::size_t>(grid.ny) / 50);
  computeInChunks(data, nodes, rowsPerChunk * static_cast<std::size_t>(grid.nx), settlement, done,
                  progress);
  return settlement;
}

PlanBox frameLimit(const PlanBox& cover, int32_t nodesAlongLonger) {
  const GridGeometry today = planGridGeometry(cover, nodesAlongLonger);
  const double cx = 0.5 * (today.x0 + today.xEnd());
  const double cy = 0.5 * (today.y0 + today.yEnd());
  const double w = today.xEnd() - today.x0;
  const double h = today.yEnd() - today.y0;
  return {cx - w, cx + w, cy - h, cy + h};
}

PlanBox frameAround(const PlanBox& wanted, std::span<const ComputedNode> nodes, double level,
                    double margin, const PlanBox& limit) {
  PlanBox frame = wanted;
  if (level != 0.0 && std::isfinite(level)) {
    for (const ComputedNode& node : nodes) {
      const double v = node.settlement;
      const bool beyond = level > 0.0 ? v >= level : v <= level;
      if (!beyond) continue;
      frame.xmin = std::min(frame.xmin, node.x - margin);
      frame.xmax = std::max(frame.xmax, node.x + margin);
      frame.ymin = std::min(frame.ymin, node.y - margin);
      frame.ymax = std::max(frame.ymax, node.y + margin);
    }
  }
  frame.xmin = std::max(frame.xmin, limit.xmin);
  frame.xmax = std::min(frame.xmax, limit.xmax);
  frame.ymin = std::max(frame.ymin, limit.ymin);
  frame.ymax = std::min(frame.ymax, limit.ymax);
  return frame;
}

namespace {

/// Nodes and cells on a lattice of the finest spacing: node (I, J) lies at
/// (x0 + I * fine, y0 + J * fine); a cell of level l spans 2**(kFinestLevel
/// - l) lattice steps on each side.
class AdaptiveLattice {
 public:
  AdaptiveLattice(double x0, double y0, double coarse) : x0_(x0), y0_(y0), coarse_(coarse) {
    fine_ = coarse / static_cast<double>(int64_t{1} << kFinestLevel);
  }

  double coarse() const { return coarse_; }
  static int64_t cellSteps(int32_t level) { return int64_t{1} << (kFinestLevel - level); }
  double cellWidth(int32_t level) const {
    return coarse_ / static_cast<double>(int64_t{1} << level);
  }
  double x(int64_t i) const { return x0_ + static_cast<double>(i) * fine_; }
  double y(int64_t j) const { return y0_ + static_cast<double>(j) * fine_; }

  static uint64_t nodeKey(int64_t i, int64_t j) {
    return (static_cast<uint64_t>(i) << 32) | static_cast<uint64_t>(j);
  }
  static uint64_t cellKey(int32_t level, int64_t ci, int64_t cj) {
    return (static_cast<uint64_t>(level) << 56) | (static_cast<uint64_t>(ci) << 28) |
           static_cast<uint64_t>(cj);
  }

  bool computed(int64_t i, int64_t j) const { return values_.contains(nodeKey(i, j)); }
  float value(int64_t i, int64_t j) const { return values_.at(nodeKey(i, j)); }
  void set(int64_t i, int64_t j, float v) { values_[nodeKey(i, j)] = v; }
  std::size_t count() const { return values_.size(); }

  void split(int32_t level, int64_t ci, int64_t cj) { split_.insert(cellKey(level, ci, cj)); }
  bool isSplit(int32_t level, int64_t ci, int64_t cj) const {
    return split_.contains(cellKey(level, ci, cj));
  }

 private:
  double x0_;
  double y0_;
  double coarse_;
  double fine_ = 1.0;
  std::unordered_map<uint64_t, float> values_;
  std::unordered_set<uint64_t> split_;
};

struct Cell {
  int32_t level = 0;
  int64_t ci = 0;
  int64_t cj = 0;
};

struct LatticeNode {
  int64_t i = 0;
  int64_t j = 0;
};

/// The corner nodes of a cell and, once split, the five nodes it adds.
std::array<LatticeNode, 4> corners(const Cell& cell) {
  const int64_t s = AdaptiveLattice::cellSteps(cell.level);
  const int64_t i = cell.ci * s;
  const int64_t j = cell.cj * s;
  return {{{i, j}, {i + s, j}, {i, j + s}, {i + s, j + s}}};
}

std::array<LatticeNode, 5> splitNodes(const Cell& cell) {
  const int64_t s = AdaptiveLattice::cellSteps(cell.level);
  const int64_t h = s / 2;
  const int64_t i = cell.ci * s;
  const int64_t j = cell.cj * s;
  return {{{i + h, j}, {i, j + h}, {i + h, j + h}, {i + s, j + h}, {i + h, j + s}}};
}

std::array<Cell, 4> children(const Cell& cell) {
  const int32_t l = cell.level + 1;
  return {{{l, 2 * cell.ci, 2 * cell.cj},
           {l, 2 * cell.ci + 1, 2 * cell.cj},
           {l, 2 * cell.ci, 2 * cell.cj + 1},
           {l, 2 * cell.ci + 1, 2 * cell.cj + 1}}};
}

}  // namespace

PlanField planField(const ProblemData& data, const PlanFieldRequest& request) {
  const int32_t rasterNodes = std::max(request.rasterNodes, 2);
  const std::size_t budget = request.nodeBudget > 0 ? request.nodeBudget
                                                    : static_cast<std::size_t>(rasterNodes) *
                                                          static_cast<std::size_t>(rasterNodes) / 3;

  // The coarse cells cover the box searched for the trough: twice the
  // usual frame about its centre, or the frame set by hand.
  PlanBox limit = request.extent ? *request.extent : frameLimit(request.cover, rasterNodes);
  const double coarse = std::max(limit.width(), limit.height()) / kCoarseCells;
  const auto cellsX = std::max<int64_t>(1, std::llround(std::ceil(limit.width() / coarse - 1e-9)));
  const auto cellsY = std::max<int64_t>(1, std::llround(std::ceil(limit.height() / coarse - 1e-9)));
  const double x0 = 0.5 * (limit.xmin + limit.xmax) - 0.5 * static_cast<double>(cellsX) * coarse;
  const double y0 = 0.5 * (limit.ymin + limit.ymax) - 0.5 * static_cast<double>(cellsY) * coarse;
  limit = {x0, x0 + static_cast<double>(cellsX) * coarse, y0,
           y0 + static_cast<double>(cellsY) * coarse};
  AdaptiveLattice lattice(x0, y0, coarse);

  PlanField field;
  std::atomic<std::size_t> done{0};
  TerminalProgress progress(request.progressOnTerminal, request.what, budget);
  // Computes the nodes not yet computed, in the order given, each as a
  // deck point at its single-precision position.
  auto compute = [&](const std::vector<LatticeNode>& wanted) {
    std::vector<LatticeNode> fresh;
    std::vector<VirtualPoint> points;
    std::unordered_set<uint64_t> seen;
    for (const LatticeNode& n : wanted) {
      if (lattice.computed(n.i, n.j) || !seen.insert(AdaptiveLattice::nodeKey(n.i, n.j)).second) {
        continue;
      }
      fresh.push_back(n);
      points.push_back({static_cast<float>(lattice.x(n.i)), static_cast<float>(lattice.y(n.j)),
                        request.startSublayer});
    }
    std::vector<float> values(points.size(), 0.0f);
    constexpr std::size_t kChunk = 256;
    computeInChunks(data, points, kChunk, values, done, progress);
    for (std::size_t k = 0; k < fresh.size(); ++k) {
      lattice.set(fresh[k].i, fresh[k].j, values[k]);
      field.computed.push_back({points[k].x, points[k].y, values[k]});
    }
  };

  {
    const int64_t steps0 = AdaptiveLattice::cellSteps(0);
    std::vector<LatticeNode> coarseNodes;
    for (int64_t j = 0; j <= cellsY; ++j) {
      for (int64_t i = 0; i <= cellsX; ++i) coarseNodes.push_back({i * steps0, j * steps0});
    }
    compute(coarseNodes);
  }

  // The levels the contours will be drawn at, from the coarse field and
  // the deck points (a point under a small footing may settle far more
  // than any coarse node).
  auto levelsNow = [&] {
    std::vector<float> values;
    for (const ComputedNode& n : field.computed) values.push_back(n.settlement);
    values.insert(values.end(), request.pointTotals.begin(), request.pointTotals.end());
    const std::optional<ContourScale> scale = contourScale(values);
    return scale ? scale->lineLevels : std::vector<double>{};
  };
  auto nearestZero = [](const std::vector<double>& levels) {
    double best = 0.0;
    for (double level : levels) {
      if (level != 0.0 && (best == 0.0 || std::fabs(level) < std::fabs(best))) best = level;
    }
    return best;
  };
  std::vector<double> levels = levelsNow();

  // The frame: the loads and points with the usual margin, and the trough
  // out to the contour nearest zero; in lattice steps, x from f[0] to f[1]
  // and y from f[2] to f[3].
  const int64_t steps0 = AdaptiveLattice::cellSteps(0);
  auto frameBox = [&] {
    if (request.extent) return limit;
    const GridGeometry today = planGridGeometry(request.cover, rasterNodes);
    const PlanBox usual{today.x0, today.xEnd(), today.y0, today.yEnd()};
    return frameAround(usual, field.computed, nearestZero(levels), coarse, limit);
  };
  // The raster's spacing: the coarse cell halved until the frame's longer
  // side has at least rasterNodes nodes.
  auto rasterLevelFor = [&](const PlanBox& box) {
    int32_t level = 0;
    const double longer = std::max(box.width(), box.height());
    while (level < kFinestLevel && longer / lattice.cellWidth(level) < rasterNodes - 1 - 1e-9) {
      ++level;
    }
    return level;
  };
  // The box snapped out to the raster's lines, so that every raster node
  // is a lattice node.
  auto snapped = [&](const PlanBox& box, int32_t level) {
    const int64_t steps = AdaptiveLattice::cellSteps(level);
    const double width = lattice.cellWidth(level);
    auto down = [&](double v, double origin) {
      return steps * static_cast<int64_t>(std::floor((v - origin) / width + 1e-9));
    };
    auto up = [&](double v, double origin) {
      return steps * static_cast<int64_t>(std::ceil((v - origin) / width - 1e-9));
    };
    const int64_t endX = cellsX * steps0;
    const int64_t endY = cellsY * steps0;
    const int64_t i0 = std::clamp<int64_t>(down(box.xmin, x0), 0, endX - steps);
    const int64_t i1 = std::clamp<int64_t>(up(box.xmax, x0), i0 + steps, endX);
    const int64_t j0 = std::clamp<int64_t>(down(box.ymin, y0), 0, endY - steps);
    const int64_t j1 = std::clamp<int64_t>(up(box.ymax, y0), j0 + steps, endY);
    return std::array<int64_t, 4>{i0, i1, j0, j1};
  };
  PlanBox wanted = frameBox();
  int32_t rasterLevel = rasterLevelFor(wanted);
  std::array<int64_t, 4> frame = snapped(wanted, rasterLevel);

  // The coarse cells over the frame are refined: first those on loads,
  // then those a contour crosses, as long as the budget lasts.
  std::vector<Cell> leaves;
  for (int64_t cj = frame[2] / steps0; cj * steps0 < frame[3]; ++cj) {
    for (int64_t ci = frame[0] / steps0; ci * steps0 < frame[1]; ++ci)
      leaves.push_back({0, ci, cj});
  }
  auto touches = [&](const Cell& cell, const PlanBox& box) {
    const int64_t s = AdaptiveLattice::cellSteps(cell.level);
    return lattice.x(cell.ci * s) < box.xmax && lattice.x((cell.ci + 1) * s) > box.xmin &&
           lattice.y(cell.cj * s) < box.ymax && lattice.y((cell.cj + 1) * s) > box.ymin;
  };
  auto wantsLoad = [&](const Cell& cell, const LoadFootprint** which) {
    const double width = lattice.cellWidth(cell.level);
    for (const LoadFootprint& load : request.loads) {
      if (!(load.smallest > 0.0)) continue;
      if (width > kLoadCellFraction * load.smallest && touches(cell, load.box)) {
        if (which != nullptr) *which = &load;
        return true;
      }
    }
    return false;
  };
  auto crossed = [&](const Cell& cell) {
    double low = 0.0;
    double high = 0.0;
    bool first = true;
    for (const LatticeNode& c : corners(cell)) {
      const double v = lattice.value(c.i, c.j);
      if (!std::isfinite(v)) return false;
      low = first ? v : std::min(low, v);
      high = first ? v : std::max(high, v);
      first = false;
    }
    return std::any_of(levels.begin(), levels.end(),
                       [&](double level) { return level > low && level < high; });
  };
  bool budgetReached = false;
  int32_t deepest = 0;
  // Splits the leaves of one level that `picks` chooses, while the budget
  // lasts; returns whether any was.
  auto refineLevel = [&](int32_t level, const auto& picks) {
    std::vector<LatticeNode> nodes;
    std::unordered_set<uint64_t> pending;
    std::vector<Cell> kept;
    bool any = false;
    for (const Cell& cell : leaves) {
      if (cell.level != level || budgetReached || !picks(cell)) {
        kept.push_back(cell);
        continue;
      }
      std::size_t fresh = 0;
      for (const LatticeNode& n : splitNodes(cell)) {
        const bool known =
            lattice.computed(n.i, n.j) || pending.contains(AdaptiveLattice::nodeKey(n.i, n.j));
        fresh += known ? 0 : 1;
      }
      if (lattice.count() + pending.size() + fresh > budget) {
        budgetReached = true;
        kept.push_back(cell);
        continue;
      }
      for (const LatticeNode& n : splitNodes(cell)) {
        if (pending.insert(AdaptiveLattice::nodeKey(n.i, n.j)).second) nodes.push_back(n);
      }
      lattice.split(cell.level, cell.ci, cell.cj);
      for (const Cell& child : children(cell)) kept.push_back(child);
      any = true;
    }
    compute(nodes);
    leaves = std::move(kept);
    if (any) deepest = std::max(deepest, level + 1);
    return any;
  };
  // The loads first: a load the grid misses is a wrong picture, a coarse
  // contour only a rough one.
  for (int32_t level = 0; level < kFinestLevel && !budgetReached; ++level) {
    if (!refineLevel(level, [&](const Cell& cell) { return wantsLoad(cell, nullptr); })) break;
  }
  std::unordered_set<std::string> unresolved;
  for (const Cell& cell : leaves) {
    const LoadFootprint* load = nullptr;
    if (wantsLoad(cell, &load) && load != nullptr) unresolved.insert(load->label);
  }
  for (int32_t level = 0; level < rasterLevel && !budgetReached; ++level) {
    refineLevel(level, crossed);
  }
  for (const LoadFootprint& load : request.loads) {
    if (unresolved.contains(load.label)) field.unresolvedLoads.push_back(load.label);
  }
  field.finestCell = lattice.cellWidth(deepest);

  // The final frame, from every node computed, and the raster over it.
  levels = levelsNow();
  wanted = frameBox();
  rasterLevel = rasterLevelFor(wanted);
  frame = snapped(wanted, rasterLevel);
  const int64_t rasterSteps = AdaptiveLattice::cellSteps(rasterLevel);
  GridGeometry& raster = field.raster;
  raster.spacing = lattice.cellWidth(rasterLevel);
  raster.x0 = lattice.x(frame[0]);
  raster.y0 = lattice.y(frame[2]);
  raster.nx = static_cast<int32_t>((frame[1] - frame[0]) / rasterSteps + 1);
  raster.ny = static_cast<int32_t>((frame[3] - frame[2]) / rasterSteps + 1);
  field.frame = {raster.x0, lattice.x(frame[1]), raster.y0, lattice.y(frame[3])};
  field.settlement.assign(raster.nodeCount(), 0.0f);
  for (int32_t rj = 0; rj < raster.ny; ++rj) {
    for (int32_t ri = 0; ri < raster.nx; ++ri) {
      const int64_t i = frame[0] + ri * rasterSteps;
      const int64_t j = frame[2] + rj * rasterSteps;
      float& out = field.settlement[raster.index(ri, rj)];
      if (lattice.computed(i, j)) {
        out = lattice.value(i, j);
        ++field.rasterComputed;
        continue;
      }
      // The smallest cell around the node, found from its coarse cell
      // down; a node on the frame's top or right edge belongs to the cell
      // below or left of it.
      Cell cell{0, std::min(i / steps0, cellsX - 1), std::min(j / steps0, cellsY - 1)};
      while (lattice.isSplit(cell.level, cell.ci, cell.cj)) {
        const int64_t half = AdaptiveLattice::cellSteps(cell.level + 1);
        const int64_t si = std::min<int64_t>((i - cell.ci * 2 * half) / half, 1);
        const int64_t sj = std::min<int64_t>((j - cell.cj * 2 * half) / half, 1);
        cell = {cell.level + 1, 2 * cell.ci + si, 2 * cell.cj + sj};
      }
      const std::array<LatticeNode, 4> c = corners(cell);
      const double s = static_cast<double>(AdaptiveLattice::cellSteps(cell.level));
      const double u = static_cast<double>(i - c[0].i) / s;
      const double v = static_cast<double>(j - c[0].j) / s;
      const double value = (1 - u) * (1 - v) * lattice.value(c[0].i, c[0].j) +
                           u * (1 - v) * lattice.value(c[1].i, c[1].j) +
                           (1 - u) * v * lattice.value(c[2].i, c[2].j) +
                           u * v * lattice.value(c[3].i, c[3].j);
      out = static_cast<float>(value);
    }
  }
  return field;
}

}  // namespace fsa
