/*
 * Reads the TOML text of a study into a StudyInput, and checks its items and points against a deck
 * once that deck's data are at hand. parseStudyFile runs a StudyFileReader, whose readRoot hands
 * each top-level key to its own method; [sampling] and then [[variable]] come last, because the
 * method decides which keys a variable may hold. A value that cannot be used is reported with its
 * place and key while reading goes on, and finish() closes the reading after all tables are done.
 * studyItemNamed sends a single item through the same parser, so that it follows the same rules
 * and gives the same words.
 */
#include "studies/study_file.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>

#include "records/run_end.hpp"
#include "records/text_file.hpp"
#include "records/toml_reader.hpp"
#include "studies/sampling.hpp"

namespace fsa {
namespace {

// Bounds that keep less of a distribution than this leave every draw piled
// on one bound: almost surely a slip (a min above the mean by many sd).
constexpr double kLeastShareKept = 1e-6;

// The match is exact, case included; an empty result leaves the report to the caller, which knows
// the place. studyMethodName is the reverse and must keep the same spellings.
std::optional<SamplingMethod> methodNamed(std::string_view name) {
  if (name == "sweep") return SamplingMethod::sweep;
  if (name == "monte-carlo") return SamplingMethod::monteCarlo;
  if (name == "latin-hypercube") return SamplingMethod::latinHypercube;
  return std::nullopt;
}

// The reverse of studyDistributionName. A distribution added here also needs its parameters
// settled in `takes` and `needs` of readDistribution.
std::optional<Distribution> distributionNamed(std::string_view name) {
  if (name == "normal") return Distribution::normal;
  if (name == "lognormal") return Distribution::lognormal;
  if (name == "uniform") return Distribution::uniform;
  if (name == "triangular") return Distribution::triangular;
  return std::nullopt;
}

// One table and field pair that a study may vary. A field may stand in two rows, as loading does
// for area and pile, so a lookup has to match both the table and the name.
struct FieldName {
  StudyTable table;
  StudyField field;
  std::string_view name;
  bool everyEntryAllowed;  ///< `*` allowed
};

// Loads and unit weights are the values an engineer is unsure of as a whole
// (one load level, one density for the site), hence `*` for them; positions
// and sizes of single areas vary one by one.
constexpr std::array<FieldName, 10> kFields = {{
    {StudyTable::area, StudyField::loading, "loading", true},
    {StudyTable::area, StudyField::x, "x", false},
    {StudyTable::area, StudyField::y, "y", false},
    {StudyTable::area, StudyField::xlen, "xlen", false},
    {StudyTable::area, StudyField::ylen, "ylen", false},
    {StudyTable::area, StudyField::slope, "slope", false},
    {StudyTable::pile, StudyField::loading, "loading", true},
    {StudyTable::layer, StudyField::unitWeight, "unit_weight", true},
    {StudyTable::layer, StudyField::bottom, "bottom", false},
    {StudyTable::curve, StudyField::strainFactor, "strain_factor", true},
}};

// An unknown name gives an empty optional, which equals no row's table, so readItem needs no test
// of its own for it.
std::optional<StudyTable> tableNamed(std::string_view name) {
  if (name == "area") return StudyTable::area;
  if (name == "pile") return StudyTable::pile;
  if (name == "layer") return StudyTable::layer;
  if (name == "curve") return StudyTable::curve;
  return std::nullopt;
}

// The reverse of tableNamed, for the normalised item text and the messages.
std::string tableName(StudyTable table) {
  switch (table) {
    case StudyTable::area:
      return "area";
    case StudyTable::pile:
      return "pile";
    case StudyTable::layer:
      return "layer";
    case StudyTable::curve:
      return "curve";
  }
  return "";
}

/// The parameters of a random variable as the file gives them: each node
/// (null when absent) and its value when it read as a finite real.
struct Parameter {
  std::string_view name;
  // Points into the parsed TOML table, so it is valid only while that table lives.
  const toml::node* node = nullptr;
  SourcePosition keyAt;
  // Empty with a node set means that the value was given but refused, which readDistribution must
  // tell apart from a parameter that is absent.
  std::optional<float> value;
};

constexpr std::string_view kVariableTable = "a [[variable]] table";

/// More at_times would not fit the samples file: each is a column per point.
constexpr std::size_t kMostAtTimes = 20;

/// The time file values a study varies, by the text after time.TABLE.ENTRY.
struct TimeFieldName {
  // The part of the item right after "time.", compared as text: the time file's tables are not
  // StudyTable values.
  std::string_view table;
  TimeField field;
  std::string_view name;
};

// construction_time is the one row whose item has no ENTRY part; readTimeItem tests for it by its
// TimeField.
constexpr std::array<TimeFieldName, 7> kTimeFields = {{
    {"layer", TimeField::cv, "cv"},
    {"layer", TimeField::ch, "ch"},
    {"layer", TimeField::cAlpha, "c_alpha"},
    {"drains", TimeField::spacing, "spacing"},
    {"loading", TimeField::constructionTime, "construction_time"},
    {"area", TimeField::start, "start"},
    {"area", TimeField::removed, "removed"},
}};

// Written out by hand for the refusals of readItem and readTimeItem: a row added to kFields or
// kTimeFields needs its item here as well.
constexpr std::string_view kItemList =
    "area.N.loading, area.N.x, area.N.y, area.N.xlen, area.N.ylen, area.N.slope, "
    "pile.N.loading, layer.N.unit_weight, layer.N.bottom, curve.N.strain_factor, "
    "time.layer.N.cv, time.layer.N.ch, time.layer.N.c_alpha, time.drains.NAME.spacing, "
    "time.loading.construction_time, time.area.K.start or time.area.K.removed";

// Each key with the table that holds it, an empty text standing for the top level. The tests on
// keys in readRoot, readSampling and readVariable are separate from this list, so a new key has to
// be added in both places.
constexpr std::array<KnownKey, 18> kStudyKeys = {{
    {"deck", ""},
    {"time", ""},
    {"at_times", ""},
    {"limits", ""},
    {"points", ""},
    {"sampling", "", "[sampling]"},
    {"variable", "", "[[variable]]"},
    {"method", "[sampling]"},
    {"samples", "[sampling]"},
    {"seed", "[sampling]"},
    {"item", kVariableTable},
    {"values", kVariableTable},
    {"distribution", kVariableTable},
    {"mean", kVariableTable},
    {"sd", kVariableTable},
    {"min", kVariableTable},
    {"mode", kVariableTable},
    {"max", kVariableTable},
}};

constexpr TomlFileKind kStudyFile{"fsa study takes a study file (see docs/studies.md)", kStudyKeys};

// Inherits privately, so that parsing and reporting stay inside and read() is all a user sees.
// Reports do not stop the reading: methods return early or hand back an empty optional, and the
// `usable` flags keep a refused value out of the checks that build on it, so one reading can tell
// of several slips.
class StudyFileReader : private TomlReader {
 public:
  StudyFileReader(std::string_view text, const std::string& fileName)
      : TomlReader(text, fileName, kStudyFile) {}

