/// \brief The stress one load entry adds below one point, depth point by depth point.
///
/// The stress below a point is the sum, entry by entry in deck order, of what
/// every loaded area and pile entry adds at each depth point. These are the
/// pieces of that sum: the set-up of an entry, done once whatever the number
/// of points; the entry's contribution to one point's column of depth points;
/// the sublayer averages of a finished column. None of them allocates, throws
/// or keeps state, so any number of points may be worked on at once.
#pragma once

#include <cstdint>

#include "model/problem_data.hpp"
#include "stress/rectangle_position.hpp"

namespace fsa {

/// What a load entry's stress needs of it, worked out once per entry.
struct LoadEntryPlan {
  enum class Kind { rectangle, circle, pile };
  Kind kind = Kind::rectangle;
  LoadedArea entry;
  RectangleCorners corners{};  ///< rectangles: the corners turned by the slope
  float radius = 0.0f;         ///< circles: half the xlen, which holds the diameter
};

/// Shape 2 is a circle, shape 3 a pile entry, any other shape a rectangle.
LoadEntryPlan planLoadEntry(const LoadedArea& entry);

/// Adds the entry's stress at depth points 1..depthCount below the point
/// (x, y) into column[1..depthCount], one rounding per depth point.
void addEntryStress(const LoadEntryPlan& plan, float x, float y, const DepthTable& depthPoints,
                    int32_t depthCount, DepthTable& column) noexcept;

/// The increase the entry adds at each depth point 1..depthCount below the
/// point (x, y), before it is added to a column: increases[i], 0 where the
/// entry adds nothing. Adding them with addStressIncreases in deck order
/// gives the column addEntryStress sums, to the last bit, so columns over
/// any subset of the entries can be summed without working out an
/// influence twice.
void entryStressIncreases(const LoadEntryPlan& plan, float x, float y,
                          const DepthTable& depthPoints, int32_t depthCount,
                          double* increases) noexcept;

/// Adds increases[1..depthCount] into the column, one rounding per depth point.
void addStressIncreases(const double* increases, int32_t depthCount, DepthTable& column) noexcept;

/// Simpson's rule over the top, centre and bottom of sublayers 1..N of a
/// column; sublayers above the start sublayer are 0.
void averageOverSublayers(const DepthTable& column, int32_t sublayerCount, int32_t startSublayer,
                          SublayerTable& average) noexcept;

}  // namespace fsa
