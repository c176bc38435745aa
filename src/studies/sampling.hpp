/// \brief The value each sample of a study gives each varied item.
///
/// Every value is a pure function of the study and (sample, variable): the
/// random streams come from a counter-based generator (Philox 4x64) keyed by
/// the seed and the variable's position, with the sample number in the
/// counter, so a sample gives the same values whichever thread runs it and in
/// whatever order, and adding samples never changes the earlier ones (except
/// in a Latin hypercube, whose strata depend on the sample count).
///
/// Variables are numbered by their position 0.. in the study file; samples
/// are numbered 1..sampleCount.
///
/// - Sweep: the full factorial of the value lists. The first variable varies
///   slowest, the last fastest, like the digits of a counter: with values
///   (a1, a2) and (b1, b2, b3), samples 1..6 are a1b1 a1b2 a1b3 a2b1 a2b2 a2b3.
/// - Monte Carlo: each value is the distribution's quantile of an independent
///   uniform number in (0, 1), never 0 or 1.
/// - Latin hypercube: each variable's range of probability is cut into
///   sampleCount equal strata; a permutation of the strata, drawn once per
///   variable from (seed, variable), gives each sample its stratum, and a
///   uniform number from (seed, sample, variable) the place inside it. Every
///   stratum of every variable is then sampled exactly once.
///
/// A normal or lognormal distribution with min and/or max is truncated by
/// drawing within [F(min), F(max)] of its distribution function, so no draw
/// is ever rejected and redrawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "studies/study_input.hpp"

namespace fsa {

/// Everything a study's samples need that is worth computing once: the sweep
/// strides, the distributions' parameters and truncation bounds, and the
/// Latin hypercube permutations. Made once, then only read: any number of
/// threads may call value() at the same time.
class SamplingPlan {
 public:
  /// `study` must be as the study file reader returns it (valid variables,
  /// sampleCount set).
  explicit SamplingPlan(const StudyInput& study);

  std::uint64_t sampleCount() const { return sampleCount_; }
  std::size_t variableCount() const { return variables_.size(); }

  /// The value of variable `variable` in sample `sample` (1..sampleCount).
  /// Computed in double and returned unrounded: the caller stores it in the
  /// deck's single-precision field, rounding it once to the nearest float.
  double value(std::size_t variable, std::uint64_t sample) const;

  /// The 0-based position of a sweep sample's value in each variable's value
  /// list, first variable first.
  std::vector<std::size_t> sweepIndices(std::uint64_t sample) const;

 private:
  struct VariablePlan {
    StudyVariable variable;
    std::uint64_t stride = 1;  ///< sweep: samples between two changes of value
    // Normal and lognormal: the distribution's own parameters (mu and sigma
    // of the logarithm for lognormal), and the truncation bounds as
    // probabilities, below (lower*) and above (upper*) the bound.
    double location = 0.0;
    double scale = 1.0;
    double lowerAtMin = 0.0;
    double lowerAtMax = 1.0;
    double upperAtMin = 1.0;
    double upperAtMax = 0.0;
    bool inUpperTail = false;           ///< draw by the complement (accurate near 1)
    std::vector<std::uint32_t> strata;  ///< Latin hypercube: sample k's stratum is strata[k-1]
  };

  double draw(const VariablePlan& plan, double u, double complement) const;

  SamplingMethod method_;
  std::uint64_t sampleCount_;
  std::uint64_t seed_;
  std::vector<VariablePlan> variables_;
};

/// The share of a normal or lognormal variable's distribution that its
/// [min, max] keeps (1 when neither is given). The reader refuses bounds that
/// keep almost nothing, where every draw would pile up on one bound.
double truncationShare(const StudyVariable& variable);

/// A uniform number in (0, 1) from the 52 high bits of the Philox stream of
/// (seed, variable) at counter (sample, 0): (bits + 0.5) / 2**52, so that it
/// is never 0 or 1 and 1 - u is exact.
double unitUniform(std::uint64_t seed, std::size_t variable, std::uint64_t sample);

}  // namespace fsa
