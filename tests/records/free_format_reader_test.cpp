#include "records/free_format_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "records/run_end.hpp"

namespace fsa {
namespace {

/// One read statement on a small deck: the item kinds ('i' integer, 'r' real),
/// the values they hold before the read, and what they hold after it.
struct ReadCase {
  std::string name;
  std::string deck;
  std::string kinds;
  std::vector<double> before;
  std::vector<double> after;  // empty when the read fails
  std::string error;          // the diagnostic, empty when the read succeeds
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

/// Runs one statement; returns the diagnostic, or "" with the values in `values`.
std::string readStatement(InputFile& file, const std::string& kinds, std::vector<double>& values) {
  std::vector<int32_t> integers(kinds.size());
  std::vector<float> reals(kinds.size());
  std::vector<FreeItem> items;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (kinds[k] == 'i') {
      integers[k] = static_cast<int32_t>(values[k]);
      items.emplace_back(integers[k]);
    } else {
      reals[k] = static_cast<float>(values[k]);
      items.emplace_back(reals[k]);
    }
  }
  try {
    readFreeFormat(file, items);
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    return end.message;
  }
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    values[k] = kinds[k] == 'i' ? integers[k] : static_cast<double>(reals[k]);
  }
  return "";
}

class FreeFormatReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(FreeFormatReadTest, AssignsValuesOrFails) {
  const ReadCase& c = GetParam();
  InputFile file(kDeckUnit, "deck.dat", c.deck);
  std::vector<double> values = c.before;
  std::string error = readStatement(file, c.kinds, values);
  EXPECT_EQ(error, c.error);
  if (c.error.empty()) {
    ASSERT_EQ(values.size(), c.after.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
      EXPECT_EQ(values[k], c.after[k]) << "item " << k;
    }
  }
}

const std::string kEof = "end-of-file during read, unit 5, file deck.dat";
const std::string kSyntax = "list-directed I/O syntax error, unit 5, file deck.dat";
const std::string kConversion = "input conversion error, unit 5, file deck.dat";

INSTANTIATE_TEST_SUITE_P(
    Separators, FreeFormatReadTest,
    testing::Values(
        ReadCase{"NullBetweenCommas", "1,,3\n", "iii", {7, 8, 9}, {1, 8, 3}, ""},
        ReadCase{"SlashKeepsTheRest", "1 2 /\n", "iii", {7, 8, 9}, {1, 2, 9}, ""},
        ReadCase{"SlashFirst", "/ 4 5\n", "ii", {7, 8}, {7, 8}, ""},
        ReadCase{"ValuesRunOverRecords", "10 20\n30\n", "iii", {0, 0, 0}, {10, 20, 30}, ""},
        ReadCase{"LeftoverValuesLost", "10 20 30 40\n", "ii", {0, 0}, {10, 20}, ""},
        ReadCase{"CarriageReturnDropped", "5 6\r\n", "ii", {0, 0}, {5, 6}, ""},
        ReadCase{"OnlyOneCarriageReturnDropped", "5\r\r\n", "i", {0}, {}, kSyntax},
        ReadCase{"TabsSeparate", "1\t2\n", "ii", {0, 0}, {1, 2}, ""},
        ReadCase{"BlankRecordsSkipped", "1\n\n   \n2\n", "ii", {0, 0}, {1, 2}, ""},
        ReadCase{"LeadingCommaOfStatementIsNull", ",5\n", "ii", {7, 8}, {7, 5}, ""},
        ReadCase{"CommaAfterCommaEndedRecordIsNull", "1,\n,3\n", "iii", {7, 8, 9}, {1, 8, 3}, ""},
        ReadCase{"CommaAfterValueEndedRecordSeparates", "1\n,3\n", "ii", {7, 8}, {1, 3}, ""},
        ReadCase{"RecordEndAfterCommaIsNoNull", "1,\n3\n", "ii", {7, 8}, {1, 3}, ""},
        ReadCase{"CommaAfterBlankRecordSeparates", "1,\n  \n,3\n", "ii", {7, 8}, {1, 3}, ""},
        ReadCase{"CommaWithBlanksAround", "1 , 2 ,, 4\n", "iiii", {0, 0, 9, 0}, {1, 2, 9, 4}, ""}));

INSTANTIATE_TEST_SUITE_P(
    Repeats, FreeFormatReadTest,
    testing::Values(ReadCase{"RepeatedValue", "3*0.5\n", "rrr", {0, 0, 0}, {0.5, 0.5, 0.5}, ""},
                    ReadCase{"RepeatedNulls", "2* 4\n", "iii", {7, 8, 9}, {7, 8, 4}, ""},
                    ReadCase{"RepeatedNullsBeforeComma", "2*,5\n", "iii", {7, 8, 9}, {7, 8, 5}, ""},
                    ReadCase{"RepeatAcrossRecords", "2*3\n4\n", "iii", {0, 0, 0}, {3, 3, 4}, ""},
                    ReadCase{"RepeatConvertedPerItem", "2*1.5\n", "ir", {0, 0}, {1, 1.5}, ""},
                    ReadCase{"SurplusCopiesDropped", "5*2\n", "ii", {0, 0}, {2, 2}, ""},
                    ReadCase{"ZeroRepeat", "0*5\n", "i", {0}, {}, kSyntax},
                    ReadCase{"SignedRepeat", "+2*5\n", "ii", {0, 0}, {}, kSyntax},
                    ReadCase{"HugeRepeat", "99999999999*5\n", "i", {0}, {}, kConversion},
                    ReadCase{"TwoStars", "2*3*4\n", "ii", {0, 0}, {}, kSyntax}));

INSTANTIATE_TEST_SUITE_P(
    Integers, FreeFormatReadTest,
    testing::Values(
        ReadCase{"LeadingZerosAndSign", "007 +5 -0\n", "iii", {1, 1, 1}, {7, 5, 0}, ""},
        ReadCase{
            "Extremes", "2147483647 -2147483648\n", "ii", {0, 0}, {2147483647, -2147483648.0}, ""},
        ReadCase{"RealTokenTruncated",
                 "1.5E1 12.7 -3.9 1e0\n",
                 "iiii",
                 {0, 0, 0, 0},
                 {15, 12, -3, 1},
                 ""},
        ReadCase{"LetterInNumber", "12a\n", "i", {0}, {}, kSyntax},
        ReadCase{"BeyondThirtyTwoBits", "2147483648\n", "i", {0}, {}, kConversion},
        ReadCase{"BelowThirtyTwoBits", "-2147483649\n", "i", {0}, {}, kConversion},
        ReadCase{"RealTokenBeyondThirtyTwoBits", "3.0E9\n", "i", {0}, {}, kConversion},
        ReadCase{"BareSignExponentNeedsPoint", "1+3\n", "i", {0}, {}, kSyntax},
        ReadCase{"SignAlone", "-\n", "i", {0}, {}, kSyntax}));

INSTANTIATE_TEST_SUITE_P(
    Reals, FreeFormatReadTest,
    testing::Values(
        ReadCase{"ExponentForms",
                 "1E3 1.0E+3 1000 1.0D3 1000. 1.0+3 1q3 1.0e+03\n",
                 "rrrrrrrr",
                 {0, 0, 0, 0, 0, 0, 0, 0},
                 {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000},
                 ""},
        ReadCase{"PointAtEitherEnd", ".5 5. -.25\n", "rrr", {0, 0, 0}, {0.5, 5, -0.25}, ""},
        ReadCase{"EmptyExponentIsZero", "1E+ 2.5d\n", "rr", {0, 0}, {1, 2.5}, ""},
        ReadCase{"NegativeBareExponent", "2.5-2\n", "r", {0}, {0.025f}, ""},
        ReadCase{"TiesToEven", "16777217 16777219\n", "rr", {0, 0}, {16777216, 16777220}, ""},
        ReadCase{"NearestFloat", "0.1 18.0\n", "rr", {0, 0}, {0.1f, 18.0}, ""},
        ReadCase{"Subnormal",
                 "1.0E-45 1E-50\n",
                 "rr",
                 {1, 1},
                 {std::numeric_limits<float>::denorm_min(), 0},
                 ""},
        ReadCase{"BeyondSinglePrecision", "3.5E38\n", "r", {0}, {}, kConversion},
        ReadCase{"HugeExponent", "1E999999999999\n", "r", {0}, {}, kConversion},
        ReadCase{"TinyExponent", "1E-999999999999\n", "r", {1}, {0}, ""},
        ReadCase{"SecondPoint", "1.2.3\n", "r", {0}, {}, kSyntax},
        ReadCase{"SecondExponent", "1E2E3\n", "r", {0}, {}, kSyntax},
        ReadCase{"NoDigits", ".\n", "r", {0}, {}, kSyntax},
        ReadCase{"ExponentOnly", "E5\n", "r", {0}, {}, kSyntax},
        ReadCase{"SignWithoutExponent", "1.0+\n", "r", {0}, {}, kSyntax},
        ReadCase{"Plus", "+\n", "r", {0}, {}, kSyntax}));

INSTANTIATE_TEST_SUITE_P(
    OtherTokens, FreeFormatReadTest,
    testing::Values(ReadCase{"QuotedText", "'abc'\n", "r", {0}, {}, kSyntax},
                    ReadCase{"Logical", "T\n", "i", {0}, {}, kSyntax},
                    ReadCase{"ParenthesisedPair", "(1.0,2.0)\n", "rr", {0, 0}, {}, kSyntax},
                    ReadCase{"ParenthesisEndsToken", "5) 6\n", "ii", {0, 0}, {}, kSyntax},
                    ReadCase{"ParenthesisAfterLastItem", "5) 6\n", "i", {0}, {5}, ""},
                    ReadCase{"ByteOrderMark",
                             "\xEF\xBB\xBF"
                             "5\n",
                             "i",
                             {0},
                             {},
                             kSyntax}));

INSTANTIATE_TEST_SUITE_P(
    EndOfFile, FreeFormatReadTest,
    testing::Values(
        ReadCase{"EmptyFile", "", "i", {0}, {}, kEof},
        ReadCase{"LastLineWithoutTerminator", "5", "i", {0}, {}, kEof},
        ReadCase{"ValuesMissing", "1 2\n", "iii", {0, 0, 0}, {}, kEof},
        ReadCase{"OnlyBlankRecords", "   \n\n", "i", {0}, {}, kEof},
        ReadCase{"EndOfFileCharacter", "\x1a\n5\n", "i", {0}, {}, kEof},
        ReadCase{"EndOfFileCharacterWithCarriageReturn", "\x1a\r\n5\n", "i", {0}, {}, kEof}));

TEST(FreeFormatRead, NegativeZeroKeepsItsSign) {
  InputFile file(kDeckUnit, "deck.dat", "-0 -0.0\n");
  float a = 1.0f;
  float b = 1.0f;
  readFreeFormat(file, {a, b});
  EXPECT_EQ(a, 0.0f);
  EXPECT_TRUE(std::signbit(a));
  EXPECT_TRUE(std::signbit(b));
}

TEST(FreeFormatRead, EachStatementStartsOnANewRecord) {
  // A slash, surplus values and a statement that ran over two records all
  // leave the next read at the start of the next record.
  InputFile file(kDeckUnit, "deck.dat", "1 2 / 99\n3 4 5\n6\n7 8\n9\n");
  int32_t a = 0, b = 0, c = 0;
  readFreeFormat(file, {a, b, c});
  EXPECT_EQ(c, 0);
  readFreeFormat(file, {a, b});
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  readFreeFormat(file, {a, b, c});
  EXPECT_EQ(a, 6);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(c, 8);
  readFreeFormat(file, {a});
  EXPECT_EQ(a, 9);
}

TEST(FreeFormatRead, LongRecordsAreAccepted) {
  std::string line(1 << 20, ' ');
  line += "42\n";
  InputFile file(kDeckUnit, "deck.dat", line);
  int32_t value = 0;
  readFreeFormat(file, {value});
  EXPECT_EQ(value, 42);
}

}  // namespace
}  // namespace fsa
