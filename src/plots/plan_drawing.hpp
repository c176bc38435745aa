/// \brief Everything the plan shows, worked out before anything is drawn:
/// the outlines of the loads, the settlement points, the grid and its
/// contour levels, the lines between neighbouring points.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exports/export_units.hpp"
#include "model/problem_data.hpp"
#include "plots/contour_scale.hpp"
#include "plots/plan_grid.hpp"
#include "settlement/angular_distortion.hpp"

namespace fsa {

struct PlanXY {
  double x = 0.0;
  double y = 0.0;
};

enum class OutlineKind { rectangle, circle, pileFooting };

/// The plan outline of one load entry.
struct Outline {
  OutlineKind kind = OutlineKind::rectangle;
  int32_t entry = 0;             ///< load entry 1..NA+NPILE
  std::string label;             ///< the area's identifier; P1, P2, .. for the pile footings
  std::vector<PlanXY> vertices;  ///< in order around the outline, the first not repeated
  PlanXY centre;
};

/// A settlement point and what is written beside it.
struct PointMarker {
  int32_t position = 0;  ///< 1..NP
  int32_t pointNo = 0;   ///< as given in the deck
  PlanXY at;
  float settlement = 0.0f;  ///< total, in or mm
  std::string label;        ///< "NO: SETTLEMENT"
};

/// A line between two neighbouring points, coloured by the category of
/// its angular distortion.
struct NeighbourLine {
  PointPair pair;
  PlanXY from;
  PlanXY to;
};

/// Points on a circle's outline.
inline constexpr int kCircleVertices = 120;

struct PlanDrawing {
  UnitNames units{};
  std::string title;     ///< the deck's first title line
  std::string subtitle;  ///< its second
  std::vector<Outline> outlines;
  std::vector<PointMarker> markers;
  std::vector<NeighbourLine> neighbourLines;
  PlanBox cover;  ///< the loads and points together
  GridGeometry grid;
  int32_t gridLayer = 1;
  std::vector<float> settlement;         ///< at the grid nodes, GridGeometry::index order
  int32_t blankNodes = 0;                ///< nodes whose settlement is not finite
  std::optional<ContourScale> contours;  ///< none when there is nothing to contour
  std::string gridNote;                  ///< how the contours were computed
  std::vector<std::string> notes;        ///< why something is missing
};

/// The outline of every load entry, in entry order: rectangles turned by
/// their slope (the corners the stress computation uses), circles of
/// diameter xlen, and each pile group's fictitious footing (the cap's plan
/// size at its centre, never turned).
std::vector<Outline> loadOutlines(const ProblemData& data);

/// The box around the outlines and the settlement points; a zero box at the
/// origin when there are neither.
PlanBox planCover(const ProblemData& data, const std::vector<Outline>& outlines);

/// Deck text (a title, an identifier) as the pictures write it: without
/// its leading and trailing blanks, control characters as blanks, and bytes
/// that are not UTF-8 read as Latin-1.
std::string displayText(std::string_view text);

/// A settlement as the pictures write it: three significant digits, without
/// an exponent down to 0.001; "n/a" when it is not a finite number.
std::string settlementText(double value);

/// The plan of the problem, with the settlement at the nodes of `grid`
/// (computed with the points counted from `gridLayer`).
PlanDrawing planDrawing(const ProblemData& data, const GridGeometry& grid,
                        std::vector<float> settlement, int32_t gridLayer);

}  // namespace fsa
