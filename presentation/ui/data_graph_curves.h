#pragma once

#include <array>
#include <vector>

#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"

// The curve plotter of a data pane while the data are shown as graphs: the curves of
// one chart, each a line series with the value lists "StdError" (upper bound),
// "StdError" (lower bound) and "TMPINT" (the flat record number of each point), in one
// colour each from a palette of four.

namespace qv {

struct DataGraphCurves {
  platform::Chart* chart = nullptr;
  std::vector<platform::LineSeries*> curves;
  // The colours the curves' colours are spread over.
  std::array<platform::ChartColor, 4> PaletteColors{
      platform::RgbColor(0, 0, 200), platform::RgbColor(0, 150, 0), platform::RgbColor(230, 140, 0),
      platform::RgbColor(200, 0, 0)};
  // Whether the chart shows its legend in the graphs view.
  bool LegendVisible = false;

  int IndexOf(const platform::ChartSeries* series) const;
  // Makes `count` curves on the chart (new ones with their value lists and style,
  // surplus ones deleted), one colour per curve spread over the palette.
  void SetCurveCount(int count);
  // Empties every curve.
  void RepaintSeries();
  void SetActive(bool active);
  // The record number of point `index` of a curve; -1 when it has none.
  static int RecordNumber(const platform::LineSeries& curve, int index);
};

// The names of the value lists of a curve.
inline constexpr const char* kStdErrorList = "StdError";
inline constexpr const char* kRecordList = "TMPINT";

}  // namespace qv
