/*
 * Tests the JSON results document by parsing it back and comparing it with the problem data it was
 * written from. For each exported deck, a Comparison collects every mismatch as compareHeldValues,
 * compareResults, compareDistortion and compareSummary walk the document, and expectNone reports
 * them at the end. The same text is parsed as FloatJson for float values and as DoubleJson for the
 * distortion pairs and summary, so each number is compared at its own precision. The remaining
 * tests use small or altered data with results worked out by hand: curve warnings, odd values,
 * coinciding points, a failed write, and project structures with limits.
 */
#include "exports/results_json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exports/json_values.hpp"
#include "exports/results_summary.hpp"
#include "exports/settled_run.hpp"
#include "project/project_file.hpp"
#include "records/run_end.hpp"
#include "run/program_runner.hpp"
#include "settlement/angular_distortion.hpp"

namespace fsa {
namespace {

using testing_support::exportDecks;
using testing_support::readFile;
using testing_support::ScratchDirectory;
using testing_support::settledRun;
using testing_support::testName;
using testing_support::withNonFiniteValues;

/// What the document must hold for a value that is not finite.
std::string nonFiniteText(float value) {
  // NaN must be tested first. Every ordered comparison with NaN is false, so the sign test below
  // would otherwise name it "-Infinity".
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Infinity" : "-Infinity";
}

/// Every disagreement between the document and the problem data, with its
/// place, so that one failure lists them all.
class Comparison {
 public:
  // JSON has no number for NaN or infinity, so such a value is expected as a string, and the
  // branch returns before the numeric test. A finite value must be a floating-point number with
  // the same bits, which is stricter than ==: 0.0 and -0.0 count as different.
  void sameFloat(const FloatJson& value, float held, const std::string& where) {
    if (!std::isfinite(held)) {
      // The type is checked before get, which throws when asked for a string from another type.
      // The order turns a wrong type into a recorded difference instead of ending the test.
      if (!value.is_string() || value.get<std::string>() != nonFiniteText(held)) {
        differ(where, value);
      }
      return;
    }
    // Floats are written with a point or an exponent, so they read back as floats.
    if (!value.is_number_float() ||
        std::bit_cast<uint32_t>(value.get<float>()) != std::bit_cast<uint32_t>(held)) {
      differ(where, value);
    }
  }

  // Compares bits as sameFloat does, but has no branch for NaN or infinity, so callers must pass
  // finite values: a value written as a string is recorded as a difference. The held value goes
  // into the message too.
  void sameDouble(const DoubleJson& value, double held, const std::string& where) {
    if (!value.is_number_float() ||
        std::bit_cast<uint64_t>(value.get<double>()) != std::bit_cast<uint64_t>(held)) {
      differences_.push_back(where + ": " + value.dump() + ", held " + std::to_string(held));
    }
  }

  // A template because both FloatJson and DoubleJson values are passed in. The integer test comes
  // first so that a count written as 3.0 is a difference even though its value matches.
  template <typename Json>
  void sameInt(const Json& value, int64_t held, const std::string& where) {
    if (!value.is_number_integer() || value.template get<int64_t>() != held) differ(where, value);
  }

  template <typename Json>
  void sameBool(const Json& value, bool held, const std::string& where) {
    if (!value.is_boolean() || value.template get<bool>() != held) differ(where, value);
  }

  template <typename Json>
  void sameText(const Json& value, std::string_view held, const std::string& where) {
    if (!value.is_string() || value.template get<std::string>() != held) differ(where, value);
  }

  // The array test matters for empty tables: a JSON null has size 0 and would otherwise pass for a
  // table with no entries. A wrong size is only recorded, so a caller that goes on to index past a
  // short array gets an exception from at().
  template <typename Json>
  void size(const Json& value, int64_t held, const std::string& where) {
    if (!value.is_array() || static_cast<int64_t>(value.size()) != held) differ(where, value);
  }

  // Used for members that exclude each other, where writing both would be wrong even if each value
  // were right.
  template <typename Json>
  void absent(const Json& object, const char* key, const std::string& where) {
    if (object.contains(key)) differences_.push_back(where + ": present");
  }

  template <typename Json>
  void null(const Json& value, const std::string& where) {
    if (!value.is_null()) differ(where, value);
  }

  // Must be called after the last check, since differences are only collected until then and a
  // Comparison that is never asked reports nothing. The message lists at most 20 entries but gives
  // the full count.
  void expectNone() const {
    std::string list;
    for (std::size_t i = 0; i < differences_.size() && i < 20; ++i) list += differences_[i] + "\n";
    EXPECT_TRUE(differences_.empty()) << differences_.size() << " differences, first:\n" << list;
  }

 private:
  template <typename Json>
  void differ(const std::string& where, const Json& value) {
    std::string text = value.dump();
    // A mismatch can dump a whole table, for instance when an array has the wrong size, so the
    // text is cut to 80 characters to keep the list readable.
    if (text.size() > 80) text = text.substr(0, 80) + "...";
    differences_.push_back(where + ": " + text);
  }

