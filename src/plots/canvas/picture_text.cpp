/*
 * Measures, formats and places the text of PLplot pictures, together with the small shapes drawn
 * around it. Widths are estimated from the characters alone, in multiples of the character height;
 * that estimate decides which tick labels fit an axis and how large a box a label needs. WorldText
 * turns millimetres into world coordinates from the viewport and window in force when it is built,
 * so both must be set first. The drawing helpers change PLplot's current pen, width or window and
 * leave them changed, whereas TickLabelSize restores the character scale when it goes out of
 * scope.
 */
#include "plots/canvas/picture_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string_view>
#include <utility>

#include "records/field_format.hpp"

namespace fsa {

namespace {

// Clamping first keeps a component slightly outside 0 to 1 within PLplot's 0 to 255; 0.25 gives
// 63.75, rounded to 64.
PLINT channel(double value) {
  return static_cast<PLINT>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

/// The margin around a label.
constexpr double kMarginMm = 0.8;

}  // namespace

// From the advance widths of the sans-serif font: digits 0.85 of the
// height, capitals about 0.95, small letters about 0.72, blanks and punctuation less. Characters
// beyond ASCII count as capitals.
double textWidth(const std::string& text) {
  // The sum is in character heights, so callers multiply by the height in millimetres: "12.5"
  // gives 3 * 0.87 + 0.5 = 3.11, or 9.33 mm at 3 mm high.
  double width = 0.0;
  for (unsigned char c : text) {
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

namespace {

/// The labels of ticks at multiples of `step` (1, 2 or 5 times a power of
/// ten): fixed with the decimals the step needs, or scientific where those
/// would be many, with the mantissa digits that tell neighbours apart.
std::vector<std::string> tickLabels(const std::vector<double>& values, double step) {
  constexpr int kMostDecimals = 5;
  constexpr double kLargestFixed = 1.0e6;
  // The small offset keeps a power of ten from falling into the decade below through rounding. A
  // step of 0.05 has exponent -2 and so gets two decimals.
  const int stepExponent = static_cast<int>(std::floor(std::log10(step) + 1e-9));
  double largest = 0.0;
  for (double v : values) largest = std::max(largest, std::fabs(v));
  const int decimals = std::max(0, -stepExponent);
  const bool fixed = decimals <= kMostDecimals && largest < kLargestFixed;
  const int largestExponent =
      largest > 0.0 ? static_cast<int>(std::floor(std::log10(largest))) : stepExponent;
  // The mantissa must reach down to the digit of the step: for values up to 2000000 at a step of
  // 500000 the exponents are 6 and 5, so one decimal gives 1.5e+06.
  const int mantissaDecimals = std::clamp(largestExponent - stepExponent, 0, 6);
  std::vector<std::string> labels;
  char text[64];
  for (double v : values) {
    if (v == 0.0) {
      // Zero is zero whatever the step: "0", not "0.000", which would take
      // the room of a label from its neighbour on a narrow axis.
      std::snprintf(text, sizeof text, "0");
    } else if (fixed) {
      std::snprintf(text, sizeof text, "%.*f", decimals, v);
    } else {
      std::snprintf(text, sizeof text, "%.*e", mantissaDecimals, v);
    }
    labels.emplace_back(text);
  }
  return labels;
}

}  // namespace

std::string settlementLabel(float value) {
  // Table 7's field, F8.3.
  constexpr int kWidth = 8;
  constexpr int kDecimals = 3;
  char field[kMaxFieldWidth + 1] = {};
  formatRealField(field, kWidth, kDecimals, 0, value);
  std::string text(field, kWidth);
  // Asterisks mark a value too wide for the field, such as 12345.678, which needs nine characters;
  // it is shown as 1.235e+04 instead.
  if (text.find('*') != std::string::npos) {
    char scientific[32];
    std::snprintf(scientific, sizeof scientific, "%.3e", static_cast<double>(value));
    return scientific;
  }
  return text.substr(text.find_first_not_of(' '));
}

namespace {

/// The finest 1-2-5 step whose labels, `charMm` high, fit the axis.
AxisTicks fittedTicks(double low, double high, double lengthMm, double charMm, bool along) {
  AxisTicks ticks;
  const double span = high - low;
  // Written so that a NaN span fails the test too; the axis then gets a step but no ticks.
  if (!(span > 0.0) || !std::isfinite(span) || !(lengthMm > 0.0)) {
    ticks.step = 1.0;
    return ticks;
  }
  // Start at about ten intervals and widen the step until the labels fit.
  const double gapMm = (along ? 0.8 : 0.6) * charMm;
  // The power of ten at or below a tenth of the span. For a span of 37 it is 1, so the steps 1 and
  // 2 are passed over as finer than 3.7 and 5 is tried first.
  double power = std::pow(10.0, std::floor(std::log10(span / 10.0)));
  for (int attempt = 0; attempt < 60; ++attempt) {
    for (double factor : {1.0, 2.0, 5.0}) {
      const double step = factor * power;
      if (step < span / 10.0 * (1.0 - 1e-9)) continue;
      std::vector<double> values;
      // The tolerance keeps ticks that lie on an end of the axis: 0.3 / 0.1 comes out just below
      // 3, and a plain floor would lose the last tick.
      const auto first = static_cast<long long>(std::ceil(low / step - 1e-9));
      const auto last = static_cast<long long>(std::floor(high / step + 1e-9));
      // Multiplying by k instead of adding up steps avoids accumulated rounding and makes the tick
      // at zero exactly 0, which tickLabels tests for.
      for (long long k = first; k <= last; ++k) values.push_back(static_cast<double>(k) * step);
      std::vector<std::string> labels = tickLabels(values, step);
      // A label on an end of the axis is written inside it, off centre.
      std::vector<double> justification(values.size(), 0.5);
      const double endZone = 1e-9 * span;
      if (along && !values.empty() && values.front() - low <= endZone) justification.front() = 0.0;
      if (along && !values.empty() && high - values.back() <= endZone) justification.back() = 1.0;
      // A label centred near an end that would reach well past it, into the
      // next panel's labels, is left off its tick.
      for (std::size_t i = 0; along && i < values.size(); ++i) {
        // Position and half width are both in millimetres along the axis. An overhang of up to
        // half a character height is tolerated, and labels already moved inside an end are exempt.
        const double at = (values[i] - low) / span * lengthMm;
        const double half = 0.5 * textWidth(labels[i]) * charMm;
        if (justification[i] == 0.5 &&
            (at - half < -0.5 * charMm || at + half > lengthMm + 0.5 * charMm)) {
          // The tick keeps its value and loses only its text, so the three lists stay the same
          // length; an empty label then takes no width in the fit below.
          labels[i].clear();
        }
      }
      bool fits = true;
      for (std::size_t i = 0; i + 1 < labels.size() && fits; ++i) {
        // From each tick, the share of its label that reaches towards the other.
        const double towardsNext = (1.0 - justification[i]) * textWidth(labels[i]);
        const double towardsLast = justification[i + 1] * textWidth(labels[i + 1]);
        // Along the axis the widths count, across it only the height. Two centred labels "100" at
        // 3 mm need 2.61 * 3 + 2.4 = 10.23 mm along, but any two labels need 4.8 mm across.
        const double needMm = along ? (towardsNext + towardsLast) * charMm + gapMm : charMm + gapMm;
        fits = (values[i + 1] - values[i]) / span * lengthMm >= needMm;
      }
      if (!fits) continue;
      ticks.step = step;
      ticks.values = std::move(values);
      ticks.labels = std::move(labels);
      ticks.justification = std::move(justification);
      for (const std::string& label : ticks.labels) {
        ticks.widestLabel = std::max(ticks.widestLabel, textWidth(label));
      }
      return ticks;
    }
    power *= 10.0;
  }
  ticks.step = span;
  return ticks;
}

}  // namespace

// Ticks whose label was cleared are not counted, so this can be less than the number of values.
int labelledTicks(const AxisTicks& ticks) {
  return static_cast<int>(std::count_if(ticks.labels.begin(), ticks.labels.end(),
                                        [](const std::string& label) { return !label.empty(); }));
}

AxisTicks axisTicks(double low, double high, double lengthMm, double charMm, bool along) {
  // Smaller labels before fewer: an axis with two labelled ends tells
  // nothing of the values between them.
  constexpr std::array<double, 5> kScales = {1.0, 0.9, 0.8, 0.7, 0.6};
  AxisTicks best;
  // Starting below zero makes the first scale count as best even when it yields no labels.
  int bestCount = -1;
  for (double scale : kScales) {
    AxisTicks ticks = fittedTicks(low, high, lengthMm, scale * charMm, along);
    const int count = labelledTicks(ticks);
    // A smaller size must win more labels to be taken; on a tie the larger text stays.
    if (count > bestCount) {
      ticks.labelScale = scale;
      // The width was measured in heights of the reduced text; scaling it makes it a multiple of
      // the caller's full `charMm`.
      ticks.widestLabel *= scale;
      best = std::move(ticks);
      bestCount = count;
    }
    if (count >= kFewestTickLabels) break;
  }
  return best;
}

// The scale in force is recovered as current over default height and multiplied, so tick labels
// shrink relative to the text around them. The zero passed to plschr keeps the default height.
TickLabelSize::TickLabelSize(const AxisTicks& ticks) {
  PLFLT defaultHeight = 0, height = 0;
  plgchr(&defaultHeight, &height);
  scale_ = defaultHeight > 0.0 ? height / defaultHeight : 1.0;
  plschr(0.0, scale_ * ticks.labelScale);
}

TickLabelSize::~TickLabelSize() {
  plschr(0.0, scale_);
}

void setPen(Pen pen, Rgb colour) {
  plscol0(pen, channel(colour.red), channel(colour.green), channel(colour.blue));
}

void setPens() {
  plscmap0n(16);
  setPen(kPenWhite, {1.0, 1.0, 1.0});
  setPen(kPenBlack, {0.0, 0.0, 0.0});
  setPen(kPenDarkGrey, {0.25, 0.25, 0.25});
  setPen(kPenGrey, {0.5, 0.5, 0.5});
  setPen(kPenLightGrey, {0.82, 0.82, 0.82});
  setPen(kPenBlue, {0.13, 0.40, 0.67});
  setPen(kPenRed, {0.70, 0.09, 0.17});
  setPen(kPenGreen, {0.10, 0.50, 0.25});
  setPen(kPenOrange, {0.90, 0.47, 0.0});
}

WorldText::WorldText() {
  PLFLT spaceX0 = 0, spaceX1 = 0, spaceY0 = 0, spaceY1 = 0;
  plgspa(&spaceX0, &spaceX1, &spaceY0, &spaceY1);  // subpage, mm
  PLFLT viewX0 = 0, viewX1 = 0, viewY0 = 0, viewY1 = 0;
  plgvpd(&viewX0, &viewX1, &viewY0, &viewY1);  // viewport, fractions of the subpage
  PLFLT worldX0 = 0, worldX1 = 0, worldY0 = 0, worldY1 = 0;
  plgvpw(&worldX0, &worldX1, &worldY0, &worldY1);
  // A viewport from 0.1 to 0.9 of a 200 mm subpage is 160 mm wide; a window from 0 to 80 on it
  // gives 0.5 world units per mm. The factor is negative on an axis that runs backwards.
  const double mmX = (viewX1 - viewX0) * (spaceX1 - spaceX0);
  const double mmY = (viewY1 - viewY0) * (spaceY1 - spaceY0);
  perMmX_ = (worldX1 - worldX0) / mmX;
  perMmY_ = (worldY1 - worldY0) / mmY;
  PLFLT defaultHeight = 0, height = 0;
  plgchr(&defaultHeight, &height);
  charMm_ = height;
}

WorldBox textBox(double x, double y, const std::string& text, double charMm, double marginMm,
                 double perMmX, double perMmY) {
  // Absolute factors keep x0 below x1 and y0 below y1 on reversed axes too. The text is taken as
  // centred on x and y.
  const double w = (0.5 * textWidth(text) * charMm + marginMm) * std::fabs(perMmX);
  const double h = (0.75 * charMm + marginMm) * std::fabs(perMmY);
  return {x - w, x + w, y - h, y + h};
}

double WorldText::halfWidth(const std::string& text) const {
  return boxAround(0.0, 0.0, text).x1;
}

double WorldText::halfHeight() const {
  // The height of a box does not depend on its text, so an empty string will do.
  return boxAround(0.0, 0.0, "").y1;
}

WorldBox WorldText::boxAround(double x, double y, const std::string& text) const {
  return textBox(x, y, text, charMm_, kMarginMm, perMmX_, perMmY_);
}

void fillBox(const WorldBox& box, Pen fill) {
  PLFLT xs[4] = {box.x0, box.x1, box.x1, box.x0};
  PLFLT ys[4] = {box.y0, box.y0, box.y1, box.y1};
  plcol0(fill);
  plfill(4, xs, ys);
}

void outlineBox(const WorldBox& box, Pen pen, double width) {
  // The first corner is repeated because plline, unlike plfill, does not close the figure.
  PLFLT xs[5] = {box.x0, box.x1, box.x1, box.x0, box.x0};
  PLFLT ys[5] = {box.y0, box.y0, box.y1, box.y1, box.y0};
  plcol0(pen);
  plwidth(width);
  plline(5, xs, ys);
}

// PLplot reads # as the start of an escape sequence and prints ## as a single #, so text from
// outside must pass through here.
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
  labelOnWhite(sizes.boxAround(x, y, text), x, y, text);
}

void labelOnWhite(const WorldBox& box, double x, double y, const std::string& text) {
  // The filled box covers what was drawn before it, so labels must come after the lines they lie
  // on.
  fillBox(box, kPenWhite);
  outlineBox(box, kPenGrey, 0.5);
  plcol0(kPenBlack);
  writeText(x, y, 0.5, text);
}

// Makes coordinates fractions of the whole subpage. A WorldText built earlier no longer matches
// this window.
void onPage() {
  plvpor(0.0, 1.0, 0.0, 1.0);
  plwind(0.0, 1.0, 0.0, 1.0);
}

void segment(double x0, double y0, double x1, double y1) {
  PLFLT xs[2] = {x0, x1};
  PLFLT ys[2] = {y0, y1};
  plline(2, xs, ys);
}

// Draws each run of finite points by itself, so a NaN leaves a gap: with six points and the fourth
// not finite, points 1 to 3 and 5 to 6 are joined. A lone point draws nothing. Both lists must
// have the same length.
void brokenLine(const std::vector<PLFLT>& xs, const std::vector<PLFLT>& ys) {
  std::size_t begin = 0;
  while (begin < xs.size()) {
    while (begin < xs.size() && !(std::isfinite(xs[begin]) && std::isfinite(ys[begin]))) ++begin;
    std::size_t end = begin;
    while (end < xs.size() && std::isfinite(xs[end]) && std::isfinite(ys[end])) ++end;
    if (end - begin >= 2) plline(static_cast<PLINT>(end - begin), &xs[begin], &ys[begin]);
    begin = end;
  }
}

void ringedDot(const WorldText& sizes, double x, double y, double radiusMm, double ringMm,
               int sides, Pen pen) {
  std::vector<PLFLT> xs(static_cast<std::size_t>(sides));
  std::vector<PLFLT> ys(static_cast<std::size_t>(sides));
  // The larger white polygon goes first and the dot on top of it, leaving a ring of `ringMm`.
  // Scaling each axis by its own factor keeps the dot round when the axes differ in scale.
  for (const auto& [grow, fill] : {std::pair{ringMm, kPenWhite}, std::pair{0.0, pen}}) {
    for (int k = 0; k < sides; ++k) {
      const double angle = 2.0 * M_PI * k / sides;
      xs[static_cast<std::size_t>(k)] =
          x + (radiusMm + grow) * std::fabs(sizes.perMmX()) * std::cos(angle);
      ys[static_cast<std::size_t>(k)] =
          y + (radiusMm + grow) * std::fabs(sizes.perMmY()) * std::sin(angle);
    }
    plcol0(fill);
    plfill(sides, xs.data(), ys.data());
  }
}

std::string displayText(std::string_view text) {
  std::string shown;
  for (std::size_t n = 0; n < text.size();) {
    const auto c = static_cast<unsigned char>(text[n]);
    // A whole UTF-8 sequence is kept as it is.
    std::size_t length = 0;
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    if (c >= 0xE0 && c <= 0xEF) length = 3;
    if (c >= 0xF0 && c <= 0xF4) length = 4;
    // The length test comes before the following bytes are read, so a sequence cut off at the end
    // of the text is not read past.
    bool sequence = length > 0 && n + length <= text.size();
    for (std::size_t k = 1; sequence && k < length; ++k) {
      sequence = (static_cast<unsigned char>(text[n + k]) & 0xC0) == 0x80;
    }
    if (sequence) {
      // No overlong forms, surrogates or code points beyond U+10FFFF.
      const auto second = static_cast<unsigned char>(text[n + 1]);
      sequence = !(c == 0xE0 && second < 0xA0) && !(c == 0xED && second > 0x9F) &&
                 !(c == 0xF0 && second < 0x90) && !(c == 0xF4 && second > 0x8F);
    }
    if (sequence) {
      shown.append(text.substr(n, length));
      n += length;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      shown += ' ';
    } else if (c < 0x80) {
      shown += static_cast<char>(c);
    } else {
      // A byte that starts no sequence: taken as Latin-1.
      shown += static_cast<char>(0xC0 | (c >> 6));
      shown += static_cast<char>(0x80 | (c & 0x3F));
    }
    ++n;
  }
  const std::size_t begin = shown.find_first_not_of(' ');
  if (begin == std::string::npos) return "";
  return shown.substr(begin, shown.find_last_not_of(' ') - begin + 1);
}

std::string settlementText(double value) {
  if (value == 0.0) return "0";
  if (!std::isfinite(value)) return "n/a";
  char text[48];
  const double size = std::fabs(value);
  if (size < 0.001) {
    std::snprintf(text, sizeof text, "%.3g", value);
  } else {
    // Keeps about three significant digits without dropping whole ones: 12.34 gives "12.3", 0.0123
    // stays "0.0123" and 1234 prints whole. Zero has returned earlier, as it has no logarithm.
    const int decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(size))));
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
  }
  return text;
}

