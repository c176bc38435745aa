/*
 * Parses a TOML time file into a TimeInput and checks it against itself: the reader walks the root
 * table, hands known keys to methods and writes usable values into the one TimeInput they share. A
 * refused value is reported and reading goes on, so one pass can gather several problems before
 * finish() is called. Layers are read in two stages, each table by itself and then the boundaries,
 * since either neighbour may state a shared one. Removal times are checked last, because they can
 * depend on a construction time that toml++, with its sorted keys, delivers after some of the
 * loads.
 */
#include "time/time_file.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "model/problem_data.hpp"
#include "records/text_file.hpp"
#include "records/toml_reader.hpp"
#include "time/radial_consolidation.hpp"

namespace fsa {
namespace {

/// The bounds of the values whose results could not be finite numbers.
constexpr float kLeastCv = 1e-10f;
constexpr float kLargestCAlpha = 100.0f;
/// Cα/Cc is a small part of one (0.01 to 0.1 in the literature); above one
/// a clay would creep more in a log cycle of time than it compresses in a
/// log cycle of pressure.
constexpr float kLargestCAlphaOverCc = 1.0f;

/// A whole number 1..largest written plainly, as a layer's or a load's key
/// must be; 0 for anything else ("01", "+1", "1.0", "26" for a layer).
int tableNumber(std::string_view key, int largest) {
  // The first character must be 1 to 9, so each number has one spelling and two keys cannot name
  // the same table. Three digits at most keep the sum below at 999 or less, far from overflow; a
  // largest above 999 would need this limit raised. "12" gives 1, then 1 * 10 + 2 = 12.
  if (key.empty() || key.size() > 3 || key[0] < '1' || key[0] > '9') return 0;
  int number = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number <= largest ? number : 0;
}

int layerNumber(std::string_view key) {
  return tableNumber(key, kMaxLayers);
}

/// A boundary as one table states it.
struct Statement {
  // Meaningful only while node is set; the default by itself states nothing.
  Drainage value = Drainage::drained;
  // Borrowed from the table parsed in read(), which must outlive the Statement.
  const toml::node* node = nullptr;  ///< null: not stated (or not usable)
  std::string key;
};

// A strict order, false for equal positions, as std::sort requires of a comparator. It also tells
// which of two conflicting keys was written second, which the sorted iteration of a toml++ table
// cannot show.
bool before(SourcePosition a, SourcePosition b) {
  return a.line < b.line || (a.line == b.line && a.column < b.column);
}

// readLayer picks the kind from what the table holds: drainage = "free" makes it freeDraining,
// otherwise the presence of a cv key makes it consolidating, and a table with neither stays
// undecided. resolveBoundaries treats an undecided neighbour like a consolidating one, since it
// may still state the shared boundary.
enum class LayerKind : uint8_t { consolidating, freeDraining, undecided };

/// A [layer.N] table as read, before its boundaries are resolved against its
/// neighbours.
struct LayerRead {
  std::string path;  ///< "layer.N"
  LayerKind kind = LayerKind::undecided;
  // Its top and bottom are filled in by resolveBoundaries, from the two statements below or from a
  // neighbour's.
  LayerTiming timing;
  Statement top;
  Statement bottom;
};

// These phrases serve twice, as the table named in the key list below and as an argument to
// unknown(); the shared constants keep the two in step.
constexpr std::string_view kLayerTable = "a [layer.N] table";
constexpr std::string_view kLoadTable = "an [area.K] or [pile.K] table";
constexpr std::string_view kDrainTable = "a [drains.NAME] table";

// A key that a reader method accepts belongs here with its table. The size is written out: one
// more entry without raising 30 fails to compile, while a size too large leaves blank entries at
// the end. The key bottom stands twice because it is a drained or impermeable boundary in a layer
// table but a depth in a drain table.
constexpr std::array<KnownKey, 30> kTimeKeys = {{
    {"times", ""},
    {"loading", "", "[loading]"},
    {"layer", "", "[layer.N]"},
    {"area", "", "[area.K]"},
    {"pile", "", "[pile.K]"},
    {"secondary", "", "[secondary]"},
    {"drains", "", "[drains.NAME]"},
    {"construction_time", "[loading]"},
    {"min_stress_ratio", "[secondary]"},
    {"cv", kLayerTable},
    {"top", kLayerTable},
    {"bottom", kLayerTable},
    {"drainage", kLayerTable},
    {"c_alpha", kLayerTable},
    {"c_alpha_over_cc", kLayerTable},
    {"ch", kLayerTable},
    {"kh", kLayerTable},
    {"start", kLoadTable},
    {"duration", kLoadTable},
    {"removed", kLoadTable},
    {"spacing", kDrainTable},
    {"pattern", kDrainTable},
    {"diameter", kDrainTable},
    {"band", kDrainTable},
    {"smear_ratio", kDrainTable},
    {"permeability_ratio", kDrainTable},
    {"discharge", kDrainTable},
    {"bottom", kDrainTable},
    {"areas", kDrainTable},
    {"region", kDrainTable},
}};

constexpr TomlFileKind kTimeFile{"--time takes a time file (see docs/time-settlement.md)",
                                 kTimeKeys};

// Private inheritance keeps TomlReader's parsing and reporting helpers for the methods here, so
// users of the class see just the constructor and read().
class TimeFileReader : private TomlReader {
 public:
  TimeFileReader(std::string_view text, const std::string& fileName)
      : TomlReader(text, fileName, kTimeFile) {}

