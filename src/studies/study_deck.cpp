#include "studies/study_deck.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "engine/run_steps.hpp"
#include "input/deck_reader.hpp"
#include "input/sublayers.hpp"
#include "model/run_context.hpp"
#include "records/run_end.hpp"
#include "report/data_error_pages.hpp"
#include "report/load_tables.hpp"
#include "report/result_tables.hpp"
#include "report/soil_tables.hpp"
#include "soil/soil_state.hpp"

namespace fsa {

namespace {

/// The entries 1..count a variable names: one, or all of its table.
template <typename Each>
void forEachEntry(const StudyVariable& variable, int32_t count, Each&& each) {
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
  return static_cast<float>(static_cast<double>(entered) * static_cast<double>(factor));
}

/// One value of the sample's deck, replacing the token at `where`.
struct DeckEdit {
  float value = 0.0f;
  std::string item;  ///< for diagnostics: "area.*.loading (area 3)"
};

using EditList = std::map<std::pair<int32_t, int32_t>, DeckEdit>;

std::string entryItem(const StudyVariable& variable, int32_t n) {
  if (variable.entry != kEveryEntry) return variable.item;
  static const char* const kTables[] = {"area", "pile", "layer", "curve"};
  return variable.item + " (" + kTables[static_cast<int>(variable.table)] + " " +
         std::to_string(n) + ")";
}

/// Every deck value a sample with these values rewrites, by its place in the
/// base deck; a later variable naming the same value replaces an earlier.
EditList sampleEdits(const ProblemData& data, const StudyInput& study,
                     std::span<const float> values) {
  const DeckPositions& at = data.deckPositions;
  EditList edits;
  auto edit = [&edits](SourcePosition where, float value, std::string item) {
    edits[{where.line, where.column}] = DeckEdit{value, std::move(item)};
  };
  for (std::size_t v = 0; v < study.variables.size(); ++v) {
    const StudyVariable& variable = study.variables[v];
    const float x = values[v];
    if (variable.isTimeItem()) continue;  // the time file's, not the deck's
    forEachEntry(variable, tableCount(data, variable.table), [&](int32_t n) {
      std::string item = entryItem(variable, n);
      switch (variable.field) {
        case StudyField::loading:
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
  const std::size_t begin =
      starts[static_cast<std::size_t>(where.line)] + static_cast<std::size_t>(where.column) - 1;
  std::size_t end = begin;
  while (end < text.size() && isNumberChar(text[end])) ++end;
  if (end < text.size() && text[end] == '*') return 0;
  return end - begin;
}

std::string numberText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

/// Ends on the first edit whose value cannot be rewritten in place.
void checkEditsWritable(const StudyDeck& deck, const EditList& edits,
                        const std::vector<std::size_t>& starts) {
  for (const auto& [place, edit] : edits) {
    const SourcePosition where{place.first, place.second};
    if (plainTokenLength(deck.deckText, starts, where) == 0) {
      endRunIn(kExitRefused, deck.deckName, where,
               "the value of " + edit.item +
                   " is not written out as a number of its own (a repeat count, a null value or a "
                   "slash stands for it); write it out to vary it");
    }
  }
}

}  // namespace

double studyRoundingStep(const StudyVariable& variable) {
  return variable.field == StudyField::bottom ? kSublayerGridStep : 0.0;
}

float deckFieldValue(const StudyVariable& variable, double drawn) {
  const double step = studyRoundingStep(variable);
  if (step > 0.0 && std::isfinite(drawn)) drawn = std::round(drawn / step) * step;
  return static_cast<float>(drawn);
}

StudyDeck prepareStudyDeck(const std::string& deckText, const std::string& deckName) {
  auto data = std::make_unique<ProblemData>();
  InputFile input(kDeckUnit, deckName, deckText);
  OutputFile report = OutputFile::inMemory(kReportUnit, "report");
  OutputFile results = OutputFile::inMemory(kResultsUnit, "results");
  OutputFile progress = OutputFile::inMemory(kProgressUnit, "progress");
  OutputFile console = OutputFile::inMemory(kConsoleUnit, "console");
  RunContext run{*data, input, report, results, progress, console};
  // The steps of a normal run, tables and all: the report's checks (a curve
  // pressure not above zero) end a deck here as they end its run.
  try {
    readInputDeck(run);
    if (!data->wrongShapeAreas.empty() || !data->offBoundaryAreas.empty()) {
      writeDataErrorPages(run);
      endWithDataErrors(*data);
    }
    buildSublayers(*data);
    computeSoilState(*data);
    writeSoilTables(run);
    writeLoadTables(run);
    computeStressIncrease(run);
    writeStressTable(run);
    computeSettlement(run);
    writeSettlementTable(run);
    writeReportEnd(run);
  } catch (const RunEnd& end) {
    throw placedInDeck(end, deckName);
  }
  StudyDeck deck;
  deck.deckText = deckText;
  deck.deckName = deckName;
  deck.data = std::move(data);
  return deck;
}

std::string sampleValueRefusal(const ProblemData& data, const StudyInput& study,
                               std::span<const float> values) {
  for (std::size_t v = 0; v < study.variables.size(); ++v) {
    const StudyVariable& variable = study.variables[v];
    const float x = values[v];
    if (!std::isfinite(x))
      return "the value drawn for " + variable.item + " is beyond single precision";
    if (variable.field != StudyField::strainFactor) continue;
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

void applySampleValues(ProblemData& data, const EnteredValues& entered, const StudyInput& study,
                       std::span<const float> values) {
  const int32_t areas = data.control.areaCount;
  for (std::size_t v = 0; v < study.variables.size(); ++v) {
    const StudyVariable& variable = study.variables[v];
    const float x = values[v];
    if (variable.isTimeItem()) continue;  // the time file's, not the deck's
    forEachEntry(variable, tableCount(data, variable.table), [&](int32_t n) {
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
            curve.strain[k] = percentToFraction(scaledPercent(entered.curveStrainPercent[n][k], x));
          }
          return;
        }
      }
    });
  }
}

std::string sampleDeckText(const StudyDeck& deck, const StudyInput& study, const SamplingPlan& plan,
                           std::uint64_t sample) {
  std::vector<float> values(study.variables.size());
  for (std::size_t v = 0; v < values.size(); ++v) values[v] = sampleValue(study, plan, v, sample);
  const std::string refusal = sampleValueRefusal(*deck.data, study, values);
  if (!refusal.empty()) {
    endRun(kExitRefused, "sample " + std::to_string(sample) + " cannot be written: " + refusal);
  }
  const EditList edits = sampleEdits(*deck.data, study, values);
  const std::vector<std::size_t> starts = lineStarts(deck.deckText);
  checkEditsWritable(deck, edits, starts);

  // The edits come in deck order, each a token of its own, so the text is
  // copied once with every token swapped as it is passed.
  std::string text;
  text.reserve(deck.deckText.size() + 16 * edits.size());
  std::size_t copied = 0;
  for (const auto& [place, edit] : edits) {
    const SourcePosition where{place.first, place.second};
    const std::size_t begin =
        starts[static_cast<std::size_t>(where.line)] + static_cast<std::size_t>(where.column) - 1;
    text.append(deck.deckText, copied, begin - copied);
    text += numberText(edit.value);
    copied = begin + plainTokenLength(deck.deckText, starts, where);
  }
  text.append(deck.deckText, copied, std::string::npos);
  return text;
}

SourcePosition samplePlace(const StudyDeck& deck, const StudyInput& study,
                           std::span<const float> values, SourcePosition where) {
  if (where.line < 1 || where.column < 1) return where;
  const EditList edits = sampleEdits(*deck.data, study, values);
  const std::vector<std::size_t> starts = lineStarts(deck.deckText);
  int32_t shift = 0;
  for (const auto& [place, edit] : edits) {
    if (place.first != where.line || place.second >= where.column) continue;
    const std::size_t length =
        plainTokenLength(deck.deckText, starts, SourcePosition{place.first, place.second});
    if (length == 0) return where;
    shift += static_cast<int32_t>(numberText(edit.value).size()) - static_cast<int32_t>(length);
  }
  return SourcePosition{where.line, where.column + shift};
}

}  // namespace fsa
