#include "run/study_command.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/fork_join.hpp"
#include "plots/study_picture.hpp"
#include "records/run_end.hpp"
#include "run/deck_file.hpp"
#include "run/output_plan.hpp"
#include "run/run_threads.hpp"
#include "studies/sampling.hpp"
#include "studies/study_deck.hpp"
#include "studies/study_file.hpp"
#include "studies/study_outputs.hpp"
#include "studies/study_run.hpp"
#include "studies/study_statistics.hpp"

namespace fsa {

namespace {

namespace fs = std::filesystem;

/// "study.toml:3:8: " where a diagnostic about the study file points.
std::string studyPlace(const StudyInput& study, SourcePosition where) {
  return study.fileName + ":" + std::to_string(where.line) + ":" + std::to_string(where.column) +
         ": ";
}

/// The pictures of a study are named after the study file; every earlier one
/// of this study goes, so that none of an earlier study stays beside the new
/// results.
bool isStudyPicture(const std::string& name, const std::string& stem) {
  for (const char* kind : {"-histogram-", "-tornado.", "-design."}) {
    const std::string prefix = stem + kind;
    if (name.rfind(prefix, 0) != 0) continue;
    const std::string extension = name.size() > 4 ? name.substr(name.size() - 4) : "";
    if (extension == ".svg" || extension == ".png") return true;
  }
  return false;
}

/// The study's files in its folder, the pictures by their pattern.
std::vector<std::string> studyFiles(const fs::path& folder, const std::string& stem) {
  std::vector<std::string> files;
  for (const char* suffix : {"-samples.csv", "-study.json", "-study-summary.csv"}) {
    files.push_back((folder / (stem + suffix)).string());
  }
  return files;
}

/// Nothing the study writes may overwrite the study file or its deck.
std::string overwriteRefusal(const StudyInput& study, const fs::path& folder,
                             const std::string& stem, const std::optional<std::string>& deckCopy) {
  const std::vector<std::pair<std::string, std::string>> inputs{
      {study.fileName, "the study file " + study.fileName},
      {study.deckPath, "deck " + study.deckPath}};
  std::vector<std::string> written =
      deckCopy ? std::vector<std::string>{*deckCopy} : studyFiles(folder, stem);
  for (const auto& [input, what] : inputs) {
    for (const std::string& output : written) {
      if (sameFile(input, output)) {
        return what + " would be overwritten by " + output + "; nothing was run";
      }
    }
    const fs::path path(input);
    const fs::path parent = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (!deckCopy && isStudyPicture(path.filename().string(), stem) && sameFile(parent, folder)) {
      return what + " would be overwritten by a picture of study " + stem + " in " +
             folder.string() + "; nothing was run";
    }
  }
  return {};
}

std::string madeFolder(const fs::path& folder, const char* option) {
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (fs::exists(status) && !fs::is_directory(status)) {
    return std::string(option) + ": " + folder.string() +
           " is a file, not a folder; nothing was run";
  }
  fs::create_directories(folder, error);
  if (error) {
    return std::string(option) + ": cannot create the folder " + folder.string() + ": " +
           error.message() + "; nothing was run";
  }
  return {};
}

std::string removeEarlierStudy(const fs::path& folder, const std::string& stem) {
  std::vector<fs::path> earlier;
  for (const std::string& file : studyFiles(folder, stem)) earlier.emplace_back(file);
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (isStudyPicture(entry.path().filename().string(), stem)) earlier.push_back(entry.path());
  }
  if (error) return "cannot list the folder " + folder.string() + ": " + error.message();
  for (const fs::path& file : earlier) {
    fs::remove(file, error);
    if (error) return "cannot remove the earlier " + file.string() + ": " + error.message();
  }
  return {};
}

/// Samples done of all, the rate and the time left, rewritten in place on a
/// terminal.
class ProgressLine {
 public:
  explicit ProgressLine(std::uint64_t samples)
      : samples_(samples), start_(std::chrono::steady_clock::now()) {}

  void show(std::uint64_t done) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
    const double left = rate > 0.0 ? static_cast<double>(samples_ - done) / rate : 0.0;
    std::fprintf(stderr, "\rsamples %llu of %llu, %.0f a second, %.0f s left   ",
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(samples_),
                 rate, left);
    std::fflush(stderr);
    shown_ = true;
  }
  void finish() {
    if (shown_) std::fputc('\n', stderr);
  }

