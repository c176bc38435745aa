/// \brief The results of a run as one JSON document (docs/results-json.md).
#pragma once

#include <filesystem>
#include <string>

#include "model/problem_data.hpp"
#include "project/project_input.hpp"
#include "project/project_structures.hpp"
#include "time/time_input.hpp"
#include "time/time_settlement.hpp"

namespace fsa {

/// The document for the problem data of a run that ended normally: title,
/// units, the deck's layers, curves, points, loaded areas and piles, every
/// sublayer, the stress increase and settlement below every point, the
/// off-curve sublayers, the angular distortion of every pair of points and
/// the summary of the results.
std::string resultsJson(const ProblemData& data, const std::string& deckName);

/// The settlement with time, for a run given a time file: the document
/// gains a member "time" after the summary.
struct TimeResults {
  const TimeInput& input;
  const TimeSettlement& history;
};

/// The document with the member "time" when `time` is given, and with a
/// project file the member "project" at its end; its structures form the
/// pairs of the angular distortion and the summary, each pair naming its
/// structure, and its limits are checked on every point and pair. Ends the
/// run (status 2) when a structure names a point the deck does not have.
std::string resultsJson(const ProblemData& data, const std::string& deckName,
                        const TimeResults* time, const ProjectInput* project = nullptr);

/// The same document from the project's structures as formed beforehand:
/// `project` is the view of the project file (its member written), or of
/// none (the deck's own structure, no project member).
std::string resultsJson(const ProblemData& data, const std::string& deckName,
                        const TimeResults* time, const ProjectView& project);

/// Writes resultsJson to `file`; ends the run (status 2, "cannot write FILE:
/// REASON") when it cannot.
void writeResultsJson(const ProblemData& data, const std::string& deckName,
                      const std::filesystem::path& file, const TimeResults* time = nullptr,
                      const ProjectInput* project = nullptr);
void writeResultsJson(const ProblemData& data, const std::string& deckName,
                      const std::filesystem::path& file, const TimeResults* time,
                      const ProjectView& project);

}  // namespace fsa
