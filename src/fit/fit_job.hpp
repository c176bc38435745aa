/// \brief A fit made ready to run, and run: the fit file, its deck's base
/// run, its time file and the readings read and checked against one
/// another; the fitted values; the plates and predictions made from them;
/// the fitted deck and time file. The command line and the Python module
/// both go through these.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fit/fit_input.hpp"
#include "fit/fit_outputs.hpp"
#include "fit/least_squares.hpp"
#include "fit/predictions.hpp"
#include "studies/study_deck.hpp"
#include "time/time_input.hpp"

namespace fsa {

/// Where a fit comes from: the fit file read from `fileName`, or held in
/// `text` under that name (a fit given as tables rather than a file).
struct FitSource {
  std::string fileName;
  std::optional<std::string> text;
};

/// Everything a fit is made from.
struct FitJob {
  FitInput fit;
  StudyDeck deck;        ///< the deck's base run, with the text it was read from
  std::string timeText;  ///< the time file as read
  TimeInput time;
  std::vector<Reading> readings;
  std::vector<float> times;  ///< the readings' distinct times, ascending
  std::string stem;          ///< the fit file's name without folder or extension
};

/// Reads the fit file, its deck (run in memory as a normal run does), its
/// time file and the readings, in that order, checking every item the fit
/// varies against the deck and the time file and the time file against the
/// deck. A refusal ends with RunEnd (status 2, "FIT:LINE:COL: why (item)");
/// a deck that does not end normally ends with its own run's RunEnd.
FitJob prepareFit(const FitSource& source);

/// Asaoka's series holds a value per interval over each plate's readings:
/// a given asaoka_interval that would cut any point's readings (its first
/// to its last) into more than kMostAsaokaIntervals ends with RunEnd
/// (status 2, "FIT:LINE:COL: ... (asaoka_interval)"), naming the least
/// interval taken. prepareFit checks it once the readings are read.
void checkAsaokaInterval(const FitInput& fit, std::span<const Reading> readings);

/// The fit itself: the start values (the deck's and time file's own) and
/// the least-squares result from them.
struct FitRun {
  std::vector<float> start;
  FitResult result;
  /// The fitted value of each item, in the fit file's order.
  std::vector<float> values() const;
};

/// Fits the deck and time file to the readings; ends as fitReadings does.
FitRun runFit(const FitJob& job);

/// Each plate's summary (Asaoka's construction included) at the fitted
/// values.
std::vector<PlateSummary> fitPlates(const FitJob& job, const FitRun& run);

/// The settlement each plate's point is predicted to take at `times`, with
/// the percentiles of the fit file's samples.
Predictions fitPredictions(const FitJob& job, const FitRun& run, std::span<const float> times);

/// Ends the fit as a data condition (status 1) when its predictions could
/// not be made: the fitted values stand, but not one sample of them ran
/// through the time code, so there is nothing to say about the plates'
/// future. Whoever writes the fit's files writes them first, without the
/// predictions.
void endIfNotPredicted(const FitJob& job, const Predictions& predictions);

/// The fitted deck: the deck's text with each deck item's value replaced
/// by its fitted one (the deck's own text when the fit varies no deck item).
std::string fittedDeckText(const FitJob& job, std::span<const float> values);

/// The fitted time file: the time file's text with the readings' times and
/// each time item's fitted value.
std::string fittedTimeText(const FitJob& job, std::span<const float> values);

}  // namespace fsa
