#pragma once

#include <string>
#include <string_view>

#include "platform/chart/chart_style.h"

// The one-field text forms of pens, brushes, gradients and fonts, used inside series
// style texts and stored by the polygon and line settings:
//   brush     colour#style
//   pen       colour&smalldots&end&visible&style&mode&width
//   gradient  balance$direction$radialx$middle$end$radialy$start$visible
//   font      charset^colour^height^intercharsize^size^ppi^0^pitch^gradient^bold^italic^
//             underline^strikeout^name (blanks of the name written as "*")
// Every number is a decimal integer. A reader applies the text only when all its
// fields are integers (the font name and gradient aside) and leaves the target as it
// was otherwise; it returns whether it applied the text. Sizes are taken within their
// sensible ranges (below), so that a damaged text cannot overflow the layout.
namespace qv::platform {

// The range of sizes, offsets, margins and widths in pixels: ±kMostStylePixels.
inline constexpr int kMostStylePixels = 10000;
// A value taken at the nearest end of lo..hi.
constexpr int Bounded(int value, int lo, int hi) {
  return value < lo ? lo : (value > hi ? hi : value);
}
constexpr int BoundedPixels(int value) {
  return Bounded(value, -kMostStylePixels, kMostStylePixels);
}

std::string BrushToText(const ChartBrush& brush);
bool BrushFromText(std::string_view text, ChartBrush& brush);

std::string PenToText(const ChartPen& pen);
bool PenFromText(std::string_view text, ChartPen& pen);

std::string GradientToText(const ChartGradient& gradient);
bool GradientFromText(std::string_view text, ChartGradient& gradient);

std::string FontToText(const ChartFont& font);
bool FontFromText(std::string_view text, ChartFont& font);

}  // namespace qv::platform
