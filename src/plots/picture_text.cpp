/*
 * Sets PLplot's pens, estimates how much room a text takes in world coordinates, chooses places
 * for labels and draws boxes and literal text. WorldText turns millimetres into world units from
 * the viewport, window and character size in force when it is built, and its boxes can serve as
 * LabelPlacer's candidates or as the white ground of a label. LabelPlacer remembers the boxes it
 * has handed out, so the order of the requests affects the result.
 */
#include "plots/picture_text.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fsa {

namespace {

// Clamps before scaling, so a colour part outside 0 to 1 cannot leave the byte range; 0.5 becomes
// 127.5 and rounds to 128.
PLINT channel(double value) {
  return static_cast<PLINT>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

/// The margin around a label.
constexpr double kMarginMm = 0.8;

/// Width of a line of text in PLplot character heights, from the advance
/// widths of the sans-serif font the cairo devices use, a little generous:
/// digits 0.85 of the height, capitals about 0.95, small letters about
/// 0.72, blanks and punctuation less. Characters beyond ASCII count as
/// capitals.
double textWidth(const std::string& text) {
  double width = 0.0;
  for (unsigned char c : text) {
    // Only the first byte of a multibyte character is counted, so an accented letter of two bytes
    // adds 1.0, not 2.0. As a plain example, "12 mm" comes to 2 * 0.87 + 0.5 + 2 * 0.76 = 3.76
    // heights.
    if ((c & 0xC0) == 0x80) continue;  // inside a UTF-8 character
    if (c >= '0' && c <= '9') {
      width += 0.87;
    } else if (c >= 'a' && c <= 'z') {
      width += 0.76;
    } else if (c == ' ' || c == '.' || c == ':' || c == ',' || c == ';' || c == '(' || c == ')') {
      width += 0.5;
    } else if (c == '-') {
      width += 0.6;
    } else {
      width += 1.0;
    }
  }
  return width;
}

}  // namespace

void setPen(Pen pen, Rgb colour) {
  plscol0(pen, channel(colour.red), channel(colour.green), channel(colour.blue));
}

void setPens() {
  // The palette is sized first, because plscol0 only accepts an index within it.
  plscmap0n(16);
  setPen(kPenWhite, {1.0, 1.0, 1.0});
  setPen(kPenBlack, {0.0, 0.0, 0.0});
  setPen(kPenDarkGrey, {0.25, 0.25, 0.25});
  setPen(kPenGrey, {0.5, 0.5, 0.5});
  setPen(kPenLightGrey, {0.82, 0.82, 0.82});
  setPen(kPenBlue, {0.13, 0.40, 0.67});
  setPen(kPenRed, {0.70, 0.09, 0.17});
}

// Build this after plvpor, plwind and plschr: it is a snapshot and does not follow later changes.
// The viewport must have some width and height, since both are divided by.
WorldText::WorldText() {
  PLFLT spaceX0 = 0, spaceX1 = 0, spaceY0 = 0, spaceY1 = 0;
  plgspa(&spaceX0, &spaceX1, &spaceY0, &spaceY1);  // subpage, mm
  PLFLT viewX0 = 0, viewX1 = 0, viewY0 = 0, viewY1 = 0;
  plgvpd(&viewX0, &viewX1, &viewY0, &viewY1);  // viewport, fractions of the subpage
  PLFLT worldX0 = 0, worldX1 = 0, worldY0 = 0, worldY1 = 0;
  plgvpw(&worldX0, &worldX1, &worldY0, &worldY1);
  const double mmX = (viewX1 - viewX0) * (spaceX1 - spaceX0);
  const double mmY = (viewY1 - viewY0) * (spaceY1 - spaceY0);
  // A viewport from 0.1 to 0.7 of a 200 mm subpage is 120 mm wide; a window of 60 units across it
  // gives 0.5 units per mm. A reversed axis makes the factor negative, which is why the half sizes
  // take its absolute value.
  perMmX_ = (worldX1 - worldX0) / mmX;
  perMmY_ = (worldY1 - worldY0) / mmY;
  PLFLT defaultHeight = 0, height = 0;
  plgchr(&defaultHeight, &height);
  charMm_ = height;
}

double WorldText::halfWidth(const std::string& text) const {
  // With 3 mm characters and 0.5 units per mm, "12 mm" gives (0.5 * 3.76 * 3 + 0.8) * 0.5 = 3.22
  // units.
  return (0.5 * textWidth(text) * charMm_ + kMarginMm) * std::fabs(perMmX_);
}

double WorldText::halfHeight() const {
  return (0.75 * charMm_ + kMarginMm) * std::fabs(perMmY_);
}

WorldBox WorldText::boxAround(double x, double y, const std::string& text) const {
  const double w = halfWidth(text);
  const double h = halfHeight();
  return {x - w, x + w, y - h, y + h};
}

// Returns the index of the cheapest candidate and records its box as taken, even when it still
// overlaps something. The list must not be empty. Costs add up: a place touching two labels costs
// 2 and beats one touching a single blocked box at 20.
std::size_t LabelPlacer::place(const std::vector<WorldBox>& candidates) {
  constexpr std::size_t kLabelCost = 1;
  constexpr std::size_t kBlockedCost = 20;
  constexpr std::size_t kOutsideCost = 100;
  std::size_t best = 0;
  std::size_t least = std::numeric_limits<std::size_t>::max();
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    // Kept a little apart, so that two labels side by side do not read as one.
    const WorldBox& box = candidates[c];
    const WorldBox apart{box.x0 - spacingX_, box.x1 + spacingX_, box.y0 - spacingY_,
                         box.y1 + spacingY_};
    std::size_t cost = box.inside(window_) ? 0 : kOutsideCost;
    for (const WorldBox& other : blocked_) cost += box.overlaps(other) ? kBlockedCost : 0;
    for (const WorldBox& other : taken_) cost += apart.overlaps(other) ? kLabelCost : 0;
    // The strict comparison keeps the earlier of two equal candidates, so callers should list them
    // in order of preference.
    if (cost < least) {
      least = cost;
      best = c;
    }
    if (cost == 0) break;
  }
  taken_.push_back(candidates[best]);
  return best;
}

