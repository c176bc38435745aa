#include "plots/plan_grid.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <span>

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

  // A few rows at a time, so that the calling thread can show how far the
  // grid has got between them; each chunk still spreads over every thread.
  const std::size_t rowsPerChunk = std::max<std::size_t>(1, static_cast<std::size_t>(grid.ny) / 50);
  const std::size_t chunk = rowsPerChunk * static_cast<std::size_t>(grid.nx);
  for (std::size_t first = 0; first < nodes.size(); first += chunk) {
    const std::size_t count = std::min(chunk, nodes.size() - first);
    computeVirtualPoints(data, std::span<const VirtualPoint>(nodes).subspan(first, count),
                         [&](const VirtualPointResult& result) {
                           settlement[first + result.index] = result.totalSettlement;
                           done.fetch_add(1, std::memory_order_relaxed);
                         });
    progress.update(done.load(std::memory_order_relaxed));
  }
  return settlement;
}

}  // namespace fsa
