/// \brief The results data file: loaded areas as read, point settlements, END.
#pragma once

#include <cstdint>

#include "model/problem_data.hpp"
#include "records/output_file.hpp"

namespace fsa {

/// "LDS" and 0: a problem without loaded areas.
void writeEmptyLoadSection(OutputFile& results);

/// "LDS" and the position of the last loaded area of the page that follows.
void writeLoadSectionHead(OutputFile& results, int32_t lastArea);

/// The identifier record and the values record of one loaded area.
void writeAreaRecords(OutputFile& results, const LoadedArea& area);

/// The number of settlement points.
void writePointCount(OutputFile& results, const ProblemData& data);

/// Label ("# " and the position) and values (x, y, total settlement) of the
/// points first .. first + count - 1.
void writePointRecords(OutputFile& results, const ProblemData& data, int32_t first, int32_t count);

/// "END".
void writeEndRecord(OutputFile& results);

}  // namespace fsa