  // root must live until readRoot returns, because the layers are handled through pointers into
  // it. finish() comes after the reading, when the problems of the separate tables have been
  // recorded, and before the result is handed out.
  TimeInput read() {
    const toml::table root = parse();
    TimeInput input;
    input.fileName = fileName();
    readRoot(root, input);
    finish();
    return input;
  }

 private:
  // Keys arrive sorted by name, so area comes before loading, and loading before pile, wherever
  // they stand in the file. A branch of the loop must therefore not rely on another root key
  // having been read.
  void readRoot(const toml::table& root, TimeInput& input) {
    const toml::table* layers = nullptr;
    for (auto&& [key, node] : root) {
      const std::string path = keyText(key.str());
      if (key == "times") {
        readTimes(node, input);
      } else if (key == "loading") {
        if (const toml::table* loading = tableAt(node, "loading", path))
          readLoading(*loading, input);
      } else if (key == "layer") {
        layers = tableAt(node, "layer", path);
      } else if (key == "area" || key == "pile") {
        if (const toml::table* loads = tableAt(node, path, path)) {
          readLoads(*loads, key == "area" ? LoadTable::area : LoadTable::pile, path, input);
        }
      } else if (key == "secondary") {
        if (const toml::table* secondary = tableAt(node, "secondary", path))
          readSecondary(*secondary, input);
      } else if (key == "drains") {
        if (const toml::table* drains = tableAt(node, "drains", path)) readDrains(*drains, input);
      } else {
        unknown(key, path, "");
      }
    }
    // Runs even with a null pointer, so that a file with no layer tables is reported. root goes
    // along because the need for times depends on what kinds of layer are found.
    readLayers(layers, root, input);
    // Has to follow the loop: a load without a duration ramps over the construction time, and
    // [loading] is read after [area.K].
    checkRemoval(input);
  }

  /// The [drains.NAME] tables, each an installation of drains; toml++ keeps
  /// a table's keys sorted, so they are put back in file order.
  void readDrains(const toml::table& drains, TimeInput& input) {
    for (auto&& [key, node] : drains) {
      const std::string path = "drains." + keyText(key.str());
      const toml::table* table = tableAt(node, path, path);
      if (table == nullptr) continue;
      input.drains.push_back(readDrain(*table, std::string(key.str()), path));
    }
    std::sort(input.drains.begin(), input.drains.end(),
              [](const DrainInstallation& a, const DrainInstallation& b) {
                return before(a.header, b.header);
              });
  }

  /// A list of positive reals of a fixed length (a band's two sides, a region's four bounds).
  template <std::size_t N>
  std::optional<std::array<float, N>> reals(const toml::node& node, const std::string& name,
                                            const std::string& path, Bound bound,
                                            const char* what) {
    const toml::array* list = node.as_array();
    if (list == nullptr || list->size() != N) {
      // A value that is no array and an array of the wrong length share one message that says what
      // was found: band = [0.1] is reported as "an array of 1 value".
      const std::string given = list == nullptr ? describe(node)
                                                : "an array of " + std::to_string(list->size()) +
                                                      (list->size() == 1 ? " value" : " values");
      bad(position(node), name + " must be " + what + ", not " + given, path);
      return std::nullopt;
    }
    std::array<float, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
      // The first unusable element ends the read, so a caller gets N values or none. The sign rule
      // is the caller's: a band asks for aboveZero, a region for none.
      const std::optional<float> value = real(*list->get(i), name, path, bound);
      if (!value) return std::nullopt;
      values[i] = *value;
    }
    return values;
  }

