/// \brief The pictures and machine-readable results asked for on the command
/// line, made from the problem data after a normal end.
#pragma once

#include <string>

#include "model/problem_data.hpp"
#include "run/command_line.hpp"

namespace fsa {

/// Writes STEM.json; STEM-points.csv, STEM-sublayers.csv, STEM-summary.csv,
/// STEM-pairs.csv (and STEM-grid.csv, the plan's computed nodes, with the
/// pictures); and the plan and profile pictures, into the folders asked for
/// (created if missing). Ends
/// with RunEnd (status 2) when a folder or a file cannot be written.
void writeExtraOutputs(const ProblemData& data, const std::string& deckName,
                       const std::string& stem, const ExtraOutputs& extras);

}  // namespace fsa
