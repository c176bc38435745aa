/*
 * Runs list-directed number reads over small in-memory decks and compares either the stored values
 * or the exact diagnostic text. Table rows go through one parameterized test, whose helper fills
 * the items with start values, reads, and turns a thrown RunEnd into a "line:column: message"
 * string. The plain tests that follow cover labelled reads, the item carried with a failure, the
 * position kept for a value, the notes collected in a check, and the record on which the next
 * statement starts. Columns count from 1, a tab taking one column, and column 0 stands for a place
 * without a token.
 */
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
  // One letter per item. `before` must be at least as long, because readStatement uses the same
  // index for both.
  std::string kinds;
  // A null item keeps its start value, so rows with nulls start from distinct numbers such as 7,
  // 8, 9. A 8 in the result then shows that the second item was left alone.
  std::vector<double> before;
  std::vector<double> after;  // empty when the read fails
  // Compared as a whole, including the "line:column: " that readStatement puts in front of the
  // message.
  std::string error;          // the diagnostic, empty when the read succeeds
};

// GoogleTest finds this overload through the argument's namespace and uses it to print the
// parameter. Without it a failing row would be shown as a dump of the object's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

/// Runs one statement; returns the diagnostic, or "" with the values in `values`.
std::string readStatement(InputFile& file, const std::string& kinds, std::vector<double>& values) {
  // Both vectors get their full size before any item is made. The items write into these elements,
  // and the results are read back from them below, so the storage must not move while `items` is
  // in use. For each k one of the two slots stays unused.
  std::vector<int32_t> integers(kinds.size());
  std::vector<float> reals(kinds.size());
  std::vector<FreeItem> items;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    if (kinds[k] == 'i') {
      // The start value goes in before the read, so that a null in the deck can leave it in place.
      integers[k] = static_cast<int32_t>(values[k]);
      items.emplace_back(integers[k]);
    } else {
      reals[k] = static_cast<float>(values[k]);
      items.emplace_back(reals[k]);
    }
  }
  // When the read fails the function returns from the handler, so `values` still holds the numbers
  // from before the statement, even if some items had already been converted.
  try {
    readFreeFormat(file, items);
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status, kExitRefused);
    // Every reader failure points into the deck: line and column of the
    // token at fault, the last line read at the end of the file.
    EXPECT_TRUE(end.where.has_value()) << end.message;
    // The expectation above does not stop the function, so this guard keeps the next statement
    // from dereferencing an empty position.
    if (!end.where) return end.message;
    return std::to_string(end.where->line) + ":" + std::to_string(end.where->column) + ": " +
           end.message;
  }
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    // A 32-bit integer and a float both fit a double exactly, so the caller can compare with plain
    // equality. Expected reals must already be rounded to float, as in 0.1f.
    values[k] = kinds[k] == 'i' ? integers[k] : static_cast<double>(reals[k]);
  }
  return "";
}

// Adds no state; it binds the parameter type so that the suites below can share one test body.
class FreeFormatReadTest : public testing::TestWithParam<ReadCase> {};

// Handles both kinds of row: one that should succeed has an empty `error`, so an unexpected
// diagnostic fails the first comparison, and so does a read that succeeds where a diagnostic was
// expected.
TEST_P(FreeFormatReadTest, AssignsValuesOrFails) {
  const ReadCase& c = GetParam();
  InputFile file(kDeckUnit, "deck.dat", c.deck);
  std::vector<double> values = c.before;
  std::string error = readStatement(file, c.kinds, values);
  EXPECT_EQ(error, c.error);
  // Failing rows leave `after` empty, so there are no values to compare for them.
  if (c.error.empty()) {
    // Stops the test on a size mismatch, since the loop would otherwise index past the end of
    // `after`.
    ASSERT_EQ(values.size(), c.after.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
      EXPECT_EQ(values[k], c.after[k]) << "item " << k;
    }
  }
}

