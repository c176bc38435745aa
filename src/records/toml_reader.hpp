/// \brief What every reader of a TOML input file shares: the one-line
/// diagnostic with the file, line, byte column and key, the choice of the
/// first problem in file order, and how values are quoted back.
#pragma once

#include <toml++/toml.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/source_position.hpp"

namespace fsa {

/// A key one kind of TOML file knows, and the table it belongs in: "" for
/// the top of the file, else the table as a message names it ("[loading]",
/// "a [layer.N] table"). A key that names a table itself is suggested as
/// its header (`shown`: "[layer.N]"); any other key by its name.
struct KnownKey {
  std::string_view key;
  std::string_view table;
  std::string_view shown = {};
};

/// What a reader knows of its kind of file, for messages about a file of
/// another kind or a key in the wrong place.
struct TomlFileKind {
  /// Said of a file that reads as an input deck: "fsa study takes a study
  /// file".
  std::string_view takenBy;
  std::span<const KnownKey> keys;
};

/// The number of single-character edits (insert, delete, replace, swap of
/// two neighbours) that make one text the other, letters compared without
/// their case.
std::size_t editDistance(std::string_view a, std::string_view b);

/// Whether a text that is not TOML reads as an input deck: a first line
/// that is no TOML key or table (a title), and a third and fourth line of
/// numbers alone (the unit system code and the counts).
bool looksLikeInputDeck(std::string_view text);

/// The base of a reader of one kind of TOML file (the time file, the study
/// file). The reader walks the parsed tables and notes every problem it
/// finds rather than stopping at the first, so that the one reported is the
/// first in the file whatever order the reader visits the keys in.
class TomlReader {
 public:
  /// `text`, `fileName` and what `kind` refers to must outlive the reader.
  TomlReader(std::string_view text, const std::string& fileName, const TomlFileKind& kind);

  /// `text` as a TOML basic string, cut short when long; control characters
  /// are escaped so that the diagnostic stays on one line.
  static std::string quotedText(std::string_view text);
  /// A key as it would be written: bare when TOML allows, quoted otherwise.
  static std::string keyText(std::string_view key);
  /// The shortest text that reads back as the same value.
  static std::string numberText(double value);
  static std::string numberText(float value);
  static std::string numberText(std::int64_t value);
  /// What a value is, for "must be ..., not <this>".
  static std::string describe(const toml::node& node);
  /// A TOML integer or float as a double; none for anything else.
  static std::optional<double> numberOf(const toml::node& node);

 protected:
  enum class Bound : std::uint8_t { none, aboveZero, zeroOrAbove };

  const std::string& fileName() const { return fileName_; }

  /// The whole text as a table; a syntax error ends the run at once, since
  /// nothing after it can be trusted. The error is said in the engineer's
  /// terms where it is a common slip: a file that is an input deck, a comma
  /// in a number, a table or key given twice.
  toml::table parse() const;
  /// Ends the run with the first problem noted, if any.
  void finish() const;
  /// Ends the run with "FILE:LINE:COLUMN: message", and " (key)" after it
  /// when a key is named (status 2).
  [[noreturn]] void fail(SourcePosition where, const std::string& message,
                         const std::string& key = {}) const;

  SourcePosition position(const toml::source_position& at) const;
  SourcePosition position(const toml::node& node) const { return position(node.source().begin); }
  SourcePosition position(const toml::key& key) const { return position(key.source().begin); }

  /// Notes a key or value that is wrong where it stands, as "message (key)".
  void bad(SourcePosition where, const std::string& message, const std::string& key);
  /// Notes a key that is not there, pointed at the table that lacks it.
  void missing(SourcePosition where, const std::string& message, const std::string& key);
  /// Notes a key the table it stands in does not have (`table` names it as
  /// KnownKey::table does). A key of the file's kind that belongs in
  /// another table is told where it belongs; a near miss of a key of the
  /// kind is told the nearest; any other is followed by ": hint" when there
  /// is one (what the table holds instead).
  void unknown(const toml::key& key, const std::string& path, std::string_view table,
               const std::string& hint = {});
  /// How many problems have been noted so far.
  std::size_t problemCount() const { return problems_.size(); }

  /// A table the file must give as a table; none after noting why not.
  /// `what` names it in the message ("loading", "layer.2").
  const toml::table* tableAt(const toml::node& node, const std::string& what,
                             const std::string& path);
  /// A real as held (the nearest float), or none after noting why not.
  /// `subject` names the value in the message ("cv", "each time").
  std::optional<float> real(const toml::node& node, const std::string& subject,
                            const std::string& path, Bound bound = Bound::none);

 private:
  /// One thing wrong with the file. Unknown keys and bad values are stated
  /// where they stand; a missing key can only be pointed at its table, so it
  /// is reported after every other error: fixing a typo often supplies it.
  struct Problem {
    SourcePosition where;
    bool missing = false;
    std::string text;
    std::string key;
  };

  /// The message of a syntax error at `where`, in the engineer's terms
  /// where it is a common slip; empty for any other.
  std::string slipAt(SourcePosition& where, std::string_view description) const;
  std::string_view lineAt(std::int32_t line) const;
  /// The key of a `key = value` line as its path: "layer.1.cv".
  std::string keyPathAt(std::int32_t line) const;

  std::string_view text_;
  const std::string& fileName_;
  TomlFileKind kind_;
  std::vector<std::size_t> lineStarts_;
  std::vector<Problem> problems_;
};

}  // namespace fsa
