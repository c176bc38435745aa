/*
 * Prints the control parameters, the sublayers and the compressibility curves as Tables 1 to 3 of
 * the report. Tables 1 and 2 follow each other under one banner, while Table 3 starts its own
 * pages. Listing the curves also checks them: a point pressure that is not above zero ends the run
 * in the middle of Table 3.
 */
#include "report/soil_tables.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "records/record_writer.hpp"
#include "records/run_end.hpp"
#include "report/report_pages.hpp"

namespace fsa {

namespace {

// Counts curves, not lines, so a page grows with the number of points its curves have.
constexpr int32_t kCurvesPerPage = 7;

void writeControlTable(OutputFile& report, const ProblemControl& control) {
  writeFixed<
      "6X,'TABLE 1 - PROBLEM CONTROL PARAMETERS',/,/,"
      "11X,'COMPUTATION UNITS                   =',I4,/,"
      "11X,'     1 = U.S. GRAVITATIONAL SYSTEM',/,"
      "11X,'     2 = S.I. ABSOLUTE SYSTEM',/,"
      "11X,'NUMBER OF SOIL LAYERS               =',I4,/,"
      "11X,'NUMBER OF SOIL COMPRESSIBILITIES    =',I4,/,"
      "11X,'NUMBER OF SETTLEMENT POINTS         =',I4,/,"
      "11X,'NUMBER OF LOADED AREAS              =',I4,/">(report, control.unitSystem,
                                                          control.layerCount, control.curveCount,
                                                          control.pointCount, control.areaCount);
}

void writeSublayerTable(OutputFile& report, const ProblemData& data) {
  const UnitSystem& units = data.units;
  writeFixed<"/,/,/,6X,'TABLE 2 - SOIL AND LAYER INFORMATION',/">(report);
  writeFixed<
      "6X,'SOIL  DEPTH TO   LAYER   LAYER',4X,A4,3X,'SOIL OVERBURDEN INIT VERTICAL',/,"
      "3X,'SUBLAYER  CENTER  THICKNESS',' THICK.',2X,A7,' COMP  PRESSURE   STRAIN (F0)',/,"
      "7X,'NO.',5X,A2,8X,A2,4X,'FACTOR ',A8,'  NO.',4X,A3,11X,'%',/">(
      report, units.unitWeightWord1, units.unitWeightWord2, units.lengthLabel, units.lengthLabel,
      units.unitWeightUnit, units.pressureLabel);
  for (int32_t j = 1; j <= data.sublayerCount; ++j) {
    const Sublayer& sub = data.sublayers[j];
    // The scale factor 2P multiplies the strain by 100 on output, to match the % heading: 0.0125
    // prints as 1.250. It stands last before the strain so that the other columns keep their
    // scale.
    writeFixed<"6X,I3,2F10.2,F7.2,F10.2,I4,F10.3,4X,2P,F8.3">(
        report, sub.number, sub.centerDepth, sub.thickness, sub.thicknessFactor, sub.unitWeight,
        sub.curveIndex, sub.overburdenPressure, sub.initialStrain);
  }
}

// Scales in code what Table 2 scales in its format: a strain of 0.5 becomes 50. writeCurve uses it
// for strains and slopes alike.
float inPercent(float fraction) {
  return static_cast<float>(static_cast<double>(fraction) * 100.0);
}

/// Lists one curve; ends the run at a point pressure not greater than zero.
void writeCurve(RunContext& run, int32_t c) {
  OutputFile& report = run.report;
  const CompressibilityCurve& curve = run.data.curves[c];
  // The number and the title words share one array because one format prints them: I3 takes the
  // first value and 30A2 the title, two characters a word.
  std::array<FieldValue, 1 + kCurveTitleWords> heading{};
  heading[0] = FieldValue(curve.number);
  for (std::size_t w = 0; w < kCurveTitleWords; ++w) {
    heading[1 + w] = FieldValue(curve.title.word(2 * w, 2));
  }
  writeFixed<"/,6X,'SOIL COMPRESSIBILITY NO.',I3,/,16X,30A2,/">(report, heading);

  // A curve with two or more points is listed point by point; with fewer it is described by its
  // slope alone.
  if (curve.pointCount >= 2) {
    writeFixed<"/,/,6X,'     F              P',/,6X,'    (%)          ',A3">(
        report, run.data.units.pressureLabel);
    for (int32_t k = 1; k <= curve.pointCount; ++k) {
      const float pressure = curve.pressure[k];
      writeFixed<"6X,F10.3,4X,F10.3">(report, inPercent(curve.strain[k]), pressure);
      // Tested after the row is written, so the report shows the offending point above the error
      // text. The negated comparison also catches a NaN, which `pressure <= 0.0f` would let pass.
      if (!(pressure > 0.0f)) {
        writeFixed<
            "/,/,'************ERROR**************',/,"
            "'THE VERTICAL PRESSURE SHOULD BE GREATER THAN 0.0',/,/">(report);
        // The position in the deck is looked up by curve and point, with the same indices from 1
        // as the curve data.
        endRunAt(kExitDataCondition, run.data.deckPositions.curvePressure[c][k],
                 "point " + std::to_string(k) + " of compressibility curve " + std::to_string(c) +
                     " (number " + std::to_string(curve.number) +
                     ") has a pressure not greater than 0.0; see the report file");
      }
    }
    return;
  }
  const float slope = inPercent(curve.slope);  // as entered, in percent
  // The sign of the slope selects the kind of curve: zero or above means F against log P, below
  // zero means F against P. The sign is only a marker, so a slope of -0.02 prints as 2.000 for the
  // F-P curve.
  if (slope >= 0.0f) {
    writeFixed<"13X,'THE SLOPE OF THE F(%)-LOG P CURVE IS ',F6.3,/">(report, slope);
  } else {
    writeFixed<"13X,'THE SLOPE OF THE F(%)-P CURVE IS ',F6.3,/">(report, -slope);
  }
}

void writeCurveTable(RunContext& run) {
  const int32_t curves = run.data.control.curveCount;
  ContinuationMark mark;
  // With 8 curves the first page holds 1 to 7 and the second, marked as continued, holds 8.
  // Without curves no page is started.
  for (int32_t first = 1; first <= curves; first += kCurvesPerPage) {
    writePageEject(run.report);
    writeBanner(run.report, run.data.control);
    writeFixed<"6X,'TABLE 3 - SOIL COMPRESSIBILITY SOURCE AND DATA',A6,/">(run.report, mark.next());
    const int32_t last = std::min(first + kCurvesPerPage - 1, curves);
    for (int32_t c = first; c <= last; ++c) writeCurve(run, c);
  }
}

}  // namespace

void writeSoilTables(RunContext& run) {
  writePageEject(run.report);
  writeBanner(run.report, run.data.control);
  writeControlTable(run.report, run.data.control);
  writeSublayerTable(run.report, run.data);
  writeCurveTable(run);
}

}  // namespace fsa
