/// \brief A picture's SVG made fit to sit inside an HTML page beside other
/// pictures.
#pragma once

#include <string>
#include <string_view>

namespace fsa {

/// The SVG text of one picture as an element of an HTML page: without its
/// XML declaration, doctype and comments; every id, and every reference to
/// one (url(#..), href="#..", xlink:href="#.."), prefixed with `prefix`, so
/// that the glyphs and clip paths of two pictures on one page never meet;
/// the root element scaled to the width it is given (its viewBox kept), and
/// marked as an image named by `alt` (HTML-escaped here, as is any text
/// the picture itself holds).
std::string embeddedSvg(std::string_view svg, std::string_view prefix, std::string_view alt);

/// Text for HTML character data or an attribute value: & < > " ' escaped.
std::string escapedHtml(std::string_view text);

/// The text as valid UTF-8 holding only characters an HTML page may: every
/// byte that is no part of a valid UTF-8 sequence, every control character
/// but tab, line feed and carriage return, and every noncharacter becomes
/// U+FFFD. A deck's titles are bytes in whatever encoding its editor used.
std::string validHtmlText(std::string_view text);

}  // namespace fsa
