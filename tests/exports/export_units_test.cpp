#include "exports/export_units.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "model/unit_system.hpp"

namespace fsa {
namespace {

// Inches to two decimals, millimetres to one, whatever the deck's code
// (only code 2 is S.I.); a heave keeps its sign, a value that rounds to
// zero does not.
TEST(QuotedSettlement, InchesToTwoDecimalsMillimetresToOne) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int32_t code;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {1, 4.963, "4.96"},  {1, 0.125, "0.12"},     {1, 0.1251, "0.13"}, {1, -0.608, "-0.61"},
      {1, -0.004, "0.00"}, {3, 4.963, "4.96"},     {2, 96.34, "96.3"},  {2, 96.35001, "96.4"},
      {2, -0.04, "0.0"},   {2, 1234.56, "1234.6"}, {1, nan, "NaN"},     {2, inf, "Inf"},
      {1, -inf, "-Inf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quotedSettlement(c.value, unitNamesFor(c.code)), c.text) << c.code << " " << c.value;
  }
}

}  // namespace
}  // namespace fsa
