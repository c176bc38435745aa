/*
 * Prints the settlement points, the loaded areas and the piles in the report, and fills the load
 * section of the results data file on the way. One pass over the areas feeds both files, so their
 * order and page blocks agree; the piles go to the report only. Points, areas and piles are
 * counted from 1, and the piles are stored directly behind the loaded areas.
 */
#include "report/load_tables.hpp"

#include <algorithm>

#include "records/record_writer.hpp"
#include "report/report_pages.hpp"
#include "report/results_file.hpp"

namespace fsa {

namespace {

// Also sets the blocks of the results data file, since each report page starts a new load section
// head there.
constexpr int32_t kAreasPerPage = 136;

void writePointTable(RunContext& run) {
  OutputFile& report = run.report;
  const ProblemData& data = run.data;
  writePageEject(report);
  writeBanner(report, data.control);
  writeFixed<"6X,'TABLE 4 - SETTLEMENT POINT DATA',/">(report);
  writeFixed<
      "6X,'POINT   POINT COORDINATES   LAYER',/,"
      "6X,' NO,       X          Y      NO.*',/,17X,A2,9X,A2,/">(report, data.units.lengthLabel,
                                                                 data.units.lengthLabel);
  for (int32_t p = 1; p <= data.control.pointCount; ++p) {
    const SettlementPoint& point = data.points[p];
    writeFixed<"7X,I2,3X,F8.2,2X,F8.2,5X,I2">(report, point.pointNo, point.x, point.y,
                                              point.firstLayer);
  }
  writeFixed<"/,6X,'* NUMBER OF SOIL LAYER AT WHICH SETTLEMENT ','COMPUTATION BEGINS'">(report);
}

void writeAreaPages(RunContext& run) {
  OutputFile& report = run.report;
  const ProblemData& data = run.data;
  const UnitSystem& units = data.units;
  const int32_t areas = data.control.areaCount;
  ContinuationMark mark;
  // With 200 areas the pages cover 1 to 136 and 137 to 200. With none the loop writes nothing, not
  // even a section head, which is why writeLoadTables handles that case itself.
  for (int32_t first = 1; first <= areas; first += kAreasPerPage) {
    const int32_t last = std::min(first + kAreasPerPage - 1, areas);
    writePageEjectWithMarker(report);
    writeBanner(report, data.control);
    writeFixed<"6X,'TABLE 5 - LOADED AREA INFORMATION',1X,A6,/">(report, mark.next());
    writeFixed<
        "6X,'AREA AREA  LOADED AREA CENTER   AREA DIMEN.   AREA',3X,'SUSTAINED   AREA',/,"
        "7X,'ID  SHAPE  X-COORD  Y-COORD   ','XLEN    YLEN  SLOPE    LOADING    ELEV',/,"
        "21X,A2,7X,A2,6X,A2,6X,A2,14X,A3,7X,A2,/">(report, units.lengthLabel, units.lengthLabel,
                                                   units.lengthLabel, units.lengthLabel,
                                                   units.pressureLabel, units.lengthLabel);
    // The head carries the last position of this page, not the number of areas on it: 200 areas
    // give heads with 136 and then 200.
    writeLoadSectionHead(run.results, last);
    for (int32_t m = first; m <= last; ++m) {
      const LoadedArea& area = data.areas[m];
      writeFixed<"6X,A4,1X,I3,2X,2(F9.2),F7.2,F8.2,F7.3,4X,F7.3,F8.2">(
          report, area.id, area.shape, area.centerX, area.centerY, area.xlen, area.ylen, area.slope,
          area.loading, area.elevation);
      writeAreaRecords(run.results, area);
    }
  }
}

// Kinds 1 and 2 are the two friction pile cases; every other value gets the end-bearing note.
void writePileNote(OutputFile& report, int32_t kind) {
  if (kind == 1) {
    writeFixed<
        "/,6X,'* FRICTION PILES WITH THE FICTITIOUS FOOTING',/,"
        "6X,'  LOCATED ON TOP OF THE FRICTION ZONE *',/">(report);
  } else if (kind == 2) {
    writeFixed<
        "/,6X,'* FRICTION PILES WITH THE FICTITIOUS FOOTING',/,"
        "6X,'  LOCATED AT THE 1/3 DEPTH OF THE FRICTION ZONE *',/">(report);
  } else {
    writeFixed<
        "/,6X,'* END-BEARING PILES WITH THE FICTITIOUS FOOTING',/,"
        "6X,'  LOCATED AT THE TOP OF THE IRM STRATA *',/">(report);
  }
}

void writePilePage(RunContext& run) {
  OutputFile& report = run.report;
  const ProblemData& data = run.data;
  const UnitSystem& units = data.units;
  writePageEjectWithMarker(report);
  writeBanner(report, data.control);
  // The six blanks fill the A6 field where the area pages put their continuation mark; all piles
  // go under this single heading.
  writeFixed<"6X,'TABLE 5 - PILE FOUNDATION INFORMATION',1X,A6,/">(report, "      ");
  writePileNote(report, data.pileFoundation.pileKind);
  writeFixed<
      "6X,'PILE       CAP CENTER    LENGTH  WIDTH   DEPTH ',1X,' DEPTH    PILE   VERTICAL',/,"
      "6X,' NO    X-COORD  Y-COORD   XLEN    YLEN   TO CAP',1X,' NO FRC  LENGTH    LOAD',/,"
      "6X,3X,2(7X,A2),5(6X,A2),6X,A3,/">(report, units.lengthLabel, units.lengthLabel,
                                         units.lengthLabel, units.lengthLabel, units.lengthLabel,
                                         units.lengthLabel, units.lengthLabel, units.forceLabel);
  for (int32_t k = 1; k <= data.pileFoundation.pileCount; ++k) {
    // Piles follow the loaded areas in the same array: with 3 areas, pile 1 is areas[4].
    const LoadedArea& pile = data.areas[data.control.areaCount + k];
    // A pile reuses the fields of a loaded area: elevation is printed as the depth to the cap and
    // loading as the vertical load, under the force label instead of the pressure label.
    writeFixed<"6X,I3,2X,2(F9.2),5(F8.2),F10.2">(report, k, pile.centerX, pile.centerY, pile.xlen,
                                                 pile.ylen, pile.elevation, pile.noFrictionDepth,
                                                 pile.pileLength, pile.loading);
  }
}

}  // namespace

void writeLoadTables(RunContext& run) {
  writePointTable(run);
  // Without areas the results data file still gets its load section, with a count of 0, while the
  // report gets no area page.
  if (run.data.control.areaCount == 0) {
    writeEmptyLoadSection(run.results);
  } else {
    writeAreaPages(run);
  }
  if (run.data.pileFoundation.pileCount > 0) writePilePage(run);
}

}  // namespace fsa
