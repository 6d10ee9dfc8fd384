#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/chart/chart_series.h"
#include "platform/chart/series_pointer.h"

// Points joined by lines: the curves of the data plots, electrodes, boreholes, model
// lines. Every point may carry its own colour and label. Extra value lists, found by
// name, ride along with the points; with the error-gate switch on, the first two
// lists named "StdError" (upper and lower bound of each point) are drawn as gates.
namespace qv::platform {

enum class ValueOrder { None = 0, Ascending = 1 };

class LineSeries : public ChartSeries {
 public:
  explicit LineSeries(Chart* chart = nullptr);

  const char* ClassName() const override { return "LineSeries"; }
  std::unique_ptr<ChartSeries> NewOfSameClass() const override;

  // ---- Look
  bool LineVisible = true;
  ChartPen LinePen;  // colour "default": the series colour
  // A segment takes the colour of its end point where that point has its own colour.
  bool ColorEachLine = true;
  bool Stairs = false;          // horizontal then vertical between points
  bool InvertedStairs = false;  // vertical then horizontal
  SeriesPointer Pointer;
  bool ErrorGates = false;
  ChartPen ErrorPen;   // colour "default": the series colour
  int ErrorWidth = 6;  // pixels across the caps of a gate
  // Where AddXY puts a point: at the end, or in ascending order of x (or of y).
  ValueOrder XOrder = ValueOrder::Ascending;
  ValueOrder YOrder = ValueOrder::None;
  int ClickTolerance = 3;  // pixels
  // Changes the pointer of one point before it is drawn (its style, size, colours).
  std::function<void(int index, SeriesPointer& pointer)> OnPointerStyle;
  // The name of a value list whose non-zero entries leave their points undrawn (no
  // pointer, no line to or from them, not found by the mouse); empty: none.
  QString SkipList;

  // ---- Points. A point whose colour is "none" breaks the line after it.
  int AddXY(double x, double y, const QString& label = {}, ChartColor color = kColorDefault);
  void Delete(int index);
  int Count() const override { return static_cast<int>(x_.size()); }
  void Clear() override;
  double X(int i) const { return x_.at(static_cast<size_t>(i)); }
  double Y(int i) const { return y_.at(static_cast<size_t>(i)); }
  void SetXY(int i, double x, double y);
  const QString& Label(int i) const { return labels_.at(static_cast<size_t>(i)); }
  void SetLabel(int i, const QString& label);
  ChartColor PointColor(int i) const { return colors_.at(static_cast<size_t>(i)); }
  void SetPointColor(int i, ChartColor color);

  // ---- Extra value lists (one value per point, 0 for points added before a value
  // was set)
  int AddValueList(const QString& name);
  int ValueListCount() const { return static_cast<int>(lists_.size()); }
  const QString& ValueListName(int list) const { return lists_.at(static_cast<size_t>(list)).name; }
  // The index of the first list named `name` at or after `from`, or -1.
  int FindValueList(const QString& name, int from = 0) const;
  double Value(int list, int point) const;
  void SetValue(int list, int point, double value);
  // The upper and lower error bound of point `i`, when two "StdError" lists exist.
  bool ErrorBounds(int i, double& upper, double& lower) const;

  bool Extent(bool horizontal, bool positiveOnly, double& lo, double& hi) const override;
  void Draw(QPainter& painter) const override;
  SeriesHit HitTest(const QPointF& pixel) const override;
  void DrawLegendSymbol(QPainter& painter, const QRectF& rect) const override;
  int AxisMarginPixels() const override;

  void WriteClassStyle(std::vector<std::string>& fields) const override;
  bool ReadClassStyle(const std::vector<std::string>& fields, size_t& pos) override;
  size_t ClassStyleFieldCount() const override { return 18; }

 protected:
  bool MarkAnchor(int index, QPointF& anchor) const override;
  double MarkValue(int index) const override { return Y(index); }
  QString PointLabel(int index) const override { return Label(index); }
  // The fill colour of point i's pointer.
  QColor PointQColor(int i) const;

 private:
  struct ValueListData {
    QString name;
    std::vector<double> values;
  };
  size_t InsertPosition(double x, double y) const;
  // Whether point i is drawn (finite, and not skipped by SkipList).
  bool Shown(int i, int skipList) const;
  int SkipListIndex() const { return SkipList.isEmpty() ? -1 : FindValueList(SkipList); }

  std::vector<double> x_;
  std::vector<double> y_;
  std::vector<ChartColor> colors_;
  std::vector<QString> labels_;
  std::vector<ValueListData> lists_;
};

// A line series without its line: markers only.
class PointSeries : public LineSeries {
 public:
  explicit PointSeries(Chart* chart = nullptr);
  const char* ClassName() const override { return "PointSeries"; }
  std::unique_ptr<ChartSeries> NewOfSameClass() const override;
};

}  // namespace qv::platform
