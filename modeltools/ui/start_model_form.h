#pragma once

#include <QDialog>
#include <string>

#include "modeltools/start_model_layers.h"
#include "modeltools/start_model_table.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace qv::platform {
class Chart;
class ChartSeries;
class LineSeries;
class PointSeries;
}  // namespace qv::platform

// "Start model and constraints": a layered start model with per-layer limits, edited
// in a table and by dragging its curves on a depth chart over the bands of the
// current model's lateral spread in each mesh row. "Apply" maps the layers onto the
// mesh rows (RowValues, RowLimits, LimitRange) for the caller.
namespace qv {

class Tconstrfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tconstrfrm(QWidget* parent = nullptr);

  StartModelTable Table;

  platform::Chart* Chart1;
  platform::LineSeries* Series1;   // layer values
  platform::LineSeries* Series2;   // lower limits
  platform::LineSeries* Series3;   // upper limits
  platform::PointSeries* Series4;  // fixes the axes
  QTableWidget* AdvStringGrid1;    // "#", "Z", "H", "P", "min", "max"
  QSpinBox* SpinEdit1;             // "Number of layers"
  QCheckBox* CheckBox1;            // the limit box
  QLabel* Label1;                  // "          Set limites +/- "
  QLineEdit* Edit1;                // the limit field
  QToolButton* SpeedButton1;       // "Apply"
  QToolButton* SpeedButton2;       // layers from the model, with the spread as limits
  QToolButton* SpeedButton3;       // layers from the model, with the extremes as limits

  // ---- Operations of the caller, in this order
  void LoadFromModel();
  void ShowMinColumn();
  void ShowMaxColumn();
  void ShowValueColumn();
  void ShowThicknessColumn();
  void ShowDepthColumn();
  void DrawConstraints();

  void SpinEdit1Change();
  // A typed cell (rows from 1 under the header); refused text gives the cell back its
  // previous content.
  void CellEdited(int row, int column);
  // Ctrl+V with the grid focused: the clipboard's lines into the current column.
  void PasteColumn();
  void SetFromModelProfile(bool spread);
  void SpeedButton1Click();

  // ---- Dragging the curves (screen pixels of the chart)
  void Chart1ClickSeries(platform::ChartSeries& series, const QPointF& pixel);
  void Chart1MouseMove(const QPointF& pixel);
  void Chart1MouseUp();
  int DragMode() const { return dragMode_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SetRowCount(int layers);
  void WriteColumn(int column, const std::vector<double>& values, int rows);
  void ShowAllColumns();
  void Chart1AfterDraw(QPainter& painter);
  void DrawBand(QPainter& painter, const std::vector<double>& low, const std::vector<double>& high,
                const QColor& color);
  StairCurve CurveOf(const platform::ChartSeries& series) const;
  double LimitField() const;
  void UpdateHoverCursor(const QPointF& pixel);

  bool filling_ = false;
  int dragMode_ = -1;  // -1 none, 0 value, 1 boundary
  int dragIndex_ = -1;
  StairCurve dragCurve_ = StairCurve::Value;
};

}  // namespace qv
