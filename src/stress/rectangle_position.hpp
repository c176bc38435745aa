/// \brief Where a point lies relative to a loaded rectangle, in its own axes.
#pragma once

#include "model/problem_data.hpp"

namespace fsa {

/// Plan position of a point relative to a rectangle; x' runs along the XLEN
/// side, y' along the YLEN side.
enum class PositionCode : int {
  beyondRight = 1,  ///< within the y' extent
  beyondTop = 2,    ///< within the x' extent
  beyondTopRight = 3,
  beyondTopLeft = 4,
  beyondBottom = 5,  ///< within the x' extent
  beyondBottomRight = 6,
  beyondBottomLeft = 7,
  beyondLeft = 8,  ///< within the y' extent
  inside = 9,      ///< inside or on the boundary (within the 0.05 tolerance)
};

/// The corners of a loaded rectangle turned by its slope: C1C2 is the
/// bottom edge, C2C3 the right, C3C4 the top and C4C1 the left edge.
struct RectangleCorners {
  double slope;
  double x[5];  ///< x[1..4]
  double y[5];  ///< y[1..4]
};

RectangleCorners rectangleCorners(const LoadedArea& area);

/// Distances from a point to the lines of the four edges and the two side
/// lengths, measured along the edges and truncated to 0.001.
struct RectangleLengths {
  double bottom;
  double top;
  double left;
  double right;
  double width;   ///< |C1C2|, the XLEN side
  double height;  ///< |C1C4|, the YLEN side
};

RectangleLengths rectangleLengths(const RectangleCorners& corners, float x, float y);

PositionCode positionCode(const RectangleLengths& lengths);

/// Stress per unit pressure at depth z below the point: four corner
/// rectangles added or subtracted as the position code says, truncated to
/// five decimals. z is 0 or positive.
double rectangleStressFactor(PositionCode code, const RectangleLengths& lengths, float z);

}  // namespace fsa