// These rows fix when a comma means a null. With start values 7, 8, 9, "1,\n,3" stores 1, keeps 8
// and stores 3, because the first record already ended in a comma. After a record that ended in a
// value, or with a blank record in between, the leading comma merely separates, and 3 goes to the
// second item. One carriage return before the line feed is dropped; a second one belongs to the
// token and is reported at its own column.
INSTANTIATE_TEST_SUITE_P(
    Separators, FreeFormatReadTest,
    testing::Values(
        ReadCase{"NullBetweenCommas", "1,,3\n", "iii", {7, 8, 9}, {1, 8, 3}, ""},
        ReadCase{"SlashKeepsTheRest", "1 2 /\n", "iii", {7, 8, 9}, {1, 2, 9}, ""},
        ReadCase{"SlashFirst", "/ 4 5\n", "ii", {7, 8}, {7, 8}, ""},
        ReadCase{"ValuesRunOverRecords", "10 20\n30\n", "iii", {0, 0, 0}, {10, 20, 30}, ""},
        ReadCase{"LeftoverValuesLost", "10 20 30 40\n", "ii", {0, 0}, {10, 20}, ""},
        ReadCase{"CarriageReturnDropped", "5 6\r\n", "ii", {0, 0}, {5, 6}, ""},
        ReadCase{"OnlyOneCarriageReturnDropped",
                 "5\r\r\n",
                 "i",
                 {0},
                 {},
                 "1:2: list-directed I/O syntax error, unit 5, file deck.dat: '5\\x0D' is not a "
                 "number ('\\x0D' cannot be part of one)"},
        ReadCase{"TabsSeparate", "1\t2\n", "ii", {0, 0}, {1, 2}, ""},
        ReadCase{"BlankRecordsSkipped", "1\n\n   \n2\n", "ii", {0, 0}, {1, 2}, ""},
        ReadCase{"LeadingCommaOfStatementIsNull", ",5\n", "ii", {7, 8}, {7, 5}, ""},
        ReadCase{"CommaAfterCommaEndedRecordIsNull", "1,\n,3\n", "iii", {7, 8, 9}, {1, 8, 3}, ""},
        ReadCase{"CommaAfterValueEndedRecordSeparates", "1\n,3\n", "ii", {7, 8}, {1, 3}, ""},
        ReadCase{"RecordEndAfterCommaIsNoNull", "1,\n3\n", "ii", {7, 8}, {1, 3}, ""},
        ReadCase{"CommaAfterBlankRecordSeparates", "1,\n  \n,3\n", "ii", {7, 8}, {1, 3}, ""},
        ReadCase{"CommaWithBlanksAround", "1 , 2 ,, 4\n", "iiii", {0, 0, 9, 0}, {1, 2, 9, 4}, ""}));

// In r*v the value serves r items, and r* with no value skips r items. The comma after "2*" closes
// the repeat and adds no further null, so "2*,5" keeps 7 and 8 and stores 5. Conversion happens
// per item: "2*1.5" gives 1 to an integer and 1.5 to a real. The count must be unsigned, at least
// 1 and within 32 bits, while copies beyond the last item are dropped.
INSTANTIATE_TEST_SUITE_P(
    Repeats, FreeFormatReadTest,
    testing::Values(ReadCase{"RepeatedValue", "3*0.5\n", "rrr", {0, 0, 0}, {0.5, 0.5, 0.5}, ""},
                    ReadCase{"RepeatedNulls", "2* 4\n", "iii", {7, 8, 9}, {7, 8, 4}, ""},
                    ReadCase{"RepeatedNullsBeforeComma", "2*,5\n", "iii", {7, 8, 9}, {7, 8, 5}, ""},
                    ReadCase{"RepeatAcrossRecords", "2*3\n4\n", "iii", {0, 0, 0}, {3, 3, 4}, ""},
                    ReadCase{"RepeatConvertedPerItem", "2*1.5\n", "ir", {0, 0}, {1, 1.5}, ""},
                    ReadCase{"SurplusCopiesDropped", "5*2\n", "ii", {0, 0}, {2, 2}, ""},
                    ReadCase{"ZeroRepeat",
                             "0*5\n",
                             "i",
                             {0},
                             {},
                             "1:1: list-directed I/O syntax error, unit 5, file deck.dat: '0*5' is "
                             "not a number (a repeat r*v needs a whole number r of at least 1)"},
                    ReadCase{"SignedRepeat",
                             "+2*5\n",
                             "ii",
                             {0, 0},
                             {},
                             "1:1: list-directed I/O syntax error, unit 5, file deck.dat: '+2*5' "
                             "is not a number (a repeat r*v needs a whole number r of at least 1)"},
                    ReadCase{"HugeRepeat",
                             "99999999999*5\n",
                             "i",
                             {0},
                             {},
                             "1:1: input conversion error, unit 5, file deck.dat: '99999999999*5' "
                             "has a repeat count beyond the 32-bit integer range"},
                    ReadCase{
                        "TwoStars",
                        "2*3*4\n",
                        "ii",
                        {0, 0},
                        {},
                        "1:1: list-directed I/O syntax error, unit 5, file deck.dat: '2*3*4' is "
                        "not a number (a repeat r*v needs a whole number r of at least 1)"}));

