/// \brief What a fit file asks for: the deck and time file whose settlement
/// is fitted, the settlement-plate readings it is fitted to, the items
/// varied, and the times to predict.
///
/// Plain data, as the fit file reader returns it; nothing downstream sees
/// TOML. Times and settlements are in the deck's units (days and inches for
/// a U.S. deck, years and mm for an S.I. deck), settlement downward positive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/source_position.hpp"
#include "studies/study_input.hpp"

namespace fsa {

/// One item of `vary`: a study item whose value the readings decide, with
/// the range the fit keeps it in ([bounds."ITEM"]).
struct FitParameter {
  StudyVariable variable;  ///< item, table, entry, field and `where` (the item's text)
  std::optional<float> lower;
  std::optional<float> upper;
  SourcePosition lowerAt;
  SourcePosition upperAt;
};

/// A file the fit file names, as written and resolved against its folder.
struct NamedFile {
  std::string name;
  std::string path;
  SourcePosition where;
};

struct FitInput {
  std::string fileName;  ///< as given on the command line, for diagnostics
  NamedFile deck;
  NamedFile time;
  NamedFile readings;
  std::vector<FitParameter> parameters;  ///< in the order of `vary`; never empty
  /// Readings before this time are not fitted (they are still drawn and
  /// listed); none: every reading counts.
  std::optional<float> from;
  /// Times to predict each point's settlement at: above 0, increasing.
  std::vector<float> predict;
  /// Asaoka's constant interval; none: the readings' median interval.
  std::optional<float> asaokaInterval;
  SourcePosition asaokaIntervalAt;  ///< where asaoka_interval is given
  /// Hdr of the single drained layer Asaoka's β1 gives a cv for; none: no cv.
  std::optional<float> asaokaDrainagePath;
  /// Parameter samples for the predictions' percentiles, and their seed.
  std::uint64_t samples = 200;
  std::uint64_t seed = 1;
};

/// One reading of a settlement plate: the point by its number in the deck,
/// the time, the settlement; `where` is its line (column 1).
struct Reading {
  std::int32_t point = 0;
  float time = 0.0f;
  float settlement = 0.0f;
  SourcePosition where;
};

}  // namespace fsa
