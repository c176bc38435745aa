#include "engine/settlement_engine.hpp"

#include <tbb/blocked_range.h>

#include "engine/fork_join.hpp"
#include "stress/load_entry_stress.hpp"

namespace fsa {

namespace {

int32_t depthPointCount(const ProblemData& data) {
  return 2 * data.sublayerCount + 1;
}

using PointRange = tbb::blocked_range<int32_t>;

/// The tables of one point while it is worked on: a few pages on the stack
/// of the thread that computes it.
struct PointBuffers {
  DepthTable column;
  SublayerTable average;
  SublayerTable settlement;
};

}  // namespace

void computeDeckStress(ProblemData& data, const EntryHook& beforeEntry) {
  const int32_t points = data.control.pointCount;
  if (points <= 0) return;
  const int32_t depthCount = depthPointCount(data);
  const PointRange allPoints(1, points + 1);

  forkJoinFor(allPoints, [&](const PointRange& range) {
    for (int32_t j = range.begin(); j < range.end(); ++j) {
      DepthTable& column = data.pointStress[j];
      for (int32_t i = 1; i <= depthCount; ++i) column[i] = 0.0f;
    }
  });

  // Entry by entry, so that the hook (the progress records) runs before the
  // entry is computed; within an entry the points are independent, each
  // column still receiving its entries in deck order.
  for (int32_t k = 1; k <= data.loadEntryCount(); ++k) {
    const LoadEntryPlan plan = planLoadEntry(data.areas[k]);
    if (beforeEntry) beforeEntry(k);
    forkJoinFor(allPoints, [&](const PointRange& range) {
      for (int32_t j = range.begin(); j < range.end(); ++j) {
        const SettlementPoint& point = data.points[j];
        addEntryStress(plan, point.x, point.y, data.depthPoints, depthCount, data.pointStress[j]);
      }
    });
  }

  forkJoinFor(allPoints, [&](const PointRange& range) {
    for (int32_t j = range.begin(); j < range.end(); ++j) {
      averageOverSublayers(data.pointStress[j], data.sublayerCount, data.points[j].startSublayer,
                           data.averageStress[j]);
    }
  });
}

std::vector<CurveWarning> computeDeckSettlement(ProblemData& data) {
  // One curve look-up per point and sublayer, a few milliseconds at full
  // capacity: not worth spreading over threads, and in one pass the warnings
  // come out in report order.
  std::vector<CurveWarning> warnings;
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    data.totalSettlement[p] =
        settlePoint(data, data.points[p].startSublayer, data.averageStress[p],
                    data.sublayerSettlement[p], [&](CurveSide side, int32_t sublayer) {
                      warnings.push_back(CurveWarning{side, p, sublayer});
                    });
  }
  return warnings;
}

std::vector<CurveWarning> computeDeckPoints(ProblemData& data, const EntryHook& beforeEntry) {
  computeDeckStress(data, beforeEntry);
  return computeDeckSettlement(data);
}

void computeVirtualPoints(const ProblemData& data, std::span<const VirtualPoint> points,
                          const VirtualPointVisitor& visit) {
  if (points.empty()) return;
  std::vector<LoadEntryPlan> plans;
  plans.reserve(static_cast<std::size_t>(data.loadEntryCount()));
  for (int32_t k = 1; k <= data.loadEntryCount(); ++k)
    plans.push_back(planLoadEntry(data.areas[k]));
  const int32_t depthCount = depthPointCount(data);

  // Point by point, every entry in deck order, in buffers of the thread's own.
  forkJoinFor(
      tbb::blocked_range<std::size_t>(0, points.size()),
      [&](const tbb::blocked_range<std::size_t>& range) {
        PointBuffers buffers;
        for (std::size_t n = range.begin(); n < range.end(); ++n) {
          const VirtualPoint& point = points[n];
          for (int32_t i = 1; i <= depthCount; ++i) buffers.column[i] = 0.0f;
          for (const LoadEntryPlan& plan : plans) {
            addEntryStress(plan, point.x, point.y, data.depthPoints, depthCount, buffers.column);
          }
          averageOverSublayers(buffers.column, data.sublayerCount, point.startSublayer,
                               buffers.average);
          int32_t below = 0;
          int32_t above = 0;
          const float total = settlePoint(
              data, point.startSublayer, buffers.average, buffers.settlement,
              [&](CurveSide side, int32_t) { ++(side == CurveSide::belowCurve ? below : above); });
          visit(VirtualPointResult{n, buffers.column, buffers.average, buffers.settlement, total,
                                   below, above});
        }
      });
}

std::vector<float> virtualPointSettlements(const ProblemData& data,
                                           std::span<const VirtualPoint> points) {
  std::vector<float> totals(points.size(), 0.0f);
  computeVirtualPoints(data, points, [&totals](const VirtualPointResult& result) {
    totals[result.index] = result.totalSettlement;
  });
  return totals;
}

}  // namespace fsa