  std::vector<std::string> differences_;
};

// Builds the place shown in a message: at("layers", 2, "number") gives "layers[2].number". Callers
// pass the 1-based position used by the problem data, not the 0-based index of the JSON array.
std::string at(std::string_view table, int32_t index, std::string_view field) {
  return std::string(table) + "[" + std::to_string(index) + "]." + std::string(field);
}

/// The below-curve (true) and above-curve (false) warnings in report order.
std::vector<bool> reportWarnings(const std::string& report) {
  std::vector<bool> below;
  for (std::size_t i = report.find("*** WARNING ***"); i != std::string::npos;
       i = report.find("*** WARNING ***", i + 1)) {
    // The kind of warning is read from the start of the line after the marker. The literal is
    // exactly 30 characters long, and the two numbers must change together, since compare only
    // returns 0 when the lengths match as well.
    const std::size_t line = report.find('\n', i) + 1;
    // Any other wording after the marker is taken as an above-curve warning, so each marker adds
    // exactly one entry and the order of the report is kept.
    below.push_back(report.compare(line, 30, "THE CALCULATED STRESS IS LESS ") == 0);
  }
  return below;
}

// Checks the input side of the document: title, units, counts, layers, curves, points, loaded
// areas, piles and sublayers. The tables in the problem data start at 1 and the JSON arrays at 0,
// so each loop runs over held positions and reads the document at position minus one.
void compareHeldValues(const FloatJson& doc, const ProblemData& data, Comparison& check) {
  const ProblemControl& control = data.control;
  check.sameText(doc.at("title").at(0), control.title[0].trimmed(), "title[0]");
  check.sameText(doc.at("title").at(1), control.title[1].trimmed(), "title[1]");

  const FloatJson& units = doc.at("units");
  // Only unit system 2 expects the S.I. names; any other value expects the U.S. ones.
  const bool si = control.unitSystem == 2;
  check.sameInt(units.at("system"), control.unitSystem, "units.system");
  check.sameText(units.at("name"), si ? "S.I." : "U.S.", "units.name");
  check.sameText(units.at("length"), si ? "m" : "ft", "units.length");
  check.sameText(units.at("pressure"), si ? "kPa" : "ksf", "units.pressure");
  check.sameText(units.at("force"), si ? "kN" : "kip", "units.force");
  check.sameText(units.at("unitWeight"), si ? "kg/m**3" : "lb/ft**3", "units.unitWeight");
  check.sameText(units.at("settlement"), si ? "mm" : "in", "units.settlement");
  check.sameFloat(units.at("gravityFactor"), data.units.gravityFactor, "units.gravityFactor");
  check.sameFloat(units.at("unitWeightFactor"), data.units.unitWeightFactor,
                  "units.unitWeightFactor");
  check.sameFloat(units.at("settlementFactor"), data.units.settlementFactor,
                  "units.settlementFactor");

  const FloatJson& counts = doc.at("counts");
  check.sameInt(counts.at("layers"), control.layerCount, "counts.layers");
  check.sameInt(counts.at("curves"), control.curveCount, "counts.curves");
  check.sameInt(counts.at("points"), control.pointCount, "counts.points");
  check.sameInt(counts.at("loadedAreas"), control.areaCount, "counts.loadedAreas");
  check.sameInt(counts.at("piles"), data.pileFoundation.pileCount, "counts.piles");
  check.sameInt(counts.at("sublayers"), data.sublayerCount, "counts.sublayers");

  // The size is checked before the loop because the loop runs to the held count: surplus entries
  // at the end of the array would otherwise go unnoticed. The other tables follow the same
  // pattern.
  check.size(doc.at("layers"), control.layerCount, "layers");
  for (int32_t i = 1; i <= control.layerCount; ++i) {
    const FloatJson& layer = doc.at("layers").at(static_cast<std::size_t>(i - 1));
    const SoilLayer& held = data.layers[i];
    check.sameInt(layer.at("position"), i, at("layers", i, "position"));
    check.sameInt(layer.at("number"), held.number, at("layers", i, "number"));
    // A layer's top is the boundary above it, so layer 1 reads boundary 0 and layer 3 reads
    // boundary 2.
    check.sameFloat(layer.at("topDepth"), data.layerBoundaryDepth[i - 1],
                    at("layers", i, "topDepth"));
    check.sameFloat(layer.at("bottomDepth"), held.bottomDepth, at("layers", i, "bottomDepth"));
    check.sameFloat(layer.at("unitWeight"), held.unitWeight, at("layers", i, "unitWeight"));
    check.sameInt(layer.at("curve"), held.curveIndex, at("layers", i, "curve"));
    check.sameFloat(layer.at("thicknessFactor"), held.thicknessFactor,
                    at("layers", i, "thicknessFactor"));
  }

  check.size(doc.at("curves"), control.curveCount, "curves");
  for (int32_t c = 1; c <= control.curveCount; ++c) {
    const FloatJson& curve = doc.at("curves").at(static_cast<std::size_t>(c - 1));
    const CompressibilityCurve& held = data.curves[c];
    check.sameInt(curve.at("position"), c, at("curves", c, "position"));
    check.sameInt(curve.at("number"), held.number, at("curves", c, "number"));
    check.sameText(curve.at("title"), held.title.trimmed(), at("curves", c, "title"));
    check.sameInt(curve.at("pointCount"), held.pointCount, at("curves", c, "pointCount"));
    // A curve with fewer than two points is described by its slope alone, and one with two or more
    // by its points alone. Each case checks the member it needs and that the other one is absent.
    if (held.pointCount < 2) {
      check.sameFloat(curve.at("slope"), held.slope, at("curves", c, "slope"));
      check.absent(curve, "points", at("curves", c, "points"));
      continue;
    }
    check.absent(curve, "slope", at("curves", c, "slope"));
    check.size(curve.at("points"), held.pointCount, at("curves", c, "points"));
    for (int32_t k = 1; k <= held.pointCount; ++k) {
      const FloatJson& point = curve.at("points").at(static_cast<std::size_t>(k - 1));
      const std::string where = at("curves", c, "points") + "[" + std::to_string(k) + "]";
      check.sameFloat(point.at("strain"), held.strain[k], where + ".strain");
      check.sameFloat(point.at("pressure"), held.pressure[k], where + ".pressure");
    }
  }

  check.size(doc.at("points"), control.pointCount, "points");
  for (int32_t p = 1; p <= control.pointCount; ++p) {
    const FloatJson& point = doc.at("points").at(static_cast<std::size_t>(p - 1));
    const SettlementPoint& held = data.points[p];
    check.sameInt(point.at("position"), p, at("points", p, "position"));
    check.sameInt(point.at("pointNo"), held.pointNo, at("points", p, "pointNo"));
    check.sameFloat(point.at("x"), held.x, at("points", p, "x"));
    check.sameFloat(point.at("y"), held.y, at("points", p, "y"));
    check.sameInt(point.at("firstLayer"), held.firstLayer, at("points", p, "firstLayer"));
    check.sameInt(point.at("startSublayer"), held.startSublayer, at("points", p, "startSublayer"));
  }

  // Loaded areas 1..NA, then the pile entries NA+1..NA+NPILE.
  const auto sameEntry = [&](const FloatJson& entry, int32_t m, const std::string& table) {
    // Loaded areas and piles share one table, so the lambda takes the position in that table as m
    // and the name used in messages separately.
    const LoadedArea& held = data.areas[m];
    check.sameInt(entry.at("entry"), m, at(table, m, "entry"));
    check.sameInt(entry.at("shape"), held.shape, at(table, m, "shape"));
    check.sameFloat(entry.at("centerX"), held.centerX, at(table, m, "centerX"));
    check.sameFloat(entry.at("centerY"), held.centerY, at(table, m, "centerY"));
    check.sameFloat(entry.at("xlen"), held.xlen, at(table, m, "xlen"));
    check.sameFloat(entry.at("ylen"), held.ylen, at(table, m, "ylen"));
    check.sameFloat(entry.at("slope"), held.slope, at(table, m, "slope"));
    check.sameFloat(entry.at("loading"), held.loading, at(table, m, "loading"));
    check.sameFloat(entry.at("elevation"), held.elevation, at(table, m, "elevation"));
  };
  check.size(doc.at("loadedAreas"), control.areaCount, "loadedAreas");
  for (int32_t m = 1; m <= control.areaCount; ++m) {
    const FloatJson& area = doc.at("loadedAreas").at(static_cast<std::size_t>(m - 1));
    check.sameText(area.at("id"), data.areas[m].id.trimmed(), at("loadedAreas", m, "id"));
    sameEntry(area, m, "loadedAreas");
  }
  const FloatJson& foundation = doc.at("pileFoundation");
  check.sameInt(foundation.at("pileCount"), data.pileFoundation.pileCount, "pileCount");
  check.sameInt(foundation.at("pileKind"), data.pileFoundation.pileKind, "pileKind");
  check.size(foundation.at("piles"), data.pileFoundation.pileCount, "piles");
  for (int32_t i = 1; i <= data.pileFoundation.pileCount; ++i) {
    const FloatJson& pile = foundation.at("piles").at(static_cast<std::size_t>(i - 1));
    // Piles follow the loaded areas in data.areas. With 3 areas, pile 2 is entry 5: its "pile"
    // member must be 2 and its "entry" member 5.
    const int32_t m = control.areaCount + i;
    check.sameInt(pile.at("pile"), i, at("piles", i, "pile"));
    sameEntry(pile, m, "piles");
    check.sameFloat(pile.at("noFrictionDepth"), data.areas[m].noFrictionDepth,
                    at("piles", i, "noFrictionDepth"));
    check.sameFloat(pile.at("pileLength"), data.areas[m].pileLength, at("piles", i, "pileLength"));
    check.sameInt(pile.at("pileKind"), data.areas[m].pileKind, at("piles", i, "pileKind"));
  }

  check.size(doc.at("sublayers"), data.sublayerCount, "sublayers");
  for (int32_t s = 1; s <= data.sublayerCount; ++s) {
    const FloatJson& sub = doc.at("sublayers").at(static_cast<std::size_t>(s - 1));
    const Sublayer& held = data.sublayers[s];
    check.sameInt(sub.at("number"), held.number, at("sublayers", s, "number"));
    // The top of a sublayer is the bottom of the one above. For sublayer 1 this reads entry 0, so
    // that entry has to hold the depth where the first sublayer starts.
    check.sameFloat(sub.at("topDepth"), data.sublayers[s - 1].bottomDepth,
                    at("sublayers", s, "topDepth"));
    check.sameFloat(sub.at("bottomDepth"), held.bottomDepth, at("sublayers", s, "bottomDepth"));
    check.sameFloat(sub.at("centerDepth"), held.centerDepth, at("sublayers", s, "centerDepth"));
    check.sameFloat(sub.at("thickness"), held.thickness, at("sublayers", s, "thickness"));
    check.sameFloat(sub.at("unitWeight"), held.unitWeight, at("sublayers", s, "unitWeight"));
    check.sameFloat(sub.at("thicknessFactor"), held.thicknessFactor,
                    at("sublayers", s, "thicknessFactor"));
    check.sameFloat(sub.at("overburdenPressure"), held.overburdenPressure,
                    at("sublayers", s, "overburdenPressure"));
    check.sameFloat(sub.at("initialStrain"), held.initialStrain,
                    at("sublayers", s, "initialStrain"));
    check.sameInt(sub.at("curve"), held.curveIndex, at("sublayers", s, "curve"));
  }
}

// Checks the computed side: for each point, the total settlement and one stress increase and one
// settlement per sublayer. The two arrays cover all sublayers for every point, whichever sublayer
// the point starts at.
void compareResults(const FloatJson& doc, const ProblemData& data, Comparison& check) {
  check.size(doc.at("settlement"), data.control.pointCount, "settlement");
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    const FloatJson& point = doc.at("settlement").at(static_cast<std::size_t>(p - 1));
    check.sameInt(point.at("position"), p, at("settlement", p, "position"));
    check.sameInt(point.at("pointNo"), data.points[p].pointNo, at("settlement", p, "pointNo"));
    check.sameFloat(point.at("totalSettlement"), data.totalSettlement[p],
                    at("settlement", p, "totalSettlement"));
    const FloatJson& stress = point.at("averageStressIncrease");
    const FloatJson& settlement = point.at("sublayerSettlement");
    check.size(stress, data.sublayerCount, at("settlement", p, "averageStressIncrease"));
    check.size(settlement, data.sublayerCount, at("settlement", p, "sublayerSettlement"));
    for (int32_t s = 1; s <= data.sublayerCount; ++s) {
      const auto i = static_cast<std::size_t>(s - 1);
      const std::string sub = "[" + std::to_string(s) + "]";
      check.sameFloat(stress.at(i), data.averageStress[p][s],
                      at("settlement", p, "averageStressIncrease") + sub);
      check.sameFloat(settlement.at(i), data.sublayerSettlement[p][s],
                      at("settlement", p, "sublayerSettlement") + sub);
    }
  }
}

// Compares the pairs with a fresh call of angularDistortionPairs on the same data. This shows that
// the document carries the computed values in the computed order; whether the values are right is
// left to the tests worked by hand.
void compareDistortion(const DoubleJson& distortion, const ProblemData& data, Comparison& check) {
  // The limits are written as the same divisions in double, because sameDouble compares bits and a
  // rounded decimal such as 0.00133 would not match.
  const std::pair<const char*, double> limits[] = {{"none", 1.0 / 750.0},
                                                   {"machinery", 1.0 / 500.0},
                                                   {"beyond-safe-limit", 1.0 / 300.0},
                                                   {"panel-cracking", 1.0 / 150.0}};
  check.size(distortion.at("limits"), 4, "limits");
  for (std::size_t i = 0; i < 4; ++i) {
    check.sameText(distortion.at("limits").at(i).at("category"), limits[i].first,
                   "limits.category");
    check.sameDouble(distortion.at("limits").at(i).at("upTo"), limits[i].second, "limits.upTo");
  }
  const std::vector<PointPair> pairs = angularDistortionPairs(data);
  const std::vector<PointPair> neighbours = nearestNeighbourPairs(data);
  const int64_t np = data.control.pointCount;
  // Every unordered pair is expected once, so five points give 5 * 4 / 2 = 10 pairs. This holds
  // only without a project file: with structures, the document lists fewer pairs.
  check.size(distortion.at("pairs"), np * (np - 1) / 2, "pairs");
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const DoubleJson& pair = distortion.at("pairs").at(i);
    const std::string where = "pairs[" + std::to_string(i) + "].";
    check.sameInt(pair.at("first"), pairs[i].first, where + "first");
    check.sameInt(pair.at("second"), pairs[i].second, where + "second");
    check.sameDouble(pair.at("distance"), pairs[i].distance, where + "distance");
    check.sameDouble(pair.at("differential"), pairs[i].differential, where + "differential");
    // beta is optional because two points at one place have no distance to divide by. The document
    // must then say null, not leave the member out: at() would throw on a missing key.
    if (pairs[i].beta) {
      check.sameDouble(pair.at("beta"), *pairs[i].beta, where + "beta");
    } else {
      check.null(pair.at("beta"), where + "beta");
    }
    check.sameText(pair.at("category"), categoryName(pairs[i].category), where + "category");
    // A pair counts as neighbouring when it appears in the neighbour list with the same first and
    // second. The match depends on order, so both functions must put the two positions the same
    // way round.
    const bool neighbour =
        std::any_of(neighbours.begin(), neighbours.end(), [&](const PointPair& n) {
          return n.first == pairs[i].first && n.second == pairs[i].second;
        });
    check.sameBool(pair.at("neighbours"), neighbour, where + "neighbours");
  }
}

