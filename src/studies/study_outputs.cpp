/*
 * Turns a finished study into text: a CSV with one row per sample, a JSON document of the
 * statistics and a CSV of the same statistics as tables. Each text is composed whole in memory by
 * a function that touches no disk, and a thin writer then passes it to writeExportFile. The
 * helpers in the unnamed namespace build column headings and the members of the JSON document.
 * Units come from the deck's unit system through studyItemUnit and unitNamesFor, so headings and
 * values follow what the engineer entered. Headings and rows are written by separate loops, and a
 * change to the order or number of columns has to be made in both.
 */
#include "studies/study_outputs.hpp"

#include <cmath>
#include <string_view>
#include <utility>

#include "exports/csv_field.hpp"
#include "exports/export_file.hpp"
#include "exports/export_units.hpp"
#include "exports/json_values.hpp"
#include "model/unit_system.hpp"
#include "settlement/angular_distortion.hpp"
#include "studies/study_deck.hpp"
#include "studies/study_file.hpp"

namespace fsa {

namespace {

/// The document's version; it changes when a member changes its meaning or
/// goes away, not when one is added.
constexpr int kFormatVersion = 1;

// The JSON looks a share up by the category's own value, but the summary table prints
// categoryShare from its first element to its last below headings taken from this list. The list
// therefore has to hold every category in the order of the enum's values, or shares would stand
// under the wrong heading.
constexpr DistortionCategory kCategories[] = {DistortionCategory::none,
                                              DistortionCategory::machinery,
                                              DistortionCategory::beyondSafeLimit,
                                              DistortionCategory::panelCracking,
                                              DistortionCategory::structural,
                                              DistortionCategory::undefined};

/// The S.I. deck enters unit weights in kN/m**3 and holds them as mass
/// densities; a study varies the value as entered.
constexpr const char* kEnteredUnitWeightSI = "kN/m**3";

std::string withUnit(std::string_view column, std::string_view unit) {
  std::string text(column);
  text += " (";
  text += unit;
  text += ')';
  return text;
}

// `position` counts from 1 and indexes base.points directly, while pointNo is the number the deck
// gives that point. Both go into the heading because they can differ: position 1 may be point 101.
std::string pointColumn(const ProblemData& base, int32_t position, const char* unit) {
  return "position " + std::to_string(position) + " point " +
         std::to_string(base.points[position].pointNo) + " (" + unit + ")";
}

// Checks run from the most specific to the least: a settlement that is not finite, then a normal
// end, then the recorded reason, and last a generic word for an end recorded without one. `ends`
// and `endTexts` are read at sample - 1, so the results must begin at sample 1.
std::string endText(const StudyResults& results, std::uint64_t sample) {
  const SampleEnd end = results.ends[sample - 1];
  // Its deck runs to a normal end too, but the statistics leave it out.
  if (sampleNotFinite(results, sample)) return "normal; settlement not finite";
  if (end == SampleEnd::normal) return "normal";
  const std::string& why = results.endTexts[sample - 1];
  if (!why.empty()) return why;
  return end == SampleEnd::dataCondition ? "data condition" : "refused";
}

/// The row's fields after the first, each after a comma.
void appendFields(std::string& row, const std::vector<std::string>& fields) {
  // Fields are joined as they are, without quoting, so a caller may pass only text that holds no
  // comma, quote or line end. The callers here pass numbers.
  for (const std::string& field : fields) {
    row += ',';
    row += field;
  }
}

// The limit goes through floatText so that the heading shows it as the study file would: a limit
// of 0.5 with inches gives "P(> 0.5 in)".
std::string limitColumn(float limit, const char* unit) {
  return "P(> " + floatText(limit) + " " + unit + ")";
}

// Describes one variable as the study defined it, not as it was sampled. Which members appear
// depends on the method and the distribution, so a reader has to test for a member before using
// it.
FloatJson variableMember(const StudyInput& study, const StudyVariable& variable,
                         int32_t unitSystem) {
  FloatJson entry = {{"item", variable.item}, {"unit", studyItemUnit(variable, unitSystem)}};
  // The member is present only for a variable whose values are put on a grid. The step is narrowed
  // to float so that it prints as a short decimal like the other inputs.
  if (const double step = studyRoundingStep(variable); step > 0.0) {
    entry["roundedTo"] = floatValue(static_cast<float>(step));
  }
  // A sweep takes its values from a list, so the entry ends here with that list and carries no
  // distribution or parameters.
  if (study.method == SamplingMethod::sweep) {
    FloatJson values = FloatJson::array();
    for (const float value : variable.values) values.push_back(floatValue(value));
    entry["values"] = std::move(values);
    return entry;
  }
  entry["distribution"] = studyDistributionName(variable.distribution);
  switch (variable.distribution) {
    case Distribution::normal:
    case Distribution::lognormal:
      entry["mean"] = floatValue(variable.mean);
      entry["sd"] = floatValue(variable.sd);
      // For these two distributions the bounds are optional cuts, and an absent member means that
      // side is open. Writing an unset bound would show a limit the study never had. The uniform
      // and triangular cases need their bounds and write them unconditionally.
      if (variable.hasMin) entry["min"] = floatValue(variable.min);
      if (variable.hasMax) entry["max"] = floatValue(variable.max);
      break;
    case Distribution::uniform:
      entry["min"] = floatValue(variable.min);
      entry["max"] = floatValue(variable.max);
      break;
    case Distribution::triangular:
      entry["min"] = floatValue(variable.min);
      entry["mode"] = floatValue(variable.mode);
      entry["max"] = floatValue(variable.max);
      break;
  }
  return entry;
}

FloatJson unitsMember(int32_t unitSystem) {
  const UnitNames names = unitNamesFor(unitSystem);
  // The unit weight is the one name not always taken from the unit table: in S.I. the deck holds a
  // mass density, and the table's name would not fit the value as entered.
  return {{"system", unitSystem},
          {"name", names.system},
          {"length", names.length},
          {"pressure", names.pressure},
          {"force", names.force},
          {"unitWeight", unitSystem == kUnitSystemSI ? kEnteredUnitWeightSI : names.unitWeight},
          {"settlement", names.settlement}};
}

// Takes the points in the order the statistics hold them. The exceedance array has no limits
// beside its shares; a share is matched to its limit by its place in the document's "limits"
// array, so the two must keep the same order.
DoubleJson pointsMember(const StudyStatistics& statistics) {
  DoubleJson points = DoubleJson::array();
  for (const PointStatistics& point : statistics.points) {
    DoubleJson exceedance = DoubleJson::array();
    for (const double share : point.exceedance) exceedance.push_back(doubleValue(share));
    points.push_back({{"position", point.position},
                      {"pointNo", point.pointNo},
                      {"mean", doubleValue(point.mean)},
                      {"sd", doubleValue(point.sd)},
                      {"p5", doubleValue(point.p5)},
                      {"p50", doubleValue(point.p50)},
                      {"p95", doubleValue(point.p95)},
                      {"min", doubleValue(point.min)},
                      {"max", doubleValue(point.max)},
                      {"exceedance", std::move(exceedance)}});
  }
  return points;
}

// The pair's `first` and `second` are positions counted from 1 and index base.points as they
// stand. Shares are keyed by category name, so here, unlike in the summary table, a reader does
// not depend on their order.
DoubleJson pairsMember(const ProblemData& base, const StudyStatistics& statistics) {
  DoubleJson pairs = DoubleJson::array();
  for (const PairStatistics& pair : statistics.pairs) {
    DoubleJson shares = DoubleJson::object();
    for (const DistortionCategory category : kCategories) {
      shares[categoryName(category)] =
          doubleValue(pair.categoryShare[static_cast<std::size_t>(category)]);
    }
    pairs.push_back({{"first", pair.first},
                     {"second", pair.second},
                     {"firstPointNo", base.points[pair.first].pointNo},
                     {"secondPointNo", base.points[pair.second].pointNo},
                     {"distance", doubleValue(pair.distance)},
                     {"shares", std::move(shares)}});
  }
  return pairs;
}

// One entry per variable, each with one coefficient per point in the order of the "points" member.
// The summary table holds the same numbers the other way round, with a row per point and a column
// per variable.
DoubleJson correlationsMember(const StudyInput& study, const StudyStatistics& statistics) {
  DoubleJson correlations = DoubleJson::array();
  // Without this return a study with no usable sample would list every variable with an empty
  // array, where the document promises an empty "correlations" array.
  if (statistics.points.empty()) return correlations;
  for (std::size_t v = 0; v < study.variables.size(); ++v) {
    DoubleJson spearman = DoubleJson::array();
    for (const PointStatistics& point : statistics.points) {
      // A coefficient can be missing in two ways: the point's list is shorter than the variables,
      // or the entry holds no value. Both become null, which keeps the later points in their
      // places; leaving the entry out would shift them.
      const std::optional<double> r = v < point.spearman.size() ? point.spearman[v] : std::nullopt;
      spearman.push_back(r ? doubleValue(*r) : DoubleJson(nullptr));
    }
    // Variables are numbered from 1, so the variable at index 0 is written as 1.
    correlations.push_back({{"variable", static_cast<int32_t>(v + 1)},
                            {"item", study.variables[v].item},
                            {"spearman", std::move(spearman)}});
  }
  return correlations;
}

/// A time quantity's name in the files: "t50", "t90", "settlementAt",
/// "removalTime".
const char* timeQuantityKey(const TimeQuantity& quantity) {
  switch (quantity.kind) {
    case TimeQuantityKind::t50:
      return "t50";
    case TimeQuantityKind::t90:
      return "t90";
    case TimeQuantityKind::settlementAt:
      return "settlementAt";
    case TimeQuantityKind::removalTime:
      return "removalTime";
  }
  return "";
}

/// Its column name with its unit: "t90 (days)", "settlement at 30 days (in)".
std::string timeQuantityColumn(const TimeQuantity& quantity, const UnitNames& units) {
  // Only settlementAt is a length; the other kinds are times. That one heading carries two units:
  // the time it was read at inside the name, and the settlement's own unit in the brackets.
  switch (quantity.kind) {
    case TimeQuantityKind::t50:
      return withUnit("t50", units.time);
    case TimeQuantityKind::t90:
      return withUnit("t90", units.time);
    case TimeQuantityKind::settlementAt:
      return withUnit("settlement at " + floatText(quantity.at) + " " + units.time,
                      units.settlement);
    case TimeQuantityKind::removalTime:
      return withUnit("removal time", units.time);
  }
  return "";
}

// Builds the "time" member from the quantities' definitions and the statistics of each point. The
// times are floats in a document of doubles: widened directly, 0.1f would print as
// 0.10000000149011612, while reading its text "0.1" back as a double prints 0.1 again.
DoubleJson timeMember(const StudyInput& study, const StudyStatistics& statistics,
                      const UnitNames& units) {
  // A time as the study file gives it: the double of its float's shortest
  // text, which the document prints as that text.
  const auto given = [](float at) { return doubleValue(std::stod(floatText(at))); };
  DoubleJson atTimes = DoubleJson::array();
  for (const float at : study.atTimes) atTimes.push_back(given(at));
  DoubleJson quantities = DoubleJson::array();
  for (const TimeQuantity& quantity : statistics.timeQuantities) {
    DoubleJson entry = {{"name", timeQuantityKey(quantity)}};
    // Only a settlement at a given time has an "at"; for the other kinds the field keeps its
    // default 0, which would read as a real time.
    if (quantity.kind == TimeQuantityKind::settlementAt) entry["at"] = given(quantity.at);
    quantities.push_back(std::move(entry));
  }
  DoubleJson points = DoubleJson::array();
  for (const TimeStatistics& time : statistics.time) {
    // "quantity" points into the "quantities" array above, counted from 1: an index of 0 in the
    // statistics is written as 1. A reader in a language that counts from 0 has to subtract one.
    points.push_back({{"position", time.position},
                      {"pointNo", time.pointNo},
                      {"quantity", static_cast<std::int64_t>(time.quantity + 1)},
                      {"count", time.count},
                      {"mean", doubleValue(time.mean)},
                      {"sd", doubleValue(time.sd)},
                      {"p5", doubleValue(time.p5)},
                      {"p50", doubleValue(time.p50)},
                      {"p95", doubleValue(time.p95)},
                      {"min", doubleValue(time.min)},
                      {"max", doubleValue(time.max)}});
  }
  return {{"timeFile", study.timeName},
          {"unit", units.time},
          {"atTimes", std::move(atTimes)},
          {"quantities", std::move(quantities)},
          {"points", std::move(points)}};
}

FloatJson chosenMember(const ProblemData& base, const StudyStatistics& statistics) {
  FloatJson chosen = FloatJson::array();
  for (const int32_t p : statistics.chosenPoints) {
    chosen.push_back({{"position", p}, {"pointNo", base.points[p].pointNo}});
  }
  return chosen;
}

}  // namespace

const char* studyItemUnit(const StudyVariable& variable, int32_t unitSystemCode) {
  const UnitNames names = unitNamesFor(unitSystemCode);
  // The time field decides first. Every value but `none` returns from this switch, so `field` is
  // read only for a variable that belongs to the deck, and a new time field needs its case here.
  switch (variable.timeField) {
    case TimeField::none:
      break;
    case TimeField::cv:
    case TimeField::ch:
      return names.consolidation;
    case TimeField::cAlpha:
      return "%";
    case TimeField::spacing:
      return names.length;
    case TimeField::constructionTime:
    case TimeField::start:
    case TimeField::removed:
      return names.time;
  }
  switch (variable.field) {
    case StudyField::loading:
      // The same field means two things: a pile's loading is a total force, an area's is a
      // pressure. The table the variable belongs to tells them apart.
      return variable.table == StudyTable::pile ? names.force : names.pressure;
    case StudyField::x:
    case StudyField::y:
    case StudyField::xlen:
    case StudyField::ylen:
    case StudyField::bottom:
      return names.length;
    case StudyField::slope:
      return "tangent";
    case StudyField::unitWeight:
      return unitSystemCode == kUnitSystemSI ? kEnteredUnitWeightSI : names.unitWeight;
    case StudyField::strainFactor:
      return "factor";
  }
  // Reached only by a value outside the cases listed; the empty text keeps the function from
  // returning nothing.
  return "";
}

// Heading and rows must list the same fields in the same order: sample number, variables, point
// settlements, time quantities grouped by point, and the end. With 2 variables, 3 points and 2
// time quantities that is 1 + 2 + 3 + 6 + 1 = 13 fields in each line, including those of samples
// that failed.
std::string studySamplesCsv(const ProblemData& base, const StudyInput& study,
                            const StudyResults& results) {
  const int32_t unitSystem = base.control.unitSystem;
  const char* settlementUnit = unitNamesFor(unitSystem).settlement;
  std::string csv = "sample";
  for (const StudyVariable& variable : study.variables) {
    csv += ',';
    csv += withUnit(variable.item, studyItemUnit(variable, unitSystem));
  }
  for (int32_t p = 1; p <= results.pointCount; ++p) {
    csv += ',';
    csv += pointColumn(base, p, settlementUnit);
  }
  const UnitNames units = unitNamesFor(unitSystem);
  const std::size_t quantities = results.timeQuantities.size();
  for (int32_t p = 1; p <= results.pointCount && quantities > 0; ++p) {
    for (const TimeQuantity& quantity : results.timeQuantities) {
      csv += ",position " + std::to_string(p) + " point " + std::to_string(base.points[p].pointNo) +
             " " + timeQuantityColumn(quantity, units);
    }
  }
  csv += ",end\n";
  // `k` is the sample's number, from 1 to the count held. The accessors subtract firstSample and
  // `ends` is read at k - 1, which agree when the results start at sample 1, as those of a whole
  // study do.
  for (std::uint64_t k = 1; k <= results.sampleCount; ++k) {
    csv += std::to_string(k);
    for (std::size_t v = 0; v < results.variableCount; ++v) {
      csv += ',';
      csv += floatText(results.value(k, v));
    }
    // A sample that did not end normally has no settlement; an empty field
    // cannot be mistaken for one of zero.
    const bool settled = results.ends[k - 1] == SampleEnd::normal;
    // The test is how the run ended, not whether the number is finite. A sample that ended
    // normally with a settlement that is not finite still shows its values, and the last field
    // says why the statistics leave it out.
    for (int32_t p = 1; p <= results.pointCount; ++p) {
      csv += ',';
      if (settled) csv += floatText(results.pointSettlement(k, p));
    }
    // A point without a t50 (it does not settle) or a removal time (the
    // surcharge never brings it to its final) leaves its field empty.
    for (int32_t p = 1; p <= results.pointCount && quantities > 0; ++p) {
      for (std::size_t q = 0; q < quantities; ++q) {
        csv += ',';
        const float value = results.timeValue(k, p, q);
        if (settled && !std::isnan(value)) csv += floatText(value);
      }
    }
    csv += ',';
    // The reason is free text and may hold commas or quotes, so it goes through csvField; the
    // numbers before it need no quoting.
    csv += csvField(endText(results, k));
    csv += '\n';
  }
  return csv;
}

// Uses the statistics and the study's own definitions, not the samples, so it can be written
// without the sample results at hand. Inputs are held in FloatJson and computed statistics in
// DoubleJson, which keeps each at the precision it was held in.
std::string studyJson(const ProblemData& base, const StudyInput& study,
                      const StudyStatistics& statistics) {
  const int32_t unitSystem = base.control.unitSystem;
  ObjectText document;
  document.member("format", FloatJson{{"name", "fsa-study"}, {"version", kFormatVersion}});
  document.member("studyFile", FloatJson(study.fileName));
  document.member("deck", FloatJson(study.deckName));
  document.member("method", FloatJson(studyMethodName(study.method)));
  document.member(
      "seed", study.method == SamplingMethod::sweep ? FloatJson(nullptr) : FloatJson(study.seed));
  FloatJson nonFiniteSamples = FloatJson::array();
  for (const std::uint64_t k : statistics.nonFiniteSampleNumbers) nonFiniteSamples.push_back(k);
  FloatJson nonFinitePoints = FloatJson::array();
  // Points are named by position and by deck number, as in the chosen points, so that a reader can
  // find them in either the results or the deck.
  for (const int32_t p : statistics.nonFinitePoints) {
    nonFinitePoints.push_back({{"position", p}, {"pointNo", base.points[p].pointNo}});
  }
  document.member("samples", FloatJson{{"count", studySampleCount(statistics)},
                                       {"normal", statistics.normalSamples},
                                       {"dataCondition", statistics.dataConditionSamples},
                                       {"refused", statistics.refusedSamples},
                                       {"nonFinite", statistics.nonFiniteSamples},
                                       {"nonFiniteSamples", std::move(nonFiniteSamples)},
                                       {"nonFinitePoints", std::move(nonFinitePoints)}});
  document.member("units", unitsMember(unitSystem));
  FloatJson variables = FloatJson::array();
  for (const StudyVariable& variable : study.variables) {
    variables.push_back(variableMember(study, variable, unitSystem));
  }
  document.member("variables", variables);
  FloatJson limits = FloatJson::array();
  for (const float limit : study.limits) limits.push_back(floatValue(limit));
  document.member("limits", limits);
  document.member("points", pointsMember(statistics));
  document.member("pairs", pairsMember(base, statistics));
  document.member("correlations", correlationsMember(study, statistics));
  document.member("chosenPoints", chosenMember(base, statistics));
  // The member is left out altogether when the study names no time file, so its presence tells a
  // reader that time quantities were asked for.
  if (!study.timeName.empty()) {
    document.member("time", timeMember(study, statistics, unitNamesFor(unitSystem)));
  }
  return document.finish() + "\n";
}

std::string studySummaryCsv(const ProblemData& base, const StudyInput& study,
                            const StudyStatistics& statistics) {
  const UnitNames units = unitNamesFor(base.control.unitSystem);
  std::string csv = "samples,normal,data condition,refused,not finite\n";
  csv += std::to_string(studySampleCount(statistics)) + ',' +
         std::to_string(statistics.normalSamples) + ',' +
         std::to_string(statistics.dataConditionSamples) + ',' +
         std::to_string(statistics.refusedSamples) + ',' +
         std::to_string(statistics.nonFiniteSamples) + '\n';

  // The line feed that opens this heading makes the empty line between two tables, since the row
  // before has already ended its own line. The later tables begin the same way.
  csv += "\nposition,point number";
  for (const char* column : {"mean", "sd", "p5", "p50", "p95", "min", "max"}) {
    csv += ',';
    csv += withUnit(column, units.settlement);
  }
  for (const float limit : study.limits) {
    csv += ',';
    csv += limitColumn(limit, units.settlement);
  }
  csv += '\n';
  for (const PointStatistics& point : statistics.points) {
    csv += std::to_string(point.position) + ',' + std::to_string(point.pointNo);
    std::vector<std::string> fields;
    for (const double value :
         {point.mean, point.sd, point.p5, point.p50, point.p95, point.min, point.max}) {
      fields.push_back(doubleText(value));
    }
    // Shares follow in the order of the statistics, under headings made from study.limits; both
    // must have the same length and order for the columns to match.
    for (const double share : point.exceedance) fields.push_back(doubleText(share));
    appendFields(csv, fields);
    csv += '\n';
  }

  csv += "\nfirst position,second position,first point number,second point number,";
  csv += withUnit("distance", units.length);
  for (const DistortionCategory category : kCategories) {
    csv += ",P(";
    csv += categoryName(category);
    csv += ')';
  }
  csv += '\n';
  for (const PairStatistics& pair : statistics.pairs) {
    csv += std::to_string(pair.first) + ',' + std::to_string(pair.second) + ',' +
           std::to_string(base.points[pair.first].pointNo) + ',' +
           std::to_string(base.points[pair.second].pointNo) + ',' + doubleText(pair.distance);
    std::vector<std::string> fields;
    // Printed by index, under headings that come from kCategories.
    for (const double share : pair.categoryShare) fields.push_back(doubleText(share));
    appendFields(csv, fields);
    csv += '\n';
  }

  csv += "\nposition,point number";
  for (const StudyVariable& variable : study.variables) {
    csv += ",Spearman ";
    csv += variable.item;
  }
  csv += '\n';
  for (const PointStatistics& point : statistics.points) {
    csv += std::to_string(point.position) + ',' + std::to_string(point.pointNo);
    for (std::size_t v = 0; v < study.variables.size(); ++v) {
      csv += ',';
      // A missing coefficient leaves the field empty, but its comma is already written, so the
      // later variables stay in their columns.
      if (v < point.spearman.size() && point.spearman[v]) csv += doubleText(*point.spearman[v]);
    }
    csv += '\n';
  }

  // The time table comes last and is left out whole, heading included, when the statistics hold no
  // time quantities.
  if (statistics.timeQuantities.empty()) return csv;
  // Rows of this table mix times and settlements, so the column headings carry no unit; each row
  // names its unit in the quantity field, for example "t90 (days)".
  csv += "\nposition,point number,quantity,samples,mean,sd,p5,p50,p95,min,max\n";
  for (const TimeStatistics& time : statistics.time) {
    csv += std::to_string(time.position) + ',' + std::to_string(time.pointNo) + ',' +
           csvField(timeQuantityColumn(statistics.timeQuantities[time.quantity], units)) + ',' +
           std::to_string(time.count);
    std::vector<std::string> fields;
    for (const double value :
         {time.mean, time.sd, time.p5, time.p50, time.p95, time.min, time.max}) {
      fields.push_back(doubleText(value));
    }
    appendFields(csv, fields);
    csv += '\n';
  }
  return csv;
}

void writeStudySamplesCsv(const ProblemData& base, const StudyInput& study,
                          const StudyResults& results, const std::filesystem::path& file) {
  writeExportFile(file, studySamplesCsv(base, study, results));
}

void writeStudyJson(const ProblemData& base, const StudyInput& study,
                    const StudyStatistics& statistics, const std::filesystem::path& file) {
  writeExportFile(file, studyJson(base, study, statistics));
}

void writeStudySummaryCsv(const ProblemData& base, const StudyInput& study,
                          const StudyStatistics& statistics, const std::filesystem::path& file) {
  writeExportFile(file, studySummaryCsv(base, study, statistics));
}

void writeStudyOutputs(const ProblemData& base, const StudyInput& study,
                       const StudyResults& results, const StudyStatistics& statistics,
                       const std::filesystem::path& stem) {
  // The suffix is appended to the path's last part with `+=`: "out/s" becomes "out/s-samples.csv".
  // Joining with `/` would make a folder of the stem, and replacing the extension would cut a stem
  // that holds a dot, such as "s.v2".
  const auto named = [&stem](const char* suffix) {
    std::filesystem::path file = stem;
    file += suffix;
    return file;
  };
  // The files are written one after another, and a write that fails ends the run, so the files
  // before it stay on disk and those after it are not written.
  writeStudySamplesCsv(base, study, results, named("-samples.csv"));
  writeStudyJson(base, study, statistics, named("-study.json"));
  writeStudySummaryCsv(base, study, statistics, named("-study-summary.csv"));
}

std::string studyRoundingNote(const ProblemData& base, const StudyInput& study) {
  std::string note;
  for (const StudyVariable& variable : study.variables) {
    const double step = studyRoundingStep(variable);
    if (step == 0.0) continue;
    // The line feed goes in front of every line but the first, so the note has none at its end,
    // and an empty note means no variable is rounded.
    if (!note.empty()) note += '\n';
    note += "study " + study.fileName + ": " + variable.item +
            " is rounded to the nearest multiple of " + floatText(static_cast<float>(step)) + " " +
            studyItemUnit(variable, base.control.unitSystem) +
            " in every sample, the grid the sublayers follow";
  }
  return note;
}

}  // namespace fsa
