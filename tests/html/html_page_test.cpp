#include "html/html_page.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "project/project_file.hpp"
#include "support/in_memory_run.hpp"

namespace fsa {
namespace {

using testing_support::computedRun;
using testing_support::deckText;

std::string page(const ProblemData& data, const ProjectInput* project) {
  const ProjectView view = projectView(data, project);
  HtmlPageSources sources{"deck.dat", "1.0.0", nullptr, {}, &view};
  return htmlPage(data, sources);
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

class HtmlPageProject : public ::testing::Test {
 protected:
  void SetUp() override { run_ = computedRun(deckText(FSA_EXAMPLES "/warehouse-us/deck.dat")); }
  const ProblemData& data() const { return *run_->data; }

 private:
  std::unique_ptr<MemoryRun> run_;
};

TEST_F(HtmlPageProject, TheTitleBlockShowsMarkupAsText) {
  const ProjectInput project = parseProjectFile(R"(
[project]
name = "<script>alert(1)</script> & <b>Sons</b>"
client = "O'Brien \"Holdings\""
notes = """
First line
<hr> second line"""
[[structure]]
name = "<i>Silo</i>"
points = [5, 6]
)",
                                                "p.toml");
  const std::string html = page(data(), &project);
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("<b>Sons"), std::string::npos);
  EXPECT_EQ(html.find("<hr>"), std::string::npos);
  EXPECT_EQ(html.find("<i>Silo"), std::string::npos);
  EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &lt;b&gt;Sons&lt;/b&gt;"),
            std::string::npos);
  EXPECT_NE(html.find("O&apos;Brien &quot;Holdings&quot;"), std::string::npos);
  EXPECT_NE(html.find("First line\n&lt;hr&gt; second line"), std::string::npos);
  // The block comes first on the page, before the deck's title.
  const std::size_t block = html.find("<table class=\"title-block\"");
  ASSERT_NE(block, std::string::npos);
  EXPECT_LT(block, html.find("<h1>"));
  // The structure's name in the summary's table and on each of its pairs.
  EXPECT_GE(count(html, "&lt;i&gt;Silo&lt;/i&gt;"), 2u);
}

TEST_F(HtmlPageProject, WithoutStructuresThePageSaysAllPointsAreOne) {
  for (const char* file : {static_cast<const char*>(nullptr), "[limits]\ntotal = 3\n"}) {
    const ProjectInput project = parseProjectFile(file ? file : "", "p.toml");
    const std::string html = page(data(), file ? &project : nullptr);
    EXPECT_NE(html.find("All points are treated as one structure"), std::string::npos);
    EXPECT_EQ(html.find("By structure"), std::string::npos);
    EXPECT_EQ(html.find("<table class=\"title-block\""), std::string::npos);
  }
}

TEST_F(HtmlPageProject, LimitsAreCheckedInTheSummaryAndTheTables) {
  // Points 3 and 5 settle 4.857 and 4.956 in; the silo's pair 5-6 and the
  // warehouse's pairs with its footing exceed 1/500 and 1.5 in.
  const ProjectInput project = parseProjectFile(R"(
[[structure]]
name = "Warehouse"
points = [1, 2, 3]
[[structure]]
name = "Silo"
points = [5, 6]
[limits]
total = 3
differential = 1.5
angular = 500
)",
                                                "p.toml");
  const std::string html = page(data(), &project);
  EXPECT_NE(html.find("Total settlement up to 3 in</th><td class=\"n check-fail\">2 points beyond"),
            std::string::npos);
  EXPECT_NE(html.find("up to 1/500</th><td class=\"n check-fail\">3 pairs beyond"),
            std::string::npos);
  // Each point's row: 3 and 5 beyond, the others within; point 4 in no
  // structure. Each pair's: 1-2 within both limits, the other three
  // beyond both.
  EXPECT_EQ(
      count(html, "<td class=\"check-fail\">beyond</td><td class=\"check-fail\">beyond</td></tr>"),
      3u);
  EXPECT_EQ(
      count(html, "<td class=\"check-pass\">within</td><td class=\"check-pass\">within</td></tr>"),
      1u);
  EXPECT_EQ(count(html, "<td class=\"check-fail\">beyond</td></tr>"), 2u + 3u);
  EXPECT_EQ(count(html, "<td class=\"check-pass\">within</td></tr>"), 4u + 1u);
  EXPECT_NE(html.find("<td class=\"n\">2.609</td><td></td><td class=\"check-pass\">"),
            std::string::npos);
  // The neighbour pairs: the warehouse's three and the silo's one; none
  // joins the pad's point 4 or crosses between the structures.
  EXPECT_EQ(count(html, "<td>Warehouse</td><td>"), 3u);
  EXPECT_EQ(count(html, "<td>Silo</td><td>5 - 6</td>"), 1u);
  EXPECT_EQ(html.find(" - 4</td>"), std::string::npos);
  EXPECT_EQ(html.find("<td>4 - "), std::string::npos);
}

}  // namespace
}  // namespace fsa
