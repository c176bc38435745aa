/// \brief The deck a study varies: its normal run held in memory, and what
/// each sample makes of it.
///
/// A sample is a deck: the original deck with the varied values rewritten.
/// Every value a study draws is a deck value in the deck's own units (a
/// strain in percent, a unit weight in kN/m**3 for an S.I. deck). It is
/// rounded once to the float the deck field holds and then converted exactly
/// as the deck reader converts what it reads, so that a sample's problem data
/// is bit for bit what reading the sample's own deck gives.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "deck_items/deck_items.hpp"
#include "model/problem_data.hpp"
#include "studies/sampling.hpp"
#include "studies/study_input.hpp"
#include "time/time_input.hpp"

namespace fsa {

/// The base run of a deck: its problem data after a normal end (stresses and
/// settlements included), with the text it was read from.
struct StudyDeck {
  std::string deckText;
  std::string deckName;  ///< as diagnostics name it
  std::unique_ptr<const ProblemData> data;
  /// The study's time file, when it names one: its text, its name as
  /// diagnostics give it, and what it reads as.
  std::string timeText;
  std::string timeName;
  std::optional<TimeInput> time;
};

/// Runs the deck in memory as a normal run does, report and all, writing no
/// file. A deck that does not end normally ends with the RunEnd its own run
/// would end with, named for the deck (placedInDeck): its place written in
/// front of the message ("deck.dat:12:5: ...") and held as data, with the
/// run's status.
StudyDeck prepareStudyDeck(const std::string& deckText, const std::string& deckName);

/// The step of the sublayer grid in the deck's length unit: the sublayers
/// are half units counted from the ground surface, and a layer takes the
/// whole half units its thickness holds.
inline constexpr double kSublayerGridStep = 0.5;

/// The step a variable's sampled values are rounded to, or 0 when they are
/// taken as drawn. A layer bottom off the sublayer grid would leave part of
/// its layer to the sublayers of the layer below, so that two bottoms in one
/// half unit give the same result and the study would show a spread the
/// deck cannot make; each sampled bottom is therefore put on the grid.
double studyRoundingStep(const StudyVariable& variable);

/// The float the deck field of a variable holds for a drawn value: the
/// nearest float to it, after rounding to the variable's step (half-way
/// values away from zero).
float deckFieldValue(const StudyVariable& variable, double drawn);

/// The float the deck field of variable `variable` holds in sample `sample`.
inline float sampleValue(const StudyInput& study, const SamplingPlan& plan, std::size_t variable,
                         std::uint64_t sample) {
  return deckFieldValue(study.variables[variable], plan.value(variable, sample));
}

/// A sample's value of every variable (`values`, in file order), item by
/// item, as the deck items' writer takes them.
std::vector<ItemValue> sampleItemValues(const StudyInput& study, std::span<const float> values);

/// Why a sample's values cannot be written into the deck of `data` (a value
/// or a scaled strain beyond single precision, which no deck can hold), or an
/// empty text. `values` holds the sample's value of every variable, in file
/// order.
std::string sampleValueRefusal(const ProblemData& data, const StudyInput& study,
                               std::span<const float> values);

/// Puts the sample's values into `data`, which holds the base deck's data (or
/// an earlier sample's, for the same study): every item the study varies is
/// set and converted as the reader converts it; nothing derived from it
/// (sublayers, overburden, stresses) is touched. Where two variables name one
/// value, the later in the file wins. `entered` is the base deck's entered
/// values: strain factors scale those, never an earlier sample's strains.
void applySampleValues(ProblemData& data, const EnteredValues& entered, const StudyInput& study,
                       std::span<const float> values);

/// The deck of sample k (1..sampleCount) as text: the original with each
/// varied value's token replaced, printed with 9 significant digits (enough
/// to read back the same float); every other byte is the original's. Ends
/// with RunEnd (status 2) when a varied value is not written out as a plain
/// number in the deck (a repeat count such as 2*3.0, a null value, a slash),
/// or when the sample gives a value no deck field can hold.
std::string sampleDeckText(const StudyDeck& deck, const StudyInput& study, const SamplingPlan& plan,
                           std::uint64_t sample);

/// Where a place of the base deck lies in the deck of a sample with these
/// values: the same line, the column moved by the rewritten values before it
/// on that line. The base place when the sample's deck cannot be written.
SourcePosition samplePlace(const StudyDeck& deck, const StudyInput& study,
                           std::span<const float> values, SourcePosition where);

}  // namespace fsa