/// The summary member against the summary of the data, and its counts of
/// warnings against the document's own list.
void compareSummary(const std::string& text, const ProblemData& data, Comparison& check) {
  const DoubleJson doc = DoubleJson::parse(text);
  const DoubleJson& summary = doc.at("summary");
  // The settlements are floats: read again with float numbers.
  const FloatJson floatDoc = FloatJson::parse(text);
  const FloatJson& floats = floatDoc.at("summary");
  const ResultsSummary held = resultsSummary(data);
  const auto point = [&](const char* key, const std::optional<PointSettlement>& expected) {
    const DoubleJson& value = summary.at(key);
    // With nothing to show, the member must be null, and the lambda stops here because a null has
    // no members to read.
    if (!expected) return check.null(value, key);
    check.sameInt(value.at("point"), expected->position, std::string(key) + ".point");
    check.sameInt(value.at("pointNo"), expected->pointNo, std::string(key) + ".pointNo");
    // The settlement is taken from the FloatJson reading of the same text, since the held value is
    // a float and is compared by its bits.
    check.sameFloat(floats.at(key).at("totalSettlement"), expected->settlement,
                    std::string(key) + ".totalSettlement");
  };
  point("largestSettlement", held.largestSettlement);
  point("smallestSettlement", held.smallestSettlement);
  const auto pair = [&](const char* key, const std::optional<PointPair>& expected) {
    const DoubleJson& value = summary.at(key);
    if (!expected) return check.null(value, key);
    check.sameInt(value.at("first"), expected->first, std::string(key) + ".first");
    check.sameInt(value.at("second"), expected->second, std::string(key) + ".second");
    // first and second are positions in data.points, while the document also gives the numbers the
    // points carry in the deck. Looking the numbers up here catches a mix-up of the two.
    check.sameInt(value.at("firstPointNo"), data.points[expected->first].pointNo,
                  std::string(key) + ".firstPointNo");
    check.sameInt(value.at("secondPointNo"), data.points[expected->second].pointNo,
                  std::string(key) + ".secondPointNo");
    check.sameDouble(value.at("differential"), expected->differential,
                     std::string(key) + ".differential");
    check.sameText(value.at("category"), categoryName(expected->category),
                   std::string(key) + ".category");
  };
  pair("largestDifferential", held.largestDifferential);
  pair("largestBeta", held.largestBeta);
  check.sameInt(summary.at("neighbourPairs"), held.neighbourPairs, "neighbourPairs");
  check.sameInt(summary.at("undefinedPairs"), held.undefinedPairs, "undefinedPairs");
  int64_t below = 0;
  int64_t above = 0;
  for (const DoubleJson& warning : doc.at("curveWarnings")) {
    // The counts come from the document's own warning list, so the summary is checked for
    // agreement with the list. The list itself is compared with the report in the test for each
    // deck.
    ++(warning.at("side") == "below" ? below : above);
  }
  check.sameInt(summary.at("belowCurveWarnings"), below, "belowCurveWarnings");
  check.sameInt(summary.at("aboveCurveWarnings"), above, "aboveCurveWarnings");
}