  // Works in three stages: each key on its own, then the keys that are absent, then the geometry
  // that several keys decide together.
  DrainInstallation readDrain(const toml::table& table, std::string name,
                              const std::string& drainPath) {
    // Counted here so that the geometry check at the end looks at this installation's problems
    // alone; those of earlier tables must not switch it off.
    const std::size_t problemsBefore = problemCount();
    DrainInstallation drain;
    drain.name = std::move(name);
    drain.header = position(table);
    bool patternGiven = false;
    for (auto&& [key, node] : table) {
      const std::string path = drainPath + "." + keyText(key.str());
      if (key == "spacing") {
        if (auto v = real(node, "spacing", path, Bound::aboveZero)) {
          drain.spacing = *v;
          // The position is kept beside the value so that a check made after reading can still
          // point into the file, as checkRemoval does with removedAt.
          drain.spacingAt = position(node);
        }
      } else if (key == "pattern") {
        const std::optional<std::string_view> text = node.value<std::string_view>();
        // is_string is tested first, so *text is read only when the optional holds a string.
        if (node.is_string() && (*text == "triangular" || *text == "square")) {
          drain.pattern = *text == "square" ? DrainPattern::square : DrainPattern::triangular;
          patternGiven = true;
        } else {
          bad(position(node), "pattern must be \"triangular\" or \"square\", not " + describe(node),
              path);
        }
      } else if (key == "diameter" || key == "band") {
        const bool band = key == "band";
        const toml::node* other = table.get(band ? "diameter" : "band");
        if (other != nullptr && before(position(*other), position(key))) {
          bad(position(key),
              "a drain gives its diameter or its band, not both: " +
                  std::string(band ? "diameter" : "band") + " is given above",
              path);
        } else if (!band) {
          if (auto v = real(node, "diameter", path, Bound::aboveZero)) drain.diameter = *v;
        } else if (auto sides = reals<2>(node, "band", path, Bound::aboveZero,
                                         "[width, thickness] of the band drain")) {
          drain.band = *sides;
          // Both ways of sizing a drain end in diameter, so the unit cell check needs no case for
          // bands. A band of 0.1 by 0.004 gives 2 * 0.104 / pi, about 0.066.
          drain.diameter = bandDrainDiameter((*sides)[0], (*sides)[1]);
        }
      } else if (key == "smear_ratio") {
        if (auto v = real(node, "smear_ratio", path)) {
          if (*v < 1.0f) {
            bad(position(node),
                "smear_ratio is the smeared zone's diameter over the drain's, at least 1 (no "
                "smear), not " +
                    describe(node),
                path);
          } else {
            drain.smearRatio = *v;
          }
        }
      } else if (key == "permeability_ratio") {
        if (auto v = real(node, "permeability_ratio", path, Bound::aboveZero))
          drain.permeabilityRatio = *v;
      } else if (key == "discharge") {
        if (auto v = real(node, "discharge", path, Bound::aboveZero)) drain.discharge = *v;
      } else if (key == "bottom") {
        if (auto v = real(node, "bottom", path, Bound::aboveZero)) drain.bottom = *v;
      } else if (key == "areas" || key == "region") {
        const bool region = key == "region";
        const toml::node* other = table.get(region ? "areas" : "region");
        // The same rule as for diameter and band: the choice written later is reported and
        // skipped, the earlier one is read.
        if (other != nullptr && before(position(*other), position(key))) {
          bad(position(key),
              "drains lie under some loaded areas or in a region, not both: " +
                  std::string(region ? "areas" : "region") + " is given above",
              path);
        } else if (region) {
          readRegion(node, path, drain);
        } else {
          readDrainAreas(node, path, drain);
        }
      } else {
        unknown(key, path, kDrainTable);
      }
    }
    // The absence checks ask whether a key is there, not whether its value was usable, so a key
    // already refused in the loop is not reported a second time as missing.
    if (!table.contains("spacing"))
      missing(drain.header, "the drains' spacing is needed", drainPath + ".spacing");
    if (!patternGiven && !table.contains("pattern")) {
      missing(drain.header, "pattern is needed: \"triangular\" or \"square\"",
              drainPath + ".pattern");
    }
    if (!table.contains("diameter") && !table.contains("band")) {
      missing(drain.header, "the drain's diameter (or its band = [width, thickness]) is needed",
              drainPath + ".diameter");
    }
    if (!table.contains("bottom")) {
      missing(drain.header, "bottom, the depth of the drains' tips, is needed",
              drainPath + ".bottom");
    }
    if (!table.contains("areas") && !table.contains("region")) {
      missing(drain.header,
              "where the drains are is needed: areas = [loaded areas] or region = [xmin, xmax, "
              "ymin, ymax]",
              drainPath + ".areas");
    }
    // With no new problem the needed keys are known to be present and usable, so n can be formed
    // and table.get below finds its key. A triangular spacing of 1.5 and a diameter of 0.066 give
    // n = 1.575 / 0.066, about 23.9.
    if (problemCount() == problemsBefore && drain.spacing > 0.0f && drain.diameter > 0.0) {
      const double unitCell = unitCellDiameter(drain);
      const double n = unitCell / drain.diameter;
      const std::string where = drainPath + (table.contains("band") ? ".band" : ".diameter");
      // Written as a negation so that NaN fails as well. n = 1 is refused too, because
      // smearDrainFactor divides by n * n - 1.
      if (!(n > 1.0)) {
        bad(position(*table.get(table.contains("band") ? "band" : "diameter")),
            "the drains fill their unit cell: its diameter " +
                numberText(static_cast<float>(unitCell)) +
                " (from the spacing) is not above the drain's " +
                numberText(static_cast<float>(drain.diameter)),
            where);
      } else if (!(static_cast<double>(drain.smearRatio) < n) && table.contains("smear_ratio")) {
        // Equality is refused: n = 3 takes a smear_ratio of 2.9 but not of 3. This is reached only
        // when the file states the key, so there is a value to point at.
        bad(position(*table.get("smear_ratio")),
            "the smeared zone (smear_ratio " + numberText(drain.smearRatio) +
                ") must lie within the unit cell, whose diameter is " +
                numberText(static_cast<float>(n)) + " times the drain's",
            drainPath + ".smear_ratio");
      }
    }
    return drain;
  }

