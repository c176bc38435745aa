/*
 * Writes the records of the results data file piece by piece; the callers keep the order, which is
 * load section, point count, point records and end record.
 */
#include "report/results_file.hpp"

#include "records/record_writer.hpp"

namespace fsa {

void writeEmptyLoadSection(OutputFile& results) {
  writeLoadSectionHead(results, 0);
}

void writeLoadSectionHead(OutputFile& results, int32_t lastArea) {
  writeFixed<"'LDS'">(results);
  writeFreeValues(results, lastArea);
}

void writeAreaRecords(OutputFile& results, const LoadedArea& area) {
  writeFixed<"A4">(results, area.id);
  // The same fields and widths as a row of Table 5 after its identifier, so both files show equal
  // digits.
  writeFixed<"1X,I3,2X,2(F9.2),F7.2,F8.2,F7.3,4X,F7.3,F8.2">(
      results, area.shape, area.centerX, area.centerY, area.xlen, area.ylen, area.slope,
      area.loading, area.elevation);
}

void writePointCount(OutputFile& results, const ProblemData& data) {
  writeFreeValues(results, data.control.pointCount);
}

void writePointRecords(OutputFile& results, const ProblemData& data, int32_t first, int32_t count) {
  for (int32_t p = first; p < first + count; ++p) {
    const SettlementPoint& point = data.points[p];
    // The label holds the position p, not the pointNo that the report prints.
    writeFixed<"A2,I2">(results, "# ", p);
    writeFreeValues(results, point.x, point.y, data.totalSettlement[p]);
  }
}

void writeEndRecord(OutputFile& results) {
  writeFixed<"'END'">(results);
}

}  // namespace fsa
