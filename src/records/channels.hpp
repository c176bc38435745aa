/// \brief Unit numbers by which the files of a run are known to the diagnostics.
#pragma once

namespace fsa {

inline constexpr int kConsoleUnit = 0;
inline constexpr int kNamesUnit = 2;
inline constexpr int kResultsUnit = 4;
inline constexpr int kDeckUnit = 5;
inline constexpr int kReportUnit = 6;
inline constexpr int kProgressUnit = 7;

/// What tells files apart once they are open: two names of one file share
/// device and inode. Character devices (/dev/null, a terminal) may serve
/// several units.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  bool characterDevice = false;

  bool sameFileAs(const FileIdentity& other) const {
    return !characterDevice && device == other.device && inode == other.inode;
  }
};

}  // namespace fsa
