/// \brief The settlement results as CSV files (docs/results-json.md).
///
/// STEM-points.csv has one row per settlement point, STEM-sublayers.csv one
/// row per point and sublayer, STEM-summary.csv one row per quantity of the
/// summary, STEM-pairs.csv one row per pair of points, STEM-grid.csv one row
/// per node of the plan's grid. The first row names each column with its
/// unit; numbers are written as in the JSON document (the shortest decimal
/// that reads back to the float held; "NaN", "Infinity", "-Infinity");
/// lines end with a line feed.
#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "model/problem_data.hpp"
#include "project/project_input.hpp"
#include "project/project_structures.hpp"
#include "time/time_settlement.hpp"

namespace fsa {

/// position, point number, x, y, total settlement.
std::string pointsCsv(const ProblemData& data);

/// position, sublayer, depth to centre, thickness, overburden, initial
/// strain (a fraction), average stress increase, settlement, then the
/// sublayer's layer and curve (positions) and whether it is counted in the
/// point's total (false above the point's first layer, where the stress
/// increase and settlement are written as 0.0).
std::string sublayersCsv(const ProblemData& data);

/// quantity, point number, second point number, value, unit, category: the
/// largest and smallest total settlement, the largest differential
/// settlement and angular distortion between neighbouring points, the
/// counts of off-curve sublayers and of neighbour pairs without a finite
/// distortion. A field without a value is empty. With a project file's
/// structures, the pairs are those formed within them.
std::string summaryCsv(const ProblemData& data, const ProjectInput* project = nullptr);
/// The same rows from the project's structures as formed beforehand.
std::string summaryCsv(const ProblemData& data, const ProjectView& project);

/// Every pair of points as the JSON document's angular distortion lists
/// them: positions, point numbers, distance, differential settlement,
/// angular distortion, category, and whether the pair is one of the plan's
/// neighbour pairs. With a project file naming structures, only the pairs
/// within one structure (the neighbour rule applied inside it), with a last
/// column naming the structure.
std::string pairsCsv(const ProblemData& data, const ProjectInput* project = nullptr);
/// The same rows from the project's structures as formed beforehand.
std::string pairsCsv(const ProblemData& data, const ProjectView& project);

/// A node of the plan's grid with the total settlement computed there.
struct GridNodeSettlement {
  float x;
  float y;
  float settlement;
};

/// x, y, total settlement: one row per node, in the order given.
std::string gridCsv(const ProblemData& data, std::span<const GridNodeSettlement> nodes);

/// The settlement with time: one row per time, the time first, then for
/// each point in deck order its settlement, primary and secondary (headers
/// "time (days)", "position 1 point 101 (in)", "position 1 point 101
/// primary (in)", "position 1 point 101 secondary (in)").
std::string timeCsv(const ProblemData& data, const TimeSettlement& history);

/// The settlement with time point by point: one row per point with the
/// drain installation acting on it (empty: none), its final primary
/// settlement, t50 and t90 (empty when never reached), and with a surcharge
/// the settlement when it comes off, what remains after, and when it could.
std::string timePointsCsv(const ProblemData& data, const TimeSettlement& history);

/// Writes pointsCsv and sublayersCsv; ends the run (status 2, "cannot write
/// FILE: REASON") when either cannot be written.
void writeResultsCsv(const ProblemData& data, const std::filesystem::path& pointsFile,
                     const std::filesystem::path& sublayersFile);

/// Writes summaryCsv, ending the run as writeResultsCsv does.
void writeSummaryCsv(const ProblemData& data, const std::filesystem::path& file,
                     const ProjectInput* project = nullptr);
void writeSummaryCsv(const ProblemData& data, const std::filesystem::path& file,
                     const ProjectView& project);

/// Writes timePointsCsv, ending the run as writeResultsCsv does.
void writeTimePointsCsv(const ProblemData& data, const TimeSettlement& history,
                        const std::filesystem::path& file);

/// Writes pairsCsv, ending the run as writeResultsCsv does.
void writePairsCsv(const ProblemData& data, const std::filesystem::path& file,
                   const ProjectInput* project = nullptr);
void writePairsCsv(const ProblemData& data, const std::filesystem::path& file,
                   const ProjectView& project);

/// Writes timeCsv, ending the run as writeResultsCsv does.
void writeTimeCsv(const ProblemData& data, const TimeSettlement& history,
                  const std::filesystem::path& file);

/// Writes gridCsv, ending the run as writeResultsCsv does.
void writeGridCsv(const ProblemData& data, std::span<const GridNodeSettlement> nodes,
                  const std::filesystem::path& file);

}  // namespace fsa