  void readRegion(const toml::node& node, const std::string& path, DrainInstallation& drain) {
    auto bounds = reals<4>(node, "region", path, Bound::none, "[xmin, xmax, ymin, ymax]");
    if (!bounds) return;
    // The bounds lie in pairs, x at 0 and 1, y at 2 and 3, and each low must be strictly below its
    // high. [0, 10, 5, 5] passes for x and fails for y; the first bad axis ends the check.
    for (std::size_t axis : {0u, 2u}) {
      const float low = (*bounds)[axis];
      const float high = (*bounds)[axis + 1];
      if (!(low < high)) {
        const std::string x = axis == 0 ? "x" : "y";
        bad(position(node),
            "region is [xmin, xmax, ymin, ymax], and its " + x + "min " + numberText(low) +
                " is not below its " + x + "max " + numberText(high),
            path);
        return;
      }
    }
    // Stored only after both axes have passed, so a refused region leaves the field as it was.
    drain.region = *bounds;
  }

  void readDrainAreas(const toml::node& node, const std::string& path, DrainInstallation& drain) {
    const toml::array* list = node.as_array();
    if (list == nullptr || list->empty()) {
      bad(position(node),
          "areas must list the deck's loaded areas by number (1, 2, ...), not " + describe(node),
          path);
      return;
    }
    for (const toml::node& element : *list) {
      const std::optional<int64_t> number = element.value_exact<int64_t>();
      // A real such as 2.0 is refused even though it is whole. The range is tested in 64 bits
      // before the value is narrowed to int32_t below, so a huge number cannot wrap into an
      // acceptable one.
      if (!element.is_integer() || !number || *number < 1 || *number > kMaxLoadEntries) {
        bad(position(element),
            "areas lists loaded areas by their position in the deck, 1 to " +
                std::to_string(kMaxLoadEntries) + ", not " + describe(element),
            path);
        return;
      }
      drain.areas.push_back(static_cast<int32_t>(*number));
    }
    // Set only when the entire list was accepted; a refused element has returned above.
    drain.areasAt = position(node);
  }

  void readSecondary(const toml::table& secondary, TimeInput& input) {
    for (auto&& [key, node] : secondary) {
      const std::string path = "secondary." + keyText(key.str());
      if (key == "min_stress_ratio") {
        if (auto value = real(node, "min_stress_ratio", path, Bound::zeroOrAbove)) {
          input.minStressRatio = *value;
          input.minStressRatioAt = position(node);
        }
      } else {
        unknown(key, path, "[secondary]");
      }
    }
  }

  /// The [area.K] or [pile.K] tables: K is the load's position in the deck,
  /// which the file cannot check; the run does.
  void readLoads(const toml::table& loads, LoadTable table, const std::string& kind,
                 TimeInput& input) {
    for (auto&& [key, node] : loads) {
      const std::string path = kind + "." + keyText(key.str());
      // The plain spelling rule of the layers holds here too: [area.01] is refused instead of
      // becoming a second table for load 1.
      const int number = tableNumber(key.str(), kMaxLoadEntries);
      if (number == 0) {
        unknown(key, path, kind,
                kind + " tables are numbered 1 to " + std::to_string(kMaxLoadEntries) +
                    " by the load's position in the deck");
        continue;
      }
      const toml::table* entry = tableAt(node, path, path);
      if (entry == nullptr) continue;
      LoadTiming load;
      load.table = table;
      load.number = number;
      load.header = position(*entry);
      for (auto&& [field, value] : *entry) {
        const std::string fieldPath = path + "." + keyText(field.str());
        if (field == "start") {
          if (auto v = real(value, "start", fieldPath, Bound::zeroOrAbove)) {
            load.start = *v;
            load.startAt = position(value);
          }
        } else if (field == "duration") {
          // Left empty when not stated, which differs from a stated 0: checkRemoval replaces an
          // empty duration by the construction time, but takes 0 as a ramp that ends where it
          // starts.
          if (auto v = real(value, "duration", fieldPath, Bound::zeroOrAbove)) load.duration = *v;
        } else if (field == "removed") {
          if (auto v = real(value, "removed", fieldPath, Bound::aboveZero)) {
            load.removed = *v;
            load.removedAt = position(value);
          }
        } else {
          unknown(field, fieldPath, kLoadTable);
        }
      }
      // Reached for an empty table too: the entry then carries its table, number and header, with
      // the timing at its defaults.
      input.loads.push_back(load);
    }
  }

