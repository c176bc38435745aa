/*
 * Turns a study source into a job ready to run, or ends the run at the first refusal. The study
 * text is parsed first, because it names the deck and time file to load. Bytes of each input are
 * kept in the job beside its path. Variables and points are checked against the prepared deck
 * before the plan is built.
 */
#include "studies/study_job.hpp"

#include <filesystem>
#include <utility>

#include "project/project_file.hpp"
#include "records/run_end.hpp"
#include "records/text_file.hpp"
#include "studies/study_file.hpp"
#include "studies/study_time.hpp"

namespace fsa {

StudyJob prepareStudy(const StudySource& source) {
  StudyJob job;
  // Text already in memory replaces the read, but fileName still places diagnostics and resolves
  // the deck's folder.
  std::string studyBytes =
      source.text ? *source.text : readTextFile(source.fileName, "a study file", kTomlLimits);
  const StudyInput& study = job.study = parseStudyFile(studyBytes, source.fileName);
  // The deck is opened read-only, as a run opens it: a typo creates no file.
  TextFile deckFile = loadTextFile(study.deckPath, "a deck", kDeckLimits);
  if (!deckFile.bytes) {
    endRunIn(kExitRefused, study.fileName, study.deckWhere, deckFile.refusal, "deck");
  }
  job.read.push_back({study.fileName, std::move(studyBytes)});
  // Copied, not moved: prepareStudyDeck still needs these bytes below.
  job.read.push_back({study.deckPath, *deckFile.bytes});
  if (source.projectFile) {
    std::string projectBytes = readTextFile(*source.projectFile, "a project file", kTomlLimits);
    job.project.emplace(parseProjectFile(projectBytes, *source.projectFile));
    job.read.push_back({*source.projectFile, std::move(projectBytes)});
  }
  std::optional<std::string> timeBytes;
  if (!study.timePath.empty()) {
    TextFile timeFile = loadTextFile(study.timePath, "a time file", kTomlLimits);
    if (!timeFile.bytes) {
      endRunIn(kExitRefused, study.fileName, study.timeWhere, timeFile.refusal, "time");
    }
    timeBytes = std::move(timeFile.bytes);
    job.read.push_back({study.timePath, *timeBytes});
  }
  job.deck = prepareStudyDeck(*deckFile.bytes, study.deckPath);
  const ProblemData& base = *job.deck.data;
  // Must precede the variable checks, which look at job.deck, time items included.
  if (timeBytes) attachStudyTime(job.deck, study, *timeBytes);
  for (const StudyVariable& variable : study.variables) {
    if (std::string why = studyVariableRefusal(job.deck, variable); !why.empty()) {
      endRunIn(kExitRefused, study.fileName, variable.where, why, variable.item);
    }
  }
  for (const StudyPoint& point : study.points) {
    if (std::string why = studyPointRefusal(base, point); !why.empty()) {
      endRunIn(kExitRefused, study.fileName, point.where, why, "points");
    }
  }
  job.plan.emplace(study);
  // Only the folder and last extension go: "runs/clay.v2.toml" gives "clay.v2".
  job.stem = std::filesystem::path(study.fileName).stem().string();
  return job;
}

}  // namespace fsa
