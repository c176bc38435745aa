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
/// files and a deck that would be overwritten by an output.
struct DeckPlan {
  std::vector<FileSet> runs;
  std::string refusal;
};
DeckPlan planDeckRuns(const CommandLine& line);

/// Runs the decks, up to `jobs` at once, each from freshly zeroed problem
/// data; each deck's console output is printed whole and in deck order,
/// followed by its "fsa: " line when it ends non-zero. Returns the highest
/// exit status of the decks.
int runDeckList(const CommandLine& line);

}  // namespace fsa
