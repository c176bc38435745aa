#include "studies/sampling.hpp"

#include <Random123/philox.h>

#include <algorithm>
#include <boost/math/distributions/lognormal.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/triangular.hpp>
#include <boost/math/distributions/uniform.hpp>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>

namespace fsa {

namespace {

// Counter words that keep a variable's streams apart: the draw of each
// sample, and the steps of its Latin hypercube shuffle.
constexpr std::uint64_t kDrawStream = 0;
constexpr std::uint64_t kShuffleStream = 1;

std::uint64_t philoxWord(std::uint64_t seed, std::size_t variable, std::uint64_t counter,
                         std::uint64_t stream) {
  r123::Philox4x64 generator;
  const r123::Philox4x64::key_type key = {{seed, static_cast<std::uint64_t>(variable)}};
  const r123::Philox4x64::ctr_type count = {{counter, stream, 0, 0}};
  return generator(count, key).v[0];
}

/// A uniform integer in 0..bound-1 from 64 random bits (the high word of
/// the 128-bit product); the bias, below bound / 2**64, is far under anything
/// a million samples could show.
std::uint64_t belowBound(std::uint64_t bits, std::uint64_t bound) {
  return static_cast<std::uint64_t>((static_cast<unsigned __int128>(bits) * bound) >> 64);
}

/// Keeps a probability inside (0, 1): the sums of the Latin hypercube and of
/// truncation can round onto an end, where the quantile is infinite.
double openUnit(double p) {
  constexpr double kBelowOne = 1.0 - 0x1p-53;
  return std::clamp(p, DBL_MIN, kBelowOne);
}

boost::math::normal_distribution<double> normalOf(double location, double scale) {
  return boost::math::normal_distribution<double>(location, scale);
}

boost::math::lognormal_distribution<double> lognormalOf(double location, double scale) {
  return boost::math::lognormal_distribution<double>(location, scale);
}

/// mu and sigma of ln X for a lognormal X of mean m and standard deviation s:
/// sigma**2 = ln(1 + s**2/m**2), mu = ln m - sigma**2/2.
std::pair<double, double> lognormalParameters(double mean, double sd) {
  const double ratio = sd / mean;
  const double variance = std::log1p(ratio * ratio);
  return {std::log(mean) - 0.5 * variance, std::sqrt(variance)};
}

struct TruncationBounds {
  double lowerAtMin = 0.0;
  double lowerAtMax = 1.0;
  double upperAtMin = 1.0;
  double upperAtMax = 0.0;
};

/// F(bound) and 1 - F(bound), each computed directly so that neither loses
/// the tail the other is near.
template <typename Dist>
std::pair<double, double> probabilitiesAt(const Dist& dist, double bound) {
  return {cdf(dist, bound), cdf(complement(dist, bound))};
}

TruncationBounds boundsOf(const StudyVariable& v, double location, double scale) {
  TruncationBounds bounds;
  if (v.distribution == Distribution::normal) {
    const auto dist = normalOf(location, scale);
    if (v.hasMin) std::tie(bounds.lowerAtMin, bounds.upperAtMin) = probabilitiesAt(dist, v.min);
    if (v.hasMax) std::tie(bounds.lowerAtMax, bounds.upperAtMax) = probabilitiesAt(dist, v.max);
  } else {
    // A lognormal value is above zero: a bound at or below zero cuts nothing
    // off (min) or everything (max).
    const auto dist = lognormalOf(location, scale);
    if (v.hasMin && v.min > 0.0f) {
      std::tie(bounds.lowerAtMin, bounds.upperAtMin) = probabilitiesAt(dist, v.min);
    }
    if (v.hasMax) {
      if (v.max > 0.0f) {
        std::tie(bounds.lowerAtMax, bounds.upperAtMax) = probabilitiesAt(dist, v.max);
      } else {
        bounds.lowerAtMax = 0.0;
        bounds.upperAtMax = 1.0;
      }
    }
  }
  return bounds;
}

std::pair<double, double> parametersOf(const StudyVariable& v) {
  if (v.distribution == Distribution::lognormal) return lognormalParameters(v.mean, v.sd);
  return {static_cast<double>(v.mean), static_cast<double>(v.sd)};
}

/// The quantile at probability u (complement 1 - u) of a distribution that
/// is not truncated; the complement in the upper half keeps the upper tail
/// as fine as the lower one.
template <typename Dist>
double quantileOf(const Dist& dist, double u, double complementOfU) {
  if (u <= 0.5) return quantile(dist, openUnit(u));
  return quantile(complement(dist, openUnit(complementOfU)));
}

}  // namespace

double unitUniform(std::uint64_t seed, std::size_t variable, std::uint64_t sample) {
  const std::uint64_t bits = philoxWord(seed, variable, sample, kDrawStream) >> 12;
  return (static_cast<double>(bits) + 0.5) * 0x1p-52;
}

double truncationShare(const StudyVariable& variable) {
  if (variable.distribution != Distribution::normal &&
      variable.distribution != Distribution::lognormal) {
    return 1.0;
  }
  const auto [location, scale] = parametersOf(variable);
  const TruncationBounds b = boundsOf(variable, location, scale);
  return std::max(0.0,
                  b.lowerAtMin > 0.5 ? b.upperAtMin - b.upperAtMax : b.lowerAtMax - b.lowerAtMin);
}

SamplingPlan::SamplingPlan(const StudyInput& study)
    : method_(study.method), sampleCount_(study.sampleCount), seed_(study.seed) {
  variables_.resize(study.variables.size());
  for (std::size_t v = 0; v < variables_.size(); ++v) {
    VariablePlan& plan = variables_[v];
    plan.variable = study.variables[v];
    if (method_ == SamplingMethod::sweep) continue;
    const Distribution kind = plan.variable.distribution;
    if (kind == Distribution::normal || kind == Distribution::lognormal) {
      std::tie(plan.location, plan.scale) = parametersOf(plan.variable);
      const TruncationBounds b = boundsOf(plan.variable, plan.location, plan.scale);
      plan.lowerAtMin = b.lowerAtMin;
      plan.lowerAtMax = b.lowerAtMax;
      plan.upperAtMin = b.upperAtMin;
      plan.upperAtMax = b.upperAtMax;
      plan.inUpperTail = b.lowerAtMin > 0.5;
    }
    if (method_ == SamplingMethod::latinHypercube) {
      // Fisher-Yates, each step's swap partner drawn from its own counter.
      plan.strata.resize(sampleCount_);
      std::iota(plan.strata.begin(), plan.strata.end(), std::uint32_t{0});
      for (std::uint64_t i = sampleCount_; i-- > 1;) {
        const std::uint64_t j = belowBound(philoxWord(seed_, v, i, kShuffleStream), i + 1);
        std::swap(plan.strata[i], plan.strata[j]);
      }
    }
  }
  // Sweep strides, the last variable fastest.
  if (method_ == SamplingMethod::sweep) {
    std::uint64_t stride = 1;
    for (std::size_t v = variables_.size(); v-- > 0;) {
      variables_[v].stride = stride;
      stride *= variables_[v].variable.values.size();
    }
  }
}

std::vector<std::size_t> SamplingPlan::sweepIndices(std::uint64_t sample) const {
  if (method_ != SamplingMethod::sweep || sample < 1 || sample > sampleCount_) {
    throw std::out_of_range("sweep sample " + std::to_string(sample) + " outside 1.." +
                            std::to_string(sampleCount_));
  }
  std::vector<std::size_t> indices(variables_.size());
  for (std::size_t v = 0; v < variables_.size(); ++v) {
    const VariablePlan& plan = variables_[v];
    indices[v] =
        static_cast<std::size_t>(((sample - 1) / plan.stride) % plan.variable.values.size());
  }
  return indices;
}

double SamplingPlan::value(std::size_t variable, std::uint64_t sample) const {
  if (variable >= variables_.size() || sample < 1 || sample > sampleCount_) {
    throw std::out_of_range("variable " + std::to_string(variable) + ", sample " +
                            std::to_string(sample) + " outside the study");
  }
  const VariablePlan& plan = variables_[variable];
  if (method_ == SamplingMethod::sweep) {
    const std::uint64_t index = ((sample - 1) / plan.stride) % plan.variable.values.size();
    return plan.variable.values[index];
  }
  double u = unitUniform(seed_, variable, sample);
  double complementOfU = 1.0 - u;  // exact: u is a multiple of 2**-53 in (0, 1)
  if (method_ == SamplingMethod::latinHypercube) {
    const double strata = static_cast<double>(sampleCount_);
    const std::uint32_t stratum = plan.strata[sample - 1];
    const double above = static_cast<double>(sampleCount_ - 1 - stratum);
    u = (static_cast<double>(stratum) + u) / strata;
    complementOfU = (above + complementOfU) / strata;
  }
  return draw(plan, u, complementOfU);
}

double SamplingPlan::draw(const VariablePlan& plan, double u, double complementOfU) const {
  const StudyVariable& v = plan.variable;
  switch (v.distribution) {
    case Distribution::uniform:
      return quantileOf(boost::math::uniform_distribution<double>(v.min, v.max), u, complementOfU);
    case Distribution::triangular:
      return quantileOf(boost::math::triangular_distribution<double>(v.min, v.mode, v.max), u,
                        complementOfU);
    case Distribution::normal:
    case Distribution::lognormal:
      break;
  }
  // Truncation maps u onto [F(min), F(max)]; above the median the same is
  // done on 1 - F, where the probabilities near 1 keep their digits.
  const auto truncatedQuantile = [&](const auto& dist) {
    if (!v.hasMin && !v.hasMax) return quantileOf(dist, u, complementOfU);
    if (plan.inUpperTail) {
      const double q = plan.upperAtMax + complementOfU * (plan.upperAtMin - plan.upperAtMax);
      return quantile(complement(dist, openUnit(q)));
    }
    const double p = plan.lowerAtMin + u * (plan.lowerAtMax - plan.lowerAtMin);
    return quantile(dist, openUnit(p));
  };
  double x = v.distribution == Distribution::normal
                 ? truncatedQuantile(normalOf(plan.location, plan.scale))
                 : truncatedQuantile(lognormalOf(plan.location, plan.scale));
  // The quantile of a probability rounded onto a bound's can fall a last
  // digit outside it.
  if (v.hasMin) x = std::max(x, static_cast<double>(v.min));
  if (v.hasMax) x = std::min(x, static_cast<double>(v.max));
  return x;
}

}  // namespace fsa