std::vector<double> spreadApart(const std::vector<double>& wanted, double pitch, double low,
                                double high) {
  const std::size_t n = wanted.size();
  std::vector<double> placed(n);
  if (n == 0) return placed;
  // When the places cannot all fit at the wanted pitch they share the range evenly: five places at
  // pitch 3 between 0 and 10 get 2.5.
  if (n > 1 && static_cast<double>(n - 1) * pitch > high - low) {
    pitch = (high - low) / static_cast<double>(n - 1);
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&wanted](std::size_t a, std::size_t b) { return wanted[a] < wanted[b]; });
  std::vector<double> at(n);
  // The first pass pushes places up, perhaps beyond `high`; the second pulls them back down from
  // there. With wanted 9.5, 9.8 and 3, pitch 1 and range 0 to 10, the sorted places go from 3,
  // 9.5, 10.5 to 3, 9, 10.
  for (std::size_t i = 0; i < n; ++i) {
    at[i] = std::clamp(wanted[order[i]], low, high);
    if (i > 0) at[i] = std::max(at[i], at[i - 1] + pitch);
  }
  at[n - 1] = std::min(at[n - 1], high);
  for (std::size_t i = n - 1; i-- > 0;) at[i] = std::min(at[i], at[i + 1] - pitch);
  // Returns the places to the caller's order, so that the example gives 9, 10, 3.
  for (std::size_t i = 0; i < n; ++i) placed[order[i]] = at[i];
  return placed;
}

}  // namespace fsa