  StudyInput read() {
    // `root` must stay alive until readRoot returns, which keeps pointers to its nodes while it
    // works; the study itself takes copies.
    const toml::table root = parse();
    StudyInput study;
    study.fileName = fileName();
    readRoot(root, study);
    finish();
    return study;
  }

 private:
  void readRoot(const toml::table& root, StudyInput& study) {
    // The loop only notes these two nodes. A [[variable]] may stand above [sampling] in the file,
    // yet it cannot be judged before the method is known, so both are read after the loop in a
    // fixed order.
    const toml::node* sampling = nullptr;
    const toml::node* variables = nullptr;
    for (auto&& [key, node] : root) {
      const std::string path = keyText(key.str());
      if (key == "deck") {
        readDeck(node, study);
      } else if (key == "time") {
        readTime(node, study);
      } else if (key == "at_times") {
        readAtTimes(node, study);
      } else if (key == "limits") {
        readLimits(node, study);
      } else if (key == "points") {
        readPoints(node, study);
      } else if (key == "sampling") {
        sampling = &node;
      } else if (key == "variable") {
        variables = &node;
      } else {
        unknown(key, path, "",
                "a study file holds deck, time, at_times, limits, points, [sampling] and "
                "[[variable]]");
      }
    }
    // Presence is what counts here: a deck key with an unusable value has had its report from
    // readDeck and is not called missing as well.
    if (!root.contains("deck")) {
      missing(position(root), "deck is missing: the study varies the deck it names", "deck");
    }
    // Stays empty when [sampling] is absent, is no table or names no known method. The variables
    // are read all the same, so that their own slips are reported too.
    std::optional<SamplingMethod> method;
    if (sampling == nullptr) {
      missing(position(root), "[sampling] is missing: it gives the method and the sample count",
              "sampling");
    } else if (const toml::table* table = sampling->as_table()) {
      method = readSampling(*table, study);
    } else {
      bad(position(*sampling), "sampling must be a table, not " + describe(*sampling), "sampling");
    }
    readVariables(variables, root, method, study);
    // Again only the key's presence counts, so a time key with a wrong value does not draw further
    // reports about at_times and the time items.
    if (!root.contains("time")) {
      if (const toml::node* atTimes = root.get("at_times")) {
        bad(position(*atTimes),
            "at_times are times of the time file's settlement: give time = \"FILE\" beside deck",
            "at_times");
      }
      // Has to follow readVariables, which fills this list. A variable that was found unusable is
      // not in it and gets no second report here.
      for (const StudyVariable& variable : study.variables) {
        if (!variable.isTimeItem()) continue;
        bad(variable.where,
            "item " + quotedText(variable.item) +
                " varies the time file, but the study names none: give time = \"FILE\" beside "
                "deck",
            "variable.item");
      }
    }
  }

  /// A file the study names, `deck` or `time`, resolved against the study
  /// file's folder so that a study and its files move together; false after
  /// reporting why it cannot be used.
  bool readFileName(const toml::node& node, const std::string& key, const std::string& what,
                    std::string& name, std::string& path, SourcePosition& where) {
    // as_string gives null for a node of another type, so a number and an empty text share one
    // report.
    const toml::value<std::string>* text = node.as_string();
    if (text == nullptr || text->get().empty()) {
      bad(position(node), key + " must name the " + what + ", not " + describe(node), key);
      return false;
    }
    // A file name ends at its first NUL byte: what follows would be read
    // past silently, and the file read would not be the one named.
    if (text->get().find('\0') != std::string::npos) {
      bad(position(node),
          key + " must name the " + what + "; a file name holds no NUL character (\\u0000)", key);
      return false;
    }
    // The three results are set only on success; after a refusal they keep what the study held
    // before. `name` stays as the file writes it, for messages, while `path` is the one to open.
    name = text->get();
    where = position(node);
    // A study file "runs/a.toml" naming "deck.dat" gives "runs/deck.dat". An absolute name
    // replaces the folder, and a study file name without a folder leaves the name as it is.
    path = (std::filesystem::path(fileName()).parent_path() / name).string();
    return true;
  }

  void readTime(const toml::node& node, StudyInput& study) {
    // The result can be ignored, here and in readDeck: a refusal has been reported and no later
    // step in this reader uses the path.
    readFileName(node, "time", "time file", study.timeName, study.timePath, study.timeWhere);
  }

