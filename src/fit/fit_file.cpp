/*
 * Turns the TOML text of a fit file into a FitInput, and the CSV text of a readings file into
 * Reading values that keep their line. The fit file's root table is gone over once, key by key,
 * but the bounds are left to the end, since they attach to items that vary has put in
 * fit.parameters. A fault in the TOML is noted and the walk goes on to finish(), whereas the first
 * fault in the CSV ends the run at once through readingsFault. parseReadings needs the deck's
 * point numbers, so the deck has to be read before the readings.
 */
#include "fit/fit_file.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>

#include "records/input_file.hpp"
#include "records/run_end.hpp"
#include "records/text_file.hpp"
#include "records/toml_reader.hpp"
#include "studies/study_file.hpp"
#include "time/time_input.hpp"

namespace fsa {
namespace {

// The second text is empty for a root key and names the table for lower and upper. The chain of
// comparisons in read() and the sentence it gives to unknown() hold the same root keys, so a new
// key goes into all three, and the array's size grows with it.
constexpr std::array<KnownKey, 13> kFitKeys = {{
    {"deck", ""},
    {"time", ""},
    {"readings", ""},
    {"vary", ""},
    {"bounds", "", "[bounds.\"ITEM\"]"},
    {"from", ""},
    {"predict", ""},
    {"asaoka_interval", ""},
    {"asaoka_drainage_path", ""},
    {"samples", ""},
    {"seed", ""},
    {"lower", "a [bounds.\"ITEM\"] table"},
    {"upper", "a [bounds.\"ITEM\"] table"},
}};

constexpr TomlFileKind kFitFile{"fsa fit takes a fit file (see docs/fit.md)", kFitKeys};

/// The most samples a prediction draws: each is a run of the time code.
constexpr std::int64_t kMostPredictionSamples = 10000;

class FitFileReader : private TomlReader {
 public:
  FitFileReader(std::string_view text, const std::string& fileName)
      : TomlReader(text, fileName, kFitFile) {}

  // A refused value leaves its member of the FitInput at the default and the loop goes on, so the
  // members can be relied on only after finish() has returned.
  FitInput read() {
    const toml::table root = parse();
    FitInput fit;
    fit.fileName = fileName();
    // Held back until the loop is over: toml::table iterates in key order, not file order, so
    // bounds comes up before vary, when fit.parameters is still empty.
    const toml::node* bounds = nullptr;
    for (auto&& [key, node] : root) {
      const std::string path = keyText(key.str());
      if (key == "deck") {
        readFile(node, "deck", "the deck file", fit.deck);
      } else if (key == "time") {
        readFile(node, "time", "the time file", fit.time);
      } else if (key == "readings") {
        readFile(node, "readings", "the readings file (CSV)", fit.readings);
      } else if (key == "vary") {
        readVary(node, fit);
      } else if (key == "bounds") {
        bounds = &node;
      } else if (key == "from") {
        // Zero is allowed and leaves no reading out, because parseReadings takes only times above
        // 0.
        if (auto value = real(node, "from", "from", Bound::zeroOrAbove)) fit.from = *value;
      } else if (key == "predict") {
        readPredict(node, fit);
      } else if (key == "asaoka_interval") {
        // The position is kept because the interval can be judged only against the readings, which
        // are not read yet; checkAsaokaInterval reports an interval that is too short at this
        // place.
        if (auto value = real(node, "asaoka_interval", "asaoka_interval", Bound::aboveZero)) {
          fit.asaokaInterval = *value;
          fit.asaokaIntervalAt = position(node);
        }
      } else if (key == "asaoka_drainage_path") {
        if (auto value =
                real(node, "asaoka_drainage_path", "asaoka_drainage_path", Bound::aboveZero)) {
          fit.asaokaDrainagePath = *value;
        }
      } else if (key == "samples") {
        // as_integer() gives null for a value of another type, so 200.0 is refused as well as 9
        // and 10001; 10 and 10000 themselves are taken.
        const toml::value<std::int64_t>* count = node.as_integer();
        if (count == nullptr || count->get() < 10 || count->get() > kMostPredictionSamples) {
          bad(position(node),
              "samples must be a whole number from 10 to " +
                  std::to_string(kMostPredictionSamples) + ", not " + describe(node),
              "samples");
        } else {
          fit.samples = static_cast<std::uint64_t>(count->get());
        }
      } else if (key == "seed") {
        // The sign is tested before the cast to unsigned, which would turn -1 into
        // 18446744073709551615 without a word.
        const toml::value<std::int64_t>* seed = node.as_integer();
        if (seed == nullptr || seed->get() < 0) {
          bad(position(node), "seed must be a whole number, 0 or more, not " + describe(node),
              "seed");
        } else {
          fit.seed = static_cast<std::uint64_t>(seed->get());
        }
      } else {
        unknown(key, path, "",
                "a fit file holds deck, time, readings, vary, [bounds.\"ITEM\"], from, predict, "
                "asaoka_interval, asaoka_drainage_path, samples and seed");
      }
    }
    if (bounds != nullptr) readBounds(*bounds, fit);
    const SourcePosition top = position(root);
    // contains() asks only whether the key is there. A key with a bad value has had its own
    // message in the loop and is not called missing as well.
    if (!root.contains("deck"))
      missing(top, "deck is missing: the fit varies the deck it names", "deck");
    if (!root.contains("time")) {
      missing(top, "time is missing: the readings are fitted by the settlement with time", "time");
    }
    if (!root.contains("readings")) {
      missing(top, "readings is missing: the settlement-plate readings to fit", "readings");
    }
    if (!root.contains("vary"))
      missing(top, "vary is missing: the items the readings decide", "vary");
    // Has to come after the bounds and the missing keys, so that their faults are settled together
    // with those of the loop.
    finish();
    return fit;
  }

