/// \brief What a fit writes: the console table, STEM-fit.json, STEM-fit.csv,
/// and the fitted time file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "deck_items/deck_items.hpp"
#include "fit/asaoka.hpp"
#include "fit/fit_input.hpp"
#include "fit/least_squares.hpp"
#include "fit/predictions.hpp"
#include "model/problem_data.hpp"
#include "studies/study_input.hpp"

namespace fsa {

/// One plate: its readings, the fit at the last of them, the model's final,
/// and Asaoka's construction on its readings (at or after `from`).
struct PlateSummary {
  std::int32_t position = 0;  ///< 1..NP
  std::int32_t point = 0;     ///< its number in the deck
  std::size_t readings = 0;
  float lastTime = 0.0f;
  float lastReading = 0.0f;
  float fittedNow = 0.0f;     ///< the fit at the last reading's time
  float finalPrimary = 0.0f;  ///< the fitted model's final primary settlement (permanent loads)
  /// The final the plate heads for now: of every load while a surcharge is
  /// still on, else finalPrimary.
  float finalNow = 0.0f;
  double degreeNow = 0.0;  ///< the primary settlement now over finalNow; NaN when 0
  double rate = 0.0;       ///< between the last two readings, per unit of time; NaN for one
  double toCome = 0.0;     ///< finalNow less the primary settlement now
  AsaokaResult asaoka;
};

std::vector<PlateSummary> plateSummaries(const ProblemData& data, const FitInput& fit,
                                         std::span<const Reading> readings,
                                         const FitResult& result);

/// The fitted values with their standard errors and intervals, then one line
/// per plate.
std::string fitTable(const ProblemData& data, const FitResult& result,
                     std::span<const PlateSummary> plates);

std::string fitJson(const ProblemData& data, const FitInput& fit, std::span<const Reading> readings,
                    const FitResult& result, std::span<const PlateSummary> plates,
                    const Predictions& predictions);

/// Every reading with the fitted settlement and the residual (kind
/// "reading"), then each plate's predictions with their percentiles (kind
/// "prediction").
std::string fitCsv(const ProblemData& data, std::span<const Reading> readings,
                   const FitResult& result, const Predictions& predictions);

/// The time file `text` with its times (the `times` key, put first in the
/// file where it has none) replaced by `times`, and each time item of
/// `timeValues` by its value, as the shortest
/// text that reads back as the same float; every other byte its own. A key
/// the file lacks is written below its table's header, or in a new table at
/// the end.
std::string fittedTimeFileText(std::string_view text, const std::string& fileName,
                               std::span<const float> times, std::span<const ItemValue> timeValues);

}  // namespace fsa
