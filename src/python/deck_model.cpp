/*
 * Carries a deck between three forms: deckModelOf copies the problem's 1-based arrays into the
 * plain vectors of a DeckModel, deckModelRefusal looks for a reason not to write such a model, and
 * deckText writes it as the lines of a deck. deckText checks nothing itself, so a model built or
 * changed by hand has to get an empty answer from deckModelRefusal first. Whether a curve has
 * fewer than two points decides its form in all three, and the test must stay the same in each.
 */
#include "python/deck_model.hpp"

#include <cmath>
#include <string_view>

#include "records/read_diagnostics.hpp"

namespace fsa {

namespace {

template <std::size_t N>
std::string textOf(const FixedText<N>& text) {
  return std::string(text.trimmed());
}

// An empty string means accepted, here and in the other refusal helpers; a count equal to the
// limit still passes.
std::string countRefusal(std::size_t count, int limit, const char* what) {
  if (count <= static_cast<std::size_t>(limit)) return {};
  return std::to_string(count) + " " + what + " exceed the limit of " + std::to_string(limit);
}

// A line end inside a text would split its record in two and shift the lines after it. The length
// is counted in bytes, so a UTF-8 letter such as é takes two columns.
std::string textRefusal(const std::string& text, std::size_t columns, const std::string& what) {
  if (text.find_first_of("\r\n") != std::string::npos) return what + " holds a line end";
  if (text.size() > columns) {
    return what + " is " + std::to_string(text.size()) + " characters long; its record holds " +
           std::to_string(columns);
  }
  return {};
}

std::string valueRefusal(float value, const std::string& what) {
  if (std::isfinite(value)) return {};
  return what + " is not a finite number (" + shortestText(value) + ")";
}

/// One free-format record: its values separated by blanks.
class Record {
 public:
  // Used as a temporary, as in Record(out) << a << b, it lives until the end of the statement, and
  // its destructor then ends the line. The string it refers to must outlive it.
  explicit Record(std::string& out) : out_(out) {}
  ~Record() { out_ += '\n'; }
  // A copy would end the same line a second time.
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;

  Record& operator<<(int32_t value) { return put(std::to_string(value)); }
  Record& operator<<(float value) { return put(shortestText(value)); }

 private:
  Record& put(const std::string& text) {
    // The blank goes before a value and not after it, so 2, 1 and 3 become "2 1 3" with none at
    // the end.
    if (!first_) out_ += ' ';
    first_ = false;
    out_ += text;
    return *this;
  }
  std::string& out_;
  bool first_ = true;
};

}  // namespace

DeckModel deckModelOf(const ProblemData& data) {
  DeckModel deck;
  deck.titleLine1 = textOf(data.control.title[0]);
  deck.titleLine2 = textOf(data.control.title[1]);
  deck.unitSystemCode = data.control.unitSystem;
  for (int32_t i = 1; i <= data.control.layerCount; ++i) {
    const SoilLayer& layer = data.layers[i];
    // The unit weight is taken from data.entered and not from the layer, as are the slope and
    // strains of the curves below.
    deck.layers.push_back(DeckLayer{layer.number, layer.bottomDepth,
                                    data.entered.layerUnitWeight[i], layer.curveIndex,
                                    layer.thicknessFactor});
  }
  for (int32_t c = 1; c <= data.control.curveCount; ++c) {
    const CompressibilityCurve& curve = data.curves[c];
    DeckCurve entry{curve.number, curve.pointCount, textOf(curve.title), 0.0f, {}, {}};
    // A curve of fewer than two points is given by its slope, and strain and pressure stay empty;
    // otherwise slope stays 0 and the two vectors get one entry for each point.
    if (curve.pointCount < 2) {
      entry.slope = data.entered.curveSlopePercent[c];
    } else {
      for (int32_t k = 1; k <= curve.pointCount; ++k) {
        entry.strain.push_back(data.entered.curveStrainPercent[c][k]);
        entry.pressure.push_back(curve.pressure[k]);
      }
    }
    deck.curves.push_back(std::move(entry));
  }
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    const SettlementPoint& point = data.points[p];
    deck.points.push_back(DeckPoint{point.pointNo, point.x, point.y, point.firstLayer});
  }
  for (int32_t m = 1; m <= data.control.areaCount; ++m) {
    const LoadedArea& area = data.areas[m];
    deck.areas.push_back(DeckArea{textOf(area.id), area.shape, area.centerX, area.centerY,
                                  area.xlen, area.ylen, area.slope, area.loading, area.elevation});
  }
  deck.pileKind = data.pileFoundation.pileKind;
  for (int32_t k = 1; k <= data.pileFoundation.pileCount; ++k) {
    // Piles lie behind the loaded areas in the same array: with areaCount 3, pile 1 is areas[4].
    // Their number is k, counted afresh from 1.
    const LoadedArea& pile = data.areas[data.control.areaCount + k];
    deck.piles.push_back(DeckPile{k, pile.centerX, pile.centerY, pile.xlen, pile.ylen,
                                  pile.elevation, pile.noFrictionDepth, pile.pileLength,
                                  pile.loading});
  }
  return deck;
}

