#pragma once

#include <QString>
#include <vector>

#include "platform/chart/chart_series.h"

// Texts placed at axis values: annotations, names on a section. The texts may hold
// the chart's mini-markup (they are written through the chart's text drawer).
namespace qv::platform {

class TextSeries : public ChartSeries {
 public:
  explicit TextSeries(Chart* chart = nullptr);

  const char* ClassName() const override { return "TextSeries"; }
  std::unique_ptr<ChartSeries> NewOfSameClass() const override;

  ChartFont Font;
  // Which point of the text's box sits at the item's position.
  Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignBottom;

  // A colour other than "default" replaces the font colour for this text.
  int AddText(double x, double y, const QString& text, ChartColor color = kColorDefault);
  const QString& Text(int i) const { return items_.at(static_cast<size_t>(i)).text; }
  QPointF Position(int i) const { return items_.at(static_cast<size_t>(i)).position; }

  int Count() const override { return static_cast<int>(items_.size()); }
  void Clear() override;
  bool Extent(bool horizontal, bool positiveOnly, double& lo, double& hi) const override;
  void Draw(QPainter& painter) const override;
  SeriesHit HitTest(const QPointF& pixel) const override;

  void WriteClassStyle(std::vector<std::string>& fields) const override;
  bool ReadClassStyle(const std::vector<std::string>& fields, size_t& pos) override;
  size_t ClassStyleFieldCount() const override { return 2; }

 private:
  ChartFont ItemFont(int i) const;
  QRectF TextRect(int i) const;  // pixels
  struct Item {
    QPointF position;
    QString text;
    ChartColor color;
  };
  std::vector<Item> items_;
};

}  // namespace qv::platform
