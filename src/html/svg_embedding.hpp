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

}  // namespace fsa
