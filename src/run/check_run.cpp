/*
 * Checks the decks in the order given, warnings to standard output and failures to standard error,
 * and folds both into one exit status that can only rise. Each deck's own end is also collected,
 * and the closing line is built from that list after the loop. The check before a strict run goes
 * through the same inspection and line format but hands the text back instead of printing it.
 */
#include "run/check_run.hpp"

#include <algorithm>
#include <cstdio>

#include "check/deck_check.hpp"
#include "input/deck_file.hpp"
#include "records/run_end.hpp"
#include "run/file_set_run.hpp"

namespace fsa {

namespace {

std::string warningLines(const std::string& deckName, const std::vector<DeckWarning>& warnings) {
  std::string lines;
  for (const DeckWarning& warning : warnings) {
    lines += placeText(deckName, warning.where) + "warning: " + warning.text + "\n";
  }
  return lines;
}

std::string counted(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string strictRefusal(const std::string& deckName, int warnings) {
  return deckName + ": " + counted(static_cast<std::size_t>(warnings), "warning", "warnings") +
         "; --strict runs no deck that fsa check warns about; nothing was run";
}

// A single deck gives an empty line even when it failed, because its own diagnostic has already
// been printed. The names keep command-line order, and a deck given twice is counted twice.
std::string failedDecksLine(const std::vector<DeckEnd>& ends) {
  std::string failed;
  int failures = 0;
  for (const DeckEnd& end : ends) {
    if (end.status == kExitNormal) continue;
    ++failures;
    failed += (failed.empty() ? "" : ", ") + end.deck + " (" + std::to_string(end.status) + ")";
  }
  if (failures == 0 || ends.size() < 2) return {};
  return std::to_string(failures) + " of " + std::to_string(ends.size()) +
         " decks failed: " + failed;
}

std::string strictWarnings(const std::string& deckName, const std::string& bytes, int& count) {
  count = 0;
  const DeckCheck check = inspectDeck(deckName, bytes);
  count = static_cast<int>(check.warnings.size());
  return warningLines(deckName, check.warnings);
}

int runDeckChecks(const CommandLine& line) {
  std::size_t warnings = 0;
  std::vector<DeckEnd> ends;
  int status = kExitNormal;
  for (const std::string& deckName : line.decks) {
    const DeckFile deck = readDeckFile(deckName);
    DeckEnd& end = ends.emplace_back(DeckEnd{deckName, kExitNormal});
    std::string diagnostic = deck.refusal;
    if (!deck.bytes) end.status = kExitRefused;
    if (deck.bytes) {
      const DeckCheck check = inspectDeck(deckName, *deck.bytes);
      warnings += check.warnings.size();
      if (!line.quiet) {
        const std::string lines = warningLines(deckName, check.warnings);
        std::fwrite(lines.data(), 1, lines.size(), stdout);
      }
      // Warnings raise the status of the whole command but not `end.status`, so a deck that merely
      // warns does not appear among the failed ones in the closing line.
      if (!check.warnings.empty()) status = std::max(status, kExitDataCondition);
      if (check.end) {
        diagnostic = placedInDeck(*check.end, deckName).message;
        end.status = check.end->status;
      }
    }
    if (diagnostic.empty()) continue;
    // A run of the deck would end with this same line.
    std::fflush(stdout);
    std::fprintf(stderr, "fsa: %s\n", diagnostic.c_str());
    status = std::max(status, end.status);
  }
  // Standard output is buffered and standard error is not; without this flush the closing line
  // could overtake the last warnings when both go to one terminal.
  std::fflush(stdout);
  std::string closing;
  if (warnings > 0) closing = counted(warnings, "warning", "warnings");
  if (const std::string failed = failedDecksLine(ends); !failed.empty()) {
    closing += (closing.empty() ? "" : "; ") + failed;
  }
  if (!closing.empty()) std::fprintf(stderr, "fsa: %s\n", closing.c_str());
  return status;
}

}  // namespace fsa
