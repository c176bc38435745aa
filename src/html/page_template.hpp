/// \brief The Mustache templates of the HTML report and its index, and the
/// style sheet they share.
#pragma once

#include <string>

namespace fsa {

/// The page of one deck (html_page.cpp fills it).
const std::string& pageTemplate();

/// The index of several decks' pages (html_index.cpp fills it).
const std::string& indexTemplate();

/// The style sheet, screen and print, put inline in both.
const std::string& pageStyle();

/// The rules of what a project file adds to the page: its title block at
/// the top of the first page, and the colours of the limit checks.
const std::string& titleBlockStyle();

/// The title block's markup, {{#titleBlock}} ... {{/titleBlock}}, shared by
/// the page of a deck and the page of a study.
const std::string& titleBlockTemplate();

}  // namespace fsa
