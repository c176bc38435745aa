/// \brief Terzaghi's one-dimensional consolidation of a stratum under a
/// uniform initial excess pore pressure: pure functions of the time factor.
///
/// Each degree has two exact forms. The Fourier series converges fast once
/// the pore pressure has spread through the stratum, but early on it needs
/// hundreds of terms that nearly cancel; the method of images (the stratum
/// mirrored about its drained boundaries, a sum of complementary error
/// functions) is short early and long late. The public functions take each
/// form on its own side of kImageFormBelow, where both are a handful of terms.
#pragma once

namespace fsa {

/// Tv at which the average degree of consolidation reaches 99 % (t99 of a layer).
inline constexpr double kTimeFactor99 = 1.781;

/// Below this time factor the degrees are summed by the method of images.
inline constexpr double kImageFormBelow = 0.25;

/// Local degree of consolidation Uz(Z, Tv) = 1 - sum (2/M) sin(MZ) exp(-M^2 Tv),
/// M = pi (2m+1)/2, at Z = depth from the drained boundary over the drainage
/// path (0..1 single drainage, 0..2 double; clamped into 0..2). 0 for
/// Tv <= 0; exactly 1 at Z = 0 and once every term of the series is below
/// double precision.
double localDegree(double z, double timeFactor) noexcept;

/// Average degree U(Tv) = 1 - sum (2/M^2) exp(-M^2 Tv); 0 for Tv <= 0.
double averageDegree(double timeFactor) noexcept;

/// The local degree averaged over the slice Z1..Z2 of the stratum (Z as for
/// localDegree, 0 <= Z1 <= Z2 <= 2): the degree of a sublayer that holds
/// that slice. Over the whole stratum it is averageDegree; slices that tile
/// the stratum average to it. The local degree at Z1 when Z1 == Z2.
double sliceDegree(double z1, double z2, double timeFactor) noexcept;

/// The time factor at which the average degree reaches `degree`, to the last
/// bit: 0 for degree <= 0, infinity for degree >= 1.
double timeFactorForDegree(double degree) noexcept;

/// The two forms behind localDegree and averageDegree, each exact for every
/// Tv > 0 (the series is long for small Tv, the images for large Tv); Z as
/// for localDegree.
double localDegreeBySeries(double z, double timeFactor) noexcept;
double localDegreeByImages(double z, double timeFactor) noexcept;
double averageDegreeBySeries(double timeFactor) noexcept;
double averageDegreeByImages(double timeFactor) noexcept;
double sliceDegreeBySeries(double z1, double z2, double timeFactor) noexcept;
double sliceDegreeByImages(double z1, double z2, double timeFactor) noexcept;

}  // namespace fsa
