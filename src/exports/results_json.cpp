/*
 * Turns a finished run into one JSON text and hands it to writeExportFile. Each of the member
 * functions builds the value for one part of the document, and the resultsJson overload taking a
 * ProjectView calls them in the order in which they appear; the other overloads lead to it. Values
 * held as float go into FloatJson and the pair values derived in double into DoubleJson, so
 * ObjectText is used wherever one object has to hold both. The problem data is only read, and its
 * tables are counted from 1, with entry 0 serving as the upper boundary where depths are
 * concerned.
 */
#include "exports/results_json.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "exports/export_file.hpp"
#include "exports/export_units.hpp"
#include "exports/json_values.hpp"
#include "exports/off_curve_sublayers.hpp"
#include "exports/results_summary.hpp"
#include "exports/table_counts.hpp"
#include "settlement/angular_distortion.hpp"

namespace fsa {

namespace {

/// The document's version; it changes when a member changes its meaning or
/// goes away, not when one is added.
constexpr int kFormatVersion = 1;

// A template because the titles, curve titles and area ids need share no type, only a trimmed()
// whose result can build a std::string.
template <typename Text>
std::string text(const Text& held) {
  return std::string(held.trimmed());
}

// The names follow from the unit system, the factors from the data itself. No function here
// applies a factor to a value, so a reader needs this member to know what the numbers in the
// others are measured in.
FloatJson unitsMember(const ProblemData& data) {
  const UnitNames names = unitNamesFor(data.control.unitSystem);
  const UnitSystem& units = data.units;
  return {{"system", data.control.unitSystem},
          {"name", names.system},
          {"length", names.length},
          {"pressure", names.pressure},
          {"force", names.force},
          {"unitWeight", names.unitWeight},
          {"settlement", names.settlement},
          {"gravityFactor", floatValue(units.gravityFactor)},
          {"unitWeightFactor", floatValue(units.unitWeightFactor)},
          {"settlementFactor", floatValue(units.settlementFactor)}};
}

// Counts as the data holds them. The arrays in the other members are bounded by usedLayers,
// usedCurves and the like instead, so the length of an array is best taken from the array.
FloatJson countsMember(const ProblemData& data) {
  return {{"layers", data.control.layerCount},      {"curves", data.control.curveCount},
          {"points", data.control.pointCount},      {"loadedAreas", data.control.areaCount},
          {"piles", data.pileFoundation.pileCount}, {"sublayers", data.sublayerCount}};
}

FloatJson layersMember(const ProblemData& data) {
  FloatJson layers = FloatJson::array();
  for (int32_t i = 1; i <= usedLayers(data); ++i) {
    const SoilLayer& layer = data.layers[i];
    // Layer i begins where boundary i - 1 lies: layer 1 reads layerBoundaryDepth[0], layer 2 reads
    // layerBoundaryDepth[1]. Entry 0 therefore has to be filled although layers start at 1.
    layers.push_back({{"position", i},
                      {"number", layer.number},
                      {"topDepth", floatValue(data.layerBoundaryDepth[i - 1])},
                      {"bottomDepth", floatValue(layer.bottomDepth)},
                      {"unitWeight", floatValue(layer.unitWeight)},
                      {"curve", layer.curveIndex},
                      {"thicknessFactor", floatValue(layer.thicknessFactor)}});
  }
  return layers;
}

// Each curve carries either "slope" or "points", never both, and a reader can tell which from
// "pointCount".
FloatJson curvesMember(const ProblemData& data) {
  FloatJson curves = FloatJson::array();
  for (int32_t c = 1; c <= usedCurves(data); ++c) {
    const CompressibilityCurve& curve = data.curves[c];
    FloatJson entry = {{"position", c},
                       {"number", curve.number},
                       {"title", text(curve.title)},
                       {"pointCount", curve.pointCount}};
    // One point or none does not describe a line, so a curve with a count of 0 or 1 is given by
    // its slope; from 2 on, its points are listed.
    if (curve.pointCount < 2) {
      entry["slope"] = floatValue(curve.slope);
    } else {
      FloatJson points = FloatJson::array();
      // Points are stored from index 1. The bound keeps the loop within kMaxCurvePoints even if
      // the count is larger, while "pointCount" above still shows the count as held.
      for (int32_t k = 1; k <= std::min(curve.pointCount, kMaxCurvePoints); ++k) {
        points.push_back(
            {{"strain", floatValue(curve.strain[k])}, {"pressure", floatValue(curve.pressure[k])}});
      }
      entry["points"] = std::move(points);
    }
    curves.push_back(std::move(entry));
  }
  return curves;
}

// "position" is the index in the points table, which the pairs and the time results use to refer
// to a point; "pointNo" is the number from the deck and need not equal it.
FloatJson pointsMember(const ProblemData& data) {
  FloatJson points = FloatJson::array();
  for (int32_t p = 1; p <= usedPoints(data); ++p) {
    const SettlementPoint& point = data.points[p];
    points.push_back({{"position", p},
                      {"pointNo", point.pointNo},
                      {"x", floatValue(point.x)},
                      {"y", floatValue(point.y)},
                      {"firstLayer", point.firstLayer},
                      {"startSublayer", point.startSublayer}});
  }
  return points;
}

/// The members a loaded area and a pile entry share.
FloatJson loadEntry(const LoadedArea& area, int32_t m) {
  // `m` is the index in data.areas, which holds loaded areas and piles in one run of numbers, so
  // "entry" is unique across both lists.
  return {{"entry", m},
          {"shape", area.shape},
          {"centerX", floatValue(area.centerX)},
          {"centerY", floatValue(area.centerY)},
          {"xlen", floatValue(area.xlen)},
          {"ylen", floatValue(area.ylen)},
          {"slope", floatValue(area.slope)},
          {"loading", floatValue(area.loading)},
          {"elevation", floatValue(area.elevation)}};
}

FloatJson loadedAreasMember(const ProblemData& data) {
  FloatJson areas = FloatJson::array();
  for (int32_t m = 1; m <= usedAreas(data); ++m) {
    FloatJson entry = {{"id", text(data.areas[m].id)}};
    // Adds the shared members to the object that already holds the id; none of the keys in
    // loadEntry is "id", so nothing is overwritten.
    entry.update(loadEntry(data.areas[m], m));
    areas.push_back(std::move(entry));
  }
  return areas;
}

FloatJson pileFoundationMember(const ProblemData& data) {
  FloatJson piles = FloatJson::array();
  // Piles are stored directly behind the loaded areas in the same table. With 3 areas, first is 4:
  // pile 1 is data.areas[4] and pile 2 is data.areas[5], and those indices are also written as
  // "entry", while "pile" counts from 1 again.
  const int32_t first = usedAreas(data) + 1;
  for (int32_t i = 1; i <= usedPiles(data); ++i) {
    const LoadedArea& pile = data.areas[first + i - 1];
    FloatJson entry = {{"pile", i}};
    entry.update(loadEntry(pile, first + i - 1));
    entry["noFrictionDepth"] = floatValue(pile.noFrictionDepth);
    entry["pileLength"] = floatValue(pile.pileLength);
    entry["pileKind"] = pile.pileKind;
    piles.push_back(std::move(entry));
  }
  // The count and kind here belong to the foundation as a whole; every pile in the list also
  // carries a "pileKind" of its own.
  return {{"pileCount", data.pileFoundation.pileCount},
          {"pileKind", data.pileFoundation.pileKind},
          {"piles", std::move(piles)}};
}

FloatJson sublayersMember(const ProblemData& data) {
  FloatJson sublayers = FloatJson::array();
  for (int32_t s = 1; s <= usedSublayers(data); ++s) {
    const Sublayer& sub = data.sublayers[s];
    // A sublayer stores only its bottom, so its top is the bottom of the one before. Sublayer 1
    // takes it from data.sublayers[0], which must hold the depth where the first sublayer starts.
    sublayers.push_back({{"number", sub.number},
                         {"topDepth", floatValue(data.sublayers[s - 1].bottomDepth)},
                         {"bottomDepth", floatValue(sub.bottomDepth)},
                         {"centerDepth", floatValue(sub.centerDepth)},
                         {"thickness", floatValue(sub.thickness)},
                         {"unitWeight", floatValue(sub.unitWeight)},
                         {"thicknessFactor", floatValue(sub.thicknessFactor)},
                         {"overburdenPressure", floatValue(sub.overburdenPressure)},
                         {"initialStrain", floatValue(sub.initialStrain)},
                         {"curve", sub.curveIndex}});
  }
  return sublayers;
}

// Writes two series per point, each with one value per sublayer. Both run over the same range as
// sublayersMember, so element 0 of either series belongs to the first object of "sublayers";
// changing the bounds in one place only would break that match.
FloatJson settlementMember(const ProblemData& data) {
  FloatJson points = FloatJson::array();
  for (int32_t p = 1; p <= usedPoints(data); ++p) {
    FloatJson stress = FloatJson::array();
    FloatJson settlement = FloatJson::array();
    for (int32_t s = 1; s <= usedSublayers(data); ++s) {
      stress.push_back(floatValue(data.averageStress[p][s]));
      settlement.push_back(floatValue(data.sublayerSettlement[p][s]));
    }
    points.push_back({{"position", p},
                      {"pointNo", data.points[p].pointNo},
                      {"totalSettlement", floatValue(data.totalSettlement[p])},
                      {"averageStressIncrease", std::move(stress)},
                      {"sublayerSettlement", std::move(settlement)}});
  }
  return points;
}

// Takes the list ready made, because the summary is counted from the same one and the two must
// agree.
FloatJson curveWarningsMember(const std::vector<OffCurveSublayer>& offCurve) {
  FloatJson warnings = FloatJson::array();
  for (const OffCurveSublayer& off : offCurve) {
    warnings.push_back({{"side", curveSideName(off.side)},
                        {"point", off.point},
                        {"sublayer", off.sublayer},
                        {"curve", off.curve}});
  }
  return warnings;
}

/// A limit check as the document gives it: "pass", "fail", "unknown", or
/// null where no such limit is given.
DoubleJson checkValue(LimitCheck check) {
  if (check == LimitCheck::none) return nullptr;
  return limitCheckName(check);
}

/// The members of a pair of points as the angular distortion lists it.
DoubleJson pairMembers(const PointPair& pair) {
  // beta may be absent, and it is then written as null, so the key is present for every pair. The
  // null is wrapped in DoubleJson to give both branches one type.
  return {{"first", pair.first},
          {"second", pair.second},
          {"distance", doubleValue(pair.distance)},
          {"differential", doubleValue(pair.differential)},
          {"beta", pair.beta ? doubleValue(*pair.beta) : DoubleJson(nullptr)},
          {"category", categoryName(pair.category)}};
}

// The outer "limits" lists the bound of each distortion category and is the same for every run;
// the "limits" inside a pair holds the outcome of the project's own checks and appears only when
// the project sets limits.
DoubleJson angularDistortionMember(const ProjectView& project) {
  DoubleJson limits = DoubleJson::array();
  const std::pair<DistortionCategory, double> bounds[] = {
      {DistortionCategory::none, kNoneLimit},
      {DistortionCategory::machinery, kMachineryLimit},
      {DistortionCategory::beyondSafeLimit, kSafeLimit},
      {DistortionCategory::panelCracking, kPanelCrackingLimit}};
  for (const auto& [category, bound] : bounds) {
    limits.push_back({{"category", categoryName(category)}, {"upTo", bound}});
  }
  DoubleJson pairs = DoubleJson::array();
  // Every pair of the view is written, neighbour or not; the "neighbours" flag lets a reader pick
  // out those the summary looks at.
  for (const StructurePair& listed : project.pairs) {
    DoubleJson entry = pairMembers(listed.pair);
    entry["neighbours"] = listed.neighbours;
    if (project.namesStructures()) entry["structure"] = project.structureName(listed.structure);
    if (project.hasLimits()) {
      // input is null for a view without a project file, and hasLimits() is the only test before
      // this dereference, so it may be true only when there is an input.
      const ProjectLimits& given = project.input->limits;
      entry["limits"] = {{"differential", checkValue(differentialCheck(given, listed.pair))},
                         {"angular", checkValue(angularCheck(given, listed.pair))}};
    }
    pairs.push_back(std::move(entry));
  }
  return {{"limits", std::move(limits)}, {"pairs", std::move(pairs)}};
}

// An absent point becomes null rather than a missing key, so the summary has the same members even
// when no point has a finite total.
FloatJson pointSettlementMember(const std::optional<PointSettlement>& point) {
  if (!point) return nullptr;
  return {{"point", point->position},
          {"pointNo", point->pointNo},
          {"totalSettlement", floatValue(point->settlement)}};
}

DoubleJson summaryPairMember(const ProblemData& data, const std::optional<PointPair>& pair,
                             const ProjectView& project) {
  if (!pair) return nullptr;
  DoubleJson entry = pairMembers(*pair);
  // "first" and "second" from pairMembers are positions, so the deck's own point numbers are added
  // here by looking both up in the points table.
  entry["firstPointNo"] = data.points[pair->first].pointNo;
  entry["secondPointNo"] = data.points[pair->second].pointNo;
  if (project.namesStructures()) {
    // Pairs are formed within a structure, so the first point's structure is the second's too.
    // structureOf is indexed by the position counted from 1, without subtracting 1.
    entry["structure"] =
        project.structureName(project.structureOf[static_cast<std::size_t>(pair->first)]);
  }
  return entry;
}

/// Settlements held as floats and pair values derived in double side by
/// side: an object of members of both json types.
std::string summaryText(const ProblemData& data, const ResultsSummary& summary,
                        const ProjectView& project) {
  // Serves both the whole run and a single structure; which of them is meant depends only on the
  // summary passed in.
  ObjectText text;
  text.member("largestSettlement", pointSettlementMember(summary.largestSettlement));
  text.member("smallestSettlement", pointSettlementMember(summary.smallestSettlement));
  text.member("largestDifferential", summaryPairMember(data, summary.largestDifferential, project));
  text.member("largestBeta", summaryPairMember(data, summary.largestBeta, project));
  text.member("neighbourPairs", FloatJson(summary.neighbourPairs));
  text.member("undefinedPairs", FloatJson(summary.undefinedPairs));
  text.member("belowCurveWarnings", FloatJson(summary.belowCurve));
  text.member("aboveCurveWarnings", FloatJson(summary.aboveCurve));
  // Without limits the member is left out altogether, so that zeros mean checks were made and
  // nothing failed. "unknown" is one count for points and pairs together.
  if (project.hasLimits()) {
    text.member("limitFailures", FloatJson{{"total", summary.overTotal},
                                           {"differential", summary.overDifferential},
                                           {"angular", summary.overAngular},
                                           {"unknown", summary.unknownChecks}});
  }
  return text.finish();
}

// A limit that was not given is written as null, which keeps it apart from a limit of 0.
FloatJson optionalLimit(const std::optional<float>& limit) {
  return limit ? floatValue(*limit) : FloatJson(nullptr);
}

/// The project file as the run used it: its title block, each structure
/// with its points and the summary of its pairs, the limits and each
/// point's total held to them.
std::string projectText(const ProblemData& data, const std::vector<OffCurveSublayer>& offCurve,
                        const ProjectView& project) {
  // Requires a view with an input: the pointer is not tested here but by the caller, resultsJson.
  const ProjectInput& input = *project.input;
  FloatJson fields = FloatJson::object();
  // Walks the enumeration by number, so the values of ProjectField must run from 0 to
  // kProjectFields - 1 without gaps.
  for (std::size_t f = 0; f < kProjectFields; ++f) {
    const auto field = static_cast<ProjectField>(f);
    fields[projectFieldKey(field)] = input.field(field);
  }
  ObjectText text;
  text.member("file", FloatJson(input.fileName));
  text.member("fields", fields);
  // Laid out as dump(2) lays out an array of objects.
  std::string structures;
  // The array is put together as text because each entry contains a summary with both json types,
  // which no single json value here holds. If no structure is named the string stays empty and is
  // written as [] below.
  if (project.namesStructures()) {
    for (std::size_t s = 0; s < project.structures.size(); ++s) {
      const Structure& structure = project.structures[s];
      FloatJson points = FloatJson::array();
      // Structures hold positions; the document lists the deck's point numbers, so each one is
      // looked up.
      for (const int32_t p : structure.positions) points.push_back(data.points[p].pointNo);
      ObjectText entry;
      entry.member("name", FloatJson(structure.name));
      entry.member("points", points);
      // The summary is already JSON text, so it goes in through written; member is given json
      // values. Passing the index s limits the summary to this structure, where the default of -1
      // would cover the run.
      entry.written(
          "summary",
          summaryText(data, resultsSummary(data, offCurve, project, static_cast<int32_t>(s)),
                      project));
      // The first entry opens the array and later ones are set off by a comma. Two structures give
      // "[\n  A,\n  B", and the closing "\n]" is added after the loop.
      structures += s == 0 ? "[\n  " : ",\n  ";
      for (const char c : entry.finish()) {
        structures += c;
        // Moves each further line of the entry two spaces in; its first line got them from the
        // prefix above. A line break inside a JSON string is escaped, so a raw '\n' can only be
        // layout and no name is altered.
        if (c == '\n') structures += "  ";
      }
    }
  }
  text.written("structures", structures.empty() ? "[]" : structures + "\n]");
  const ProjectLimits& limits = input.limits;
  text.member("limits", FloatJson{{"total", optionalLimit(limits.total)},
                                  {"differential", optionalLimit(limits.differential)},
                                  {"angular", optionalLimit(limits.angular)}});
  FloatJson points = FloatJson::array();
  for (int32_t p = 1; p <= usedPoints(data); ++p) {
    // Negative for a point that belongs to no structure. Such a point gets null below, as does
    // every point when the structures have no names to give.
    const int32_t structure = project.structureOf[static_cast<std::size_t>(p)];
    // Maps an absent limit to null just as checkValue does; it is spelled out because checkValue
    // returns a DoubleJson and this array is a FloatJson.
    const LimitCheck check = totalCheck(limits, data.totalSettlement[p]);
    points.push_back({{"position", p},
                      {"pointNo", data.points[p].pointNo},
                      {"structure", structure >= 0 && project.namesStructures()
                                        ? FloatJson(project.structureName(structure))
                                        : FloatJson(nullptr)},
                      {"total", check == LimitCheck::none ? FloatJson(nullptr)
                                                          : FloatJson(limitCheckName(check))}});
  }
  text.member("points", points);
  return text.finish();
}

/// A series of floats, one per time.
FloatJson floatSeries(const std::vector<float>& values) {
  // Keeps the order and length of the input, so that element i of a series belongs to element i of
  // "times".
  FloatJson series = FloatJson::array();
  for (const float value : values) series.push_back(floatValue(value));
  return series;
}

// A time that does not exist is written as null, not as 0, which would read as the start.
FloatJson optionalTime(const std::optional<float>& time) {
  return time ? floatValue(*time) : FloatJson(nullptr);
}

const char* drainageName(Drainage drainage) {
  // Anything other than drained is reported as impermeable, so a further Drainage value would need
  // its own case here.
  return drainage == Drainage::drained ? "drained" : "impermeable";
}

/// A load entry as a time file names its table: "area.K" for the K-th
/// loaded area of the deck, "pile.K" for its K-th pile entry.
std::string entryName(const ProblemData& data, int32_t entry) {
  // Entries up to the area count are areas and the rest are piles, renumbered from 1. With 3
  // areas, entry 3 is "area.3" and entry 4 is "pile.1".
  const int32_t areas = data.control.areaCount;
  return entry <= areas ? "area." + std::to_string(entry) : "pile." + std::to_string(entry - areas);
}

FloatJson stagesMember(const ProblemData& data, const TimeSettlement& history) {
  FloatJson stages = FloatJson::array();
  for (const LoadStage& stage : history.stages) {
    FloatJson entries = FloatJson::array();
    // Stages refer to their loads by name, so a reader need not know that areas and piles share
    // one numbering.
    for (const int32_t entry : stage.entries) entries.push_back(entryName(data, entry));
    stages.push_back({{"start", floatValue(stage.start)},
                      {"duration", floatValue(stage.duration)},
                      {"entries", std::move(entries)},
                      {"temporary", stage.temporary}});
  }
  return stages;
}

FloatJson pointTimeMember(const ProblemData& data, const TimeSettlement& history, std::size_t p) {
  const PointHistory& point = history.points[p];
  // history.points counts from 0 and data.points from 1, so p = 0 is position 1. Using p for both
  // would attach the results to the wrong point number.
  const auto position = static_cast<int32_t>(p + 1);
  FloatJson entry = {{"position", position},
                     {"pointNo", data.points[position].pointNo},
                     {"finalPrimary", floatValue(point.finalPrimary)},
                     {"t50", optionalTime(point.t50)},
                     {"t90", optionalTime(point.t90)}};
  // These four members exist only if the run has a removal time; otherwise the keys are missing,
  // not null.
  if (history.removal) {
    entry["atRemoval"] = floatValue(point.atRemoval);
    entry["residualAfterRemoval"] = floatValue(point.residualAfterRemoval);
    entry["removalReady"] = optionalTime(point.removalReady);
    entry["surchargeCounts"] = point.surchargeCounts;
  }
  // With drains in the run every point has this key, null for a point outside them. point.drains
  // counts from 1 and 0 means none, so 2 selects history.drains[1].
  if (!history.drains.empty()) {
    entry["drains"] =
        point.drains > 0
            ? FloatJson(history.drains[static_cast<std::size_t>(point.drains - 1)].name)
            : FloatJson(nullptr);
  }
  entry["settlement"] = floatSeries(point.settlement);
  entry["primary"] = floatSeries(point.primary);
  entry["secondary"] = floatSeries(point.secondary);
  return entry;
}

/// The largest final primary settlement's times and the slowest t90 among
/// the points settling at least a quarter of it, as the console gives them.
FloatJson headlineMember(const ProblemData& data, const TimeSettlement& history) {
  // Both start as null and stay so when there is no such point. The slowest is only looked for
  // inside the branch of the largest, since its threshold is derived from that point.
  FloatJson largest = nullptr;
  FloatJson slowest = nullptr;
  // largestPoint and slowestPoint are positions counted from 1, with 0 for none; hence the p - 1
  // into the history and the plain p into the deck's points.
  if (const int32_t p = history.largestPoint; p > 0) {
    const PointHistory& point = history.points[static_cast<std::size_t>(p - 1)];
    largest = {{"position", p},
               {"pointNo", data.points[p].pointNo},
               {"finalPrimary", floatValue(point.finalPrimary)},
               {"t50", optionalTime(point.t50)},
               {"t90", optionalTime(point.t90)}};
    if (const int32_t q = history.slowestPoint; q > 0) {
      // The threshold is a quarter of the final primary settlement of the largest point p, not of
      // q: if p settles 8, it is 2.
      slowest = {{"position", q},
                 {"pointNo", data.points[q].pointNo},
                 {"t90", optionalTime(history.points[static_cast<std::size_t>(q - 1)].t90)},
                 {"threshold",
                  floatValue(static_cast<float>(static_cast<double>(point.finalPrimary) / 4.0))}};
    }
  }
  return {{"largest", std::move(largest)}, {"slowest", std::move(slowest)}};
}

/// The drain installations as the time file gives them and as the
/// computation took them (de, dw, Hansbo's mu without well resistance).
FloatJson drainsMember(const TimeResults& time) {
  FloatJson drains = FloatJson::array();
  // The installation as given and as computed are matched by index, and the loop stops at the
  // shorter list so that neither is read past its end.
  for (std::size_t d = 0; d < time.history.drains.size() && d < time.input.drains.size(); ++d) {
    const DrainInstallation& given = time.input.drains[d];
    const DrainSummary& taken = time.history.drains[d];
    FloatJson where = FloatJson::array();
    for (const int32_t k : given.areas) where.push_back("area." + std::to_string(k));
    // Stays null if no region was given; otherwise it becomes an array of the bounds in the order
    // they are held.
    FloatJson region = nullptr;
    if (given.region) {
      region = FloatJson::array();
      for (const float bound : *given.region) region.push_back(floatValue(bound));
    }
    // Spacing, ratios, discharge and bottom come from the input; unit cell, diameter, drain factor
    // and the number of points come from the computation. The computed doubles are narrowed to
    // float because floatValue and this json type work in float.
    drains.push_back(
        {{"name", given.name},
         {"pattern", given.pattern == DrainPattern::square ? "square" : "triangular"},
         {"spacing", floatValue(given.spacing)},
         {"unitCell", floatValue(static_cast<float>(taken.unitCell))},
         {"diameter", floatValue(static_cast<float>(taken.diameter))},
         {"smearRatio", floatValue(given.smearRatio)},
         {"permeabilityRatio", floatValue(given.permeabilityRatio)},
         {"discharge", given.discharge ? floatValue(*given.discharge) : FloatJson(nullptr)},
         {"bottom", floatValue(given.bottom)},
         {"bothEndsDrain", taken.bothEndsDrain},
         {"drainFactor", floatValue(static_cast<float>(taken.drainFactor))},
         {"areas", std::move(where)},
         {"region", std::move(region)},
         {"points", taken.points}});
  }
  return drains;
}

/// The time file as the computation used it, the times, each layer's
/// average degree and each point's settlement at every time.
FloatJson timeMember(const ProblemData& data, const TimeResults& time) {
  const UnitNames names = unitNamesFor(data.control.unitSystem);
  const TimeSettlement& history = time.history;
  FloatJson layers = FloatJson::array();
  // Timing and history of a layer share an index from 0 and are written as layer i + 1. The
  // shorter list sets the end.
  for (std::size_t i = 0; i < history.layers.size() && i < time.input.layers.size(); ++i) {
    const LayerTiming& timing = time.input.layers[i];
    const LayerHistory& layer = history.layers[i];
    FloatJson entry = {{"layer", static_cast<int32_t>(i + 1)},
                       {"drainage", timing.freeDraining ? "free" : "consolidating"}};
    // A free-draining layer has no consolidation data to show, so these keys are left out for it.
    // "creepStart" and "degree" follow outside the branch and are written for both kinds.
    if (!timing.freeDraining) {
      entry["cv"] = floatValue(timing.cv);
      entry["top"] = drainageName(timing.top);
      entry["bottom"] = drainageName(timing.bottom);
      entry["drainagePath"] = floatValue(layer.drainagePath);
      entry["cAlpha"] = floatValue(timing.cAlpha);
      entry["cAlphaOverCc"] = floatValue(timing.cAlphaOverCc);
      entry["t95"] = floatValue(layer.t95);
      // ch and kh are optional even for a consolidating layer. When not given they are omitted,
      // unlike the optional times, which are written as null.
      if (timing.ch) entry["ch"] = floatValue(*timing.ch);
      if (timing.kh) entry["kh"] = floatValue(*timing.kh);
    }
    entry["creepStart"] = optionalTime(layer.creepStart);
    entry["degree"] = floatSeries(layer.degree);
    layers.push_back(std::move(entry));
  }
  FloatJson points = FloatJson::array();
  for (std::size_t p = 0; p < history.points.size(); ++p) {
    points.push_back(pointTimeMember(data, history, p));
  }
  FloatJson largest = nullptr;
  // Another position counted from 1, with 0 leaving the member null. This is the largest t90 as
  // such, whereas the "slowest" of the headline has a threshold on settlement.
  if (const int32_t p = history.largestT90Point; p > 0) {
    largest = {{"position", p},
               {"pointNo", data.points[p].pointNo},
               {"t90", optionalTime(history.points[static_cast<std::size_t>(p - 1)].t90)}};
  }
  FloatJson ready = nullptr;
  if (const int32_t p = history.removalReadyPoint; p > 0) {
    ready = {{"position", p},
             {"pointNo", data.points[p].pointNo},
             {"time", optionalTime(history.points[static_cast<std::size_t>(p - 1)].removalReady)}};
  }
  // "times" comes from the history, not the input, so it holds the times used even when the time
  // file lists none; "defaultTimes" is true in that case. The arrays built above are moved in and
  // must not be used afterwards.
  FloatJson member = {{"file", time.input.fileName},
                      {"timeUnit", names.time},
                      {"cvUnit", names.consolidation},
                      {"constructionTime", floatValue(history.constructionTime)},
                      {"minStressRatio", floatValue(time.input.minStressRatio)},
                      {"stages", stagesMember(data, history)},
                      {"removal", optionalTime(history.removal)},
                      {"defaultTimes", time.input.times.empty()},
                      {"times", floatSeries(history.times)},
                      {"layers", std::move(layers)},
                      {"points", std::move(points)},
                      {"headline", headlineMember(data, history)},
                      {"removalReady", std::move(ready)},
                      {"largestT90", std::move(largest)}};
  // The same test as in pointTimeMember, so this list and the "drains" key on the points appear
  // together or not at all.
  if (!history.drains.empty()) member["drains"] = drainsMember(time);
  return member;
}

}  // namespace

std::string resultsJson(const ProblemData& data, const std::string& deckName) {
  // The third argument is `time`. Three arguments fit only the overload whose project pointer has
  // a default, so this yields the document with neither time nor project.
  return resultsJson(data, deckName, nullptr);
}

std::string resultsJson(const ProblemData& data, const std::string& deckName,
                        const TimeResults* time, const ProjectInput* project) {
  // The structures are formed before any text is built. The temporary view lives until the call
  // returns, which is enough because the result is a string of its own.
  return resultsJson(data, deckName, time, projectView(data, project));
}

// The overload that does the work. Members appear in the document in the order of these calls.
std::string resultsJson(const ProblemData& data, const std::string& deckName,
                        const TimeResults* time, const ProjectView& view) {
  ObjectText document;
  document.member("format", FloatJson{{"name", "fsa-results"}, {"version", kFormatVersion}});
  document.member("deck", FloatJson(deckName));
  // Two plain strings in braces make an array, not an object, so the title is always a list of two
  // lines, even if one is blank.
  document.member("title", FloatJson{text(data.control.title[0]), text(data.control.title[1])});
  document.member("units", unitsMember(data));
  document.member("counts", countsMember(data));
  document.member("layers", layersMember(data));
  document.member("curves", curvesMember(data));
  document.member("points", pointsMember(data));
  document.member("loadedAreas", loadedAreasMember(data));
  document.member("pileFoundation", pileFoundationMember(data));
  document.member("sublayers", sublayersMember(data));
  document.member("settlement", settlementMember(data));
  // Found once and then used for the warnings, the summary of the run and the summary of each
  // structure, so their counts rest on the same list.
  const std::vector<OffCurveSublayer> offCurve = offCurveSublayers(data);
  document.member("curveWarnings", curveWarningsMember(offCurve));
  document.member("angularDistortion", angularDistortionMember(view));
  // No structure index is passed, so the summary covers the whole run. It is text already and goes
  // in through written.
  document.written("summary", summaryText(data, resultsSummary(data, offCurve, view), view));
  if (time) document.member("time", timeMember(data, *time));
  // This test is what allows projectText to dereference the input without checking it.
  if (view.input) document.written("project", projectText(data, offCurve, view));
  return document.finish() + "\n";
}

void writeResultsJson(const ProblemData& data, const std::string& deckName,
                      const std::filesystem::path& file, const TimeResults* time,
                      const ProjectInput* project) {
  // The whole text exists before writeExportFile is called, so a run that ends while the document
  // is being built has not touched the file.
  writeExportFile(file, resultsJson(data, deckName, time, project));
}

// For a caller that already has a view, which is then not formed again. A reference selects this
// overload and a pointer the other.
void writeResultsJson(const ProblemData& data, const std::string& deckName,
                      const std::filesystem::path& file, const TimeResults* time,
                      const ProjectView& project) {
  writeExportFile(file, resultsJson(data, deckName, time, project));
}

}  // namespace fsa
