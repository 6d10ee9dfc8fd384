#pragma once

#include <string>
#include <string_view>

#include "platform/chart/chart_axis.h"

// The settings of an axis as one line of "~"-separated fields, so that views can keep
// an axis per parameter and put it back: range (automatic flag, minimum, maximum),
// scale (visible, logarithmic, inverted, start and end position, label offset and
// factor, increment, minor tick count), the axis line, ticks, minor ticks and grid
// pens, labels (visible, font, separation) and the title (text, font, visible). The
// pixel layout and the label formatter are not settings and are not written.
namespace qv::platform {

std::string AxisToText(const ChartAxis& axis);

// Applies an axis text. An empty text, or one with missing or malformed fields (a
// number that is not finite among them), changes nothing and gives false.
bool AxisFromText(ChartAxis& axis, std::string_view text);

// The text with its range made automatic (every other setting kept); for an empty or
// unreadable text, the text of an automatic axis with the defaults of an axis at
// `position`.
std::string AutomaticAxisText(std::string_view text, AxisPosition position = AxisPosition::Left);

}  // namespace qv::platform