class ResultsJsonOfDeck : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(ResultsJsonOfDeck, ReadsBackAsTheRunHoldsIt) {
  const auto run = settledRun(GetParam());
  // Stops here when no run is returned, because everything below reads the run's data.
  ASSERT_NE(run, nullptr) << GetParam() << " does not end normally";
  const ProblemData& data = *run->data;
  ScratchDirectory scratch;
  const std::filesystem::path file = scratch.path() / "site.json";
  // Goes through a real file, so that writeResultsJson is covered as well as the text it writes.
  // The deck name is a fixed label, checked below, not the path of the deck under test.
  writeResultsJson(data, "site.dat", file);
  const std::string text = readFile(file);

  const FloatJson doc = FloatJson::parse(text);
  Comparison check;
  check.sameText(doc.at("format").at("name"), "fsa-results", "format.name");
  check.sameInt(doc.at("format").at("version"), 1, "format.version");
  check.sameText(doc.at("deck"), "site.dat", "deck");
  compareHeldValues(doc, data, check);
  compareResults(doc, data, check);
  // The distortion pairs are doubles: read again with double numbers.
  compareDistortion(DoubleJson::parse(text).at("angularDistortion"), data, check);
  compareSummary(text, data, check);
  check.expectNone();

  // The off-curve sublayers are the report's warnings, one for one and in order.
  std::vector<bool> below;
  for (const FloatJson& warning : doc.at("curveWarnings")) {
    below.push_back(warning.at("side") == "below");
    const auto p = warning.at("point").get<int32_t>();
    const auto s = warning.at("sublayer").get<int32_t>();
    // Both positions are checked before they are used as indices below, and p before s because the
    // lower bound for s is read from point p. ASSERT ends the test instead of reading outside the
    // tables.
    ASSERT_TRUE(p >= 1 && p <= data.control.pointCount) << warning.dump();
    // A point may start below the first sublayer, and sublayers above its start can give no
    // warning. The max keeps the lower bound at 1 when startSublayer is smaller.
    ASSERT_TRUE(s >= std::max(1, data.points[p].startSublayer) && s <= data.sublayerCount)
        << warning.dump();
    EXPECT_EQ(warning.at("curve").get<int32_t>(), data.sublayers[s].curveIndex);
  }
  // Comparing the vectors checks number, side and order at once: a missing, extra or swapped
  // warning makes them differ.
  EXPECT_EQ(below, reportWarnings(run->report.contents()));
}

