/// \brief Everything the plan shows, worked out before anything is drawn:
/// the outlines of the loads, the settlement points, the grid and its
/// contour levels, the lines between neighbouring points.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "exports/export_units.hpp"
#include "model/problem_data.hpp"
#include "plots/canvas/picture_text.hpp"
#include "plots/plan/contour_scale.hpp"
#include "plots/plan/plan_grid.hpp"
#include "project/project_structures.hpp"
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
  bool overLimit = false;   ///< beyond the project's total limit: ringed
};

/// A line between two neighbouring points, coloured by the category of
/// its angular distortion.
struct NeighbourLine {
  PointPair pair;
  PlanXY from;
  PlanXY to;
};

/// The lines between each point and its three nearest (the neighbour pairs
/// of the results), in drawing order: by drawingRank of their category,
/// the worst last so that where lines overlap (points in a row) the worst
/// is the one seen; in pair order within a category.
std::vector<NeighbourLine> neighbourLines(const ProblemData& data);

/// The same for the neighbour pairs formed within a project's structures.
std::vector<NeighbourLine> neighbourLines(const ProblemData& data, const ProjectView& project);

/// Points on a circle's outline.
inline constexpr int kCircleVertices = 120;

struct PlanDrawing {
  UnitNames units{};
  std::string title;     ///< the deck's first title line
  std::string subtitle;  ///< its second
  std::vector<Outline> outlines;
  std::vector<PointMarker> markers;
  std::vector<NeighbourLine> neighbourLines;
  PlanBox cover;      ///< the loads and points together
  GridGeometry grid;  ///< the raster the contours are drawn on; its extent is the frame
  int32_t gridLayer = 1;
  std::vector<float> settlement;         ///< at the grid nodes, GridGeometry::index order
  std::size_t computedNodes = 0;         ///< nodes the engine computed for the plan
  int32_t blankNodes = 0;                ///< nodes whose settlement is not finite
  std::optional<ContourScale> contours;  ///< none when there is nothing to contour
  std::string gridNote;                  ///< how the contours were computed
  std::vector<std::string> notes;        ///< why something is missing
  /// With a project naming structures, each one's name and points, for the
  /// key under the plan ("Warehouse (points 101, 102, 103)").
  std::vector<std::string> structureKeys;
  /// With a total limit: what a ring round a point means.
  std::string limitKey;
};

/// A project's structures and limits on the plan: the lines only within
/// structures, their names for the legend, the points beyond the total
/// limit marked to be ringed.
void applyProject(PlanDrawing& plan, const ProblemData& data, const ProjectView& project);

/// The outline of every load entry, in entry order: rectangles turned by
/// their slope (the corners the stress computation uses), circles of
/// diameter xlen, and each pile group's fictitious footing (the cap's plan
/// size at its centre, never turned).
std::vector<Outline> loadOutlines(const ProblemData& data);

/// The pieces of the raster where the settlement lies from `low` to `high`
/// (values taken linear along each cell's edges), as polygons: a run of
/// whole cells in a row is one rectangle, a cell a contour crosses gives
/// the part of it inside the band. Cells with a corner that is not finite
/// give none. Together the pieces of consecutive bands tile the raster
/// without overlap, so that a band can be filled as one path.
std::vector<std::vector<PlanXY>> bandPieces(const GridGeometry& grid, std::span<const float> field,
                                            double low, double high);

/// The footprint of every outline with a plan size, for the grid to
/// refine around.
std::vector<LoadFootprint> loadFootprints(const ProblemData& data,
                                          const std::vector<Outline>& outlines);

/// What the plan's grid is asked for: the loads and points to cover, each
/// load's footprint, every point's total, with `rasterNodes` picture nodes
/// along the longer side; the rest of the request keeps its defaults.
PlanFieldRequest planFieldRequest(const ProblemData& data, int32_t rasterNodes);

/// The box around the outlines and the settlement points; a zero box at the
/// origin when there are neither.
PlanBox planCover(const ProblemData& data, const std::vector<Outline>& outlines);

/// The plan of the problem, with the settlement at the nodes of `grid`
/// (computed with the points counted from `gridLayer`).
PlanDrawing planDrawing(const ProblemData& data, const GridGeometry& grid,
                        std::vector<float> settlement, int32_t gridLayer);

/// The plan of the problem on an adaptive field (planField): contoured on
/// its raster, the colour scale covering the deck points' totals too, and
/// a note naming the loads the grid could not resolve.
PlanDrawing planDrawing(const ProblemData& data, PlanField field, int32_t gridLayer);

/// Sizes of text on the plan, in its world units.
struct LabelMetrics {
  double perMmX = 1.0;    ///< world units per millimetre of the page along x
  double perMmY = 1.0;    ///< along y
  double charMm = 2.5;    ///< height of the labels' characters
  double marginMm = 0.8;  ///< white round the text
  double markerMm = 2.1;  ///< a point marker's radius with its clearance

  /// The box of a label centred on `at`.
  WorldBox boxAround(PlanXY at, const std::string& text) const;
};

/// A label and the box it covers.
struct PlacedText {
  std::string text;
  PlanXY at;  ///< the centre
  WorldBox box;
};

/// Where the plan's text goes: no label over another, over a marker, over
/// a leader line or out of the frame.
struct PlanLabels {
  std::vector<PlacedText> points;
  std::vector<std::array<PlanXY, 2>> leaders;  ///< from a marker to its label set farther off
  std::vector<PlacedText> areas;
  std::vector<PlacedText> contours;  ///< level values on their lines
  std::vector<PlacedText> notes;     ///< the plan's notes, in its bottom left corner
  /// The labels of the points that found no room ("NO: SETTLEMENT"), in
  /// point order, for a table beside the plan.
  std::vector<std::string> unlabelled;
  std::vector<std::string> unlabelledAreas;  ///< the areas whose labels found no room
  std::vector<std::string> unlabelledPiles;  ///< the pile footings' ("P2") that found none
};

/// The heading of the table of labels the plan had no room for, saying what
/// its entries are: points as "number: total settlement", then the areas,
/// then the pile footings. Empty when nothing is missing.
std::string unlabelledHeading(const PlanLabels& labels, const char* settlementUnit);

/// The entries of that table in its order, each saying what it is: a
/// point's label ("3: 1.250"), "area SILO", "pile footing P2".
std::vector<std::string> unlabelledEntries(const PlanLabels& labels);

/// A contour level as its labels write it: the decimals the step needs.
std::string levelText(double level, double step);

/// Pieces of the contour at `level` on the raster, one per crossed cell.
std::vector<std::array<PlanXY, 2>> contourSegments(const GridGeometry& grid,
                                                   std::span<const float> field, double level);

/// Places the labels: the notes in the bottom left corner; each point's
/// on the first free place around its marker, ring after ring farther off
/// with a leader line, else none (the point goes to `unlabelled`); the
/// areas' above, below, inside or beside their outline; a few labels along
/// each contour line, spread apart.
PlanLabels planLabels(const PlanDrawing& plan, const LabelMetrics& metrics, const WorldBox& window);

}  // namespace fsa
