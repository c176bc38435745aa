#include "run/deck_list_run.hpp"

#include <sys/stat.h>
#include <tbb/parallel_pipeline.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/fork_join.hpp"
#include "records/channels.hpp"
#include "records/run_end.hpp"
#include "run/extra_outputs.hpp"

namespace fsa {

namespace {

namespace fs = std::filesystem;

/// The name a file would be known by once it exists, for comparing names.
fs::path resolved(const std::string& name) {
  std::error_code error;
  fs::path path = fs::weakly_canonical(fs::absolute(name, error), error);
  return error ? fs::path(name).lexically_normal() : path;
}

/// Two names of one existing file (a hard link) share device and inode.
bool sameExistingFile(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool sameFile(const std::string& a, const std::string& b) {
  return resolved(a) == resolved(b) || sameExistingFile(a, b);
}

void printConsole(const OutputFile& console) {
  const std::string& text = console.contents();
  std::fwrite(text.data(), 1, text.size(), stderr);
}

void printOutcome(const RunOutcome& outcome) {
  if (outcome.status != kExitNormal) std::fprintf(stderr, "fsa: %s\n", outcome.diagnostic.c_str());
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
      if (a < b && line.extras.any() &&
          fs::path(first.deck).stem() == fs::path(second.deck).stem()) {
        plan.refusal = "decks " + first.deck + " and " + second.deck +
                       " would both write the plots, JSON or CSV of " +
                       fs::path(first.deck).stem().string() + "; nothing was run";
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
  return plan;
}

int runDeckList(const CommandLine& line) {
  DeckPlan plan = planDeckRuns(line);
  if (!plan.refusal.empty()) {
    std::fprintf(stderr, "fsa: %s\n", plan.refusal.c_str());
    return kExitRefused;
  }
  if (line.outputDir) {
    std::error_code error;
    fs::create_directories(*line.outputDir, error);
    if (error) {
      std::fprintf(stderr, "fsa: cannot create the output folder %s: %s\n", line.outputDir->c_str(),
                   error.message().c_str());
      return kExitRefused;
    }
  }

  int status = kExitNormal;
  auto optionsFor = [&line](const FileSet& files) {
    FileSetRunOptions options;
    options.quiet = line.quiet;
    if (line.extras.any()) {
      options.afterNormalEnd = [&line, &files](const ProblemData& data) {
        writeExtraOutputs(data, files.deck, fs::path(files.deck).stem().string(), line.extras);
      };
    }
    return options;
  };
  tbb::task_arena arena(line.jobs);

  if (line.jobs == 1 || plan.runs.size() == 1) {
    // One deck at a time: its console goes out as it is written.
    for (const FileSet& files : plan.runs) {
      OutputFile console = OutputFile::console();
      RunOutcome outcome;
      executeInArena(arena, [&] { outcome = runFileSet(files, console, optionsFor(files)); });
      printOutcome(outcome);
      status = std::max(status, outcome.status);
    }
    return status;
  }

  // Several decks at once: each collects its console in memory, and the last
  // stage prints the decks whole and in order as they finish.
  // The pipeline orders its stages inside the threading library, out of a
  // thread checker's sight; the hand-overs below declare that order: the
  // caller's data to every stage, each serial stage to its next call, and
  // each deck from stage to stage. Only a deck's index travels through the
  // pipeline; its console and outcome stay in a slot made beforehand.
  struct DeckRun {
    OutputFile console = OutputFile::inMemory(kConsoleUnit, "console");
    RunOutcome outcome;
    TbbHandOver handOver;
  };
  std::vector<DeckRun> runs(plan.runs.size());
  std::size_t next = 0;
  TbbHandOver fromCaller;
  TbbHandOver firstStage;
  TbbHandOver lastStage;
  fromCaller.release();
  arena.execute([&] {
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
                                                         run.outcome = runFileSet(
                                                             plan.runs[deck], run.console,
                                                             optionsFor(plan.runs[deck]));
                                                         run.handOver.release();
                                                         return deck;
                                                       }) &
            tbb::make_filter<std::size_t, void>(tbb::filter_mode::serial_in_order,
                                                [&](std::size_t deck) {
                                                  lastStage.acquire();
                                                  DeckRun& run = runs[deck];
                                                  run.handOver.acquire();
                                                  printConsole(run.console);
                                                  printOutcome(run.outcome);
                                                  status = std::max(status, run.outcome.status);
                                                  lastStage.release();
                                                }));
  });
  lastStage.acquire();
  return status;
}

}  // namespace fsa
