/*
 * Decides whether a study's time items and the values drawn for them fit the time file, and puts
 * those values into the parsed input or into the file's text. attachStudyTime comes first: it
 * fills the deck's parsed input and keeps the text it came from, on which the other steps rely.
 * Refusals travel as text, where an empty string means accepted, so callers test for emptiness.
 * Values are checked one by one, then together on a copy of the input, and sampleTimeText runs the
 * same checks before it edits a byte.
 */
#include "studies/study_time.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "records/run_end.hpp"
#include "studies/study_file.hpp"
#include "time/time_file.hpp"
#include "time/time_settlement.hpp"

namespace fsa {
namespace {

/// The least cv or ch the time file takes, and the largest c_alpha (a
/// strain in percent per log cycle), as its reader bounds them.
constexpr float kLeastCoefficient = 1e-10f;
constexpr float kLargestCAlpha = 100.0f;

std::string valueText(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// Kept apart from the double overload because to_chars writes the shortest digits that read back
// to the same type: 0.1f prints as 0.1 here, but widened to double it would print as
// 0.10000000149011612.
std::string valueText(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string layerTable(std::int32_t n) {
  return "[layer." + std::to_string(n) + "]";
}

std::string areaTable(std::int32_t k) {
  return "[area." + std::to_string(k) + "]";
}

/// A drain installation whose spacing leaves no soil around its drains, or
/// its smeared zone outside the unit cell, as the time file's reader says.
std::string drainCellRefusal(const DrainInstallation& drain) {
  // Works on the ratio n of the unit cell's diameter to the drain's. A cell of 1.2 around a drain
  // of 0.1 gives n = 12, so a smear ratio of 11 passes and one of 12 is refused. Both tests are
  // written negated so that a NaN is refused too.
  const double unitCell = unitCellDiameter(drain);
  const double n = unitCell / drain.diameter;
  if (!(n > 1.0)) {
    return "the drains fill their unit cell: its diameter " +
           valueText(static_cast<float>(unitCell)) + " (from the spacing " +
           valueText(drain.spacing) + ") is not above the drain's " +
           valueText(static_cast<float>(drain.diameter));
  }
  if (!(static_cast<double>(drain.smearRatio) < n)) {
    return "the smeared zone (smear_ratio " + valueText(drain.smearRatio) +
           ") must lie within the unit cell, whose diameter at the spacing " +
           valueText(drain.spacing) + " is " + valueText(static_cast<float>(n)) +
           " times the drain's";
  }
  return "";
}

/// A surcharge comes off once, every temporary load at one time, after its
/// own ramp has ended: the time file's rule, over the sample's values.
std::string removalRefusal(const TimeInput& time) {
  // The first load with a removal time sets the one the later loads must match. With 180 in one
  // table and 200 in a later one, the refusal names the later table and quotes both times.
  const LoadTiming* first = nullptr;
  for (const LoadTiming& load : time.loads) {
    if (!load.removed) continue;
    const std::string table = std::string(load.table == LoadTable::area ? "[area." : "[pile.") +
                              std::to_string(load.number) + "]";
    // A load without its own duration ramps over the construction time, so varying that one value
    // can move the end of several ramps. With start 30 and construction time 60 the ramp ends at
    // 90: removal at 90 is refused, at 91 accepted. The sum is taken in double to avoid a float
    // rounding at the boundary.
    const double end = static_cast<double>(load.start) +
                       static_cast<double>(load.duration.value_or(time.constructionTime));
    if (first != nullptr && *load.removed != *first->removed) {
      return "a time file takes one removal time: removed = " + valueText(*load.removed) + " in " +
             table + ", but " + valueText(*first->removed) + " in an earlier table";
    }
    if (!(static_cast<double>(*load.removed) > end)) {
      return "removed must be later than the end of the load's own ramp (start + duration = " +
             valueText(end) + "), not " + valueText(*load.removed) + " in " + table;
    }
    if (first == nullptr) first = &load;
  }
  return "";
}

/// Where the value a time item varies is written in the time file.
SourcePosition timeValuePlace(const TimeInput& time, const StudyVariable& variable) {
  // Entries count from 1. The index has a meaning only in the three layer cases; for an area item
  // the entry is the area's number, and the cases below use it as such.
  const auto layer = static_cast<std::size_t>(variable.entry - 1);
  switch (variable.timeField) {
    case TimeField::none:
      break;
    case TimeField::cv:
      return time.layers[layer].cvAt;
    case TimeField::ch:
      return time.layers[layer].chAt;
    case TimeField::cAlpha:
      return time.layers[layer].cAlphaAt;
    case TimeField::spacing:
      // The lookup is dereferenced unchecked, here and for the areas below, so the variable must
      // be one for which timeItemRefusal gives an empty text.
      return drainsNamed(time, variable.drains)->spacingAt;
    case TimeField::constructionTime:
      return time.constructionTimeAt;
    case TimeField::start:
      return areaTiming(time, variable.entry)->startAt;
    case TimeField::removed:
      return areaTiming(time, variable.entry)->removedAt;
  }
  return {};
}

/// The length of the TOML value written at byte `begin`: a number runs to
/// the whitespace, comma, bracket or comment after it.
std::size_t tokenLength(const std::string& text, std::size_t begin) {
  // The end of the text also ends the token. From the 2 in "cv = 2.5e-3 # clay" the length is 6.
  std::size_t end = begin;
  while (end < text.size() &&
         std::string_view(" \t\r\n,]}#").find(text[end]) == std::string_view::npos) {
    ++end;
  }
  return end - begin;
}

}  // namespace

std::string timeItemRefusal(const TimeInput& time, const StudyVariable& variable) {
  const std::int32_t n = variable.entry;
  switch (variable.timeField) {
    case TimeField::none:
      return "";
    case TimeField::cv:
    case TimeField::ch:
    case TimeField::cAlpha: {
      const auto count = static_cast<std::int32_t>(time.layers.size());
      if (n > count) {
        return "layer " + std::to_string(n) + " is not in the time file (it has " +
               std::to_string(count) + (count == 1 ? " [layer.N] table)" : " [layer.N] tables)");
      }
      const LayerTiming& layer = time.layers[static_cast<std::size_t>(n - 1)];
      if (layer.freeDraining) {
        return "layer " + std::to_string(n) +
               " drains freely in the time file: it has no cv, ch or c_alpha to vary";
      }
      if (variable.timeField == TimeField::ch) {
        // Tested before the missing ch, so that a file without drains is not answered with advice
        // to write a ch.
        if (time.drains.empty()) {
          return "the time file has no drains: ch is the coefficient of radial flow to drains";
        }
        if (layer.chAt.line == 0) {
          return layerTable(n) +
                 " gives no ch (its radial flow takes its cv): write ch in the time file to vary "
                 "it";
        }
      }
      if (variable.timeField == TimeField::cAlpha && layer.cAlphaAt.line == 0) {
        return layerTable(n) + " gives no c_alpha" +
               (layer.cAlphaOverCc > 0.0f ? " (it gives c_alpha_over_cc)" : "") +
               ": write c_alpha in the time file to vary it";
      }
      return "";
    }
    case TimeField::spacing: {
      if (drainsNamed(time, variable.drains) != nullptr) return "";
      std::string names;
      for (const DrainInstallation& drain : time.drains) {
        names += (names.empty() ? "" : ", ") + std::string("[drains.") + drain.name + "]";
      }
      return "the time file has no [drains." + variable.drains + "] (" +
             (names.empty() ? "it has no drains" : "it has " + names) + ")";
    }
    case TimeField::constructionTime:
      if (time.constructionTimeAt.line == 0) {
        return "the time file gives no [loading] construction_time: write it there to vary it";
      }
      return "";
    case TimeField::start:
    case TimeField::removed: {
      const LoadTiming* load = areaTiming(time, n);
      if (load == nullptr) {
        return "area " + std::to_string(n) + " is not timed in the time file: it has no " +
               areaTable(n) + " table";
      }
      if (variable.timeField == TimeField::start && load->startAt.line == 0) {
        return areaTable(n) + " gives no start: write it in the time file to vary it";
      }
      // Asks the optional itself, not a source line: the load has a removal time only when this is
      // set.
      if (variable.timeField == TimeField::removed && !load->removed) {
        return areaTable(n) + " is not a surcharge: it gives no removed time to vary";
      }
      return "";
    }
  }
  return "";
}

std::string timeValuesRefusal(const TimeInput& time, std::span<const ItemValue> values) {
  bool loadsMove = false;
  for (const ItemValue& value : values) {
    const DeckItem& variable = *value.item;
    const float x = value.value;
    if (!variable.isTimeItem()) continue;
    const std::string item = variable.item + ": ";
    // A draw too large for a float arrives here as infinity. This test comes before the ranges
    // because some of them, such as spacing above 0, would let infinity through.
    if (!std::isfinite(x)) {
      return "the value drawn for " + variable.item + " is beyond single precision";
    }
    switch (variable.timeField) {
      case TimeField::none:
        break;
      case TimeField::cv:
      case TimeField::ch:
        if (!(x >= kLeastCoefficient)) {
          return item + (variable.timeField == TimeField::cv ? "cv" : "ch") +
                 " must be at least 1e-10, not " + valueText(x);
        }
        break;
      case TimeField::cAlpha:
        if (!(x >= 0.0f && x <= kLargestCAlpha)) {
          return item + "c_alpha must be a strain in percent from 0 to 100, not " + valueText(x);
        }
        break;
      case TimeField::spacing:
        if (!(x > 0.0f)) return item + "spacing must be above 0, not " + valueText(x);
        break;
      case TimeField::constructionTime:
      case TimeField::start:
        if (!(x >= 0.0f)) {
          return item + (variable.timeField == TimeField::start ? "start" : "construction_time") +
                 " must be 0 or more, not " + valueText(x);
        }
        // A later start or a longer construction time can carry a ramp past a removal time that is
        // itself not varied: with removal at 100 and start 0, a construction time of 120 taken as
        // the duration breaks the rule. So these items call for the removal check as well.
        loadsMove = true;
        break;
      case TimeField::removed:
        if (!(x > 0.0f)) return item + "removed must be above 0, not " + valueText(x);
        loadsMove = true;
        break;
    }
  }
  // The rules between values: a drain's unit cell, the one removal time.
  TimeInput sample = time;
  // All values go in before any rule between them is tested. Two areas whose removal times move
  // together from 100 to 150 would otherwise be refused halfway, with one at 150 and the other
  // still at 100.
  writeTimeValues(sample, values);
  for (const ItemValue& value : values) {
    const DeckItem& variable = *value.item;
    if (variable.timeField != TimeField::spacing) continue;
    const std::string refusal = drainCellRefusal(*drainsNamed(sample, variable.drains));
    if (!refusal.empty()) return variable.item + ": " + refusal;
  }
  // Skipped when no load value varies, since the removal rule then depends on nothing the sample
  // changed.
  if (loadsMove) return removalRefusal(sample);
  return "";
}

std::string timeSampleRefusal(const TimeInput& time, const StudyInput& study,
                              std::span<const float> values) {
  return timeValuesRefusal(time, sampleItemValues(study, values));
}

std::string sampleTimeText(const StudyDeck& deck, const StudyInput& study, const SamplingPlan& plan,
                           std::uint64_t sample) {
  const TimeInput& time = *deck.time;
  std::vector<float> values(study.variables.size());
  for (std::size_t v = 0; v < values.size(); ++v) values[v] = sampleValue(study, plan, v, sample);
  const std::string refusal = timeSampleRefusal(time, study, values);
  if (!refusal.empty()) {
    endRun(kExitRefused, "sample " + std::to_string(sample) + " cannot be written: " + refusal);
  }
  // By place in the file; a later variable naming the same value wins.
  std::map<std::pair<int32_t, int32_t>, float> edits;
  for (std::size_t v = 0; v < values.size(); ++v) {
    if (!study.variables[v].isTimeItem()) continue;
    const SourcePosition at = timeValuePlace(time, study.variables[v]);
    // The key is line, then column, so the map also sorts the edits into file order, whatever the
    // order of the variables. The copying loop below needs that, as it only moves forward.
    edits[{at.line, at.column}] = values[v];
  }
  std::vector<std::size_t> starts{0, 0};
  const std::string& original = deck.timeText;
  for (std::size_t i = 0; i < original.size(); ++i) {
    if (original[i] == '\n') starts.push_back(i + 1);
  }
  std::string text;
  // Only a size hint: the longest number "%.9g" gives for a float, such as -1.23456789e-38, has 15
  // characters.
  text.reserve(original.size() + 16 * edits.size());
  std::size_t copied = 0;
  for (const auto& [place, value] : edits) {
    const std::size_t begin =
        starts[static_cast<std::size_t>(place.first)] + static_cast<std::size_t>(place.second) - 1;
    // Copies what lies between the previous token and this one. Offsets refer to the original text
    // throughout, so a replacement of another length does not shift the later ones.
    text.append(original, copied, begin - copied);
    char number[32];
    // Nine significant digits are enough for any float to be read back as the same float.
    std::snprintf(number, sizeof number, "%.9g", static_cast<double>(value));
    text += number;
    copied = begin + tokenLength(original, begin);
  }
  // The rest after the last token, or the whole text when no time item varies.
  text.append(original, copied, std::string::npos);
  return text;
}

std::vector<TimeQuantity> studyTimeQuantities(const StudyInput& study, const TimeInput& time) {
  // The 0.0f is a filler for kinds that carry no time of their own.
  std::vector<TimeQuantity> quantities{{TimeQuantityKind::t50, 0.0f},
                                       {TimeQuantityKind::t90, 0.0f}};
  for (const float at : study.atTimes) quantities.push_back({TimeQuantityKind::settlementAt, at});
  for (const LoadTiming& load : time.loads) {
    if (!load.removed) continue;
    quantities.push_back({TimeQuantityKind::removalTime, 0.0f});
    // One entry is enough however many loads come off, as they share one removal time. Two
    // at_times and two surcharges give 2 + 2 + 1 = 5 quantities.
    break;
  }
  return quantities;
}

void applyTimeSampleValues(TimeInput& time, const StudyInput& study,
                           std::span<const float> values) {
  writeTimeValues(time, sampleItemValues(study, values));
}

void attachStudyTime(StudyDeck& deck, const StudyInput& study, const std::string& timeText) {
  deck.time.emplace(parseTimeFile(timeText, study.timePath));
  // The positions recorded in the parsed input point into this very text, so the two must be
  // replaced together.
  deck.timeText = timeText;
  deck.timeName = study.timePath;
  checkTimeLayerCount(*deck.data, *deck.time, study.deckPath);
  static_cast<void>(timeSettlement(*deck.data, *deck.time));
}

std::string studyVariableRefusal(const StudyDeck& deck, const StudyVariable& variable) {
  std::string why = studyItemRefusal(*deck.data, variable);
  // Needs no test for the kind of item, because timeItemRefusal gives an empty text for a deck
  // item. A refusal from the deck takes precedence.
  if (why.empty() && deck.time) why = timeItemRefusal(*deck.time, variable);
  return why;
}

}  // namespace fsa