// A real token read into an integer is cut toward zero, so -3.9 gives -3, and the range check
// covers that form too: 3.0E9 is refused. The column depends on the fault: a character that cannot
// be part of a number is reported where it stands (column 3 in "12a"), a fault of the whole token
// at the token's start.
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
        ReadCase{"LetterInNumber",
                 "12a\n",
                 "i",
                 {0},
                 {},
                 "1:3: list-directed I/O syntax error, unit 5, file deck.dat: '12a' is not a "
                 "number ('a' cannot be part of one)"},
        ReadCase{"BeyondThirtyTwoBits",
                 "2147483648\n",
                 "i",
                 {0},
                 {},
                 "1:1: input conversion error, unit 5, file deck.dat: '2147483648' is beyond the "
                 "32-bit integer range"},
        ReadCase{"BelowThirtyTwoBits",
                 "-2147483649\n",
                 "i",
                 {0},
                 {},
                 "1:1: input conversion error, unit 5, file deck.dat: '-2147483649' is beyond the "
                 "32-bit integer range"},
        ReadCase{"RealTokenBeyondThirtyTwoBits",
                 "3.0E9\n",
                 "i",
                 {0},
                 {},
                 "1:1: input conversion error, unit 5, file deck.dat: '3.0E9' is beyond the 32-bit "
                 "integer range"},
        ReadCase{"BareSignExponentNeedsPoint",
                 "1+3\n",
                 "i",
                 {0},
                 {},
                 "1:1: list-directed I/O syntax error, unit 5, file deck.dat: '1+3' is not a whole "
                 "number"},
        ReadCase{"SignAlone",
                 "-\n",
                 "i",
                 {0},
                 {},
                 "1:1: list-directed I/O syntax error, unit 5, file deck.dat: '-' is not a whole "
                 "number"}));

// An exponent may start with E, D or Q in either case, or with a bare sign, so 2.5-2 is 0.025.
// Rounding is to the nearest float with ties to even: 16777217 lies halfway between 16777216 and
// 16777218 and becomes the former, 16777219 becomes 16777220. Values too large are refused, values
// too small become zero. Rows that expect zero from a tiny number start at 1, so a skipped item
// would show.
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
        ReadCase{"BeyondSinglePrecision",
                 "3.5E38\n",
                 "r",
                 {0},
                 {},
                 "1:1: input conversion error, unit 5, file deck.dat: '3.5E38' is beyond single "
                 "precision"},
        ReadCase{"HugeExponent",
                 "1E999999999999\n",
                 "r",
                 {0},
                 {},
                 "1:1: input conversion error, unit 5, file deck.dat: '1E999999999999' is beyond "
                 "single precision"},
        ReadCase{"TinyExponent", "1E-999999999999\n", "r", {1}, {0}, ""},
        ReadCase{"SecondPoint",
                 "1.2.3\n",
                 "r",
                 {0},
                 {},
                 "1:1: list-directed I/O syntax error, unit 5, file deck.dat: '1.2.3' has a second "
                 "decimal point"},
        ReadCase{"SecondExponent",
                 "1E2E3\n",
                 "r",
                 {0},
                 {},
                 "1:1: list-directed I/O syntax error, unit 5, file deck.dat: '1E2E3' has a second "
                 "exponent letter"},
        ReadCase{"NoDigits",
                 ".\n",
                 "r",
                 {0},
                 {},
                 "1:1: list-directed I/O syntax error, unit 5, file deck.dat: '.' is not a number"},
        ReadCase{
            "ExponentOnly",
            "E5\n",
            "r",
            {0},
            {},
            "1:1: list-directed I/O syntax error, unit 5, file deck.dat: 'E5' is not a number"},
        ReadCase{
            "SignWithoutExponent",
            "1.0+\n",
            "r",
            {0},
            {},
            "1:1: list-directed I/O syntax error, unit 5, file deck.dat: '1.0+' is not a number"},
        ReadCase{
            "Plus",
            "+\n",
            "r",
            {0},
            {},
            "1:1: list-directed I/O syntax error, unit 5, file deck.dat: '+' is not a number"}));

