/// \brief Everything the depth profile of one settlement point shows,
/// worked out before anything is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exports/export_units.hpp"
#include "model/problem_data.hpp"

namespace fsa {

/// A soil layer between two boundary depths.
struct LayerBand {
  int32_t layer = 0;  ///< 1..NL
  double top = 0.0;
  double bottom = 0.0;
};

struct ProfileDrawing {
  UnitNames units{};
  std::string title;     ///< the deck's first title line
  int32_t position = 0;  ///< 1..NP
  int32_t pointNo = 0;
  double x = 0.0;
  double y = 0.0;
  int32_t firstLayer = 0;
  double totalSettlement = 0.0;  ///< in or mm
  double deepest = 0.0;          ///< bottom of the depth axis

  /// Per sublayer 1..N, from the top: its top and bottom depth, the
  /// overburden pressure at its centre and the average stress increase.
  std::vector<double> sublayerTop;
  std::vector<double> sublayerBottom;
  std::vector<double> overburden;
  std::vector<double> stressIncrease;

  /// Settlement accumulated from the bottom up: at depth d(j), j = 0..N, the
  /// settlement of the sublayers below d(j). The first value is the point's
  /// total settlement, the last 0.
  std::vector<double> accumulationDepth;
  std::vector<double> accumulated;

  std::vector<LayerBand> layers;
  /// Depth from which the settlement is counted below the point (the top of
  /// its start sublayer); 0 when the whole profile counts.
  double countedFrom = 0.0;
};

/// The profile of settlement point `position` (1..NP) from the computed
/// problem data.
ProfileDrawing profileDrawing(const ProblemData& data, int32_t position);

}  // namespace fsa
