/*
 * Puts values into a deck in two forms that must agree: writeDeckValues sets them in ProblemData,
 * while deckValuesText writes them into the deck's text. The text side first gathers its changes
 * in an EditList keyed by line and column, which deckValuesPlace rebuilds to work out how far a
 * column has moved. Both forms scale strains through scaledPercent, and deckValuesRefusal tests
 * those same products, so it belongs before either. Items of the time file are passed over on both
 * sides and go through writeTimeValues.
 */
#include "deck_items/deck_items.hpp"

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "input/deck_reader.hpp"
#include "records/run_end.hpp"

namespace fsa {

namespace {

/// The entries 1..count a variable names: one, or all of its table.
template <typename Each>
void forEachEntry(const DeckItem& variable, int32_t count, Each&& each) {
  // A single entry is handed on without being compared with `count`, so it must already lie in
  // 1..count. With kEveryEntry and a count of 0, `each` is not called.
  if (variable.entry != kEveryEntry) {
    each(variable.entry);
    return;
  }
  for (int32_t n = 1; n <= count; ++n) each(n);
}

int32_t tableCount(const ProblemData& data, StudyTable table) {
  switch (table) {
    case StudyTable::area:
      return data.control.areaCount;
    case StudyTable::pile:
      return data.pileFoundation.pileCount;
    case StudyTable::layer:
      return data.control.layerCount;
    case StudyTable::curve:
      return data.control.curveCount;
  }
  return 0;
}

/// A strain or slope as entered, scaled by a strain factor: the percent value
/// the sample's deck writes.
float scaledPercent(float entered, float factor) {
  // The product of two floats is exact in double, so the result is rounded just once. The deck
  // text and the problem data both take their strains from here, which keeps them equal to the
  // last bit.
  return static_cast<float>(static_cast<double>(entered) * static_cast<double>(factor));
}

/// One value of the sample's deck, replacing the token at `where`.
struct DeckEdit {
  float value = 0.0f;
  std::string item;  ///< for diagnostics: "area.*.loading (area 3)"
};

using EditList = std::map<std::pair<int32_t, int32_t>, DeckEdit>;

std::string entryItem(const DeckItem& variable, int32_t n) {
  if (variable.entry != kEveryEntry) return variable.item;
  // Indexed by the enumerator's value, so the names must stay in the order of StudyTable.
  static const char* const kTables[] = {"area", "pile", "layer", "curve"};
  return variable.item + " (" + kTables[static_cast<int>(variable.table)] + " " +
         std::to_string(n) + ")";
}

/// Every deck value these values rewrite, by its place in the deck; a
/// later item naming the same value replaces an earlier.
EditList valueEdits(const ProblemData& data, std::span<const ItemValue> values) {
  const DeckPositions& at = data.deckPositions;
  EditList edits;
  auto edit = [&edits](SourcePosition where, float value, std::string item) {
    // The pair sorts by line and then column, which gives deckValuesText its edits in text order.
    // Assigning through operator[] is what lets a later item win; emplace would keep the earlier
    // one.
    edits[{where.line, where.column}] = DeckEdit{value, std::move(item)};
  };
  for (const ItemValue& value : values) {
    const DeckItem& variable = *value.item;
    const float x = value.value;
    if (variable.isTimeItem()) continue;  // the time file's, not the deck's
    forEachEntry(variable, tableCount(data, variable.table), [&](int32_t n) {
      std::string item = entryItem(variable, n);
      switch (variable.field) {
        case StudyField::loading:
          // Pile positions have a table of their own counted from 1, unlike the pile entries in
          // data.areas, which follow the loaded areas.
          edit(variable.table == StudyTable::pile ? at.pileLoading[n] : at.areaLoading[n], x, item);
          return;
        case StudyField::x:
          edit(at.areaCenterX[n], x, item);
          return;
        case StudyField::y:
          edit(at.areaCenterY[n], x, item);
          return;
        case StudyField::xlen:
          edit(at.areaXlen[n], x, item);
          return;
        case StudyField::ylen:
          edit(at.areaYlen[n], x, item);
          return;
        case StudyField::slope:
          edit(at.areaSlope[n], x, item);
          return;
        case StudyField::unitWeight:
          edit(at.layerUnitWeight[n], x, item);
          return;
        case StudyField::bottom:
          edit(at.layerBottom[n], x, item);
          return;
        case StudyField::strainFactor: {
          const CompressibilityCurve& curve = data.curves[n];
          // A curve with fewer than two points is given by a single slope, so there is one token
          // to rewrite instead of one for each point.
          if (curve.pointCount < 2) {
            edit(at.curveSlope[n], scaledPercent(data.entered.curveSlopePercent[n], x), item);
            return;
          }
          for (int32_t k = 1; k <= curve.pointCount; ++k) {
            edit(at.curveStrain[n][k], scaledPercent(data.entered.curveStrainPercent[n][k], x),
                 item + " point " + std::to_string(k));
          }
          return;
        }
      }
    });
  }
  return edits;
}

// D and Q are accepted as exponent letters, as in Fortran input, so 1.5D+03 is passed as one token
// of seven characters. Only the characters are tested, not whether they form a valid number.
bool isNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'D' || c == 'E' ||
         c == 'Q' || c == 'd' || c == 'e' || c == 'q';
}

/// The byte offsets at which the lines 1.. of a text start.
std::vector<std::size_t> lineStarts(const std::string& text) {
  std::vector<std::size_t> starts{0, 0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts.push_back(i + 1);
  }
  return starts;
}

/// The length of the plain number written at `where`, or 0 when the value
/// is not written there as one number of its own: a null value, a slash, a
/// repeat count (r*c) standing for several values.
std::size_t plainTokenLength(const std::string& text, const std::vector<std::size_t>& starts,
                             SourcePosition where) {
  if (where.line < 1 || where.column < 1) return 0;
  if (static_cast<std::size_t>(where.line) >= starts.size()) return 0;
  // Columns count from 1 and bytes from 0: column 6 of a line starting at byte 40 is byte 45.
  const std::size_t begin =
      starts[static_cast<std::size_t>(where.line)] + static_cast<std::size_t>(where.column) - 1;
  std::size_t end = begin;
  while (end < text.size() && isNumberChar(text[end])) ++end;
  // In 2*3.0 the scan stops at the asterisk after the 2. Replacing that 2 would change the count
  // and not the value.
  if (end < text.size() && text[end] == '*') return 0;
  return end - begin;
}

// The longest result has 15 characters, as in -1.23456789e-38, so the buffer is ample.
// deckValuesPlace measures this same text, so both must keep using this function.
std::string numberText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

/// Ends on the first edit whose value cannot be rewritten in place.
void checkEditsWritable(const std::string& deckText, const std::string& deckName,
                        const EditList& edits, const std::vector<std::size_t>& starts) {
  for (const auto& [place, edit] : edits) {
    const SourcePosition where{place.first, place.second};
    if (plainTokenLength(deckText, starts, where) == 0) {
      endRunIn(kExitRefused, deckName, where,
               "the value of " + edit.item +
                   " is not written out as a number of its own (a repeat count, a null value or a "
                   "slash stands for it); write it out to vary it");
    }
  }
}

}  // namespace

