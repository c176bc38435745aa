#include "run/deck_list_run.hpp"

#include <tbb/parallel_pipeline.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/fork_join.hpp"
#include "html/html_index.hpp"
#include "input/deck_file.hpp"
#include "records/channels.hpp"
#include "records/run_end.hpp"
#include "run/check_run.hpp"
#include "run/extra_outputs.hpp"
#include "run/output_plan.hpp"
#include "run/run_threads.hpp"

namespace fsa {

namespace {

namespace fs = std::filesystem;

void printText(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void printOutcome(const RunOutcome& outcome) {
  printText(outcome.slips);
  if (!outcome.notice.empty()) std::fprintf(stderr, "%s\n", outcome.notice.c_str());
  if (outcome.status != kExitNormal) std::fprintf(stderr, "fsa: %s\n", outcome.diagnostic.c_str());
}

/// One deck of the command line, from its opening to its end.
struct DeckRun {
  std::optional<std::string> bytes;
  std::optional<RunOutcome> refused;  ///< ended before anything of its run was created
  std::string strictLines;            ///< the warnings that made --strict refuse it
  OutputFile console = OutputFile::inMemory(kConsoleUnit, "console");
  RunOutcome outcome;
  std::optional<HtmlIndexEntry> page;  ///< its row of index.html, once its page is written
  TbbHandOver handOver;
};

/// Opens the deck and checks what must hold before its run creates a file.
void prepareDeck(const CommandLine& line, const FileSet& files, DeckRun& run) {
  DeckFile deck = readDeckFile(files.deck);
  if (!deck.bytes) {
    run.refused = RunOutcome{kExitRefused, deck.refusal, {}, {}};
    return;
  }
  run.bytes = std::move(deck.bytes);
  if (line.strict) {
    int warnings = 0;
    run.strictLines = strictWarnings(files.deck, *run.bytes, warnings);
    if (warnings > 0) {
      run.refused = RunOutcome{kExitRefused, strictRefusal(files.deck, warnings), {}, {}};
      return;
    }
  }
  if (std::string why = gridLayerRefusal(line.extras.drawsPictures() ? line.extras.gridLayer : 0,
                                         files.deck, *run.bytes);
      !why.empty()) {
    run.refused = RunOutcome{kExitRefused, why, {}, {}};
  }
}

}  // namespace

DeckPlan planDeckRuns(const CommandLine& line) {
  DeckPlan plan;
  for (const std::string& deck : line.decks) {
    const fs::path path(deck);
    if (path.filename().empty() || path.filename() == "." || path.filename() == "..") {
      plan.refusal = "'" + deck + "' names a folder, not a deck; nothing was run";
      return plan;
    }
    const fs::path folder = line.outputDir ? fs::path(*line.outputDir) : path.parent_path();
    const std::string stem = path.stem().string();
    auto output = [&](const char* kind) { return (folder / (stem + kind)).string(); };
    plan.runs.push_back(
        FileSet{deck, output("-report.txt"), output("-results.txt"), output("-progress.txt")});
    plan.stems.push_back(stem);
    if (writesHtmlIndex(line) && stem == "index") {
      plan.refusal = "deck " + deck + " would write index.html, the index of the pages of the " +
                     "decks; rename the deck; nothing was run";
      return plan;
    }
  }
  for (std::size_t a = 0; a < plan.runs.size(); ++a) {
    for (std::size_t b = 0; b < plan.runs.size(); ++b) {
      const FileSet& first = plan.runs[a];
      const FileSet& second = plan.runs[b];
      if (a < b && sameFile(first.report, second.report)) {
        plan.refusal = "decks " + first.deck + " and " + second.deck + " would both write " +
                       first.report + " and its companions; nothing was run";
        return plan;
      }
      // The pictures, JSON and CSV of every deck go into the same folders.
      if (a < b && line.extras.any() && plan.stems[a] == plan.stems[b]) {
        plan.refusal = "decks " + first.deck + " and " + second.deck +
                       " would both write the plots, JSON or CSV of " + plan.stems[a] +
                       "; nothing was run";
        return plan;
      }
      for (const std::string* output : {&second.report, &second.results, &second.progress}) {
        if (!sameFile(first.deck, *output)) continue;
        plan.refusal = "deck " + first.deck + " would be overwritten by " + *output +
                       (a == b ? ", its own output" : ", an output of deck " + second.deck) +
                       "; nothing was run";
        return plan;
      }
    }
  }
  // Every other file any option writes, against the decks, names.dat and
  // the time file.
  plan.refusal = findOverwriteByRuns(line, plan.runs, plan.stems, false);
  return plan;
}

int runDeckList(const CommandLine& line) {
  // The time file's and the project file's faults end the command before
  // any deck runs.
  const ExtraInputs inputs = readExtraInputs(line.extras);
  DeckPlan plan = planDeckRuns(line);
  if (!plan.refusal.empty()) {
    std::fprintf(stderr, "fsa: %s\n", plan.refusal.c_str());
    return kExitRefused;
  }
  std::vector<DeckRun> runs(plan.runs.size());
  bool anyToRun = false;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    prepareDeck(line, plan.runs[k], runs[k]);
    anyToRun = anyToRun || !runs[k].refused;
  }
  if (anyToRun) {
    const std::string refusal = prepareOutputFolders(line);
    if (!refusal.empty()) {
      std::fprintf(stderr, "fsa: %s\n", refusal.c_str());
      return kExitRefused;
    }
  }

