/*
 * Turns two lists of area positions into printed identifiers, with one value buffer serving both
 * lists in turn.
 */
#include "report/data_error_pages.hpp"

#include <array>

#include "records/record_writer.hpp"

namespace fsa {

namespace {

/// The identifiers of the listed areas, ten to a record.
std::span<const FieldValue> identifiers(const ProblemData& data, const AreaList& list,
                                        std::array<FieldValue, kMaxLoadEntries>& values) {
  // The list counts from 1 and the array from 0: with a count of 2, area[1] and area[2] fill
  // values[0] and values[1]. The count may be at most kMaxLoadEntries, the size of the array.
  for (int32_t k = 1; k <= list.count; ++k) {
    const LoadedArea& area = data.areas[list.area[k]];
    values[k - 1] = FieldValue(area.id);
  }
  // The span points into the caller's array, so it is good only until that array is refilled or
  // destroyed.
  return std::span<const FieldValue>(values.data(), static_cast<std::size_t>(list.count));
}

}  // namespace

void writeDataErrorPages(RunContext& run) {
  const ProblemData& data = run.data;
  std::array<FieldValue, kMaxLoadEntries> values{};
  if (!data.wrongShapeAreas.empty()) {
    writeFixed<"/,/,/,/,12X,'THE SHAPE IS INCORRECT FOR THESE LOADED AREAS:',/,/,10X,10(A4,2X)">(
        run.report, identifiers(data, data.wrongShapeAreas, values));
  }
  if (!data.offBoundaryAreas.empty()) {
    writeFixed<
        "/,/,/,/,12X,'THE FOLLOWING LOADED AREAS ARE NOT AT A LAYER 'BOUNDARY;',/,/,"
        "10X,10(A4,2X)">(run.report, identifiers(data, data.offBoundaryAreas, values));
  }
  writeFixed<"'1'">(run.report);
}

}  // namespace fsa