INSTANTIATE_TEST_SUITE_P(Decks, ResultsJsonOfDeck, ::testing::ValuesIn(exportDecks()),
                         [](const auto& param) { return testName(param.param); });

FloatJson warningsOf(const std::filesystem::path& deck) {
  const auto run = settledRun(deck);
  // A failed run gives a JSON null, which equals no expected array, so the caller's EXPECT_EQ
  // fails. ASSERT macros cannot be used here because the function returns a value.
  if (!run) return nullptr;
  return FloatJson::parse(resultsJson(*run->data, "deck")).at("curveWarnings");
}

TEST(ResultsJsonCurveWarnings, BothEndsOfTheCurve) {
  // One 3 ft layer of 120 lb/ft**3: centre pressures 0.03 to 0.33 ksf, all
  // below the curve's first point at 0.5 ksf. Under the centre of the 2 x 2 ft
  // footing (2.5 ksf) the top two sublayers carry over 2 ksf more, above the
  // last point at 2.0 ksf; the rest lie on the curve. At the point 20 ft away
  // the footing adds almost nothing: all six stay below.
  const FloatJson expected = FloatJson::parse(R"([
    {"side": "above", "point": 1, "sublayer": 1, "curve": 1},
    {"side": "above", "point": 1, "sublayer": 2, "curve": 1},
    {"side": "below", "point": 2, "sublayer": 1, "curve": 1},
    {"side": "below", "point": 2, "sublayer": 2, "curve": 1},
    {"side": "below", "point": 2, "sublayer": 3, "curve": 1},
    {"side": "below", "point": 2, "sublayer": 4, "curve": 1},
    {"side": "below", "point": 2, "sublayer": 5, "curve": 1},
    {"side": "below", "point": 2, "sublayer": 6, "curve": 1}])");
  // The six sublayers are 0.5 ft thick with centres from 0.25 to 2.75 ft, which gives 0.12 * 0.25
  // = 0.03 and 0.12 * 2.75 = 0.33 ksf. Sublayers 3 to 6 of point 1 must be missing from the list,
  // since only stresses off the curve are warned about.
  EXPECT_EQ(warningsOf(FSA_EXPORTS_TEST_DECKS "/below-curve.dat"), expected);
}

