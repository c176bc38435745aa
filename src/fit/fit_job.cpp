/*
 * Carries a fit from its files to its results. prepareFit loads the fit file, the deck, the time
 * file and the readings in that order, checks each against what came before, and gathers them in a
 * FitJob. runFit fits that job and returns a FitRun, and the remaining functions derive plate
 * summaries, predictions and the fitted deck and time file texts from the two. Input that cannot
 * be used ends the run at the place where it is named.
 */
#include "fit/fit_job.hpp"

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <utility>

#include "fit/asaoka.hpp"
#include "fit/fit_file.hpp"
#include "fit/fit_model.hpp"
#include "records/run_end.hpp"
#include "records/text_file.hpp"
#include "records/toml_reader.hpp"
#include "studies/study_file.hpp"
#include "studies/study_time.hpp"
#include "time/time_file.hpp"
#include "time/time_settlement.hpp"

namespace fsa {

// Refuses what asaoka() would answer with an empty result, so that the user learns which point is
// at fault and which interval would do. Without a given interval there is nothing to check.
void checkAsaokaInterval(const FitInput& fit, std::span<const Reading> readings) {
  if (!fit.asaokaInterval) return;
  const double interval = *fit.asaokaInterval;
  // Each point's first and last reading (its times increase).
  std::map<std::int32_t, std::pair<float, float>> spans;
  for (const Reading& reading : readings) {
    // The first reading of a point sets both ends of its span and each later one moves only the
    // second, which is right only because parseReadings has made the times increase.
    const auto [at, added] = spans.try_emplace(reading.point, reading.time, reading.time);
    if (!added) at->second.second = reading.time;
  }
  for (const auto& [point, span] : spans) {
    const double length = static_cast<double>(span.second) - static_cast<double>(span.first);
    // Readings from 0.5 to 20000.5 at an interval of 1 give 20000 intervals, so the run ends and
    // the message proposes 2. A point with one reading has length 0 and passes.
    if (length / interval <= kMostAsaokaIntervals) continue;
    // The shortest interval taken, as a float that reads back to no less.
    auto shortest = static_cast<float>(length / kMostAsaokaIntervals);
    // The cast rounds to the nearest float, which may lie below the limit; the value proposed
    // would then be refused in its turn.
    if (static_cast<double>(shortest) < length / kMostAsaokaIntervals) {
      shortest = std::nextafter(shortest, std::numeric_limits<float>::infinity());
    }
    endRunIn(kExitRefused, fit.fileName, fit.asaokaIntervalAt,
             "asaoka_interval = " + TomlReader::numberText(*fit.asaokaInterval) + " cuts point " +
                 std::to_string(point) + "'s readings (" + TomlReader::numberText(span.first) +
                 " to " + TomlReader::numberText(span.second) + ") into more than " +
                 std::to_string(static_cast<long>(kMostAsaokaIntervals)) +
                 " intervals, the most Asaoka's construction takes: make it " +
                 TomlReader::numberText(shortest) + " or more",
             "asaoka_interval");
  }
}

// When the source brings its own text, that is parsed in place of the file, but fileName still
// serves the messages and the folder that the other names are resolved against.
FitJob prepareFit(const FitSource& source) {
  FitJob job;
  FitInput& fit = job.fit;
  fit = parseFitFile(
      source.text ? *source.text : readTextFile(source.fileName, "a fit file", kTomlLimits),
      source.fileName);
  job.stem = std::filesystem::path(fit.fileName).stem().string();
  // The deck is opened read-only, as a run opens it: a typo creates no file.
  const TextFile deckFile = loadTextFile(fit.deck.path, "a deck", kDeckLimits);
  if (!deckFile.bytes) {
    endRunIn(kExitRefused, fit.fileName, fit.deck.where, deckFile.refusal, "deck");
  }
  job.deck = prepareStudyDeck(*deckFile.bytes, fit.deck.path);
  const ProblemData& data = *job.deck.data;
  // The fit file's reader knows only how an item is written; whether the deck has it can be told
  // only now. Items of the time file get their own check once that file is parsed.
  for (const FitParameter& parameter : fit.parameters) {
    if (std::string why = studyItemRefusal(data, parameter.variable); !why.empty()) {
      endRunIn(kExitRefused, fit.fileName, parameter.variable.where, why, "vary");
    }
  }
  // The time file and the readings are opened as the deck is, and a name that
  // cannot be read is refused at its key with the reason (missing, a folder,
  // a pipe or a device), not waited on.
  TextFile timeFile = loadTextFile(fit.time.path, "a time file", kTomlLimits);
  if (!timeFile.bytes) {
    endRunIn(kExitRefused, fit.fileName, fit.time.where, timeFile.refusal, "time");
  }
  // The text is kept beside the parsed form because fittedTimeText writes the fitted time file
  // from it.
  job.timeText = std::move(*timeFile.bytes);
  job.time = parseTimeFile(job.timeText, fit.time.path);
  checkTimeLayerCount(data, job.time, fit.deck.path);
  for (const FitParameter& parameter : fit.parameters) {
    if (std::string why = timeItemRefusal(job.time, parameter.variable); !why.empty()) {
      endRunIn(kExitRefused, fit.fileName, parameter.variable.where, why, "vary");
    }
  }
  const TextFile readingsFile = loadTextFile(fit.readings.path, "a readings file", kTomlLimits);
  if (!readingsFile.bytes) {
    endRunIn(kExitRefused, fit.fileName, fit.readings.where, readingsFile.refusal, "readings");
  }
  std::vector<std::int32_t> pointNumbers;
  // Entries count from 1 here. The readings name a point by its pointNo, which need not be its
  // place in the table.
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    pointNumbers.push_back(data.points[p].pointNo);
  }
  job.readings = parseReadings(*readingsFile.bytes, fit.readings.path, pointNumbers);
  checkAsaokaInterval(fit, job.readings);
  job.times = readingTimes(job.readings);
  return job;
}

