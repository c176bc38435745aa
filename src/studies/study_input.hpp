/// \brief What a study file asks for: the deck to vary, the items varied and
/// how their values are chosen, the sample count and what to report.
///
/// Plain data, as the study file reader returns it; nothing downstream sees
/// TOML. Every value is in the units the deck itself writes that item in
/// (a unit weight of an S.I. deck in kN/m**3, before the conversion the deck
/// reader applies), so that an engineer copies numbers from the deck into the
/// study file unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "deck_items/deck_item.hpp"
#include "records/source_position.hpp"

namespace fsa {

inline constexpr std::uint64_t kMaxRandomSamples = 1000000;
inline constexpr std::uint64_t kMaxSweepSamples = 100000;
/// Each limit is a line and a label on every histogram and design chart,
/// its probability a line of the key: past this many they no longer fit
/// beside the bars and the notes.
inline constexpr std::size_t kMostLimits = 8;

enum class SamplingMethod : std::uint8_t { sweep, monteCarlo, latinHypercube };

enum class Distribution : std::uint8_t { normal, lognormal, uniform, triangular };

/// One [[variable]] table.
struct StudyVariable : DeckItem {
  /// A sweep: the values taken in turn, in the order written. Never empty.
  std::vector<float> values;

  /// The random methods. Normal and lognormal take mean and sd (of the value
  /// itself, not of its logarithm) and may be truncated to [min, max] where
  /// hasMin / hasMax say so; uniform takes min and max; triangular min, mode
  /// and max.
  Distribution distribution = Distribution::normal;
  float mean = 0.0f;
  float sd = 0.0f;
  float min = 0.0f;
  float mode = 0.0f;
  float max = 0.0f;
  bool hasMin = false;
  bool hasMax = false;
};

/// A settlement point named by `points`, by its number in the deck.
struct StudyPoint {
  std::int32_t number = 0;
  SourcePosition where;
};

struct StudyInput {
  std::string fileName;  ///< as given on the command line, for diagnostics
  std::string deckName;  ///< `deck` as written in the study file
  std::string deckPath;  ///< deckName resolved against the study file's folder
  SourcePosition deckWhere;
  /// `time` as written (empty: no time file), resolved like the deck.
  std::string timeName;
  std::string timePath;
  SourcePosition timeWhere;
  /// `at_times`: the times at which each point's settlement is reported,
  /// strictly increasing and above zero, in the time file's units; empty:
  /// none. Only with a time file.
  std::vector<float> atTimes;

  /// Settlement limits in the deck's settlement unit (in or mm), above zero
  /// and strictly increasing; empty when none are asked for.
  std::vector<float> limits;
  /// The points to report; empty: the caller's default choice.
  std::vector<StudyPoint> points;

  SamplingMethod method = SamplingMethod::sweep;
  /// Samples 1..sampleCount are run. For a sweep the reader sets it to the
  /// product of the value counts.
  std::uint64_t sampleCount = 0;
  std::uint64_t seed = 1;  ///< random methods only

  std::vector<StudyVariable> variables;  ///< in file order; never empty

  bool hasTimeItems() const {
    for (const StudyVariable& variable : variables) {
      if (variable.isTimeItem()) return true;
    }
    return false;
  }
  bool hasDeckItems() const {
    for (const StudyVariable& variable : variables) {
      if (!variable.isTimeItem()) return true;
    }
    return false;
  }
};

}  // namespace fsa