  /// A surcharge comes off once: every temporary load of the file at one
  /// time, after its own ramp has ended. Whether the permanent loads' ramps
  /// have ended by then depends on the deck's loads, and is checked there.
  void checkRemoval(const TimeInput& input) {
    // The reference is the first load in list order that has a removal, which need not be the
    // first in the file: areas come before piles, and the numbers are sorted as text, so 10
    // precedes 2.
    const LoadTiming* first = nullptr;
    for (const LoadTiming& load : input.loads) {
      if (!load.removed) continue;
      const std::string path = loadPath(load) + ".removed";
      // Added in double so that the sum is not rounded to float before the comparison. With start
      // 30, no duration and a construction time of 60 the ramp ends at 90; a removal at 90 is
      // refused, one at 91 accepted.
      const double end = static_cast<double>(load.start) +
                         static_cast<double>(load.duration.value_or(input.constructionTime));
      // The mismatch is tested first and the ramp only otherwise, so a load gets at most one
      // message here.
      if (first != nullptr && *load.removed != *first->removed) {
        bad(load.removedAt,
            "a time file takes one removal time: removed = " + numberText(*load.removed) +
                " here, but " + numberText(*first->removed) + " in [" + loadPath(*first) + "]",
            path);
      } else if (!(static_cast<double>(*load.removed) > end)) {
        bad(load.removedAt,
            "removed must be later than the end of the load's own ramp (start + duration = " +
                numberText(end) + "), not " + numberText(*load.removed),
            path);
      }
      // Set whether or not this load's own removal passed, so that later loads are still compared
      // with it.
      if (first == nullptr) first = &load;
    }
  }

  // Rebuilds the path from the stored table and number. Since tableNumber accepts a single
  // spelling of a number, this gives back the key the file used.
  static std::string loadPath(const LoadTiming& load) {
    return std::string(load.table == LoadTable::area ? "area." : "pile.") +
           std::to_string(load.number);
  }

  void readTimes(const toml::node& node, TimeInput& input) {
    const toml::array* times = node.as_array();
    if (times == nullptr) {
      bad(position(node), "times must be an array of numbers, not " + describe(node), "times");
      return;
    }
    if (times->empty()) {
      bad(position(node), "times must list at least one time; leave it out for the default series",
          "times");
      return;
    }
    // Holds the previous time in double, beside the float in input.times, for the wording of the
    // message below. Within this method the name hides the function before().
    double before = 0.0;
    std::size_t count = 0;
    for (const toml::node& element : *times) {
      // Counting before reading stops at the first time past the limit, so an overlong list is
      // reported once, while a list of exactly kMaxTimes is accepted.
      if (++count > static_cast<std::size_t>(kMaxTimes)) {
        bad(position(element),
            "times may list at most " + std::to_string(kMaxTimes) + " times; this is time " +
                std::to_string(count) + " of " + std::to_string(times->size()),
            "times");
        return;
      }
      const std::optional<float> time = real(element, "each time", "times", Bound::aboveZero);
      if (!time) return;
      const double value = numberOf(element).value_or(0.0);
      // The order is tested on the floats that are stored, the message chosen on the doubles as
      // written. After 1, the time 1.00000001 is larger as a double but rounds to the same float,
      // so it is called the same time as reals; 5 after 10 simply "follows" it.
      if (!input.times.empty() && *time <= input.times.back()) {
        bad(position(element),
            value > before
                ? "times must increase: " + numberText(value) + " and " + numberText(before) +
                      " are the same time as reals"
                : "times must increase: " + numberText(value) + " follows " + numberText(before),
            "times");
        return;
      }
      input.times.push_back(*time);
      before = value;
    }
  }

  void readLoading(const toml::table& loading, TimeInput& input) {
    for (auto&& [key, node] : loading) {
      const std::string path = "loading." + keyText(key.str());
      if (key == "construction_time") {
        if (auto value = real(node, "construction_time", path, Bound::zeroOrAbove)) {
          // Doubles as the ramp length of a load that states no duration.
          input.constructionTime = *value;
          input.constructionTimeAt = position(node);
        }
      } else {
        unknown(key, path, "[loading]");
      }
    }
  }

  void readBoundary(const toml::node& node, const std::string& name, const std::string& path,
                    Statement& statement) {
    const std::optional<std::string_view> text = node.value<std::string_view>();
    if (node.is_string() && (*text == "drained" || *text == "impermeable")) {
      // Pointing at the value's node marks the boundary as stated and keeps the place where a
      // later contradiction is reported. On a refused value the statement stays untouched, and so
      // counts as not stated.
      statement = {*text == "drained" ? Drainage::drained : Drainage::impermeable, &node, path};
    } else {
      bad(position(node), name + " must be \"drained\" or \"impermeable\", not " + describe(node),
          path);
    }
  }

