/// \brief The time file a study varies: what its time items name in it, and
/// what each sample makes of it.
///
/// A time item (time.layer.2.cv, time.drains.NAME.spacing, ...) varies one
/// value of the time file as a deck item varies one of the deck. A sample's
/// time file is the original with the varied values rewritten; its
/// TimeInput is the base one with the same values put in, each rounded once
/// to the float the time file's field holds, so that a sample's time
/// results are bit for bit what reading its own time file gives.
#pragma once

#include <span>
#include <string>

#include "studies/study_input.hpp"
#include "time/time_input.hpp"

namespace fsa {

/// Why the time file read into `time` cannot take the time item `variable`
/// ("layer 3 drains freely in the time file: ...", "the time file has no
/// [drains.east]"), or an empty text when it can (and for a deck item). The
/// caller places it at variable.where.
std::string timeItemRefusal(const TimeInput& time, const StudyVariable& variable);

/// Why a sample's values cannot stand in the time file `time` (the base
/// one): a value the time file's reader would refuse (a cv below 1e-10, a
/// drain spacing that leaves no soil around the drain, a removal before its
/// load's own ramp ends), or an empty text. `values` holds the sample's
/// value of every variable, in file order. Whether the removal follows the
/// permanent loads' ramps is timeSettlement's to say, as for any time file.
std::string timeSampleRefusal(const TimeInput& time, const StudyInput& study,
                              std::span<const float> values);

/// Puts the sample's time values into `time`, which holds the base time
/// file's input (or an earlier sample's, for the same study). Deck items
/// are left to applySampleValues; where two variables name one value, the
/// later in the file wins.
void applyTimeSampleValues(TimeInput& time, const StudyInput& study, std::span<const float> values);

}  // namespace fsa