std::string deckValuesRefusal(const ProblemData& data, std::span<const ItemValue> values) {
  for (const ItemValue& value : values) {
    const DeckItem& variable = *value.item;
    const float x = value.value;
    // Tested ahead of the field, so values for time items are covered as well.
    if (!std::isfinite(x))
      return "the value drawn for " + variable.item + " is beyond single precision";
    if (variable.field != StudyField::strainFactor) continue;
    // Returning from the lambda leaves only that call, so the outcome is gathered here across the
    // curves. A finite factor can still fail: 1e38 times an entered 50 is 5e39, above the largest
    // float of about 3.4e38.
    bool finite = true;
    forEachEntry(variable, data.control.curveCount, [&](int32_t n) {
      const CompressibilityCurve& curve = data.curves[n];
      if (curve.pointCount < 2) {
        finite = finite && std::isfinite(scaledPercent(data.entered.curveSlopePercent[n], x));
        return;
      }
      for (int32_t k = 1; k <= curve.pointCount; ++k) {
        finite = finite && std::isfinite(scaledPercent(data.entered.curveStrainPercent[n][k], x));
      }
    });
    if (!finite)
      return "the strain factor drawn for " + variable.item +
             " makes a strain beyond single precision";
  }
  return "";
}

void writeDeckValues(ProblemData& data, const EnteredValues& entered,
                     std::span<const ItemValue> values) {
  const int32_t areas = data.control.areaCount;
  for (const ItemValue& value : values) {
    const DeckItem& variable = *value.item;
    const float x = value.value;
    if (variable.isTimeItem()) continue;  // the time file's, not the deck's
    forEachEntry(variable, tableCount(data, variable.table), [&](int32_t n) {
      // Pile entries follow the loaded areas in one array: with 3 areas, pile 2 is data.areas[5].
      LoadedArea& area = data.areas[variable.table == StudyTable::pile ? areas + n : n];
      switch (variable.field) {
        case StudyField::loading:
          area.loading = x;
          return;
        case StudyField::x:
          area.centerX = x;
          return;
        case StudyField::y:
          area.centerY = x;
          return;
        case StudyField::xlen:
          area.xlen = x;
          return;
        case StudyField::ylen:
          area.ylen = x;
          return;
        case StudyField::slope:
          area.slope = x;
          return;
        case StudyField::unitWeight:
          data.layers[n].unitWeight = enteredUnitWeight(data, x);
          return;
        case StudyField::bottom:
          // The depth is held in two places, which must change together or later steps would see
          // two different bottoms for one layer.
          data.layers[n].bottomDepth = x;
          data.layerBoundaryDepth[n] = x;
          return;
        case StudyField::strainFactor: {
          CompressibilityCurve& curve = data.curves[n];
          if (curve.pointCount < 2) {
            curve.slope = percentToFraction(scaledPercent(entered.curveSlopePercent[n], x));
            return;
          }
          for (int32_t k = 1; k <= curve.pointCount; ++k) {
            // Scaling starts from the entered percent because curve.strain may already hold an
            // earlier factor's result. For an entered 2.5, a factor of 1.2 gives 3 percent, and a
            // following 0.5 gives 1.25, not 1.5.
            curve.strain[k] = percentToFraction(scaledPercent(entered.curveStrainPercent[n][k], x));
          }
          return;
        }
      }
    });
  }
}

