/*
 * Builds each results table as one string in memory, and thin writers pass that string to
 * writeExportFile, so a file is touched only once its text is complete. The builders take unit
 * names from the deck's unit system, write a header row and then the data rows, mostly through
 * joined and appendRow, which settle separators and line ends. The deck's arrays count from 1
 * while the time history and the local vectors count from 0, so indices shift by one where the two
 * meet. Nothing is kept between calls.
 */
#include "exports/results_csv.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "exports/csv_field.hpp"
#include "exports/export_file.hpp"
#include "exports/export_units.hpp"
#include "exports/json_values.hpp"
#include "exports/off_curve_sublayers.hpp"
#include "exports/results_summary.hpp"
#include "exports/table_counts.hpp"
#include "input/sublayers.hpp"
#include "settlement/angular_distortion.hpp"

namespace fsa {

namespace {

// The unit stands in the column name, so the cells below hold bare numbers: "x" with "ft" gives "x
// (ft)".
std::string withUnit(const char* column, const char* unit) {
  return std::string(column) + " (" + unit + ")";
}

/// The fields joined by commas; none of them holds a comma or a quote.
template <typename... Fields>
std::string joined(const Fields&... fields) {
  // Fields must already be text: a number appended to a std::string would be converted to a single
  // character, which is why callers go through std::to_string, floatText or doubleText.
  std::string row;
  // A flag, not a test for an empty row, decides on the comma, so an empty first field still keeps
  // its column: "" and "a" give ",a".
  bool first = true;
  ((row += first ? "" : ",", row += fields, first = false), ...);
  return row;
}

// Adds the line feed itself, so a row is passed without one.
void appendRow(std::string& csv, const std::string& row) {
  csv += row;
  csv += '\n';
}

// Spelled out because std::to_string would write a bool as 1 or 0.
const char* truth(bool value) {
  return value ? "true" : "false";
}

/// β is a ratio of two lengths.
constexpr const char* kRatio = "ratio";

}  // namespace

std::string pointsCsv(const ProblemData& data) {
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  std::string csv;
  appendRow(csv,
            joined("position", "point number", withUnit("x", units.length),
                   withUnit("y", units.length), withUnit("total settlement", units.settlement)));
  // Position 1 is the first point; the loop stops at the points in use, and with none the table is
  // its header alone.
  for (int32_t p = 1; p <= usedPoints(data); ++p) {
    const SettlementPoint& point = data.points[p];
    appendRow(csv, joined(std::to_string(p), std::to_string(point.pointNo), floatText(point.x),
                          floatText(point.y), floatText(data.totalSettlement[p])));
  }
  return csv;
}

std::string sublayersCsv(const ProblemData& data) {
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  std::string csv;
  appendRow(csv, joined("position", "sublayer", withUnit("depth to centre", units.length),
                        withUnit("thickness", units.length), withUnit("overburden", units.pressure),
                        withUnit("initial strain", "fraction"),
                        withUnit("average stress increase", units.pressure),
                        withUnit("settlement", units.settlement), "layer", "curve", "counted"));
  // The sublayer columns are the same for every point; format them once.
  const std::vector<int32_t> layerOf = sublayerLayers(data);
  // The columns that depend on the sublayer alone are kept in two pieces, because the point's own
  // stress and settlement stand between them in the row.
  std::vector<std::string> sublayerFields;
  std::vector<std::string> soilFields;
  for (int32_t s = 1; s <= usedSublayers(data); ++s) {
    const Sublayer& sub = data.sublayers[s];
    sublayerFields.push_back(joined(std::to_string(s), floatText(sub.centerDepth),
                                    floatText(sub.thickness), floatText(sub.overburdenPressure),
                                    floatText(sub.initialStrain)));
    // layerOf is indexed by the sublayer's number from 1, whereas the two field vectors fill from
    // 0.
    soilFields.push_back(joined(std::to_string(layerOf[static_cast<std::size_t>(s)]),
                                std::to_string(sub.curveIndex)));
  }
  for (int32_t p = 1; p <= usedPoints(data); ++p) {
    // The settlement of a point counts its sublayers from its start
    // sublayer down (a start of 0 counting as 1); those above carry 0.0.
    const int32_t start = std::max(1, data.points[p].startSublayer);
    // Sublayers above the start are listed too, so each point has the same number of rows: 2
    // points over 3 sublayers give 6 rows below the header.
    for (int32_t s = 1; s <= usedSublayers(data); ++s) {
      // Back to the zero-based field vectors: sublayer 3 takes element 2.
      const auto field = static_cast<std::size_t>(s - 1);
      // The last field compares with the point's start: with a start of 3, sublayers 1 and 2 read
      // false and the rest true. A start of 0 makes every row true.
      appendRow(
          csv,
          joined(std::to_string(p), sublayerFields[field], floatText(data.averageStress[p][s]),
                 floatText(data.sublayerSettlement[p][s]), soilFields[field], truth(s >= start)));
    }
  }
  return csv;
}

std::string summaryCsv(const ProblemData& data, const ProjectInput* project) {
  // The temporary view lives until the other overload has returned its string.
  return summaryCsv(data, projectView(data, project));
}

std::string summaryCsv(const ProblemData& data, const ProjectView& project) {
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  // The view settles which pairs compete for the largest values, while the off-curve list comes
  // from the problem data alone.
  const ResultsSummary summary = resultsSummary(data, offCurveSublayers(data), project);
  std::string csv;
  appendRow(csv,
            joined("quantity", "point number", "second point number", "value", "unit", "category"));
  // A missing point still gets its row, with the unit kept and the number and value empty, so the
  // table has the same seven rows for every deck. Each branch must supply the header's six fields.
  const auto pointRow = [&](const char* quantity, const std::optional<PointSettlement>& point) {
    appendRow(csv, point ? joined(quantity, std::to_string(point->pointNo), "",
                                  floatText(point->settlement), units.settlement, "")
                         : joined(quantity, "", "", "", units.settlement, ""));
  };
  // The value of a pair row: the size of its Δs or its β.
  const auto pairRow = [&](const char* quantity, const std::optional<PointPair>& pair,
                           const char* unit, double (*value)(const PointPair&)) {
    // Without a pair there is nothing to dereference; the row keeps its quantity and unit only.
    if (!pair) {
      appendRow(csv, joined(quantity, "", "", "", unit, ""));
      return;
    }
    // first and second are positions in the deck's points, turned here into the point numbers that
    // this table shows.
    appendRow(csv, joined(quantity, std::to_string(data.points[pair->first].pointNo),
                          std::to_string(data.points[pair->second].pointNo),
                          doubleText(value(*pair)), unit, categoryName(pair->category)));
  };
  // A count belongs to no point and has no category, so those fields stay empty; a count of zero
  // is written as 0, not left out.
  const auto countRow = [&](const char* quantity, int32_t count, const char* unit) {
    appendRow(csv, joined(quantity, "", "", std::to_string(count), unit, ""));
  };
  pointRow("largest total settlement", summary.largestSettlement);
  pointRow("smallest total settlement", summary.smallestSettlement);
  // The summary gives the size of the difference, so -0.5 reads as 0.5; pairsCsv keeps the sign.
  // The lambdas here capture nothing, which lets them convert to pairRow's plain function pointer.
  pairRow("largest differential settlement", summary.largestDifferential, units.settlement,
          [](const PointPair& pair) { return std::fabs(pair.differential); });
  // Reads beta directly, where pairsCsv tests it first: the pair chosen as largest must hold one.
  pairRow("largest angular distortion", summary.largestBeta, kRatio,
          [](const PointPair& pair) { return *pair.beta; });
  countRow("sublayers below their curve", summary.belowCurve, "sublayers");
  countRow("sublayers above their curve", summary.aboveCurve, "sublayers");
  countRow("neighbour pairs without a finite angular distortion", summary.undefinedPairs, "pairs");
  return csv;
}

std::string pairsCsv(const ProblemData& data, const ProjectInput* project) {
  return pairsCsv(data, projectView(data, project));
}

std::string pairsCsv(const ProblemData& data, const ProjectView& view) {
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  // The structure column only when the project names structures: without
  // one every point is in the one structure of the deck.
  const bool named = view.namesStructures();
  std::string csv;
  // The same flag adds the structure column to the header and to each row, so both have nine or
  // both have ten fields.
  appendRow(csv, joined("first position", "second position", "first point number",
                        "second point number", withUnit("distance", units.length),
                        withUnit("differential settlement", units.settlement),
                        withUnit("angular distortion", kRatio), "category", "neighbours") +
                     (named ? ",structure" : ""));
  for (const StructurePair& listed : view.pairs) {
    const PointPair& pair = listed.pair;
    // A pair without an angular distortion leaves that field empty and still shows its category.
    // The structure's name goes through csvField because it may hold a comma or a quote, which
    // joined would not escape.
    appendRow(csv, joined(std::to_string(pair.first), std::to_string(pair.second),
                          std::to_string(data.points[pair.first].pointNo),
                          std::to_string(data.points[pair.second].pointNo),
                          doubleText(pair.distance), doubleText(pair.differential),
                          pair.beta ? doubleText(*pair.beta) : std::string(),
                          categoryName(pair.category), truth(listed.neighbours)) +
                       (named ? "," + csvField(view.structureName(listed.structure)) : ""));
  }
  return csv;
}

// The problem data serves only for the unit names; coordinates and settlements come from the
// nodes.
std::string gridCsv(const ProblemData& data, std::span<const GridNodeSettlement> nodes) {
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  std::string csv;
  appendRow(csv, joined(withUnit("x", units.length), withUnit("y", units.length),
                        withUnit("total settlement", units.settlement)));
  for (const GridNodeSettlement& node : nodes) {
    appendRow(csv, joined(floatText(node.x), floatText(node.y), floatText(node.settlement)));
  }
  return csv;
}

void writeResultsCsv(const ProblemData& data, const std::filesystem::path& pointsFile,
                     const std::filesystem::path& sublayersFile) {
  // The points file is finished before the sublayer table is built. If this write fails the run
  // ends here and the second file is left as it was; if the second fails, the new points file
  // stays.
  writeExportFile(pointsFile, pointsCsv(data));
  writeExportFile(sublayersFile, sublayersCsv(data));
}

void writeSummaryCsv(const ProblemData& data, const std::filesystem::path& file,
                     const ProjectInput* project) {
  writeExportFile(file, summaryCsv(data, project));
}

// Takes a view already formed, so a run that writes several outputs need not form the structures
// again.
void writeSummaryCsv(const ProblemData& data, const std::filesystem::path& file,
                     const ProjectView& project) {
  writeExportFile(file, summaryCsv(data, project));
}

void writePairsCsv(const ProblemData& data, const std::filesystem::path& file,
                   const ProjectInput* project) {
  writeExportFile(file, pairsCsv(data, project));
}

void writePairsCsv(const ProblemData& data, const std::filesystem::path& file,
                   const ProjectView& project) {
  writeExportFile(file, pairsCsv(data, project));
}

std::string timeCsv(const ProblemData& data, const TimeSettlement& history) {
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  // The header starts without a line end because each point appends its columns to it, and every
  // piece begins with its own comma.
  std::string csv = withUnit("time", units.time);
  // Point by point: the settlement (primary and secondary), then each apart.
  for (std::size_t p = 0; p < history.points.size(); ++p) {
    // history.points[0] belongs to deck position 1, so the history must hold the points in deck
    // order.
    const auto position = static_cast<int32_t>(p + 1);
    const std::string point = ",position " + std::to_string(position) + " point " +
                              std::to_string(data.points[position].pointNo);
    const std::string unit = std::string(" (") + units.settlement + ")";
    // Three columns per point, in the order the data loop below writes its series; change both
    // together. Two points give 1 + 2 * 3 = 7 columns.
    csv += point + unit + point + " primary" + unit + point + " secondary" + unit;
  }
  csv += '\n';
  for (std::size_t k = 0; k < history.times.size(); ++k) {
    csv += floatText(history.times[k]);
    for (const PointHistory& point : history.points) {
      for (const std::vector<float>* series :
           {&point.settlement, &point.primary, &point.secondary}) {
        // The time has already opened the row, so a comma goes before each value and none is left
        // at the end. Each series needs an entry for every time, since k is not checked against
        // its length.
        csv += ',';
        csv += floatText((*series)[k]);
      }
    }
    csv += '\n';
  }
  return csv;
}

std::string timePointsCsv(const ProblemData& data, const TimeSettlement& history) {
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  // A time never reached is an empty field, which a reader can tell from a time of 0.
  auto optionalTime = [](const std::optional<float>& time) {
    return time ? floatText(*time) : std::string();
  };
  std::string header = joined("position", "point number", std::string("drains"),
                              withUnit("final primary settlement", units.settlement),
                              withUnit("t50", units.time), withUnit("t90", units.time));
  // Only a history with a removal has these four columns, making ten instead of six. The data rows
  // below test the same condition, so header and rows stay in step.
  if (history.removal) {
    header += "," + joined(withUnit("settlement at removal", units.settlement),
                           withUnit("residual after removal", units.settlement),
                           withUnit("surcharge could come off", units.time),
                           std::string("surcharge counts"));
  }
  std::string csv;
  appendRow(csv, header);
  for (std::size_t p = 0; p < history.points.size(); ++p) {
    const PointHistory& point = history.points[p];
    const auto position = static_cast<int32_t>(p + 1);
    // A drain installation's name is the time file's table key: quoted as
    // a CSV field when it holds a comma or a quote.
    std::string drains;
    // drains counts installations from 1, with 0 for none: a value of 2 names history.drains[1],
    // and 0 leaves the field empty.
    if (point.drains > 0) {
      const std::string& name = history.drains[static_cast<std::size_t>(point.drains - 1)].name;
      if (name.find_first_of(",\"\r\n") == std::string::npos) {
        drains = name;
      } else {
        // Quoted before it reaches joined, which adds commas but no quotes: the name A,B is
        // written as "A,B" and stays one column.
        drains = "\"";
        for (const char c : name) drains += c == '"' ? std::string("\"\"") : std::string(1, c);
        drains += '"';
      }
    }
    std::string row =
        joined(std::to_string(position), std::to_string(data.points[position].pointNo), drains,
               floatText(point.finalPrimary), optionalTime(point.t50), optionalTime(point.t90));
    if (history.removal) {
      // joined puts commas only between its own fields, so the one linking this group to the row
      // is added by hand.
      row +=
          "," + joined(floatText(point.atRemoval), floatText(point.residualAfterRemoval),
                       optionalTime(point.removalReady), std::string(truth(point.surchargeCounts)));
    }
    appendRow(csv, row);
  }
  return csv;
}

void writeTimePointsCsv(const ProblemData& data, const TimeSettlement& history,
                        const std::filesystem::path& file) {
  writeExportFile(file, timePointsCsv(data, history));
}

void writeTimeCsv(const ProblemData& data, const TimeSettlement& history,
                  const std::filesystem::path& file) {
  writeExportFile(file, timeCsv(data, history));
}

void writeGridCsv(const ProblemData& data, std::span<const GridNodeSettlement> nodes,
                  const std::filesystem::path& file) {
  writeExportFile(file, gridCsv(data, nodes));
}

}  // namespace fsa
