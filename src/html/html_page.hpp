/// \brief The HTML report of one deck: one self-contained file with the
/// summary, the problem, the results, the pictures, the warnings and the
/// angular distortion between neighbouring points.
#pragma once

#include <filesystem>
#include <kainjow/mustache.hpp>
#include <string>
#include <vector>

#include "model/problem_data.hpp"
#include "plots/plots.hpp"
#include "project/project_input.hpp"
#include "project/project_structures.hpp"
#include "time/time_settlement.hpp"

namespace fsa {

/// What the page is made from besides the settled problem.
struct HtmlPageSources {
  std::string deckName;                     ///< as given; the page shows its file name only
  std::string version;                      ///< the program's version, "1.0.0"
  const TimeSettlement* history = nullptr;  ///< with a time file; null without
  /// The pictures as drawPlots (and drawTimePlot) drew them: the plan, the
  /// profiles in point order, the time picture last.
  std::vector<DrawnPicture> pictures;
  /// The project's structures as formed once for every output: a project
  /// file's (the title block, the structures the pairs are formed in, the
  /// limits) or, without one, the deck's own; null: the deck's own, formed
  /// for the page.
  const ProjectView* project = nullptr;
};

/// The page's data for the template: every text from the deck as it is
/// (the template escapes it), every number already printed with the
/// report's decimals, each picture's SVG made fit for the page.
kainjow::mustache::data htmlPageData(const ProblemData& data, const HtmlPageSources& sources);

/// The project's title block as titleBlockTemplate shows it; false without
/// a project file or one without [project] fields.
kainjow::mustache::data projectTitleBlock(const ProjectInput* project);

/// The page itself; the same problem and sources give the same bytes.
std::string htmlPage(const ProblemData& data, const HtmlPageSources& sources);

/// Writes the page to `file`. Ends the run (status 2) when it cannot.
void writeHtmlPage(const std::filesystem::path& file, const ProblemData& data,
                   const HtmlPageSources& sources);

/// Renders one of this folder's templates; a template that does not parse
/// is the program's fault and throws std::logic_error.
std::string renderTemplate(const std::string& text, const kainjow::mustache::data& data);

}  // namespace fsa
