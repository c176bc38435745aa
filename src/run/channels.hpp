/// \brief Unit numbers by which the files of a run are known to the diagnostics.
#pragma once

namespace fsa {

inline constexpr int kConsoleUnit = 0;
inline constexpr int kNamesUnit = 2;
inline constexpr int kResultsUnit = 4;
inline constexpr int kDeckUnit = 5;
inline constexpr int kReportUnit = 6;
inline constexpr int kProgressUnit = 7;

}  // namespace fsa
