/*
 * Turns a computed deck into one HTML page. Small builders convert the problem, the project view,
 * the time history and the drawn pictures into mustache data; htmlPageData collects them under the
 * names the template looks up, renderTemplate fills the template, and writeHtmlPage hands the
 * finished text to the export writer. A part that does not apply is usually set to false, which
 * makes its mustache section render nothing. The deck's arrays are counted from 1 and the time
 * history's points from 0, so code that joins the two shifts the index by one.
 */
#include "html/html_page.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "exports/export_file.hpp"
#include "exports/export_units.hpp"
#include "exports/off_curve_sublayers.hpp"
#include "exports/results_summary.hpp"
#include "exports/time_headline.hpp"
#include "html/html_numbers.hpp"
#include "html/page_template.hpp"
#include "html/svg_embedding.hpp"
#include "input/sublayers.hpp"
#include "project/project_structures.hpp"
#include "settlement/angular_distortion.hpp"

namespace fsa {

namespace {

using kainjow::mustache::data;
using kainjow::mustache::list;

std::string text(int32_t value) {
  return std::to_string(value);
}

// Strips spaces from both ends and nothing else, so a tab stays. A field of blanks alone gives an
// empty string, which curveData relies on to tell whether a curve has a title.
std::string trimmedText(std::string_view value) {
  const std::size_t first = value.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = value.find_last_not_of(' ');
  return std::string(value.substr(first, last - first + 1));
}

/// What a pair's category means for a framed building: the limit it is
/// beyond, and the next one it stays within (Bjerrum's limits).
const char* categoryMeaning(DistortionCategory category) {
  switch (category) {
    case DistortionCategory::none:
      return "up to 1/750: no difficulty expected, even for machinery sensitive to settlement";
    case DistortionCategory::machinery:
      return "beyond 1/750, where difficulties with machinery sensitive to settlement are to be "
             "feared, and up to 1/500, the safe limit for buildings where no cracking is "
             "permissible";
    case DistortionCategory::beyondSafeLimit:
      return "beyond 1/500, the safe limit for buildings where no cracking is permissible, and "
             "up to 1/300, above which the first cracks in panel walls are to be expected";
    case DistortionCategory::panelCracking:
      return "beyond 1/300: the first cracks in panel walls are to be expected; up to 1/150, "
             "above which considerable cracking of panel and brick walls and structural damage "
             "are to be feared";
    case DistortionCategory::structural:
      return "beyond 1/150: considerable cracking of panel and brick walls, and structural "
             "damage of general buildings, to be feared";
    case DistortionCategory::undefined:
      // Leaves the switch for the text below, which also serves a value outside the enumeration.
      break;
  }
  return "no finite angular distortion (two points at one place, or a value that is not a number)";
}

// An absent point becomes false, so the template's section for it is skipped. Both the overall
// summary and the rows of the structures use this.
data pointSettlementData(const ProblemData& problem, const std::optional<PointSettlement>& point) {
  if (!point) return data(false);
  data entry;
  entry.set("point", text(point->pointNo));
  entry.set("value", quotedSettlement(point->settlement, unitNamesFor(problem.control.unitSystem)));
  return entry;
}

// Describes a pair for the summary, the pair table and the structure rows alike, so a field
// renamed here changes in all three. The pair holds positions in problem.points; the page shows
// the deck's own point numbers.
data pairData(const ProblemData& problem, const PointPair& pair) {
  data entry;
  entry.set("first", text(problem.points[pair.first].pointNo));
  entry.set("second", text(problem.points[pair.second].pointNo));
  entry.set("distance", reportDecimals(static_cast<float>(pair.distance), 2));
  // The sign tells just which of the two points settles more, so the page prints the size of the
  // difference.
  entry.set("differential", reportDecimals(static_cast<float>(std::fabs(pair.differential)), 3));
  entry.set("quotedDifferential", quotedSettlement(std::fabs(pair.differential),
                                                   unitNamesFor(problem.control.unitSystem)));
  entry.set("ratio", oneInText(pair.beta));
  entry.set("category", categoryName(pair.category));
  entry.set("meaning", categoryMeaning(pair.category));
  return entry;
}

/// A limit as the project file gives it, in its shortest form: "2", "0.75".
std::string limitText(float value) {
  std::array<char, 32> buffer{};
  // Without a precision, to_chars writes the shortest text that reads back as the same float. That
  // is well under 32 characters for any float, so the error code needs no check.
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return std::string(buffer.data(), end);
}

/// A check as the page shows it, with its class for the colour.
data checkData(LimitCheck check) {
  // No limit applies, so there is no mark at all; this differs from "unknown", which says that a
  // limit exists but the check gave neither pass nor fail.
  if (check == LimitCheck::none) return data(false);
  data entry;
  entry.set("check", limitCheckName(check));
  entry.set("text", check == LimitCheck::pass   ? "within"
                    : check == LimitCheck::fail ? "beyond"
                                                : "unknown");
  return entry;
}

/// The project's title block: the fields given, two to a row in the order
/// of the keys, the notes on a row of their own across the block.
data titleBlockData(const ProjectInput* project) {
  // The pointer is tested first, so the page can be built without a project file.
  if (project == nullptr || !project->hasTitleBlock()) return data(false);
  list rows;
  list cells;
  // Moves the cells gathered so far into a row and starts afresh. It does nothing when there are
  // none, so it may be called at any point without leaving an empty row.
  const auto closeRow = [&] {
    if (cells.empty()) return;
    data row;
    row.set("cells", cells);
    // Marks a row of one cell, which is either the notes or a field left without a partner.
    row.set("alone", cells.size() == 1);
    rows.push_back(row);
    cells = list();
  };
  for (std::size_t f = 0; f < kProjectFields; ++f) {
    const auto field = static_cast<ProjectField>(f);
    if (project->field(field).empty()) continue;
    // Closes a half-filled row first, so that the notes do not become its second cell. Three
    // fields followed by notes give rows of 2, 1 and 1 cells.
    if (field == ProjectField::notes) closeRow();
    data cell;
    cell.set("label", projectFieldLabel(field));
    cell.set("value", project->field(field));
    cells.push_back(cell);
    if (cells.size() == 2 || field == ProjectField::notes) closeRow();
  }
  // Keeps the last field when an odd number of them is given and no notes have closed the row.
  closeRow();
  data block;
  block.set("rows", rows);
  return block;
}

/// The limits and how many points and neighbour pairs go beyond each.
data limitsData(const ProjectView& project, const ResultsSummary& summary, const char* unit) {
  // The next line dereferences project.input, so hasLimits() has to be false whenever there is no
  // project file.
  if (!project.hasLimits()) return data(false);
  const ProjectLimits& limits = project.input->limits;
  list rows;
  // Adds one limit's row. One point or pair beyond the limit is enough for "fail"; checks without
  // an answer do not count here and are reported separately below.
  const auto row = [&](const std::string& what, int32_t over, const char* things) {
    data entry;
    entry.set("what", what);
    entry.set("over", text(over));
    entry.set("things", things);
    entry.set("check", over > 0 ? "fail" : "pass");
    rows.push_back(entry);
  };
  if (limits.total) {
    row("Total settlement up to " + limitText(*limits.total) + " " + unit, summary.overTotal,
        "points beyond");
  }
  if (limits.differential) {
    row("Differential settlement between neighbours up to " + limitText(*limits.differential) +
            " " + unit,
        summary.overDifferential, "pairs beyond");
  }
  // The limit is held as the n of 1/n, so a larger number is the stricter limit: 500 allows less
  // distortion than 300.
  if (limits.angular) {
    row("Angular distortion between neighbours up to 1/" + limitText(*limits.angular),
        summary.overAngular, "pairs beyond");
  }
  data entry;
  entry.set("rows", rows);
  // The count of checks that could not be decided, blank when there are none. It is shown apart so
  // that a "pass" above is not read as covering them.
  entry.set("unknown", summary.unknownChecks > 0 ? text(summary.unknownChecks) : std::string());
  entry.set("hasUnknown", summary.unknownChecks > 0);
  return entry;
}

// Builds the summary at the head of the page. The extremes and counts come ready from
// ResultsSummary; the sentences on time are added when there is a history.
data summaryData(const ProblemData& problem, const ResultsSummary& summary,
                 const std::vector<OffCurveSublayer>& offCurve, const TimeSettlement* history) {
  data entry;
  entry.set("largest", pointSettlementData(problem, summary.largestSettlement));
  entry.set("smallest", pointSettlementData(problem, summary.smallestSettlement));
  entry.set("differential", summary.largestDifferential
                                ? pairData(problem, *summary.largestDifferential)
                                : data(false));
  entry.set("beta", summary.largestBeta ? pairData(problem, *summary.largestBeta) : data(false));
  entry.set("warnings", text(static_cast<int32_t>(offCurve.size())));
  entry.set("belowCurve", text(summary.belowCurve));
  entry.set("aboveCurve", text(summary.aboveCurve));
  // Chooses the singular for exactly 1: "1 layer", but "0 layers" and "2 layers".
  auto counted = [](int32_t count, const char* one, const char* many) {
    return text(count) + " " + (count == 1 ? one : many);
  };
  entry.set("counts",
            counted(problem.control.layerCount, "layer", "layers") + ", " +
                counted(problem.sublayerCount, "sublayer", "sublayers") + ", " +
                counted(problem.control.pointCount, "settlement point", "settlement points") +
                ", " + counted(problem.control.areaCount, "loaded area", "loaded areas") + ", " +
                counted(problem.pileFoundation.pileCount, "pile cap", "pile caps") + "; " +
                counted(summary.neighbourPairs, "neighbour pair", "neighbour pairs") + ".");
  // The console's sentences on the settlement with time, each as a row.
  data time(false);
  if (history) {
    const TimeHeadline headline = timeHeadline(problem, *history);
    // Raises the first letter, since the headline texts are written to follow on in a line. Inside
    // this lambda and the next, the parameter hides the text() function.
    auto sentence = [](std::string text) {
      if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
      return text;
    };
    auto row = [&sentence](const std::string& text) {
      // An empty headline gives false instead of an empty row.
      if (text.empty()) return data(false);
      data sentenceRow;
      sentenceRow.set("text", sentence(text));
      return sentenceRow;
    };
    // Replaces the false with an empty object; named fields can be set on an object but not on a
    // boolean.
    time = data();
    time.set("largest", sentence(headline.largest));
    time.set("removal", history->removal.has_value());
    time.set("slowest", row(headline.slowest));
    time.set("surcharge", row(headline.surcharge));
  }
  entry.set("time", time);
  return entry;
}

data nameValue(const char* name, const std::string& value) {
  data row;
  row.set("name", name);
  row.set("value", value);
  return row;
}

list controlRows(const ProblemData& problem) {
  const ProblemControl& control = problem.control;
  list rows;
  // Any system other than 2 is computed in U.S. units, so an unexpected number is shown as entered
  // together with what was made of it.
  const char* system = control.unitSystem == 2   ? " (S.I. absolute system)"
                       : control.unitSystem == 1 ? " (U.S. gravitational system)"
                                                 : " (neither 1 nor 2: computed in U.S. units)";
  rows.push_back(nameValue("Computation units", text(control.unitSystem) + system));
  rows.push_back(nameValue("Soil layers", text(control.layerCount)));
  rows.push_back(nameValue("Soil compressibilities", text(control.curveCount)));
  rows.push_back(nameValue("Settlement points", text(control.pointCount)));
  rows.push_back(nameValue("Loaded areas", text(control.areaCount)));
  rows.push_back(nameValue("Piles", text(problem.pileFoundation.pileCount)));
  rows.push_back(nameValue("Sublayers", text(problem.sublayerCount)));
  return rows;
}

list layerRows(const ProblemData& problem) {
  // A layer's sublayers are the half units its thickness holds, following
  // on below those of the layer above: off the 0.5 grid they drift from the
  // layer's own depths, and the count says so where a depth would not.
  const std::vector<int32_t> layerOf = sublayerLayers(problem);
  list rows;
  for (int32_t l = 1; l <= problem.control.layerCount; ++l) {
    const SoilLayer& layer = problem.layers[l];
    // The boundary at l - 1 is the bottom of the layer above; element 0 is the top of the first
    // layer.
    const float top = problem.layerBoundaryDepth[l - 1];
    // Sublayers are counted from 1, so the search skips element 0, which belongs to none. The
    // vector must therefore hold at least that one element.
    const auto count = static_cast<int32_t>(std::count(layerOf.begin() + 1, layerOf.end(), l));
    data row;
    row.set("number", text(layer.number));
    row.set("top", reportDecimals(top, 2));
    row.set("bottom", reportDecimals(layer.bottomDepth, 2));
    row.set("unitWeight", reportDecimals(layer.unitWeight, 2));
    // curveIndex is a position in problem.curves; the page shows the number the deck gives that
    // curve.
    row.set("curve", text(problem.curves[layer.curveIndex].number));
    row.set("factor", reportDecimals(layer.thicknessFactor, 2));
    row.set("sublayers", text(count));
    rows.push_back(row);
  }
  return rows;
}

list curveData(const ProblemData& problem) {
  list curves;
  for (int32_t c = 1; c <= problem.control.curveCount; ++c) {
    const CompressibilityCurve& curve = problem.curves[c];
    data entry;
    entry.set("number", text(curve.number));
    const std::string title = trimmedText(curve.title.view());
    entry.set("title", title);
    entry.set("hasTitle", !title.empty());
    // Two points are the fewest that make a curve of strain against pressure. With fewer the soil
    // is described by its slope, and the other branch is taken.
    entry.set("pointCurve", curve.pointCount >= 2);
    if (curve.pointCount >= 2) {
      list rows;
      for (int32_t k = 1; k <= curve.pointCount; ++k) {
        data row;
        // The scale of 2 prints the strain in percent: a stored 0.0125 appears as "1.250".
        row.set("strain", reportDecimals(curve.strain[k], 3, 2));
        row.set("pressure", reportDecimals(curve.pressure[k], 3));
        rows.push_back(row);
      }
      entry.set("points", rows);
      entry.set("slope", false);
    } else {
      // As entered, in percent: positive per log cycle of pressure,
      // negative per unit of pressure.
      const float slope = static_cast<float>(static_cast<double>(curve.slope) * 100.0);
      data slopeEntry;
      slopeEntry.set("value", reportDecimals(slope >= 0.0f ? slope : -slope, 3));
      slopeEntry.set("logarithmic", slope >= 0.0f);
      // Must be set even though there are no points: mustache looks a missing name up in the
      // enclosing data, where the page has its own "points", the settlement points.
      entry.set("points", false);
      entry.set("slope", slopeEntry);
    }
    curves.push_back(entry);
  }
  return curves;
}

list pointRows(const ProblemData& problem, const ProjectView& project) {
  // Stands in when there is no project file, so that the checks below need no special case. It is
  // a named object because limits refers to it for the whole loop.
  const ProjectLimits noLimits;
  const ProjectLimits& limits = project.input != nullptr ? project.input->limits : noLimits;
  list rows;
  for (int32_t p = 1; p <= problem.control.pointCount; ++p) {
    const SettlementPoint& point = problem.points[p];
    data row;
    row.set("no", text(point.pointNo));
    row.set("x", reportDecimals(point.x, 2));
    row.set("y", reportDecimals(point.y, 2));
    row.set("firstLayer", text(point.firstLayer));
    row.set("total", reportDecimals(problem.totalSettlement[p], 3));
    // Built from the position, not from the point number, so that it stays unique if a deck
    // repeats a number. sublayerTables builds the same text, and the two have to agree.
    row.set("anchor", "point-" + text(p));
    // Indexed by the point's position, like the deck's arrays. A negative value means that the
    // point belongs to no structure, and its cell is left blank.
    const int32_t structure = project.structureOf[static_cast<std::size_t>(p)];
    row.set("structure", structure >= 0 ? project.structureName(structure) : std::string());
    row.set("limit", checkData(totalCheck(limits, problem.totalSettlement[p])));
    rows.push_back(row);
  }
  return rows;
}

/// A table for each point: its final primary settlement, t50 and t90,
/// with a surcharge what its removal leaves and when it could have come
/// off, then its settlement at the end of construction and at each listed
/// time, with the secondary part where the point creeps.
data timeTables(const ProblemData& problem, const TimeSettlement* history) {
  if (history == nullptr) return data(false);
  // A missing time is a result in itself, the state in question is not reached, so it prints as
  // "none".
  auto time = [](const std::optional<float>& value) {
    return value ? significantTime(*value) : std::string("none");
  };
  const bool removal = history->removal.has_value();
  const float end = history->constructionEnd;
  // The first three, as many as stand abreast on A4 or Letter, print with
  // the heading; the rest follow.
  constexpr std::size_t kAbreast = 3;
  list lead;
  list rest;
  for (std::size_t p = 0; p < history->points.size(); ++p) {
    const PointHistory& point = history->points[p];
    // The point creeps if any secondary settlement differs from zero, at the end of construction
    // or at a listed time. This decides the columns for the whole table, so it must be known
    // before the first row is made.
    bool creeps = point.secondaryAtConstructionEnd != 0.0f;
    for (const float secondary : point.secondary) creeps = creeps || secondary != 0.0f;
    list rows;
    // Adds one line of the table. The secondary part is false where the point does not creep,
    // which leaves its cell out and keeps the row as wide as the heading.
    auto row = [&rows, creeps](float at, float settlement, float secondary, bool construction) {
      data entry;
      entry.set("time", significantTime(at));
      entry.set("settlement", reportDecimals(settlement, 3));
      data part(false);
      if (creeps) {
        part = data();
        part.set("value", reportDecimals(secondary, 3));
      }
      entry.set("secondary", part);
      entry.set("construction", construction);
      rows.push_back(entry);
    };
    // The end of construction among the listed times, once.
    bool endPlaced = !(end > 0.0f);
    for (std::size_t k = 0; k < history->times.size(); ++k) {
      const float at = history->times[k];
      if (!endPlaced && end <= at) {
        // The end falls strictly between two listed times, or before the first, and gets a row of
        // its own ahead of the current one.
        if (end < at) row(end, point.atConstructionEnd, point.secondaryAtConstructionEnd, true);
        endPlaced = true;
        // The end coincides with a listed time: that row is marked as construction, and continue
        // keeps it from being added a second time.
        if (end == at) {
          row(at, point.settlement[k], point.secondary[k], true);
          continue;
        }
      }
      row(at, point.settlement[k], point.secondary[k], false);
    }
    // The end of construction is later than every listed time.
    if (!endPlaced) row(end, point.atConstructionEnd, point.secondaryAtConstructionEnd, true);

    data table;
    // history->points counts from 0 and problem.points from 1.
    table.set("no", text(problem.points[static_cast<int32_t>(p) + 1].pointNo));
    // Widths of the heading cells in columns; they have to match the cells that row() produces
    // with and without creep.
    table.set("span", creeps ? "2" : "1");
    table.set("columns", creeps ? "3" : "2");
    table.set("creeps", creeps);
    table.set("finalPrimary", reportDecimals(point.finalPrimary, 3));
    table.set("t50", time(point.t50));
    table.set("t90", time(point.t90));
    if (removal) {
      table.set("atRemoval", reportDecimals(point.atRemoval, 3));
      table.set("residual", reportDecimals(point.residualAfterRemoval, 3));
      // "-" says that the surcharge does not count at this point; "none" says that it counts but
      // no time of readiness was found.
      table.set("ready", point.surchargeCounts ? time(point.removalReady) : std::string("-"));
    }
    table.set("rows", rows);
    (p < kAbreast ? lead : rest).push_back(table);
  }
  data entry;
  entry.set("removal", removal);
  if (removal) entry.set("removalTime", significantTime(*history->removal));
  // With no construction period this is false instead of a time of 0, so that the template can
  // leave the remark out.
  entry.set("construction", end > 0.0f ? data(significantTime(end)) : data(false));
  entry.set("lead", lead);
  entry.set("rest", rest);
  // The drain installations, each with the points it acts on.
  list drains;
  const UnitNames units = unitNamesFor(problem.control.unitSystem);
  for (std::size_t d = 0; d < history->drains.size(); ++d) {
    const DrainSummary& drain = history->drains[d];
    std::string points;
    std::size_t count = 0;
    for (std::size_t p = 0; p < history->points.size(); ++p) {
      // A point holds the number of its installation counted from 1, so drains[0] matches the
      // points that hold 1. As the field holds one number, a point is listed under one
      // installation at most.
      if (history->points[p].drains != static_cast<int32_t>(d + 1)) continue;
      points +=
          (count++ > 0 ? ", " : "") + text(problem.points[static_cast<int32_t>(p + 1)].pointNo);
    }
    data item;
    item.set("name", drain.name);
    // The whole description is one sentence put together here. Its ending depends on the count: no
    // point, "Under point 4." or "Under points 4, 7.".
    item.set(
        "text",
        significantTime(drain.spacing) + " " + units.length + " apart (unit cell " +
            significantTime(static_cast<float>(drain.unitCell)) + " " + units.length + ", drain " +
            significantTime(static_cast<float>(drain.diameter)) + " " + units.length +
            ") down to " + significantTime(drain.bottom) + " " + units.length + ", draining " +
            (drain.bothEndsDrain ? "at both ends" : "at the top") + "; Hansbo's drain factor " +
            significantTime(static_cast<float>(drain.drainFactor)) + " without well resistance. " +
            (count == 0
                 ? std::string("Under no settlement point.")
                 : std::string(count == 1 ? "Under point " : "Under points ") + points + "."));
    drains.push_back(item);
  }
  entry.set("drains", drains);
  // A separate flag, because a section over the list itself repeats for every item and could not
  // print a heading once.
  entry.set("hasDrains", !history->drains.empty());
  return entry;
}

// Codes other than 1 and 2 read "other"; areaRows prints the code in front, so the number entered
// stays visible.
const char* shapeName(int32_t shape) {
  return shape == 1 ? "rectangle" : shape == 2 ? "circle" : "other";
}

list areaRows(const ProblemData& problem) {
  list rows;
  for (int32_t m = 1; m <= problem.control.areaCount; ++m) {
    const LoadedArea& area = problem.areas[m];
    data row;
    row.set("id", trimmedText(area.id.view()));
    row.set("shape", text(area.shape) + " " + shapeName(area.shape));
    row.set("x", reportDecimals(area.centerX, 2));
    row.set("y", reportDecimals(area.centerY, 2));
    row.set("xlen", reportDecimals(area.xlen, 2));
    row.set("ylen", reportDecimals(area.ylen, 2));
    row.set("slope", reportDecimals(area.slope, 3));
    row.set("loading", reportDecimals(area.loading, 3));
    row.set("elevation", reportDecimals(area.elevation, 2));
    rows.push_back(row);
  }
  return rows;
}

const char* pileKindNote(int32_t kind) {
  if (kind == 1) {
    return "friction piles, the fictitious footing at the top of the friction zone (the depth "
           "without friction)";
  }
  if (kind == 2) {
    return "friction piles, the fictitious footing two thirds of the way down the friction zone "
           "(its lower third point), rounded down to the 0.5 grid";
  }
  if (kind == 3) {
    return "end-bearing piles, the fictitious footing at the pile tip (the pile length), taken "
           "as the top of the firm stratum";
  }
  return "not 1, 2 or 3: computed as end-bearing piles (kind 3), the fictitious footing at the "
         "pile tip (the pile length), taken as the top of the firm stratum";
}

data pileData(const ProblemData& problem) {
  const int32_t piles = problem.pileFoundation.pileCount;
  // No piles: false removes the whole section, its note on the pile kind included.
  if (piles <= 0) return data(false);
  data entry;
  entry.set("kind", text(problem.pileFoundation.pileKind));
  entry.set("note", pileKindNote(problem.pileFoundation.pileKind));
  list rows;
  for (int32_t k = 1; k <= piles; ++k) {
    // The pile caps follow the loaded areas in the same array. With 4 loaded areas the first cap
    // is problem.areas[5].
    const LoadedArea& pile = problem.areas[problem.control.areaCount + k];
    data row;
    row.set("no", text(k));
    row.set("x", reportDecimals(pile.centerX, 2));
    row.set("y", reportDecimals(pile.centerY, 2));
    row.set("xlen", reportDecimals(pile.xlen, 2));
    row.set("ylen", reportDecimals(pile.ylen, 2));
    row.set("cap", reportDecimals(pile.elevation, 2));
    row.set("noFriction", reportDecimals(pile.noFrictionDepth, 2));
    row.set("length", reportDecimals(pile.pileLength, 2));
    row.set("load", reportDecimals(pile.loading, 2));
    rows.push_back(row);
  }
  entry.set("rows", rows);
  return entry;
}

/// The stress increase and settlement of every sublayer below every point,
/// the points across as in the report, a few to a table so that a table
/// fits the width of the paper; the sublayer's own values once per row.
list sublayerTables(const ProblemData& problem) {
  constexpr int32_t kMostPointsAcross = 6;
  // Rows that print on one page of A4 or Letter under the heading: a table
  // that short is kept whole, a longer one runs on over pages.
  constexpr int32_t kRowsOnAPage = 48;
  const bool whole = problem.sublayerCount <= kRowsOnAPage;
  const int32_t points = problem.control.pointCount;
  list tables;
  // Needed before the divisions below: without points count would be 0, and across would divide by
  // it.
  if (points <= 0) return tables;
  // As many to a table as the widest takes, spread evenly over the tables.
  const int32_t count = (points + kMostPointsAcross - 1) / kMostPointsAcross;
  const int32_t across = (points + count - 1) / count;
  for (int32_t first = 1; first <= points; first += across) {
    // The last table may hold fewer points than the others.
    const int32_t last = std::min(points, first + across - 1);
    list heads;
    for (int32_t p = first; p <= last; ++p) {
      data head;
      head.set("no", text(problem.points[p].pointNo));
      // The same text as the anchor in pointRows, built from the position, so that the two tables
      // can refer to each other.
      head.set("anchor", "point-" + text(p));
      head.set("total", reportDecimals(problem.totalSettlement[p], 3));
      heads.push_back(head);
    }
    list rows;
    for (int32_t j = 1; j <= problem.sublayerCount; ++j) {
      const Sublayer& sub = problem.sublayers[j];
      list cells;
      for (int32_t p = first; p <= last; ++p) {
        // Above the first sublayer counted at the point, nothing is.
        const bool counted = j >= problem.points[p].startSublayer;
        data cell;
        cell.set("stress", counted ? reportDecimals(problem.averageStress[p][j], 3) : "\u2013");
        cell.set("settlement",
                 counted ? reportDecimals(problem.sublayerSettlement[p][j], 3) : "\u2013");
        cells.push_back(cell);
      }
      data row;
      row.set("number", text(sub.number));
      row.set("depth", reportDecimals(sub.centerDepth, 2));
      row.set("overburden", reportDecimals(sub.overburdenPressure, 3));
      row.set("strain", reportDecimals(sub.initialStrain, 3, 2));
      row.set("cells", cells);
      rows.push_back(row);
    }
    data table;
    // True for the first table alone, so that the template can treat the start of the section
    // differently.
    table.set("first", first == 1);
    table.set("whole", whole);
    table.set("points", heads);
    table.set("rows", rows);
    tables.push_back(table);
  }
  return tables;
}

list warningRows(const ProblemData& problem, const std::vector<OffCurveSublayer>& offCurve) {
  list rows;
  for (const OffCurveSublayer& warning : offCurve) {
    // Any side other than belowCurve is worded as above the curve.
    const bool below = warning.side == CurveSide::belowCurve;
    data row;
    row.set("side", curveSideName(warning.side));
    // The warning holds positions in the deck's arrays; the point, sublayer and curve are all
    // shown by the deck's own numbers.
    row.set("point", text(problem.points[warning.point].pointNo));
    row.set("sublayer", text(problem.sublayers[warning.sublayer].number));
    row.set("depth", reportDecimals(problem.sublayers[warning.sublayer].centerDepth, 2));
    row.set("curve", text(problem.curves[warning.curve].number));
    row.set("meaning",
            below ? "the final pressure is below the curve's first point: the strain is held at "
                    "that point's, so the settlement may be underestimated; add pressure data"
                  : "the final pressure is above the curve's last point: the last segment is "
                    "extended beyond the data");
    rows.push_back(row);
  }
  return rows;
}

/// Neighbour pairs, the worst first; pairs without a finite β last, in
/// pair order, so that nothing unknown hides among the known.
list pairRows(const ProblemData& problem, const ProjectView& project) {
  // Copies the neighbour pairs, since the project view is const and its pair order is used
  // elsewhere.
  std::vector<StructurePair> pairs;
  for (const StructurePair& listed : project.pairs) {
    if (listed.neighbours) pairs.push_back(listed);
  }
  // Pairs with 1/400, undefined and 1/200 come out as 1/200, 1/400, undefined. Comparing the
  // category first keeps values that are not numbers out of the comparison, which would otherwise
  // not be a valid ordering; the stable sort keeps equal pairs in their first order.
  std::stable_sort(pairs.begin(), pairs.end(), [](const StructurePair& x, const StructurePair& y) {
    const PointPair& a = x.pair;
    const PointPair& b = y.pair;
    const bool aKnown = a.category != DistortionCategory::undefined;
    const bool bKnown = b.category != DistortionCategory::undefined;
    if (aKnown != bKnown) return aKnown;
    // At this point both are known or neither is, so testing one is enough before both values are
    // dereferenced. A pair of any category but undefined must therefore hold a beta.
    return aKnown && *a.beta > *b.beta;
  });
  const ProjectLimits noLimits;
  const ProjectLimits& limits = project.input != nullptr ? project.input->limits : noLimits;
  list rows;
  for (const StructurePair& listed : pairs) {
    // Starts from the common description of a pair and adds what this table alone shows: the
    // structure and the two checks.
    data row = pairData(problem, listed.pair);
    row.set("structure", project.structureName(listed.structure));
    row.set("differentialLimit", checkData(differentialCheck(limits, listed.pair)));
    row.set("angularLimit", checkData(angularCheck(limits, listed.pair)));
    rows.push_back(row);
  }
  return rows;
}

/// Each structure's points and its worst neighbour pairs.
list structureRows(const ProblemData& problem, const std::vector<OffCurveSublayer>& offCurve,
                   const ProjectView& project) {
  list rows;
  // Without named structures the list stays empty, and the summary of the whole deck already says
  // everything.
  if (!project.namesStructures()) return rows;
  for (std::size_t s = 0; s < project.structures.size(); ++s) {
    const Structure& structure = project.structures[s];
    // The summary is worked out anew for this structure, so its extremes and its count of pairs
    // are its own and not the deck's.
    const ResultsSummary summary =
        resultsSummary(problem, offCurve, project, static_cast<int32_t>(s));
    std::string points;
    for (const int32_t p : structure.positions) {
      points += (points.empty() ? "" : ", ") + text(problem.points[p].pointNo);
    }
    data row;
    row.set("name", structure.name);
    row.set("points", points);
    row.set("largest", pointSettlementData(problem, summary.largestSettlement));
    row.set("differential", summary.largestDifferential
                                ? pairData(problem, *summary.largestDifferential)
                                : data(false));
    row.set("beta", summary.largestBeta ? pairData(problem, *summary.largestBeta) : data(false));
    row.set("neighbourPairs", text(summary.neighbourPairs));
    rows.push_back(row);
  }
  return rows;
}

/// The pictures as the page places them: the plan on the first page
/// under the summary, the profiles two abreast, the time picture after
/// them; numbered in that order.
struct PageFigures {
  // Both single pictures start as false, so a page whose sources lack one leaves its place out.
  data plan{false};
  list profiles;
  data time{false};
};

PageFigures figureData(const ProblemData& problem, const HtmlPageSources& sources,
                       const ProjectView& project) {
  const UnitNames units = unitNamesFor(problem.control.unitSystem);
  PageFigures figures;
  // Numbers follow the order of sources.pictures. The list must hold the plan, then the profiles,
  // then the time picture for the figures to read 1, 2, 3 down the page.
  int number = 0;
  for (const DrawnPicture& picture : sources.pictures) {
    ++number;
    std::string caption;
    std::string alt;
    // A picture is told apart by what it carries: a position above 0 is a point's profile, a base
    // name ending in "-time" is the time picture, and whatever remains is taken as the plan. The
    // same tests are repeated below to place the entry, so both chains have to change together.
    if (picture.position > 0) {
      const std::string point = text(problem.points[picture.position].pointNo);
      caption = "Profile of point " + point +
                ": average stress increase, overburden and final pressure, and settlement "
                "accumulated from the bottom, against depth.";
      alt = "Depth profile of settlement point " + point + " (total " +
            quotedSettlement(problem.totalSettlement[picture.position], units) + " " +
            units.settlement + ")";
    } else if (picture.base.size() >= 5 && picture.base.ends_with("-time")) {
      caption = "Settlement of every point against time (" + std::string(units.time) + ").";
      alt = "Settlement of each settlement point against time";
    } else {
      caption =
          "Plan: loaded areas, pile footings and settlement points with contours of total "
          "settlement (" +
          std::string(units.settlement) + "); lines join neighbouring points" +
          (project.namesStructures() ? std::string(" within each structure") : std::string()) +
          " in the colour of their angular distortion" +
          (project.input != nullptr && project.input->limits.total
               ? "; points settling beyond the total limit are ringed."
               : ".");
      alt = "Plan of the loads and settlement points with settlement contours";
    }
    const std::string id = "f" + std::to_string(number);
    data entry;
    entry.set("id", id);
    entry.set("number", std::to_string(number));
    entry.set("caption", caption);
    // All the pictures end up in one HTML document, where ids must be unique, so each passes a
    // prefix of its own, such as "f2-" for the second.
    entry.set("svg", embeddedSvg(picture.svg, id + "-", alt));
    if (picture.position > 0) {
      figures.profiles.push_back(entry);
    } else if (picture.base.size() >= 5 && picture.base.ends_with("-time")) {
      figures.time = std::move(entry);
    } else {
      // There is one place for the plan; a later picture that is neither profile nor time picture
      // would replace it.
      figures.plan = std::move(entry);
    }
  }
  return figures;
}

}  // namespace

// Fills a template with values. The engine reports errors through its state and does not throw, so
// the state is tested after parsing and again after rendering; either error becomes a
// std::logic_error instead of a damaged page.
std::string renderTemplate(const std::string& source, const kainjow::mustache::data& values) {
  kainjow::mustache::mustache engine(source);
  if (!engine.is_valid()) throw std::logic_error("HTML template: " + engine.error_message());
  std::string page = engine.render(values);
  if (!engine.is_valid()) throw std::logic_error("HTML template: " + engine.error_message());
  return page;
}

// Gathers everything the template reads into one tree. The names set here are its contract with
// the template: a name changed on one side alone makes mustache print nothing there, without an
// error.
data htmlPageData(const ProblemData& problem, const HtmlPageSources& sources) {
  const UnitNames units = unitNamesFor(problem.control.unitSystem);
  const std::vector<OffCurveSublayer> offCurve = offCurveSublayers(problem);
  // Holds the view made here when the caller supplies none. It is declared ahead of project, which
  // refers either to it or to the caller's view without a copy, so it has to live as long as that
  // reference.
  std::optional<ProjectView> deckView;
  const ProjectView& project =
      sources.project ? *sources.project : deckView.emplace(projectView(problem, nullptr));
  const ProjectInput* projectFile = project.input;
  const ResultsSummary summary = resultsSummary(problem, offCurve, project);

  data page;
  page.set("titleBlock", titleBlockData(projectFile));
  page.set("title1", trimmedText(problem.control.title[0].view()));
  page.set("title2", trimmedText(problem.control.title[1].view()));
  // Shows the file name alone, without the directories given on the command line.
  page.set("deckFile", std::filesystem::path(sources.deckName).filename().string());
  page.set("version", sources.version);
  // Follows the rule of controlRows: whatever is not 2 was computed in U.S. units.
  page.set("unitSystem", problem.control.unitSystem == 2 ? "S.I." : "U.S.");
  data unitNames;
  unitNames.set("length", units.length);
  unitNames.set("pressure", units.pressure);
  unitNames.set("force", units.force);
  unitNames.set("unitWeight", unitText(units.unitWeight));
  // An S.I. deck's unit weight is held, and printed, as the mass density it
  // converts to.
  unitNames.set("unitWeightName", problem.control.unitSystem == 2 ? "Density" : "Unit weight");
  unitNames.set("settlement", units.settlement);
  unitNames.set("time", units.time);
  page.set("units", unitNames);
  // sources.history may be null; here and in timeTables that turns the parts on time into false.
  page.set("summary", summaryData(problem, summary, offCurve, sources.history));
  page.set("control", controlRows(problem));
  page.set("layers", layerRows(problem));
  page.set("curves", curveData(problem));
  page.set("points", pointRows(problem, project));
  page.set("structures", structureRows(problem, offCurve, project));
  page.set("named", project.namesStructures());
  // The limits and the structures follow the plan, which keeps the first page.
  page.set("projectChecks", project.namesStructures() ||
                                (project.input != nullptr && (project.input->limits.total ||
                                                              project.input->limits.differential ||
                                                              project.input->limits.angular)));
  page.set("limits", limitsData(project, summary, units.settlement));
  // Flags for the whole page, so that a column's heading appears once if its limit is set; the
  // marks in the cells come from checkData row by row.
  page.set("totalLimit", project.input != nullptr && project.input->limits.total.has_value());
  page.set("hasDifferentialLimit",
           project.input != nullptr && project.input->limits.differential.has_value());
  page.set("hasAngularLimit",
           project.input != nullptr && project.input->limits.angular.has_value());
  const list areas = areaRows(problem);
  // As with the drains, a flag beside the list lets the heading and table frame appear once, and
  // not at all for an empty list.
  page.set("hasAreas", !areas.empty());
  page.set("areas", areas);
  page.set("piles", pileData(problem));
  page.set("sublayerTables", sublayerTables(problem));
  page.set("time", timeTables(problem, sources.history));
  const PageFigures figures = figureData(problem, sources, project);
  page.set("plan", figures.plan);
  page.set("profiles", figures.profiles);
  page.set("hasProfiles", !figures.profiles.empty());
  page.set("timeFigure", figures.time);
  const list warnings = warningRows(problem, offCurve);
  page.set("hasWarnings", !warnings.empty());
  page.set("warnings", warnings);
  const list pairs = pairRows(problem, project);
  page.set("hasPairs", !pairs.empty());
  page.set("pairs", pairs);
  // The project's rules only on a page that has its parts.
  page.set("style", projectFile != nullptr ? pageStyle() + titleBlockStyle() : pageStyle());
  return page;
}

// Gives other code the same title block data as the page, since titleBlockData is local to this
// file.
data projectTitleBlock(const ProjectInput* project) {
  return titleBlockData(project);
}

// The text is passed through validHtmlText after rendering, so that it covers the deck's own texts
// and the embedded pictures as well as the template.
std::string htmlPage(const ProblemData& problem, const HtmlPageSources& sources) {
  return validHtmlText(renderTemplate(pageTemplate(), htmlPageData(problem, sources)));
}

// The page is complete in memory before writeExportFile is called, so a template error is thrown
// before any writing starts.
void writeHtmlPage(const std::filesystem::path& file, const ProblemData& problem,
                   const HtmlPageSources& sources) {
  writeExportFile(file, htmlPage(problem, sources));
}

}  // namespace fsa
