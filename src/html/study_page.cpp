/*
 * Builds the HTML page of a study in three stages: a fixed Mustache template, a tree of values for
 * it, and the rendered text that goes to a file. writeStudyPage calls studyPage, which renders
 * studyTemplate with what studyPageData returns, and studyPageData gets its figure list from
 * figureData. The template and the data meet only through key names, so a key renamed on one side
 * has to be renamed on the other. Whether the study is a sweep decides much of the wording and
 * which statistics columns appear. Numbers are turned into text before they enter the tree, so the
 * template does no formatting.
 */
#include "html/study_page.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "exports/export_file.hpp"
#include "exports/export_units.hpp"
#include "html/html_numbers.hpp"
#include "html/html_page.hpp"
#include "html/page_template.hpp"
#include "html/svg_embedding.hpp"
#include "plots/canvas/picture_text.hpp"
#include "plots/study/study_drawing.hpp"
#include "plots/study/study_picture.hpp"
#include "studies/study_file.hpp"
#include "studies/study_outputs.hpp"

namespace fsa {

namespace {

using kainjow::mustache::data;
using kainjow::mustache::list;

// The text is put together once, on the first call, and the same string is returned afterwards.
// Double braces escape their value, while triple braces insert it raw, which is why only the style
// sheets and the SVG use them here. Inside a list such as points, a key the row lacks is looked up
// in the page around it: that is how units.settlement and sweep work within rows, and a row key of
// the same name would hide them.
const std::string& studyTemplate() {
  static const std::string page = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="fsa {{version}}">
<title>{{title1}} - study {{studyFile}}</title>
<style>{{{style}}}{{{studyStyle}}}</style>
</head>
<body>
)" + titleBlockTemplate() + R"(<header>
<h1>{{title1}}</h1>
<p class="title2">{{title2}}</p>
<dl>
<dt>Study</dt><dd>{{studyFile}}: {{method}}{{#seed}}, seed {{seed}}{{/seed}}</dd>
<dt>Deck</dt><dd>{{deckFile}}</dd>
<dt>{{casesName}}</dt><dd>{{count}}, {{normal}} ended normally{{#leftOut}}; {{leftOut}}{{/leftOut}}</dd>
<dt>Units</dt><dd>{{unitSystem}}: settlements in {{units.settlement}}</dd>
<dt>Program</dt><dd>fsa {{version}}</dd>
</dl>
</header>
<main>
<section id="varied" class="first">
<h2>1. What was varied and how</h2>
<p>{{howText}}</p>
<table>
<thead><tr><th>Item</th><th>In the deck</th><th>Unit</th><th>{{#sweep}}Values taken in turn{{/sweep}}{{^sweep}}Distribution{{/sweep}}</th></tr></thead>
<tbody>
{{#variables}}<tr><td>{{item}}</td><td>{{name}}</td><td>{{unit}}</td><td>{{how}}</td></tr>
{{/variables}}
</tbody>
</table>
</section>
<section id="statistics">
<h2>2. Settlement of each point</h2>
{{#hasStatistics}}
<p>{{statisticsText}}</p>
<table>
<thead><tr><th>Point</th>{{#sweep}}<th>Mean of the cases ({{units.settlement}})</th><th>Smallest ({{units.settlement}})</th><th>Largest ({{units.settlement}})</th>{{/sweep}}{{^sweep}}<th>Mean ({{units.settlement}})</th><th>Standard deviation ({{units.settlement}})</th><th>5 % ({{units.settlement}})</th><th>50 % ({{units.settlement}})</th><th>95 % ({{units.settlement}})</th><th>Smallest ({{units.settlement}})</th><th>Largest ({{units.settlement}})</th>{{/sweep}}</tr></thead>
<tbody>
{{#points}}<tr><td class="n">{{no}}</td><td class="n">{{mean}}</td>{{^sweep}}<td class="n">{{sd}}</td><td class="n">{{p5}}</td><td class="n">{{p50}}</td><td class="n">{{p95}}</td>{{/sweep}}<td class="n">{{min}}</td><td class="n">{{max}}</td></tr>
{{/points}}
</tbody>
</table>
{{/hasStatistics}}
{{^hasStatistics}}<p>None: no {{caseName}} ended normally with a finite settlement at every point.</p>{{/hasStatistics}}
</section>
<section id="exceedance">
<h2>3. Settlement above the limits</h2>
{{#hasExceedance}}
<p>{{exceedanceText}}</p>
<table>
<thead><tr><th>Point</th>{{#limits}}<th>Above {{limit}} {{units.settlement}}</th>{{/limits}}</tr></thead>
<tbody>
{{#exceedance}}<tr><td class="n">{{no}}</td>{{#shares}}<td class="n">{{share}}</td>{{/shares}}</tr>
{{/exceedance}}
</tbody>
</table>
{{/hasExceedance}}
{{^hasExceedance}}<p>{{noExceedance}}</p>{{/hasExceedance}}
</section>
<section id="figures">
<h2>4. Figures</h2>
{{#figures}}
<figure id="{{id}}" style="max-width:{{width}}">
{{{svg}}}
<figcaption>Figure {{number}}. {{caption}}</figcaption>
</figure>
{{/figures}}
{{^figures}}<p>None: without a {{caseName}} that ended normally there is nothing to draw.</p>{{/figures}}
</section>
</main>
</body>
</html>
)";
  return page;
}

/// A settlement statistic with the three decimals of the report's Table 7.
std::string settlementDecimals(double value) {
  // Infinity and NaN become a word here, so the table never shows the C library's own spelling of
  // them. A finite 1.23456 becomes 1.235.
  if (!std::isfinite(value)) return "n/a";
  char text[48];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

/// How a variable's values are chosen, in the units of the deck.
std::string howText(const StudyInput& study, const StudyVariable& variable) {
  // A sweep has no distribution to describe, so its values are listed in the order they are
  // stored, with a comma before each one but the first.
  if (study.method == SamplingMethod::sweep) {
    std::string values;
    for (const float value : variable.values) {
      values += (values.empty() ? "" : ", ") + studyValueText(value);
    }
    return values;
  }
  const std::string name = studyDistributionName(variable.distribution);
  switch (variable.distribution) {
    case Distribution::normal:
    case Distribution::lognormal: {
      std::string text = name + ", mean " + studyValueText(variable.mean) +
                         ", standard deviation " + studyValueText(variable.sd);
      // Either limit may be given alone. With both, the text reads "cut off below a and above b";
      // with only a maximum it reads "cut off above b". The closing words matter because cutting
      // the tails changes the mean and deviation of what is actually drawn.
      if (variable.hasMin || variable.hasMax) {
        text += ", cut off";
        if (variable.hasMin) text += " below " + studyValueText(variable.min);
        if (variable.hasMin && variable.hasMax) text += " and";
        if (variable.hasMax) text += " above " + studyValueText(variable.max);
        text += " (the mean and standard deviation before the cut)";
      }
      return text;
    }
    case Distribution::uniform:
      return name + " from " + studyValueText(variable.min) + " to " + studyValueText(variable.max);
    case Distribution::triangular:
      return name + " from " + studyValueText(variable.min) + " to " +
             studyValueText(variable.max) + ", most likely " + studyValueText(variable.mode);
  }
  // Reached only by a value outside the cases above. The switch has no default, so a compiler can
  // warn when a new distribution is added without a text.
  return name;
}

/// A picture's width on paper at most, in mm, such that it fits the
/// printable height of both A4 and Letter with its caption.
std::string printWidth(int width, int height) {
  constexpr double kPrintableHeight = 205.0;  // mm
  constexpr double kPrintableWidth = 180.0;
  // The width is the smaller of the full 180 mm and the width at which the picture is 205 mm high.
  // At 800 by 600 the second is 273 mm, so 180 is used; at 600 by 900 it is 136.7 mm, written as
  // 136mm. The cast drops the fraction, so rounding never makes a picture too large. The product
  // is taken in double before the division, and the height must be above zero.
  const double fit = std::min(kPrintableWidth, kPrintableHeight * width / height);
  return std::to_string(static_cast<int>(fit)) + "mm";
}

// Makes one entry per picture, in the order given, which also fixes the figure numbers. The kind
// of a picture is told from its position and its base name, so a change to the names the drawing
// code gives must be followed here, or the picture falls through to the last caption.
list figureData(const ProblemData& base, const StudyInput& study, const StudyPageSources& sources) {
  const bool sweep = study.method == SamplingMethod::sweep;
  list figures;
  int number = 0;
  for (const DrawnPicture& picture : sources.pictures) {
    ++number;
    std::string caption;
    std::string alt;
    int height = kStudyHeight;
    // A position above zero is used directly as the index into base.points, so the pictures must
    // come from the same problem data. This test comes before those of the name: a time or removal
    // histogram reaches its own caption only with position 0.
    if (picture.position > 0) {
      const std::string point = std::to_string(base.points[picture.position].pointNo);
      caption = "Settlement of point " + point + (sweep ? " over the cases" : " over the samples") +
                ": how many in each bar, the share at or below each settlement, and the limits.";
      alt = "Histogram of the settlement of point " + point;
    } else if (picture.base.ends_with("-tornado")) {
      caption =
          "Rank correlation of each varied item with the settlement of the point of the "
          "largest mean; grey bars lie within the band chance alone would reach.";
      alt = "Tornado chart of the rank correlations";
      // The tornado's height follows its rows: read it off the SVG's own
      // size rather than draw it again.
      const std::size_t at = picture.svg.find("height=\"");
      // The 8 is the length of the searched text, height=" with its quote, so reading starts at
      // the first digit. atoi stops at the first character that is not a digit: 420" gives 420.
      // The first match is used, so the SVG's own height has to precede that of any element inside
      // it.
      if (at != std::string::npos) height = std::atoi(picture.svg.c_str() + at + 8);
      // atoi gives 0 where no number follows. Falling back to the usual height keeps the divisor
      // in printWidth positive.
      if (height <= 0) height = kStudyHeight;
    } else if (picture.base.ends_with("-design-t90")) {
      caption = "Time to 90 % of the final primary settlement against the swept value.";
      alt = "Design chart of the time to 90 % against the swept values";
    } else if (picture.base.find("-t90-histogram-") != std::string::npos ||
               picture.base.find("-removal-histogram-") != std::string::npos) {
      // Both kinds of histogram share this branch, and the name is searched again to tell them
      // apart. The marker is looked for anywhere in the name because more text follows it.
      const bool t90 = picture.base.find("-t90-histogram-") != std::string::npos;
      const std::string what = t90 ? "Time to 90 % of the final primary settlement"
                                   : "Earliest removal of the surcharge";
      caption = what + (sweep ? " over the cases" : " over the samples") +
                " at the point its picture names: how many in each bar and the share at or below.";
      alt = "Histogram of the " + std::string(t90 ? "time to 90 %" : "removal time");
    } else {
      caption = "Settlement against the swept value.";
      alt = "Design chart of the settlement against the swept values";
    }
    // All pictures end up in one HTML document, where an id may occur only once. Each therefore
    // hands over its own prefix, f1-, f2- and so on; the dash keeps f1 followed by a 2 distinct
    // from f12.
    const std::string id = "f" + std::to_string(number);
    data entry;
    entry.set("id", id);
    entry.set("number", std::to_string(number));
    entry.set("caption", caption);
    entry.set("width", printWidth(kStudyWidth, height));
    entry.set("svg", embeddedSvg(picture.svg, id + "-", alt));
    figures.push_back(entry);
  }
  return figures;
}

}  // namespace

// Fills every key the template reads. Some texts are set even when their section is not shown,
// since the has... flags alone decide that.
data studyPageData(const ProblemData& base, const StudyInput& study,
                   const StudyStatistics& statistics, const StudyPageSources& sources) {
  const UnitNames units = unitNamesFor(base.control.unitSystem);
  const bool sweep = study.method == SamplingMethod::sweep;
  data page;
  page.set("version", sources.version);
  page.set("style", sources.project != nullptr ? pageStyle() + titleBlockStyle() : pageStyle());
  page.set("titleBlock", projectTitleBlock(sources.project));
  // The study's tables are short: in print they follow one another on the
  // first page rather than each starting a page, a section kept whole; the
  // pictures, each whole, two to a page where they fit.
  page.set("studyStyle", std::string("@media print{section,figure{break-before:auto}"
                                     "table,section:not(#figures){break-inside:avoid}}"));
  page.set("title1", displayText(base.control.title[0].view()));
  page.set("title2", displayText(base.control.title[1].view()));
  // Only the last part of the path is shown, so the folder the study was run from does not alter
  // the page.
  page.set("studyFile", std::filesystem::path(study.fileName).filename().string());
  page.set("deckFile", std::filesystem::path(study.deckName).filename().string());
  page.set("unitSystem", base.control.unitSystem == 2 ? "S.I." : "U.S.");
  data unitNames;
  unitNames.set("settlement", units.settlement);
  page.set("units", unitNames);
  page.set("sweep", sweep);
  page.set("method", sweep ? std::string("a sweep of the values given")
                           : std::string(study.method == SamplingMethod::monteCarlo
                                             ? "Monte Carlo sampling"
                                             : "Latin hypercube sampling"));
  // Left unset for a sweep, which makes the template skip the seed. It is stored as text, so a
  // seed of 0 still counts as present and is printed.
  if (!sweep) page.set("seed", std::to_string(study.seed));
  page.set("casesName", sweep ? "Cases" : "Samples");
  page.set("caseName", sweep ? "case" : "sample");
  // The total is the sum of the four outcomes, so each sample must be counted in exactly one. With
  // 95, 2, 1 and 2 the page says 100, of which 95 ended normally, and names the other three
  // groups.
  const std::uint64_t count = statistics.normalSamples + statistics.dataConditionSamples +
                              statistics.refusedSamples + statistics.nonFiniteSamples;
  page.set("count", std::to_string(count));
  page.set("normal", std::to_string(statistics.normalSamples));
  std::string leftOut;
  // Adds one group to the list and passes over empty ones, so the sentence has no zero counts and
  // no stray commas.
  auto add = [&leftOut](std::uint64_t n, const char* what) {
    if (n == 0) return;
    leftOut += (leftOut.empty() ? "" : ", ") + std::to_string(n) + " " + what;
  };
  add(statistics.dataConditionSamples, "stopped by the data");
  add(statistics.refusedSamples, "could not be run");
  add(statistics.nonFiniteSamples, "gave a settlement that is not finite");
  // Without a left-out case the key stays unset, and the template drops the semicolon along with
  // the text.
  if (!leftOut.empty()) page.set("leftOut", leftOut + ", left out of every statistic");

  page.set("howText",
           sweep ? "Every combination of the values below was run, each as a run of its deck; the "
                   "first item varies slowest."
                 : "Each sample draws every item below from its distribution and runs the deck "
                   "with those values; the items are drawn independently.");
  list variables;
  for (const StudyVariable& variable : study.variables) {
    data row;
    row.set("item", variable.item);
    const std::string name = itemDeckName(base, variable);
    // An item without a name in the deck shows "every entry" when it stands for all of them, and
    // otherwise a blank cell.
    row.set("name", name.empty() ? (variable.entry == kEveryEntry ? "every entry" : "") : name);
    row.set("unit", unitText(studyItemUnit(variable, base.control.unitSystem)));
    row.set("how", howText(study, variable));
    variables.push_back(row);
  }
  page.set("variables", variables);

  // Both conditions are needed: means over no sample say nothing, and without points the table
  // would have a heading and no rows.
  const bool hasStatistics = statistics.normalSamples > 0 && !statistics.points.empty();
  page.set("hasStatistics", hasStatistics);
  page.set("statisticsText",
           sweep ? "Over the " + std::to_string(statistics.normalSamples) +
                       " cases that ended normally: a sweep's cases are the values chosen, not "
                       "draws of a distribution, so only their mean and range are given."
                 : "Over the " + std::to_string(statistics.normalSamples) +
                       " samples that ended normally; 5 %, 50 % and 95 %: the settlement that "
                       "share of the samples is at or below.");
  list points;
  list exceedance;
  // One pass fills the rows of both tables, so they list the points in the same order.
  for (const PointStatistics& point : statistics.points) {
    data row;
    row.set("no", std::to_string(point.pointNo));
    row.set("mean", settlementDecimals(point.mean));
    // The deviation and the percentiles are set for a sweep too; the template leaves their columns
    // out of both heading and rows.
    row.set("sd", settlementDecimals(point.sd));
    row.set("p5", settlementDecimals(point.p5));
    row.set("p50", settlementDecimals(point.p50));
    row.set("p95", settlementDecimals(point.p95));
    row.set("min", settlementDecimals(point.min));
    row.set("max", settlementDecimals(point.max));
    points.push_back(row);
    data shares;
    shares.set("no", std::to_string(point.pointNo));
    list cells;
    // The cells follow the order of point.exceedance, while the column headings come from
    // study.limits. The two must have the same length and order, or a share stands under the wrong
    // limit.
    for (const double share : point.exceedance) {
      data cell;
      cell.set("share", percentText(share));
      cells.push_back(cell);
    }
    shares.set("shares", cells);
    exceedance.push_back(shares);
  }
  page.set("points", points);
  list limits;
  for (const float limit : study.limits) {
    data entry;
    entry.set("limit", studyValueText(limit));
    limits.push_back(entry);
  }
  page.set("limits", limits);
  page.set("exceedance", exceedance);
  page.set("hasExceedance", hasStatistics && !study.limits.empty());
  page.set("exceedanceText",
           sweep ? "The share of the cases in which each point settles more than each limit."
                 : "The share of the samples in which each point settles more than each limit: "
                   "the probability of exceeding it, as far as the distributions given hold.");
  // Missing limits are named first, even if no sample ended normally either, since the table could
  // not exist without them.
  page.set("noExceedance",
           study.limits.empty()
               ? "None: the study file gives no limits."
               : "None: no " + std::string(sweep ? "case" : "sample") + " ended normally.");
  // An empty list makes the template print its sentence that there is nothing to draw.
  page.set("figures", figureData(base, study, sources));
  return page;
}

// validHtmlText is applied to the rendered page as a whole, so it covers the inserted names and
// pictures as well as the template.
std::string studyPage(const ProblemData& base, const StudyInput& study,
                      const StudyStatistics& statistics, const StudyPageSources& sources) {
  return validHtmlText(
      renderTemplate(studyTemplate(), studyPageData(base, study, statistics, sources)));
}

// The page is complete in memory before writeExportFile is called, so an exception while it is
// being built leaves the file untouched.
void writeStudyPage(const std::filesystem::path& file, const ProblemData& base,
                    const StudyInput& study, const StudyStatistics& statistics,
                    const StudyPageSources& sources) {
  writeExportFile(file, studyPage(base, study, statistics, sources));
}

}  // namespace fsa
