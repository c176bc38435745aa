#include "exports/csv_field.hpp"

#include <gtest/gtest.h>

#include <string>

namespace fsa {
namespace {

// A structure's name, a study's end or a time column goes into a CSV file
// as it is unless a reader would split it: a comma, a quote or a line end
// puts it between quotes, each of its own quotes doubled.
TEST(CsvField, QuotesOnlyWhatAReaderWouldSplit) {
  struct Case {
    std::string text;
    std::string field;
  };
  const Case cases[] = {
      {"", ""},
      {"Tower A", "Tower A"},
      {"semi;colon 'single'", "semi;colon 'single'"},
      {"Tower A, east wing", "\"Tower A, east wing\""},
      {"the \"old\" shed", "\"the \"\"old\"\" shed\""},
      {"\"", "\"\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"carriage\rreturn", "\"carriage\rreturn\""},
      {",\"", "\",\"\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(csvField(c.text), c.field) << c.text;
  }
}

}  // namespace
}  // namespace fsa
