#include "report/result_tables.hpp"

#include <algorithm>
#include <array>

#include "records/record_writer.hpp"
#include "report/report_pages.hpp"
#include "report/results_file.hpp"

namespace fsa {

namespace {

constexpr int32_t kPointsPerPage = 7;
constexpr int32_t kSublayersPerPage = 18;

/// Values of one row: a leading value (depth or label) and one per point.
using RowValues = std::array<FieldValue, 1 + kPointsPerPage>;

std::span<const FieldValue> firstValues(const RowValues& row, int32_t count) {
  return std::span<const FieldValue>(row.data(), static_cast<std::size_t>(count));
}

void writePointHeading(OutputFile& report, const ProblemData& data, int32_t first, int32_t count) {
  RowValues numbers{};
  for (int32_t k = 0; k < count; ++k) {
    numbers[k] = data.points[first + k].pointNo;
  }
  writeFixed<"/,6X,'SETTLEMENT',/,7X,'POINT NO.',2X,7(6X,I2)">(report, firstValues(numbers, count));
}

/// A depth and the values of the block's points at one sublayer.
RowValues sublayerRow(const ProblemData& data, const PointSublayerTable& table, int32_t s,
                      int32_t first, int32_t count) {
  RowValues row{};
  row[0] = data.sublayers[s].centerDepth;
  for (int32_t k = 0; k < count; ++k) {
    row[k + 1] = table[first + k][s];
  }
  return row;
}

/// The pages of Tables 6 and 7: the points in blocks of 7, each block cut
/// into rows of 18 sublayers. Calls page(first, count, top, bottom) for every
/// page, and blockDone(first, count) after the last page of a point block
/// (also when there are no sublayers and so no page).
template <typename Page, typename BlockDone>
void forEachPage(const ProblemData& data, Page page, BlockDone blockDone) {
  const int32_t points = data.control.pointCount;
  const int32_t sublayers = data.sublayerCount;
  for (int32_t first = 1; first <= points; first += kPointsPerPage) {
    const int32_t count = std::min(kPointsPerPage, points - first + 1);
    for (int32_t top = 1; top <= sublayers; top += kSublayersPerPage) {
      page(first, count, top, std::min(top + kSublayersPerPage - 1, sublayers));
    }
    blockDone(first, count);
  }
}

}  // namespace

void writeStressTable(RunContext& run) {
  OutputFile& report = run.report;
  const ProblemData& data = run.data;
  ContinuationMark mark;
  forEachPage(
      data,
      [&](int32_t first, int32_t count, int32_t top, int32_t bottom) {
        writePageEjectWithMarker(report);
        writeBanner(report, data.control);
        writeFixed<"6X,'TABLE 6 = AVERAGE STRESS INCREASE ',A6,/">(report, mark.next());
        writePointHeading(report, data, first, count);
        writeFixed<"/,8X,'DEPTH, ',A2,20X,'STRESS, ',A3">(report, data.units.lengthLabel,
                                                          data.units.pressureLabel);
        for (int32_t s = top; s <= bottom; ++s) {
          RowValues row = sublayerRow(data, data.averageStress, s, first, count);
          writeFixed<"/,8X,F7.2,5X,7F8.3">(report, firstValues(row, count + 1));
        }
      },
      [](int32_t, int32_t) {});
}

void writeSettlementTable(RunContext& run) {
  OutputFile& report = run.report;
  const ProblemData& data = run.data;
  const UnitSystem& units = data.units;
  writePointCount(run.results, data);
  ContinuationMark mark;
  forEachPage(
      data,
      [&](int32_t first, int32_t count, int32_t top, int32_t bottom) {
        writePageEject(report);
        writeBanner(report, data.control);
        writeFixed<"6X,'TABLE 7 - COMPUTED SETTLEMENT IN ',A11,A6,/">(report, units.settlementUnit,
                                                                      mark.next());
        writePointHeading(report, data, first, count);
        writeFixed<"/,8X,'DEPTH, ',A2">(report, units.lengthLabel);
        for (int32_t s = top; s <= bottom; ++s) {
          RowValues row = sublayerRow(data, data.sublayerSettlement, s, first, count);
          writeFixed<"/,8X,F7.3,5X,7F8.3">(report, firstValues(row, count + 1));
        }
      },
      [&](int32_t first, int32_t count) {
        // The total line closes the block on its last page.
        RowValues totals{};
        totals[0] = FieldValue(units.settlementTotalLabel);
        for (int32_t k = 0; k < count; ++k) {
          totals[k + 1] = data.totalSettlement[first + k];
        }
        writeFixed<"/,10X,A10,7F8.3">(report, firstValues(totals, count + 1));
        writePointRecords(run.results, data, first, count);
      });
  writeEndRecord(run.results);
}

void writeReportEnd(RunContext& run) {
  writePageEject(run.report);
}

}  // namespace fsa
