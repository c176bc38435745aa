/*
 * Reads the input deck from front to back into the problem data and echoes many of the values to
 * the console on the way. The counts of layers, curves, points and loaded areas are checked before
 * they index a table. Later sections lean on earlier ones: the unit system decides how unit
 * weights are converted, and the layer boundaries serve both the settlement points and the loaded
 * areas. Deck positions are kept beside the values, and unit weights, slopes and strains are also
 * kept as entered. Loaded areas that break a rule do not stop the reading at once;
 * endWithDataErrors reports them together.
 */
#include "input/deck_reader.hpp"

#include <array>
#include <cmath>
#include <string>

#include "loads/load_rules.hpp"
#include "model/unit_system.hpp"
#include "records/fixed_text_reader.hpp"
#include "records/free_format_reader.hpp"
#include "records/read_diagnostics.hpp"
#include "records/record_writer.hpp"
#include "records/run_end.hpp"

namespace fsa {

namespace {

/// Refuses the value of item `item` of the read just made.
[[noreturn]] void refuse(const InputFile& deck, std::size_t item, const std::string& what) {
  endRunAt(kExitRefused, deck.itemPosition(item), what);
}

/// A count must not be negative and must fit its table.
void checkCount(const InputFile& deck, std::size_t item, int32_t count, int32_t limit,
                const char* what) {
  // Zero and a count equal to the limit both pass; for zero the loop of that section simply does
  // not run.
  if (count < 0) {
    refuse(deck, item,
           "a negative number of " + std::string(what) + " (" + std::to_string(count) +
               ") is not allowed");
  }
  if (count > limit) {
    refuse(deck, item,
           std::to_string(count) + " " + what + " exceed the limit of " + std::to_string(limit));
  }
}

/// Reads one fixed-field record of W-character words into a text of words.
template <int W, std::size_t N>
void readTextWords(InputFile& deck, const RecordLabel& label, const char* itemName,
                   FixedText<N>& text) {
  constexpr std::size_t kWidth = W;
  // The fields point straight into the characters of the text, so the read fills it in place. With
  // W = 4, field 2 covers characters 8 to 11.
  std::array<TextField, N / kWidth> fields{};
  for (std::size_t k = 0; k < fields.size(); ++k) {
    fields[k] = TextField{W, std::span<char>(text.chars.data() + k * kWidth, kWidth)};
  }
  if (!readFixedText(deck, fields)) {
    deck.failEndOfFile(label.longName() + ": expected " + itemName);
  }
}

// Writes boundaries 0..NL in one go, and is called after each layer. With three layers the console
// gets four values three times over, where the depths of layers still to be read show what the
// table held before. The array has room because the layer count was checked against kMaxLayers.
void echoBoundaryTable(RunContext& run) {
  const ProblemData& data = run.data;
  std::array<FieldValue, kMaxLayers + 1> values{};
  const int32_t last = data.control.layerCount;
  for (int32_t i = 0; i <= last; ++i) values[i] = FieldValue(data.layerBoundaryDepth[i]);
  writeFree(run.console,
            std::span<const FieldValue>(values.data(), static_cast<std::size_t>(last) + 1));
}

// Entry 0 of the boundary table is the ground surface and entry i the bottom of layer i, so layer
// i lies between entries i - 1 and i.
void readSoilLayers(RunContext& run) {
  ProblemData& data = run.data;
  data.layerBoundaryDepth[0] = 0.0f;
  for (int32_t i = 1; i <= data.control.layerCount; ++i) {
    SoilLayer& layer = data.layers[i];
    const RecordLabel label{.group = "layer", .entry = i, .count = data.control.layerCount};
    readFreeFormat(run.deck, label,
                   {{layer.number, "layer number"},
                    {layer.bottomDepth, "bottom depth"},
                    {layer.unitWeight, "unit weight"},
                    {layer.curveIndex, "curve index"},
                    {layer.thicknessFactor, "thickness factor"}});
    // itemPosition speaks of the latest read, so positions must be saved before the next record is
    // read. Items count from 0: item 1 is the bottom depth, item 2 the unit weight.
    data.deckPositions.layerBottom[i] = run.deck.itemPosition(1);
    data.deckPositions.layerUnitWeight[i] = run.deck.itemPosition(2);
    // Must come before the conversion below, which overwrites the layer's own value.
    data.entered.layerUnitWeight[i] = layer.unitWeight;
    // The curves are read later, but their number is already known, so a bad index is refused at
    // the layer that names it. With a curve count of 0 no index can pass.
    if (layer.curveIndex < 1 || layer.curveIndex > data.control.curveCount) {
      refuse(run.deck, 3,
             "soil layer " + std::to_string(i) + " names compressibility curve " +
                 std::to_string(layer.curveIndex) + ", outside 1.." +
                 std::to_string(data.control.curveCount));
    }
    data.layerBoundaryDepth[i] = layer.bottomDepth;
    layer.unitWeight = enteredUnitWeight(data, layer.unitWeight);
    // The echo comes after the conversion, so in S.I. the console shows the unit weight as a mass
    // density and not as it was entered.
    echoBoundaryTable(run);
    writeFreeValues(run.console, layer.number, layer.unitWeight, layer.curveIndex,
                    layer.thicknessFactor);
  }
}

// Each curve is a heading record, a title record and then either one slope or its list of strain
// and pressure points, as the number of points decides.
void readCurves(RunContext& run) {
  ProblemData& data = run.data;
  for (int32_t c = 1; c <= data.control.curveCount; ++c) {
    CompressibilityCurve& curve = data.curves[c];
    const RecordLabel label{.group = "curve", .entry = c, .count = data.control.curveCount};
    readFreeFormat(run.deck, label,
                   {{curve.number, "curve number"}, {curve.pointCount, "number of points"}});
    // Taken now because the message about too many points is made only after the title has been
    // read.
    const SourcePosition pointCountAt = run.deck.itemPosition(1);
    data.deckPositions.curvePointCount[c] = pointCountAt;
    readTextWords<2>(run.deck, label, "title", curve.title);
    // The title is echoed in two-character words: word k starts at character 2k, so word 3 is
    // characters 6 and 7.
    std::array<FieldValue, kCurveTitleWords> words{};
    for (std::size_t k = 0; k < words.size(); ++k)
      words[k] = FieldValue(curve.title.word(2 * k, 2));
    writeFixed<"30A2">(run.console, words);

    // Fewer than two points cannot describe a line, so 0, 1 and even a negative number all mean
    // that a single slope record follows.
    if (curve.pointCount < 2) {
      readFreeFormat(run.deck, label, {{curve.slope, "slope"}});
      data.deckPositions.curveSlope[c] = run.deck.itemPosition(0);
      data.entered.curveSlopePercent[c] = curve.slope;
      curve.slope = percentToFraction(curve.slope);
    } else if (curve.pointCount > kMaxCurvePoints) {
      // Tested before any point is read, since the loop below would otherwise write past the end
      // of the strain and pressure tables. A curve of exactly kMaxCurvePoints points is accepted.
      endRunAt(kExitDataCondition, pointCountAt,
               "compressibility curve " + std::to_string(c) + " (number " +
                   std::to_string(curve.number) + ") announces " +
                   std::to_string(curve.pointCount) + " points, more than the 48 a curve holds");
    } else {
      for (int32_t k = 1; k <= curve.pointCount; ++k) {
        const RecordLabel pointLabel{.group = "curve",
                                     .entry = c,
                                     .count = data.control.curveCount,
                                     .part = "point",
                                     .partEntry = k,
                                     .partCount = curve.pointCount};
        readFreeFormat(run.deck, pointLabel,
                       {{curve.strain[k], "strain"}, {curve.pressure[k], "pressure"}});
        data.deckPositions.curveStrain[c][k] = run.deck.itemPosition(0);
        data.deckPositions.curvePressure[c][k] = run.deck.itemPosition(1);
      }
      // Strains are converted only after the whole curve is in; the entered percentage is saved
      // first because the conversion replaces it. Pressures stay as entered.
      for (int32_t k = 1; k <= curve.pointCount; ++k) {
        data.entered.curveStrainPercent[c][k] = curve.strain[k];
        curve.strain[k] = percentToFraction(curve.strain[k]);
      }
    }
  }
}

// Needs the layer boundaries, from which startSublayerFor works out the start sublayer. A first
// layer outside 1..NL is not refused here; it gives start sublayer 0.
void readSettlementPoints(RunContext& run) {
  ProblemData& data = run.data;
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    SettlementPoint& point = data.points[p];
    const RecordLabel label{
        .group = "settlement point", .entry = p, .count = data.control.pointCount};
    readFreeFormat(run.deck, label,
                   {{point.pointNo, "point number"},
                    {point.x, "x"},
                    {point.y, "y"},
                    {point.firstLayer, "first layer"}});
    data.deckPositions.pointFirstLayer[p] = run.deck.itemPosition(3);
    writeFreeValues(run.console, point.pointNo, point.x, point.y, point.firstLayer);
    point.startSublayer = startSublayerFor(data, point.firstLayer);
  }
}

// An area that fails a rule is only listed by checkLoadedArea and the loop goes on, so one run can
// report every failing area.
void readLoadedAreas(RunContext& run) {
  ProblemData& data = run.data;
  for (int32_t m = 1; m <= data.control.areaCount; ++m) {
    LoadedArea& area = data.areas[m];
    const RecordLabel label{.group = "loaded area", .entry = m, .count = data.control.areaCount};
    readTextWords<4>(run.deck, label, "identifier", area.id);
    // Saved before the numbers are read; endWithDataErrors quotes this line and falls back on it
    // when a value was left out.
    data.deckPositions.areaIdentifier[m] = run.deck.lastLine();
    readFreeFormat(run.deck, label,
                   {{area.shape, "shape"},
                    {area.centerX, "centre x"},
                    {area.centerY, "centre y"},
                    {area.xlen, "xlen"},
                    {area.ylen, "ylen"},
                    {area.slope, "slope"},
                    {area.loading, "loading"},
                    {area.elevation, "elevation"}});
    DeckPositions& positions = data.deckPositions;
    positions.areaShape[m] = run.deck.itemPosition(0);
    positions.areaCenterX[m] = run.deck.itemPosition(1);
    positions.areaCenterY[m] = run.deck.itemPosition(2);
    positions.areaXlen[m] = run.deck.itemPosition(3);
    positions.areaYlen[m] = run.deck.itemPosition(4);
    positions.areaSlope[m] = run.deck.itemPosition(5);
    positions.areaLoading[m] = run.deck.itemPosition(6);
    positions.areaElevation[m] = run.deck.itemPosition(7);
    writeFreeValues(run.console, area.id, area.shape, area.centerX, area.centerY, area.xlen,
                    area.ylen, area.slope, area.loading, area.elevation);
    checkLoadedArea(data, m);
  }
}

// Piles share the load table with the loaded areas, filling the entries after NA.
void readPileFoundation(RunContext& run) {
  ProblemData& data = run.data;
  PileFoundation& foundation = data.pileFoundation;
  readFreeFormat(run.deck, RecordLabel{.group = "pile count"},
                 {{foundation.pileCount, "number of piles"}});
  checkCount(run.deck, 0, foundation.pileCount, kMaxLoadEntries, "piles");
  // Each count may fit alone while the two together overfill the shared table, so the sum is
  // checked as well.
  if (data.control.areaCount + foundation.pileCount > kMaxLoadEntries) {
    refuse(run.deck, 0,
           std::to_string(data.control.areaCount) + " loaded areas and " +
               std::to_string(foundation.pileCount) + " piles exceed the limit of " +
               std::to_string(kMaxLoadEntries) + " load entries");
  }
  // The kind must be known before the loop, because makePileEntry copies it into each pile's
  // entry.
  readFreeFormat(run.deck, RecordLabel{.group = "pile kind"}, {{foundation.pileKind, "pile kind"}});
  data.deckPositions.pileKind = run.deck.itemPosition(0);
  writeFreeValues(run.console, foundation.pileCount, foundation.pileKind, data.control.areaCount);
  for (int32_t k = 1; k <= foundation.pileCount; ++k) {
    // The entry is reset first and then filled by the read, so a field the record does not set
    // keeps its reset value.
    LoadedArea& pile = makePileEntry(data, k);
    int32_t pileNumber = 0;  // read and dropped: Table 5 numbers the piles in order
    const RecordLabel label{.group = "pile", .entry = k, .count = foundation.pileCount};
    readFreeFormat(run.deck, label,
                   {{pileNumber, "pile number"},
                    {pile.centerX, "centre x"},
                    {pile.centerY, "centre y"},
                    {pile.xlen, "xlen"},
                    {pile.ylen, "ylen"},
                    {pile.elevation, "cap depth"},
                    {pile.noFrictionDepth, "no-friction depth"},
                    {pile.pileLength, "pile length"},
                    {pile.loading, "vertical load"}});
    data.deckPositions.pileLoading[k] = run.deck.itemPosition(8);
  }
}

// Failing areas beyond this many are counted but not named.
constexpr int32_t kAreasNamed = 10;

/// Where a value stood, or the line of `fallback` when the read left it
/// unread (a slash before it).
SourcePosition placeOr(SourcePosition where, SourcePosition fallback) {
  return where.line > 0 ? where : fallback;
}

}  // namespace

