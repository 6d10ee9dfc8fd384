#pragma once

#include <QColor>
#include <cstdint>

// Colours of the chart layer are the program's integers R + 256·G + 65536·B, so that
// they travel unchanged between palettes, settings texts and series. Two marks sit
// outside the RGB range: "none" (nothing is drawn) and "default" (the series' own
// colour applies).
namespace qv::platform {

using ChartColor = std::int32_t;

inline constexpr ChartColor kColorNone = 0x1FFFFFFF;
inline constexpr ChartColor kColorDefault = 0x20000000;

inline constexpr ChartColor kBlack = 0x000000;
inline constexpr ChartColor kWhite = 0xFFFFFF;
inline constexpr ChartColor kRed = 0x0000FF;
inline constexpr ChartColor kGreen = 0x008000;
inline constexpr ChartColor kLime = 0x00FF00;
inline constexpr ChartColor kBlue = 0xFF0000;
inline constexpr ChartColor kYellow = 0x00FFFF;
inline constexpr ChartColor kGray = 0x808080;
inline constexpr ChartColor kSilver = 0xC0C0C0;

constexpr ChartColor RgbColor(int r, int g, int b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr int RedOf(ChartColor c) {
  return c & 0xFF;
}
constexpr int GreenOf(ChartColor c) {
  return (c >> 8) & 0xFF;
}
constexpr int BlueOf(ChartColor c) {
  return (c >> 16) & 0xFF;
}

// The Qt colour of a chart colour; "none" gives a fully transparent colour, "default"
// gives `fallback`. Other values outside RGB (system colours) are taken by their low
// three bytes.
QColor ToQColor(ChartColor color, ChartColor fallback = kBlack);
ChartColor FromQColor(const QColor& color);

}  // namespace qv::platform