  void readAtTimes(const toml::node& node, StudyInput& study) {
    const toml::array* times = node.as_array();
    if (times == nullptr) {
      bad(position(node), "at_times must be an array of times, not " + describe(node), "at_times");
      return;
    }
    // An empty list is refused, since a study without such times simply leaves the key out;
    // `limits` and `points` do accept an empty array.
    if (times->empty()) {
      bad(position(node), "at_times must list at least one time", "at_times");
      return;
    }
    if (times->size() > kMostAtTimes) {
      // Points at the first time too many: index 20 counted from 0 is the 21st, and the size test
      // above makes sure that it exists.
      bad(position(*times->get(kMostAtTimes)),
          "at_times holds at most " + std::to_string(kMostAtTimes) +
              " times, each a column per point in the samples file, not " +
              std::to_string(times->size()),
          "at_times");
      return;
    }
    for (const toml::node& element : *times) {
      // Reading stops at the first time refused, because the comparison with the time before it
      // would mean little for the rest.
      const std::optional<float> time = real(element, "each time", "at_times", Bound::aboveZero);
      if (!time) return;
      // Compares floats, not the text of the file: 1.00000001 and 1.00000002 both become 1 in
      // single precision, so the second is refused as not increasing.
      if (!study.atTimes.empty() && *time <= study.atTimes.back()) {
        bad(position(element),
            "at_times must increase: " + numberText(*time) + " follows " +
                numberText(study.atTimes.back()),
            "at_times");
        return;
      }
      study.atTimes.push_back(*time);
    }
  }

  void readDeck(const toml::node& node, StudyInput& study) {
    readFileName(node, "deck", "deck file", study.deckName, study.deckPath, study.deckWhere);
  }

  void readLimits(const toml::node& node, StudyInput& study) {
    const toml::array* limits = node.as_array();
    if (limits == nullptr) {
      bad(position(node), "limits must be an array of settlements, not " + describe(node),
          "limits");
      return;
    }
    // The limit count is tested before any element is read, so that a list that is too long gives
    // this one report, placed at the first settlement too many.
    if (limits->size() > kMostLimits) {
      bad(position(*limits->get(kMostLimits)),
          "limits holds at most " + std::to_string(kMostLimits) +
              " settlements, each marked and labelled on every histogram and design chart, not " +
              std::to_string(limits->size()),
          "limits");
      return;
    }
    for (const toml::node& element : *limits) {
      const std::optional<float> limit = real(element, "each limit", "limits");
      if (!limit) return;
      if (!(*limit > 0.0f)) {
        bad(position(element), "each limit must be above 0, not " + numberText(*limit), "limits");
        return;
      }
      // Strictly increasing order also rules out a limit given twice. It leaves back() as the
      // largest limit so far, so one comparison is enough.
      if (!study.limits.empty() && *limit <= study.limits.back()) {
        bad(position(element),
            "limits must increase: " + numberText(*limit) + " follows " +
                numberText(study.limits.back()),
            "limits");
        return;
      }
      study.limits.push_back(*limit);
    }
  }

  void readPoints(const toml::node& node, StudyInput& study) {
    const toml::array* points = node.as_array();
    if (points == nullptr) {
      bad(position(node), "points must be an array of point numbers, not " + describe(node),
          "points");
      return;
    }
    for (const toml::node& element : *points) {
      const toml::value<std::int64_t>* number = element.as_integer();
      // A TOML integer has 64 bits. The range is tested before the cast below, which would
      // otherwise turn 4294967297 into point 1. Zero and negative numbers pass here: whether the
      // deck has such a point is for studyPointRefusal to say.
      if (number == nullptr || number->get() < std::numeric_limits<std::int32_t>::min() ||
          number->get() > std::numeric_limits<std::int32_t>::max()) {
        bad(position(element),
            "each point must be a point number of the deck, not " + describe(element), "points");
        return;
      }
      const auto pointNo = static_cast<std::int32_t>(number->get());
      // Searches the points accepted so far, which keeps them in the order of the file.
      const auto twice = std::find_if(study.points.begin(), study.points.end(),
                                      [&](const StudyPoint& p) { return p.number == pointNo; });
      if (twice != study.points.end()) {
        bad(position(element), "point " + std::to_string(pointNo) + " is listed twice", "points");
        return;
      }
      study.points.push_back({pointNo, position(element)});
    }
  }

