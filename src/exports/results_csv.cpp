#include "exports/results_csv.hpp"

#include <vector>

#include "exports/export_file.hpp"
#include "exports/export_units.hpp"
#include "exports/json_values.hpp"
#include "exports/table_counts.hpp"

namespace fsa {

namespace {

std::string withUnit(const char* column, const char* unit) {
  return std::string(column) + " (" + unit + ")";
}

/// The fields joined by commas; none of them holds a comma or a quote.
template <typename... Fields>
std::string joined(const Fields&... fields) {
  std::string row;
  bool first = true;
  ((row += first ? "" : ",", row += fields, first = false), ...);
  return row;
}

void appendRow(std::string& csv, const std::string& row) {
  csv += row;
  csv += '\n';
}

}  // namespace

std::string pointsCsv(const ProblemData& data) {
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  std::string csv;
  appendRow(csv,
            joined("position", "point number", withUnit("x", units.length),
                   withUnit("y", units.length), withUnit("total settlement", units.settlement)));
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
                        withUnit("settlement", units.settlement)));
  // The sublayer columns are the same for every point; format them once.
  std::vector<std::string> sublayerFields;
  for (int32_t s = 1; s <= usedSublayers(data); ++s) {
    const Sublayer& sub = data.sublayers[s];
    sublayerFields.push_back(joined(std::to_string(s), floatText(sub.centerDepth),
                                    floatText(sub.thickness), floatText(sub.overburdenPressure),
                                    floatText(sub.initialStrain)));
  }
  for (int32_t p = 1; p <= usedPoints(data); ++p) {
    for (int32_t s = 1; s <= usedSublayers(data); ++s) {
      appendRow(csv, joined(std::to_string(p), sublayerFields[static_cast<std::size_t>(s - 1)],
                            floatText(data.averageStress[p][s]),
                            floatText(data.sublayerSettlement[p][s])));
    }
  }
  return csv;
}

void writeResultsCsv(const ProblemData& data, const std::filesystem::path& pointsFile,
                     const std::filesystem::path& sublayersFile) {
  writeExportFile(pointsFile, pointsCsv(data));
  writeExportFile(sublayersFile, sublayersCsv(data));
}

}  // namespace fsa
