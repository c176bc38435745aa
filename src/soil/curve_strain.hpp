/// \brief Reading a strain off a compressibility curve of (F, P) points.
#pragma once

#include <array>

#include "model/problem_data.hpp"

namespace fsa {

/// Which part of the curve gave the strain.
enum class StrainCase { interpolated, belowFirstPoint, atPoint, aboveLastPoint };

struct CurveStrain {
  float strain;  ///< a fraction, as the curve holds strains
  StrainCase where;
};

/// The strain of a point curve (two or more points) at pressure P: linear in
/// log10 P between the points that bracket P, the first point's strain below
/// the curve, and the last segment extended (on the log scale) above it.
/// Initial strains and strains under load both come from here, so an
/// unchanged pressure gives back exactly the same strain.
CurveStrain curveStrainAt(const CompressibilityCurve& curve, float pressure);

/// The slope (F(i) - F(i-1)) / log10(P(i) / P(i-1)) of each segment i of a
/// point curve, worked out once for a curve that many pressures are read
/// off (a study's samples read 100,000 a sample). The same expression in the
/// same order as curveStrainAt's: a strain read with them is the same float.
struct CurveSegments {
  std::array<double, kMaxCurvePoints + 1> slope{};  ///< slope[i] of the segment ending at point i
};

/// The segments of every point curve of the problem, by curve position.
using CurveSegmentTable = IndexedTable<CurveSegments, kMaxCurves>;

/// The slopes of the curve's segments (a point curve; nothing for a slope curve).
CurveSegments curveSegments(const CompressibilityCurve& curve);

/// curveStrainAt, with the curve's slopes already worked out.
CurveStrain curveStrainAt(const CompressibilityCurve& curve, const CurveSegments& segments,
                          float pressure);

}  // namespace fsa
