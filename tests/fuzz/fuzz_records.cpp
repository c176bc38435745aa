// Fuzzes the record reader (free-format numbers and fixed-field text) and
// the writer on whatever values the reader accepted. The first byte chooses
// the kinds of up to eight items; the rest is the input file. A failure must
// point into the file (a line that exists, a column within it) and its
// diagnostic must be one line, whatever bytes the token held.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "records/fixed_text.hpp"
#include "records/fixed_text_reader.hpp"
#include "records/free_format_reader.hpp"
#include "records/output_file.hpp"
#include "records/record_writer.hpp"
#include "records/run_end.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace fsa;
  if (size == 0) return 0;
  const unsigned kinds = bytes[0];
  const std::string text(reinterpret_cast<const char*>(bytes + 1), size - 1);
  InputFile file(kDeckUnit, "fuzz.dat", text);
  const auto lines = static_cast<int32_t>(std::count(text.begin(), text.end(), '\n'));
  static constexpr const char* kNames[8] = {"a", "b", "c", "d", "e", "f", "g", "h"};
  OutputFile out = OutputFile::inMemory(kReportUnit, "report");

  int32_t integers[8] = {};
  float reals[8] = {};
  FixedText<4> word;
  for (int statement = 0; statement < 4; ++statement) {
    FreeItem items[8] = {integers[0], integers[1], integers[2], integers[3],
                         integers[4], integers[5], integers[6], integers[7]};
    const std::size_t count = 1 + ((kinds >> (2 * statement)) & 7u);
    for (std::size_t k = 0; k < count; ++k) {
      items[k] =
          (kinds >> k) & 1u ? FreeItem(reals[k], kNames[k]) : FreeItem(integers[k], kNames[k]);
    }
    const RecordLabel label{.group = "record", .entry = statement + 1, .count = 4};
    try {
      readFreeFormat(file, std::span<const FreeItem>(items, count), &label);
    } catch (const RunEnd& end) {
      if (!end.where || end.where->line < 0 || end.where->line > lines + 1 ||
          end.where->column < 0 || end.message.find('\n') != std::string::npos) {
        __builtin_trap();
      }
      if (end.where->column > 0) {
        // The column lies within the line it names.
        std::size_t start = 0;
        for (int32_t l = 1; l < end.where->line; ++l) start = text.find('\n', start) + 1;
        const std::size_t stop = text.find('\n', start);
        if (static_cast<std::size_t>(end.where->column) > stop - start) __builtin_trap();
      }
      break;
    }
    const TextField field{4, std::span<char>(word.chars)};
    if (!readFixedText(file, std::span<const TextField>(&field, 1))) break;
  }

  writeFreeValues(out, integers[0], reals[0], integers[1], reals[1], word, reals[2], reals[3],
                  integers[2]);
  writeFixed<"6X,A4,1X,I3,2X,2(F9.2),F7.2,F8.2,F7.3,4X,F7.3,F8.2">(
      out, word, integers[0], reals[0], reals[1], reals[2], reals[3], reals[4], reals[5], reals[6]);
  writeFixed<"2P,8F10.3,/,8I2,/,10X,3(A4,2X)">(
      out, reals[0], reals[1], reals[2], reals[3], reals[4], reals[5], reals[6], reals[7],
      integers[0], integers[1], integers[2], integers[3], integers[4], integers[5], integers[6],
      integers[7], word, word, word, word, word);
  return 0;
}
