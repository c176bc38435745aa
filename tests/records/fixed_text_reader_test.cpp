#include "records/fixed_text_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "records/fixed_text.hpp"

namespace fsa {
namespace {

std::string readInto(const std::string& deck, int width, std::size_t length) {
  InputFile file(kDeckUnit, "deck.dat", deck);
  std::string variable(length, '?');
  const TextField field{width, std::span<char>(variable.data(), variable.size())};
  EXPECT_TRUE(readFixedText(file, std::span<const TextField>(&field, 1)));
  return variable;
}

TEST(ReadFixedText, FieldAndVariableWidths) {
  // A255 from a 10-character line: the line and 245 blanks.
  EXPECT_EQ(readInto("0123456789\n", 255, 255), "0123456789" + std::string(245, ' '));
  // A4 into four characters from a two-character line.
  EXPECT_EQ(readInto("AB\n", 4, 4), "AB  ");
  // w >= L: the rightmost L characters of the field.
  EXPECT_EQ(readInto("ABCDEF\n", 4, 2), "CD");
  // w < L: the w characters, then blanks.
  EXPECT_EQ(readInto("ABCDEF\n", 2, 4), "AB  ");
  // Bytes are counted; a tab is an ordinary character.
  EXPECT_EQ(readInto("\tB\r\n", 4, 4), "\tB  ");
}

TEST(ReadFixedText, ConsecutiveFieldsAndTheNextRecord) {
  InputFile file(kDeckUnit, "deck.dat", "ABCDEFG\nSECOND\n");
  FixedText<6> words;
  const TextField fields[] = {{2, std::span<char>(words.chars.data(), 2)},
                              {2, std::span<char>(words.chars.data() + 2, 2)},
                              {2, std::span<char>(words.chars.data() + 4, 2)}};
  ASSERT_TRUE(readFixedText(file, fields));
  EXPECT_EQ(words.view(), "ABCDEF");  // the rest of the record is skipped
  FixedText<4> next;
  const TextField one{4, std::span<char>(next.chars)};
  ASSERT_TRUE(readFixedText(file, std::span<const TextField>(&one, 1)));
  EXPECT_EQ(next.view(), "SECO");
  EXPECT_FALSE(readFixedText(file, std::span<const TextField>(&one, 1)));
}

TEST(ReadFixedText, EndOfFile) {
  InputFile noTerminator(kDeckUnit, "deck.dat", "TITLE");
  FixedText<4> text;
  const TextField field{4, std::span<char>(text.chars)};
  EXPECT_FALSE(readFixedText(noTerminator, std::span<const TextField>(&field, 1)));
  EXPECT_EQ(text.view(), "    ");
}

}  // namespace
}  // namespace fsa
