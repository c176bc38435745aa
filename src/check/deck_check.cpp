#include "check/deck_check.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/deck_run.hpp"
#include "input/deck_reader.hpp"
#include "input/sublayers.hpp"
#include "loads/load_rules.hpp"
#include "model/memory_run.hpp"
#include "model/run_context.hpp"
#include "records/channels.hpp"
#include "records/input_file.hpp"
#include "records/output_file.hpp"
#include "records/read_diagnostics.hpp"

namespace fsa {

namespace {

/// The deck's bytes line by line, as the reader splits them, to quote the
/// values the warnings are about as they were written.
class DeckLines {
 public:
  explicit DeckLines(const std::string& bytes) : bytes_(bytes) {
    starts_.push_back(0);
    for (std::size_t k = 0; k < bytes_.size(); ++k) {
      if (bytes_[k] == '\n') starts_.push_back(k + 1);
    }
  }

  /// Lines ended by a line feed.
  int32_t terminatedLines() const { return static_cast<int32_t>(starts_.size()) - 1; }
  /// The bytes after the last line feed: a line the reader never delivers.
  std::string_view tail() const { return std::string_view(bytes_).substr(starts_.back()); }

  /// The value written at `where` between single quotes; "(a null value)"
  /// for an item given by a comma (no column), "(cut off by a slash)".
  std::string valueAt(SourcePosition where) const {
    if (where.line < 1 || where.line > terminatedLines() || where.column < 1) {
      return "(a null value)";
    }
    const std::size_t begin = starts_[static_cast<std::size_t>(where.line) - 1];
    const std::size_t end = starts_[static_cast<std::size_t>(where.line)] - 1;
    std::size_t at = begin + static_cast<std::size_t>(where.column) - 1;
    if (at >= end || bytes_[at] == '/') return "(cut off by a slash)";
    std::size_t stop = at;
    while (stop < end && bytes_[stop] != ' ' && bytes_[stop] != '\t' && bytes_[stop] != ',' &&
           bytes_[stop] != '/' && bytes_[stop] != '\r') {
      ++stop;
    }
    return "'" + bytes_.substr(at, stop - at) + "'";
  }

 private:
  const std::string& bytes_;
  std::vector<std::size_t> starts_;  // offset of each line; the last one starts the tail
};

/// What the bytes of the file say before any record is read: a byte-order
/// mark, line ends the reader does not know, a last line it never reads.
void checkFile(const std::string& bytes, const DeckLines& lines,
               std::vector<DeckWarning>& warnings) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    warnings.push_back({{1, 1},
                        "the file starts with a UTF-8 byte-order mark, which title line 1 "
                        "keeps as its first three characters"});
  }
  const std::string_view tail = lines.tail();
  const int32_t tailLine = lines.terminatedLines() + 1;
  if (const std::size_t cr = tail.find('\r'); cr != std::string_view::npos) {
    warnings.push_back({{tailLine, static_cast<int32_t>(cr) + 1},
                        "a carriage return without a line feed ends no line: from here to the "
                        "end the file is one line, which is not read"});
  } else if (const std::size_t text = tail.find_first_not_of(" \t\x1a");
             text != std::string_view::npos) {
    warnings.push_back({{tailLine, static_cast<int32_t>(text) + 1},
                        "the last line has no line end, so it is not read"});
  }
}

void checkLayers(const ProblemData& data, const DeckLines& lines,
                 std::vector<DeckWarning>& warnings) {
  const DeckPositions& at = data.deckPositions;
  for (int32_t i = 1; i <= data.control.layerCount; ++i) {
    const std::string layer = "layer " + std::to_string(i);
    if (!(data.layerBoundaryDepth[i] > data.layerBoundaryDepth[i - 1])) {
      warnings.push_back({at.layerBottom[i],
                          layer + " bottom depth " + lines.valueAt(at.layerBottom[i]) +
                              " is not below " +
                              (i == 1 ? std::string("the ground surface")
                                      : "the bottom of layer " + std::to_string(i - 1) + " (" +
                                            shortestText(data.layerBoundaryDepth[i - 1]) + ")")});
    }
    if (!(data.layers[i].unitWeight > 0.0f)) {
      warnings.push_back(
          {at.layerUnitWeight[i],
           layer + " unit weight " + lines.valueAt(at.layerUnitWeight[i]) + " is not above zero"});
    }
  }
}

