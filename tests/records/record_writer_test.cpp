/*
 * Pins the exact characters that records get, line ends included, when values are laid out by an
 * edit list or in free form. Each layout test writes into an in-memory file and compares its whole
 * contents, so a missing blank or an extra empty record fails as surely as a wrong digit. The
 * number formatters are also called directly on a plain character buffer, which separates rounding
 * and overflow from the way fields are joined into records.
 */
#include "records/record_writer.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "records/field_format.hpp"

namespace fsa {
namespace {

// Takes a function pointer because the edit list is a template argument: writeList instantiated
// with a list is an ordinary function that fits this signature. Every call starts with a new file,
// so no text carries over between expectations.
std::string fixed(const std::vector<FieldValue>& values,
                  void (*write)(OutputFile&, std::span<const FieldValue>)) {
  OutputFile out = OutputFile::inMemory(kReportUnit, "report");
  write(out, values);
  return out.contents();
}

template <EditText S>
void writeList(OutputFile& out, std::span<const FieldValue> values) {
  writeFixed<S>(out, values);
}

TEST(WriteFixed, BlankTextCountsTowardsTheRecord) {
  // The value is six blanks and must still fill A6, giving seven blanks after INCREASE with the
  // one inside the literal. The last slash ends the record and the end of the list ends another,
  // empty one, hence two line ends.
  EXPECT_EQ(fixed({"      "}, writeList<"6X,'TABLE 6 = AVERAGE STRESS INCREASE ',A6,/">),
            "      TABLE 6 = AVERAGE STRESS INCREASE       \r\n\r\n");
}

TEST(WriteFixed, FieldsWithoutValuesLeaveNoBlanks) {
  // A depth and three values: the fourth to seventh F8.3 get nothing.
  EXPECT_EQ(fixed({1.25f, 0.1f, 0.2f, 0.3f}, writeList<"/,8X,F7.2,5X,7F8.3">),
            "\r\n           1.25        0.100   0.200   0.300\r\n");
  // Each pass gives six blanks and a two-character number. The third pass finds no value for I2,
  // so its 6X leaves no trailing blanks.
  EXPECT_EQ(fixed({3, 12}, writeList<"7(6X,I2)">), "       3      12\r\n");
  EXPECT_EQ(fixed({}, writeList<"/,8X,F7.2">), "\r\n\r\n");
}

TEST(WriteFixed, SlashesBeforeAndAfterText) {
  // Two leading slashes give two empty records, the next two end A and B, and the end of the list
  // adds the last empty one.
  EXPECT_EQ(fixed({}, writeList<"/,/,'A',/,'B',/">), "\r\n\r\nA\r\nB\r\n\r\n");
  EXPECT_EQ(fixed({}, writeList<"'1'">), "1\r\n");
}

TEST(WriteFixed, ValuesBeyondTheListRevertToTheLastTopLevelGroup) {
  std::vector<FieldValue> ids;
  const char* names[] = {"A001", "A002", "A003", "A004", "A005", "A006",
                         "A007", "A008", "A009", "A010", "A011", "A012"};
  for (const char* name : names) ids.emplace_back(name);
  // Ten names fill the first record. The other two resume at 10(A4,2X), so neither HEAD nor the
  // 10X indent comes again and A011 starts in the first column.
  EXPECT_EQ(fixed(ids, writeList<"/,/,12X,'HEAD',/,10X,10(A4,2X)">),
            "\r\n\r\n            HEAD\r\n"
            "          A001  A002  A003  A004  A005  A006  A007  A008  A009  A010\r\n"
            "A011  A012\r\n");
  // Without a group the walk starts again at the first item.
  EXPECT_EQ(fixed({1, 2, 3}, writeList<"'N',I3">), "N  1\r\nN  2\r\nN  3\r\n");
  // Only the outer group repeats, nested groups inside it run in full.
  EXPECT_EQ(fixed({1, 2, 3, 4, 5, 6}, writeList<"'X',2(I1,2(I1))">), "X123456\r\n");
}

TEST(WriteFixed, QuoteInsideALiteralIsText) {
  // The quote before BOUNDARY does not close the literal; the one at the end of the list does.
  EXPECT_EQ(fixed({}, writeList<"12X,'NOT AT A LAYER 'BOUNDARY;'">),
            "            NOT AT A LAYER 'BOUNDARY;\r\n");
}

TEST(WriteFixed, ScaleFactorAppliesToLaterRealFields) {
  // 2P multiplies by 100 from where it stands: 0.0123 before it prints as 0.012, 0.05234 after it
  // as 5.234.
  EXPECT_EQ(fixed({0.0123f, 0.05234f}, writeList<"F8.3,2P,F8.3">), "   0.012   5.234\r\n");
  // The scale holds for every later field, not just the next: 0.5 in F8.1 gives 50.0.
  EXPECT_EQ(fixed({0.0123f, 0.5f}, writeList<"2P,F8.3,F8.1">), "   1.230    50.0\r\n");
}

struct FieldCase {
  const char* edit;  // as written in the list, for the failure message
  // Counts all characters of the field, sign and point included; it may not exceed kMaxFieldWidth,
  // the size of the test's buffer.
  int width;
  int decimals;
  float value;
  const char* text;
};

class RealFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(RealFieldTest, RoundsTheExactBinaryValue) {
  const FieldCase& c = GetParam();
  char field[kMaxFieldWidth];
  formatRealField(field, c.width, c.decimals, 0, c.value);
  // The string is built from exactly width characters, so the formatter need not end the field
  // with a null.
  EXPECT_EQ(std::string(field, static_cast<std::size_t>(c.width)), c.text) << c.edit;
}

// 0.125 is exact in binary, a true tie, and goes to 0.13, while 0.015f is stored slightly below
// 0.015 and goes to 0.01. Width is checked after rounding: -9.9996 becomes -10.000, seven
// characters for a field of six, so asterisks fill it. The zero before the point is given up first
// when room is short, as in .50 for F3.2.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealFieldTest,
    testing::Values(
        FieldCase{"F8.2 halfway away from zero", 8, 2, 0.125f, "    0.13"},
        FieldCase{"F8.2 negative halfway", 8, 2, -0.125f, "   -0.13"},
        FieldCase{"F4.0 halfway", 4, 0, 2.5f, "  3."},
        FieldCase{"F8.2 binary value below the decimal", 8, 2, 0.015f, "    0.01"},
        FieldCase{"F8.2 binary value above the decimal", 8, 2, 1.005f, "    1.00"},
        FieldCase{"F8.3 overflow", 8, 3, 9999.9996f, "********"},
        FieldCase{"F8.3 negative rounding to zero", 8, 3, -0.0004f, "   0.000"},
        FieldCase{"F8.3 negative zero", 8, 3, -0.0f, "   0.000"},
        FieldCase{"F3.2 no room for the zero", 3, 2, 0.5f, ".50"},
        FieldCase{"F4.2 zero before the point", 4, 2, 0.5f, "0.50"},
        FieldCase{"F4.2 negative without zero", 4, 2, -0.5f, "-.50"},
        FieldCase{"F6.3 rounds beyond the field", 6, 3, -9.9996f, "******"},
        FieldCase{"F6.3 just fits", 6, 3, 99.999f, "99.999"},
        FieldCase{"F10.3 large", 10, 3, 123456.789f, "123456.789"},
        FieldCase{"F8.2 huge", 8, 2, 1.0e30f, "********"},
        FieldCase{"F10.2 tiny", 10, 2, 1.0e-40f, "      0.00"},
        FieldCase{"F8.3 not a number", 8, 3, std::numeric_limits<float>::quiet_NaN(), "     NaN"},
        FieldCase{"F8.3 infinite", 8, 3, std::numeric_limits<float>::infinity(), "     Inf"},
        FieldCase{"F8.3 minus infinite", 8, 3, -std::numeric_limits<float>::infinity(), "    -Inf"},
        FieldCase{"F2.1 not a number", 2, 1, std::numeric_limits<float>::quiet_NaN(), "**"}));

TEST(IntegerField, SignsAndOverflow) {
  struct Case {
    int width;
    int32_t value;
    const char* text;
  };
  // The sign takes a place, so -10 overflows two characters where -5 fits. The lowest value is
  // written as a subtraction because 2147483648 does not fit an int.
  for (const Case& c : {Case{2, 100, "**"}, Case{2, -5, "-5"}, Case{2, -10, "**"}, Case{2, 0, " 0"},
                        Case{3, 12, " 12"}, Case{12, -2147483647 - 1, " -2147483648"}}) {
    char field[kMaxFieldWidth];
    formatIntegerField(field, c.width, c.value);
    EXPECT_EQ(std::string(field, static_cast<std::size_t>(c.width)), c.text) << c.value;
  }
}

TEST(WriteFixed, TextFields) {
  EXPECT_EQ(fixed({"\f"}, writeList<"A1">), "\f\r\n");
  // Short text is set to the right of its field, and text that is too long keeps its leftmost
  // characters: two blanks and AB, then AB from ABCD.
  EXPECT_EQ(fixed({"AB", "ABCD"}, writeList<"A4,A2">), "  ABAB\r\n");
}

struct FreeCase {
  const char* name;
  std::vector<FieldValue> values;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FreeCase; failures then show the case name instead of raw bytes.
void PrintTo(const FreeCase& c, std::ostream* os) {
  *os << c.name;
}

class WriteFreeTest : public testing::TestWithParam<FreeCase> {};

TEST_P(WriteFreeTest, LaysOutTheValues) {
  const FreeCase& c = GetParam();
  OutputFile out = OutputFile::inMemory(kConsoleUnit, "console");
  writeFree(out, c.values);
  EXPECT_EQ(out.contents(), c.text);
}

// Integers take 12 characters and reals 15, exponent form included, with seven significant digits.
// Six integers make 72 characters and five reals 75; one more of either starts a new record. Fixed
// notation reserves four blanks at the end, where the exponent would stand, so they must stay in
// the expected text.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteFreeTest,
    testing::Values(
        FreeCase{"IntegerZero", {0}, "           0\r\n"},
        FreeCase{"IntegerNegative", {-42}, "         -42\r\n"},
        FreeCase{"FixedNotation",
                 {1.0f, 12.5f, 1234567.0f},
                 "   1.000000       12.50000       1234567.    \r\n"},
        FreeCase{"FixedBelowOne", {-0.1f, 0.5f}, " -0.1000000      0.5000000    \r\n"},
        FreeCase{"RoundedToOneMoreDigit", {999999.97f}, "   1000000.    \r\n"},
        FreeCase{"ScientificNotation",
                 {0.0f, 10000000.0f, -12345678.0f, 0.001f},
                 "  0.0000000E+00  1.0000000E+07 -1.2345678E+07  1.0000000E-03\r\n"},
        FreeCase{"NegativeZero", {-0.0f}, "  0.0000000E+00\r\n"},
        FreeCase{"Extremes", {3.4028235e38f, 1.0e-45f}, "  3.4028235E+38  1.4012985E-45\r\n"},
        FreeCase{"NotANumber",
                 {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()},
                 "            NaN           -Inf\r\n"},
        FreeCase{"SixthRealStartsARecord",
                 {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f},
                 "   1.000000       2.000000       3.000000       4.000000       5.000000    \r\n"
                 "   6.000000    \r\n"},
        FreeCase{"SeventhIntegerStartsARecord",
                 {1, 2, 3, 4, 5, 6, 7},
                 "           1           2           3           4           5           6\r\n"
                 "           7\r\n"},
        FreeCase{"TextTakesItsOwnLength", {"A1  ", 1, 2.0f}, "A1             1   2.000000    \r\n"},
        FreeCase{"NothingIsAnEmptyRecord", {}, "\r\n"}));

}  // namespace
}  // namespace fsa