 private:
  // Fills `file` only when the name is usable. The file itself is not opened here, so a name that
  // leads nowhere passes until prepareFit loads it.
  void readFile(const toml::node& node, const char* key, const char* what, NamedFile& file) {
    const toml::value<std::string>* name = node.as_string();
    if (name == nullptr || name->get().empty()) {
      bad(position(node), std::string(key) + " must name " + what + ", not " + describe(node), key);
      return;
    }
    if (name->get().find('\0') != std::string::npos) {
      bad(position(node),
          std::string(key) + " must name " + what +
              "; a file name holds no NUL character (\\u0000)",
          key);
      return;
    }
    // An absolute name stays as it is, since operator/ of std::filesystem::path then drops the
    // folder on its left. The position lets prepareFit point at this key when the file cannot be
    // loaded.
    file.name = name->get();
    file.where = position(node);
    // Relative to the fit file, so that a fit and its files move together.
    file.path = (std::filesystem::path(fileName()).parent_path() / file.name).string();
  }

  // Appends one FitParameter for each item that passes the checks below, in the order of the list.
  // A refused item is skipped and the next one still checked, so one pass notes the faults of the
  // whole list.
  void readVary(const toml::node& node, FitInput& fit) {
    const toml::array* items = node.as_array();
    if (items == nullptr || items->empty()) {
      bad(position(node),
          "vary must list the items to fit, such as [\"curve.2.strain_factor\"], not " +
              describe(node),
          "vary");
      return;
    }
    for (const toml::node& element : *items) {
      const toml::value<std::string>* text = element.as_string();
      if (text == nullptr) {
        bad(position(element),
            "each item must be a text such as \"curve.2.strain_factor\", not " + describe(element),
            "vary");
        continue;
      }
      std::string why;
      std::optional<StudyVariable> variable = studyItemNamed(text->get(), position(element), why);
      if (!variable) {
        bad(position(element), why, "vary");
        continue;
      }
      // For a deck item, '*' passes only in the curve and layer tables; time items are exempt from
      // this test and from the geometry test below.
      if (!variable->isTimeItem() && variable->entry == kEveryEntry &&
          variable->table != StudyTable::curve && variable->table != StudyTable::layer) {
        bad(position(element),
            "item " + variable->item + ": a fit takes '*' for strain factors and unit weights only",
            "vary");
        continue;
      }
      const StudyField field = variable->field;
      if (!variable->isTimeItem() && (field == StudyField::x || field == StudyField::y ||
                                      field == StudyField::xlen || field == StudyField::ylen ||
                                      field == StudyField::slope || field == StudyField::bottom)) {
        bad(position(element),
            "item " + variable->item +
                " is geometry, which a fit does not vary: it fits loads, unit weights, strain "
                "factors and the time file's coefficients",
            "vary");
        continue;
      }
      // Two parameters on one value could not be told apart by the readings. Deck items clash when
      // table and field agree and the entries are equal or either is '*': after an item for the
      // strain factors of all curves, curve.2.strain_factor is refused, and the same holds in the
      // other order. Time items are compared by timeField, entry and drains instead.
      const auto twice =
          std::find_if(fit.parameters.begin(), fit.parameters.end(), [&](const FitParameter& p) {
            if (p.variable.timeField != variable->timeField) {
              return false;
            }
            if (variable->isTimeItem()) {
              return p.variable.entry == variable->entry && p.variable.drains == variable->drains;
            }
            return p.variable.table == variable->table && p.variable.field == variable->field &&
                   (p.variable.entry == variable->entry || p.variable.entry == kEveryEntry ||
                    variable->entry == kEveryEntry);
          });
      if (twice != fit.parameters.end()) {
        bad(position(element),
            variable->item + " and " + twice->variable.item + " (line " +
                std::to_string(twice->variable.where.line) + ") vary the same value",
            "vary");
        continue;
      }
      // The empty braces are the two bounds and their positions, which readBounds fills in later.
      // The item is moved out, so `variable` must not be used after this line.
      fit.parameters.push_back(FitParameter{std::move(*variable), {}, {}, {}, {}});
    }
  }

