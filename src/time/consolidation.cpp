#include "time/consolidation.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace fsa {

namespace {

// A term whose bound is below this cannot move a degree of order one, nor the
// sum of the terms after it (they fall off faster than geometrically).
constexpr double kNegligibleTerm = 1e-17;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// Z clamped into 0..2 and folded into 0..1: the doubly drained stratum is
/// symmetric about its middle, and 2 - Z is exact for Z in 1..2, so both
/// halves give the same bits.
double foldedDepth(double z) {
  z = std::clamp(z, 0.0, 2.0);
  return z > 1.0 ? 2.0 - z : z;
}

/// The integral of erfc from x to infinity.
double integralOfErfc(double x) {
  return std::exp(-x * x) * std::numbers::inv_sqrtpi - x * std::erfc(x);
}

}  // namespace

double localDegreeBySeries(double z, double timeFactor) noexcept {
  if (std::isnan(z) || std::isnan(timeFactor)) return kNaN;
  if (timeFactor <= 0.0) return 0.0;
  z = foldedDepth(z);
  double sum = 0.0;
  // Stop on the bound of a term, not on the term: sin(MZ) vanishes for some
  // terms at rational Z while the terms after them still count.
  for (int m = 0;; ++m) {
    const double M = std::numbers::pi * (2 * m + 1) / 2.0;
    const double bound = (2.0 / M) * std::exp(-M * M * timeFactor);
    if (bound < kNegligibleTerm) break;
    sum += bound * std::sin(M * z);
  }
  return 1.0 - sum;
}

double localDegreeByImages(double z, double timeFactor) noexcept {
  if (std::isnan(z) || std::isnan(timeFactor)) return kNaN;
  if (timeFactor <= 0.0) return 0.0;
  z = foldedDepth(z);
  // The stratum 0..2 drained at both faces, mirrored about each face with
  // alternating sign: Uz = sum (-1)^n [erfc((2n+Z)/a) + erfc((2n+2-Z)/a)],
  // a = 2 sqrt(Tv). Pairing each image with the one of opposite sign at the
  // same distance from the face at 2k leaves erfc(Z/a) plus brackets that
  // vanish exactly at Z = 0, so the drained face comes out exactly 1.
  const double a = 2.0 * std::sqrt(timeFactor);
  double sum = std::erfc(z / a);
  double sign = 1.0;
  for (int k = 1;; ++k) {
    const double nearer = std::erfc((2.0 * k - z) / a);
    if (nearer < kNegligibleTerm) break;
    sum += sign * (nearer - std::erfc((2.0 * k + z) / a));
    sign = -sign;
  }
  return sum;
}

double averageDegreeBySeries(double timeFactor) noexcept {
  if (std::isnan(timeFactor)) return kNaN;
  if (timeFactor <= 0.0) return 0.0;
  double sum = 0.0;
  for (int m = 0;; ++m) {
    const double M = std::numbers::pi * (2 * m + 1) / 2.0;
    const double term = (2.0 / (M * M)) * std::exp(-M * M * timeFactor);
    if (term < kNegligibleTerm) break;
    sum += term;
  }
  return 1.0 - sum;
}

double averageDegreeByImages(double timeFactor) noexcept {
  if (std::isnan(timeFactor)) return kNaN;
  if (timeFactor <= 0.0) return 0.0;
  // The image sum integrated over the stratum: each pair of images
  // contributes a difference of integrals of erfc, which telescope to
  // U = 2 sqrt(Tv/pi) + 4 sqrt(Tv) sum_{n>=1} (-1)^n ierfc(n / sqrt(Tv)).
  const double root = std::sqrt(timeFactor);
  double sum = 0.0;
  double sign = -1.0;
  for (int n = 1;; ++n) {
    const double x = n / root;
    const double bound = 4.0 * root * std::exp(-x * x) * std::numbers::inv_sqrtpi;
    if (bound < kNegligibleTerm) break;
    sum += sign * integralOfErfc(x);
    sign = -sign;
  }
  return 2.0 * root * std::numbers::inv_sqrtpi + 4.0 * root * sum;
}

