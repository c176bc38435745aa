/// \brief The step of a run after its settlement and before its pictures,
/// JSON, CSV and page are written: the settlement with time and the
/// project's structures, each computed once for every output.
#pragma once

#include <optional>
#include <string>

#include "exports/results_json.hpp"
#include "model/problem_data.hpp"
#include "project/project_input.hpp"
#include "project/project_structures.hpp"
#include "time/time_input.hpp"
#include "time/time_settlement.hpp"

namespace fsa {

/// What the outputs of a settled deck are made from besides its problem
/// data.
struct ExtraResults {
  const TimeInput* timeInput = nullptr;   ///< the time file; null without one
  std::optional<TimeSettlement> history;  ///< the settlement with time, with a time file
  /// The project file's structures among the deck's points, the pairs
  /// within them and its limits; without a project file, the one structure
  /// of every point of the deck. Formed with a project file, or when the
  /// outputs list the pairs; none otherwise.
  std::optional<ProjectView> project;

  /// The time file and its history for the JSON document; none without.
  std::optional<TimeResults> timeResults() const {
    if (!history) return std::nullopt;
    return TimeResults{*timeInput, *history};
  }
  const TimeSettlement* timeHistory() const { return history ? &*history : nullptr; }
  /// The project file's view, for the outputs that show it only when one
  /// is given (the plan); null without a project file.
  const ProjectView* projectFileView() const {
    return project && project->input ? &*project : nullptr;
  }
};

/// Forms the project's structures (with a project file, or when
/// `listsPairs`: the JSON, the CSV or the page is asked for) and, with a
/// time file, checks its layers against the deck `deckName` and computes
/// the settlement with time. Ends with RunEnd (status 2) when either file
/// does not fit the deck, the project file's first, as projectStructures
/// and checkTimeLayerCount state it.
ExtraResults computeExtraResults(const ProblemData& data, const std::string& deckName,
                                 const TimeInput* time, const ProjectInput* project,
                                 bool listsPairs);

}  // namespace fsa
