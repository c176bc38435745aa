/// \brief The HTML page of a study: what was varied and how, the statistics
/// of every point, the shares above the limits and every study picture, in
/// one self-contained file.
#pragma once

#include <filesystem>
#include <kainjow/mustache.hpp>
#include <string>
#include <vector>

#include "model/problem_data.hpp"
#include "plots/plots.hpp"
#include "project/project_input.hpp"
#include "studies/study_input.hpp"
#include "studies/study_statistics.hpp"

namespace fsa {

/// What the page is made from besides the study and its statistics.
struct StudyPageSources {
  std::string version;  ///< the program's version
  /// The study's pictures as drawStudyPlots drew them: the histograms (with
  /// their point's position), the tornado, the design chart.
  std::vector<DrawnPicture> pictures;
  /// A project file: its title block heads the page; null without one.
  const ProjectInput* project = nullptr;
};

/// The page's data for the template: texts as they are (the template
/// escapes them), settlements with the three decimals of the report's
/// Table 7, shares as the pictures write them.
kainjow::mustache::data studyPageData(const ProblemData& base, const StudyInput& study,
                                      const StudyStatistics& statistics,
                                      const StudyPageSources& sources);

/// The page itself; the same study and sources give the same bytes.
std::string studyPage(const ProblemData& base, const StudyInput& study,
                      const StudyStatistics& statistics, const StudyPageSources& sources);

/// Writes the page to `file`. Ends the run (status 2) when it cannot.
void writeStudyPage(const std::filesystem::path& file, const ProblemData& base,
                    const StudyInput& study, const StudyStatistics& statistics,
                    const StudyPageSources& sources);

}  // namespace fsa
