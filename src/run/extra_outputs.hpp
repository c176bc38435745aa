/// \brief The pictures, machine-readable results and settlement with time
/// asked for on the command line, made from the problem data after a normal
/// end.
#pragma once

#include <optional>
#include <string>

#include "exports/extra_results.hpp"
#include "model/problem_data.hpp"
#include "project/project_input.hpp"
#include "run/command_line.hpp"
#include "time/time_input.hpp"
#include "time/time_settlement.hpp"

namespace fsa {

/// The time file and the project file the command line names, read before
/// any deck runs.
struct ExtraInputs {
  std::optional<TimeInput> time;
  std::optional<ProjectInput> project;
};

/// Reads the time file, then the project file, of those named; a fault in
/// either ends with that file's RunEnd.
ExtraInputs readExtraInputs(const ExtraOutputs& extras);

/// The outputs asked for after a deck's normal end: computeExtraResults on
/// the files read beforehand, then writeExtraOutputs with its results;
/// returns the console's lines on the settlement with time (timeNotice) or
/// "". When the time file or the project file does not fit the deck, ends
/// with RunEnd (status 2) before anything is written, its message then
/// saying "; no plots, JSON or CSV written" when any of those was asked for.
std::string makeExtraOutputs(const ProblemData& data, const std::string& deckName,
                             const std::string& stem, const ExtraOutputs& extras,
                             const ExtraInputs& inputs);

/// Writes STEM.json; STEM-points.csv, STEM-sublayers.csv, STEM-summary.csv,
/// STEM-pairs.csv (and STEM-grid.csv, the plan's computed nodes, with the
/// pictures); the plan and profile pictures; and STEM.html, the report as
/// one page with those pictures inside, into the folders asked for
/// (created if missing). With the settlement with time of `results`, adds
/// STEM-time.csv, STEM-time.svg/.png and the JSON's time section, and
/// returns the console's lines on it (timeNotice); otherwise returns "".
/// With a project file, its title block, structures and limits go into the
/// page, the plan, the JSON and the CSV. Ends with RunEnd (status 2) when a
/// folder or a file cannot be written.
std::string writeExtraOutputs(const ProblemData& data, const std::string& deckName,
                              const std::string& stem, const ExtraOutputs& extras,
                              const ExtraResults& results);

/// The console's lines on the settlement with time (timeHeadlineLines),
/// joined by line ends, without one at the end.
std::string timeNotice(const ProblemData& data, const std::string& deckName,
                       const TimeSettlement& history);

}  // namespace fsa
