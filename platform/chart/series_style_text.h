#pragma once

#include <string>
#include <string_view>

#include "platform/chart/chart_series.h"

// The display settings of a series as one line of "~"-separated fields: the series
// colour, transparency and cursor, its marks (font, brush, frame, callout, shadow in
// the text forms of style_text.h), the class name, then the fields of the class (for
// a line series: line pen, pointer, error gates, ordering). Titles, data, axes,
// visibility and owner are not display settings and are not written.
namespace qv::platform {

std::string SeriesStyleToText(const ChartSeries& series);

// Applies a style text to a series. An empty text, one that names another series
// class, or one whose fields are missing or malformed changes nothing and gives false.
bool SeriesStyleFromText(ChartSeries& series, std::string_view text);

}  // namespace qv::platform