TEST(ResultsJsonOddValues, NonFiniteValuesAreNamedAndBadBytesReplaced) {
  const auto run = settledRun(FSA_EXAMPLES "/warehouse-us/deck.dat");
  ASSERT_NE(run, nullptr);
  const auto data = withNonFiniteValues(*run->data);
  // The bytes FF and FE never occur in UTF-8, so the title cannot go into JSON as it stands. Each
  // one is expected back as its own replacement character, U+FFFD, which is EF BF BD in UTF-8.
  data->control.title[0].assign("LOT 7 \xFF\xFE WAREHOUSE");
  // Points 3 and 4 at one place.
  data->points[4].x = data->points[3].x;
  // Both coordinates must match for the distance to be exactly zero, the case checked for pair (3,
  // 4) below.
  data->points[4].y = data->points[3].y;
  const std::string text = resultsJson(*data, "warehouse.dat");
  const FloatJson doc = FloatJson::parse(text);
  EXPECT_EQ(doc.at("settlement").at(0).at("totalSettlement"), "NaN");
  EXPECT_EQ(doc.at("settlement").at(0).at("averageStressIncrease").at(0), "NaN");
  EXPECT_EQ(doc.at("points").at(1).at("x"), "Infinity");
  EXPECT_EQ(doc.at("sublayers").at(0).at("overburdenPressure"), "-Infinity");
  EXPECT_EQ(doc.at("title").at(0), "LOT 7 \xEF\xBF\xBD\xEF\xBF\xBD WAREHOUSE");

  const DoubleJson pairs = DoubleJson::parse(text).at("angularDistortion").at("pairs");
  // (1, 2): an infinite distance and a settlement that is not a number.
  EXPECT_EQ(pairs.at(0).at("distance"), "Infinity");
  EXPECT_EQ(pairs.at(0).at("differential"), "NaN");
  EXPECT_EQ(pairs.at(0).at("beta"), "NaN");
  EXPECT_EQ(pairs.at(0).at("category"), "undefined");
  // (2, 3): a finite differential over an infinite distance.
  ASSERT_EQ(pairs.at(5).at("first"), 2);
  // The asserts pin the place of the pair in the list before its values are read. Five pairs start
  // with point 1 and take indices 0 to 4, so (2, 3) is at 5; four start with point 2, so (3, 4) is
  // at 9.
  ASSERT_EQ(pairs.at(5).at("second"), 3);
  EXPECT_EQ(pairs.at(5).at("distance"), "Infinity");
  EXPECT_TRUE(pairs.at(5).at("differential").is_number_float());
  // A finite number divided by infinity is zero, so beta is a number here, yet the category is
  // still undefined: a zero beta alone does not put a pair in the lowest class.
  EXPECT_EQ(pairs.at(5).at("beta"), 0.0);
  EXPECT_EQ(pairs.at(5).at("category"), "undefined");
  // (3, 4): no distance, no distortion; the one null of the document.
  ASSERT_EQ(pairs.at(9).at("first"), 3);
  ASSERT_EQ(pairs.at(9).at("second"), 4);
  EXPECT_EQ(pairs.at(9).at("distance"), 0.0);
  EXPECT_TRUE(pairs.at(9).at("beta").is_null());
  EXPECT_EQ(pairs.at(9).at("category"), "undefined");
  // Before the summary, that is the one null of the document.
  const std::size_t null = text.find("null");
  EXPECT_NE(null, std::string::npos);
  // The second null, if there is one, must come after the summary begins. When there is none, find
  // returns npos, which is larger than any position, so the check still holds.
  EXPECT_GT(text.find("null", null + 1), text.find("\"summary\""));
}

