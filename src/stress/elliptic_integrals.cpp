#include "stress/elliptic_integrals.hpp"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fsa {

// Incomplete elliptic integrals of the first and second kind,
//
//   F(phi, m) = integral_0^phi dt / sqrt(1 - m sin^2 t),
//   E(phi, m) = integral_0^phi sqrt(1 - m sin^2 t) dt,
//
// by the composite Weddle rule: two panels of six intervals each, weights
// (3h/10)(1 5 1 6 1 5 1) per panel with the shared node counted twice.
// Weddle's rule is exact for polynomials up to degree five and needs no
// iteration, which is ample for the smooth integrands met in the circular
// load stress; near m = 1 and phi = pi/2 the first-kind integrand peaks at
// the end of the range and the result is only approximate there.
//
// At m = 1 and t = pi/2 the first-kind integrand is infinite; 1.0e35 stands
// in for it so the sum stays finite (the caller only reaches that case at the
// rim of the load, where the stress is fixed at one half without using F).
//
// The circular load evaluates a complete and an incomplete pair at every
// depth below every point, and the sines of the nodes were most of its cost.
// The nodes depend on phi alone, so for the complete integrals (phi always a
// right angle) their sines are computed once; the incomplete integrals, whose
// amplitude changes with the depth, still need twelve (the first node is 0).

namespace {

constexpr int kIntervals = 12;
constexpr int kNodes = kIntervals + 1;
constexpr double kWeights[kNodes] = {1.0, 5.0, 1.0, 6.0, 1.0, 5.0, 2.0,
                                     5.0, 1.0, 6.0, 1.0, 5.0, 1.0};

/// The nodes of the rule on [0, phi]: the step and sin^2 of every node.
struct WeddleNodes {
  double h;
  double sineSquared[kNodes];
};

WeddleNodes weddleNodes(double phi) {
  WeddleNodes nodes{};
  nodes.h = phi / static_cast<double>(kIntervals);
  nodes.sineSquared[0] = 0.0;  // sin 0
  // Nodes are stepped by repeated addition rather than i * h; the last node
  // then differs from phi by a few ulps, and the printed stresses follow
  // that rounding.
  double theta = 0.0;
  for (int i = 1; i < kNodes; ++i) {
    theta += nodes.h;
    const double s = std::sin(theta);
    nodes.sineSquared[i] = s * s;
  }
  return nodes;
}

double halfPi() {
  return (4.0 * std::atan(1.0)) / 2.0;
}

/// The nodes on [0, pi/2], made on first use. The amplitude is read through
/// a volatile so that the sines come from the run-time library like those of
/// every other amplitude, and not from a compile-time evaluation that might
/// round one of them differently.
const WeddleNodes& rightAngleNodes() {
  static const WeddleNodes nodes = [] {
    volatile double amplitude = halfPi();
    return weddleNodes(amplitude);
  }();
  return nodes;
}

/// The weighted sums over the nodes. The square roots and quotients of the
/// thirteen nodes are independent of each other and computed side by side;
/// the sums then add the terms in node order, as the rule is written.
EllipticIntegrals weddleSums(const WeddleNodes& nodes, double m) {
  double a[kNodes];
  double b[kNodes];
  for (int i = 0; i < kNodes; ++i) a[i] = std::sqrt(1.0 - m * nodes.sineSquared[i]);
  // Every quotient is formed, 1/0 included, and the stand-in chosen after,
  // so that no division waits on a branch.
  for (int i = 0; i < kNodes; ++i) b[i] = 1.0 / a[i];
  for (int i = 0; i < kNodes; ++i) {
    if (a[i] == 0.0) b[i] = static_cast<double>(1.0e35f);
  }
  double sumSecond = 0.0;
  double sumFirst = 0.0;
  for (int i = 0; i < kNodes; ++i) {
    sumSecond += kWeights[i] * a[i];
    sumFirst += kWeights[i] * b[i];
  }
  const double factor = static_cast<double>(0.3f) * nodes.h;
  return EllipticIntegrals{factor * sumSecond, factor * sumFirst};
}

/// The running sums of two rules over the same node weights, one parameter
/// each: a = sqrt(1 - m sin^2), b = 1/a (1.0e35 where a is 0), weighted and
/// added node after node. With SSE2 the two rules share one register, every
/// operation being the IEEE one lane by lane, so each lane rounds exactly as
/// a rule computed on its own.
class TwoRules {
 public:
  struct Sums {
    double second[2];
    double first[2];
  };

#if defined(__SSE2__)
  TwoRules(double m0, double m1) : parameter_(_mm_set_pd(m1, m0)) {}