// A closing parenthesis ends the token before it and fails only when another item is still wanted:
// "5) 6" satisfies one integer, but a second one meets ')' at column 2. A comma also ends a token,
// hence '(1.0' in the pair. The byte-order mark and the digit are separate literals because
// "\xBF5" would take the 5 as a further hex digit.
INSTANTIATE_TEST_SUITE_P(
    OtherTokens, FreeFormatReadTest,
    testing::Values(ReadCase{"QuotedText",
                             "'abc'\n",
                             "r",
                             {0},
                             {},
                             "1:1: list-directed I/O syntax error, unit 5, file deck.dat: ''abc'' "
                             "is not a number (''' cannot be part of one)"},
                    ReadCase{"Logical",
                             "T\n",
                             "i",
                             {0},
                             {},
                             "1:1: list-directed I/O syntax error, unit 5, file deck.dat: 'T' is "
                             "not a number ('T' cannot be part of one)"},
                    ReadCase{"ParenthesisedPair",
                             "(1.0,2.0)\n",
                             "rr",
                             {0, 0},
                             {},
                             "1:1: list-directed I/O syntax error, unit 5, file deck.dat: '(1.0' "
                             "is not a number ('(' cannot be part of one)"},
                    ReadCase{"ParenthesisEndsToken",
                             "5) 6\n",
                             "ii",
                             {0, 0},
                             {},
                             "1:2: list-directed I/O syntax error, unit 5, file deck.dat: ')' is "
                             "not a number (')' cannot be part of one)"},
                    ReadCase{"ParenthesisAfterLastItem", "5) 6\n", "i", {0}, {5}, ""},
                    ReadCase{"ByteOrderMark",
                             "\xEF\xBB\xBF"
                             "5\n",
                             "i",
                             {0},
                             {},
                             "1:1: list-directed I/O syntax error, unit 5, file deck.dat: "
                             "'\xEF\xBB\xBF"
                             "5' holds U+FEFF ZERO WIDTH NO-BREAK SPACE (byte-order mark), which "
                             "cannot be part of a number"}));

// The line reported is the last one reached: 0 for an empty file, 2 after two blank records. A
// final line without a line feed is not read, even if it holds a complete value, yet it is the
// line named. A line holding just character 26, with or without a carriage return, ends the input,
// so the 5 after it is not reached.
INSTANTIATE_TEST_SUITE_P(
    EndOfFile, FreeFormatReadTest,
    testing::Values(
        ReadCase{"EmptyFile",
                 "",
                 "i",
                 {0},
                 {},
                 "0:0: end-of-file during read, unit 5, file deck.dat: the file is empty"},
        ReadCase{"LastLineWithoutTerminator",
                 "5",
                 "i",
                 {0},
                 {},
                 "1:0: end-of-file during read, unit 5, file deck.dat: line 1 has no line end, so "
                 "it is not read"},
        ReadCase{"ValuesMissing",
                 "1 2\n",
                 "iii",
                 {0, 0, 0},
                 {},
                 "1:0: end-of-file during read, unit 5, file deck.dat"},
        ReadCase{"OnlyBlankRecords",
                 "   \n\n",
                 "i",
                 {0},
                 {},
                 "2:0: end-of-file during read, unit 5, file deck.dat"},
        ReadCase{"EndOfFileCharacter",
                 "\x1a\n5\n",
                 "i",
                 {0},
                 {},
                 "1:0: end-of-file during read, unit 5, file deck.dat: line 1 holds the "
                 "end-of-file character (code 26)"},
        ReadCase{"EndOfFileCharacterWithCarriageReturn",
                 "\x1a\r\n5\n",
                 "i",
                 {0},
                 {},
                 "1:0: end-of-file during read, unit 5, file deck.dat: line 1 holds the "
                 "end-of-file character (code 26)"}));