  std::optional<SamplingMethod> readSampling(const toml::table& sampling, StudyInput& study) {
    std::optional<SamplingMethod> method;
    // Looked up ahead of the loop, so that samples and seed are judged by the method wherever the
    // three keys stand in the table.
    if (const toml::node* node = sampling.get("method")) {
      const std::optional<std::string_view> name = node->value<std::string_view>();
      // `name` is empty for a node that is not a string, so is_string() must be tested before it
      // is dereferenced.
      if (node->is_string()) method = methodNamed(*name);
      if (!method) {
        bad(position(*node),
            "method must be \"sweep\", \"monte-carlo\" or \"latin-hypercube\", not " +
                describe(*node),
            "sampling.method");
      }
    } else {
      missing(position(sampling),
              "[sampling] needs method: \"sweep\", \"monte-carlo\" or \"latin-hypercube\"",
              "sampling.method");
    }
    if (method) study.method = *method;
    // False as well when the method is unknown: samples and seed then still have their ranges
    // checked, and are not refused for belonging to another method.
    const bool sweep = method == SamplingMethod::sweep;
    for (auto&& [key, node] : sampling) {
      const std::string path = "sampling." + keyText(key.str());
      if (key == "method") continue;
      if (key == "samples") {
        if (sweep) {
          bad(position(key),
              "a sweep takes no samples: it runs every combination of the values, one sample each",
              path);
          continue;
        }
        // Only a TOML integer will do: samples = 100.0 is a float, for which as_integer gives
        // null. The limit is cast to the signed type so that a negative count compares as
        // negative.
        const toml::value<std::int64_t>* count = node.as_integer();
        if (count == nullptr || count->get() < 1 ||
            count->get() > static_cast<std::int64_t>(kMaxRandomSamples)) {
          bad(position(node),
              "samples must be a whole number from 1 to " + std::to_string(kMaxRandomSamples) +
                  ", not " + describe(node),
              path);
          continue;
        }
        study.sampleCount = static_cast<std::uint64_t>(count->get());
      } else if (key == "seed") {
        if (sweep) {
          bad(position(key), "a sweep takes no seed: it draws nothing at random", path);
          continue;
        }
        // A TOML integer is signed, so a seed runs from 0 to 2**63 - 1 and the cast to unsigned
        // keeps its value. The key is optional: without it study.seed keeps its default.
        const toml::value<std::int64_t>* seed = node.as_integer();
        if (seed == nullptr || seed->get() < 0) {
          bad(position(node), "seed must be a whole number, 0 or more, not " + describe(node),
              path);
          continue;
        }
        study.seed = static_cast<std::uint64_t>(seed->get());
      } else {
        unknown(key, path, "[sampling]", "[sampling] holds method, samples and seed");
      }
    }
    // Asks for the key, not for a usable count, so a wrong number is reported once. Without a
    // known method nothing is said, as a sweep would need no samples.
    if (method && !sweep && !sampling.contains("samples")) {
      missing(position(sampling),
              std::string("a ") + studyMethodName(*method) +
                  " study needs samples: the number of samples to run",
              "sampling.samples");
    }
    return method;
  }

  /// The item's table, entry and field, with its normalised text; none after
  /// reporting why not.
  std::optional<StudyVariable> readItem(const toml::node& node) {
    const std::string path = "variable.item";
    const toml::value<std::string>* text = node.as_string();
    if (text == nullptr) {
      bad(position(node), "item must be a text such as \"area.1.loading\", not " + describe(node),
          path);
      return std::nullopt;
    }
    const std::string_view item = text->get();
    // Must come before the split below, which takes the first two dots: time.layer.1.cv would come
    // apart as table "time", entry "layer" and field "1.cv".
    if (item.starts_with("time.")) return readTimeItem(node, item);
    // For "area.2.loading" the dots are at 4 and 6, which gives table "area", entry "2" and field
    // "loading". With fewer than two dots `field` stays null and the item is refused below.
    const std::size_t firstDot = item.find('.');
    const std::size_t secondDot =
        firstDot == std::string_view::npos ? std::string_view::npos : item.find('.', firstDot + 1);
    const FieldName* field = nullptr;
    std::optional<StudyTable> table;
    if (secondDot != std::string_view::npos) {
      table = tableNamed(item.substr(0, firstDot));
      const std::string_view fieldName = item.substr(secondDot + 1);
      for (const FieldName& candidate : kFields) {
        if (table == candidate.table && fieldName == candidate.name) field = &candidate;
      }
    }
    if (field == nullptr) {
      bad(position(node),
          "item " + quotedText(item) + " is not one a study varies: " + std::string(kItemList),
          path);
      return std::nullopt;
    }
    StudyVariable variable;
    variable.table = field->table;
    variable.field = field->field;
    variable.where = position(node);
    // Relies on both dots having been found, which a `field` that is not null guarantees.
    const std::string_view entry = item.substr(firstDot + 1, secondDot - firstDot - 1);
    if (entry == "*") {
      // A star is refused for fields such as x or bottom, where one value for all the entries
      // would put them at the same place or depth.
      if (!field->everyEntryAllowed) {
        bad(position(node),
            "item " + quotedText(item) +
                ": '*' (every entry alike) is allowed for loading, unit_weight and "
                "strain_factor only",
            path);
        return std::nullopt;
      }
      variable.entry = kEveryEntry;
    } else {
      std::int32_t number = 0;
      const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), number);
      // from_chars alone would accept "-3" and would stop quietly after the 2 of "2x". Digits only
      // shuts out both, and an empty entry as in "area..loading"; the error code catches a number
      // beyond 32 bits, and the last test refuses 0.
      const bool digitsOnly = !entry.empty() && std::all_of(entry.begin(), entry.end(), [](char c) {
        return c >= '0' && c <= '9';
      });
      if (!digitsOnly || error != std::errc() || end != entry.data() + entry.size() || number < 1) {
        bad(position(node),
            "item " + quotedText(item) + ": the " + tableName(field->table) +
                " number must be a whole number, 1 or more" +
                (field->everyEntryAllowed ? ", or '*' for every " + tableName(field->table) : ""),
            path);
        return std::nullopt;
      }
      variable.entry = number;
    }
    // Built from what was understood, not copied: "area.01.loading" becomes "area.1.loading", so
    // messages name an entry in one way.
    variable.item = tableName(field->table) + "." +
                    (variable.entry == kEveryEntry ? "*" : std::to_string(variable.entry)) + "." +
                    std::string(field->name);
    return variable;
  }

