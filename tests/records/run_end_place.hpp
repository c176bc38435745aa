/// \brief A check the readers' tests share: the place an end carries as
/// data is the place its message names.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "records/run_end.hpp"

namespace fsa {

/// The end of a reader of `file`: the file, line and column it carries are
/// those in front of its message, and its item closes the message.
inline void expectPlaceAsWritten(const RunEnd& end, const std::string& file) {
  EXPECT_EQ(end.file, file) << end.message;
  ASSERT_TRUE(end.where.has_value()) << end.message;
  EXPECT_GT(end.where->line, 0) << end.message;
  EXPECT_GT(end.where->column, 0) << end.message;
  EXPECT_EQ(end.message.rfind(placeText(file, *end.where), 0), 0u) << end.message;
  if (!end.item.empty()) {
    EXPECT_TRUE(end.message.ends_with(" (" + end.item + ")")) << end.message;
  }
}

}  // namespace fsa