  void addNode(double weight, double sineSquared0, double sineSquared1) {
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d a = _mm_sqrt_pd(
        _mm_sub_pd(one, _mm_mul_pd(parameter_, _mm_set_pd(sineSquared1, sineSquared0))));
    const __m128d zero = _mm_cmpeq_pd(a, _mm_setzero_pd());
    const __m128d b = _mm_or_pd(_mm_and_pd(zero, _mm_set1_pd(static_cast<double>(1.0e35f))),
                                _mm_andnot_pd(zero, _mm_div_pd(one, a)));
    const __m128d w = _mm_set1_pd(weight);
    second_ = _mm_add_pd(second_, _mm_mul_pd(w, a));
    first_ = _mm_add_pd(first_, _mm_mul_pd(w, b));
  }

  Sums sums() const {
    Sums sums{};
    _mm_storeu_pd(sums.second, second_);
    _mm_storeu_pd(sums.first, first_);
    return sums;
  }

 private:
  __m128d parameter_;
  __m128d second_ = _mm_setzero_pd();
  __m128d first_ = _mm_setzero_pd();
#else
  TwoRules(double m0, double m1) : parameter_{m0, m1} {}

  void addNode(double weight, double sineSquared0, double sineSquared1) {
    const double sineSquared[2] = {sineSquared0, sineSquared1};
    for (int lane = 0; lane < 2; ++lane) {
      const double a = std::sqrt(1.0 - parameter_[lane] * sineSquared[lane]);
      const double b = (a == 0.0) ? static_cast<double>(1.0e35f) : 1.0 / a;
      sums_.second[lane] += weight * a;
      sums_.first[lane] += weight * b;
    }
  }

  Sums sums() const {
    return sums_;
  }

 private:
  double parameter_[2];
  Sums sums_{};
#endif
};

}  // namespace

EllipticIntegralPair completeAndIncompleteIntegrals(double m, double phi, double mIncomplete) {
  // Two rules side by side, node by node: lane 0 the complete integrals of
  // m, whose node sines are in the table, lane 1 the incomplete integrals.
  // Each lane is summed in node order, as ellipticIntegrals sums it; the
  // square roots and quotients of both lanes are taken together and overlap
  // the sine of the next incomplete node.
  const WeddleNodes& rightAngle = rightAngleNodes();
  const double h = phi / static_cast<double>(kIntervals);
  TwoRules rules(m, mIncomplete);
  double theta = 0.0;
  rules.addNode(kWeights[0], rightAngle.sineSquared[0], 0.0);  // sin 0
  for (int i = 1; i < kNodes; ++i) {
    theta += h;
    const double s = std::sin(theta);
    rules.addNode(kWeights[i], rightAngle.sineSquared[i], s * s);
  }
  const double factor0 = static_cast<double>(0.3f) * rightAngle.h;
  const double factor1 = static_cast<double>(0.3f) * h;
  const TwoRules::Sums sums = rules.sums();
  return EllipticIntegralPair{EllipticIntegrals{factor0 * sums.second[0], factor0 * sums.first[0]},
                              EllipticIntegrals{factor1 * sums.second[1], factor1 * sums.first[1]}};
}

EllipticIntegrals ellipticIntegrals(double phi, double m) {
  return weddleSums(weddleNodes(phi), m);
}

EllipticIntegrals completeEllipticIntegrals(double m) {
  return weddleSums(rightAngleNodes(), m);
}

}  // namespace fsa
