/*
 * Writes the page starts and the banner that the report's tables put before their own headings.
 */
#include "report/report_pages.hpp"

#include <array>

#include "records/record_writer.hpp"

namespace fsa {

void writePageEject(OutputFile& report) {
  writeFixed<"A1">(report, "\f");
}

void writePageEjectWithMarker(OutputFile& report) {
  writePageEject(report);
  writeFixed<"'1'">(report);
}

void writeBanner(OutputFile& report, const ProblemControl& control) {
  // Both title lines lie end to end in one array, because a single format prints them with 17A4
  // each.
  std::array<FieldValue, 2 * kTitleWords> words{};
  for (std::size_t line = 0; line < 2; ++line) {
    for (std::size_t w = 0; w < kTitleWords; ++w) {
      // Word w starts at character 4 * w: for the second line, w = 2 takes word(8, 4) into slot
      // kTitleWords + 2.
      words[line * kTitleWords + w] = FieldValue(control.title[line].word(4 * w, 4));
    }
  }
  writeFixed<
      "18X,'******************************************',/,"
      "18X,'*                                        *',/,"
      "18X,'*     FOUNDATION SETTLEMENT ANALYSIS     *',/,"
      "18X,'*                                        *',/,"
      "18X,'******************************************',/,/,/,"
      "6X,17A4,/,8X,17A4,/,/">(report, words);
}

}  // namespace fsa