  /// A time item, "time.TABLE.ENTRY.FIELD" (ENTRY a layer or area number, a
  /// drain installation's NAME) or "time.loading.construction_time"; none
  /// after reporting why not.
  std::optional<StudyVariable> readTimeItem(const toml::node& node, std::string_view item) {
    const std::string path = "variable.item";
    // Drops the five characters of "time.", which the caller has tested for.
    const std::string_view rest = item.substr(5);
    // The first and the last dot, because a drain installation's NAME may hold dots:
    // "drains.north.a.spacing" gives table "drains", entry "north.a" and field "spacing".
    const std::size_t tableEnd = rest.find('.');
    const std::size_t fieldStart = rest.rfind('.');
    const TimeFieldName* field = nullptr;
    std::string_view entry;
    if (tableEnd != std::string_view::npos) {
      const std::string_view table = rest.substr(0, tableEnd);
      const std::string_view name = rest.substr(fieldStart + 1);
      for (const TimeFieldName& candidate : kTimeFields) {
        if (table == candidate.table && name == candidate.name) field = &candidate;
      }
      const bool noEntry = field != nullptr && field->field == TimeField::constructionTime;
      // One dot means that no entry was given, which must hold for construction_time and for no
      // other field. "loading.construction_time" passes, while "layer.cv" (entry lacking) and
      // "loading.1.construction_time" (entry too many) lose their field and are refused below.
      if (field != nullptr && noEntry != (fieldStart == tableEnd)) field = nullptr;
      if (field != nullptr && !noEntry) {
        entry = rest.substr(tableEnd + 1, fieldStart - tableEnd - 1);
      }
    }
    if (field == nullptr) {
      bad(position(node),
          "item " + quotedText(item) + " is not one a study varies: " + std::string(kItemList),
          path);
      return std::nullopt;
    }
    StudyVariable variable;
    variable.timeField = field->field;
    variable.where = position(node);
    if (field->field == TimeField::spacing) {
      // A drain installation's NAME is the time file's table key: any text
      // but an empty one (dots included, when the file quotes it).
      if (entry.empty()) {
        bad(position(node), "item " + quotedText(item) + ": the drains' NAME is missing", path);
        return std::nullopt;
      }
      variable.drains = std::string(entry);
    } else if (field->field != TimeField::constructionTime) {
      const std::string table(field->table);
      std::int32_t number = 0;
      const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), number);
      const bool digitsOnly = !entry.empty() && std::all_of(entry.begin(), entry.end(), [](char c) {
        return c >= '0' && c <= '9';
      });
      // The same rule as in readItem. A '*' is no digit and so is refused here, as the message
      // explains.
      if (!digitsOnly || error != std::errc() || end != entry.data() + entry.size() || number < 1) {
        bad(position(node),
            "item " + quotedText(item) + ": the " + table +
                " number must be a whole number, 1 or more (a time item varies one " + table +
                " at a time)",
            path);
        return std::nullopt;
      }
      variable.entry = number;
    }
    variable.item = std::string(item);
    return variable;
  }

  /// A sweep's values; false after reporting why they cannot be used.
  bool readValues(const toml::node& node, StudyVariable& variable) {
    const std::string path = "variable.values";
    const toml::array* values = node.as_array();
    if (values == nullptr) {
      bad(position(node), "values must be an array of numbers, not " + describe(node), path);
      return false;
    }
    if (values->empty()) {
      bad(position(node), "values must list at least one value", path);
      return false;
    }
    // Stops at the first value refused; the caller then drops the variable, so the part already
    // read is not used. Equal values are not refused: [1, 1] counts as two in the sweep's product.
    for (const toml::node& element : *values) {
      const std::optional<float> value = real(element, "each value", path);
      if (!value) return false;
      variable.values.push_back(*value);
    }
    return true;
  }

  /// The distribution's parameters: which it takes, which it needs, and the
  /// relations between them.
  void readDistribution(const toml::table& table, Distribution distribution,
                        std::array<Parameter, 5>& parameters, StudyVariable& variable) {
    const std::string name = studyDistributionName(distribution);
    const bool bell =
        distribution == Distribution::normal || distribution == Distribution::lognormal;
    // `takes` says which parameters a distribution may have and `needs` which it must have.
    // Outside the bell curves the two agree: a uniform needs min and max, a triangular one mode as
    // well.
    const auto takes = [&](std::string_view parameter) {
      if (parameter == "mean" || parameter == "sd") return bell;
      if (parameter == "mode") return distribution == Distribution::triangular;
      return true;  // min and max: bounds of every distribution, optional for the bell curves
    };
    const auto needs = [&](std::string_view parameter) {
      if (bell) return parameter == "mean" || parameter == "sd";
      return takes(parameter);
    };
    // All five parameters are looked at before giving up, so that their slips are reported
    // together.
    bool complete = true;
    for (const Parameter& parameter : parameters) {
      const std::string path = "variable." + std::string(parameter.name);
      if (parameter.node != nullptr && !takes(parameter.name)) {
        bad(parameter.keyAt,
            "a " + name + " distribution takes no " + std::string(parameter.name) + ": it takes " +
                (bell                                    ? "mean, sd and optionally min and max"
                 : distribution == Distribution::uniform ? "min and max"
                                                         : "min, mode and max"),
            path);
        complete = false;
      } else if (parameter.node == nullptr && needs(parameter.name)) {
        missing(position(table), "a " + name + " distribution needs " + std::string(parameter.name),
                path);
        complete = false;
      } else if (parameter.node != nullptr && !parameter.value) {
        // The value was given but refused when it was read, which has made its report; only the
        // flag is set.
        complete = false;
      }
    }
    if (!complete) return;
    // These positions rest on the order in which readVariable lists the parameters: mean, sd, min,
    // mode, max. The two must change together.
    Parameter& mean = parameters[0];
    Parameter& sd = parameters[1];
    Parameter& min = parameters[2];
    Parameter& mode = parameters[3];
    Parameter& max = parameters[4];
    variable.distribution = distribution;
    if (bell) {
      variable.mean = *mean.value;
      variable.sd = *sd.value;
      // A node that is present has a value by now, since the loop above would have returned
      // otherwise. These flags therefore also guard the reads of the optional bounds below.
      variable.hasMin = min.node != nullptr;
      variable.hasMax = max.node != nullptr;
      bool usable = true;
      if (distribution == Distribution::lognormal && !(variable.mean > 0.0f)) {
        bad(position(*mean.node),
            "mean must be above 0 for a lognormal distribution, not " + numberText(variable.mean),
            "variable.mean");
        usable = false;
      }
      if (!(variable.sd > 0.0f)) {
        bad(position(*sd.node), "sd must be above 0, not " + numberText(variable.sd),
            "variable.sd");
        usable = false;
      }
      if (variable.hasMin) variable.min = *min.value;
      if (variable.hasMax) variable.max = *max.value;
      // Equal bounds are refused too, including two that differ in the file but round to the same
      // float.
      if (variable.hasMin && variable.hasMax && !(variable.max > variable.min)) {
        bad(position(*max.node),
            "max must be above min (" + numberText(variable.min) + "), not " +
                numberText(variable.max),
            "variable.max");
        usable = false;
      }
      // Asked only of parameters that passed the tests above, since a share means nothing for an
      // sd of 0. For a normal distribution with mean 10 and sd 1, a min of 12 keeps about 2.3
      // percent and is accepted; a min of 20, ten sd up, keeps far less than a millionth and is
      // refused.
      if (usable && (variable.hasMin || variable.hasMax) &&
          truncationShare(variable) < kLeastShareKept) {
        // Either bound may be the slip; the report goes to max when it is given, otherwise to min.
        const Parameter& bound = variable.hasMax ? max : min;
        bad(position(*bound.node),
            "min and max keep less than a millionth of the " + name +
                " distribution: every value would fall on a bound",
            "variable." + std::string(bound.name));
      }
      return;
    }
    // For uniform and triangular both bounds are required, so they have values here. hasMin and
    // hasMax are not set: they mark the optional truncation of a bell curve.
    variable.min = *min.value;
    variable.max = *max.value;
    if (!(variable.max > variable.min)) {
      bad(position(*max.node),
          "max must be above min (" + numberText(variable.min) + "), not " +
              numberText(variable.max),
          "variable.max");
      return;
    }
    if (distribution == Distribution::triangular) {
      variable.mode = *mode.value;
      // The mode may lie on a bound: min 0, mode 0 and max 3 make a triangle that falls from its
      // left end.
      if (variable.mode < variable.min || variable.mode > variable.max) {
        bad(position(*mode.node),
            "mode must lie between min and max (" + numberText(variable.min) + " to " +
                numberText(variable.max) + "), not " + numberText(variable.mode),
            "variable.mode");
      }
    }
  }

  /// One [[variable]] table; none when it is not usable.
  std::optional<StudyVariable> readVariable(const toml::table& table,
                                            std::optional<SamplingMethod> method,
                                            const toml::node*& valuesNode) {
    std::optional<StudyVariable> variable;
    const toml::node* distributionNode = nullptr;
    // readDistribution picks these by index, so their order is part of the contract between the
    // two methods.
    std::array<Parameter, 5> parameters = {{{"mean", nullptr, {}, std::nullopt},
                                            {"sd", nullptr, {}, std::nullopt},
                                            {"min", nullptr, {}, std::nullopt},
                                            {"mode", nullptr, {}, std::nullopt},
                                            {"max", nullptr, {}, std::nullopt}}};
    const bool sweep = method == SamplingMethod::sweep;
    // With no known method both `sweep` and `random` are false, and neither kind of key is refused
    // as belonging to the other.
    const bool random = method.has_value() && !sweep;
    const std::string methodText = method ? studyMethodName(*method) : "";
    bool usable = true;
    // Holds the values apart from `variable`, since the item may be read after them and its
    // assignment replaces the whole of `variable`.
    StudyVariable values;
    for (auto&& [key, node] : table) {
      const std::string path = "variable." + keyText(key.str());
      const std::string_view name = key.str();
      if (key == "item") {
        variable = readItem(node);
        usable = usable && variable.has_value();
      } else if (key == "values") {
        if (random) {
          bad(position(key),
              "values belong to a sweep: a " + methodText + " variable takes a distribution", path);
          usable = false;
        } else {
          valuesNode = &node;
          // The call stands first so that it runs, and reports, even when an earlier key has made
          // the variable unusable.
          usable = readValues(node, values) && usable;
        }
      } else if (key == "distribution") {
        if (sweep) {
          bad(position(key), "a sweep variable takes no distribution: it takes values", path);
          usable = false;
        } else {
          distributionNode = &node;
        }
      } else if (auto parameter =
                     std::find_if(parameters.begin(), parameters.end(),
                                  [name](const Parameter& p) { return name == p.name; });
                 parameter != parameters.end()) {
        if (sweep) {
          bad(position(key),
              "a sweep variable takes no " + std::string(key.str()) + ": it takes values", path);
          usable = false;
          continue;
        }
        parameter->node = &node;
        parameter->keyAt = position(key);
        parameter->value = real(node, std::string(key.str()), path);
      } else {
        // An unknown key leaves `usable` alone, so the variable can still take part in the checks
        // for items varied twice.
        unknown(key, path, kVariableTable,
                "a [[variable]] holds item, then values (a sweep) or distribution, mean, sd, "
                "min, mode and max");
      }
    }
    if (!table.contains("item")) {
      missing(position(table), "[[variable]] needs item: what in the deck it varies",
              "variable.item");
      usable = false;
    }
    std::optional<Distribution> distribution;
    if (distributionNode != nullptr) {
      const std::optional<std::string_view> name = distributionNode->value<std::string_view>();
      if (distributionNode->is_string()) distribution = distributionNamed(*name);
      if (!distribution) {
        bad(position(*distributionNode),
            "distribution must be \"normal\", \"lognormal\", \"uniform\" or \"triangular\", not " +
                describe(*distributionNode),
            "variable.distribution");
        usable = false;
      }
    }
    // A sweep variable without values is not returned, so readVariables can dereference the node
    // for each sweep variable it receives.
    if (sweep && valuesNode == nullptr) {
      missing(position(table), "a sweep variable needs values: the values to take in turn",
              "variable.values");
      usable = false;
    }
    if (random && distributionNode == nullptr) {
      missing(position(table),
              "a " + methodText +
                  " variable needs distribution: \"normal\", \"lognormal\", \"uniform\" or "
                  "\"triangular\"",
              "variable.distribution");
      usable = false;
    }
    StudyVariable read;
    if (distribution) {
      // readDistribution returns nothing; a higher count of problems afterwards shows that it
      // refused something.
      const std::size_t before = problemCount();
      readDistribution(table, *distribution, parameters, read);
      usable = usable && problemCount() == before;
    }
    // Without a method even a sound variable is held back, as it is not known whether it should
    // have values or a distribution.
    if (!usable || !variable || !method) return std::nullopt;
    // Copied field by field: `variable` already holds the item, its entry and its place, which
    // assigning all of `read` would overwrite.
    variable->values = std::move(values.values);
    variable->distribution = read.distribution;
    variable->mean = read.mean;
    variable->sd = read.sd;
    variable->min = read.min;
    variable->mode = read.mode;
    variable->max = read.max;
    variable->hasMin = read.hasMin;
    variable->hasMax = read.hasMax;
    return variable;
  }

  void readVariables(const toml::node* node, const toml::table& root,
                     std::optional<SamplingMethod> method, StudyInput& study) {
    const toml::array* array = node != nullptr ? node->as_array() : nullptr;
    if (node != nullptr && (array == nullptr || !array->is_array_of_tables())) {
      // An empty array is let through here and gets the report below that [[variable]] is missing,
      // which says more than a complaint about its type.
      if (array == nullptr || !array->empty()) {
        bad(position(*node), "variable must be tables [[variable]], not " + describe(*node),
            "variable");
        return;
      }
    }
    if (array == nullptr || array->empty()) {
      const toml::node& at = node != nullptr ? *node : root;
      missing(position(at), "[[variable]] is missing: a study varies at least one item of the deck",
              "variable");
      return;
    }
    // The running product of the value counts, starting from 1: lists of 2 and 3 values make 6
    // samples.
    std::uint64_t sweepCount = 1;
    bool sweepTooLarge = false;
    bool allUsable = true;
    for (const toml::node& element : *array) {
      const toml::node* valuesNode = nullptr;
      // as_table cannot be null here, since the array was found above to hold tables only.
      std::optional<StudyVariable> variable = readVariable(*element.as_table(), method, valuesNode);
      if (!variable) {
        allUsable = false;
        continue;
      }
      // Compares the new variable with those already accepted, and breaks off after one report
      // however many of them it overlaps.
      for (const StudyVariable& earlier : study.variables) {
        // readItem leaves timeField at its default, so two deck items are equal here and go on to
        // the tests of table and field.
        if (earlier.timeField != variable->timeField) continue;
        if (variable->isTimeItem()) {
          // Both parts are compared for all time items: a layer or area is told by its number,
          // drains by their name, and construction_time, which has neither, matches any second
          // one.
          if (earlier.entry == variable->entry && earlier.drains == variable->drains) {
            bad(variable->where,
                variable->item + " is varied twice: it is already at line " +
                    std::to_string(earlier.where.line),
                "variable.item");
            break;
          }
          continue;
        }
        if (earlier.table != variable->table || earlier.field != variable->field) continue;
        // Two equal entries come first, which covers '*' given twice. One '*' beside a number also
        // overlaps: area.*.loading includes area.3.loading. Two different numbers, such as areas 1
        // and 2, do not.
        if (earlier.entry == variable->entry) {
          bad(variable->where,
              variable->item + " is varied twice: it is already at line " +
                  std::to_string(earlier.where.line),
              "variable.item");
        } else if (earlier.entry == kEveryEntry || variable->entry == kEveryEntry) {
          bad(variable->where,
              variable->item + " and " + earlier.item + " (line " +
                  std::to_string(earlier.where.line) + ") both vary the same entry",
              "variable.item");
        } else {
          continue;
        }
        break;
      }
      // Tested after each factor, and left alone after the first excess, so the product does not
      // go on growing and the limit is reported once.
      if (method == SamplingMethod::sweep && !sweepTooLarge) {
        sweepCount *= variable->values.size();
        if (sweepCount > kMaxSweepSamples) {
          bad(position(*valuesNode),
              "the sweep would run more than " + std::to_string(kMaxSweepSamples) +
                  " samples (the product of the value counts)",
              "variable.values");
          sweepTooLarge = true;
        }
      }
      // A variable reported as an overlap is added as well, so that later ones are compared with
      // it too.
      study.variables.push_back(std::move(*variable));
    }
    // If any variable was dropped, the product lacks its factor and is not stored. For the random
    // methods readSampling has set the count.
    if (allUsable && method == SamplingMethod::sweep) study.sampleCount = sweepCount;
  }
};