/// A labelled read of a settlement point: the diagnostic names the line and
/// column of the character at fault, quotes the token whole and names the
/// item, a character beyond ASCII by its code point, and the line where the
/// record began when the fault lies on a later one.
TEST(FreeFormatRead, DiagnosticsPointAtTheTokenAndNameTheItem) {
  struct Case {
    // A C string, so a deck in this table cannot contain a zero byte: the text would end there.
    const char* deck;
    const char* diagnostic;
  };
  const Case cases[] = {
      {"4 1.5\n   2.0x 1\n",
       "2:7: list-directed I/O syntax error, unit 5, file site.dat: '2.0x' is not a number ('x' "
       "cannot be part of one) (settlement point 4: y; the record began on line 1, so a value may "
       "be missing on a line above)"},
      {"\n4\n\n1.5 CLAY\n",
       "4:5: list-directed I/O syntax error, unit 5, file site.dat: 'CLAY' is not a number ('C' "
       "cannot be part of one) (settlement point 4: y; the record began on line 2, so a value may "
       "be missing on a line above)"},
      {"4 1\xC2\xA0"
       "4.0 2 1\n",
       "1:4: list-directed I/O syntax error, unit 5, file site.dat: '1\xC2\xA0"
       "4.0' holds U+00A0 NO-BREAK SPACE, which cannot be part of a number (settlement point 4: "
       "x)"},
      {"4 \xE2\x88\x92"
       "1.5 2 1\n",
       "1:3: list-directed I/O syntax error, unit 5, file site.dat: '\xE2\x88\x92"
       "1.5' holds U+2212 MINUS SIGN, which cannot be part of a number (settlement point 4: x)"},
      {"4 1.5 \xEF\xBC\x92 1\n",
       "1:7: list-directed I/O syntax error, unit 5, file site.dat: '\xEF\xBC\x92' holds U+FF12 "
       "FULLWIDTH DIGIT TWO, which cannot be part of a number (settlement point 4: y)"},
      {"4 1.5 2\xE2\x80\x89"
       "5 1\n",
       "1:8: list-directed I/O syntax error, unit 5, file site.dat: '2\xE2\x80\x89"
       "5' holds U+2009 THIN SPACE, which cannot be part of a number (settlement point 4: y)"},
      {"4 1.5 2\xE2\x82\xAC 1\n",
       "1:8: list-directed I/O syntax error, unit 5, file site.dat: '2\xE2\x82\xAC' holds U+20AC, "
       "which cannot be part of a number (settlement point 4: y)"},
      {"4 1\xC2 2 1\n",
       "1:4: list-directed I/O syntax error, unit 5, file site.dat: '1\\xC2' is not a number "
       "('\\xC2' cannot be part of one) (settlement point 4: x)"},
      {"4 1\xED\xA0\x80 2 1\n",
       "1:4: list-directed I/O syntax error, unit 5, file site.dat: '1\\xED\\xA0\\x80' is not a "
       "number ('\\xED' cannot be part of one) (settlement point 4: x)"},
      {"4, 1.5 , 2.0, 99999999999\n",
       "1:15: input conversion error, unit 5, file site.dat: '99999999999' is beyond the 32-bit "
       "integer range (settlement point 4: first layer)"},
      {"4 3*1E39\n",
       "1:3: input conversion error, unit 5, file site.dat: '3*1E39' is beyond single precision "
       "(settlement point 4: x)"},
      {"4 1.00000000000000000000000000000000000000000000000001.5 2 1\n",
       "1:3: list-directed I/O syntax error, unit 5, file site.dat: "
       "'1.00000000000000000000000000000000000000...' has a second decimal point (settlement "
       "point 4: x)"},
      {"4 \t1\x01 2 1\n",
       "1:5: list-directed I/O syntax error, unit 5, file site.dat: '1\\x01' is not a number "
       "('\\x01' cannot be part of one) (settlement point 4: x)"},
      {"4 1.5\n",
       "1:0: end-of-file during read, unit 5, file site.dat: the deck ends while reading "
       "settlement point 4 of 6: expected y, first layer"},
      {"4 1.5\n\n2.0\n",
       "3:0: end-of-file during read, unit 5, file site.dat: the deck ends while reading "
       "settlement point 4 of 6, whose record began on line 1: expected first layer"},
      {"4 1.5 2.0 1\r4 1.5 2.0 1\r",
       "1:0: end-of-file during read, unit 5, file site.dat: the deck ends while reading "
       "settlement point 4 of 6: expected point number, x, y, first layer; line 1 has no line "
       "end (it holds carriage returns but no line feed), so it is not read"},
      {"4 1.5",
       "1:0: end-of-file during read, unit 5, file site.dat: the deck ends while reading "
       "settlement point 4 of 6: expected point number, x, y, first layer; line 1 has no line "
       "end, so it is not read"},
  };
  // The "settlement point 4" in the messages comes from this label and not from the 4 in the deck:
  // the last row names it although its line is not read at all. The count shows up in the
  // end-of-deck messages, as "4 of 6".
  const RecordLabel label{.group = "settlement point", .entry = 4, .count = 6};
  for (const Case& c : cases) {
    InputFile file(kDeckUnit, "site.dat", c.deck);
    int32_t number = 0;
    int32_t layer = 0;
    float x = 0.0f;
    float y = 0.0f;
    try {
      readFreeFormat(file, label,
                     {{number, "point number"}, {x, "x"}, {y, "y"}, {layer, "first layer"}});
      // Getting here means the read accepted a faulty deck. This records a failure without leaving
      // the loop, so the remaining rows still run.
      ADD_FAILURE() << "no failure for " << c.deck;
    } catch (const RunEnd& end) {
      // The next comparison dereferences the position, so a missing one ends the whole test here.
      ASSERT_TRUE(end.where.has_value());
      EXPECT_EQ(std::to_string(end.where->line) + ":" + std::to_string(end.where->column) + ": " +
                    end.message,
                c.diagnostic);
    }
  }
}