/// The sublayers are half units counted from the ground surface, and each
/// layer takes the whole half units its thickness holds: a bottom off that
/// grid leaves the rest of the layer to the sublayers of the layers below,
/// which then run short of the profile's bottom. The run reads such a deck
/// without a word and its settlements shift; the checker says where.
void checkSublayerGrid(const ProblemData& data, const DeckLines& lines,
                       std::vector<DeckWarning>& warnings) {
  const std::vector<int32_t> layerOf = sublayerLayers(data);
  const auto count = static_cast<int32_t>(layerOf.size()) - 1;
  int32_t last = 0;  // the last sublayer of the layers so far
  for (int32_t i = 1; i <= data.control.layerCount; ++i) {
    while (last < count && layerOf[static_cast<std::size_t>(last + 1)] <= i) ++last;
    const float bottom = data.layerBoundaryDepth[i];
    const float end = data.sublayers[last].bottomDepth;
    if (!(data.layerBoundaryDepth[i] > data.layerBoundaryDepth[i - 1]) || end == bottom) continue;
    const std::string layer = "layer " + std::to_string(i);
    const double halves = static_cast<double>(bottom) * 2.0;
    std::string text =
        layer + " bottom depth " + lines.valueAt(data.deckPositions.layerBottom[i]) +
        (halves == std::floor(halves) ? " is on the 0.5 grid, but a layer above is not"
                                      : " is off the 0.5 grid of the sublayers") +
        ": its sublayers end at " + shortestText(end);
    if (last < count) {
      const int32_t next = last + 1;
      text += ", so sublayer " + std::to_string(next) + " (" + shortestText(end) + " to " +
              shortestText(data.sublayers[next].bottomDepth) + ") takes the curve and unit " +
              "weight of layer " + std::to_string(layerOf[static_cast<std::size_t>(next)]);
    } else {
      text += ", so the profile from there to " + shortestText(bottom) + " is left out";
    }
    warnings.push_back({data.deckPositions.layerBottom[i], text + "; keep layer bottoms on "
                                                                  "multiples of 0.5"});
  }
}

void checkCurves(const ProblemData& data, const DeckLines& lines,
                 std::vector<DeckWarning>& warnings) {
  const DeckPositions& at = data.deckPositions;
  for (int32_t c = 1; c <= data.control.curveCount; ++c) {
    const CompressibilityCurve& curve = data.curves[c];
    const std::string name = "curve " + std::to_string(c);
    if (curve.pointCount < 0) {
      warnings.push_back({at.curvePointCount[c], name + " announces " +
                                                     std::to_string(curve.pointCount) +
                                                     " points; it is read as a single slope"});
    }
    if (curve.pointCount < 2 || curve.pointCount > kMaxCurvePoints) continue;
    for (int32_t k = 2; k <= curve.pointCount; ++k) {
      const std::string point = name + " point " + std::to_string(k);
      const std::string before = "that of point " + std::to_string(k - 1) + " (";
      if (curve.strain[k] < curve.strain[k - 1]) {
        warnings.push_back(
            {at.curveStrain[c][k], point + " strain " + lines.valueAt(at.curveStrain[c][k]) +
                                       " is below " + before +
                                       lines.valueAt(at.curveStrain[c][k - 1]) + ")"});
      }
      if (!(curve.pressure[k] > curve.pressure[k - 1])) {
        warnings.push_back(
            {at.curvePressure[c][k], point + " pressure " + lines.valueAt(at.curvePressure[c][k]) +
                                         " is not above " + before +
                                         lines.valueAt(at.curvePressure[c][k - 1]) + ")"});
      }
    }
  }
}

