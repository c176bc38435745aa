#include "html/svg_embedding.hpp"

#include <boost/locale/utf.hpp>
#include <stdexcept>

namespace fsa {

namespace {

bool startsWith(std::string_view text, std::size_t at, std::string_view word) {
  return text.compare(at, word.size(), word) == 0;
}

/// The attribute text of one tag (between '<' and '>', both excluded) with
/// its ids and references to ids prefixed.
std::string prefixedTag(std::string_view tag, std::string_view prefix) {
  std::string out;
  out.reserve(tag.size() + 16);
  std::size_t at = 0;
  while (at < tag.size()) {
    const char c = tag[at];
    // An attribute value: the part of the tag where ids live.
    if (c == '"' || c == '\'') {
      const std::size_t end = tag.find(c, at + 1);
      if (end == std::string_view::npos) throw std::runtime_error("an unterminated attribute");
      std::string_view value = tag.substr(at + 1, end - at - 1);
      // Which attribute: the name before the '='.
      std::size_t nameEnd = out.size();
      while (nameEnd > 0 && (out[nameEnd - 1] == '=' || out[nameEnd - 1] == ' ')) --nameEnd;
      std::size_t nameStart = nameEnd;
      while (nameStart > 0 && out[nameStart - 1] != ' ' && out[nameStart - 1] != '\n' &&
             out[nameStart - 1] != '\t') {
        --nameStart;
      }
      const std::string name = out.substr(nameStart, nameEnd - nameStart);
      out += c;
      if (name == "id") {
        out.append(prefix);
        out.append(value);
      } else if ((name == "href" || name == "xlink:href") && !value.empty() && value[0] == '#') {
        out += '#';
        out.append(prefix);
        out.append(value.substr(1));
      } else {
        // url(#name) in any attribute (clip-path, fill, mask, style).
        std::size_t from = 0;
        for (std::size_t ref = value.find("url(#"); ref != std::string_view::npos;
             ref = value.find("url(#", from)) {
          out.append(value.substr(from, ref + 5 - from));
          out.append(prefix);
          from = ref + 5;
        }
        out.append(value.substr(from));
      }
      out += c;
      at = end + 1;
      continue;
    }
    out += c;
    ++at;
  }
  return out;
}

}  // namespace

std::string escapedHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string validHtmlText(std::string_view text) {
  namespace utf = boost::locale::utf;
  constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
  std::string out;
  out.reserve(text.size());
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at != end) {
    const char* const start = at;
    const utf::code_point c = utf::utf_traits<char>::decode(at, end);
    if (c == utf::illegal || c == utf::incomplete) {
      // One replacement a byte: the bytes after a bad one may start a
      // good character.
      out += kReplacement;
      at = start + 1;
      continue;
    }
    const bool control =
        (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || (c >= 0x7F && c <= 0x9F);
    const bool nonCharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
    if (control || nonCharacter) {
      out += kReplacement;
    } else {
      out.append(start, at);
    }
  }
  return out;
}

std::string embeddedSvg(std::string_view svg, std::string_view prefix, std::string_view alt) {
  std::string out;
  out.reserve(svg.size() + 256);
  bool root = true;
  int openTextElements = 0;
  std::size_t at = 0;
  while (at < svg.size()) {
    if (svg[at] != '<') {
      // Character data: whatever a picture says in words is shown as
      // words, never read as markup.
      const std::size_t next = svg.find('<', at);
      const std::string_view data =
          svg.substr(at, next == std::string_view::npos ? std::string_view::npos : next - at);
      std::string_view trimmed = data;
      while (!trimmed.empty() && (trimmed.front() == '\n' || trimmed.front() == ' ')) {
        trimmed.remove_prefix(1);
      }
      if (!trimmed.empty() || openTextElements > 0) {
        // Entities the SVG writer made stay as they are; bare text is escaped.
        std::size_t from = 0;
        for (std::size_t k = 0; k < data.size(); ++k) {
          if (data[k] == '&' && data.find(';', k) != std::string_view::npos &&
              data.find(';', k) - k < 10) {
            continue;
          }
          if (data[k] == '&' || data[k] == '>' || data[k] == '"' || data[k] == '\'') {
            out.append(data.substr(from, k - from));
            out += escapedHtml(data.substr(k, 1));
            from = k + 1;
          }
        }
        out.append(data.substr(from));
      } else if (!out.empty()) {
        out += '\n';
      }
      at = next == std::string_view::npos ? svg.size() : next;
      continue;
    }
    // Declarations, processing instructions and comments are not for a page.
    if (startsWith(svg, at, "<?")) {
      const std::size_t end = svg.find("?>", at);
      at = end == std::string_view::npos ? svg.size() : end + 2;
      continue;
    }
    if (startsWith(svg, at, "<!--")) {
      const std::size_t end = svg.find("-->", at);
      at = end == std::string_view::npos ? svg.size() : end + 3;
      continue;
    }
    if (startsWith(svg, at, "<!")) {
      const std::size_t end = svg.find('>', at);
      at = end == std::string_view::npos ? svg.size() : end + 1;
      continue;
    }
    // A tag: '<', the name and attributes with quoted values, '>'.
    std::size_t end = at + 1;
    char quote = 0;
    while (end < svg.size() && (quote != 0 || svg[end] != '>')) {
      if (quote == 0 && (svg[end] == '"' || svg[end] == '\'')) {
        quote = svg[end];
      } else if (quote != 0 && svg[end] == quote) {
        quote = 0;
      }
      ++end;
    }
    if (end >= svg.size()) throw std::runtime_error("an unterminated tag in a picture");
    std::string tag = prefixedTag(svg.substr(at + 1, end - at - 1), prefix);
    if (startsWith(tag, 0, "text") || startsWith(tag, 0, "tspan")) {
      if (tag.back() != '/') ++openTextElements;
    } else if (startsWith(tag, 0, "/text") || startsWith(tag, 0, "/tspan")) {
      --openTextElements;
    }
    if (root && startsWith(tag, 0, "svg")) {
      root = false;
      // The page sets the size; the viewBox keeps the proportions, and a
      // picture given more height than they need sits on its caption.
      for (const char* attribute : {" width=\"", " height=\"", " preserveAspectRatio=\""}) {
        const std::size_t from = tag.find(attribute);
        if (from == std::string::npos) continue;
        const std::size_t to = tag.find('"', from + std::string_view(attribute).size());
        tag.erase(from, to + 1 - from);
      }
      const std::string label = escapedHtml(alt);
      out += '<' + tag + " preserveAspectRatio=\"xMidYMax meet\" role=\"img\" aria-label=\"" +
             label + "\"><title>" + label + "</title>";
      at = end + 1;
      continue;
    }
    out += '<';
    out += tag;
    out += '>';
    at = end + 1;
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace fsa
