#include "stress/rectangle_position.hpp"

#include <cmath>

#include "stress/rectangle_corner_influence.hpp"

namespace fsa {

namespace {

const double kTolerance = static_cast<double>(0.05f);

double distance(double ax, double ay, double bx, double by) {
  double dx = bx - ax;
  double dy = by - ay;
  return std::sqrt(dx * dx + dy * dy);
}

/// Lengths are kept to whole thousandths so that a point does not change
/// its position code through the last bits of a rotation.
double truncateToThousandths(double v) {
  return std::trunc(1000.0 * v) / 1000.0;
}

/// Signs of the corner rectangles LB, RB, RT, LT for each position code:
/// beyond an edge the rectangle reaching the far edge is added and the one
/// reaching the near edge subtracted.
constexpr int kSigns[10][4] = {
    {0, 0, 0, 0},  // unused
    {+1, -1, -1, +1}, {+1, +1, -1, -1}, {+1, -1, +1, -1}, {-1, +1, -1, +1}, {-1, -1, +1, +1},
    {-1, +1, -1, +1}, {+1, -1, +1, -1}, {-1, +1, +1, -1}, {+1, +1, +1, +1},
};

}  // namespace

RectangleCorners rectangleCorners(const LoadedArea& area) {
  RectangleCorners c{};
  double s = area.slope;
  double root = std::sqrt(1.0 + s * s);
  double cosine = 1.0 / root;
  double sine = s / root;
  double cx = area.centerX;
  double cy = area.centerY;
  double a = static_cast<double>(area.xlen) / 2.0;
  double b = static_cast<double>(area.ylen) / 2.0;
  c.slope = s;
  c.x[1] = cx - a * cosine + b * sine;
  c.y[1] = cy - a * sine - b * cosine;
  c.x[2] = cx + a * cosine + b * sine;
  c.y[2] = cy + a * sine - b * cosine;
  c.x[3] = cx + a * cosine - b * sine;
  c.y[3] = cy + a * sine + b * cosine;
  c.x[4] = cx - a * cosine - b * sine;
  c.y[4] = cy - a * sine + b * cosine;
  return c;
}

RectangleLengths rectangleLengths(const RectangleCorners& c, float px, float py) {
  const double x = px;
  const double y = py;
  RectangleLengths l{};
  if (c.slope == 0.0) {
    l.bottom = std::fabs(y - c.y[2]);
    l.top = std::fabs(c.y[3] - y);
    l.left = std::fabs(c.x[1] - x);
    l.right = std::fabs(c.x[2] - x);
    l.width = std::fabs(c.x[2] - c.x[1]);
    l.height = std::fabs(c.y[1] - c.y[4]);
  } else {
    const double s = c.slope;
    const double norm = 1.0 + s * s;
    // Q1: foot of the perpendicular on the bottom edge line (through C1, slope s);
    // Q2: foot on the right edge line (through C2, slope -1/s).
    double t1 = ((x - c.x[1]) + s * (y - c.y[1])) / norm;
    double q1x = c.x[1] + t1;
    double q1y = c.y[1] + t1 * s;
    double t2 = (s * (x - c.x[2]) - (y - c.y[2])) / norm;
    double q2x = c.x[2] + t2 * s;
    double q2y = c.y[2] - t2;
    l.left = distance(c.x[1], c.y[1], q1x, q1y);
    l.right = distance(c.x[2], c.y[2], q1x, q1y);
    l.bottom = distance(c.x[2], c.y[2], q2x, q2y);
    l.top = distance(c.x[3], c.y[3], q2x, q2y);
    l.width = distance(c.x[1], c.y[1], c.x[2], c.y[2]);
    l.height = distance(c.x[1], c.y[1], c.x[4], c.y[4]);
  }
  l.bottom = truncateToThousandths(l.bottom);
  l.top = truncateToThousandths(l.top);
  l.left = truncateToThousandths(l.left);
  l.right = truncateToThousandths(l.right);
  l.width = truncateToThousandths(l.width);
  l.height = truncateToThousandths(l.height);
  return l;
}

PositionCode positionCode(const RectangleLengths& l) {
  const bool withinX = std::fabs(l.left + l.right - l.width) <= kTolerance;
  const bool withinY = std::fabs(l.top + l.bottom - l.height) <= kTolerance;
  const bool beyondTop = std::fabs(l.top + l.height - l.bottom) <= kTolerance;
  const bool beyondBottom = std::fabs(l.bottom + l.height - l.top) <= kTolerance;
  const bool beyondRight = std::fabs(l.right + l.width - l.left) <= kTolerance;
  const bool beyondLeft = std::fabs(l.left + l.width - l.right) <= kTolerance;
  if (withinX && withinY) return PositionCode::inside;
  if (beyondTop) {
    if (beyondRight) return PositionCode::beyondTopRight;
    return withinX ? PositionCode::beyondTop : PositionCode::beyondTopLeft;
  }
  if (beyondBottom) {
    if (beyondRight) return PositionCode::beyondBottomRight;
    return beyondLeft ? PositionCode::beyondBottomLeft : PositionCode::beyondBottom;
  }
  return beyondLeft ? PositionCode::beyondLeft : PositionCode::beyondRight;
}

double rectangleStressFactor(PositionCode code, const RectangleLengths& l, float z) {
  const int* signs = kSigns[static_cast<int>(code)];
  // The corner rectangles LB, RB, RT and LT.
  double terms[4];
  if (z > 0.0f) {
    // Each side over the depth once: every side belongs to two corners.
    const double depth = z;
    const auto left = static_cast<float>(l.left / depth);
    const auto right = static_cast<float>(l.right / depth);
    const auto bottom = static_cast<float>(l.bottom / depth);
    const auto top = static_cast<float>(l.top / depth);
    const CornerInfluencePair lower = rectangleCornerInfluences(left, bottom, right, bottom);
    const CornerInfluencePair upper = rectangleCornerInfluences(right, top, left, top);
    terms[0] = lower.first;
    terms[1] = lower.second;
    terms[2] = upper.first;
    terms[3] = upper.second;
  } else {
    // At the loaded level each corner rectangle carries a quarter of the
    // pressure, unless it has no extent.
    const double sides[4][2] = {
        {l.left, l.bottom}, {l.right, l.bottom}, {l.right, l.top}, {l.left, l.top}};
    for (int k = 0; k < 4; ++k) {
      terms[k] = (sides[k][0] <= kTolerance || sides[k][1] <= kTolerance) ? 0.0 : 0.25;
    }
  }
  double sigma = 0.0;
  for (int k = 0; k < 4; ++k) sigma += signs[k] * terms[k];
  // Five decimals are all the corner factors are good for; truncating here
  // keeps the reported stresses identical from machine to machine.
  return std::trunc(sigma * 100000.0) * static_cast<double>(0.00001f);
}

}  // namespace fsa
