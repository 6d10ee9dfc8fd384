/*
 * Declares a chart series whose items are arrows held in one list and addressed by index from 0 to
 * Count() - 1. The public style fields apply to the whole series and are what the class style
 * functions write and read, while label and colour belong to the single arrow. Access by index is
 * checked and throws std::out_of_range for a bad one.
 */
#pragma once

#include <QString>
#include <vector>

#include "platform/chart/chart_series.h"

// Arrows from a start to an end point in axis values: current directions, vectors.
namespace qv::platform {

class ArrowSeries : public ChartSeries {
 public:
  explicit ArrowSeries(Chart* chart = nullptr);

  const char* ClassName() const override { return "ArrowSeries"; }
  std::unique_ptr<ChartSeries> NewOfSameClass() const override;

  ChartPen ArrowPen;    // colour "default": the arrow's colour
  // An upper limit: shorter arrows get a head of their own length.
  int HeadLength = 10;  // pixels
  int HeadWidth = 8;    // pixels
  // When false the head is two open strokes and the shaft runs up to the tip.
  bool FilledHead = true;

  int AddArrow(double x0, double y0, double x1, double y1, const QString& label = {},
               ChartColor color = kColorDefault);
  QPointF Start(int i) const { return arrows_.at(static_cast<size_t>(i)).start; }
  QPointF End(int i) const { return arrows_.at(static_cast<size_t>(i)).end; }

  int Count() const override { return static_cast<int>(arrows_.size()); }
  void Clear() override;
  bool Extent(bool horizontal, bool positiveOnly, double& lo, double& hi) const override;
  void Draw(QPainter& painter) const override;
  SeriesHit HitTest(const QPointF& pixel) const override;
  void DrawLegendSymbol(QPainter& painter, const QRectF& rect) const override;

  void WriteClassStyle(std::vector<std::string>& fields) const override;
  bool ReadClassStyle(const std::vector<std::string>& fields, size_t& pos) override;
  // Matches the four settings WriteClassStyle puts; a new setting there needs a higher count here.
  size_t ClassStyleFieldCount() const override { return 4; }

 protected:
  bool MarkAnchor(int index, QPointF& anchor) const override;
  QString PointLabel(int index) const override {
    return arrows_.at(static_cast<size_t>(index)).label;
  }

 private:
  void DrawArrow(QPainter& painter, const QPointF& a, const QPointF& b, const QColor& color) const;
  struct Arrow {
    QPointF start, end;
    QString label;
    // kColorDefault follows the series colour; kColorNone leaves the arrow undrawn, though it
    // still counts in Extent.
    ChartColor color;
  };
  std::vector<Arrow> arrows_;
};

}  // namespace qv::platform
