/// \brief One run on one file set: open the four files, run the problem,
/// close them, and say how it ended.
#pragma once

#include <functional>
#include <string>

#include "model/problem_data.hpp"
#include "records/output_file.hpp"
#include "records/run_end.hpp"
#include "records/source_position.hpp"

namespace fsa {

/// The input deck and the three output files of one run.
struct FileSet {
  std::string deck;
  std::string report;
  std::string results;
  std::string progress;
};

/// How a run ended: its exit status and, for a non-zero one, the diagnostic
/// line without the "fsa: " in front.
struct RunOutcome {
  int status = 0;
  std::string diagnostic;
  std::string notice;  ///< lines of results for the console after a normal end (no final line end)
  /// After a normal end with FileSetRunOptions::noteSlips: the lines (each
  /// ended) that say what the report holds and fsa check finds, which the
  /// run itself does not show.
  std::string slips;
};

struct FileSetRunOptions {
  bool quiet = false;  ///< the console gets the start-up messages but not the deck echo
  /// Called instead of opening a file whose name is blank (unit number);
  /// returns the message the run ends with. Unset: the open fails as usual.
  std::function<std::string(int unit)> blankName;
  /// Further outputs made from the problem data after a normal end, once the
  /// run's own files are closed; may end with RunEnd (status 2). When it is
  /// set and the run ends otherwise, the diagnostic says they were not written.
  /// Returns the outcome's notice (empty: none).
  std::function<std::string(const ProblemData&)> afterNormalEnd;
  /// The deck as already read (a DECK run opens its deck before it creates
  /// anything); null: the deck is opened by name, created when missing.
  const std::string* deckBytes = nullptr;
  /// Empty the three output files as they are opened, before the deck is
  /// read, so that none of an earlier run survives a run that ends early.
  bool freshOutputs = false;
  /// After a normal end, note in RunOutcome::slips the report's curve
  /// warnings and what fsa check would warn about (slipLines).
  bool noteSlips = false;
};

/// Opens the files in the order deck, report, results data, progress (a
/// missing one is created empty), writes "EXECUTION IN PROGRESS" to the
/// console, runs every step on freshly zeroed problem data and closes the
/// files. Never throws: every end is returned.
RunOutcome runFileSet(const FileSet& files, OutputFile& console, const FileSetRunOptions& options);

}  // namespace fsa
