/// \brief Stress and settlement below a set of points, on every thread at hand.
///
/// The engine computes, below each point of a set, the stress column (the
/// stress increase at every depth point, summed over the load entries in
/// deck order), its sublayer averages and the settlements. Each point's
/// column is summed by one thread in entry order, so every stored float is
/// the same whatever the number of threads. The work is spread with oneTBB
/// over the threads of the arena the caller runs in (tbb::task_arena); the
/// engine has no thread count of its own.
///
/// Two kinds of point:
/// - the deck's settlement points, computed into the problem data
///   (pointStress, averageStress, sublayerSettlement, totalSettlement), with
///   a hook that runs on the calling thread before each load entry;
/// - virtual points (a plan grid, say), streamed: each thread works in its
///   own buffers and hands over only what the caller keeps, so ten thousand
///   points need no more memory than one.
///
/// All input and output stays with the caller, on the calling thread; no
/// parallel region reads or writes a file or throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "model/problem_data.hpp"
#include "settlement/point_settlement.hpp"

namespace fsa {

/// Called on the calling thread with each load entry k = 1..NA+NPILE, in
/// order, before entry k is computed at any point.
using EntryHook = std::function<void(int32_t entry)>;

/// A sublayer of a deck point whose final pressure lies off its curve.
struct CurveWarning {
  CurveSide side;  ///< belowCurve or aboveCurve
  int32_t point;   ///< 1..NP
  int32_t sublayer;

  bool operator==(const CurveWarning&) const = default;
};

/// pointStress and averageStress of the deck's points. With no points
/// nothing is computed and the hook is not called.
void computeDeckStress(ProblemData& data, const EntryHook& beforeEntry = {});

/// sublayerSettlement and totalSettlement of the deck's points from their
/// averageStress. Returns the off-curve sublayers in the order the report
/// lists them: points ascending, and each point's sublayers ascending.
std::vector<CurveWarning> computeDeckSettlement(ProblemData& data);

/// computeDeckStress, then computeDeckSettlement.
std::vector<CurveWarning> computeDeckPoints(ProblemData& data, const EntryHook& beforeEntry = {});

/// A point of the plan that is not one of the deck's settlement points.
struct VirtualPoint {
  float x = 0.0f;
  float y = 0.0f;
  int32_t startSublayer = 1;  ///< first sublayer counted below the point, as for a deck point
};

/// One virtual point, computed. The tables are the computing thread's
/// buffers and hold this point only while the visitor runs.
struct VirtualPointResult {
  std::size_t index;                        ///< position of the point in the span given
  const DepthTable& pointStress;            ///< depth points 1..2N+1
  const SublayerTable& averageStress;       ///< sublayers 1..N
  const SublayerTable& sublayerSettlement;  ///< sublayers 1..N
  float totalSettlement;
  int32_t belowCurveCount;  ///< sublayers whose final pressure lies below their curve
  int32_t aboveCurveCount;  ///< and above it
};

/// Called once per virtual point, from any thread of the arena and for
/// several points at once, in no particular order. It must not throw.
using VirtualPointVisitor = std::function<void(const VirtualPointResult&)>;

/// Computes every virtual point below the problem's loads and soil, exactly
/// as a deck point at the same place with the same start sublayer.
void computeVirtualPoints(const ProblemData& data, std::span<const VirtualPoint> points,
                          const VirtualPointVisitor& visit);

/// The total settlement of every virtual point, in the order given.
std::vector<float> virtualPointSettlements(const ProblemData& data,
                                           std::span<const VirtualPoint> points);

}  // namespace fsa