  // Reads one table on its own: values go into timing, stated boundaries into top and bottom. What
  // an unstated boundary means is left to resolveBoundaries, where the neighbours are known.
  LayerRead readLayer(const toml::table& table, const std::string& layerPath) {
    LayerRead layer;
    layer.path = layerPath;
    layer.timing.header = position(table);
    // Looked up before the loop because bottom, cv and others sort ahead of drainage, and they
    // must already know whether the layer is free-draining. Without the key, or with a value that
    // is no string, the comparison is false.
    const bool free = table["drainage"].value<std::string_view>() == "free";
    for (auto&& [key, node] : table) {
      const std::string path = layerPath + "." + keyText(key.str());
      const bool consolidationKey = key == "cv" || key == "top" || key == "bottom" ||
                                    key == "c_alpha" || key == "c_alpha_over_cc" || key == "ch" ||
                                    key == "kh";
      if (key == "drainage") {
        // Any other value leaves free false, so the layer then counts as consolidating or
        // undecided according to its cv key.
        if (!free) {
          bad(position(node),
              "drainage must be \"free\" (or left out, for a consolidating layer with cv), not " +
                  describe(node),
              path);
        }
      } else if (free && consolidationKey) {
        bad(position(key),
            "a free-draining layer takes no " + std::string(key.str()) +
                ": with drainage = \"free\" it settles as its load comes on",
            path);
      } else if (key == "cv") {
        if (auto value = real(node, "cv", path, Bound::aboveZero)) {
          // The slowest clays have a cv near 1e-4 ft**2/day. Below 1e-10 the
          // deepest layer the tables hold (387.5 units) would take beyond
          // 1e16 units of time, and near 1e-33 its times are no longer
          // numbers at all.
          if (*value < kLeastCv) {
            bad(position(node), "cv must be at least 1e-10, not " + describe(node), path);
          } else {
            layer.timing.cv = *value;
            layer.timing.cvAt = position(node);
          }
        }
      } else if (key == "c_alpha" || key == "c_alpha_over_cc") {
        const bool ratio = key == "c_alpha_over_cc";
        const std::string other = ratio ? "c_alpha" : "c_alpha_over_cc";
        const toml::node* given = table.get(other);
        // Decided by position, as for a drain's diameter and band, since c_alpha is visited first
        // whatever the file order.
        if (given != nullptr && before(position(*given), position(key))) {
          bad(position(key),
              "a layer gives c_alpha or c_alpha_over_cc, not both: " + other + " is given above",
              path);
        } else if (auto value = real(node, std::string(key.str()), path, Bound::zeroOrAbove)) {
          // A strain in percent per log cycle: beyond 100 it is no strain,
          // and near 1e36 the creep of a sublayer is no longer a number.
          if (!ratio && *value > kLargestCAlpha) {
            // The two keys have different scales and so different limits: 5 is acceptable as
            // c_alpha, a strain of 5 percent, but far too large as c_alpha_over_cc.
            bad(position(node),
                "c_alpha must be a strain in percent from 0 to 100, not " + describe(node), path);
          } else if (ratio && *value > kLargestCAlphaOverCc) {
            bad(position(node),
                "c_alpha_over_cc must be a ratio from 0 to 1, not " + describe(node), path);
          } else {
            (ratio ? layer.timing.cAlphaOverCc : layer.timing.cAlpha) = *value;
            if (!ratio) layer.timing.cAlphaAt = position(node);
          }
        }
      } else if (key == "ch") {
        if (auto value = real(node, "ch", path, Bound::aboveZero)) {
          if (*value < kLeastCv) {
            bad(position(node), "ch must be at least 1e-10, not " + describe(node), path);
          } else {
            layer.timing.ch = *value;
            layer.timing.chAt = position(node);
          }
        }
      } else if (key == "kh") {
        if (auto value = real(node, "kh", path, Bound::aboveZero)) layer.timing.kh = *value;
      } else if (key == "top") {
        readBoundary(node, "top", path, layer.top);
      } else if (key == "bottom") {
        readBoundary(node, "bottom", path, layer.bottom);
      } else {
        unknown(key, path, kLayerTable);
      }
    }
    // The kind follows from the presence of cv, not from its value, so a layer whose cv was
    // refused in the loop is not told again that it needs one.
    if (free) {
      layer.kind = LayerKind::freeDraining;
      layer.timing.freeDraining = true;
    } else if (table.contains("cv")) {
      layer.kind = LayerKind::consolidating;
    }
    return layer;
  }

