/// \brief `fsa DECK...`: every deck a run of its own, without names.dat.
#pragma once

#include <string>
#include <vector>

#include "run/command_line.hpp"
#include "run/file_set_run.hpp"

namespace fsa {

/// The output files of each deck: STEM-report.txt, STEM-results.txt and
/// STEM-progress.txt beside the deck or in the output folder. Refuses (the
/// returned diagnostic is not empty) two decks that would write the same
/// files, and any output (the three files, the pictures, JSON and CSV) that
/// would overwrite a deck, names.dat or another output.
struct DeckPlan {
  std::vector<FileSet> runs;
  std::vector<std::string> stems;
  std::string refusal;
};
DeckPlan planDeckRuns(const CommandLine& line);

/// Runs the decks, up to `jobs` at once, each from freshly zeroed problem
/// data; each deck's console output is printed whole and in deck order,
/// followed by its "fsa: " line when it ends non-zero. A deck is opened
/// before anything of its run is created; once it has opened, its three
/// output files are emptied and its earlier pictures, JSON and CSV removed.
/// With several decks of which some failed, the last line on standard error
/// names them. Returns the highest exit status of the decks. A time file
/// or project file that cannot be read ends with its RunEnd before any deck
/// runs.
int runDeckList(const CommandLine& line);

}  // namespace fsa
