/// \brief The pictures, machine-readable results and settlement with time
/// asked for on the command line, made from the problem data after a normal
/// end.
#pragma once

#include <string>

#include "model/problem_data.hpp"
#include "project/project_input.hpp"
#include "run/command_line.hpp"
#include "time/time_input.hpp"
#include "time/time_settlement.hpp"

namespace fsa {

/// Writes STEM.json; STEM-points.csv, STEM-sublayers.csv, STEM-summary.csv,
/// STEM-pairs.csv (and STEM-grid.csv, the plan's computed nodes, with the
/// pictures); the plan and profile pictures; and STEM.html, the report as
/// one page with those pictures inside, into the folders asked for
/// (created if missing). With a time file (read beforehand), first computes
/// the settlement with time, then adds STEM-time.csv, STEM-time.svg/.png and
/// the JSON's time section, and returns the console's lines on it
/// (timeNotice); otherwise returns "". With a project file (read
/// beforehand), its title block, structures and limits go into the page,
/// the plan, the JSON and the CSV. Ends with RunEnd (status 2) when the time
/// file or the project file does not fit the deck (before anything is
/// written), or when a folder or a file cannot be written.
std::string writeExtraOutputs(const ProblemData& data, const std::string& deckName,
                              const std::string& stem, const ExtraOutputs& extras,
                              const TimeInput* time, const ProjectInput* project = nullptr);

/// The console's lines on the settlement with time (timeHeadlineLines),
/// joined by line ends, without one at the end.
std::string timeNotice(const ProblemData& data, const std::string& deckName,
                       const TimeSettlement& history);

}  // namespace fsa
