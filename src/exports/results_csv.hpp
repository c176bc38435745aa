/// \brief The settlement results as two CSV files (docs/results-json.md).
///
/// STEM-points.csv has one row per settlement point, STEM-sublayers.csv one
/// row per point and sublayer. The first row names each column with its
/// unit; numbers are written as in the JSON document (the shortest decimal
/// that reads back to the float held; "NaN", "Infinity", "-Infinity");
/// lines end with a line feed.
#pragma once

#include <filesystem>
#include <string>

#include "model/problem_data.hpp"

namespace fsa {

/// position, point number, x, y, total settlement.
std::string pointsCsv(const ProblemData& data);

/// position, sublayer, depth to centre, thickness, overburden, initial
/// strain (a fraction), average stress increase, settlement.
std::string sublayersCsv(const ProblemData& data);

/// Writes both; ends the run (status 2, "cannot write FILE: REASON") when
/// either cannot be written.
void writeResultsCsv(const ProblemData& data, const std::filesystem::path& pointsFile,
                     const std::filesystem::path& sublayersFile);

}  // namespace fsa
