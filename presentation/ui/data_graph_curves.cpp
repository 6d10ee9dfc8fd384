/*
 * Keeps a chart's set of line series at a wanted number, colours them from a four-colour palette
 * and finds the data record behind a point. Each new series gets two error lists of one name and
 * then a record list. RecordNumber finds that last list by name, so the lists have to be made
 * before points are looked up.
 */
#include "presentation/ui/data_graph_curves.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// A colour interpolated at fraction t (0..1) over the palette's four colours.
platform::ChartColor SpreadColor(const std::array<platform::ChartColor, 4>& palette, double t) {
  // With t = 0.5 the position is 1.5, so k = 1 and f = 0.5: halfway between the second and third
  // colours. k stops at 2 so that t = 1 gives f = 1 and palette[k + 1] stays inside the array.
  const double position = std::clamp(t, 0.0, 1.0) * 3.0;
  const int k = std::min(2, static_cast<int>(position));
  const double f = position - k;
  const auto channel = [&](int shift) {
    const double a = (palette[k] >> shift) & 0xFF;
    const double b = (palette[k + 1] >> shift) & 0xFF;
    return static_cast<int>(std::lround(a + (b - a) * f)) & 0xFF;
  };
  return channel(0) | (channel(8) << 8) | (channel(16) << 16);
}

platform::LineSeries* NewCurve(platform::Chart* chart) {
  auto* curve = new platform::LineSeries(chart);
  curve->XOrder = platform::ValueOrder::None;
  curve->YOrder = platform::ValueOrder::None;
  curve->Pointer.visible = true;
  curve->Pointer.horizSize = curve->Pointer.vertSize = 2;
  // Both error lists carry the same name: the first is the upper bound, the second the lower, so
  // their order matters.
  curve->AddValueList(kStdErrorList);
  curve->AddValueList(kStdErrorList);
  curve->AddValueList(kRecordList);
  return curve;
}

}  // namespace

int DataGraphCurves::IndexOf(const platform::ChartSeries* series) const {
  for (size_t i = 0; i < curves.size(); ++i)
    if (curves[i] == series) return static_cast<int>(i);
  return -1;
}

void DataGraphCurves::SetCurveCount(int count) {
  count = std::max(0, count);
  while (static_cast<int>(curves.size()) > count) {
    delete curves.back();
    curves.pop_back();
  }
  while (static_cast<int>(curves.size()) < count) curves.push_back(NewCurve(chart));
  for (int i = 0; i < count; ++i) {
    platform::LineSeries* curve = curves[static_cast<size_t>(i)];
    // The spread depends on the count, so curves that were kept are recoloured too. Four curves
    // get exactly the four palette colours; a single curve takes fraction 0, which avoids dividing
    // by zero.
    curve->Color = SpreadColor(PaletteColors, count > 1 ? double(i) / (count - 1) : 0.0);
    curve->Title = QString::number(i + 1);
  }
}

void DataGraphCurves::RepaintSeries() {
  for (platform::LineSeries* curve : curves) curve->Clear();
}

void DataGraphCurves::SetActive(bool active) {
  for (platform::LineSeries* curve : curves) curve->Active = active;
}

int DataGraphCurves::RecordNumber(const platform::LineSeries& curve, int index) {
  const int list = curve.FindValueList(kRecordList);
  if (list < 0 || index < 0 || index >= curve.Count()) return -1;
  // The number is stored as a double, hence the rounding; a value that is not finite counts as no
  // record.
  const double v = curve.Value(list, index);
  return std::isfinite(v) ? static_cast<int>(std::lround(v)) : -1;
}

}  // namespace qv