void fillBox(const WorldBox& box, Pen fill) {
  PLFLT xs[4] = {box.x0, box.x1, box.x1, box.x0};
  PLFLT ys[4] = {box.y0, box.y0, box.y1, box.y1};
  plcol0(fill);
  plfill(4, xs, ys);
}

void outlineBox(const WorldBox& box, Pen pen, double width) {
  // The first corner is repeated because plline, unlike plfill, does not close the shape.
  PLFLT xs[5] = {box.x0, box.x1, box.x1, box.x0, box.x0};
  PLFLT ys[5] = {box.y0, box.y0, box.y1, box.y1, box.y0};
  plcol0(pen);
  plwidth(width);
  plline(5, xs, ys);
}

// PLplot reads # as the start of an escape sequence and prints ## as a single one, so "#1" is
// passed as "##1". Apply this once only; writeText already does it, so its callers pass the text
// as it is.
std::string literalText(const std::string& text) {
  std::string literal;
  for (char c : text) {
    literal += c;
    if (c == '#') literal += '#';
  }
  return literal;
}

void writeText(double x, double y, double just, const std::string& text) {
  plptex(x, y, 1.0, 0.0, just, literalText(text).c_str());
}

void labelOnWhite(const WorldText& sizes, double x, double y, const std::string& text) {
  const WorldBox box = sizes.boxAround(x, y, text);
  fillBox(box, kPenWhite);
  outlineBox(box, kPenGrey, 0.5);
  plcol0(kPenBlack);
  // Centred on x to match boxAround, and drawn last so that the white fill does not cover it.
  writeText(x, y, 0.5, text);
}

}  // namespace fsa
