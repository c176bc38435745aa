/*
 * Turns floats and doubles into json values or plain text, asking nonFiniteName first so that NaN
 * and infinities become names instead of numbers.
 */
#include "exports/json_values.hpp"

#include <cmath>

namespace fsa {

const char* nonFiniteName(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return nullptr;
}

FloatJson floatValue(float value) {
  if (const char* name = nonFiniteName(value)) return name;
  return value;
}

DoubleJson doubleValue(double value) {
  if (const char* name = nonFiniteName(value)) return name;
  return value;
}

std::string floatText(float value) {
  // Returned without dump, which would put quotes around the name.
  if (const char* name = nonFiniteName(value)) return name;
  return FloatJson(value).dump();
}

std::string doubleText(double value) {
  if (const char* name = nonFiniteName(value)) return name;
  return DoubleJson(value).dump();
}

}  // namespace fsa
