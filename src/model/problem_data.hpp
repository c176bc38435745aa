/// \brief The problem data of one run: every record, table and capacity.
///
/// One instance exists per run; the run driver owns it and every step reads
/// and fills it in place. Reals that the data holds are single precision;
/// computations run in double and round once when they store. Tables are
/// indexed from 1 (slot 0 unused), except layerBoundaryDepth and
/// Sublayer bottom depths, which start at 0 (the ground surface).
#pragma once

#include <array>
#include <cstdint>

#include "model/indexed_table.hpp"
#include "records/fixed_text.hpp"
#include "records/source_position.hpp"

namespace fsa {

// Capacities of the tables.
inline constexpr int kMaxLayers = 25;
inline constexpr int kMaxCurves = 50;
inline constexpr int kMaxCurvePoints = 48;
inline constexpr int kMaxPoints = 150;
inline constexpr int kMaxLoadEntries = 150;  // loaded areas and pile entries together
inline constexpr int kMaxSublayers = 775;
inline constexpr int kMaxDepthPoints = 2 * kMaxSublayers + 1;
inline constexpr int kFileNameLength = 255;

/// The four file names taken from names.dat.
struct RunFiles {
  FixedText<kFileNameLength> inputDeckName;
  FixedText<kFileNameLength> reportFileName;
  FixedText<kFileNameLength> resultsFileName;
  FixedText<kFileNameLength> progressFileName;
};

inline constexpr int kTitleWords = 17;
inline constexpr int kTitleLineLength = 4 * kTitleWords;

struct ProblemControl {
  std::array<FixedText<kTitleLineLength>, 2> title;  ///< two lines of 17 four-character words
  int32_t unitSystem = 0;                            ///< 1 U.S. gravitational, 2 S.I. absolute
  int32_t layerCount = 0;                            ///< NL
  int32_t curveCount = 0;                            ///< NC
  int32_t pointCount = 0;                            ///< NP
  int32_t areaCount = 0;                             ///< NA, loaded areas read from the deck
};

struct PileFoundation {
  int32_t pileCount = 0;  ///< NPILE
  int32_t pileKind = 0;   ///< 1, 2 or 3 for every pile of the run
};

/// Unit factors and report labels, fixed by ProblemControl::unitSystem.
/// Code 2 is S.I.; every other code computes (and prints) in U.S. units.
struct UnitSystem {
  float gravityFactor = 0.0f;     ///< 1.0 or 9.80665, overburden pressure
  float unitWeightFactor = 0.0f;  ///< 101.972 in S.I. (kN/m**3 to kg/m**3), unused in U.S.
  float settlementFactor = 0.0f;  ///< 12.0 (ft to in) or 1000.0 (m to mm)
  FixedText<2> lengthLabel;
  FixedText<3> pressureLabel;
  FixedText<3> forceLabel;
  FixedText<4> unitWeightWord1;
  FixedText<7> unitWeightWord2;
  FixedText<8> unitWeightUnit;
  FixedText<10> settlementTotalLabel;
  FixedText<11> settlementUnit;
};

struct SoilLayer {
  int32_t number = 0;        ///< as given on the layer record, echoed only
  float bottomDepth = 0.0f;  ///< length
  float unitWeight = 0.0f;   ///< lb/ft**3 (U.S.) or kg/m**3 (S.I., converted at input)
  int32_t curveIndex = 0;    ///< position 1..NC of the layer's curve in the deck
  float thicknessFactor = 0.0f;
};

inline constexpr int kCurveTitleWords = 30;
inline constexpr int kCurveTitleLength = 2 * kCurveTitleWords;

struct CompressibilityCurve {
  int32_t number = 0;      ///< printed in Table 3 only
  int32_t pointCount = 0;  ///< n: 2..48 a point curve, below 2 a single slope value
  FixedText<kCurveTitleLength> title;
  IndexedTable<float, kMaxCurvePoints> strain;    ///< F of points 1..n, a fraction
  IndexedTable<float, kMaxCurvePoints> pressure;  ///< P of points 1..n
  float slope = 0.0f;  ///< single slope value, a fraction (only when n < 2)
};

struct SettlementPoint {
  int32_t pointNo = 0;
  float x = 0.0f;
  float y = 0.0f;
  int32_t firstLayer = 0;     ///< layer at which the settlement computation begins
  int32_t startSublayer = 0;  ///< first sublayer counted below the point
};

/// A loaded area (shape 1 rectangle, 2 circle) or a pile entry (shape 3).
struct LoadedArea {
  FixedText<4> id;  ///< loaded areas only
  int32_t shape = 0;
  float centerX = 0.0f;
  float centerY = 0.0f;
  float xlen = 0.0f;             ///< rectangle side oriented by slope; circle diameter; cap length
  float ylen = 0.0f;             ///< other rectangle side; cap width
  float slope = 0.0f;            ///< tangent of the plan angle of the xlen side; 0 for piles
  float loading = 0.0f;          ///< pressure (areas) or total vertical force (piles)
  float elevation = 0.0f;        ///< depth of the loaded level; depth to the pile cap
  float noFrictionDepth = 0.0f;  ///< piles only
  float pileLength = 0.0f;       ///< piles only: depth of the pile tip
  int32_t pileKind = 0;          ///< piles only
};

/// Positions m of loaded areas that failed one check, in deck order.
/// One slot per loaded area, so that every failing area is listed.
struct AreaList {
  int32_t count = 0;
  IndexedTable<int32_t, kMaxLoadEntries> area;

