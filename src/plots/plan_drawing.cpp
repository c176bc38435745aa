/*
 * Gathers all that the plan shows into one PlanDrawing, so that drawing needs no further
 * calculation. planDrawing runs the steps in a fixed order: the load outlines come first, the
 * cover box is taken around them and the settlement points, and the markers must exist before the
 * neighbour lines, which take their end points from them. The contour scale and the notes come
 * last, from the grid settlements handed in. Text from the deck passes through displayText and
 * settlements through settlementText, so titles, labels and notes are written alike. The problem
 * data is only read, and its entries and points are counted from 1.
 */
#include "plots/plan_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

#include "input/deck_reader.hpp"
#include "stress/rectangle_position.hpp"

namespace fsa {

namespace {

constexpr int32_t kCircle = 2;
constexpr int32_t kPileEntry = 3;

}  // namespace

std::vector<Outline> loadOutlines(const ProblemData& data) {
  std::vector<Outline> outlines;
  // Piles have their own count, apart from k: if entries 3 and 4 are the first piles, they become
  // P1 and P2.
  int32_t pile = 0;
  for (int32_t k = 1; k <= data.loadEntryCount(); ++k) {
    const LoadedArea& area = data.areas[k];
    Outline outline;
    outline.entry = k;
    const double cx = area.centerX;
    const double cy = area.centerY;
    if (area.shape == kPileEntry) {
      outline.kind = OutlineKind::pileFooting;
      outline.label = "P" + std::to_string(++pile);
      const double a = 0.5 * static_cast<double>(area.xlen);
      const double b = 0.5 * static_cast<double>(area.ylen);
      // Counter-clockwise from the lower left corner: a 4 by 2 footing centred at (10, 5) gives
      // (8, 4), (12, 4), (12, 6), (8, 6).
      outline.vertices = {{cx - a, cy - b}, {cx + a, cy - b}, {cx + a, cy + b}, {cx - a, cy + b}};
    } else {
      outline.label = displayText(area.id.view());
      // An identifier that is blank once trimmed gives way to the entry number, such as "(3)", so
      // every outline has a label.
      if (outline.label.empty()) outline.label = "(" + std::to_string(k) + ")";
      if (area.shape == kCircle) {
        outline.kind = OutlineKind::circle;
        const double radius = 0.5 * static_cast<double>(area.xlen);
        for (int n = 0; n < kCircleVertices; ++n) {
          // Steps of 3 degrees from the point at (cx + radius, cy); n stops at 119, so that first
          // point is not repeated.
          const double angle = 2.0 * std::numbers::pi * n / kCircleVertices;
          outline.vertices.push_back(
              {cx + radius * std::cos(angle), cy + radius * std::sin(angle)});
        }
      } else {
        // Any shape but a circle or a pile is computed as a rectangle (a
        // deck with another shape never gets this far).
        outline.kind = OutlineKind::rectangle;
        const RectangleCorners corners = rectangleCorners(area);
        for (int c = 1; c <= 4; ++c) outline.vertices.push_back({corners.x[c], corners.y[c]});
      }
    }
    outline.centre = {cx, cy};
    outlines.push_back(std::move(outline));
  }
  return outlines;
}

PlanBox planCover(const ProblemData& data, const std::vector<Outline>& outlines) {
  bool any = false;
  PlanBox box;
  auto take = [&](double x, double y) {
    // The first point replaces the default box. Merging with its zeros would pull the origin into
    // the cover, and loads near x = 500 would get xmin = 0.
    if (!any) {
      box = {x, x, y, y};
      any = true;
      return;
    }
    box.xmin = std::min(box.xmin, x);
    box.xmax = std::max(box.xmax, x);
    box.ymin = std::min(box.ymin, y);
    box.ymax = std::max(box.ymax, y);
  };
  for (const Outline& outline : outlines) {
    for (const PlanXY& v : outline.vertices) take(v.x, v.y);
  }
  for (int32_t p = 1; p <= data.control.pointCount; ++p) take(data.points[p].x, data.points[p].y);
  return box;
}

std::string displayText(std::string_view text) {
  std::string shown;
  for (std::size_t n = 0; n < text.size();) {
    const auto c = static_cast<unsigned char>(text[n]);
    // A whole UTF-8 sequence is kept as it is.
    std::size_t length = 0;
    // Lead bytes outside these three ranges, stray continuation bytes included, keep length 0 and
    // are handled singly below.
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    if (c >= 0xE0 && c <= 0xEF) length = 3;
    if (c >= 0xF0 && c <= 0xF4) length = 4;
    // The length test comes first so that a sequence cut off by the end of the text is never read
    // past it; its bytes are then taken one by one.
    bool sequence = length > 0 && n + length <= text.size();
    for (std::size_t k = 1; sequence && k < length; ++k) {
      sequence = (static_cast<unsigned char>(text[n + k]) & 0xC0) == 0x80;
    }
    if (sequence) {
      // No overlong forms, surrogates or code points beyond U+10FFFF.
      const auto second = static_cast<unsigned char>(text[n + 1]);
      sequence = !(c == 0xE0 && second < 0xA0) && !(c == 0xED && second > 0x9F) &&
                 !(c == 0xF0 && second < 0x90) && !(c == 0xF4 && second > 0x8F);
    }
    if (sequence) {
      shown.append(text.substr(n, length));
      n += length;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      shown += ' ';
    } else if (c < 0x80) {
      shown += static_cast<char>(c);
    } else {
      // A byte that starts no sequence: taken as Latin-1.
      shown += static_cast<char>(0xC0 | (c >> 6));
      // The low six bits go into the continuation byte: 0xE9 becomes 0xC3 0xA9.
      shown += static_cast<char>(0x80 | (c & 0x3F));
    }
    ++n;
  }
  // Trimming waits until here so that control characters at either end, by now blanks, go too.
  const std::size_t begin = shown.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return shown.substr(begin, shown.find_last_not_of(' ') - begin + 1);
}

std::string settlementText(double value) {
  // Also catches negative zero, which would otherwise print as "-0".
  if (value == 0.0) return "0";
  if (!std::isfinite(value)) return "n/a";
  char text[48];
  const double size = std::fabs(value);
  if (size < 0.001) {
    std::snprintf(text, sizeof text, "%.3g", value);
  } else {
    // The power of ten sets the decimals: 0.0456 has floor -2 and gets 4, 12.34 has floor 1 and
    // gets 1 ("12.3"). From 1000 up the count is held at 0, so 1234.6 prints as "1235".
    const int decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(size))));
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
  }
  return text;
}

