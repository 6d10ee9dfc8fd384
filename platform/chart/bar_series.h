#pragma once

#include <QString>
#include <vector>

#include "platform/chart/chart_series.h"

// Vertical bars from an origin to each value: histograms and counts.
namespace qv::platform {

class BarSeries : public ChartSeries {
 public:
  explicit BarSeries(Chart* chart = nullptr);

  const char* ClassName() const override { return "BarSeries"; }
  std::unique_ptr<ChartSeries> NewOfSameClass() const override;

  // Bar width in percent of the smallest distance between neighbouring x values
  // (100 gives touching bars, as in a histogram).
  int BarWidthPercent = 70;
  double Origin = 0.0;
  ChartPen BarPen;
  ChartBrush BarBrush{kColorDefault, BrushStyle::Solid};  // "default": the bar's colour
  ChartGradient Gradient;  // fills the bars instead of the brush when visible

  int AddBar(double x, double y, const QString& label = {}, ChartColor color = kColorDefault);
  double X(int i) const { return bars_.at(static_cast<size_t>(i)).x; }
  double Y(int i) const { return bars_.at(static_cast<size_t>(i)).y; }

  int Count() const override { return static_cast<int>(bars_.size()); }
  void Clear() override;
  bool Extent(bool horizontal, bool positiveOnly, double& lo, double& hi) const override;
  void Draw(QPainter& painter) const override;
  SeriesHit HitTest(const QPointF& pixel) const override;

  void WriteClassStyle(std::vector<std::string>& fields) const override;
  bool ReadClassStyle(const std::vector<std::string>& fields, size_t& pos) override;
  size_t ClassStyleFieldCount() const override { return 4; }

 protected:
  bool MarkAnchor(int index, QPointF& anchor) const override;
  double MarkValue(int index) const override { return Y(index); }
  QString PointLabel(int index) const override {
    return bars_.at(static_cast<size_t>(index)).label;
  }

 private:
  double BarWidth() const;      // in x values
  QRectF BarRect(int i) const;  // pixels
  struct Bar {
    double x, y;
    QString label;
    ChartColor color;
  };
  std::vector<Bar> bars_;
};

}  // namespace qv::platform
