/// \brief The settlement of every point with time, from the sublayer
/// settlements of a run that ended normally and a time file.
///
/// Each consolidating layer is one stratum of Terzaghi's theory, draining
/// through one face or both; each sublayer of it settles by the local degree
/// at its centre, so the settlement follows the shape of the pore pressure
/// in the layer and tends to the final settlement of the run. A free-draining
/// layer settles as its load comes on. A load placed over a construction time
/// acts as the whole load placed at half the time it has been coming on,
/// times the part of it placed so far.
#pragma once

#include <optional>
#include <vector>

#include "model/problem_data.hpp"
#include "time/time_input.hpp"

namespace fsa {

/// One deck layer as the time computation used it.
struct LayerHistory {
  bool freeDraining = false;
  /// Hdr, length units: the thickness (one drained face) or half of it (both);
  /// 0 for a free-draining layer or one without thickness.
  float drainagePath = 0.0f;
  /// Time after an instant loading at which its average degree reaches 95 %,
  /// and its secondary compression begins; 0 as for drainagePath.
  float t95 = 0.0f;
  std::vector<float> degree;  ///< average degree 0..1 at each time, loading ramp included
};

/// One settlement point.
struct PointHistory {
  /// At each time, inches or mm, secondary included; summed like the run's
  /// total, so that it equals the total to the last bit once every layer has
  /// consolidated (without secondary compression).
  std::vector<float> settlement;
  /// Times to 50 % and 90 % of the point's final primary settlement (loading
  /// ramp included, secondary compression not); 0 when that much settles as
  /// an instant load comes on; none when the point has no settlement.
  std::optional<float> t50;
  std::optional<float> t90;
};

struct TimeSettlement {
  std::vector<float> times;  ///< as given, or the default series
  float constructionTime = 0.0f;
  std::vector<LayerHistory> layers;  ///< layers[i] is deck layer i+1
  std::vector<PointHistory> points;  ///< points[p] is settlement point p+1
  int32_t largestT90Point = 0;       ///< position 1..NP of the largest t90; 0: no point has one
};

/// 40 times log-spaced from 0.01 x the smallest layer t99 to 10 x the largest
/// (consolidating layers of positive thickness only), t99 = kTimeFactor99
/// Hdr^2 / cv. Ends the run as timeSettlement does.
std::vector<float> defaultTimes(const ProblemData& data, const TimeInput& input);

/// Computes the settlement of every point at every time. Ends with
/// RunEnd{kExitRefused, ...} when the file's layers do not match the deck's,
/// or when it gives no times and the deck has no consolidating layer of
/// positive thickness (and, for data the time file reader would refuse, when
/// a consolidating layer has no drained face or no positive cv).
TimeSettlement timeSettlement(const ProblemData& data, const TimeInput& input);

}  // namespace fsa