// The factor is the float nearest 0.01, widened, and the product is rounded to float once. The
// last digit depends on this form: 5 gives about 0.049999997, while 5 / 100 in float would give
// about 0.050000001.
float percentToFraction(float percent) {
  return static_cast<float>(static_cast<double>(percent) * static_cast<double>(0.01f));
}

// In S.I. this relies on data.units, which readInputDeck sets before it reads the layers.
float enteredUnitWeight(const ProblemData& data, float entered) {
  if (data.control.unitSystem != kUnitSystemSI) return entered;
  // From here on a mass density in kg/m**3.
  return static_cast<float>(static_cast<double>(entered) *
                            static_cast<double>(data.units.unitWeightFactor));
}

// Applies both rules again to each area instead of reading the lists made by checkLoadedArea, so
// that it can say which rule, or both, an area breaks.
void endWithDataErrors(const ProblemData& data) {
  const DeckPositions& positions = data.deckPositions;
  int32_t failing = 0;
  SourcePosition firstPlace;
  std::string list;
  std::string boundaries;
  for (int32_t i = 0; i <= data.control.layerCount; ++i) {
    boundaries += (i == 0 ? "" : ", ") + shortestText(data.layerBoundaryDepth[i]);
  }
  for (int32_t m = 1; m <= data.control.areaCount; ++m) {
    const LoadedArea& area = data.areas[m];
    const bool badShape = !hasValidShape(area);
    const bool offBoundary = !isAtLayerBoundary(area, data);
    if (!badShape && !offBoundary) continue;
    // The position given for the run's end belongs to the first failing area: its shape if that is
    // wrong, otherwise its elevation.
    if (++failing == 1) {
      firstPlace = placeOr(badShape ? positions.areaShape[m] : positions.areaElevation[m],
                           positions.areaIdentifier[m]);
    }
    // The count above has already gone up, so with 12 failing areas ten are named and the text
    // ends in "and 2 more".
    if (failing > kAreasNamed) continue;
    std::string what = "'" + std::string(area.id.trimmed()) + "' (line " +
                       std::to_string(positions.areaIdentifier[m].line) + ")";
    if (badShape) what += " has shape code " + std::to_string(area.shape);
    if (badShape && offBoundary) what += " and";
    if (offBoundary) {
      // The boundaries once, at the first area that misses them.
      what += " stands at elevation " + shortestText(area.elevation) + ", on no layer boundary";
      if (!boundaries.empty()) what += " (" + boundaries + ")";
      // An emptied text keeps the list of boundaries from being repeated for later areas.
      boundaries.clear();
    }
    list += (failing == 1 ? "" : "; ") + what;
  }
  if (failing > kAreasNamed) list += "; and " + std::to_string(failing - kAreasNamed) + " more";
  endRunAt(kExitDataCondition, firstPlace,
           std::to_string(failing) +
               (failing == 1 ? " loaded area fails its" : " loaded areas fail their") +
               " checks (see the report file): " + list);
}

