/*
 * Checks that a SamplingPlan built from a StudyInput yields the values its variables ask for.
 * Small builders assemble variables and studies, and draws pulls one variable's column out of a
 * plan for momentsOf and expectMoments to judge. The tests cover repeatability across order and
 * threads, moments, truncation, the Latin hypercube strata and the order of a sweep. Variables are
 * indexed from 0 and samples from 1, so stored or expected values for sample k are found at k - 1.
 * The seeds are fixed, so the statistical checks do not vary from run to run as long as the plan
 * depends on its study alone.
 */
#include "studies/sampling.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/math/distributions/lognormal.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/triangular.hpp>
#include <boost/math/distributions/uniform.hpp>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fsa {
namespace {

StudyVariable normalVariable(float mean, float sd) {
  StudyVariable v;
  v.distribution = Distribution::normal;
  v.mean = mean;
  v.sd = sd;
  return v;
}

// The mean and sd are those of the value itself, not of its logarithm; the tests that need the
// log-scale parameters derive them from these two.
StudyVariable lognormalVariable(float mean, float sd) {
  StudyVariable v = normalVariable(mean, sd);
  v.distribution = Distribution::lognormal;
  return v;
}

// A missing bound is stored as 0 with its flag false, so min and max mean something only together
// with hasMin and hasMax. For example (nullopt, 1) gives hasMin false with min 0, and hasMax true
// with max 1.
StudyVariable truncated(StudyVariable v, std::optional<float> min, std::optional<float> max) {
  v.hasMin = min.has_value();
  v.hasMax = max.has_value();
  v.min = min.value_or(0.0f);
  v.max = max.value_or(0.0f);
  return v;
}

StudyVariable uniformVariable(float min, float max) {
  StudyVariable v;
  v.distribution = Distribution::uniform;
  v.min = min;
  v.max = max;
  return v;
}

StudyVariable triangularVariable(float min, float mode, float max) {
  StudyVariable v = uniformVariable(min, max);
  v.distribution = Distribution::triangular;
  v.mode = mode;
  return v;
}

StudyInput studyOf(SamplingMethod method, std::uint64_t samples, std::uint64_t seed,
                   std::vector<StudyVariable> variables) {
  StudyInput study;
  study.method = method;
  study.sampleCount = samples;
  study.seed = seed;
  study.variables = std::move(variables);
  return study;
}

std::vector<double> draws(const SamplingPlan& plan, std::size_t variable) {
  std::vector<double> values;
  for (std::uint64_t k = 1; k <= plan.sampleCount(); ++k) values.push_back(plan.value(variable, k));
  return values;
}

struct Moments {
  double mean;
  double sd;
};

// Two passes: the mean first, then the squared deviations from it. The divisor n - 1 needs at
// least two values; 1, 2, 3 give mean 2 and sd sqrt(2 / 2) = 1.
Moments momentsOf(const std::vector<double>& values) {
  double sum = 0.0;
  for (double x : values) sum += x;
  const double mean = sum / static_cast<double>(values.size());
  double squares = 0.0;
  for (double x : values) squares += (x - mean) * (x - mean);
  return {mean, std::sqrt(squares / static_cast<double>(values.size() - 1))};
}

/// The expected mean, standard deviation and fourth-moment ratio of a
/// distribution; the tolerances are four standard errors of n draws (the
/// standard error of the sample sd from the kurtosis, sd/2 sqrt((k - 1)/n)).
struct Expected {
  double mean;
  double sd;
  double kurtosis;  ///< mu4 / sigma**4
};

// For the normal variable with mean 100, sd 15 and 20000 draws, the mean may be off by 4 * 15 /
// sqrt(20000) = 0.42 and the sd by 4 * 15 / 2 * sqrt(2 / 20000) = 0.3. A larger kurtosis widens
// only the second tolerance.
void expectMoments(const std::vector<double>& values, const Expected& expected) {
  const auto n = static_cast<double>(values.size());
  const Moments m = momentsOf(values);
  EXPECT_NEAR(m.mean, expected.mean, 4.0 * expected.sd / std::sqrt(n));
  EXPECT_NEAR(m.sd, expected.sd,
              4.0 * expected.sd / 2.0 * std::sqrt((expected.kurtosis - 1.0) / n));
}

constexpr std::uint64_t kDraws = 20000;

// Within one study a value must follow from the variable and the sample number alone, with no
// state carried from call to call. A forward pass is compared with a backward pass shared by two
// threads; then the seed changes, and at last the sample count and the variable list.
TEST(Sampling, GivesEachSampleTheSameValuesWhateverTheOrderOrThread) {
  const std::vector<StudyVariable> variables = {
      normalVariable(100.0f, 15.0f), uniformVariable(-1.0f, 3.0f),
      truncated(lognormalVariable(2.0f, 1.0f), 1.0f, 4.0f)};
  for (const SamplingMethod method : {SamplingMethod::monteCarlo, SamplingMethod::latinHypercube}) {
    SCOPED_TRACE(method == SamplingMethod::monteCarlo ? "monte-carlo" : "latin-hypercube");
    const StudyInput study = studyOf(method, 1000, 7, variables);
    const SamplingPlan forward(study);
    const SamplingPlan other(study);
    // Two threads walk the samples backwards, each taking every other one.
    std::vector<double> backwards(3 * 1000);
    // Each thread writes only the slots of its own parity, so the two share the vector without a
    // lock. Sample k, variable v goes to 3 * (k - 1) + v: sample 2, variable 1 lands in slot 4.
    const auto walk = [&](std::uint64_t parity) {
      // k is unsigned, so the loop has to stop on reaching 0; a test of k >= 0 would hold for
      // ever.
      for (std::uint64_t k = 1000; k >= 1; --k) {
        if (k % 2 != parity) continue;
        for (std::size_t v = 3; v-- > 0;) backwards[3 * (k - 1) + v] = other.value(v, k);
      }
    };
    std::thread odd(walk, 1);
    std::thread even(walk, 0);
    // Both joins must come before backwards is read below, or the reads would race with the
    // writes.
    odd.join();
    even.join();
    int differentSeed = 0;
    const SamplingPlan reseeded(studyOf(method, 1000, 8, variables));
    for (std::uint64_t k = 1; k <= 1000; ++k) {
      for (std::size_t v = 0; v < 3; ++v) {
        ASSERT_EQ(forward.value(v, k), backwards[3 * (k - 1) + v]) << "sample " << k;
        if (reseeded.value(v, k) != forward.value(v, k)) ++differentSeed;
      }
    }
    // 3 variables times 1000 samples: not one value may survive the change of seed from 7 to 8.
    EXPECT_EQ(differentSeed, 3000);
  }

  // Monte Carlo: more samples or another variable after the others change
  // nothing already drawn, so a study can be extended.
  const SamplingPlan small(studyOf(SamplingMethod::monteCarlo, 100, 3, variables));
  std::vector<StudyVariable> more = variables;
  more.push_back(triangularVariable(0.0f, 1.0f, 2.0f));
  const SamplingPlan larger(studyOf(SamplingMethod::monteCarlo, 5000, 3, more));
  for (std::uint64_t k = 1; k <= 100; ++k) {
    for (std::size_t v = 0; v < 3; ++v) ASSERT_EQ(small.value(v, k), larger.value(v, k));
  }
  EXPECT_THROW(small.value(0, 0), std::out_of_range);
  EXPECT_THROW(small.value(0, 101), std::out_of_range);
  EXPECT_THROW(small.value(3, 1), std::out_of_range);
}

TEST(Sampling, DrawsTheAskedMeanAndSd) {
  // Lognormal mean m, sd s: omega = 1 + (s/m)**2, kurtosis omega**4 + 2 omega**3 + 3 omega**2 - 3.
  const double omega = 1.0 + 0.4 * 0.4;
  // With omega = 1.16 this is about 5.97, roughly twice a normal's 3, so the sd of the lognormal
  // draws gets a wider tolerance.
  const double lognormalKurtosis =
      std::pow(omega, 4) + 2.0 * std::pow(omega, 3) + 3.0 * omega * omega - 3.0;
  // Triangular (0, 1, 4): mean 5/3, variance (a2 + b2 + c2 - ab - ac - bc)/18 = 13/18,
  // kurtosis 2.4 like every triangular distribution.
  const double triangularSd = std::sqrt(13.0 / 18.0);
  // Stratified draws scatter less about the mean than independent ones, so the tolerances derived
  // for independent draws serve both methods.
  for (const SamplingMethod method : {SamplingMethod::monteCarlo, SamplingMethod::latinHypercube}) {
    SCOPED_TRACE(method == SamplingMethod::monteCarlo ? "monte-carlo" : "latin-hypercube");
    const SamplingPlan plan(
        studyOf(method, kDraws, 11,
                {normalVariable(100.0f, 15.0f), lognormalVariable(50.0f, 20.0f),
                 uniformVariable(2.0f, 6.0f), triangularVariable(0.0f, 1.0f, 4.0f)}));
    expectMoments(draws(plan, 0), {100.0, 15.0, 3.0});
    const std::vector<double> lognormal = draws(plan, 1);
    expectMoments(lognormal, {50.0, 20.0, lognormalKurtosis});
    EXPECT_GT(*std::min_element(lognormal.begin(), lognormal.end()), 0.0);

    const std::vector<double> uniform = draws(plan, 2);
    expectMoments(uniform, {4.0, 4.0 / std::sqrt(12.0), 1.8});
    EXPECT_GE(*std::min_element(uniform.begin(), uniform.end()), 2.0);
    EXPECT_LE(*std::max_element(uniform.begin(), uniform.end()), 6.0);

    const std::vector<double> triangular = draws(plan, 3);
    expectMoments(triangular, {5.0 / 3.0, triangularSd, 2.4});
    EXPECT_GE(*std::min_element(triangular.begin(), triangular.end()), 0.0);
    EXPECT_LE(*std::max_element(triangular.begin(), triangular.end()), 4.0);
  }
}

/// Mean and sd of a normal (mu, sigma) truncated to [a, b], from the
/// densities at the bounds.
Expected truncatedNormal(double mu, double sigma, double a, double b) {
  const boost::math::normal_distribution<double> unit;
  const double alpha = (a - mu) / sigma;
  const double beta = (b - mu) / sigma;
  // The probability left between the bounds, by which the densities below are rescaled. For a
  // standard normal on [-0.5, 2] it is 0.9772 - 0.3085 = 0.6687; shift is then about 0.446 and the
  // resulting sd about 0.614.
  const double kept = cdf(unit, beta) - cdf(unit, alpha);
  const double shift = (pdf(unit, alpha) - pdf(unit, beta)) / kept;
  // z * pdf(z) tends to 0 at an open end, but infinity times 0 computes as NaN, hence the separate
  // case for a missing bound.
  const auto moment = [&](double z) { return std::isinf(z) ? 0.0 : z * pdf(unit, z); };
  const double tail = (moment(alpha) - moment(beta)) / kept;
  return {mu + sigma * shift, sigma * std::sqrt(1.0 + tail - shift * shift), 9.0};
}

/// Mean and sd of a lognormal (of ln X: mu, sigma) truncated to [a, b], from
/// its partial moments E[X**r; a < X < b] = e**(r mu + r**2 sigma**2 / 2)
/// (Phi(beta - r sigma) - Phi(alpha - r sigma)).
Expected truncatedLognormal(double mu, double sigma, double a, double b) {
  const boost::math::normal_distribution<double> unit;
  const double alpha = (std::log(a) - mu) / sigma;
  const double beta = (std::log(b) - mu) / sigma;
  // partial(0) is the probability kept, so dividing by it turns partial(1) and partial(2) into the
  // mean and the mean square of the truncated variable.
  const auto partial = [&](double r) {
    return std::exp(r * mu + r * r * sigma * sigma / 2.0) *
           (cdf(unit, beta - r * sigma) - cdf(unit, alpha - r * sigma));
  };
  const double mean = partial(1.0) / partial(0.0);
  return {mean, std::sqrt(partial(2.0) / partial(0.0) - mean * mean), 9.0};
}

TEST(Sampling, TruncatesWithinTheBoundsWithTheTruncatedMean) {
  // The kurtosis of 9 above (an exponential's) bounds that of these
  // truncations, the far tail of a normal coming closest, so the sd
  // tolerance stays safe without being loose.
  const double sigma = std::sqrt(std::log1p(0.5 * 0.5));
  // Solves e**(mu + sigma**2 / 2) = 10 for the mean of 10; the 0.5 above is sd over mean, 5 / 10.
  // This gives sigma about 0.472 and mu about 2.191.
  const double mu = std::log(10.0) - sigma * sigma / 2.0;
  const struct {
    const char* name;
    StudyVariable variable;
    Expected expected;
  } cases[] = {
      {"both bounds", truncated(normalVariable(0.0f, 1.0f), -0.5f, 2.0f),
       truncatedNormal(0.0, 1.0, -0.5, 2.0)},
      {"upper tail only", truncated(normalVariable(0.0f, 1.0f), 3.0f, std::nullopt),
       truncatedNormal(0.0, 1.0, 3.0, INFINITY)},
      {"lower tail only", truncated(normalVariable(5.0f, 2.0f), std::nullopt, 1.0f),
       truncatedNormal(5.0, 2.0, -INFINITY, 1.0)},
      {"lognormal", truncated(lognormalVariable(10.0f, 5.0f), 6.0f, 12.0f),
       truncatedLognormal(mu, sigma, 6.0, 12.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SamplingPlan plan(studyOf(SamplingMethod::monteCarlo, kDraws, 5, {c.variable}));
    const std::vector<double> values = draws(plan, 0);
    for (double x : values) {
      if (c.variable.hasMin) {
        // The bounds are floats, so the draw is compared as one: a double that misses the bound by
        // less than float rounding still counts as on it.
        ASSERT_GE(static_cast<float>(x), c.variable.min);
      }
      if (c.variable.hasMax) {
        ASSERT_LE(static_cast<float>(x), c.variable.max);
      }
    }
    expectMoments(values, c.expected);
  }
}

// Turns each draw back into its probability p through the variable's distribution function; the
// whole part of 997 p is then its stratum, and 997 samples must fill 997 strata once each.
TEST(Sampling, LatinHypercubeHitsEveryStratumOnce) {
  constexpr std::uint64_t kSamples = 997;
  const std::vector<StudyVariable> variables = {
      normalVariable(0.0f, 1.0f),
      truncated(normalVariable(0.0f, 1.0f), -1.0f, 0.5f),
      truncated(normalVariable(0.0f, 1.0f), 2.5f, std::nullopt),
      lognormalVariable(3.0f, 2.0f),
      uniformVariable(-2.0f, 2.0f),
      triangularVariable(1.0f, 1.0f, 3.0f),
  };
  // Each variable's distribution function, truncated as it is.
  const double sigma = std::sqrt(std::log1p(4.0 / 9.0));
  const boost::math::normal_distribution<double> unit;
  const boost::math::lognormal_distribution<double> lognormal(std::log(3.0) - sigma * sigma / 2.0,
                                                              sigma);
  // Indexed by v, so the order must match that of variables. The third entry works from the upper
  // tail through complement, since differences of probabilities close to 1 would lose digits.
  const std::vector<std::function<double(double)>> cdfs = {
      [&](double x) { return cdf(unit, x); },
      [&](double x) {
        return (cdf(unit, x) - cdf(unit, -1.0)) / (cdf(unit, 0.5) - cdf(unit, -1.0));
      },
      [&](double x) { return 1.0 - cdf(complement(unit, x)) / cdf(complement(unit, 2.5)); },
      [&](double x) { return cdf(lognormal, x); },
      [&](double x) { return cdf(boost::math::uniform_distribution<double>(-2.0, 2.0), x); },
      [&](double x) { return cdf(boost::math::triangular_distribution<double>(1.0, 1.0, 3.0), x); },
  };
  const SamplingPlan plan(studyOf(SamplingMethod::latinHypercube, kSamples, 42, variables));
  std::vector<std::vector<std::uint64_t>> strataOf(variables.size());
  for (std::size_t v = 0; v < variables.size(); ++v) {
    SCOPED_TRACE("variable " + std::to_string(v));
    std::vector<int> hits(kSamples, 0);
    for (std::uint64_t k = 1; k <= kSamples; ++k) {
      const double p = cdfs[v](plan.value(v, k));
      // With p strictly between 0 and 1 the stratum computed below stays within 0 to 996, so it
      // can index hits.
      ASSERT_GT(p, 0.0);
      ASSERT_LT(p, 1.0);
      const auto stratum = static_cast<std::uint64_t>(p * static_cast<double>(kSamples));
      ++hits[stratum];
      strataOf[v].push_back(stratum);
    }
    EXPECT_EQ(std::count(hits.begin(), hits.end(), 1), static_cast<long>(kSamples));
    // The strata come in a shuffled order, not the samples' own.
    EXPECT_FALSE(std::is_sorted(strataOf[v].begin(), strataOf[v].end()));
  }
  // Each variable has a permutation of its own: paired the same way, the
  // variables would be perfectly rank-correlated.
  for (std::size_t v = 1; v < variables.size(); ++v) EXPECT_NE(strataOf[v], strataOf[0]);
}

// The counts 2, 3, 1 and 2 give 12 samples, and k - 1 splits by strides 6, 2, 2 and 1. Sample 8
// has 7 = 1 * 6 + 0 * 2 + 1, so it takes the second value of a, the first of b and the second of
// d.
TEST(Sampling, SweepsTheFullFactorialFirstVariableSlowest) {
  StudyVariable a;
  a.values = {1.0f, 2.0f};
  StudyVariable b;
  b.values = {10.0f, 20.0f, 30.0f};
  StudyVariable c;
  c.values = {0.5f};
  StudyVariable d;
  d.values = {-1.0f, -2.0f};
  const std::vector<StudyVariable> sweep = {a, b, c, d};
  const SamplingPlan plan(studyOf(SamplingMethod::sweep, 12, 1, sweep));
  std::vector<std::vector<double>> expected;
  for (float x : a.values)
    for (float y : b.values)
      for (float z : c.values)
        for (float w : d.values) expected.push_back({x, y, z, w});
  ASSERT_EQ(expected.size(), 12u);
  for (std::uint64_t k = 1; k <= 12; ++k) {
    SCOPED_TRACE("sample " + std::to_string(k));
    const std::vector<std::size_t> indices = plan.sweepIndices(k);
    ASSERT_EQ(indices.size(), 4u);
    for (std::size_t v = 0; v < 4; ++v) {
      EXPECT_EQ(plan.value(v, k), expected[k - 1][v]);
      EXPECT_EQ(sweep[v].values[indices[v]], expected[k - 1][v]);
    }
  }
  EXPECT_THROW(plan.sweepIndices(13), std::out_of_range);
}

}  // namespace
}  // namespace fsa