// The item a diagnostic names is carried beside it, without the note of
// where the record began, for a reader of the end that names the item.
TEST(FreeFormatRead, TheItemAtFaultIsCarriedAsData) {
  struct Case {
    const char* what;
    const char* deck;
    bool labelled;
    // Empty where no single item is at fault or named: an unlabelled read, or a deck that ends
    // with several items still missing.
    const char* item;
  };
  const Case cases[] = {
      {"a named item", "4 1.5 2.0x 1\n", true, "settlement point 4: y"},
      {"a record begun on an earlier line", "4 1.5\n   2.0x 1\n", true, "settlement point 4: y"},
      {"an unlabelled read", "4 1.5 2.0x 1\n", false, ""},
      {"the end of the deck", "4 1.5\n", true, ""},
  };
  const RecordLabel label{.group = "settlement point", .entry = 4, .count = 6};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputFile file(kDeckUnit, "site.dat", c.deck);
    int32_t number = 0;
    int32_t layer = 0;
    float x = 0.0f;
    float y = 0.0f;
    try {
      if (c.labelled) {
        readFreeFormat(file, label,
                       {{number, "point number"}, {x, "x"}, {y, "y"}, {layer, "first layer"}});
      } else {
        // Items given without names and without a label, so the diagnostic has nothing to name.
        readFreeFormat(file, {number, x, y, layer});
      }
      ADD_FAILURE() << "no failure";
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.item, c.item);
      // The reader supplies line and column but leaves `file` unset, although the message text
      // mentions the unit's file name. Putting the deck's name in front is left to the caller.
      EXPECT_TRUE(end.awaitsDeckName()) << end.message;
      // An empty item would reduce the search below to a lone parenthesis, which proves nothing.
      if (*c.item != '\0') {
        // The closing parenthesis is left out of the search because the message may go on after
        // the item with the note on where the record began.
        EXPECT_NE(end.message.find("(" + end.item), std::string::npos) << end.message;
      }
    }
  }
}

TEST(FreeFormatRead, KeepsWhereEachValueStood) {
  InputFile file(kDeckUnit, "deck.dat", "first line\n  7,, 2*3\n\t 9\n");
  std::string_view skipped;
  ASSERT_TRUE(file.nextRecord(skipped));
  int32_t a = 0, b = 0, c = 0, d = 0, e = 0;
  readFreeFormat(file, {a, b, c, d, e});
  // The 7 stands at column 3. The null between the commas has a line but column 0. Both copies of
  // 2*3 point at the start of the repeat, column 7. The fifth item comes from the next record,
  // where the tab and the blank put the 9 at column 3.
  const SourcePosition expected[] = {{2, 3}, {2, 0}, {2, 7}, {2, 7}, {3, 3}};
  for (std::size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(file.itemPosition(k).line, expected[k].line) << "item " << k;
    EXPECT_EQ(file.itemPosition(k).column, expected[k].column) << "item " << k;
  }
}

