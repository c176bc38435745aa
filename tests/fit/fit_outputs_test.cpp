/*
 * Checks the text of a time file after a fit: the readings' times and the fitted values go in, and
 * the rest, comments included, stays as it was. timeValues turns item names and numbers into the
 * ItemValue list that fittedTimeFileText takes, and each result is compared as a whole text.
 */
#include "fit/fit_outputs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "studies/study_file.hpp"

namespace fsa {
namespace {

/// The items named, each with its value; `variables` holds the items.
std::vector<ItemValue> timeValues(const std::vector<std::pair<std::string, float>>& items,
                                  std::vector<StudyVariable>& variables) {
  variables.clear();
  // Filled completely before any address is taken: a later push_back could move the elements and
  // leave the pointers in values dangling. For the same reason the caller must keep variables
  // alive and unchanged while it uses the result.
  for (const auto& [item, value] : items) {
    std::string why;
    variables.push_back(*studyItemNamed(item, {}, why));
  }
  std::vector<ItemValue> values;
  for (std::size_t v = 0; v < items.size(); ++v) values.push_back({&variables[v], items[v].second});
  return values;
}

TEST(FittedTimeFile, RewritesOnlyTheValuesItFits) {
  struct Case {
    std::string name;
    std::string text;
    std::vector<std::pair<std::string, float>> items;
    std::string expected;
  };
  const std::vector<float> times = {7.0f, 14.5f, 30.0f};
  // An array over two lines is replaced as one. Without times in the file, the key goes above the
  // first header, since in TOML a key below [layer.1] would belong to that table.
  const std::vector<Case> cases = {
      {"times replaced, a cv in place, comments kept",
       "times = [1, 2,\n  3]  # days\n[layer.1]\ncv = 0.08 # U-2\n[layer.2]\ncv = 0.45\n",
       {{"time.layer.2.cv", 0.3f}},
       "times = [7.0, 14.5, 30.0]  # days\n[layer.1]\ncv = 0.08 # U-2\n[layer.2]\ncv = 0.3\n"},
      {"times put first where the file has none",
       "# site\n[layer.1]\ncv = 0.08\n",
       {{"time.layer.1.cv", 0.125f}},
       "# The readings' times, so that a run gives the fitted settlement at each.\n"
       "times = [7.0, 14.5, 30.0]\n# site\n[layer.1]\ncv = 0.125\n"},
      {"a key the table lacks goes below its header, a table the file lacks at its end",
       "times = [1]\n[layer.1] # clay\ncv = 0.08\n",
       {{"time.layer.1.ch", 0.5f}, {"time.loading.construction_time", 45.0f}},
       "times = [7.0, 14.5, 30.0]\n[layer.1] # clay\nch = 0.5\ncv = 0.08\n"
       "\n[loading]\nconstruction_time = 45.0\n"},
  };
  for (const Case& c : cases) {
    std::vector<StudyVariable> variables;
    EXPECT_EQ(fittedTimeFileText(c.text, "t.toml", times, timeValues(c.items, variables)),
              c.expected)
        << c.name;
  }
}

}  // namespace
}  // namespace fsa
