/// \brief The two json types of the results document and the values in them.
///
/// The problem data holds single-precision reals, and each is written as the
/// shortest decimal that reads back to the same float: the document is built
/// with a json type whose number type is float, so that 0.1f is written 0.1
/// and not 0.10000000149011612. The few values derived in double (plan
/// distances, differential settlements, angular distortions) are built with
/// a second json type whose number type is double, so they keep their full
/// precision; the writer joins the two kinds of member in one document.
///
/// JSON has no NaN or infinity (the library would write null); unguarded
/// input can make them, so they are written as the strings "NaN",
/// "Infinity" and "-Infinity".
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fsa {

/// Members in the order they are added, numbers as floats.
using FloatJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                       std::int64_t, std::uint64_t, float>;
/// Members in the order they are added, numbers as doubles.
using DoubleJson = nlohmann::ordered_json;

/// "NaN", "Infinity" or "-Infinity" for a value that is not finite, else null.
const char* nonFiniteName(double value);

/// A float as a json number, or its name when it is not finite.
FloatJson floatValue(float value);
/// A double as a json number, or its name when it is not finite.
DoubleJson doubleValue(double value);

/// The text a float has in the results document: the shortest decimal that
/// reads back to it (written by the same serialiser as the json), or its
/// name when it is not finite. The CSV files use it too, so a value reads
/// the same in both.
std::string floatText(float value);

/// The text a double has in the results document, for the CSV files.
std::string doubleText(double value);

/// Titles, labels and identifiers are fixed-length texts of any bytes; a
/// byte that is not UTF-8 becomes U+FFFD in the document.
inline constexpr auto kInvalidText = FloatJson::error_handler_t::replace;

/// An object written member by member so that members of both json types
/// stand in it, each indented as if the object were dumped whole.
class ObjectText {
 public:
  template <typename Json>
  void member(std::string_view key, const Json& value) {
    written(key, value.dump(2, ' ', false, kInvalidText));
  }

  /// A member whose value is already text, laid out as a json dump(2) at
  /// the top level lays it out (an object of mixed members, finished).
  void written(std::string_view key, std::string_view value) {
    text_ += first_ ? "{\n  \"" : ",\n  \"";
    first_ = false;
    text_ += key;
    text_ += "\": ";
    // Strings escape their line ends, so every line end here is the layout's.
    for (const char c : value) {
      text_ += c;
      if (c == '\n') text_ += "  ";
    }
  }

  /// The object, without a line end after it.
  std::string finish() {
    text_ += first_ ? "{}" : "\n}";
    return std::move(text_);
  }

 private:
  std::string text_;
  bool first_ = true;
};

}  // namespace fsa
