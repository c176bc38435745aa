/// \brief Vertical stress at any point below a uniformly loaded circle.
#pragma once

namespace fsa {

/// Influence factor I (stress per unit surface pressure) at horizontal
/// distance r from the centre of a circle of radius R, at depth z below the
/// loaded level: the closed form on the axis, elliptic integrals (with
/// Heuman's lambda function) off the axis.
float circularAreaInfluence(float radius, float distance, float depth);

}  // namespace fsa