  // Stops at the first fault instead of going on as readVary does, because each time is compared
  // with the last one accepted. An empty array is taken and asks for no predictions.
  void readPredict(const toml::node& node, FitInput& fit) {
    const toml::array* times = node.as_array();
    if (times == nullptr) {
      bad(position(node), "predict must be an array of times, not " + describe(node), "predict");
      return;
    }
    for (const toml::node& element : *times) {
      const std::optional<float> time = real(element, "each time", "predict", Bound::aboveZero);
      if (!time) return;
      // The comparison is between floats, so times that differ only beyond float precision count
      // as equal and are refused: 1000.00001 and 1000.00002 both become 1000.
      if (!fit.predict.empty() && *time <= fit.predict.back()) {
        bad(position(element),
            "predict must increase: " + numberText(*time) + " follows " +
                numberText(fit.predict.back()),
            "predict");
        return;
      }
      // Tested before the push, so the list can reach kMaxTimes entries but not pass it.
      if (fit.predict.size() == static_cast<std::size_t>(kMaxTimes)) {
        bad(position(element), "predict lists at most " + std::to_string(kMaxTimes) + " times",
            "predict");
        return;
      }
      fit.predict.push_back(*time);
    }
  }

  // Runs after vary has been read and writes the limits straight into the matching entries of
  // fit.parameters. Nothing is added to that vector here, so the iterator found for an item stays
  // valid while its limits are stored.
  void readBounds(const toml::node& node, FitInput& fit) {
    const toml::table* tables = node.as_table();
    if (tables == nullptr) {
      bad(position(node), "bounds must be tables [bounds.\"ITEM\"], not " + describe(node),
          "bounds");
      return;
    }
    for (auto&& [key, value] : *tables) {
      const std::string path = "bounds." + keyText(key.str());
      const toml::table* table = tableAt(value, path, path);
      if (table == nullptr) continue;
      std::string why;
      const std::optional<StudyVariable> item = studyItemNamed(key.str(), position(key), why);
      if (!item) {
        bad(position(key), why, path);
        continue;
      }
      // The match is on the item text that studyItemNamed returns, so bounds for a single entry do
      // not attach to a parameter that vary lists with '*'.
      const auto parameter =
          std::find_if(fit.parameters.begin(), fit.parameters.end(),
                       [&](const FitParameter& p) { return p.variable.item == item->item; });
      if (parameter == fit.parameters.end()) {
        bad(position(key), "bounds for " + item->item + ", which vary does not list", path);
        continue;
      }
      for (auto&& [bound, limit] : *table) {
        const std::string boundPath = path + "." + keyText(bound.str());
        if (bound == "lower" || bound == "upper") {
          const std::optional<float> number = real(limit, std::string(bound.str()), boundPath);
          if (!number) continue;
          if (bound == "lower") {
            parameter->lower = *number;
            parameter->lowerAt = position(limit);
          } else {
            parameter->upper = *number;
            parameter->upperAt = position(limit);
          }
        } else {
          unknown(bound, boundPath, "a [bounds.\"ITEM\"] table", "a bound holds lower and upper");
        }
      }
      // A single bound is enough and is not checked further. With both, equal values are refused
      // too, since a range from 0.5 to 0.5 would leave the fit nothing to vary.
      if (parameter->lower && parameter->upper && !(*parameter->upper > *parameter->lower)) {
        bad(parameter->upperAt,
            "upper must be above lower (" + numberText(*parameter->lower) + "), not " +
                numberText(*parameter->upper),
            path + ".upper");
      }
    }
  }
};

// Must not return: parseReadings goes on to index fields and use parsed values that exist only
// when its checks have passed.
[[noreturn]] void readingsFault(const std::string& fileName, std::int32_t line, std::size_t column,
                                const std::string& message, const char* field) {
  endRunIn(kExitRefused, fileName, {line, static_cast<std::int32_t>(column)}, message, field);
}

// The text is a view into the readings text, not a copy, so it must not outlive that text.
struct Field {
  std::string_view text;
  std::size_t column = 1;  ///< 1-based, of its first byte after leading blanks
};

// Splits at every comma, so n commas give n + 1 fields and an empty line gives one empty field.
// For "4, 30,1.25" the columns are 1, 4 and 7: blanks around a value are dropped, but the column
// still counts them.
std::vector<Field> fieldsOf(std::string_view line) {
  std::vector<Field> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = std::min(line.find(',', start), line.size());
    std::string_view text = line.substr(start, end - start);
    std::size_t lead = 0;
    while (lead < text.size() && (text[lead] == ' ' || text[lead] == '\t')) ++lead;
    text.remove_prefix(lead);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    fields.push_back({text, start + lead + 1});
    // A comma at the very end leaves `end` one short of the size, so the loop runs once more and
    // adds the empty last field; "4,30," therefore has three fields.
    if (end == line.size()) break;
    start = end + 1;
  }
  return fields;
}

// False for empty text and for a sign. The point's check needs this, because std::from_chars would
// accept "-4".
bool digitsOnly(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string quoted(std::string_view text) {
  return TomlReader::quotedText(text);
}

}  // namespace

FitInput parseFitFile(std::string_view text, const std::string& fileName) {
  return FitFileReader(text, fileName).read();
}

// prepareFit does not come through here: it calls parseFitFile itself, as it may be given the text
// instead of a file.
FitInput readFitFile(const std::string& fileName) {
  return parseFitFile(readTextFile(fileName, "a fit file", kTomlLimits), fileName);
}

std::vector<Reading> parseReadings(std::string_view text, const std::string& fileName,
                                   std::span<const std::int32_t> points) {
  static constexpr std::array<const char*, 3> kColumns = {"point", "time", "settlement"};
  std::vector<Reading> readings;
  // Holds indices and not pointers, since `readings` may move its elements as it grows.
  std::map<std::int32_t, std::size_t> lastOfPoint;  ///< point -> its latest reading
  std::int32_t lineNo = 0;
  bool header = true;
  // A sheet saved as "CSV UTF-8" begins with the byte-order mark EF BB BF. It
  // is no part of the header and an editor does not show it, so it is
  // skipped and the header's columns count from after it; later lines do not
  // hold it and keep their columns.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::size_t start = 0;
  // A newline at the end of the text starts no further line. Blank lines are counted in lineNo all
  // the same, so the numbers agree with an editor's.
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    // Files with CRLF line ends leave a carriage return here, which would otherwise stick to the
    // last value and spoil its parsing.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (header) {
      header = false;
      const std::vector<Field> fields = fieldsOf(line);
      // Runs to the larger of the two counts, so that a missing column is caught as well as an
      // extra one. A missing one is placed just past the line's end: "point,time" is refused at
      // column 11.
      for (std::size_t k = 0; k < std::max(fields.size(), kColumns.size()); ++k) {
        if (k >= fields.size() || k >= kColumns.size() || fields[k].text != kColumns[k]) {
          const std::size_t column = k < fields.size() ? fields[k].column : line.size() + 1;
          readingsFault(
              fileName, lineNo, column,
              "the first line must be the header point,time,settlement, not " + quoted(line),
              k < kColumns.size() ? kColumns[k] : "header");
        }
      }
      continue;
    }
    // Only lines after the header may be blank; a blank first line has already been refused as a
    // wrong header.
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    const std::vector<Field> fields = fieldsOf(line);
    // Tested before the number of fields, because 4;30;1,25 splits into two at its comma and would
    // get a message about the count. The commas before the semicolon choose the column named, here
    // none and so point.
    if (const std::size_t semicolon = line.find(';'); semicolon != std::string_view::npos) {
      // 4;30;1,25 from a sheet that writes decimal commas.
      readingsFault(
          fileName, lineNo, semicolon + 1,
          "values are separated by commas, not semicolons, and decimals by a point",
          kColumns[std::min<std::size_t>(
              std::count(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(semicolon), ','),
              2)]);
    }
    if (fields.size() != 3) {
      // 4,30,1,25 from a sheet that writes 1,25 for 1.25.
      const bool decimalComma = fields.size() > 3 && line.find('.') == std::string_view::npos &&
                                std::all_of(fields.begin(), fields.end(),
                                            [](const Field& f) { return digitsOnly(f.text); });
      // With too many fields this is normally the comma before the fourth: 4,30,1,25 is refused at
      // column 7. With too few it is just past the line's end, so 4,30 is refused at column 5 for
      // its settlement.
      const std::size_t column = fields.size() > 3 ? fields[3].column - 1 : line.size() + 1;
      readingsFault(
          fileName, lineNo, column,
          decimalComma ? "a decimal comma? the line holds " + std::to_string(fields.size()) +
                             " values; write a decimal point (1.25, not 1,25)"
                       : "a reading is three values, point,time,settlement, not " +
                             std::to_string(fields.size()),
          fields.size() > 3 ? "settlement" : kColumns[std::min<std::size_t>(fields.size(), 2)]);
    }
    Reading reading;
    reading.where = {lineNo, 1};
    // The point.
    {
      const Field& f = fields[0];
      std::int64_t number = 0;
      const auto [stop, error] =
          std::from_chars(f.text.data(), f.text.data() + f.text.size(), number);
      // The number is read into 64 bits so that 3000000000 is seen whole and refused by the limit,
      // not wrapped. Comparing `stop` with the end refuses a value that only begins with digits,
      // such as 4a.
      if (!digitsOnly(f.text) || error != std::errc() || stop != f.text.data() + f.text.size() ||
          number > std::numeric_limits<std::int32_t>::max()) {
        readingsFault(
            fileName, lineNo, f.column,
            "point must be a settlement point's number in the deck, not " + quoted(f.text),
            "point");
      }
      reading.point = static_cast<std::int32_t>(number);
      if (std::find(points.begin(), points.end(), reading.point) == points.end()) {
        readingsFault(fileName, lineNo, f.column,
                      "point " + std::to_string(reading.point) +
                          " is not in the deck (no settlement point has that number)",
                      "point");
      }
    }
    // The time and the settlement.
    for (std::size_t k = 1; k < 3; ++k) {
      const Field& f = fields[k];
      double value = 0.0;
      const auto [stop, error] =
          std::from_chars(f.text.data(), f.text.data() + f.text.size(), value);
      // std::from_chars also reads the words inf and nan, and these letters keep them out.
      const bool plain = !f.text.empty() && f.text.find_first_of("nNiI") == std::string_view::npos;
      // The value is stored as a float, so one that only a double can hold, such as 1e39, is
      // refused too. A settlement may be zero or negative.
      if (!plain || error != std::errc() || stop != f.text.data() + f.text.size() ||
          !std::isfinite(value) || !std::isfinite(static_cast<float>(value))) {
        const bool comma = f.text.find(';') != std::string_view::npos;
        readingsFault(fileName, lineNo, f.column,
                      std::string(kColumns[k]) + " must be a number, not " + quoted(f.text) +
                          (comma ? " (values are separated by commas, decimals by a point)" : ""),
                      kColumns[k]);
      }
      (k == 1 ? reading.time : reading.settlement) = static_cast<float>(value);
    }
    // Tests the stored float, so a time too small for one, such as 1e-50, has become 0 and is
    // refused here.
    if (!(reading.time > 0.0f)) {
      readingsFault(fileName, lineNo, fields[1].column,
                    "time must be above 0, not " + std::string(fields[1].text) +
                        ": time 0 is when the first load starts on",
                    "time");
    }
    // The order is kept for each point by itself, so the lines of several points may be mixed. A
    // repeated time is refused as well as an earlier one; checkAsaokaInterval relies on this
    // order.
    const auto earlier = lastOfPoint.find(reading.point);
    if (earlier != lastOfPoint.end()) {
      const Reading& last = readings[earlier->second];
      if (!(reading.time > last.time)) {
        readingsFault(fileName, lineNo, fields[1].column,
                      "the times of point " + std::to_string(reading.point) +
                          " must increase: " + std::string(fields[1].text) + " follows " +
                          TomlReader::numberText(last.time) + " at line " +
                          std::to_string(last.where.line),
                      "time");
      }
    }
    // Must come before the push: the size is then the index the new reading is about to get.
    lastOfPoint[reading.point] = readings.size();
    readings.push_back(reading);
  }
  // Still set only when the loop never ran, which means no text at all or nothing but a byte-order
  // mark.
  if (header)
    readingsFault(fileName, 1, 1, "the file is empty: it needs the header point,time,settlement",
                  "header");
  if (readings.empty()) {
    readingsFault(fileName, lineNo, 1, "the file holds no reading below its header", "point");
  }
  return readings;
}

}  // namespace fsa
