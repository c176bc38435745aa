#include "time/time_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "model/problem_data.hpp"
#include "records/input_file.hpp"
#include "records/run_end.hpp"

namespace fsa {
namespace {

// Keys and strings quoted back to the engineer are cut to this many code
// points, so that a pasted paragraph cannot bury the diagnostic.
constexpr std::size_t kQuotedLength = 40;

std::string hexEscape(unsigned char c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("\\u00") + kDigits[c >> 4] + kDigits[c & 15];
}

/// `text` as a TOML basic string, cut short when long; control characters
/// are escaped so that the diagnostic stays on one line.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  std::size_t codePoints = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto c = static_cast<unsigned char>(text[k]);
    if ((c & 0xC0) != 0x80 && codePoints++ == kQuotedLength) {
      out += "...";
      break;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += hexEscape(c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

/// A key as it would be written: bare when TOML allows, quoted otherwise.
std::string keyText(std::string_view key) {
  const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
  if (bare && key.size() <= kQuotedLength) return std::string(key);
  return quoted(key);
}

std::string numberText(double value) {
  std::array<char, 32> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return std::string(buffer.data(), end);
}

std::string numberText(int64_t value) {
  std::array<char, 32> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return std::string(buffer.data(), end);
}

/// What a value is, for "must be ..., not <this>".
std::string describe(const toml::node& node) {
  switch (node.type()) {
    case toml::node_type::string:
      return "the string " + quoted(node.as_string()->get());
    case toml::node_type::integer:
      return "the number " + numberText(node.as_integer()->get());
    case toml::node_type::floating_point:
      return "the number " + numberText(node.as_floating_point()->get());
    case toml::node_type::boolean:
      return node.as_boolean()->get() ? "true" : "false";
    case toml::node_type::array:
      return "an array";
    case toml::node_type::table:
      return "a table";
    case toml::node_type::date:
      return "a date";
    case toml::node_type::time:
      return "a time of day";
    case toml::node_type::date_time:
      return "a date and time";
    case toml::node_type::none:
      break;
  }
  return "nothing";
}

/// A whole number 1..kMaxLayers written plainly, as a layer's key must be;
/// 0 for anything else ("01", "+1", "1.0", "26").
int layerNumber(std::string_view key) {
  if (key.empty() || key.size() > 2 || key[0] < '1' || key[0] > '9') return 0;
  int number = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return 0;
    number = number * 10 + (c - '0');
  }
  return number <= kMaxLayers ? number : 0;
}

/// A TOML integer or float as a double; none for anything else.
std::optional<double> numberOf(const toml::node& node) {
  if (const auto* integer = node.as_integer()) return static_cast<double>(integer->get());
  if (const auto* floating = node.as_floating_point()) return floating->get();
  return std::nullopt;
}

enum class Bound : uint8_t { aboveZero, zeroOrAbove };

/// One thing wrong with the file. Unknown keys and bad values are stated
/// where they stand; a missing key can only be pointed at its table, so it is
/// reported after every other error: fixing a typo often supplies it.
struct Problem {
  SourcePosition where;
  bool missing = false;
  std::string text;
};

/// A boundary as one table states it.
struct Statement {
  Drainage value = Drainage::drained;
  const toml::node* node = nullptr;  ///< null: not stated (or not usable)
  std::string key;
};

enum class LayerKind : uint8_t { consolidating, freeDraining, undecided };

/// A [layer.N] table as read, before its boundaries are resolved against its
/// neighbours.
struct LayerRead {
  std::string path;  ///< "layer.N"
  LayerKind kind = LayerKind::undecided;
  LayerTiming timing;
  Statement top;
  Statement bottom;
};

class TimeFileReader {
 public:
  TimeFileReader(std::string_view text, const std::string& fileName)
      : text_(text), fileName_(fileName) {
    lineStarts_.push_back(0);
    for (std::size_t k = 0; k < text.size(); ++k) {
      if (text[k] == '\n') lineStarts_.push_back(k + 1);
    }
  }

  TimeInput read() {
    toml::table root;
    try {
      root = toml::parse(text_, std::string_view(fileName_));
    } catch (const toml::parse_error& error) {
      std::string description;
      for (char c : error.description()) {
        const auto u = static_cast<unsigned char>(c);
        description += (u < 0x20 || u == 0x7F) ? hexEscape(u) : std::string(1, c);
      }
      fail(position(error.source().begin), description);
    }
    TimeInput input;
    input.fileName = fileName_;
    readRoot(root, input);
    const auto worst = [&](bool missing) {
      const Problem* first = nullptr;
      for (const Problem& problem : problems_) {
        if (problem.missing != missing) continue;
        if (first == nullptr || problem.where.line < first->where.line ||
            (problem.where.line == first->where.line &&
             problem.where.column < first->where.column)) {
          first = &problem;
        }
      }
      return first;
    };
    const Problem* first = worst(false);
    if (first == nullptr) first = worst(true);
    if (first != nullptr) fail(first->where, first->text);
    return input;
  }

 private:
  [[noreturn]] void fail(SourcePosition where, const std::string& message) const {
    endRun(kExitRefused, fileName_ + ":" + std::to_string(where.line) + ":" +
                             std::to_string(where.column) + ": " + message);
  }

  /// toml++ counts columns in code points after a byte order mark; the
  /// program's diagnostics count bytes, as editors and compilers do.
  SourcePosition position(const toml::source_position& at) const {
    if (at.line == 0) return {1, 1};
    const std::size_t line = std::min<std::size_t>(at.line, lineStarts_.size());
    std::size_t lineStart = lineStarts_[line - 1];
    // A byte order mark is no column: editors do not show it.
    if (line == 1 && text_.substr(0, 3) == "\xEF\xBB\xBF") lineStart = 3;
    std::size_t offset = lineStart;
    for (uint32_t column = 1; column < at.column; ++column) {
      if (offset >= text_.size() || text_[offset] == '\n') break;
      ++offset;
      while (offset < text_.size() && (static_cast<unsigned char>(text_[offset]) & 0xC0) == 0x80) {
        ++offset;
      }
    }
    return {static_cast<int32_t>(line), static_cast<int32_t>(offset - lineStart + 1)};
  }
  SourcePosition position(const toml::node& node) const { return position(node.source().begin); }
  SourcePosition position(const toml::key& key) const { return position(key.source().begin); }

  void bad(SourcePosition where, const std::string& message, const std::string& key) {
    problems_.push_back({where, false, message + " (" + key + ")"});
  }
  void missing(SourcePosition where, const std::string& message, const std::string& key) {
    problems_.push_back({where, true, message + " (" + key + ")"});
  }
  void unknown(const toml::key& key, const std::string& path) {
    const std::string text = keyText(key.str());
    bad(position(key), "unknown key " + (text.front() == '"' ? text : "'" + text + "'"), path);
  }

  /// A table the file must give as a table ([loading], [layer.N]).
  const toml::table* tableAt(const toml::node& node, const std::string& what,
                             const std::string& path) {
    if (const toml::table* table = node.as_table()) return table;
    bad(position(node), what + " must be a table, not " + describe(node), path);
    return nullptr;
  }

  /// A real as held (the nearest float), or none after reporting why not.
  /// `subject` names the value in the message ("cv", "each time").
  std::optional<float> real(const toml::node& node, const std::string& subject,
                            const std::string& path, Bound bound) {
    const std::optional<double> number = numberOf(node);
    if (!number) {
      bad(position(node), subject + " must be a number, not " + describe(node), path);
      return std::nullopt;
    }
    const double value = *number;
    const std::string text =
        node.is_integer() ? numberText(node.as_integer()->get()) : numberText(value);
    const auto held = static_cast<float>(value);
    if (!std::isfinite(value)) {
      bad(position(node), subject + " must be a finite number, not " + text, path);
      return std::nullopt;
    }
    if (!std::isfinite(held)) {
      bad(position(node),
          subject + " must be within the range of a real (about 3.4e38), not " + text, path);
      return std::nullopt;
    }
    if (bound == Bound::aboveZero && !(held > 0.0f)) {
      bad(position(node),
          value > 0.0 ? subject + " must be above 0; " + text + " is too small to hold as a real"
                      : subject + " must be above 0, not " + text,
          path);
      return std::nullopt;
    }
    if (bound == Bound::zeroOrAbove && held < 0.0f) {
      bad(position(node), subject + " must be 0 or above, not " + text, path);
      return std::nullopt;
    }
    return held;
  }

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
      } else {
        unknown(key, path);
      }
    }
    readLayers(layers, root, input);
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
    double before = 0.0;
    std::size_t count = 0;
    for (const toml::node& element : *times) {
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
          input.constructionTime = *value;
        }
      } else {
        unknown(key, path);
      }
    }
  }

  void readBoundary(const toml::node& node, const std::string& name, const std::string& path,
                    Statement& statement) {
    const std::optional<std::string_view> text = node.value<std::string_view>();
    if (node.is_string() && (*text == "drained" || *text == "impermeable")) {
      statement = {*text == "drained" ? Drainage::drained : Drainage::impermeable, &node, path};
    } else {
      bad(position(node), name + " must be \"drained\" or \"impermeable\", not " + describe(node),
          path);
    }
  }

  LayerRead readLayer(const toml::table& table, const std::string& layerPath) {
    LayerRead layer;
    layer.path = layerPath;
    layer.timing.header = position(table);
    const bool free = table["drainage"].value<std::string_view>() == "free";
    for (auto&& [key, node] : table) {
      const std::string path = layerPath + "." + keyText(key.str());
      const bool consolidationKey =
          key == "cv" || key == "top" || key == "bottom" || key == "c_alpha";
      if (key == "drainage") {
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
        if (auto value = real(node, "cv", path, Bound::aboveZero)) layer.timing.cv = *value;
      } else if (key == "c_alpha") {
        if (auto value = real(node, "c_alpha", path, Bound::zeroOrAbove)) {
          layer.timing.cAlpha = *value;
        }
      } else if (key == "top") {
        readBoundary(node, "top", path, layer.top);
      } else if (key == "bottom") {
        readBoundary(node, "bottom", path, layer.bottom);
      } else {
        unknown(key, path);
      }
    }
    if (free) {
      layer.kind = LayerKind::freeDraining;
      layer.timing.freeDraining = true;
    } else if (table.contains("cv")) {
      layer.kind = LayerKind::consolidating;
    }
    return layer;
  }

  void readLayers(const toml::table* layerTable, const toml::table& root, TimeInput& input) {
    // nodes[n] is whatever the file gives as layer n, table or not.
    std::array<const toml::node*, kMaxLayers + 1> nodes{};
    int deepest = 0;
    if (layerTable != nullptr) {
      for (auto&& [key, node] : *layerTable) {
        const std::string path = "layer." + keyText(key.str());
        const int number = layerNumber(key.str());
        if (number == 0) {
          const std::string text = keyText(key.str());
          bad(position(key),
              "unknown key " + (text.front() == '"' ? text : "'" + text + "'") +
                  ": layers are numbered 1 to " + std::to_string(kMaxLayers) + " in deck order",
              path);
          continue;
        }
        nodes[number] = &node;
        deepest = std::max(deepest, number);
      }
    }
    if (deepest == 0) {
      missing(layerTable != nullptr ? position(*layerTable) : position(root),
              "no [layer.N] tables: each deck layer needs one, from [layer.1] down", "layer.1");
      return;
    }
    bool complete = true;
    for (int n = 1; n <= deepest; ++n) {
      const std::string path = "layer." + std::to_string(n);
      if (nodes[n] != nullptr) {
        complete = tableAt(*nodes[n], path, path) != nullptr && complete;
        continue;
      }
      // A gap has no header of its own: point at the next layer's.
      int next = n + 1;
      while (nodes[next] == nullptr) ++next;
      missing(position(*nodes[next]),
              "[" + path +
                  "] is missing: each deck layer needs a table, numbered 1, 2, 3, ... in "
                  "deck order",
              path);
      complete = false;
    }
    if (!complete) return;

    std::vector<LayerRead> layers;
    for (int n = 1; n <= deepest; ++n) {
      layers.push_back(readLayer(*nodes[n]->as_table(), "layer." + std::to_string(n)));
    }
    resolveBoundaries(layers);
    for (const LayerRead& layer : layers) input.layers.push_back(layer.timing);

    const bool undecided = std::any_of(layers.begin(), layers.end(), [](const LayerRead& l) {
      return l.kind == LayerKind::undecided;
    });
    const bool consolidating = std::any_of(layers.begin(), layers.end(), [](const LayerRead& l) {
      return l.kind == LayerKind::consolidating;
    });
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
    const std::size_t count = layers.size();
    const auto laterOf = [](const Statement& a, const Statement& b) -> const Statement& {
      const auto& x = a.node->source().begin;
      const auto& y = b.node->source().begin;
      return (x.line > y.line || (x.line == y.line && x.column > y.column)) ? a : b;
    };
    for (std::size_t i = 0; i < count; ++i) {
      LayerRead& layer = layers[i];
      if (layer.kind == LayerKind::freeDraining) continue;
      const bool belowFree = i == 0 || layers[i - 1].kind == LayerKind::freeDraining;
      const bool aboveFree = i + 1 < count && layers[i + 1].kind == LayerKind::freeDraining;
      const std::string number = std::to_string(i + 1);

      // The top: this layer's own statement, or the bottom of a consolidating
      // layer above, or drained under a free-draining layer or the surface.
      const Statement* top = layer.top.node != nullptr ? &layer.top : nullptr;
      bool topConflict = false;
      if (!belowFree && layers[i - 1].bottom.node != nullptr) {
        const Statement& above = layers[i - 1].bottom;
        if (top != nullptr && top->value != above.value) {
          const Statement& second = laterOf(*top, above);
          const Statement& first = &second == top ? above : *top;
          bad(position(*second.node),
              boundaryName(second) + " = " + drainageText(second.value) + " contradicts " +
                  boundaryName(first) + " = " + drainageText(first.value) + " in [" +
                  layerOf(first) + "]: both state the boundary between the two layers",
              second.key);
          topConflict = true;
        }
        if (top == nullptr) top = &above;
      }
      // The bottom: this layer's own statement, or the top of a consolidating
      // layer below (checked against this one when that layer is resolved).
      const Statement* bottom = layer.bottom.node != nullptr ? &layer.bottom : nullptr;
      const bool bottomShared = i + 1 < count && !aboveFree;
      if (bottom == nullptr && bottomShared && layers[i + 1].top.node != nullptr) {
        bottom = &layers[i + 1].top;
      }
      const bool bottomConflict = bottomShared && layers[i + 1].top.node != nullptr &&
                                  layer.bottom.node != nullptr &&
                                  layers[i + 1].top.value != layer.bottom.value;

      const bool topMissing = top == nullptr && !belowFree;
      const bool bottomMissing = bottom == nullptr && i + 1 == count;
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
      layer.timing.top = top != nullptr ? top->value : Drainage::drained;
      layer.timing.bottom = bottom != nullptr ? bottom->value : Drainage::drained;
      if (top != nullptr && bottom != nullptr && !topConflict && !bottomConflict &&
          top->value == Drainage::impermeable && bottom->value == Drainage::impermeable) {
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
  static std::string boundaryName(const Statement& statement) {
    return statement.key.substr(statement.key.rfind('.') + 1);
  }
  static std::string layerOf(const Statement& statement) {
    return statement.key.substr(0, statement.key.rfind('.'));
  }

  std::string_view text_;
  const std::string& fileName_;
  std::vector<std::size_t> lineStarts_;
  std::vector<Problem> problems_;
};

}  // namespace

TimeInput parseTimeFile(std::string_view text, const std::string& fileName) {
  return TimeFileReader(text, fileName).read();
}

TimeInput readTimeFile(const std::string& fileName) {
  if (fileName == "-") {
    endRun(kExitRefused, "cannot open -: a time file is read from a file, not from standard input");
  }
  auto refuse = [&](const char* verb, int error) {
    endRun(kExitRefused,
           std::string("cannot ") + verb + " " + fileName + ": " + std::strerror(error));
  };
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) refuse("open", errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(fd);
    refuse("open", error);
  }
  std::string bytes;
  if (const int error = readAllBytes(fd, bytes); error != 0) {
    ::close(fd);
    refuse("read", error);
  }
  ::close(fd);
  return parseTimeFile(bytes, fileName);
}

}  // namespace fsa