TEST(ResultsJsonSummary, CheckedByHand) {
  const auto data = testing_support::summaryFixture();
  // Points 1, 2, 3 and 5 settle 1.0, 2.5, -0.5 and 4.0 in. Pair (1, 5) gives 3.0 / (100 * 12) =
  // 0.0025, between 1/500 and 1/300; pair (2, 3) gives 3.0 / (10 * 12) = 0.025, above 1/150. Both
  // differ by 3.0 in and the earlier pair is named. Points 3 and 5 differ by 4.5 in but are not
  // expected, so the summary does not search every pair. The four undefined pairs are those with
  // point 4.
  const DoubleJson expected = DoubleJson::parse(R"({
    "largestSettlement": {"point": 5, "pointNo": 15, "totalSettlement": 4.0},
    "smallestSettlement": {"point": 3, "pointNo": 13, "totalSettlement": -0.5},
    "largestDifferential": {"first": 1, "second": 5, "distance": 100.0, "differential": 3.0,
                            "beta": 0.0025, "category": "beyond-safe-limit",
                            "firstPointNo": 11, "secondPointNo": 15},
    "largestBeta": {"first": 2, "second": 3, "distance": 10.0, "differential": -3.0,
                    "beta": 0.025, "category": "structural",
                    "firstPointNo": 12, "secondPointNo": 13},
    "neighbourPairs": 9,
    "undefinedPairs": 4,
    "belowCurveWarnings": 0,
    "aboveCurveWarnings": 0})");
  EXPECT_EQ(DoubleJson::parse(resultsJson(*data, "hand.dat")).at("summary"), expected);

  // Nothing to show: no points, no pairs.
  const auto none = std::make_unique<ProblemData>();
  const DoubleJson empty = DoubleJson::parse(resultsJson(*none, "empty.dat")).at("summary");
  for (const char* key :
       {"largestSettlement", "smallestSettlement", "largestDifferential", "largestBeta"}) {
    EXPECT_TRUE(empty.at(key).is_null()) << key;
  }
  EXPECT_EQ(empty.at("neighbourPairs"), 0);
}

TEST(ResultsJsonSummary, FourPointsAtOneSpotAreUndefinedNeverNone) {
  // Four points at one spot, 0.42 in between two pairs of them, beside the
  // warehouse's other points: no distance, so no β, whatever the settlements.
  const auto run = settledRun(FSA_EXAMPLES "/warehouse-us/deck.dat");
  ASSERT_NE(run, nullptr);
  auto data = std::make_unique<ProblemData>(*run->data);
  // Four points are moved to one spot, and at least one more is needed so that the list also holds
  // pairs with a real distance.
  ASSERT_GE(data->control.pointCount, 5);
  for (int32_t p = 1; p <= 4; ++p) {
    data->points[p].x = 300.0f;
    data->points[p].y = 300.0f;
    // Odd points settle 1.0 and even ones 1.42, so the spot holds pairs with equal settlements,
    // such as (1, 3), and pairs that differ, such as (1, 2). Neither kind may get a beta.
    data->totalSettlement[p] = p % 2 == 0 ? 1.42f : 1.0f;
  }
  const DoubleJson doc = DoubleJson::parse(resultsJson(*data, "warehouse.dat"));
  int32_t undefined = 0;
  for (const DoubleJson& pair : doc.at("angularDistortion").at("pairs")) {
    // The second position is the larger one in a pair, so a value above 4 means that a point
    // outside the spot takes part. Those pairs must have a category, or the summary count below
    // could not be exactly six.
    if (pair.at("second") > 4) {
      EXPECT_NE(pair.at("category"), "undefined") << pair.dump();
      continue;
    }
    EXPECT_EQ(pair.at("distance"), 0.0);
    EXPECT_TRUE(pair.at("beta").is_null());
    EXPECT_EQ(pair.at("category"), "undefined") << pair.dump();
    EXPECT_TRUE(pair.at("neighbours"));
    ++undefined;
  }
  // Four points make 4 * 3 / 2 = 6 pairs. Counting them shows that the checks in the loop really
  // ran.
  EXPECT_EQ(undefined, 6);
  EXPECT_EQ(doc.at("summary").at("undefinedPairs"), 6);
}

TEST(ResultsJsonWrite, AFileThatCannotBeWrittenEndsTheRun) {
  const auto run = settledRun(FSA_TEST_DATA "/golden/no-points/deck.dat");
  ASSERT_NE(run, nullptr);
  ScratchDirectory scratch;
  // The folder "missing" is never created, and opening a file for writing does not create folders,
  // so the open has to fail.
  const std::filesystem::path file = scratch.path() / "missing" / "site.json";
  try {
    writeResultsJson(*run->data, "site.dat", file);
    // Reached only when no exception was thrown. An exception of another type is not caught here
    // and fails the test as well.
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    // The message must name the full path and end with the system's own text for the error.
    EXPECT_EQ(end.message, "cannot write " + file.string() + ": No such file or directory");
  }
}

}  // namespace
}  // namespace fsa

namespace fsa {
namespace {

// The hand-checked fixture (points 11, 12, 13 in a row 10 ft apart, 14 and
// 15 together 100 ft off, 14's settlement not a number) with the row as one
// structure and 15 alone: the pairs, the summary and the project member
// worked out by hand.
TEST(ResultsJsonProject, StructuresAndLimitsCheckedByHand) {
  const auto data = testing_support::summaryFixture();
  const ProjectInput project = parseProjectFile(R"(
[project]
name = "Pump station"
[[structure]]
name = "Row"
points = [11, 12, 13]
[[structure]]
name = "Pump"
points = [15]
[limits]
total = 2
differential = 2
angular = 100
)",
                                                "p.toml");
  const DoubleJson document = DoubleJson::parse(resultsJson(*data, "hand.dat", nullptr, &project));

