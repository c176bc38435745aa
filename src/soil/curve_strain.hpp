/// \brief Reading a strain off a compressibility curve of (F, P) points.
#pragma once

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

}  // namespace fsa