std::string deckValuesText(const std::string& deckText, const std::string& deckName,
                           const ProblemData& data, std::span<const ItemValue> values) {
  const EditList edits = valueEdits(data, values);
  const std::vector<std::size_t> starts = lineStarts(deckText);
  // Must come before the copying below, which indexes `starts` without a range check and would
  // insert a value without removing anything where the token length is 0.
  checkEditsWritable(deckText, deckName, edits, starts);

  // The edits come in deck order, each a token of its own, so the text is
  // copied once with every token swapped as it is passed.
  std::string text;
  text.reserve(deckText.size() + 16 * edits.size());
  std::size_t copied = 0;
  for (const auto& [place, edit] : edits) {
    const SourcePosition where{place.first, place.second};
    const std::size_t begin =
        starts[static_cast<std::size_t>(where.line)] + static_cast<std::size_t>(where.column) - 1;
    // Copies the untouched stretch up to the token. In "10, 2.5, 7" with 2.5 becoming 3.25, this
    // adds "10, ", then the new number, and `copied` moves to 7, just past the old token.
    text.append(deckText, copied, begin - copied);
    text += numberText(edit.value);
    copied = begin + plainTokenLength(deckText, starts, where);
  }
  // Adds what follows the last token; without edits this is the whole deck.
  text.append(deckText, copied, std::string::npos);
  return text;
}

SourcePosition deckValuesPlace(const std::string& deckText, const ProblemData& data,
                               std::span<const ItemValue> values, SourcePosition where) {
  if (where.line < 1 || where.column < 1) return where;
  const EditList edits = valueEdits(data, values);
  const std::vector<std::size_t> starts = lineStarts(deckText);
  int32_t shift = 0;
  for (const auto& [place, edit] : edits) {
    // A token starting at the column itself does not count, since its start is moved only by what
    // stands before it.
    if (place.first != where.line || place.second >= where.column) continue;
    const std::size_t length =
        plainTokenLength(deckText, starts, SourcePosition{place.first, place.second});
    if (length == 0) return where;
    // Both sizes are made signed before subtracting, because a shorter number moves the column
    // left: 120.5 rewritten as 118 gives -2, so column 20 becomes 18.
    shift += static_cast<int32_t>(numberText(edit.value).size()) - static_cast<int32_t>(length);
  }
  return SourcePosition{where.line, where.column + shift};
}

void writeTimeValues(TimeInput& time, std::span<const ItemValue> values) {
  for (const ItemValue& value : values) {
    const DeckItem& variable = *value.item;
    const float x = value.value;
    // Layer 2 is time.layers[1]. For an item without an entry this wraps to a huge index, which
    // its case does not use.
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
        // The lookup gives null for an unknown name and is dereferenced untested, so the
        // installation must exist in `time`.
        drainsNamed(time, variable.drains)->spacing = x;
        break;
      case TimeField::constructionTime:
        time.constructionTime = x;
        break;
      case TimeField::start:
        // Likewise needs a matching area table; with several for one area, areaTiming gives the
        // last.
        areaTiming(time, variable.entry)->start = x;
        break;
      case TimeField::removed:
        areaTiming(time, variable.entry)->removed = x;
        break;
    }
  }
}

}  // namespace fsa