  // Only the row's three pairs; (1,2) beyond 1/100, (2,3) beyond both.
  const DoubleJson& pairs = document.at("angularDistortion").at("pairs");
  // Without structures, five points give ten pairs. Here only pairs inside one structure remain:
  // point 14 belongs to none and 15 is alone in its own.
  ASSERT_EQ(pairs.size(), 3u);
  // The row settles 1.0, 2.5 and -0.5 in, so the pairs differ by 1.5, 1.5 and 3.0 in against a
  // limit of 2, judged by size and not sign. Over 10, 20 and 10 ft, beta is 1.5/120 = 0.0125,
  // 1.5/240 = 0.00625 and 3.0/120 = 0.025 against 1/100.
  const struct {
    int first, second;
    const char* differential;
    const char* angular;
  } expected[] = {{1, 2, "pass", "fail"}, {1, 3, "pass", "pass"}, {2, 3, "fail", "fail"}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(pairs[k].at("first"), expected[k].first);
    EXPECT_EQ(pairs[k].at("second"), expected[k].second);
    EXPECT_EQ(pairs[k].at("structure"), "Row");
    EXPECT_EQ(pairs[k].at("neighbours"), true);
    EXPECT_EQ(pairs[k].at("limits").at("differential"), expected[k].differential) << k;
    EXPECT_EQ(pairs[k].at("limits").at("angular"), expected[k].angular) << k;
  }

  const DoubleJson& summary = document.at("summary");
  EXPECT_EQ(summary.at("neighbourPairs"), 3);
  EXPECT_EQ(summary.at("undefinedPairs"), 0);
  EXPECT_EQ(summary.at("largestSettlement").at("pointNo"), 15);
  EXPECT_EQ(summary.at("largestDifferential").at("structure"), "Row");
  // Pair (12, 13) takes the place of (11, 15), the largest without a project, because points 11
  // and 15 now belong to different structures.
  EXPECT_EQ(summary.at("largestDifferential").at("firstPointNo"), 12);
  // Points 12 and 15 settle 2.5 and 4.0 in, beyond the total limit of 2. The one unknown is point
  // 14, whose settlement is not a number and so neither passes nor fails.
  EXPECT_EQ(summary.at("limitFailures"),
            DoubleJson::parse(R"({"total": 2, "differential": 1, "angular": 2, "unknown": 1})"));

  const DoubleJson& member = document.at("project");
  EXPECT_EQ(member.at("file"), "p.toml");
  EXPECT_EQ(member.at("fields").at("name"), "Pump station");
  EXPECT_EQ(member.at("fields").at("client"), "");
  // The comparison is by value: the JSON library treats the integer 2 and 2.0 as equal, so the
  // whole numbers in the project file match in either form.
  EXPECT_EQ(member.at("limits"),
            DoubleJson::parse(R"({"total": 2.0, "differential": 2.0, "angular": 100.0})"));
  const DoubleJson& structures = member.at("structures");
  ASSERT_EQ(structures.size(), 2u);
  EXPECT_EQ(structures[0].at("points"), DoubleJson::parse("[11, 12, 13]"));
  // Only the row's own points count here, so of the two total failures just point 12 remains, and
  // point 14 adds no unknown.
  EXPECT_EQ(structures[0].at("summary").at("limitFailures"),
            DoubleJson::parse(R"({"total": 1, "differential": 1, "angular": 2, "unknown": 0})"));
  // A structure with one point has no pairs, so its largest beta is null while its largest
  // settlement is still given.
  EXPECT_EQ(structures[1].at("summary").at("neighbourPairs"), 0);
  EXPECT_TRUE(structures[1].at("summary").at("largestBeta").is_null());
  EXPECT_EQ(structures[1].at("summary").at("largestSettlement").at("pointNo"), 15);
  // One entry per point in position order, for settlements of 1.0, 2.5, -0.5, not a number, and
  // 4.0 in against the limit of 2.
  const char* totals[] = {"pass", "fail", "pass", "unknown", "fail"};
  // The null pointer stands for point 14, which no structure claims; the document must show a JSON
  // null there instead of a name.
  const char* names[] = {"Row", "Row", "Row", nullptr, "Pump"};
  const DoubleJson& points = member.at("points");
  ASSERT_EQ(points.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(points[k].at("total"), totals[k]) << k;
    if (names[k] == nullptr) {
      EXPECT_TRUE(points[k].at("structure").is_null()) << k;
    } else {
      EXPECT_EQ(points[k].at("structure"), names[k]) << k;
    }
  }
}

// Without structures and limits the document is the one without a project
// file but for its last member.
TEST(ResultsJsonProject, ATitleBlockAloneAddsOnlyTheProjectMember) {
  const auto data = testing_support::summaryFixture();
  const ProjectInput project = parseProjectFile("[project]\nname = \"x\"\n", "p.toml");
  DoubleJson with = DoubleJson::parse(resultsJson(*data, "hand.dat", nullptr, &project));
  const DoubleJson without = DoubleJson::parse(resultsJson(*data, "hand.dat"));
  EXPECT_TRUE(with.at("project").at("structures").empty());
  // With no total limit set the verdict is null, unlike "unknown", which is for a point that has a
  // limit but no usable settlement.
  EXPECT_EQ(with.at("project").at("points")[0].at("total"), nullptr);
  // The project member is removed first, so that the equality below covers all the rest of the
  // document: pairs, summary and every other table must be unchanged by a project file that only
  // has a title block.
  with.erase("project");
  EXPECT_EQ(with, without);
  EXPECT_FALSE(without.contains("project"));
}

}  // namespace
}  // namespace fsa
