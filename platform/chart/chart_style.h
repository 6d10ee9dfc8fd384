#pragma once

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QRectF>
#include <QString>

#include "platform/chart/chart_color.h"

// Pens, brushes, gradients and fonts of the chart layer. They hold the numbers that
// the settings texts store (style codes, colours as integers, font sizes in points)
// and turn into Qt objects only when something is drawn.
namespace qv::platform {

// Chart pixels are 1/96 inch on every device, so a drawing looks the same on the
// screen, in a picture file, a PDF or a printout.
inline constexpr double kChartDpi = 96.0;

enum class PenStyle { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Clear = 5 };
enum class PenEnd { Round = 0, Square = 1, Flat = 2 };
// The largest font size in points (either sign): larger sizes are drawn at it.
inline constexpr int kLargestFontSize = 1000;

// The raster mode of a pen; 4 copies, 15 is "not xor" (drawing twice erases).
inline constexpr int kPenModeCopy = 4;
inline constexpr int kPenModeNotXor = 15;

struct ChartPen {
  ChartColor color = kBlack;
  bool visible = true;
  PenStyle style = PenStyle::Solid;
  int width = 1;
  bool smallDots = false;
  PenEnd end = PenEnd::Round;
  int mode = kPenModeCopy;

  bool Draws() const { return visible && style != PenStyle::Clear && color != kColorNone; }
  // Qt::NoPen when the pen draws nothing. A pen colour "default" takes `fallback`.
  QPen ToQPen(ChartColor fallback = kBlack) const;
};

enum class BrushStyle {
  Solid = 0,
  Clear = 1,
  Horizontal = 2,
  Vertical = 3,
  ForwardDiagonal = 4,
  BackwardDiagonal = 5,
  Cross = 6,
  DiagonalCross = 7
};

struct ChartBrush {
  ChartColor color = kWhite;
  BrushStyle style = BrushStyle::Solid;

  bool Fills() const { return style != BrushStyle::Clear && color != kColorNone; }
  QBrush ToQBrush(ChartColor fallback = kWhite) const;
};

enum class GradientDirection {
  TopBottom = 0,
  BottomTop = 1,
  LeftRight = 2,
  RightLeft = 3,
  FromCenter = 4,
  FromTopLeft = 5,
  FromBottomLeft = 6,
  Radial = 7
};

struct ChartGradient {
  bool visible = false;
  GradientDirection direction = GradientDirection::TopBottom;
  ChartColor startColor = kWhite;
  ChartColor midColor = kColorNone;  // none: two-colour gradient
  ChartColor endColor = kYellow;
  int balance = 50;  // percent of the way where the middle colour sits
  int radialX = 0;   // offset of a radial centre in pixels
  int radialY = 0;

  QBrush ToQBrush(const QRectF& rect) const;
};

struct ChartFont {
  QString name = QStringLiteral("Arial");
  int size = 8;  // points
  ChartColor color = kBlack;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int charset = 1;  // kept for the settings texts
  int interCharSize = 0;
  int pitch = 0;
  ChartGradient gradient;

  // Font height in chart pixels (the absolute height of the font), at most that of
  // kLargestFontSize.
  int PixelHeight() const;
  // The Qt font, sized in chart pixels.
  QFont ToQFont() const;
};

// A drop shadow behind marks and legends.
struct ChartShadow {
  bool visible = false;
  ChartColor color = kGray;
  int size = 3;
};

}  // namespace qv::platform
