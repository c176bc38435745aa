/// \brief What the settled run's report and the deck checker found that the
/// run itself does not show on the console.
#pragma once

#include <string>

#include "model/problem_data.hpp"

namespace fsa {

/// "fsa: raft.dat: 51 sublayers lie outside their curves (report,
/// Warnings)" when the report of the settled problem holds curve warnings,
/// and "fsa: raft.dat: 3 warnings; fsa check raft.dat lists them" when
/// checking the deck's bytes finds anything: each line ended, empty when
/// neither holds. The run's status stays what it is.
std::string slipLines(const ProblemData& data, const std::string& deckName,
                      const std::string& deckBytes);

}  // namespace fsa