PlanDrawing planDrawing(const ProblemData& data, const GridGeometry& grid,
                        std::vector<float> settlement, int32_t gridLayer) {
  PlanDrawing plan;
  plan.units = unitNamesFor(data.control.unitSystem);
  plan.title = displayText(data.control.title[0].view());
  plan.subtitle = displayText(data.control.title[1].view());
  plan.outlines = loadOutlines(data);
  plan.cover = planCover(data, plan.outlines);
  plan.grid = grid;
  plan.gridLayer = gridLayer;
  // The parameter is empty after this move; later steps must read plan.settlement.
  plan.settlement = std::move(settlement);

  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    const SettlementPoint& point = data.points[p];
    PointMarker marker;
    marker.position = p;
    marker.pointNo = point.pointNo;
    marker.at = {point.x, point.y};
    // Indexed by position in the deck, not by pointNo, which serves only for the label.
    marker.settlement = data.totalSettlement[p];
    marker.label = std::to_string(point.pointNo) + ": " + settlementText(marker.settlement);
    plan.markers.push_back(std::move(marker));
  }
  for (const PointPair& pair : nearestNeighbourPairs(data, 3)) {
    // Pairs hold positions counted from 1, while markers start at 0; this relies on the loop above
    // adding one marker for each point, in order.
    plan.neighbourLines.push_back(
        {pair, plan.markers[pair.first - 1].at, plan.markers[pair.second - 1].at});
  }

  for (float v : plan.settlement) {
    if (!std::isfinite(v)) ++plan.blankNodes;
  }
  plan.contours = contourScale(plan.settlement);

  const int32_t startSublayer = startSublayerFor(data, gridLayer);
  std::string from = "layer " + std::to_string(gridLayer);
  // Start sublayer 0 is remarked on only for layers other than 1, where it means that the
  // requested layer was not found.
  if (gridLayer != 1 && startSublayer == 0) {
    from += " (not in the deck: the whole profile)";
  }
  plan.gridNote = "Contours from " + std::to_string(grid.nx) + " x " + std::to_string(grid.ny) +
                  " grid points at " + settlementText(grid.spacing) + " " + plan.units.length +
                  " spacing, settlement counted from " + from;

  if (plan.blankNodes > 0) {
    plan.notes.push_back(std::to_string(plan.blankNodes) +
                         " grid points without a finite settlement are left blank");
  }
  if (!plan.contours) {
    // The first finite value stands for the whole grid, so the wording relies on contourScale
    // returning nothing only when the finite values are all equal. An empty grid gets the first
    // note.
    const auto finite = std::find_if(plan.settlement.begin(), plan.settlement.end(),
                                     [](float v) { return std::isfinite(v); });
    if (finite == plan.settlement.end()) {
      plan.notes.push_back("No grid point has a finite settlement: no contours");
    } else if (*finite == 0.0f) {
      plan.notes.push_back("No settlement anywhere on the grid: no contours");
    } else {
      plan.notes.push_back("The same settlement, " + settlementText(*finite) + " " +
                           plan.units.settlement + ", at every grid point: no contours");
    }
  }
  return plan;
}

}  // namespace fsa