std::vector<float> FitRun::values() const {
  std::vector<float> fitted;
  for (const FittedValue& value : result.values) fitted.push_back(value.value);
  return fitted;
}

// The start values are kept in the run because fitPredictions needs them again.
FitRun runFit(const FitJob& job) {
  const ProblemData& data = *job.deck.data;
  FitModel model(data, job.time, job.fit.parameters, job.times);
  FitRun run;
  run.start = startValues(data, job.time, job.fit.parameters);
  run.result = fitReadings(model, data, job.readings, job.fit.parameters, run.start, job.fit.from,
                           job.fit.fileName);
  return run;
}

std::vector<PlateSummary> fitPlates(const FitJob& job, const FitRun& run) {
  return plateSummaries(*job.deck.data, job.fit, job.readings, run.result);
}

// The times come from the caller and not from fit.predict; the number of samples and the seed are
// the fit file's.
Predictions fitPredictions(const FitJob& job, const FitRun& run, std::span<const float> times) {
  return predictSettlement(*job.deck.data, job.time, job.fit.parameters, job.readings, run.result,
                           run.start, times, job.fit.samples, job.fit.seed);
}

// Ends with kExitDataCondition and not kExitRefused, since the input was accepted and the fit
// itself stands.
void endIfNotPredicted(const FitJob& job, const Predictions& predictions) {
  if (predictions.made()) return;
  endRun(kExitDataCondition, job.fit.fileName +
                                 ": the predictions could not be made: " + predictions.failure +
                                 "; the fitted values stand without them (see their intervals)");
}

std::string fittedDeckText(const FitJob& job, std::span<const float> values) {
  const FitModel model(*job.deck.data, job.time, job.fit.parameters, job.times);
  const std::vector<ItemValue> deck = model.deckValues(values);
  // No fitted value belongs to the deck, as when only time items vary, so its text goes back
  // unchanged.
  if (deck.empty()) return job.deck.deckText;
  // Refused in the words a study's sample deck is refused in: the fitted
  // deck is the one sample of the fitted values.
  if (std::string why = deckValuesRefusal(*job.deck.data, deck); !why.empty()) {
    endRun(kExitRefused, "sample 1 cannot be written: " + why);
  }
  return deckValuesText(job.deck.deckText, job.deck.deckName, *job.deck.data, deck);
}

// Has no early return like the one in fittedDeckText: the times of the readings go into the call
// as well as the fitted values.
std::string fittedTimeText(const FitJob& job, std::span<const float> values) {
  const FitModel model(*job.deck.data, job.time, job.fit.parameters, job.times);
  return fittedTimeFileText(job.timeText, job.fit.time.path, job.times, model.timeValues(values));
}

}  // namespace fsa
