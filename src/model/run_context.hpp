/// \brief What every step of a run works on: the problem data and the files.
#pragma once

#include "model/problem_data.hpp"
#include "records/input_file.hpp"
#include "records/output_file.hpp"

namespace fsa {

/// The one set of problem data and the channels of the run. Each step of the
/// run takes the context, reads and fills the data in place, and returns
/// nothing; a step that ends the run throws RunEnd.
struct RunContext {
  ProblemData& data;
  InputFile& deck;       ///< unit 5
  OutputFile& report;    ///< unit 6
  OutputFile& results;   ///< unit 4
  OutputFile& progress;  ///< unit 7
  OutputFile& console;   ///< unit 0, the standard error stream
};

}  // namespace fsa
