/// \brief A study made ready to run: its file, its deck's base run and its
/// time file read, every item and point checked against them, and the plan
/// of its samples. The command line and the Python module both start here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "project/project_input.hpp"
#include "studies/sampling.hpp"
#include "studies/study_deck.hpp"
#include "studies/study_input.hpp"

namespace fsa {

/// Where a study comes from.
struct StudySource {
  /// The study file: read from this path, or named so in diagnostics when
  /// `text` holds it (a study given as tables rather than a file).
  std::string fileName;
  std::optional<std::string> text;
  /// A project file whose title block the study's page carries (--project).
  std::optional<std::string> projectFile;
};

/// A file the study read, by the name it was read under, with its bytes.
struct StudyFileRead {
  std::string name;
  std::string bytes;
};

/// Everything a study's samples and its files are made from.
struct StudyJob {
  StudyInput study;
  std::optional<ProjectInput> project;
  StudyDeck deck;
  std::optional<SamplingPlan> plan;
  std::string stem;  ///< the study file's name without folder or extension
  /// The study file, its deck, the project file and the time file, in the
  /// order read (the project and time file where there are any).
  std::vector<StudyFileRead> read;
};

/// Reads the study file, its deck (run in memory as a normal run does), the
/// project file and the study's time file, in that order, and checks every
/// variable and point against the deck and time file. A refusal ends with
/// RunEnd (status 2, "STUDY:LINE:COL: why (item)"); a deck that does not end
/// normally ends with its own run's RunEnd.
StudyJob prepareStudy(const StudySource& source);

}  // namespace fsa
