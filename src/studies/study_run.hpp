/// \brief Running every sample of a study over one deck.
///
/// Each sample's settlements are bit for bit those of a normal run of the
/// sample's own deck (sampleDeckText), yet most samples compute no stress:
///
/// - unit weights and strain factors change only the overburden pressures,
///   the initial strains and the settlement step; the base run's sublayer
///   stresses stand;
/// - the stress at a depth point is the sum, entry by entry in deck order
///   with one rounding per addition, of I * q, where the influence I of an
///   entry depends on its geometry and the point but not on its loading q.
///   The influences of the entries from the first varied one on are kept
///   once, and each sample re-sums them with its own loadings, in the same
///   order and with the same roundings. An area whose place or size varies
///   has its stress computed afresh in every sample;
/// - layer bottoms move the sublayer grid, so every sample of a study that
///   varies them is a whole run from the sublayers on.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "studies/sampling.hpp"
#include "studies/study_deck.hpp"
#include "studies/study_input.hpp"
#include "studies/study_results.hpp"

namespace fsa {

/// Called with the number of samples done so far, at most a few times a
/// second and once at the end with the sample count. It may be called from
/// any thread of the arena, never by two at once, and must not throw.
using StudyProgress = std::function<void(std::uint64_t done)>;

/// Runs samples 1..plan.sampleCount() on the threads of the caller's oneTBB
/// arena; the results do not depend on the number of threads or the order
/// the samples run in. A sample that the data stops (an area off the layer
/// boundaries) or that cannot run (too many sublayers, a value beyond single
/// precision) is recorded with its end and the one-line diagnostic a run of
/// its deck would give; it never ends the study.
///
/// Every variable must name an item of the deck (studyItemRefusal empty);
/// one that does not ends with RunEnd (status 2).
StudyResults runStudy(const StudyDeck& deck, const StudyInput& study, const SamplingPlan& plan,
                      const StudyProgress& progress = {});

/// Runs samples first..last only (none when last < first): the block one
/// process of a cluster takes. The results hold those samples, each exactly
/// as runStudy gives it; `progress` counts the block's samples.
StudyResults runStudySamples(const StudyDeck& deck, const StudyInput& study,
                             const SamplingPlan& plan, std::uint64_t first, std::uint64_t last,
                             const StudyProgress& progress = {});

/// Something other than the sample's own data ended a sample (memory ran
/// out): the study cannot be completed. Carries the sample's number.
class SampleFailure : public std::runtime_error {
 public:
  SampleFailure(std::uint64_t sample, const std::string& what);
  std::uint64_t sample() const { return sample_; }

 private:
  std::uint64_t sample_;
};

}  // namespace fsa
