/// \brief A deck as items a script edits: the problem as the deck gives it,
/// and the deck writer that turns it back into a deck.
///
/// Every value is held as the deck enters it (strains and slopes in percent,
/// unit weights in lb/ft**3 or kN/m**3), in the precision the problem data
/// holds it, so that writing the items and reading the deck written gives
/// back the same floats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/problem_data.hpp"

namespace fsa {

struct DeckLayer {
  int32_t layerNumber = 0;
  float bottomDepth = 0.0f;
  float unitWeight = 0.0f;  ///< as entered: lb/ft**3, or kN/m**3 in S.I.
  int32_t curveIndex = 1;
  float thicknessFactor = 1.0f;
  bool operator==(const DeckLayer&) const = default;
};

struct DeckCurve {
  int32_t curveNumber = 0;
  int32_t numberOfPoints = 0;  ///< below 2: a single slope; 2..48: the points
  std::string title;           ///< without its trailing blanks
  float slope = 0.0f;          ///< percent, used when numberOfPoints < 2
  std::vector<float> strain;   ///< percent, one per point
  std::vector<float> pressure;
  bool operator==(const DeckCurve&) const = default;
};

struct DeckPoint {
  int32_t pointNumber = 0;
  float x = 0.0f;
  float y = 0.0f;
  int32_t firstLayer = 1;
  bool operator==(const DeckPoint&) const = default;
};

struct DeckArea {
  std::string identifier;  ///< columns 1-4, without trailing blanks
  int32_t shape = 1;
  float centreX = 0.0f;
  float centreY = 0.0f;
  float xlen = 0.0f;
  float ylen = 0.0f;
  float slope = 0.0f;
  float loading = 0.0f;
  float elevation = 0.0f;
  bool operator==(const DeckArea&) const = default;
};

struct DeckPile {
  int32_t pileNumber = 0;
  float centreX = 0.0f;
  float centreY = 0.0f;
  float xlen = 0.0f;
  float ylen = 0.0f;
  float capDepth = 0.0f;
  float noFrictionDepth = 0.0f;
  float pileLength = 0.0f;
  float verticalLoad = 0.0f;
  bool operator==(const DeckPile&) const = default;
};

/// The whole deck, record group by record group.
struct DeckModel {
  std::string titleLine1;
  std::string titleLine2;
  int32_t unitSystemCode = 1;
  std::vector<DeckLayer> layers;
  std::vector<DeckCurve> curves;
  std::vector<DeckPoint> points;
  std::vector<DeckArea> areas;
  int32_t pileKind = 3;
  std::vector<DeckPile> piles;
  bool operator==(const DeckModel&) const = default;
};

/// The items of a deck read into `data` (titles, counts, every record group,
/// the entered strains, slopes and unit weights). The pile numbers, which a
/// run reads and drops, become 1, 2, .. in deck order.
DeckModel deckModelOf(const ProblemData& data);

/// Why the items cannot be written as a deck, in the run's own words where a
/// run refuses the same ("26 soil layers exceed the limit of 25"), or empty:
/// a count past its table, a text longer than its columns or holding a line
/// end, a curve whose points disagree with its number of points, a value
/// that is not a finite number.
std::string deckModelRefusal(const DeckModel& deck);

/// The deck text: one record a line, each real as the shortest decimal
/// that reads back to the same float. Call deckModelRefusal first.
std::string deckText(const DeckModel& deck);

}  // namespace fsa