void checkPointsAndLoads(const ProblemData& data, std::vector<DeckWarning>& warnings) {
  const DeckPositions& at = data.deckPositions;
  const int32_t layers = data.control.layerCount;
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    const SettlementPoint& point = data.points[p];
    if (point.firstLayer >= 1 && point.firstLayer <= layers) continue;
    warnings.push_back(
        {at.pointFirstLayer[p], "settlement point " + std::to_string(p) + " names first layer " +
                                    std::to_string(point.firstLayer) + ", outside the layers 1.." +
                                    std::to_string(layers) + "; its start sublayer becomes 0"});
  }
  for (int32_t m = 1; m <= data.control.areaCount; ++m) {
    const LoadedArea& area = data.areas[m];
    const std::string name =
        "loaded area " + std::to_string(m) + " '" + std::string(area.id.trimmed()) + "'";
    if (area.shape == kShapeRectangle && (area.xlen == 0.0f || area.ylen == 0.0f)) {
      const bool x = area.xlen == 0.0f;
      warnings.push_back(
          {x ? at.areaXlen[m] : at.areaYlen[m],
           name + " is a rectangle with " + (x ? "xlen" : "ylen") + " 0: it loads nothing"});
    } else if (area.shape == kShapeCircle && area.xlen == 0.0f) {
      warnings.push_back({at.areaXlen[m], name + " is a circle of diameter 0: it loads nothing"});
    }
  }
  const PileFoundation& piles = data.pileFoundation;
  if (piles.pileCount > 0 && (piles.pileKind < 1 || piles.pileKind > 3)) {
    warnings.push_back({at.pileKind, "pile kind " + std::to_string(piles.pileKind) +
                                         " is none of 1, 2 and 3; the piles are computed as "
                                         "end-bearing (kind 3)"});
  }
}

}  // namespace

DeckCheck inspectDeck(const std::string& deckName, std::string bytes) {
  MemoryRun memory(std::move(bytes), deckName);
  const std::string& text = memory.deck.bytes();
  const DeckLines lines(text);
  const std::unique_ptr<ProblemData>& data = memory.data;
  std::vector<ReadNote> notes;
  memory.deck.collectNotes(&notes);
  RunContext run = memory.context();

  DeckCheck check;
  // The steps of a run up to the last that may refuse the deck: the curve
  // pressures are refused as Table 3 lists them. A deck that a run would
  // end keeps the warnings met on the way: a decimal comma or values left
  // over are often what threw the records out of step.
  try {
    runDeckToSoilTables(run, DataErrorPages::skip);
  } catch (RunEnd& end) {
    check.end = std::move(end);
  }

  std::vector<DeckWarning>& warnings = check.warnings;
  checkFile(text, lines, warnings);
  for (ReadNote& note : notes) warnings.push_back({note.where, std::move(note.text)});
  if (!check.end) {
    if (data->control.unitSystem != 1 && data->control.unitSystem != 2) {
      warnings.push_back({data->deckPositions.unitSystem,
                          "unit system code " + std::to_string(data->control.unitSystem) +
                              " is neither 1 (U.S. units) nor 2 (S.I. units); the run computes "
                              "in U.S. units"});
    }
    checkLayers(*data, lines, warnings);
    checkSublayerGrid(*data, lines, warnings);
    checkCurves(*data, lines, warnings);
    checkPointsAndLoads(*data, warnings);
  }
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const DeckWarning& a, const DeckWarning& b) {
                     return a.where.line != b.where.line ? a.where.line < b.where.line
                                                         : a.where.column < b.where.column;
                   });
  return check;
}

std::vector<DeckWarning> checkDeck(const std::string& deckName, std::string bytes) {
  DeckCheck check = inspectDeck(deckName, std::move(bytes));
  if (check.end) throw std::move(*check.end);
  return std::move(check.warnings);
}

}  // namespace fsa
