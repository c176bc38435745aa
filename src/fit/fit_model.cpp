/*
 * Turns a set of fitted values into settlements: evaluate splits the values into deck items and
 * time items, asks for a refusal of each, writes them into the model's own problem data and runs
 * the steps they affect before the time code. startValues gives the values a fit begins from, and
 * settlementAtReadings picks out of the resulting history the one number that answers each
 * reading. Values stand in the order of the fit's parameters throughout, one for each.
 */
#include "fit/fit_model.hpp"

#include <tbb/task_arena.h>

#include <algorithm>

#include "engine/settlement_engine.hpp"
#include "input/sublayers.hpp"
#include "records/run_end.hpp"
#include "soil/soil_state.hpp"
#include "studies/study_deck.hpp"
#include "studies/study_time.hpp"

namespace fsa {

namespace {

bool isDeckItem(const StudyVariable& variable) {
  return !variable.isTimeItem();
}

/// The time file's own value of a time item.
float timeValue(const TimeInput& time, const StudyVariable& variable) {
  // Entries count from 1 and the layers from 0, so entry 3 reads index 2; an entry below 1 takes
  // the first layer.
  const auto layer = static_cast<std::size_t>(std::max(variable.entry, 1) - 1);
  switch (variable.timeField) {
    case TimeField::cv:
      return layer < time.layers.size() ? time.layers[layer].cv : 0.0f;
    case TimeField::ch:
      // A layer without its own ch takes its cv.
      return layer < time.layers.size() ? time.layers[layer].ch.value_or(time.layers[layer].cv)
                                        : 0.0f;
    case TimeField::cAlpha:
      return layer < time.layers.size() ? time.layers[layer].cAlpha : 0.0f;
    case TimeField::spacing:
      for (const DrainInstallation& drain : time.drains) {
        if (drain.name == variable.drains) return drain.spacing;
      }
      return 0.0f;
    case TimeField::constructionTime:
      return time.constructionTime;
    case TimeField::start:
    case TimeField::removed:
      for (const LoadTiming& load : time.loads) {
        // Only timings of the area table are compared, since another table may use the same
        // number.
        if (load.table != LoadTable::area || load.number != variable.entry) continue;
        return variable.timeField == TimeField::start ? load.start : load.removed.value_or(0.0f);
      }
      return 0.0f;
    case TimeField::none:
      break;
  }
  return 0.0f;
}

}  // namespace

// The start and removal times of a load stay linear: they can be 0, which has no logarithm.
bool fittedInLogSpace(const StudyVariable& variable) {
  switch (variable.timeField) {
    case TimeField::none:
      return variable.field == StudyField::strainFactor || variable.field == StudyField::unitWeight;
    case TimeField::cv:
    case TimeField::ch:
    case TimeField::cAlpha:
    case TimeField::spacing:
    case TimeField::constructionTime:
      return true;
    case TimeField::start:
    case TimeField::removed:
      return false;
  }
  return false;
}

std::vector<float> startValues(const ProblemData& data, const TimeInput& time,
                               std::span<const FitParameter> parameters) {
  std::vector<float> values;
  for (const FitParameter& parameter : parameters) {
    const StudyVariable& variable = parameter.variable;
    if (variable.isTimeItem()) {
      values.push_back(timeValue(time, variable));
      continue;
    }
    // An item for every entry is read from entry 1, as the deck's rows count from 1.
    const int32_t n = variable.entry == kEveryEntry ? 1 : variable.entry;
    switch (variable.field) {
      case StudyField::strainFactor:
        values.push_back(1.0f);
        break;
      case StudyField::unitWeight:
        values.push_back(data.entered.layerUnitWeight[n]);
        break;
      case StudyField::loading:
        // Pile rows follow the areas in one array: with 4 areas, pile 2 is areas[6].
        values.push_back(
            data.areas[variable.table == StudyTable::pile ? data.control.areaCount + n : n]
                .loading);
        break;
      default:
        values.push_back(0.0f);
        break;
    }
  }
  return values;
}

// Sorting comes first because unique drops only neighbours that are equal: 30, 10, 30 becomes 10,
// 30.
std::vector<float> readingTimes(std::span<const Reading> readings) {
  std::vector<float> times;
  for (const Reading& reading : readings) times.push_back(reading.time);
  std::sort(times.begin(), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

// The base, the time input and the parameters are held by reference, so they must outlive the
// model; only the problem data is copied. The two flags set here tell evaluate which derived steps
// the varied items call for.
FitModel::FitModel(const ProblemData& base, const TimeInput& time,
                   std::span<const FitParameter> parameters, std::vector<float> times)
    : base_(base),
      time_(time),
      parameters_(parameters),
      times_(std::move(times)),
      data_(std::make_unique<ProblemData>(base)),
      layerOf_(sublayerLayers(base)) {
  for (const FitParameter& parameter : parameters_) {
    if (!isDeckItem(parameter.variable)) continue;
    if (parameter.variable.field == StudyField::loading) loads_ = true;
    if (parameter.variable.field == StudyField::unitWeight ||
        parameter.variable.field == StudyField::strainFactor) {
      soil_ = true;
    }
  }
}

FitModel::~FitModel() = default;

// Each item points into the fit's parameters, so the list is good only as long as they are.
std::vector<ItemValue> FitModel::deckValues(std::span<const float> values) const {
  std::vector<ItemValue> items;
  for (std::size_t j = 0; j < parameters_.size(); ++j) {
    if (isDeckItem(parameters_[j].variable)) items.push_back({&parameters_[j].variable, values[j]});
  }
  return items;
}

std::vector<ItemValue> FitModel::timeValues(std::span<const float> values) const {
  std::vector<ItemValue> items;
  for (std::size_t j = 0; j < parameters_.size(); ++j) {
    if (!isDeckItem(parameters_[j].variable))
      items.push_back({&parameters_[j].variable, values[j]});
  }
  return items;
}

// Works on a copy, so the time file's own values are there again for the next evaluation. The
// model's times replace those of the file.
TimeInput FitModel::timeInput(std::span<const float> values) const {
  TimeInput input = time_;
  writeTimeValues(input, timeValues(values));
  input.times = times_;
  return input;
}

std::optional<TimeSettlement> FitModel::evaluate(std::span<const float> values,
                                                 std::string* refusal, bool listedTimesOnly) {
  const std::vector<ItemValue> deck = deckValues(values);
  ProblemData& data = *data_;
  // Both refusals are asked for before anything is written, so a refused set leaves the data of
  // the evaluation before it in place.
  if (std::string why = deckValuesRefusal(data, deck); !why.empty()) {
    if (refusal != nullptr) *refusal = why;
    return std::nullopt;
  }
  if (std::string why = timeValuesRefusal(time_, timeValues(values)); !why.empty()) {
    if (refusal != nullptr) *refusal = why;
    return std::nullopt;
  }
  // The stress loop and the time code spread over the arena. Isolated, a
  // thread that waits for them cannot take up another evaluation meanwhile:
  // evaluations spread over the same threads (the predictions' samples)
  // each keep one model per thread, and the other evaluation would write
  // this model's data while this one still reads it.
  std::optional<TimeSettlement> history;
  tbb::this_task_arena::isolate([&] {
    writeDeckValues(data, base_.entered, deck);
    if (soil_) {
      // Each sublayer holds its own unit weight, which has to follow its layer's before the soil
      // state is computed from it.
      for (int32_t s = 1; s <= data.sublayerCount; ++s) {
        data.sublayers[s].unitWeight =
            data.layers[layerOf_[static_cast<std::size_t>(s)]].unitWeight;
      }
      computeSoilState(data);
    }
    if (loads_) computeDeckStress(data);
    computeDeckSettlement(data);
    // A refusal by the time code becomes an empty result with its message, but by then the data
    // already holds the new values.
    try {
      TimeInput input = timeInput(values);
      input.listedTimesOnly = listedTimesOnly;
      history.emplace(timeSettlement(data, input));
    } catch (const RunEnd& end) {
      if (refusal != nullptr) *refusal = end.message;
    }
  });
  return history;
}

// Every reading's time must be in the history and its point in the deck, as neither search has a
// fallback.
std::vector<float> settlementAtReadings(const ProblemData& data, const TimeSettlement& history,
                                        std::span<const Reading> readings) {
  std::vector<float> settlement;
  settlement.reserve(readings.size());
  for (const Reading& reading : readings) {
    const auto at = std::lower_bound(history.times.begin(), history.times.end(), reading.time);
    const auto k = static_cast<std::size_t>(at - history.times.begin());
    int32_t p = 1;
    while (p <= data.control.pointCount && data.points[p].pointNo != reading.point) ++p;
    // Deck points count from 1 and the history's from 0: the point at position 3 is points[2].
    settlement.push_back(history.points[static_cast<std::size_t>(p - 1)].settlement[k]);
  }
  return settlement;
}

}  // namespace fsa