  // Goes from keys to layers in stages, each relying on the one before: collect the nodes by
  // number, require an unbroken run of tables from 1 to deepest, read each table, settle the
  // boundaries, then copy the timings out.
  void readLayers(const toml::table* layerTable, const toml::table& root, TimeInput& input) {
    // nodes[n] is whatever the file gives as layer n, table or not.
    std::array<const toml::node*, kMaxLayers + 1> nodes{};
    int deepest = 0;
    if (layerTable != nullptr) {
      for (auto&& [key, node] : *layerTable) {
        const std::string path = "layer." + keyText(key.str());
        const int number = layerNumber(key.str());
        if (number == 0) {
          unknown(key, path, "layer",
                  "layers are numbered 1 to " + std::to_string(kMaxLayers) + " in deck order");
          continue;
        }
        nodes[number] = &node;
        deepest = std::max(deepest, number);
      }
    }
    // deepest is still 0 when the layer table is absent, is empty or holds nothing but keys
    // refused above.
    if (deepest == 0) {
      missing(layerTable != nullptr ? position(*layerTable) : position(root),
              "no [layer.N] tables: each deck layer needs one, from [layer.1] down", "layer.1");
      return;
    }
    bool complete = true;
    for (int n = 1; n <= deepest; ++n) {
      const std::string path = "layer." + std::to_string(n);
      if (nodes[n] != nullptr) {
        // tableAt stands before complete in the && so that it runs for this node even after an
        // earlier layer has failed; the other way round, later problems would go unreported.
        complete = tableAt(*nodes[n], path, path) != nullptr && complete;
        continue;
      }
      // A gap has no header of its own: point at the next layer's.
      int next = n + 1;
      while (nodes[next] == nullptr) ++next;
      // The search above stops at deepest at the latest, since that slot is filled. With just
      // layer.1 and layer.3 in the file, n = 2 is reported at the header of layer.3.
      missing(position(*nodes[next]),
              "[" + path +
                  "] is missing: each deck layer needs a table, numbered 1, 2, 3, ... in "
                  "deck order",
              path);
      complete = false;
    }
    // A gap would give the layers around it the wrong neighbours, so the keys inside the tables
    // are not read until the numbering is whole.
    if (!complete) return;

    std::vector<LayerRead> layers;
    for (int n = 1; n <= deepest; ++n) {
      // as_table cannot be null here, because the loop above has checked that each node from 1 to
      // deepest is a table.
      layers.push_back(readLayer(*nodes[n]->as_table(), "layer." + std::to_string(n)));
    }
    resolveBoundaries(layers);
    // Must follow resolveBoundaries, which still writes top and bottom into the timings.
    for (const LayerRead& layer : layers) input.layers.push_back(layer.timing);

    const bool undecided = std::any_of(layers.begin(), layers.end(), [](const LayerRead& l) {
      return l.kind == LayerKind::undecided;
    });
    const bool consolidating = std::any_of(layers.begin(), layers.end(), [](const LayerRead& l) {
      return l.kind == LayerKind::consolidating;
    });
    // An undecided layer may yet consolidate once it is given a cv, so it gets its own message and
    // times is not demanded on its account.
    if (!undecided && !consolidating && !root.contains("times")) {
      missing(position(root),
              "times is needed: no layer consolidates, so there is no default series to scale",
              "times");
    }
  }