  void append(int32_t m) { area[++count] = m; }
  bool empty() const { return count == 0; }
};

struct Sublayer {
  int32_t number = 0;
  int32_t layer = 0;  ///< the layer (1..NL) this sublayer was cut from
  int32_t curveIndex = 0;
  float unitWeight = 0.0f;
  float thicknessFactor = 0.0f;
  float bottomDepth = 0.0f;  ///< d(j); sublayers[0].bottomDepth is d(0) = 0
  float thickness = 0.0f;
  float centerDepth = 0.0f;
  float overburdenPressure = 0.0f;
  float initialStrain = 0.0f;  ///< F0, a fraction
};

using DepthTable = IndexedTable<float, kMaxDepthPoints>;
using SublayerTable = IndexedTable<float, kMaxSublayers>;
using PointSublayerTable = IndexedTable<SublayerTable, kMaxPoints>;  ///< [point][sublayer]

/// Where the deck gave the values that later steps may refuse or the deck
/// checker may question, so that their diagnostics point at the value: the
/// layer bottoms (a profile too deep), the curve pressures (a pressure not
/// above zero), the area identifiers, shapes and elevations (an area off the
/// layer boundaries), and the values a slip of the pen turns into nonsense
/// that still reads.
struct DeckPositions {
  SourcePosition unitSystem;
  IndexedTable<SourcePosition, kMaxLayers> layerBottom;
  IndexedTable<SourcePosition, kMaxLayers> layerUnitWeight;
  IndexedTable<SourcePosition, kMaxCurves> curvePointCount;
  IndexedTable<IndexedTable<SourcePosition, kMaxCurvePoints>, kMaxCurves> curveStrain;
  IndexedTable<IndexedTable<SourcePosition, kMaxCurvePoints>, kMaxCurves> curvePressure;
  IndexedTable<SourcePosition, kMaxPoints> pointFirstLayer;
  IndexedTable<SourcePosition, kMaxLoadEntries> areaIdentifier;
  IndexedTable<SourcePosition, kMaxLoadEntries> areaShape;
  IndexedTable<SourcePosition, kMaxLoadEntries> areaXlen;
  IndexedTable<SourcePosition, kMaxLoadEntries> areaYlen;
  IndexedTable<SourcePosition, kMaxLoadEntries> areaElevation;
  SourcePosition pileKind;
  // The values a design study varies, so that a sample's deck is the
  // original with only those values rewritten in place.
  IndexedTable<SourcePosition, kMaxCurves> curveSlope;
  IndexedTable<SourcePosition, kMaxLoadEntries> areaCenterX;
  IndexedTable<SourcePosition, kMaxLoadEntries> areaCenterY;
  IndexedTable<SourcePosition, kMaxLoadEntries> areaSlope;
  IndexedTable<SourcePosition, kMaxLoadEntries> areaLoading;
  IndexedTable<SourcePosition, kMaxLoadEntries> pileLoading;  ///< pile k = 1..NPILE
};

/// Values as the deck wrote them, before the reader converted them: strains
/// and slopes in percent, unit weights in lb/ft**3 or kN/m**3. A design study
/// scales or replaces these and converts them as the reader does, so that a
/// sample holds exactly what reading its own deck would give.
struct EnteredValues {
  IndexedTable<float, kMaxLayers> layerUnitWeight;
  IndexedTable<IndexedTable<float, kMaxCurvePoints>, kMaxCurves> curveStrainPercent;
  IndexedTable<float, kMaxCurves> curveSlopePercent;
};

struct ProblemData {
  RunFiles files;
  ProblemControl control;
  UnitSystem units;
  PileFoundation pileFoundation;
  IndexedTable<SoilLayer, kMaxLayers> layers;
  IndexedTable<float, kMaxLayers, 0> layerBoundaryDepth;  ///< b(0) = 0 .. b(NL)
  IndexedTable<CompressibilityCurve, kMaxCurves> curves;
  IndexedTable<SettlementPoint, kMaxPoints> points;
  IndexedTable<LoadedArea, kMaxLoadEntries> areas;  ///< areas 1..NA, then piles
  AreaList wrongShapeAreas;
  AreaList offBoundaryAreas;
  int32_t sublayerCount = 0;                           ///< N
  IndexedTable<Sublayer, kMaxSublayers, 0> sublayers;  ///< sublayers[0] holds d(0) only
  DepthTable depthPoints;  ///< 1..2N+1: tops and centres of the sublayers, then d(N)
  IndexedTable<DepthTable, kMaxPoints> pointStress;
  PointSublayerTable averageStress;
  PointSublayerTable sublayerSettlement;
  IndexedTable<float, kMaxPoints> totalSettlement;
  DeckPositions deckPositions;
  EnteredValues entered;

  /// Loaded areas and pile entries together, in the order the stress loop visits them.
  int32_t loadEntryCount() const { return control.areaCount + pileFoundation.pileCount; }
};

}  // namespace fsa
