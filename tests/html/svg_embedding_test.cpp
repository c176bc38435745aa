// Pictures inside a page: several on one page must not share an id, and
// whatever words they hold stay words.
#include "html/svg_embedding.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace fsa {
namespace {

/// The shape of what the cairo SVG surface writes: glyphs and clip paths
/// defined once and used by reference.
const std::string kCairoLike =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "width=\"1600pt\" height=\"1200pt\" viewBox=\"0 0 1600 1200\" version=\"1.1\">\n"
    "<!-- a comment -->\n"
    "<defs>\n"
    "<g>\n<symbol overflow=\"visible\" id=\"glyph0-1\">\n<path d=\"M 1 1 L 2 2\"/>\n</symbol>\n"
    "</g>\n"
    "<clipPath id=\"clip1\">\n<path d=\"M 0 0 L 10 10\"/>\n</clipPath>\n"
    "</defs>\n"
    "<g clip-path=\"url(#clip1)\" clip-rule=\"nonzero\">\n"
    "<use xlink:href=\"#glyph0-1\" x=\"3\" y=\"4\"/>\n<use href=\"#glyph0-1\" x=\"5\" y=\"6\"/>\n"
    "<path style=\"fill:url(#clip1);stroke:none\" d=\"M 0 0\"/>\n"
    "<a href=\"https://example.invalid/#x\"><text x=\"1\" y=\"2\">a &lt;b&gt; & \"c\"</text></a>\n"
    "</g>\n</svg>\n";

std::set<std::string> matches(const std::string& text, const std::string& pattern) {
  std::set<std::string> found;
  const std::regex expression(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), expression);
       it != std::sregex_iterator(); ++it) {
    found.insert((*it)[1].str());
  }
  return found;
}

TEST(SvgEmbedding, EveryIdAndEveryReferenceCarriesThePictureOwnPrefix) {
  const std::string svg = embeddedSvg(kCairoLike, "f2-", "Plan");
  EXPECT_EQ(matches(svg, R"( id="([^"]*)\")"), (std::set<std::string>{"f2-glyph0-1", "f2-clip1"}));
  EXPECT_EQ(matches(svg, R"(href="#([^"]*)\")"), (std::set<std::string>{"f2-glyph0-1"}));
  EXPECT_EQ(matches(svg, R"(url\(#([^)]*)\))"), (std::set<std::string>{"f2-clip1"}));
  // A link that is not a reference to an id is left alone.
  EXPECT_NE(svg.find("href=\"https://example.invalid/#x\""), std::string::npos);
  // Every reference points at an id of the same picture.
  const std::set<std::string> ids = matches(svg, R"( id="([^"]*)\")");
  for (const char* pattern : {R"(href="#([^"]*)\")", R"(url\(#([^)]*)\))"}) {
    for (const std::string& reference : matches(svg, pattern)) {
      EXPECT_TRUE(ids.count(reference)) << reference;
    }
  }
}

TEST(SvgEmbedding, TwoPicturesOnOnePageShareNoId) {
  const std::string page =
      embeddedSvg(kCairoLike, "f1-", "a") + embeddedSvg(kCairoLike, "f2-", "b");
  const std::regex id(R"( id="([^"]*)\")");
  std::set<std::string> seen;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), id); it != std::sregex_iterator();
       ++it) {
    EXPECT_TRUE(seen.insert((*it)[1].str()).second) << "id used twice: " << (*it)[1].str();
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST(SvgEmbedding, TheRootIsAnImageSizedByThePageWithoutDeclarationOrComment) {
  const std::string svg = embeddedSvg(kCairoLike, "f1-", "Plan of <SLAB> & \"F-1\"");
  EXPECT_EQ(svg.rfind("<svg ", 0), 0u) << svg.substr(0, 80);
  EXPECT_EQ(svg.find("<?xml"), std::string::npos);
  EXPECT_EQ(svg.find("<!--"), std::string::npos);
  const std::string root = svg.substr(0, svg.find('>') + 1);
  EXPECT_EQ(root.find(" width="), std::string::npos) << root;
  EXPECT_EQ(root.find(" height="), std::string::npos) << root;
  EXPECT_NE(root.find("viewBox=\"0 0 1600 1200\""), std::string::npos) << root;
  EXPECT_NE(root.find("role=\"img\""), std::string::npos) << root;
  // The alt text is escaped, in the label and in the title.
  EXPECT_NE(root.find("aria-label=\"Plan of &lt;SLAB&gt; &amp; &quot;F-1&quot;\""),
            std::string::npos)
      << root;
  EXPECT_NE(svg.find("<title>Plan of &lt;SLAB&gt; &amp; &quot;F-1&quot;</title>"),
            std::string::npos);
}

TEST(SvgEmbedding, TextInsideAPictureStaysText) {
  const std::string svg = embeddedSvg(kCairoLike, "f1-", "x");
  // The entities the picture made stay; a bare & and quotes are escaped.
  EXPECT_NE(svg.find(">a &lt;b&gt; &amp; &quot;c&quot;</text>"), std::string::npos) << svg;
}

TEST(SvgEmbedding, EscapedHtmlEscapesTheFiveMarkupCharacters) {
  EXPECT_EQ(escapedHtml("<script>a & 'b' \"c\"</script>"),
            "&lt;script&gt;a &amp; &#39;b&#39; &quot;c&quot;&lt;/script&gt;");
  EXPECT_EQ(escapedHtml("plain 1/150"), "plain 1/150");
}

TEST(SvgEmbedding, ValidHtmlTextReplacesWhatNoPageMayHold) {
  const std::string fffd = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"plain\ttab\r\nline", "plain\ttab\r\nline"},
      {"caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8F\x97", "caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8F\x97"},
      // Control characters other than tab and the line ends, C1 ones too.
      {std::string("a\0b\x01\x1B\x7F", 6) + "\xC2\x85",
       "a" + fffd + "b" + fffd + fffd + fffd + fffd},
      // A Latin-1 title: each byte that is no UTF-8 is one replacement.
      {"caf\xE9 \xFC", "caf" + fffd + " " + fffd},
      // Cut sequences, an overlong slash, a surrogate, beyond U+10FFFF.
      {"\xE2\x80", fffd + fffd},
      {"\xC0\xAF", fffd + fffd},
      {"\xED\xA0\x80", fffd + fffd + fffd},
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      // Noncharacters.
      {"\xEF\xBF\xBE\xEF\xB7\x90", fffd + fffd},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(validHtmlText(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace fsa
