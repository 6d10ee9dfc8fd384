#pragma once

// What the parts of the quality-control window share: colours, the texts of the data
// kinds and small conversions. Included by the window's own files only.

#include <QString>
#include <string>

#include "platform/chart/chart_color.h"
#include "platform/chart/line_series.h"

namespace qv::qcform {

using platform::ChartColor;
using platform::RgbColor;

inline constexpr ChartColor kGrey = RgbColor(128, 128, 128);
inline constexpr ChartColor kMarkerRed = RgbColor(255, 0, 0);
inline constexpr ChartColor kMarkerBlue = RgbColor(0, 0, 255);

inline QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

inline bool Visible(const platform::LineSeries* s) {
  return s && s->Active;
}

struct DataKindTexts {
  const char* item;
  const char* axis;
  const char* title;
};
inline constexpr DataKindTexts kDataKinds[6] = {
    {"V/MN/AB/I", "<font name=arial>V/I/MN/AB", "Normed resistance data"},
    {"V/I", "<font name=arial>V/I", "Resistance data"},
    {"app.resistivity", "<font name=symbol>r<font name=arial size=-2>a",
     "Apparent resistivity data"},
    {"app.polarizability", "<font name=symbol>h<font name=arial size=-2>a",
     "Apparent polarizability data"},
    {"Voltage", "<font name=arial>V", "Voltage data"},
    {"Current", "<font name=arial>I", "Current data"}};

}  // namespace qv::qcform
