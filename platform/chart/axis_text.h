#pragma once

#include <string>
#include <string_view>

#include "platform/chart/chart_axis.h"

// The one-line text form of a chart axis, kept by the main window per view and in the
// settings file: its range (automatic or fixed), scale and look, as "~"-separated fields
//   automatic~minimum~maximum~logarithmic~inverted~visible~start%~end%~label offset~
//   label factor~increment~minor tick count~axis pen~ticks visible~tick length~tick pen~
//   minor ticks visible~minor tick length~minor tick pen~grid pen~labels visible~
//   label font~label separation%~title visible~title font
// (pens and fonts in the forms of style_text.h, reals in shortest exact form). The
// title's text is the view's and is not part of it.
namespace qv::platform {

std::string AxisToText(const ChartAxis& axis);

// Applies an axis text. A text with a missing, malformed or non-finite field, or with a
// range that cannot be drawn, changes nothing and gives false.
bool AxisFromText(ChartAxis& axis, std::string_view text);

// The text with its range made automatic (the rest kept); for an empty or unreadable
// text, the text of an automatic axis with the defaults of an axis at `position`.
std::string AutomaticAxisText(std::string_view text, AxisPosition position = AxisPosition::Left);

}  // namespace qv::platform
