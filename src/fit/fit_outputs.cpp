/*
 * Turns a finished fit into what the user gets. plateSummaries condenses the readings and the
 * fitted history into one record per plate, which fitTable prints for the console and fitJson
 * writes with the predictions; fitCsv works from the readings and predictions directly, and
 * fittedTimeFileText edits the time file's text in place. Fitted values and counted flags share
 * the readings' index, while the history's points follow the deck's points shifted by one. A value
 * that is not defined travels as NaN or infinity and becomes "-", null or an empty cell only on
 * output.
 */
#include "fit/fit_outputs.hpp"

#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "exports/export_units.hpp"
#include "exports/json_values.hpp"
#include "records/run_end.hpp"

namespace fsa {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

/// A float as the json number that prints as the float's own shortest text.
DoubleJson floatNumber(float value) {
  if (!std::isfinite(value)) return nullptr;
  // Going through the text keeps the digits short: 0.1f widened directly would print as
  // 0.10000000149011612, while its text read back as a double prints as 0.1.
  return std::stod(floatText(value));
}

/// A double, or null where it is not defined (NaN).
DoubleJson number(double value) {
  if (!std::isfinite(value)) return nullptr;
  return value;
}

DoubleJson optionalNumber(const std::optional<double>& value) {
  return value ? number(*value) : DoubleJson(nullptr);
}

/// A CSV cell of a number, empty where it has no value (a percentile no
/// sample gave): a spreadsheet reads an empty cell as missing, "NaN" as text.
std::string floatCell(float value) {
  return std::isfinite(value) ? floatText(value) : std::string();
}

std::string doubleCell(double value) {
  return std::isfinite(value) ? doubleText(value) : std::string();
}

std::string fixed(double value, int decimals) {
  // A dash keeps the column filled where there is no value, such as the rate of a plate with a
  // single reading.
  if (!std::isfinite(value)) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string padded(const std::string& text, std::size_t width) {
  // Text that is already as wide as the column is returned whole, never cut, which is why
  // tableText widens its columns first.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

/// A column of the console's plate table: its heading, the spaces before
/// it, and the width its values are right-aligned in.
struct TableColumn {
  std::string heading;
  std::size_t gap = 0;
  std::size_t width = 0;
};

/// The heading and the rows, each column widened where a value would fill
/// it (a slipped reading of 1e15, a rate of millions), so that every value
/// stays set off from the one before it and under its heading. The first
/// column has nothing before it.
std::string tableText(std::vector<TableColumn> columns,
                      const std::vector<std::vector<std::string>>& rows) {
  for (std::size_t c = 0; c < columns.size(); ++c) {
    std::size_t widest = 0;
    for (const std::vector<std::string>& row : rows) widest = std::max(widest, row[c].size());
    // One more than the widest value leaves a space before it. With a width of 9 and a value of 12
    // characters, 13 are needed, so gap and width both grow by 4; growing them together keeps the
    // heading where it was over the right edge of its values.
    const std::size_t needed = c == 0 ? widest : widest + 1;
    if (needed > columns[c].width) {
      columns[c].gap += needed - columns[c].width;
      columns[c].width = needed;
    }
  }
  std::string text;
  for (const TableColumn& column : columns) text += std::string(column.gap, ' ') + column.heading;
  text += "\n";
  for (const std::vector<std::string>& row : rows) {
    for (std::size_t c = 0; c < columns.size(); ++c) text += padded(row[c], columns[c].width);
    text += "\n";
  }
  return text;
}

}  // namespace

// The readings of a plate must come in ascending time, because the last one found is taken as the
// latest. The result must come from these same readings, and each last reading's time must be
// among the history's times.
std::vector<PlateSummary> plateSummaries(const ProblemData& data, const FitInput& fit,
                                         std::span<const Reading> readings,
                                         const FitResult& result) {
  std::vector<PlateSummary> plates;
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    // Indices rather than copies, since the fitted values and the counted flags are looked up by
    // the same index.
    std::vector<std::size_t> mine;
    for (std::size_t i = 0; i < readings.size(); ++i) {
      if (readings[i].point == data.points[p].pointNo) mine.push_back(i);
    }
    // A plate without readings gets no summary, so an index into the returned list is not a deck
    // position; position carries that.
    if (mine.empty()) continue;
    PlateSummary plate;
    plate.position = p;
    plate.point = data.points[p].pointNo;
    plate.readings = mine.size();
    const Reading& last = readings[mine.back()];
    plate.lastTime = last.time;
    plate.lastReading = last.settlement;
    plate.fittedNow = result.fitted[mine.back()];
    const PointHistory& history = result.history.points[static_cast<std::size_t>(p - 1)];
    // The history has its own list of times, so the index of the last reading has to be found
    // there before the primary settlement can be read.
    const auto at = static_cast<std::size_t>(
        std::lower_bound(result.history.times.begin(), result.history.times.end(), last.time) -
        result.history.times.begin());
    plate.finalPrimary = history.finalPrimary;
    // Under a surcharge still on, the settlement heads for the final of
    // every load (the run's own total); after it comes off, or without
    // one, for the permanent loads' final.
    const bool surchargeOn = result.history.removal && last.time < *result.history.removal;
    plate.finalNow = surchargeOn ? result.totalSettlement[static_cast<std::size_t>(p - 1)]
                                 : history.finalPrimary;
    const double primaryNow = history.primary[at];
    // The degree is a fraction, not a percentage. With 0.30 reached of a final 0.40 it is 0.75 and
    // 0.10 is to come. After a surcharge has come off, the primary settlement can stand above the
    // permanent loads' final: 0.44 against 0.40 gives a degree of 1.1 and -0.04 to come. A final
    // of 0 has no degree.
    plate.degreeNow =
        plate.finalNow != 0.0f ? primaryNow / static_cast<double>(plate.finalNow) : kNaN;
    plate.toCome = static_cast<double>(plate.finalNow) - primaryNow;
    if (mine.size() >= 2) {
      const Reading& before = readings[mine[mine.size() - 2]];
      // The slope between the last two readings, whether or not the fit counted them: 0.300 at
      // time 80 and 0.310 at time 90 give 0.001 per unit of time.
      plate.rate = (static_cast<double>(last.settlement) - before.settlement) /
                   (static_cast<double>(last.time) - before.time);
    } else {
      plate.rate = kNaN;
    }
    // Asaoka's construction holds for a constant load: it takes the
    // plate's readings from the end of the last ramp (earlier ones follow
    // a load still growing and pull the line towards no final at all) up
    // to the removal of a surcharge (after which the load is another).
    std::vector<double> times;
    std::vector<double> settlements;
    const float constantFrom = result.history.constructionEnd;
    for (std::size_t i : mine) {
      // Readings the fit left out are left out here too. One taken exactly at the end of
      // construction is kept.
      if (!result.counted[i] || readings[i].time < constantFrom) continue;
      // A reading at the moment of removal itself still belongs to the load before it and is kept,
      // unlike in the choice of the final above.
      if (result.history.removal && readings[i].time > *result.history.removal) continue;
      times.push_back(readings[i].time);
      settlements.push_back(readings[i].settlement);
    }
    // An interval or drainage path the fit file does not give is passed on as absent, not as 0.
    const std::optional<double> interval =
        fit.asaokaInterval ? std::optional<double>(*fit.asaokaInterval) : std::nullopt;
    const std::optional<double> path =
        fit.asaokaDrainagePath ? std::optional<double>(*fit.asaokaDrainagePath) : std::nullopt;
    plate.asaoka = asaoka(times, settlements, interval, path);
    plates.push_back(std::move(plate));
  }
  return plates;
}

// Prints a line for each fitted value, a line on the quality of the fit and then the table of
// plates. Both tables measure their values before the headings are written, so a long number moves
// the heading with it.
std::string fitTable(const ProblemData& data, const FitResult& result,
                     std::span<const PlateSummary> plates) {
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  // The value column widened where a fitted value's text would fill it.
  std::size_t valueWidth = 13;
  for (const FittedValue& value : result.values) {
    valueWidth = std::max(valueWidth, floatText(value.value).size() + 1);
  }
  // The heading "value" has 5 letters, so padding it to the column's width puts its end over the
  // end of the numbers.
  std::string table = "fitted value                    start" + std::string(valueWidth - 5, ' ') +
                      "value     std error  95 % interval\n";
  for (const FittedValue& value : result.values) {
    std::string line = value.item;
    // The item takes 28 characters, or its own length and one space if it is longer: a name of 30
    // takes 31 and shifts only its own line.
    line.resize(std::max<std::size_t>(line.size() + 1, 28), ' ');
    line += padded(floatText(value.start), 9) + padded(floatText(value.value), valueWidth);
    // Without identifiability the line gives no standard error or interval, only the reason,
    // though the fitted value itself is still shown.
    if (value.identifiable) {
      char text[96];
      if (std::isfinite(value.lower95) && std::isfinite(value.upper95)) {
        std::snprintf(text, sizeof text, "  %12.4g  %.4g to %.4g", value.standardError,
                      value.lower95, value.upper95);
      } else {
        // A standard error so large that the interval's end is past a
        // double (or, for a value fitted in log space, its start rounds to 0).
        std::snprintf(text, sizeof text, "  %12.4g  unbounded", value.standardError);
      }
      line += text;
      if (value.atBound) line += " (on its bound)";
    } else {
      line += "  not identifiable: the readings cannot tell it";
    }
    table += line + "\n";
  }
  char summary[160];
  std::snprintf(summary, sizeof summary, "RMS residual %.4g %s, R² %.6f, %zu readings fitted%s\n",
                result.rms, units.settlement, result.rSquared, result.readingsFitted,
                result.converged ? "" : " (the solver stopped before it converged)");
  table += summary;
  std::vector<std::vector<std::string>> rows;
  for (const PlateSummary& plate : plates) {
    // Asaoka's final, starred where it rests on fewer than 4 intervals;
    // "none" where the readings are not yet slowing down.
    const AsaokaResult& a = plate.asaoka;
    // The mark or a space after Asaoka's final is part of the cell, so the digits of "0.412*" and
    // "0.398 " line up when right-aligned, and "none " and "- " end in a space for the same
    // reason. The cells must follow the order of the headings below, one for each, because
    // tableText pairs them by index.
    rows.push_back({std::to_string(plate.point), fixed(plate.lastReading, 3),
                    fixed(plate.fittedNow, 3),
                    a.ultimate ? fixed(*a.ultimate, 3) + (a.fewIntervals ? "*" : " ")
                               : (a.noLimit ? "none " : "- "),
                    fixed(plate.finalNow, 3),
                    std::isfinite(plate.degreeNow) ? fixed(100.0 * plate.degreeNow, 1) + " %" : "-",
                    fixed(plate.rate, 5), fixed(plate.toCome, 3)});
  }
  table += tableText({{"point", 0, 5},
                      {"last reading", 2, 14},
                      {"fitted", 3, 9},
                      {"Asaoka S_ult", 2, 14},
                      {"primary final", 1, 13},
                      {"degree now", 2, 12},
                      {std::string("rate/") + units.time, 2, 11},
                      {std::string("to come (") + units.settlement + ")", 2, 14}},
                     rows);
  // The footnote is printed only when some row carries the star, so the test repeats the two
  // conditions under which the star is set.
  if (std::any_of(plates.begin(), plates.end(), [](const PlateSummary& plate) {
        return plate.asaoka.ultimate && plate.asaoka.fewIntervals;
      })) {
    table += "* Asaoka's line rests on fewer than 4 intervals: do not trust it\n";
  }
  return table;
}

// Writes the whole fit as one JSON object. Numbers held as floats go through floatNumber and
// doubles through number, so a value that is not finite comes out as null and its key is still
// there.
std::string fitJson(const ProblemData& data, const FitInput& fit, std::span<const Reading> readings,
                    const FitResult& result, std::span<const PlateSummary> plates,
                    const Predictions& predictions) {
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  DoubleJson json;
  // The name and version let a reader tell the format before it relies on the other keys.
  json["format"] = {{"name", "fsa-fit"}, {"version", 1}};
  json["fitFile"] = fit.fileName;
  json["deck"] = fit.deck.name;
  json["timeFile"] = fit.time.name;
  json["readingsFile"] = fit.readings.name;
  // A braced list of pairs that each begin with a string becomes a JSON object, not an array of
  // arrays.
  json["units"] = {{"time", units.time}, {"settlement", units.settlement}};
  json["readings"] = readings.size();
  json["readingsFitted"] = result.readingsFitted;
  // Null says that the fit file sets no starting time, which differs from a start at 0.
  json["from"] = fit.from ? floatNumber(*fit.from) : DoubleJson(nullptr);
  json["converged"] = result.converged;
  json["iterations"] = result.iterations;
  json["rms"] = number(result.rms);
  json["rSquared"] = number(result.rSquared);
  json["residualSd"] = number(result.residualSd);
  DoubleJson parameters = DoubleJson::array();
  for (const FittedValue& value : result.values) {
    parameters.push_back({{"item", value.item},
                          {"value", floatNumber(value.value)},
                          {"start", floatNumber(value.start)},
                          {"standardError", number(value.standardError)},
                          {"lower95", number(value.lower95)},
                          {"upper95", number(value.upper95)},
                          {"identifiable", value.identifiable},
                          {"logSpace", value.logSpace},
                          {"atBound", value.atBound}});
  }
  json["parameters"] = parameters;
  const std::size_t p = result.values.size();
  DoubleJson correlation = DoubleJson::array();
  for (std::size_t j = 0; j < p; ++j) {
    DoubleJson row = DoubleJson::array();
    // The matrix is stored row by row in one vector: with 3 fitted values, row 1 and column 2,
    // counted from 0, is element 5. It is written as an array of rows in the order of the
    // parameters.
    for (std::size_t k = 0; k < p; ++k) row.push_back(number(result.correlation[j * p + k]));
    correlation.push_back(row);
  }
  json["correlation"] = correlation;
  DoubleJson points = DoubleJson::array();
  for (const PlateSummary& plate : plates) {
    const AsaokaResult& a = plate.asaoka;
    // A series of 5 values spans 4 intervals. An empty one is tested first, because subtracting 1
    // from an unsigned size of 0 would wrap to a huge number. The line's two coefficients are null
    // below 2 values, where there is no interval to draw a line from.
    points.push_back({{"position", plate.position},
                      {"point", plate.point},
                      {"readings", plate.readings},
                      {"lastTime", floatNumber(plate.lastTime)},
                      {"lastReading", floatNumber(plate.lastReading)},
                      {"fitted", floatNumber(plate.fittedNow)},
                      {"finalPrimary", floatNumber(plate.finalPrimary)},
                      {"finalNow", floatNumber(plate.finalNow)},
                      {"degreeNow", number(plate.degreeNow)},
                      {"rate", number(plate.rate)},
                      {"toCome", number(plate.toCome)},
                      {"asaoka",
                       {{"interval", number(a.interval)},
                        {"intervals", a.series.empty() ? 0 : a.series.size() - 1},
                        {"beta0", a.series.size() >= 2 ? number(a.beta0) : DoubleJson(nullptr)},
                        {"beta1", a.series.size() >= 2 ? number(a.beta1) : DoubleJson(nullptr)},
                        {"ultimate", optionalNumber(a.ultimate)},
                        {"degreeNow", optionalNumber(a.degreeNow)},
                        {"impliedCv", optionalNumber(a.impliedCv)},
                        {"noLimit", a.noLimit},
                        {"fewIntervals", a.fewIntervals}}}});
  }
  json["points"] = points;
  auto percentiles = [](const Percentiles& q) {
    return DoubleJson{{"p5", number(q.p5)}, {"p50", number(q.p50)}, {"p95", number(q.p95)}};
  };
  DoubleJson predicted = DoubleJson::array();
  for (const PlatePrediction& plate : predictions.plates) {
    DoubleJson at = DoubleJson::array();
    // The percentiles and both curves of a plate share the index of the prediction times, so each
    // entry gathers what belongs to one time.
    for (std::size_t t = 0; t < predictions.times.size(); ++t) {
      DoubleJson entry = percentiles(plate.atTimes[t]);
      entry["time"] = floatNumber(predictions.times[t]);
      entry["fitted"] = floatNumber(plate.fitted[t]);
      entry["unfitted"] = floatNumber(plate.unfitted[t]);
      at.push_back(entry);
    }
    predicted.push_back({{"point", plate.point},
                         {"atTimes", at},
                         {"finalPrimary", percentiles(plate.finalPrimary)},
                         {"degreeNow", percentiles(plate.degreeNow)},
                         {"toCome", percentiles(plate.toCome)},
                         {"removalReady", percentiles(plate.removalReady)}});
  }
  DoubleJson predictionsJson = {
      {"samples", predictions.samples}, {"seed", fit.seed}, {"ran", predictions.ran}};
  // The key is there only when the predictions could not be made, so its presence is itself the
  // sign and its text the reason.
  if (!predictions.made()) predictionsJson["notMade"] = predictions.failure;
  predictionsJson["points"] = predicted;
  json["predictions"] = predictionsJson;
  // File names and item names may hold bytes that are not valid UTF-8. By default dump throws on
  // them; here they are replaced, so the output is still written.
  return json.dump(2, ' ', false, DoubleJson::error_handler_t::replace) + "\n";
}

// Readings and predictions share one table of 11 columns, told apart by the first. Each kind
// leaves the cells of the other empty, so a column added to the heading needs a cell or a comma in
// both kinds of row.
std::string fitCsv(const ProblemData& data, std::span<const Reading> readings,
                   const FitResult& result, const Predictions& predictions) {
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  const std::string s = std::string(" (") + units.settlement + ")";
  std::string csv = std::string("kind,point,time (") + units.time + "),reading" + s + ",fitted" +
                    s + ",residual" + s + ",counted,p5" + s + ",p50" + s + ",p95" + s +
                    ",unfitted" + s + "\n";
  for (std::size_t i = 0; i < readings.size(); ++i) {
    const Reading& reading = readings[i];
    // Fitted minus measured: 0.32 against a reading of 0.30 gives 0.02, so a positive residual
    // means the fit settles more than the plate did.
    const double residual =
        static_cast<double>(result.fitted[i]) - static_cast<double>(reading.settlement);
    // Readings that did not count in the fit are listed as well, marked "no". The four commas at
    // the end stand for the three percentiles and the unfitted value.
    csv += "reading," + std::to_string(reading.point) + "," + floatText(reading.time) + "," +
           floatText(reading.settlement) + "," + floatCell(result.fitted[i]) + "," +
           doubleCell(residual) + "," + (result.counted[i] ? "yes" : "no") + ",,,,\n";
  }
  for (const PlatePrediction& plate : predictions.plates) {
    for (std::size_t t = 0; t < predictions.times.size(); ++t) {
      const Percentiles& at = plate.atTimes[t];
      // The two commas after the time leave the reading empty, and the three after the fitted
      // value pass over the residual and the counted flag.
      csv += "prediction," + std::to_string(plate.point) + "," + floatText(predictions.times[t]) +
             ",," + floatCell(plate.fitted[t]) + ",,," + doubleCell(at.p5) + "," +
             doubleCell(at.p50) + "," + doubleCell(at.p95) + "," + floatCell(plate.unfitted[t]) +
             "\n";
    }
  }
  return csv;
}

namespace {

/// The table and key a time item names in the time file.
std::pair<std::string, std::string> timeKeyOf(const DeckItem& variable) {
  // The table's name is a dotted path, used both to find the node and to write a header: cv of
  // entry 2 gives "layer.2" and "cv".
  const std::string entry = std::to_string(variable.entry);
  switch (variable.timeField) {
    case TimeField::cv:
      return {"layer." + entry, "cv"};
    case TimeField::ch:
      return {"layer." + entry, "ch"};
    case TimeField::cAlpha:
      return {"layer." + entry, "c_alpha"};
    case TimeField::spacing:
      return {"drains." + variable.drains, "spacing"};
    case TimeField::constructionTime:
      return {"loading", "construction_time"};
    case TimeField::start:
      return {"area." + entry, "start"};
    case TimeField::removed:
      return {"area." + entry, "removed"};
    case TimeField::none:
      break;
  }
  return {};
}

/// One rewrite of the text: the bytes [begin, end) become `text`.
struct TextEdit {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string text;
};

}  // namespace

// Parses the text only to learn where its values stand, then replaces those bytes and copies the
// rest unchanged, so the user's comments, order and spacing survive. Writing the parsed table out
// again would lose the comments.
std::string fittedTimeFileText(std::string_view text, const std::string& fileName,
                               std::span<const float> times,
                               std::span<const ItemValue> timeValues) {
  toml::table root;
  try {
    root = toml::parse(text, fileName);
  } catch (const toml::parse_error& error) {
    endRun(kExitRefused, fileName + ": " + std::string(error.description()));
  }
  std::vector<std::size_t> lineStarts = {0};
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\n') lineStarts.push_back(k + 1);
  }
  // toml++ counts columns in code points; the time file's keys and numbers
  // are ASCII, but a comment before them on the line need not be.
  auto offsetOf = [&](const toml::source_position& at) {
    std::size_t offset = lineStarts[std::min<std::size_t>(at.line, lineStarts.size()) - 1];
    // Each column moves on by one code point: its first byte, then any continuation bytes, whose
    // top two bits are 10. In "aéb" the b is at column 3 but at byte 3, counted from 0, as the é
    // takes two bytes.
    for (toml::source_index column = 1; column < at.column && offset < text.size(); ++column) {
      ++offset;
      while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) {
        ++offset;
      }
    }
    return offset;
  };
  auto lineEnd = [&](std::size_t offset) {
    const std::size_t end = text.find('\n', offset);
    return end == std::string_view::npos ? text.size() : end + 1;
  };
  std::vector<TextEdit> edits;
  std::string appended;
  auto put = [&](const std::string& table, const std::string& key, const std::string& value) {
    // A key outside any table is looked up directly in the root; the others go through the dotted
    // path.
    const toml::node* node = table.empty() ? root.get(key) : root.at_path(table + "." + key).node();
    if (node != nullptr) {
      // Only the value's own bytes are replaced, so the key before it and a comment after it stay.
      edits.push_back({offsetOf(node->source().begin), offsetOf(node->source().end), value});
      return;
    }
    const toml::node* holder = table.empty() ? nullptr : root.at_path(table).node();
    const std::string line = key + " = " + value + "\n";
    if (table.empty()) {
      // A key of the root must stand before the first table header, or it would belong to that
      // table; the very start of the text is before any header.
      edits.push_back({0, 0,
                       "# The readings' times, so that a run gives the fitted settlement "
                       "at each.\n" +
                           line});
    } else if (holder != nullptr && holder->is_table() && holder->source().begin.line > 0) {
      // Right below its header the key belongs to this table; further down, the header of another
      // table could claim it.
      const std::size_t after = lineEnd(offsetOf(holder->source().begin));
      edits.push_back({after, after, line});
    } else {
      appended += "\n[" + table + "]\n" + line;
    }
  };
  std::string list = "[";
  for (std::size_t k = 0; k < times.size(); ++k) list += (k == 0 ? "" : ", ") + floatText(times[k]);
  // The list of times is replaced as a whole, so none of the file's former times remain.
  put("", "times", list + "]");
  for (const ItemValue& value : timeValues) {
    const auto [table, key] = timeKeyOf(*value.item);
    put(table, key, floatText(value.value));
  }
  // The edits were gathered in the order of the items, while the copy below goes through the text
  // once from front to back.
  std::sort(edits.begin(), edits.end(),
            [](const TextEdit& a, const TextEdit& b) { return a.begin < b.begin; });
  std::string out;
  std::size_t at = 0;
  for (const TextEdit& edit : edits) {
    // For edits at 10 to 13 and 40 to 44, this copies bytes 0 to 9, the first new text, bytes 13
    // to 39 and the second, and the rest from 44 follows after the loop. Edits must not overlap: a
    // begin before the last end would make the unsigned length wrap.
    out.append(text.substr(at, edit.begin - at));
    out += edit.text;
    at = edit.end;
  }
  out.append(text.substr(at));
  if (!appended.empty()) {
    // The appended part opens with a newline of its own, so ending an unfinished last line first
    // leaves a blank line before the new table.
    if (!out.empty() && out.back() != '\n') out += '\n';
    out += appended;
  }
  return out;
}

}  // namespace fsa