std::string deckModelRefusal(const DeckModel& deck) {
  for (const std::string& why :
       {countRefusal(deck.layers.size(), kMaxLayers, "soil layers"),
        countRefusal(deck.curves.size(), kMaxCurves, "compressibility curves"),
        countRefusal(deck.points.size(), kMaxPoints, "settlement points"),
        countRefusal(deck.areas.size(), kMaxLoadEntries, "loaded areas"),
        countRefusal(deck.piles.size(), kMaxLoadEntries, "piles"),
        textRefusal(deck.titleLine1, kTitleLineLength, "title line 1"),
        textRefusal(deck.titleLine2, kTitleLineLength, "title line 2")}) {
    if (!why.empty()) return why;
  }
  // Areas and piles share the load entries, so two counts that each pass above can still be too
  // many together.
  if (deck.areas.size() + deck.piles.size() > kMaxLoadEntries) {
    return std::to_string(deck.areas.size()) + " loaded areas and " +
           std::to_string(deck.piles.size()) + " piles exceed the limit of " +
           std::to_string(kMaxLoadEntries) + " load entries";
  }
  // Picks the first reason that is not empty. The whole list is worked out before the call, so
  // each reason must be possible to evaluate even when an earlier one refuses.
  auto first = [](std::initializer_list<std::string> reasons) {
    for (const std::string& why : reasons)
      if (!why.empty()) return why;
    return std::string();
  };
  for (std::size_t i = 0; i < deck.layers.size(); ++i) {
    const DeckLayer& layer = deck.layers[i];
    const std::string name = "layer " + std::to_string(i + 1) + " ";
    std::string why = first({valueRefusal(layer.bottomDepth, name + "bottom depth"),
                             valueRefusal(layer.unitWeight, name + "unit weight"),
                             valueRefusal(layer.thicknessFactor, name + "thickness factor")});
    if (!why.empty()) return why;
  }
  for (std::size_t c = 0; c < deck.curves.size(); ++c) {
    const DeckCurve& curve = deck.curves[c];
    const std::string name = "curve " + std::to_string(c + 1);
    if (std::string why = textRefusal(curve.title, kCurveTitleLength, name + " title");
        !why.empty())
      return why;
    // Strain and pressure are not looked at here, as deckText does not write them for such a
    // curve. Zero and negative counts end here too, so the cast below gets at least 2.
    if (curve.numberOfPoints < 2) {
      if (std::string why = valueRefusal(curve.slope, name + " slope"); !why.empty()) return why;
      continue;
    }
    const auto points = static_cast<std::size_t>(curve.numberOfPoints);
    // deckText writes numberOfPoints but loops over strain and uses the same index for pressure.
    // Four points with three strains would announce four records and write three, and a shorter
    // pressure would be read past its end.
    if (curve.strain.size() != points || curve.pressure.size() != points) {
      return name + " has number_of_points " + std::to_string(points) + " but " +
             std::to_string(curve.strain.size()) + " strains and " +
             std::to_string(curve.pressure.size()) + " pressures";
    }
    for (std::size_t k = 0; k < points; ++k) {
      const std::string point = name + " point " + std::to_string(k + 1) + " ";
      std::string why = first({valueRefusal(curve.strain[k], point + "strain"),
                               valueRefusal(curve.pressure[k], point + "pressure")});
      if (!why.empty()) return why;
    }
  }
  for (std::size_t p = 0; p < deck.points.size(); ++p) {
    const DeckPoint& point = deck.points[p];
    const std::string name = "settlement point " + std::to_string(p + 1) + " ";
    std::string why = first({valueRefusal(point.x, name + "x"), valueRefusal(point.y, name + "y")});
    if (!why.empty()) return why;
  }
  for (std::size_t m = 0; m < deck.areas.size(); ++m) {
    const DeckArea& area = deck.areas[m];
    const std::string name = "loaded area " + std::to_string(m + 1) + " ";
    std::string why = first(
        {textRefusal(area.identifier, 4, name + "identifier"),
         valueRefusal(area.centreX, name + "centre x"),
         valueRefusal(area.centreY, name + "centre y"), valueRefusal(area.xlen, name + "xlen"),
         valueRefusal(area.ylen, name + "ylen"), valueRefusal(area.slope, name + "slope"),
         valueRefusal(area.loading, name + "loading"),
         valueRefusal(area.elevation, name + "elevation")});
    if (!why.empty()) return why;
  }
  for (std::size_t k = 0; k < deck.piles.size(); ++k) {
    const DeckPile& pile = deck.piles[k];
    const std::string name = "pile " + std::to_string(k + 1) + " ";
    std::string why = first(
        {valueRefusal(pile.centreX, name + "centre x"),
         valueRefusal(pile.centreY, name + "centre y"), valueRefusal(pile.xlen, name + "xlen"),
         valueRefusal(pile.ylen, name + "ylen"), valueRefusal(pile.capDepth, name + "cap depth"),
         valueRefusal(pile.noFrictionDepth, name + "no-friction depth"),
         valueRefusal(pile.pileLength, name + "pile length"),
         valueRefusal(pile.verticalLoad, name + "vertical load")});
    if (!why.empty()) return why;
  }
  return {};
}

