/// \brief The files a study writes: every sample's values and settlements,
/// the statistics as one JSON document, and the statistics as a CSV table.
///
/// Numbers are written as the run's own CSV and JSON files write them: a
/// value held as a float (a variable's value, a settlement, a limit) as the
/// shortest decimal that reads back to it, a statistic computed in double
/// with its full precision, and a value that is not finite as "NaN",
/// "Infinity" or "-Infinity". Lines end with a line feed.
#pragma once

#include <filesystem>
#include <string>

#include "model/problem_data.hpp"
#include "studies/study_file.hpp"
#include "studies/study_input.hpp"
#include "studies/study_results.hpp"
#include "studies/study_statistics.hpp"

namespace fsa {

/// The unit a variable's values are written in, the unit the deck enters
/// that item in: a pressure for an area's loading, a force for a pile's,
/// a length for places, sizes and layer bottoms, "tangent" for a slope,
/// "lb/ft**3" or "kN/m**3" for a unit weight (the S.I. deck's entered unit,
/// not the mass density it is held as) and "factor" for a strain factor.
const char* studyItemUnit(const StudyVariable& variable, int32_t unitSystemCode);

/// "study s.toml: layer.2.bottom is rounded to the nearest multiple of 0.5 m
/// in every sample, the grid the sublayers follow": one line (no line end
/// after the last) for each variable whose sampled values are rounded
/// (studyRoundingStep); empty when the study rounds none.
std::string studyRoundingNote(const ProblemData& base, const StudyInput& study);

/// STEM-samples.csv: a header row, then one row per sample 1..N: the sample
/// number, each variable's value (header "area.3.loading (ksf)"), each
/// point's total settlement (header "position 1 point 101 (in)") and how
/// the sample ended, "normal" or the reason it did not (quoted as CSV
/// quotes a field when it holds a comma, a quote or a line end). A sample
/// that did not end normally has no settlements: those fields are empty.
std::string studySamplesCsv(const ProblemData& base, const StudyInput& study,
                            const StudyResults& results);

/// STEM-study.json (docs/study.schema.json): format, the study file, deck,
/// method and seed (null for a sweep), the sample counts, units, the
/// variables as the study file gives them, the limits, then the statistics
/// of every point, the category shares of every neighbouring pair, the rank
/// correlation of every variable with every point and the chosen points.
/// Without a sample that ended normally the statistics are empty arrays.
std::string studyJson(const ProblemData& base, const StudyInput& study,
                      const StudyStatistics& statistics);

/// STEM-study-summary.csv: blocks separated by one empty line, each headed
/// by its own header row, so that a spreadsheet reads each as a table:
/// 1. the sample counts: samples, normal, data condition, refused;
/// 2. one row per point: position, point number, mean, sd, p5, p50, p95,
///    min, max (the settlement unit), then "P(> 1 in)" for each limit;
/// 3. one row per neighbouring pair: positions, point numbers, distance and
///    the share of samples in each angular distortion category;
/// 4. one row per point: position, point number and the rank correlation
///    ("Spearman area.3.loading") of each variable with its settlement,
///    empty where there is none.
/// Without a sample that ended normally blocks 2 to 4 are their headers.
std::string studySummaryCsv(const ProblemData& base, const StudyInput& study,
                            const StudyStatistics& statistics);

/// Writes studySamplesCsv; ends the run (status 2, "cannot write FILE:
/// REASON") when it cannot.
void writeStudySamplesCsv(const ProblemData& base, const StudyInput& study,
                          const StudyResults& results, const std::filesystem::path& file);

/// Writes studyJson, ending the run as writeStudySamplesCsv does.
void writeStudyJson(const ProblemData& base, const StudyInput& study,
                    const StudyStatistics& statistics, const std::filesystem::path& file);

/// Writes studySummaryCsv, ending the run as writeStudySamplesCsv does.
void writeStudySummaryCsv(const ProblemData& base, const StudyInput& study,
                          const StudyStatistics& statistics, const std::filesystem::path& file);

/// Writes all three, named STEM-samples.csv, STEM-study.json and
/// STEM-study-summary.csv beside `stem` (a path whose last part is the
/// study file's stem).
void writeStudyOutputs(const ProblemData& base, const StudyInput& study,
                       const StudyResults& results, const StudyStatistics& statistics,
                       const std::filesystem::path& stem);

}  // namespace fsa