 private:
  std::uint64_t samples_;
  std::chrono::steady_clock::time_point start_;
  bool shown_ = false;
};

int refused(const std::string& message, int status = kExitRefused) {
  std::fprintf(stderr, "fsa: %s\n", message.c_str());
  return status;
}

}  // namespace

int runStudyCommand(const CommandLine& line) {
  try {
    const StudyInput study = readStudyFile(line.study.file);
    const DeckFile deckFile = readDeckFile(study.deckPath);
    if (!deckFile.bytes) {
      return refused(studyPlace(study, study.deckWhere) + deckFile.refusal + " (deck)");
    }
    const StudyDeck deck = prepareStudyDeck(*deckFile.bytes, study.deckPath);
    const ProblemData& base = *deck.data;
    for (const StudyVariable& variable : study.variables) {
      if (std::string why = studyItemRefusal(base, variable); !why.empty()) {
        return refused(studyPlace(study, variable.where) + why + " (" + variable.item + ")");
      }
    }
    for (const StudyPoint& point : study.points) {
      if (std::string why = studyPointRefusal(base, point); !why.empty()) {
        return refused(studyPlace(study, point.where) + why + " (points)");
      }
    }
    const SamplingPlan plan(study);
    const std::string stem = fs::path(study.fileName).stem().string();

    if (line.study.writeDeck) {
      const StudyDeckRequest& request = *line.study.writeDeck;
      if (request.sample > plan.sampleCount()) {
        return refused("--write-deck " + std::to_string(request.sample) + ": study " +
                       study.fileName + " has samples 1 to " + std::to_string(plan.sampleCount()) +
                       "; nothing was written");
      }
      const fs::path file =
          fs::path(request.folder) / (stem + "-" + std::to_string(request.sample) + ".dat");
      if (std::string why = overwriteRefusal(study, request.folder, stem, file.string());
          !why.empty()) {
        return refused(why);
      }
      if (std::string why = madeFolder(request.folder, "--write-deck"); !why.empty()) {
        return refused(why);
      }
      const std::string text = sampleDeckText(deck, study, plan, request.sample);
      std::FILE* out = std::fopen(file.c_str(), "wb");
      if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
          std::fclose(out) != 0) {
        return refused("cannot write " + file.string());
      }
      std::fprintf(stderr, "wrote %s, the deck of sample %llu\n", file.c_str(),
                   static_cast<unsigned long long>(request.sample));
      return kExitNormal;
    }

    const fs::path folder = line.outputDir ? fs::path(*line.outputDir)
                                           : (fs::path(study.fileName).parent_path().empty()
                                                  ? fs::path(".")
                                                  : fs::path(study.fileName).parent_path());
    if (std::string why = overwriteRefusal(study, folder, stem, std::nullopt); !why.empty()) {
      return refused(why);
    }
    if (std::string why = madeFolder(folder, "--output-dir"); !why.empty()) return refused(why);
    if (std::string why = removeEarlierStudy(folder, stem); !why.empty()) return refused(why);

    const bool showProgress = !line.quiet && ::isatty(STDERR_FILENO) == 1;
    ProgressLine progress(plan.sampleCount());
    StudyResults results;
    RunThreads threads(line.jobs);
    executeInArena(threads.arena, [&] {
      results = runStudy(deck, study, plan, [&](std::uint64_t done) {
        if (showProgress) progress.show(done);
      });
    });
    progress.finish();

    const StudyStatistics statistics = studyStatistics(base, study, results);
    writeStudyOutputs(base, study, results, statistics, folder / stem);
    drawStudyPlots(base, study, results, statistics, folder, stem);

    std::string stopped;
    if (statistics.dataConditionSamples + statistics.refusedSamples > 0) {
      stopped = ", " + std::to_string(statistics.dataConditionSamples + statistics.refusedSamples) +
                " stopped (see the end column of " + stem + "-samples.csv)";
    }
    std::fprintf(stderr, "study %s: %llu samples of deck %s, %llu ended normally%s; files in %s\n",
                 study.fileName.c_str(), static_cast<unsigned long long>(plan.sampleCount()),
                 study.deckName.c_str(), static_cast<unsigned long long>(statistics.normalSamples),
                 stopped.c_str(), folder.string().c_str());
    return kExitNormal;
  } catch (const RunEnd& end) {
    return refused(end.message, end.status);
  }
}

}  // namespace fsa