// Both unread items get the place of the slash, column 5, so a later complaint about either can
// point at the character that ended the statement.
TEST(FreeFormatRead, AnItemLeftUnreadBySlashPointsAtTheSlash) {
  InputFile file(kDeckUnit, "deck.dat", "1 2 / 3\n");
  int32_t a = 0, b = 0, c = 0, d = 0;
  readFreeFormat(file, {a, b, c, d});
  EXPECT_EQ(file.itemPosition(2).column, 5);
  EXPECT_EQ(file.itemPosition(3).column, 5);
  // Still the start value: the 3 behind the slash is not assigned.
  EXPECT_EQ(c, 0);
}

/// What the deck checker collects: nothing in a run (no sink), and in a check
/// the values a record leaves over and a comma between digits, each where it
/// stands; text after a slash or after the values is meant and not noted.
TEST(FreeFormatRead, NotesWhatReadsButLooksLikeASlip) {
  struct Case {
    const char* record;
    std::vector<std::string> notes;
  };
  // Leftovers are counted as tokens, so 3*5 is one value, and counting stops at text that is not a
  // number. In "7,500.0 2" the comma at column 2 is noted, 500.0 has already gone to the second
  // item, and just the 2 is left over. The plain "1,2" gives no note although its comma stands
  // directly between digits.
  const Case cases[] = {
      {"1 2 3 4\n", {"1:5: 2 values left over after settlement point 4: '3 4'"}},
      {"1 2 / 3 4\n", {}},
      {"1 2  dense sand 3\n", {}},
      {"1 2, 3*5, dense\n", {"1:6: 1 value left over after settlement point 4: '3*5'"}},
      {"1,2,3,4\n", {"1:5: 2 values left over after settlement point 4: '3,4'"}},
      {"1 2,05\n",
       {"1:4: '2,05' reads as 2 and 05; a decimal comma?",
        "1:5: 1 value left over after settlement point 4: '05'"}},
      {"7,500.0 2\n",
       {"1:2: '7,500.0' reads as 7 and 500.0; a thousands separator?",
        "1:9: 1 value left over after settlement point 4: '2'"}},
      {"1,2\n", {}},
  };
  const RecordLabel label{.group = "settlement point", .entry = 4, .count = 6};
  for (const Case& c : cases) {
    InputFile file(kDeckUnit, "deck.dat", c.record);
    std::vector<ReadNote> notes;
    // Has to come before the read, since notes are gathered while the record is being read.
    file.collectNotes(&notes);
    int32_t a = 0, b = 0;
    readFreeFormat(file, label, {{a, "point number"}, {b, "x"}});
    std::vector<std::string> shown;
    for (const ReadNote& note : notes) {
      shown.push_back(std::to_string(note.where.line) + ":" + std::to_string(note.where.column) +
                      ": " + note.text);
    }
    // Compares the whole list, so an extra note, a missing one or a changed order fails as well;
    // the comma note comes ahead of the leftover note.
    EXPECT_EQ(shown, c.notes) << c.record;
  }
}

// The first token has no decimal point but goes to a real. It must not pass through an integer on
// the way, where minus zero would lose its sign.
TEST(FreeFormatRead, NegativeZeroKeepsItsSign) {
  InputFile file(kDeckUnit, "deck.dat", "-0 -0.0\n");
  float a = 1.0f;
  float b = 1.0f;
  readFreeFormat(file, {a, b});
  EXPECT_EQ(a, 0.0f);
  // Minus zero compares equal to 0.0f, so the equality above cannot tell the two apart; the sign
  // bit can.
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
  // 1,048,576 blanks, so the value starts at column 1,048,577. A fixed record buffer smaller than
  // that would cut it off.
  std::string line(1 << 20, ' ');
  line += "42\n";
  InputFile file(kDeckUnit, "deck.dat", line);
  int32_t value = 0;
  readFreeFormat(file, {value});
  EXPECT_EQ(value, 42);
}

}  // namespace
}  // namespace fsa
