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

#include "studies/sampling.hpp"
#include "studies/study_deck.hpp"
#include "studies/study_input.hpp"
#include "studies/study_results.hpp"
#include "time/time_input.hpp"

namespace fsa {

/// Reads the study's time file (its text `timeText`, named study.timePath)
/// into `deck`, whose base run is done, and runs it with the deck as
/// `--time` runs it, so that a file that does not fit the deck ends the
/// study (RunEnd, status 2) before any sample.
void attachStudyTime(StudyDeck& deck, const StudyInput& study, const std::string& timeText);

/// Why the study cannot vary `variable` in this deck and (where the study
/// names one) time file: studyItemRefusal, then timeItemRefusal; an empty
/// text when it can. The caller places it at variable.where.
std::string studyVariableRefusal(const StudyDeck& deck, const StudyVariable& variable);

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

/// timeSampleRefusal of the time items among `values`, item by item (a
/// fit's values as a sample's).
std::string timeValuesRefusal(const TimeInput& time, std::span<const ItemValue> values);

/// Puts the sample's time values into `time`, which holds the base time
/// file's input (or an earlier sample's, for the same study). Deck items
/// are left to applySampleValues; where two variables name one value, the
/// later in the file wins.
void applyTimeSampleValues(TimeInput& time, const StudyInput& study, std::span<const float> values);

/// The time file of sample k (1..sampleCount) as text: the study's time
/// file (deck.timeText) with each varied value's token replaced, printed
/// with 9 significant digits as sampleDeckText prints the deck's; every
/// other byte is the original's. Ends with RunEnd (status 2) when the
/// sample's values break the time file's rules (timeSampleRefusal).
std::string sampleTimeText(const StudyDeck& deck, const StudyInput& study, const SamplingPlan& plan,
                           std::uint64_t sample);

/// The quantities a study with the time file `time` reports of every
/// point: t50, t90, the settlement at each of the study's at_times, and the
/// removal time when the file takes a surcharge off.
std::vector<TimeQuantity> studyTimeQuantities(const StudyInput& study, const TimeInput& time);

}  // namespace fsa
