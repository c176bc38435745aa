/// \brief The settlement a set of fitted values gives at the readings'
/// times: the deck with the values written in, through the time code.
///
/// Each evaluation is what a normal `--time` run of the deck and time file
/// with those values gives, bit for bit: the values are rounded once to the
/// floats the deck and time file hold, put in as the readers put them, and
/// everything derived from them (overburden, initial strains, stresses where
/// a load varies, settlements) is computed by the run's own steps.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "deck_items/deck_items.hpp"
#include "fit/fit_input.hpp"
#include "model/problem_data.hpp"
#include "time/time_input.hpp"
#include "time/time_settlement.hpp"

namespace fsa {

/// The deck's and time file's own value of each parameter: where the fit
/// starts, and what the unfitted prediction takes. A `*` item takes its
/// first entry's value.
std::vector<float> startValues(const ProblemData& data, const TimeInput& time,
                               std::span<const FitParameter> parameters);

/// Whether the fit works on the logarithm of the parameter (a value that is
/// above 0 by its nature: a strain factor, a unit weight, a coefficient).
bool fittedInLogSpace(const StudyVariable& variable);

/// The distinct times of the readings, ascending.
std::vector<float> readingTimes(std::span<const Reading> readings);

/// One evaluation at a time: it keeps its own copy of the problem data,
/// which each evaluation overwrites.
class FitModel {
 public:
  FitModel(const ProblemData& base, const TimeInput& time, std::span<const FitParameter> parameters,
           std::vector<float> times);
  ~FitModel();
  FitModel(const FitModel&) = delete;
  FitModel& operator=(const FitModel&) = delete;

  /// The settlement of every point at every one of `times` with these
  /// values; none (and why in `refusal`) when the deck cannot hold them or
  /// the time code refuses them. `listedTimesOnly`: without the dense curve,
  /// t50 and t90 (TimeInput::listedTimesOnly).
  std::optional<TimeSettlement> evaluate(std::span<const float> values, std::string* refusal,
                                         bool listedTimesOnly = false);

  /// The value of each deck item of the fit, item by item (for the deck
  /// items' writer).
  std::vector<ItemValue> deckValues(std::span<const float> values) const;

  /// The value of each time item of the fit, as deckValues.
  std::vector<ItemValue> timeValues(std::span<const float> values) const;

  /// The time input with these values in, and the model's times.
  TimeInput timeInput(std::span<const float> values) const;

  const std::vector<float>& times() const { return times_; }

  /// The problem data of the latest evaluation (its settlements are those
  /// of the values last evaluated).
  const ProblemData& data() const { return *data_; }

 private:
  const ProblemData& base_;
  const TimeInput& time_;
  std::span<const FitParameter> parameters_;
  std::vector<float> times_;
  std::unique_ptr<ProblemData> data_;
  std::vector<int32_t> layerOf_;
  bool loads_ = false;
  bool soil_ = false;
};

/// The settlement of each reading's point at its time in `history` (whose
/// times are readingTimes of the same readings).
std::vector<float> settlementAtReadings(const ProblemData& data, const TimeSettlement& history,
                                        std::span<const Reading> readings);

}  // namespace fsa
