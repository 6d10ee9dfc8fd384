#pragma once

#include <QFontMetricsF>
#include <QString>
#include <functional>
#include <vector>

#include "platform/chart/chart_style.h"

// One axis of a chart: its range (automatic from the series or fixed), its scale
// (linear or logarithmic, possibly inverted), where it sits in pixels after the
// chart's layout, its ticks and the texts of its labels.
//
// Labels show a transformed value: (value + LabelOffset) × LabelFactor. The section
// charts use this to show elevations on a depth axis (factor -1, offset minus the
// reference elevation) without changing the plotted values.
namespace qv::platform {

enum class AxisPosition { Left = 0, Top = 1, Right = 2, Bottom = 3 };

struct AxisLabelStyle {
  bool visible = true;
  ChartFont font;
  int separation = 40;  // percent of a label's size kept free between neighbours
};

struct AxisTitleStyle {
  QString text;  // may hold the chart's mini-markup
  ChartFont font;
  bool visible = true;
  // 0: beside the axis, turned along it. Otherwise inside the plot, level, taking no room
  // of its own: 1 at its top left corner, 2 at its top right, 3 at its bottom right.
  int inAxisPosition = 0;
};

struct AxisTickStyle {
  bool visible = true;
  int length = 4;  // pixels, outward from the plot
  ChartPen pen;
};

class ChartAxis {
 public:
  explicit ChartAxis(AxisPosition position);

  AxisPosition Position() const { return position_; }
  bool Horizontal() const {
    return position_ == AxisPosition::Bottom || position_ == AxisPosition::Top;
  }

  // ---- Range
  bool Automatic() const { return automatic_; }
  // Switching to automatic takes the series' extent at the next layout.
  void SetAutomatic(bool automatic) { automatic_ = automatic; }
  // A fixed range; the limits are swapped when given the wrong way round.
  void SetMinMax(double minimum, double maximum);
  // The range in force: the fixed one, or the automatic one of the last layout.
  double Minimum() const { return minimum_; }
  double Maximum() const { return maximum_; }

  // ---- Scale and look (read at every layout; call Chart::Invalidate after changes)
  bool Visible = true;
  bool Logarithmic = false;
  bool Inverted = false;
  // Where the axis starts and ends along the plot rectangle, percent of its length.
  double StartPosition = 0.0;
  double EndPosition = 100.0;
  double LabelOffset = 0.0;
  double LabelFactor = 1.0;
  // A vertical linear axis with this switch keeps one unit as long as on the bottom
  // axis: at every layout the axis of the coarser scale sets it, and the other is
  // widened about its centre to match (nothing shown is cut off).
  bool EqualScale = false;
  // Smallest labelled increment; 0 lets the axis choose from the space it has.
  double Increment = 0.0;
  int MinorTickCount = 3;

  ChartPen AxisLine;
  AxisTickStyle Ticks;
  AxisTickStyle MinorTicks;
  ChartPen Grid;  // drawn across the plot at the labelled ticks when visible
  AxisLabelStyle Labels;
  AxisTitleStyle Title;
  // Replaces the label text of a shown value (the transformed value is passed).
  std::function<QString(double shown)> LabelFormatter;

  // ---- Label transform
  double DisplayValue(double value) const { return (value + LabelOffset) * LabelFactor; }
  // The plotted value of a value typed in the transformed form.
  double ValueFromDisplay(double shown) const;
  // The label of a plotted value, as drawn at its tick.
  QString LabelText(double value) const;

  // ---- Pixels (valid after the chart's layout or drawing)
  double ValueToPixel(double value) const;
  double PixelToValue(double pixel) const;
  // The pixel span of the axis: left to right, or top to bottom.
  double PixelStart() const { return pixelStart_; }
  double PixelEnd() const { return pixelEnd_; }
  double PixelLength() const { return pixelEnd_ - pixelStart_; }
  // Whether the pixel coordinate lies on the axis span.
  bool ContainsPixel(double pixel) const { return pixel >= pixelStart_ && pixel <= pixelEnd_; }

  const std::vector<double>& TickValues() const { return ticks_; }
  const std::vector<double>& MinorTickValues() const { return minorTicks_; }
  // The step between labelled ticks; on a logarithmic axis the number of decades
  // between labels (0 for labels at 1, 2 and 5 times each power of ten).
  double TickIncrement() const { return increment_; }

  // ---- Used by the chart's layout
  // The extent of the series on this axis; ignored by a fixed axis. `valid` false
  // means no series has values (the range in force is kept).
  void ApplyDataRange(double minimum, double maximum, bool valid);
  // The span along the plot rectangle (before the start and end positions apply).
  void SetPlotSpan(double start, double end);
  // Widens an automatic range so that `pixels` stay free at both ends (room for point
  // markers at the extremes).
  void InflateRange(double pixels);
  // Units per pixel of the range in force (0 without a span or on a logarithmic axis).
  double UnitsPerPixel() const;
  // Widens the range about its centre to `unitsPerPixel` when it is finer than that;
  // UndoWidening gives back the range it had unless it was set anew since.
  void WidenToScale(double unitsPerPixel);
  void UndoWidening();
  // Chooses ticks that leave room between the labels of the given font.
  void ComputeTicks();
  // The widest (vertical axis) or highest (horizontal axis) label, in pixels.
  double LabelExtent() const;

 private:
  double Transform(double value) const;
  double Untransform(double t) const;
  // The range used for scaling: repaired for a logarithmic axis.
  void EffectiveRange(double& lo, double& hi) const;
  bool LabelsFit(const std::vector<double>& ticks) const;

  AxisPosition position_;
  bool automatic_ = true;
  double minimum_ = 0.0;
  double maximum_ = 1.0;
  // The range before the last widening to an equal scale, and the widened one.
  bool widened_ = false;
  double unwidenedMin_ = 0.0, unwidenedMax_ = 0.0;
  double widenedMin_ = 0.0, widenedMax_ = 0.0;
  double pixelStart_ = 0.0;
  double pixelEnd_ = 100.0;
  double increment_ = 0.0;
  int labelDecimals_ = 0;
  std::vector<double> ticks_;
  std::vector<double> minorTicks_;
};

}  // namespace qv::platform
