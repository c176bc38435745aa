/// \brief Files that appear whole or not at all: written under a temporary
/// name in their own folder and renamed into place once complete, and
/// removed again when the run fails or is interrupted.
#pragma once

#include <filesystem>
#include <string_view>

namespace fsa {

/// Whether a file already standing at the name may be replaced.
enum class Replace { existing, never };

/// Writes `bytes` to a temporary file in the folder of `file` and renames it
/// to `file` once it is complete, so that a reader never meets a part of it.
/// A symbolic link standing at the name is replaced, not written through.
/// Ends the run (status 2, "cannot write FILE: REASON") when the file cannot
/// be written, with the temporary removed; with Replace::never also when a
/// file of that name exists ("FILE exists; ...").
void writeWholeFile(const std::filesystem::path& file, std::string_view bytes,
                    Replace replace = Replace::existing);

/// While it lives, the files this thread writes with writeWholeFile stay
/// under their temporary names; `commit` renames them all at once. Destroyed
/// uncommitted (a failure), or interrupted by a signal, it removes them all,
/// so that a set of files that belong together appears complete or not at
/// all.
class HeldFiles {
 public:
  HeldFiles();
  ~HeldFiles();
  HeldFiles(const HeldFiles&) = delete;
  HeldFiles& operator=(const HeldFiles&) = delete;

  /// Renames every held file into place; ends the run (status 2) when one
  /// cannot be, with every one of them removed.
  void commit();

 private:
  HeldFiles* outer_;
  bool committed_ = false;
};

/// From now on SIGINT, SIGTERM, SIGHUP and SIGXFSZ end the program with every
/// temporary file removed, the line "fsa: interrupted by SIGNAL; ..." on the
/// console and exit status 2. The signals are blocked in every thread and
/// taken by one thread that waits for them, so the cleaning up runs as
/// ordinary code; call it first thing in main, before any thread is
/// started, so that every later thread inherits the blocked signals. A file
/// size limit met by a write then shows as that write's failure ("File too
/// large"), which ends the run like any other.
void endOnInterrupt();

/// Blocks the signals endOnInterrupt takes, and only that: a signal that
/// comes before endOnInterrupt waits for it instead of ending the process
/// by its default action. For the program's first code, before the
/// libraries it links are initialised (which takes milliseconds).
void blockInterrupts();

/// The run's end is decided and its line, if any, written: a signal from
/// now on ends the process at once with `status` and no further line (an
/// MPI launcher stops the ranks still leaving a job that failed).
void endingWith(int status);

}  // namespace fsa