  /// Settles each consolidating layer's top and bottom from what it and its
  /// neighbours state. A boundary belongs to both layers it separates, so a
  /// missing one is charged to the layer below it and reported once.
  void resolveBoundaries(std::vector<LayerRead>& layers) {
    // The loop goes from the surface down, with top and bottom pointing at whichever statement
    // settles each boundary, or null when none does. Those pointers lead into layers, so the
    // vector must not grow meanwhile.
    const std::size_t count = layers.size();
    // Both nodes must be set. The result is a reference to one of the arguments, not a copy, so
    // that the caller can tell by address which of the two was chosen.
    const auto laterOf = [](const Statement& a, const Statement& b) -> const Statement& {
      const auto& x = a.node->source().begin;
      const auto& y = b.node->source().begin;
      return (x.line > y.line || (x.line == y.line && x.column > y.column)) ? a : b;
    };
    for (std::size_t i = 0; i < count; ++i) {
      LayerRead& layer = layers[i];
      // A free-draining layer has no boundaries to settle, but it still counts as a neighbour of
      // the layers next to it.
      if (layer.kind == LayerKind::freeDraining) continue;
      // The ground surface is treated like a free-draining layer, so the first layer needs no
      // stated top.
      const bool belowFree = i == 0 || layers[i - 1].kind == LayerKind::freeDraining;
      // False for the deepest layer, which has nothing below it and whose bottom must therefore be
      // stated.
      const bool aboveFree = i + 1 < count && layers[i + 1].kind == LayerKind::freeDraining;
      const std::string number = std::to_string(i + 1);

      // The top: this layer's own statement, or the bottom of a consolidating
      // layer above, or drained under a free-draining layer or the surface.
      const Statement* top = layer.top.node != nullptr ? &layer.top : nullptr;
      bool topConflict = false;
      // belowFree is true for i == 0, so layers[i - 1] is touched only when there is a layer
      // above.
      if (!belowFree && layers[i - 1].bottom.node != nullptr) {
        const Statement& above = layers[i - 1].bottom;
        if (top != nullptr && top->value != above.value) {
          // The contradiction is charged to the statement written later. If [layer.1] has bottom =
          // "drained" and [layer.2] further down has top = "impermeable", the message stands at
          // the second and names the first.
          const Statement& second = laterOf(*top, above);
          const Statement& first = &second == top ? above : *top;
          bad(position(*second.node),
              boundaryName(second) + " = " + drainageText(second.value) + " contradicts " +
                  boundaryName(first) + " = " + drainageText(first.value) + " in [" +
                  layerOf(first) + "]: both state the boundary between the two layers",
              second.key);
          topConflict = true;
        }
        // The neighbour's statement fills in only for an unstated top; when both exist, the
        // layer's own is kept, even after a conflict.
        if (top == nullptr) top = &above;
      }
      // The bottom: this layer's own statement, or the top of a consolidating
      // layer below (checked against this one when that layer is resolved).
      const Statement* bottom = layer.bottom.node != nullptr ? &layer.bottom : nullptr;
      const bool bottomShared = i + 1 < count && !aboveFree;
      if (bottom == nullptr && bottomShared && layers[i + 1].top.node != nullptr) {
        bottom = &layers[i + 1].top;
      }
      // Worked out here without a message, since the next round reports it as a conflict at the
      // top of the layer below. It serves just to hold back the check for two impermeable
      // boundaries.
      const bool bottomConflict = bottomShared && layers[i + 1].top.node != nullptr &&
                                  layer.bottom.node != nullptr &&
                                  layers[i + 1].top.value != layer.bottom.value;

      const bool topMissing = top == nullptr && !belowFree;
      // Higher up, an unstated bottom is either drained by a free-draining layer below or counted
      // as the missing top of the next layer, so it is a problem of this layer only at the base.
      const bool bottomMissing = bottom == nullptr && i + 1 == count;
      // One message names everything the layer lacks. A sole layer that states nothing needs "cv
      // and bottom", because its top is the surface; the second of two such layers needs "cv, top
      // and bottom".
      if (layer.kind == LayerKind::undecided) {
        std::string needs = "cv";
        if (topMissing && bottomMissing) {
          needs += ", top and bottom";
        } else if (topMissing) {
          needs += " and top";
        } else if (bottomMissing) {
          needs += " and bottom";
        }
        missing(layer.timing.header,
                "[layer." + number + "] needs " + needs + ", or drainage = \"free\"",
                layer.path + ".cv");
        continue;
      }
      if (topMissing) {
        missing(layer.timing.header,
                "[layer." + number +
                    "] needs top: the boundary between two consolidating layers is \"drained\" or "
                    "\"impermeable\", stated as top here or as bottom in [layer." +
                    std::to_string(i) + "]",
                layer.path + ".top");
      }
      if (bottomMissing) {
        missing(layer.timing.header,
                "[layer." + number +
                    "] needs bottom: the base of the deepest layer is \"drained\" or "
                    "\"impermeable\"",
                layer.path + ".bottom");
      }
      // Drained is the real answer beside the surface or a free-draining layer. Where a statement
      // is missing it is just a placeholder, as the problem is reported for this layer or the one
      // below.
      layer.timing.top = top != nullptr ? top->value : Drainage::drained;
      layer.timing.bottom = bottom != nullptr ? bottom->value : Drainage::drained;
      // Both boundaries must be stated and undisputed; with a contradiction still open, the layer
      // might turn out to drain after all.
      if (top != nullptr && bottom != nullptr && !topConflict && !bottomConflict &&
          top->value == Drainage::impermeable && bottom->value == Drainage::impermeable) {
        // Either statement may come from a neighbour's table, so the message takes the layer's
        // number from the loop and its place from the statement written later.
        const Statement& second = laterOf(*top, *bottom);
        bad(position(*second.node),
            "[layer." + number +
                "] is impermeable at both top and bottom, so its water cannot drain; make one "
                "\"drained\"",
            second.key);
      }
    }
  }

  static std::string drainageText(Drainage value) {
    return value == Drainage::drained ? "\"drained\"" : "\"impermeable\"";
  }
  // Together with layerOf it splits a statement's key at its last dot: "layer.2.top" gives "top"
  // here and "layer.2" there.
  static std::string boundaryName(const Statement& statement) {
    return statement.key.substr(statement.key.rfind('.') + 1);
  }
  static std::string layerOf(const Statement& statement) {
    return statement.key.substr(0, statement.key.rfind('.'));
  }
};

}  // namespace

// A reader is built for each call and dropped after read(), so it serves a single text.
TimeInput parseTimeFile(std::string_view text, const std::string& fileName) {
  return TimeFileReader(text, fileName).read();
}

// The text read from the file is a temporary that lives until the end of the full expression, so
// the view passed to parseTimeFile stays valid while it is parsed.
TimeInput readTimeFile(const std::string& fileName) {
  return parseTimeFile(readTextFile(fileName, "a time file", kTomlLimits), fileName);
}

// Used by readDrain for its geometry check as well as offered to callers, so both work with the
// same cell. A spacing of 2 gives 2.256 on a square grid and 2.1 on a triangular one.
double unitCellDiameter(const DrainInstallation& drain) {
  return drain.pattern == DrainPattern::square ? squareUnitCellDiameter(drain.spacing)
                                               : triangularUnitCellDiameter(drain.spacing);
}

}  // namespace fsa
