/*
 * Checks a study's time items against a time input and writes a sample's drawn values into one.
 * timeItemRefusal judges what a variable names, without values; timeSampleRefusal judges the drawn
 * numbers, first each alone, then together on a copy filled by applyTimeSampleValues. A refusal is
 * a text for the user, and an empty one means accepted. The two sample functions index layers and
 * dereference lookups without checking, so the study's variables must have passed timeItemRefusal
 * for the same time input first.
 */
#include "studies/study_time.hpp"

#include <charconv>
#include <cmath>

#include "time/time_file.hpp"

namespace fsa {
namespace {

/// The least cv or ch the time file takes, and the largest c_alpha (a
/// strain in percent per log cycle), as its reader bounds them.
constexpr float kLeastCoefficient = 1e-10f;
constexpr float kLargestCAlpha = 100.0f;

// std::to_chars writes the shortest text that reads back as the same double, at most 24
// characters, so the buffer suffices. It adds no terminating null, hence the string is built from
// the returned end.
std::string valueText(double value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string valueText(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

const DrainInstallation* drainsNamed(const TimeInput& time, const std::string& name) {
  for (const DrainInstallation& drain : time.drains) {
    if (drain.name == name) return &drain;
  }
  return nullptr;
}

// The writable twin, through which applyTimeSampleValues sets a spacing. The pointer leads into
// time.drains, so it must not outlive that container or a change of its size.
DrainInstallation* drainsNamed(TimeInput& time, const std::string& name) {
  for (DrainInstallation& drain : time.drains) {
    if (drain.name == name) return &drain;
  }
  return nullptr;
}

/// The [area.K] table of the time file; null when it times no area K.
template <typename Input>
auto* areaTiming(Input& time, std::int32_t k) {
  // Takes the constness of `time`, so one template serves both the checks and the writer. The
  // table kind is compared as well as the number, since a pile table may carry the same number; of
  // several matches the last is returned.
  decltype(&time.loads.front()) found = nullptr;
  for (auto& load : time.loads) {
    if (load.table == LoadTable::area && load.number == k) found = &load;
  }
  return found;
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
  // Both limits compare with n, the cell's diameter in drain diameters. A cell of 2 around a drain
  // of 0.5 gives n = 4: a smear ratio of 3.9 passes, 4 is refused. The negated comparisons also
  // refuse a NaN.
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
  // The first load with a removal, which the later ones must match exactly. Loads the study does
  // not vary count too, so varying one of two surcharges is refused wherever their times differ.
  const LoadTiming* first = nullptr;
  for (const LoadTiming& load : time.loads) {
    if (!load.removed) continue;
    const std::string table = std::string(load.table == LoadTable::area ? "[area." : "[pile.") +
                              std::to_string(load.number) + "]";
    // A load without its own duration ramps over the construction time, so varying that can
    // invalidate a removal. With start 10 and construction time 30 the ramp ends at 40: removal at
    // 40 is refused, at 41 accepted.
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
      // Entries count from 1, the vector from 0: with 3 layers, entry 3 reads layers[2] and entry
      // 4 is refused here, before the index is formed. An entry below 1 is not caught.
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
        if (time.drains.empty()) {
          return "the time file has no drains: ch is the coefficient of radial flow to drains";
        }
        // Presence is judged by the line where the key was read, 0 meaning not written, rather
        // than by the value held.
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
      // Must come before the tests below, which dereference the pointer.
      if (load == nullptr) {
        return "area " + std::to_string(n) + " is not timed in the time file: it has no " +
               areaTable(n) + " table";
      }
      if (variable.timeField == TimeField::start && load->startAt.line == 0) {
        return areaTable(n) + " gives no start: write it in the time file to vary it";
      }
      if (variable.timeField == TimeField::removed && !load->removed) {
        return areaTable(n) + " is not a surcharge: it gives no removed time to vary";
      }
      return "";
    }
  }
  return "";
}

std::string timeSampleRefusal(const TimeInput& time, const StudyInput& study,
                              std::span<const float> values) {
  // Set once a start, removal or construction time is varied; only then can a sample upset the
  // removal rule.
  bool loadsMove = false;
  for (std::size_t v = 0; v < study.variables.size(); ++v) {
    const StudyVariable& variable = study.variables[v];
    const float x = values[v];
    if (!variable.isTimeItem()) continue;
    const std::string item = variable.item + ": ";
    // Tested before the ranges, because an infinite value would pass every check that has only a
    // lower bound.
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
  // Works on a copy, leaving the caller's base input unchanged for the next sample.
  applyTimeSampleValues(sample, study, values);
  for (std::size_t v = 0; v < study.variables.size(); ++v) {
    const StudyVariable& variable = study.variables[v];
    if (variable.timeField != TimeField::spacing) continue;
    // Reads the spacing back from the filled copy, so when two variables name one installation,
    // the value that won is the one judged.
    const std::string refusal = drainCellRefusal(*drainsNamed(sample, variable.drains));
    if (!refusal.empty()) return variable.item + ": " + refusal;
  }
  if (loadsMove) return removalRefusal(sample);
  return "";
}

void applyTimeSampleValues(TimeInput& time, const StudyInput& study,
                           std::span<const float> values) {
  for (std::size_t v = 0; v < study.variables.size(); ++v) {
    const StudyVariable& variable = study.variables[v];
    const float x = values[v];
    // Formed for every item but used only by the layer cases; for an entry of 0 it wraps to a huge
    // index, which the other cases never touch.
    const auto layer = static_cast<std::size_t>(variable.entry - 1);
    switch (variable.timeField) {
      case TimeField::none:
        break;
      case TimeField::cv:
        time.layers[layer].cv = x;
        break;
      case TimeField::ch:
        time.layers[layer].ch = x;
        break;
      case TimeField::cAlpha:
        time.layers[layer].cAlpha = x;
        break;
      case TimeField::spacing:
        drainsNamed(time, variable.drains)->spacing = x;
        break;
      case TimeField::constructionTime:
        time.constructionTime = x;
        break;
      case TimeField::start:
        areaTiming(time, variable.entry)->start = x;
        break;
      case TimeField::removed:
        // Assigning also gives a removal to a load that had none, making it a surcharge;
        // timeItemRefusal keeps such loads out.
        areaTiming(time, variable.entry)->removed = x;
        break;
    }
  }
}

}  // namespace fsa