  // One deck's run: its three files emptied as they open, its earlier
  // pictures, JSON and CSV gone before its deck is read.
  auto runListedDeck = [&line, &plan, &runs, &inputs](std::size_t k, OutputFile& console) {
    DeckRun& run = runs[k];
    if (run.refused) return *run.refused;
    const FileSet& files = plan.runs[k];
    FileSetRunOptions options;
    options.quiet = line.quiet;
    options.deckBytes = &*run.bytes;
    options.freshOutputs = true;
    options.noteSlips = true;
    if (line.extras.any()) {
      options.afterNormalEnd = [&line, &files, &plan, &run, k, &inputs](const ProblemData& data) {
        std::string notice = makeExtraOutputs(data, files.deck, plan.stems[k], line.extras, inputs);
        if (writesHtmlIndex(line))
          run.page = htmlIndexEntry(data, files.deck, plan.stems[k] + ".html");
        return notice;
      };
      const std::string why = removeEarlierExtras(line.extras, plan.stems[k]);
      if (!why.empty()) return RunOutcome{kExitRefused, why + "; nothing was run", {}, {}};
    }
    return runFileSet(files, console, options);
  };

  RunThreads threads(line.jobs);
  if (line.jobs == 1 || runs.size() == 1) {
    // One deck at a time: its console goes out as it is written.
    for (std::size_t k = 0; k < runs.size(); ++k) {
      OutputFile console = OutputFile::console();
      printText(runs[k].strictLines);
      executeInArena(threads.arena, [&] { runs[k].outcome = runListedDeck(k, console); });
      printOutcome(runs[k].outcome);
    }
  } else {
    // Several decks at once: each collects its console in memory, and the
    // last stage prints the decks whole and in order as they finish.
    // The pipeline orders its stages inside the threading library, out of a
    // thread checker's sight; the hand-overs below declare that order: the
    // caller's data to every stage, each serial stage to its next call, and
    // each deck from stage to stage. Only a deck's index travels through the
    // pipeline; its console and outcome stay in a slot made beforehand.
    std::size_t next = 0;
    TbbHandOver fromCaller;
    TbbHandOver firstStage;
    TbbHandOver lastStage;
    fromCaller.release();
    threads.arena.execute([&] {
      tbb::parallel_pipeline(
          static_cast<std::size_t>(line.jobs),
          tbb::make_filter<void, std::size_t>(tbb::filter_mode::serial_in_order,
                                              [&](tbb::flow_control& control) -> std::size_t {
                                                fromCaller.acquire();
                                                firstStage.acquire();
                                                const std::size_t deck = next;
                                                if (deck == runs.size()) {
                                                  control.stop();
                                                } else {
                                                  ++next;
                                                  runs[deck].handOver.release();
                                                }
                                                firstStage.release();
                                                return deck;
                                              }) &
              tbb::make_filter<std::size_t, std::size_t>(tbb::filter_mode::parallel,
                                                         [&](std::size_t deck) {
                                                           fromCaller.acquire();
                                                           DeckRun& run = runs[deck];
                                                           run.handOver.acquire();
                                                           run.outcome =
                                                               runListedDeck(deck, run.console);
                                                           run.handOver.release();
                                                           return deck;
                                                         }) &
              tbb::make_filter<std::size_t, void>(tbb::filter_mode::serial_in_order,
                                                  [&](std::size_t deck) {
                                                    lastStage.acquire();
                                                    DeckRun& run = runs[deck];
                                                    run.handOver.acquire();
                                                    printText(run.strictLines);
                                                    printText(run.console.contents());
                                                    printOutcome(run.outcome);
                                                    lastStage.release();
                                                  }));
    });
    // The join: the caller sees every stage's last call, the first stage's
    // call that stopped the pipeline among them.
    firstStage.acquire();
    lastStage.acquire();
  }

  int status = kExitNormal;
  std::vector<DeckEnd> ends;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    status = std::max(status, runs[k].outcome.status);
    ends.push_back({plan.runs[k].deck, runs[k].outcome.status});
  }
  if (writesHtmlIndex(line) &&
      std::any_of(runs.begin(), runs.end(), [](const DeckRun& run) { return !run.refused; })) {
    std::vector<HtmlIndexEntry> entries;
    for (std::size_t k = 0; k < runs.size(); ++k) {
      const RunOutcome& outcome = runs[k].outcome;
      if (outcome.status == kExitNormal && runs[k].page) {
        entries.push_back(*runs[k].page);
      } else {
        HtmlIndexEntry failed;
        failed.deck = plan.runs[k].deck;
        failed.failure = "fsa: " + outcome.diagnostic;
        entries.push_back(failed);
      }
    }
    try {
      writeHtmlIndex(htmlIndexFile(line), entries, FSA_VERSION);
    } catch (const RunEnd& end) {
      std::fprintf(stderr, "fsa: %s\n", end.message.c_str());
      status = std::max(status, end.status);
    }
  }
  if (const std::string failed = failedDecksLine(ends); !failed.empty()) {
    std::fprintf(stderr, "fsa: %s\n", failed.c_str());
  }
  return status;
}

}  // namespace fsa
