/// \brief The index of the HTML reports of several decks run together.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/problem_data.hpp"

namespace fsa {

/// One deck's row: what its page says first, or why it has none.
struct HtmlIndexEntry {
  std::string deck;      ///< as given on the command line
  std::string page;      ///< "STEM.html"; empty when the deck ended any other way
  std::string title;     ///< its first title line
  std::string largest;   ///< "1.234 in at point 7"
  std::string beta;      ///< "1/482 (machinery), points 3 and 7"
  std::string category;  ///< "machinery"; empty without a pair
  std::string failure;   ///< "fsa: ..." for a deck that did not end normally
};

/// The row of a deck that ended normally, its page `page`.
HtmlIndexEntry htmlIndexEntry(const ProblemData& data, const std::string& deck,
                              const std::string& page);

/// index.html: one row per deck, in command-line order.
std::string htmlIndex(const std::vector<HtmlIndexEntry>& decks, const std::string& version);

/// Writes it to `file`; ends the run (status 2) when it cannot.
void writeHtmlIndex(const std::filesystem::path& file, const std::vector<HtmlIndexEntry>& decks,
                    const std::string& version);

}  // namespace fsa
