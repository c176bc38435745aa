/*
 * Builds the overview page of a run of several decks and writes it to disk. htmlIndexEntry boils
 * one finished deck down to ready-made text; htmlIndex turns the entries into template data,
 * renders them with the index template and passes the result through validHtmlText. The entries
 * hold only strings, so the problem data need not outlive the call that made them. An empty page,
 * category or failure string means there is none, and becomes a false value in the template.
 */
#include "html/html_index.hpp"

#include <string_view>

#include "exports/export_file.hpp"
#include "exports/export_units.hpp"
#include "exports/results_summary.hpp"
#include "html/html_numbers.hpp"
#include "html/html_page.hpp"
#include "html/page_template.hpp"
#include "html/svg_embedding.hpp"

namespace fsa {

namespace {

/// A page's file name as a relative link: every byte but the letters,
/// digits and "-._~" percent-encoded, so that a deck named "h#frag.dat" or
/// "q?x=1.dat" links to its own page, not to a fragment or a query of
/// another.
std::string linkText(std::string_view name) {
  // Upper-case hexadecimal digits, two to a byte: '#' is 0x23 and becomes "%23".
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string link;
  for (const char ch : name) {
    // Without the cast a byte above 127 could be negative where char is signed, and the shift
    // below would index outside kDigits.
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      link += ch;
    } else {
      link += '%';
      link += kDigits[c >> 4];
      link += kDigits[c & 15];
    }
  }
  return link;
}

}  // namespace

HtmlIndexEntry htmlIndexEntry(const ProblemData& data, const std::string& deck,
                              const std::string& page) {
  const ResultsSummary summary = resultsSummary(data);
  const UnitNames units = unitNamesFor(data.control.unitSystem);
  HtmlIndexEntry entry;
  entry.deck = deck;
  entry.page = page;
  const std::string_view title = data.control.title[0].trimmed();
  entry.title = std::string(title);
  // Without a largest settlement the column reads "none" rather than staying blank; the pair below
  // is treated alike, but its category is then left empty.
  if (const auto& largest = summary.largestSettlement) {
    entry.largest = reportDecimals(largest->settlement, 3) + " " + units.settlement + " at point " +
                    std::to_string(largest->pointNo);
  } else {
    entry.largest = "none";
  }
  if (const auto& pair = summary.largestBeta) {
    entry.category = categoryName(pair->category);
    // `first` and `second` are positions in the deck's point list, not the point numbers the user
    // knows, so they are looked up.
    entry.beta = oneInText(pair->beta) + " (" + entry.category + "), points " +
                 std::to_string(data.points[pair->first].pointNo) + " and " +
                 std::to_string(data.points[pair->second].pointNo);
  } else {
    entry.beta = "none";
  }
  return entry;
}

std::string htmlIndex(const std::vector<HtmlIndexEntry>& decks, const std::string& version) {
  kainjow::mustache::list rows;
  for (const HtmlIndexEntry& deck : decks) {
    kainjow::mustache::data row;
    row.set("deck", deck.deck);
    // A false value makes Mustache skip the section, so a deck without a page gets no link; an
    // empty string would depend on how the template engine judges emptiness.
    row.set("page", deck.page.empty() ? kainjow::mustache::data(false) : linkText(deck.page));
    row.set("title", deck.title);
    row.set("largest", deck.largest);
    row.set("beta", deck.beta);
    row.set("category", deck.category.empty() ? kainjow::mustache::data(false) : deck.category);
    row.set("failure", deck.failure.empty() ? kainjow::mustache::data(false) : deck.failure);
    rows.push_back(row);
  }
  kainjow::mustache::data page;
  page.set("decks", rows);
  page.set("count", std::to_string(decks.size()));
  page.set("version", version);
  page.set("style", pageStyle());
  return validHtmlText(renderTemplate(indexTemplate(), page));
}

void writeHtmlIndex(const std::filesystem::path& file, const std::vector<HtmlIndexEntry>& decks,
                    const std::string& version) {
  writeExportFile(file, htmlIndex(decks, version));
}

}  // namespace fsa
