/// \brief The settlement below one point, from the average stress increase of its sublayers.
///
/// Pure arithmetic on the problem data: no report, no state. The run's
/// settlement step and the computation of points that are not in the deck
/// both settle a point through here, so the two agree to the last bit.
#pragma once

#include <algorithm>
#include <cstdint>

#include "model/problem_data.hpp"
#include "soil/curve_strain.hpp"

namespace fsa {

/// Where a sublayer's final pressure fell on a point curve: on it, or off
/// either end (the strain is then held at the first point, or the last
/// segment is extended, and the report warns).
enum class CurveSide : uint8_t { onCurve, belowCurve, aboveCurve };

struct SublayerCompression {
  double settlement;  ///< inches or mm, not yet rounded
  CurveSide side;     ///< onCurve for a slope curve
};

/// The compression of one sublayer under a stress increase.
SublayerCompression compressSublayer(const ProblemData& data, const Sublayer& sublayer,
                                     float stressIncrease) noexcept;

/// The same compression, the point curves' slopes read from `segments`
/// (curveSegments of each curve) instead of worked out again.
SublayerCompression compressSublayer(const ProblemData& data, const CurveSegmentTable& segments,
                                     const Sublayer& sublayer, float stressIncrease) noexcept;

/// Fills sublayers 1..N of `settlement` from the averages (0 above the start
/// sublayer, a start of 0 counting as 1) and returns their total, summed in
/// sublayer order with one rounding per step. Calls offCurve(side, s) for
/// every sublayer s whose final pressure lies off its curve, s ascending.
/// With `segments`, the point curves' slopes are read from it (a study
/// settles one set of curves many times); the result is the same.
template <typename OffCurve>
float settlePoint(const ProblemData& data, int32_t startSublayer, const SublayerTable& average,
                  SublayerTable& settlement, OffCurve&& offCurve,
                  const CurveSegmentTable* segments = nullptr) {
  const int32_t sublayers = data.sublayerCount;
  for (int32_t s = 1; s <= sublayers; ++s) settlement[s] = 0.0f;
  float total = 0.0f;
  for (int32_t s = std::max(1, startSublayer); s <= sublayers; ++s) {
    const SublayerCompression compression =
        segments ? compressSublayer(data, *segments, data.sublayers[s], average[s])
                 : compressSublayer(data, data.sublayers[s], average[s]);
    if (compression.side != CurveSide::onCurve) offCurve(compression.side, s);
    const auto value = static_cast<float>(compression.settlement);
    settlement[s] = value;
    // Summed in sublayer order with one rounding per step, as the table shows them.
    total = static_cast<float>(static_cast<double>(total) + static_cast<double>(value));
  }
  return total;
}

}  // namespace fsa