int32_t startSublayerFor(const ProblemData& data, int32_t firstLayer) {
  int32_t layers = data.control.layerCount;
  if (layers == 0 || firstLayer < 1 || firstLayer > layers) return 0;
  // The general rule would give 2 * 0 = 0 here, which already stands for a layer out of range.
  if (firstLayer == 1) return 1;
  double top = data.layerBoundaryDepth[firstLayer - 1];
  // Sublayer s ends at depth s / 2, so the depth doubled is the sublayer number. A top at 4.5
  // gives 9; a top at 4.25 gives 8.5, rounded to 9.
  double sublayer = std::round(2.0 * top);  // halves away from zero
  // Far beyond the 775 sublayers any real profile has; keeps the conversion defined.
  if (sublayer > 2147483647.0) return 2147483647;
  // A negative depth from the deck can lead here; the limit keeps the conversion to int32_t
  // defined on this side too.
  if (sublayer < -2147483647.0) return -2147483647;
  return static_cast<int32_t>(sublayer);
}

void readInputDeck(RunContext& run) {
  ProblemData& data = run.data;
  ProblemControl& control = data.control;
  readTextWords<4>(run.deck, RecordLabel{.group = "title line 1", .definite = false}, "title",
                   control.title[0]);
  readTextWords<4>(run.deck, RecordLabel{.group = "title line 2", .definite = false}, "title",
                   control.title[1]);
  readFreeFormat(run.deck, RecordLabel{.group = "unit system"},
                 {{control.unitSystem, "unit system code"}});
  data.deckPositions.unitSystem = run.deck.itemPosition(0);
  // Must be set before the layers are read, since their unit weights are converted on the spot.
  data.units = unitSystemFor(control.unitSystem);
  readFreeFormat(run.deck, RecordLabel{.group = "counts"},
                 {{control.layerCount, "number of layers"},
                  {control.curveCount, "number of curves"},
                  {control.pointCount, "number of points"},
                  {control.areaCount, "number of loaded areas"}});
  // Item numbers 0 to 3 follow the order of the counts record, so each message points at the count
  // it is about.
  checkCount(run.deck, 0, control.layerCount, kMaxLayers, "soil layers");
  checkCount(run.deck, 1, control.curveCount, kMaxCurves, "compressibility curves");
  checkCount(run.deck, 2, control.pointCount, kMaxPoints, "settlement points");
  checkCount(run.deck, 3, control.areaCount, kMaxLoadEntries, "loaded areas");

  // The order is that of the deck and also of need: points and areas look up boundaries that the
  // layers have filled in.
  readSoilLayers(run);
  readCurves(run);
  readSettlementPoints(run);
  readLoadedAreas(run);
  // The caller can tell this early return by the lists; the pile records are then left unread.
  if (!data.wrongShapeAreas.empty() || !data.offBoundaryAreas.empty()) return;
  readPileFoundation(run);
}

}  // namespace fsa
