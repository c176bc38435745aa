/// \brief Everything the depth profile of one settlement point shows,
/// worked out before anything is drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "exports/export_units.hpp"
#include "model/problem_data.hpp"
#include "plots/canvas/picture_text.hpp"

namespace fsa {

/// A soil layer between two boundary depths.
struct LayerBand {
  int32_t layer = 0;  ///< 1..NL
  double top = 0.0;
  double bottom = 0.0;
};

/// What a counted sublayer's settlement rests on, when it is not simply a
/// point read off its curve: the final pressure below the curve's first
/// point (the strain is held at that point's), above its last point (the
/// last segment is extended), or a settlement that is not a number.
enum class SublayerMark : uint8_t { none, belowCurve, aboveCurve, notANumber };

/// A depth at which load enters the ground: the loaded level of areas, the
/// fictitious footing of pile groups, of those that act on the point (see
/// loadsActingOn). Loads at one depth share a level.
struct LoadLevel {
  double depth = 0.0;
  std::string label;       ///< "A1, A2", "piles 1" or "A1, A2, A3 and 5 more"
  std::string shortLabel;  ///< "7 loads", for a panel too narrow for the names
  /// Where the label is centred: just above the level (below it at the
  /// surface), pushed down clear of the label of the level above.
  double labelDepth = 0.0;
};

/// A layer label centred at `depth`, in the column right of the panels.
struct LayerLabel {
  int32_t layer = 0;
  double depth = 0.0;
  std::string text;
};

/// Height of a line of text in the column of layer labels and beside the
/// load levels, as a fraction of the depth axis: what a label takes up
/// vertically with its margin on the profile page.
inline constexpr double kProfileLabelHeight = 0.024;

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
  /// overburden pressure at its centre, the average stress increase, their
  /// sum (the final pressure) and how its settlement was found.
  std::vector<double> sublayerTop;
  std::vector<double> sublayerBottom;
  std::vector<double> overburden;
  std::vector<double> stressIncrease;
  std::vector<double> finalPressure;
  std::vector<SublayerMark> marks;
  int32_t belowCurveCount = 0;
  int32_t aboveCurveCount = 0;
  int32_t notANumberCount = 0;

  /// Settlement accumulated from the bottom up: at depth d(j), j = 0..N, the
  /// settlement of the sublayers below d(j). The first value is the point's
  /// total settlement, the last 0. Sublayers whose settlement is not a
  /// number are left out of the sum, so that the curve goes on past them.
  std::vector<double> accumulationDepth;
  std::vector<double> accumulated;
  /// The bottom of the deepest sublayer whose settlement is not a number:
  /// above it the curve leaves something out (drawn dashed); 0 when none.
  double incompleteAbove = 0.0;

  std::vector<LayerBand> layers;
  /// Depth from which the settlement is counted below the point (the top of
  /// its start sublayer); 0 when the whole profile counts.
  double countedFrom = 0.0;

  /// The axes of the three panels: stress increase, overburden and final
  /// pressure, accumulated settlement. The settlement axis is the deck's
  /// (`settlementScaledEach` false) or this point's own.
  AxisRange stressAxis;
  AxisRange pressureAxis;
  AxisRange settlementAxis;
  bool settlementScaledEach = true;

  /// The load levels on the depth axis; those whose label finds no room
  /// above the bottom are listed in the notes instead.
  std::vector<LoadLevel> loadLevels;
  /// Layer labels, each inside its layer and apart from the others; the
  /// layers too thin for one are listed in `unlabelledLayers` instead
  /// ("5 (12.0-12.5), 6 (12.5-13.0)"), empty when every layer is labelled.
  std::vector<LayerLabel> layerLabels;
  std::string unlabelledLayers;

  /// Lines written under the heading: what the marks stand for here.
  std::vector<std::string> notes;
};

/// The share of the point's largest stress increase that a load must add,
/// in some sublayer counted below the point, to be marked on its profile.
inline constexpr double kActingShare = 0.01;

/// Which load entries 1..NA+NPILE act on settlement point `position`
/// (index 0 unused): those whose stress increase, averaged over a sublayer
/// counted below the point as the stress panel shows it, reaches
/// kActingShare of the largest increase of all the loads together there.
/// None act where the loads together add nothing.
std::vector<bool> loadsActingOn(const ProblemData& data, int32_t position);

/// The profile of settlement point `position` (1..NP) from the computed
/// problem data, its settlement axis scaled to itself.
ProfileDrawing profileDrawing(const ProblemData& data, int32_t position);

/// The profiles of every settlement point, in position order. Unless
/// `scaleEach`, every settlement axis takes the range of the whole deck, so
/// that a point that hardly settles also looks so.
std::vector<ProfileDrawing> profileDrawings(const ProblemData& data, bool scaleEach);

}  // namespace fsa
