/// \brief Report Tables 6 and 7: stress increase and settlement per sublayer.
#pragma once

#include "model/run_context.hpp"

namespace fsa {

/// Table 6: the average stress increase of every sublayer below every
/// point, 7 points and 18 sublayers a page.
void writeStressTable(RunContext& run);

/// Table 7 with its total lines, and the point section and end record of
/// the results data file.
void writeSettlementTable(RunContext& run);

/// The page eject that closes the report.
void writeReportEnd(RunContext& run);

}  // namespace fsa