namespace {

/// What both forms of a slice's degree share: the slice clamped into the
/// stratum, and a slice of no width taken as the local degree at it.
template <typename Local, typename Slice>
double sliceDegreeBy(double z1, double z2, double timeFactor, const Local& local,
                     const Slice& slice) {
  if (std::isnan(z1) || std::isnan(z2) || std::isnan(timeFactor)) return kNaN;
  if (timeFactor <= 0.0) return 0.0;
  z1 = std::clamp(z1, 0.0, 2.0);
  z2 = std::clamp(z2, z1, 2.0);
  if (!(z2 - z1 > 0.0)) return local(z1, timeFactor);
  return slice(z1, z2, timeFactor);
}

/// The integral of the local degree by images over Z1..Z2 within 0..1, a
/// = 2 sqrt(Tv): each erfc((c +- Z)/a) integrates to a difference of
/// integrals of erfc.
double imageIntegral(double z1, double z2, double a) {
  double sum = integralOfErfc(z1 / a) - integralOfErfc(z2 / a);
  double sign = 1.0;
  for (int k = 1;; ++k) {
    if (std::erfc((2.0 * k - z2) / a) < kNegligibleTerm) break;
    const double nearer = integralOfErfc((2.0 * k - z2) / a) - integralOfErfc((2.0 * k - z1) / a);
    const double farther = integralOfErfc((2.0 * k + z1) / a) - integralOfErfc((2.0 * k + z2) / a);
    sum += sign * (nearer - farther);
    sign = -sign;
  }
  return a * sum;
}

}  // namespace

double sliceDegreeBySeries(double z1, double z2, double timeFactor) noexcept {
  return sliceDegreeBy(z1, z2, timeFactor, localDegreeBySeries, [](double a, double b, double tv) {
    // Each term (2/M) sin(MZ) exp(-M^2 Tv) integrated over the slice:
    // (2/M^2) exp(-M^2 Tv) (cos M Z1 - cos M Z2), and the difference of the
    // cosines written as a product, which keeps its digits on a thin slice.
    const double width = b - a;
    const double middle = (a + b) / 2.0;
    double sum = 0.0;
    for (int m = 0;; ++m) {
      const double M = std::numbers::pi * (2 * m + 1) / 2.0;
      const double decay = std::exp(-M * M * tv);
      // |2 sin(M w/2)| / w <= M: the bound of the local term holds here too.
      if ((2.0 / M) * decay < kNegligibleTerm) break;
      sum +=
          (2.0 / (M * M)) * decay * 2.0 * std::sin(M * middle) * std::sin(M * width / 2.0) / width;
    }
    return 1.0 - sum;
  });
}

double sliceDegreeByImages(double z1, double z2, double timeFactor) noexcept {
  return sliceDegreeBy(z1, z2, timeFactor, localDegreeByImages, [](double a, double b, double tv) {
    const double scale = 2.0 * std::sqrt(tv);
    // The doubly drained stratum is symmetric about Z = 1: the part of the
    // slice below the middle is integrated as its mirror image above it.
    double integral = 0.0;
    if (a < 1.0) integral += imageIntegral(a, std::min(b, 1.0), scale);
    if (b > 1.0) integral += imageIntegral(2.0 - b, 2.0 - std::max(a, 1.0), scale);
    return integral / (b - a);
  });
}

double sliceDegree(double z1, double z2, double timeFactor) noexcept {
  return timeFactor < kImageFormBelow ? sliceDegreeByImages(z1, z2, timeFactor)
                                      : sliceDegreeBySeries(z1, z2, timeFactor);
}

double localDegree(double z, double timeFactor) noexcept {
  return timeFactor < kImageFormBelow ? localDegreeByImages(z, timeFactor)
                                      : localDegreeBySeries(z, timeFactor);
}

double averageDegree(double timeFactor) noexcept {
  return timeFactor < kImageFormBelow ? averageDegreeByImages(timeFactor)
                                      : averageDegreeBySeries(timeFactor);
}

double timeFactorForDegree(double degree) noexcept {
  if (std::isnan(degree)) return kNaN;
  if (degree <= 0.0) return 0.0;
  if (degree >= 1.0) return std::numeric_limits<double>::infinity();
  double low = 0.0;
  double high = 1.0;
  while (averageDegree(high) < degree) {
    low = high;
    high *= 2.0;
  }
  // Halve until the two ends are neighbouring doubles: the degree rises
  // steadily with Tv, so the smallest Tv known to reach it is the answer.
  for (;;) {
    const double middle = low + (high - low) / 2.0;
    if (middle <= low || middle >= high) break;
    (averageDegree(middle) < degree ? low : high) = middle;
  }
  return high;
}

}  // namespace fsa