// Gives "1 point", but "0 points" and "3 points".
std::string countOf(std::int32_t count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

// Opens no file: the name serves the messages and, through its folder, the paths of the deck and
// time files, whose existence is not tested here.
StudyInput parseStudyFile(std::string_view text, const std::string& fileName) {
  return StudyFileReader(text, fileName).read();
}

StudyInput readStudyFile(const std::string& fileName) {
  return parseStudyFile(readTextFile(fileName, "a study file", kTomlLimits), fileName);
}

std::string studyItemRefusal(const ProblemData& data, const StudyVariable& variable) {
  // A time item names an entry of the time file, about which the deck's data say nothing.
  if (variable.isTimeItem()) return "";
  const std::int32_t n = variable.entry;
  switch (variable.table) {
    case StudyTable::area: {
      const std::int32_t count = data.control.areaCount;
      // Tested ahead of the number so that '*' is refused as well: it has no number to compare,
      // but needs at least one entry to vary. The other tables follow the same order.
      if (count == 0) return "the deck has no loaded areas";
      if (n > count) {
        return "area " + std::to_string(n) + " is not in the deck (it has " +
               countOf(count, "loaded area", "loaded areas") + ")";
      }
      // A circle is its centre and diameter (xlen): it has no second side and
      // no orientation to vary.
      const bool sideOrAngle =
          variable.field == StudyField::ylen || variable.field == StudyField::slope;
      // Entries count from 1. The index is used only after numbers above the count have returned
      // and '*' has been ruled out.
      if (n != kEveryEntry && sideOrAngle && data.areas[n].shape == 2) {
        return (variable.field == StudyField::ylen ? "ylen" : "slope") +
               std::string(" does not apply to circle ") + std::to_string(n) +
               ": a circle has its diameter as xlen";
      }
      return "";
    }
    case StudyTable::pile: {
      const std::int32_t count = data.pileFoundation.pileCount;
      if (count == 0) return "the deck has no piles";
      if (n > count) {
        return "pile " + std::to_string(n) + " is not in the deck (it has " +
               countOf(count, "pile", "piles") + ")";
      }
      return "";
    }
    case StudyTable::layer: {
      const std::int32_t count = data.control.layerCount;
      if (count == 0) return "the deck has no soil layers";
      if (n > count) {
        return "layer " + std::to_string(n) + " is not in the deck (it has " +
               countOf(count, "soil layer", "soil layers") + ")";
      }
      return "";
    }
    case StudyTable::curve: {
      const std::int32_t count = data.control.curveCount;
      if (count == 0) return "the deck has no compressibility curves";
      if (n > count) {
        return "curve " + std::to_string(n) + " is not in the deck (it has " +
               countOf(count, "compressibility curve", "compressibility curves") + ")";
      }
      return "";
    }
  }
  return "";
}

std::string studyPointRefusal(const ProblemData& data, const StudyPoint& point) {
  for (std::int32_t p = 1; p <= data.control.pointCount; ++p) {
    // Matches the number the deck gives the point, not its position: the first point may well be
    // number 10.
    if (data.points[p].pointNo == point.number) return "";
  }
  return "point " + std::to_string(point.number) + " is not in the deck (no settlement point " +
         "of its " + countOf(data.control.pointCount, "point", "points") + " has that number)";
}

// On success `refusal` is cleared and the variable carries the caller's `where`; otherwise the
// result is empty and `refusal` holds the reason.
std::optional<StudyVariable> studyItemNamed(std::string_view item, SourcePosition where,
                                            std::string& refusal) {
  // The item alone in a sweep of one value: whatever a study file accepts
  // as an item, and the same words where it does not.
  std::string quoted = "\"";
  for (const char ch : item) {
    // Plain char may be signed, in which case the bytes of a UTF-8 letter would be negative and be
    // taken for control characters below 0x20.
    const auto c = static_cast<unsigned char>(ch);
    // Unescaped, a quote in the item would end the TOML string early, and the rest would be read
    // as part of the file.
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += ch;
    } else if (c < 0x20 || c == 0x7F) {
      constexpr std::string_view kHex = "0123456789ABCDEF";
      quoted += "\\u00";
      quoted += kHex[c >> 4];
      quoted += kHex[c & 0xF];
    } else {
      quoted += ch;
    }
  }
  quoted += '"';
  // The time key is there so that a time item is not refused for want of a time file. The names
  // "d" and "t" are placeholders that the parser does not open, and the one value satisfies the
  // sweep.
  const std::string text =
      "deck = \"d\"\ntime = \"t\"\n[sampling]\nmethod = \"sweep\"\n[[variable]]\nitem = " + quoted +
      "\nvalues = [1]\n";
  try {
    StudyInput study = parseStudyFile(text, "");
    // Counts on a refused item ending the parse with RunEnd, so that a study that does come back
    // holds its one variable.
    StudyVariable variable = std::move(study.variables.front());
    // Removes the made-up value 1, which only served to make the file complete.
    variable.values.clear();
    variable.where = where;
    refusal.clear();
    return variable;
  } catch (const RunEnd& end) {
    // ":6:8: message (variable.item)": the message alone, without the place
    // in the made-up file and the key there.
    std::string message = end.message;
    if (end.where) message.erase(0, placeText(end.file, *end.where).size());
    const std::string key = " (variable.item)";
    // The key is cut off only when the end is about the item and the text really closes with it;
    // any other message keeps its ending.
    if (end.item == "variable.item" && message.ends_with(key)) {
      message.erase(message.size() - key.size());
    }
    refusal = message;
  }
  return std::nullopt;
}

// These texts go into messages and must stay the ones methodNamed accepts, so that a user can copy
// them into a file.
const char* studyMethodName(SamplingMethod method) {
  switch (method) {
    case SamplingMethod::sweep:
      return "sweep";
    case SamplingMethod::monteCarlo:
      return "monte-carlo";
    case SamplingMethod::latinHypercube:
      return "latin-hypercube";
  }
  return "";
}

// The spellings distributionNamed accepts; readDistribution builds its messages from them.
const char* studyDistributionName(Distribution distribution) {
  switch (distribution) {
    case Distribution::normal:
      return "normal";
    case Distribution::lognormal:
      return "lognormal";
    case Distribution::uniform:
      return "uniform";
    case Distribution::triangular:
      return "triangular";
  }
  return "";
}

}  // namespace fsa