std::string deckText(const DeckModel& deck) {
  std::string out;
  // Record takes int32_t or float, and a size_t would be ambiguous between them. The counts fit
  // once deckModelRefusal has passed them.
  auto count = [](std::size_t n) { return static_cast<int32_t>(n); };
  // An empty title still gets its line, so the unit system stands on the third line either way.
  out += deck.titleLine1 + '\n';
  out += deck.titleLine2 + '\n';
  Record(out) << deck.unitSystemCode;
  Record(out) << count(deck.layers.size()) << count(deck.curves.size()) << count(deck.points.size())
              << count(deck.areas.size());
  for (const DeckLayer& layer : deck.layers) {
    Record(out) << layer.layerNumber << layer.bottomDepth << layer.unitWeight << layer.curveIndex
                << layer.thicknessFactor;
  }
  for (const DeckCurve& curve : deck.curves) {
    Record(out) << curve.curveNumber << curve.numberOfPoints;
    out += curve.title + '\n';
    if (curve.numberOfPoints < 2) {
      Record(out) << curve.slope;
    } else {
      for (std::size_t k = 0; k < curve.strain.size(); ++k)
        Record(out) << curve.strain[k] << curve.pressure[k];
    }
  }
  for (const DeckPoint& point : deck.points)
    Record(out) << point.pointNumber << point.x << point.y << point.firstLayer;
  for (const DeckArea& area : deck.areas) {
    out += area.identifier + '\n';
    Record(out) << area.shape << area.centreX << area.centreY << area.xlen << area.ylen
                << area.slope << area.loading << area.elevation;
  }
  // The pile count and kind are written even without piles, so a deck with none still ends with a
  // line holding 0 and a line holding the kind.
  Record(out) << count(deck.piles.size());
  Record(out) << deck.pileKind;
  for (const DeckPile& pile : deck.piles) {
    Record(out) << pile.pileNumber << pile.centreX << pile.centreY << pile.xlen << pile.ylen
                << pile.capDepth << pile.noFrictionDepth << pile.pileLength << pile.verticalLoad;
  }
  return out;
}

}  // namespace fsa
