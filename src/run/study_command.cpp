#include "run/study_command.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cluster/study_ranks.hpp"
#include "engine/fork_join.hpp"
#include "html/study_page.hpp"
#include "input/deck_file.hpp"
#include "plots/study/study_picture.hpp"
#include "records/run_end.hpp"
#include "records/whole_file.hpp"
#include "run/output_plan.hpp"
#include "run/run_threads.hpp"
#include "studies/sampling.hpp"
#include "studies/study_deck.hpp"
#include "studies/study_job.hpp"
#include "studies/study_outputs.hpp"
#include "studies/study_run.hpp"
#include "studies/study_statistics.hpp"
#include "studies/study_time.hpp"

namespace fsa {

namespace {

namespace fs = std::filesystem;

/// The pictures of a study are named after the study file; every earlier one
/// of this study goes, so that none of an earlier study stays beside the new
/// results. Only the names a study writes count: STEM-histogram-P,
/// STEM-t90-histogram-P and STEM-removal-histogram-P with P a point's
/// position as it is written (1, 12, never 012), STEM-tornado, STEM-design
/// and STEM-design-t90, each .svg or .png. A file of the engineer's own beside them
/// (STEM-histogram-notes.png) stays.
bool isStudyPicture(const std::string& name, const std::string& stem) {
  if (!name.starts_with(stem + "-") || name.size() < stem.size() + 5) return false;
  const std::string extension = name.substr(name.size() - 4);
  if (extension != ".svg" && extension != ".png") return false;
  const std::string kind = name.substr(stem.size() + 1, name.size() - stem.size() - 5);
  if (kind == "tornado" || kind == "design" || kind == "design-t90") return true;
  std::string histogram = "histogram-";
  for (const char* time : {"t90-", "removal-"}) {
    if (kind.starts_with(time + histogram)) histogram = time + histogram;
  }
  if (!kind.starts_with(histogram)) return false;
  const std::string position = kind.substr(histogram.size());
  return !position.empty() && position.front() != '0' &&
         std::all_of(position.begin(), position.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// The study's files in its folder, the pictures by their pattern.
std::vector<std::string> studyFiles(const fs::path& folder, const std::string& stem) {
  std::vector<std::string> files;
  for (const char* suffix : {"-samples.csv", "-study.json", "-study-summary.csv"}) {
    files.push_back((folder / (stem + suffix)).string());
  }
  return files;
}

/// The study's page in the --html folder.
fs::path studyPagePath(const fs::path& htmlFolder, const std::string& stem) {
  return htmlFolder / (stem + "-study.html");
}

/// Nothing the study writes or removes may overwrite what it reads: its
/// files, its page, and its pictures by their pattern (every earlier
/// picture of the study goes); with `deckCopy`, only that deck.
std::string overwriteRefusal(const StudyInput& study, const fs::path& folder,
                             const std::string& stem, const std::optional<std::string>& deckCopy,
                             const std::optional<std::string>& htmlFolder = std::nullopt,
                             const std::optional<std::string>& projectFile = std::nullopt) {
  std::vector<ReadFile> inputs{{study.fileName, "the study file " + study.fileName},
                               {study.deckPath, "deck " + study.deckPath}};
  if (projectFile) inputs.push_back({*projectFile, "the project file " + *projectFile});
  if (!study.timePath.empty()) {
    inputs.push_back({study.timePath, "the time file " + study.timePath});
  }
  std::vector<WrittenFile> written;
  std::vector<WrittenPattern> pictures;
  if (deckCopy) {
    written.push_back({*deckCopy, "", 0});
  } else {
    for (std::string& file : studyFiles(folder, stem)) written.push_back({std::move(file), "", 0});
    if (htmlFolder) written.push_back({studyPagePath(*htmlFolder, stem).string(), "", 0});
    pictures.push_back({folder, stem, "a picture of study " + stem, isStudyPicture, 0});
  }
  return findOverwrite(inputs, written, pictures);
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

/// The study's page goes first: a study stopped while its earlier files go
/// leaves no page that points at files no longer there.
std::string removeEarlierStudy(const fs::path& folder, const std::string& stem,
                               const std::optional<std::string>& htmlFolder) {
  std::vector<fs::path> earlier;
  if (htmlFolder) earlier.push_back(studyPagePath(*htmlFolder, stem));
  for (const std::string& file : studyFiles(folder, stem)) earlier.emplace_back(file);
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (isStudyPicture(entry.path().filename().string(), stem)) earlier.push_back(entry.path());
  }
  if (error) return "cannot list the folder " + folder.string() + ": " + error.message();
  for (const fs::path& file : earlier) {
    if (std::string why = removeEarlierFile(file); !why.empty()) return why;
  }
  return {};
}

/// Samples done of all, the rate and the time left, rewritten in place on a
/// terminal. On a cluster it is rank 0's block that it counts; the blocks are
/// of one size, so its time left is the job's.
class ProgressLine {
 public:
  ProgressLine(std::uint64_t samples, std::uint64_t ofStudy, int ranks)
      : samples_(samples),
        ofStudy_(ofStudy),
        ranks_(ranks),
        start_(std::chrono::steady_clock::now()) {}

  void show(std::uint64_t done) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double rate = seconds > 0.0 ? static_cast<double>(done) / seconds : 0.0;
    const double left = rate > 0.0 ? static_cast<double>(samples_ - done) / rate : 0.0;
    std::string share;
    if (ofStudy_ > 0) {
      share =
          " on rank 0 (" + std::to_string(ofStudy_) + " on " + std::to_string(ranks_) + " ranks)";
    }
    std::fprintf(stderr, "\rsamples %llu of %llu%s, %.0f a second, %.0f s left   ",
                 static_cast<unsigned long long>(done), static_cast<unsigned long long>(samples_),
                 share.c_str(), rate, left);
    std::fflush(stderr);
    shown_ = true;
  }
  void finish() {
    if (shown_) std::fputc('\n', stderr);
  }

 private:
  std::uint64_t samples_;
  std::uint64_t ofStudy_;
  int ranks_;
  std::chrono::steady_clock::time_point start_;
  bool shown_ = false;
};

/// What every rank reads before a sample runs: the study, its deck's base
/// run and the sampling plan, and the digests of the files it read.
struct StudySetup {
  StudyJob job;
  std::vector<ReadDigest> read;  ///< the study file and the deck, as this rank read them
};

RankOutcome refusal(std::string message, int status = kExitRefused) {
  return RankOutcome{status, std::move(message), 0};
}

/// A step's outcome, whichever way it ends.
template <typename Step>
RankOutcome guarded(Step&& step) {
  try {
    return step();
  } catch (const RunEnd& end) {
    return refusal(end.message, end.status);
  } catch (const SampleFailure& failure) {
    return RankOutcome{kExitRefused, std::string(failure.what()) + "; no study files were written",
                       failure.sample()};
  } catch (const std::exception& error) {
    return refusal(error.what());
  }
}

/// Rank 0 reports the first failure of a step, once for the job; every rank
/// takes rank 0's status.
int agree(StudyRanks& ranks, const RankOutcome& mine) {
  const std::vector<RankOutcome> outcomes = ranks.gatherOutcomes(mine);
  int status = kExitNormal;
  if (ranks.rank() == 0) {
    const RankOutcome end = jobOutcome(outcomes);
    if (end.status != kExitNormal) std::fprintf(stderr, "fsa: %s\n", end.message.c_str());
    status = end.status;
  }
  return ranks.shareStatus(status);
}

RankOutcome readStudy(const CommandLine& line, StudySetup& setup) {
  setup.job = prepareStudy(StudySource{line.study.file, std::nullopt, line.study.projectFile});
  for (const StudyFileRead& file : setup.job.read) {
    setup.read.push_back({file.name, bytesDigest(file.bytes)});
  }
  return {};
}

RankOutcome writeSampleDeck(const CommandLine& line, const StudySetup& setup) {
  const StudyInput& study = setup.job.study;
  const StudyDeckRequest& request = *line.study.writeDeck;
  if (request.sample > setup.job.plan->sampleCount()) {
    return refusal("--write-deck " + std::to_string(request.sample) + ": study " + study.fileName +
                   " has samples 1 to " + std::to_string(setup.job.plan->sampleCount()) +
                   "; nothing was written");
  }
  const std::string sampleStem = setup.job.stem + "-" + std::to_string(request.sample);
  const fs::path file = fs::path(request.folder) / (sampleStem + ".dat");
  // With a time file, the sample's own beside its deck: the two run as
  // `fsa STEM-K.dat --time STEM-K-time.toml`.
  const fs::path timeFile = fs::path(request.folder) / (sampleStem + "-time.toml");
  if (std::string why = overwriteRefusal(study, request.folder, setup.job.stem, file.string());
      !why.empty()) {
    return refusal(why);
  }
  if (setup.job.deck.time) {
    if (std::string why =
            overwriteRefusal(study, request.folder, setup.job.stem, timeFile.string());
        !why.empty()) {
      return refusal(why);
    }
  }
  if (std::string why = madeFolder(request.folder, "--write-deck"); !why.empty()) {
    return refusal(why);
  }
  // A deck written earlier may have been edited by hand since: it is not
  // replaced, unlike the outputs of a run, which are.
  const std::string deckText =
      sampleDeckText(setup.job.deck, study, *setup.job.plan, request.sample);
  std::optional<std::string> timeText;
  if (setup.job.deck.time) {
    timeText = sampleTimeText(setup.job.deck, study, *setup.job.plan, request.sample);
  }
  writeWholeFile(file, deckText, Replace::never);
  if (timeText) writeWholeFile(timeFile, *timeText, Replace::never);
  if (!line.quiet) {
    std::fprintf(stderr, "wrote %s, the deck of sample %llu\n", file.c_str(),
                 static_cast<unsigned long long>(request.sample));
    if (timeText) {
      std::fprintf(stderr, "wrote %s, the time file of sample %llu\n", timeFile.c_str(),
                   static_cast<unsigned long long>(request.sample));
    }
  }
  return {};
}

fs::path outputFolder(const CommandLine& line, const StudyInput& study) {
  if (line.outputDir) return fs::path(*line.outputDir);
  const fs::path parent = fs::path(study.fileName).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

/// The output folder made, with nothing of an earlier run of this study left
/// in it.
RankOutcome prepareFolder(const StudySetup& setup, const fs::path& folder,
                          const std::optional<std::string>& htmlFolder,
                          const std::optional<std::string>& projectFile) {
  if (std::string why = overwriteRefusal(setup.job.study, folder, setup.job.stem, std::nullopt,
                                         htmlFolder, projectFile);
      !why.empty()) {
    return refusal(why);
  }
  if (std::string why = madeFolder(folder, "--output-dir"); !why.empty()) return refusal(why);
  if (htmlFolder) {
    if (std::string why = madeFolder(*htmlFolder, "--html"); !why.empty()) return refusal(why);
  }
  if (std::string why = removeEarlierStudy(folder, setup.job.stem, htmlFolder); !why.empty()) {
    return refusal(why);
  }
  return {};
}

/// This rank's block of samples on `--jobs` threads; rank 0 shows its
/// progress on a terminal.
RankOutcome runBlock(const CommandLine& line, const StudySetup& setup, StudyRanks& ranks,
                     RunThreads& threads, StudyResults& results) {
  const std::uint64_t samples = setup.job.plan->sampleCount();
  const SampleBlock block = sampleBlock(samples, ranks.rank(), ranks.count());
  const bool showProgress = ranks.rank() == 0 && !line.quiet && ranks.consoleIsTerminal();
  if (ranks.rank() == 0) {
    if (const std::string shortfall = ranks.cpuShortfall(line.jobs); !shortfall.empty()) {
      std::fprintf(stderr, "%s\n", shortfall.c_str());
    }
  }
  ProgressLine progress(block.count(), ranks.count() > 1 ? samples : 0, ranks.count());
  executeInArena(threads.arena, [&] {
    results = runStudySamples(setup.job.deck, setup.job.study, *setup.job.plan, block.first,
                              block.last, [&](std::uint64_t done) {
                                if (showProgress) progress.show(done);
                              });
  });
  progress.finish();
  return {};
}

/// Rank 0, with every sample's results: the statistics, the files, the
/// pictures and the console line.
RankOutcome writeStudy(const StudySetup& setup, const StudyResults& results, const fs::path& folder,
                       const std::optional<std::string>& htmlFolder) {
  const StudyInput& study = setup.job.study;
  const ProblemData& base = *setup.job.deck.data;
  const StudyStatistics statistics = studyStatistics(base, study, results);
  // The study's files appear together once all are written: its earlier
  // files are gone already, so a study that fails or is stopped here leaves
  // none.
  HeldFiles held;
  writeStudyOutputs(base, study, results, statistics, folder / setup.job.stem);
  StudyPageSources page;
  page.version = FSA_VERSION;
  page.project = setup.job.project ? &*setup.job.project : nullptr;
  drawStudyPlots(base, study, results, statistics, folder, setup.job.stem,
                 htmlFolder ? &page.pictures : nullptr);
  if (htmlFolder) {
    writeStudyPage(studyPagePath(*htmlFolder, setup.job.stem), base, study, statistics, page);
  }
  held.commit();

  std::string stopped;
  if (statistics.nonFiniteSamples > 0) {
    std::string points;
    for (const std::int32_t p : statistics.nonFinitePoints) {
      points += (points.empty() ? "" : ", ") + std::to_string(base.points[p].pointNo);
    }
    stopped += ", " + std::to_string(statistics.nonFiniteSamples) +
               " ended with non-finite settlements (point" +
               (statistics.nonFinitePoints.size() == 1 ? " " : "s ") + points + ")";
  }
  if (statistics.dataConditionSamples + statistics.refusedSamples > 0) {
    stopped += ", " + std::to_string(statistics.dataConditionSamples + statistics.refusedSamples) +
               " stopped";
  }
  if (!stopped.empty()) {
    stopped += " (see the end column of " + setup.job.stem +
               "-samples.csv); the statistics are of the " +
               std::to_string(statistics.normalSamples) + " that ended normally";
  }
  std::fprintf(stderr, "study %s: %llu samples of deck %s, %llu ended normally%s; files in %s\n",
               study.fileName.c_str(), static_cast<unsigned long long>(results.sampleCount),
               study.deckName.c_str(), static_cast<unsigned long long>(statistics.normalSamples),
               stopped.c_str(), folder.string().c_str());
  return {};
}

/// The study on this rank, to the status every rank agreed on.
int runStudyOnRanks(const CommandLine& line, StudyRanks* ranks) {
  const bool lead = ranks->rank() == 0;
  // The deck's own run as well as the samples keeps to --jobs threads: on a
  // shared machine or a cluster node that is the share the job was given.
  RunThreads threads(line.jobs);
  StudySetup setup;
  // Every rank reads the study and its deck: on a cluster they may reach
  // the files by other paths, and a rank that cannot is named.
  RankOutcome read;
  executeInArena(threads.arena, [&] { read = guarded([&] { return readStudy(line, setup); }); });
  if (const int status = agree(*ranks, read); status != kExitNormal) return status;
  // Every rank must have read the same bytes: a rank started in another
  // folder may find other files of the same names, and its samples would be
  // of another study.
  {
    const std::vector<RankOutcome> digests =
        ranks->gatherOutcomes(RankOutcome{kExitNormal, digestLines(setup.read), 0});
    int status = kExitNormal;
    if (lead) {
      if (const std::string why = differentReadRefusal(digests, setup.read); !why.empty()) {
        std::fprintf(stderr, "fsa: %s\n", why.c_str());
        status = kExitRefused;
      }
    }
    if (ranks->shareStatus(status) != kExitNormal) return kExitRefused;
  }
  // Said once, before anything is written: the samples' bottoms, in the
  // files and in a written deck, are the rounded ones.
  if (lead) {
    if (const std::string note = studyRoundingNote(*setup.job.deck.data, setup.job.study);
        !note.empty()) {
      std::fprintf(stderr, "%s\n", note.c_str());
    }
  }
  if (line.study.writeDeck) {
    return agree(*ranks,
                 lead ? guarded([&] { return writeSampleDeck(line, setup); }) : RankOutcome{});
  }
  const fs::path folder = outputFolder(line, setup.job.study);
  if (const int status = agree(*ranks, lead ? guarded([&] {
        return prepareFolder(setup, folder, line.study.htmlDir, line.study.projectFile);
      })
                                            : RankOutcome{});
      status != kExitNormal) {
    return status;
  }
  StudyResults results;
  if (const int status =
          agree(*ranks, guarded([&] { return runBlock(line, setup, *ranks, threads, results); }));
      status != kExitNormal) {
    return status;
  }
  ranks->gatherResults(results, setup.job.plan->sampleCount());
  return agree(
      *ranks, lead ? guarded([&] { return writeStudy(setup, results, folder, line.study.htmlDir); })
                   : RankOutcome{});
}

}  // namespace

int runStudyCommand(const CommandLine& line, const StartRanks& startRanks) {
  std::unique_ptr<StudyRanks> ranks = startRanks();
  const int status = runStudyOnRanks(line, ranks.get());
  // Every rank knows how the job ends; a launcher that stops the ranks still
  // leaving a failed job ends them with that status, without another line.
  endingWith(status);
  ranks.reset();
  return status;
}

}  // namespace fsa
