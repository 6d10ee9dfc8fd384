#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <vector>

#include "dataprep/misfit_editing.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/chart.h"
#include "platform/chart/color_line_tool.h"
#include "platform/chart/line_series.h"

// "Data misfits": the misfit of every record against its geometric factor, their
// histogram and the observed-against-calculated cross-plot, with one threshold kept
// in step between the edit, the draggable line and the lines of the other plots. The
// removal command fills it (Prepare), shows it modally and, after "Apply&&exit",
// removes the records above Threshold().
namespace qv {

class Trmsfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Trmsfrm(QWidget* parent = nullptr);

  QLineEdit* Edit1;
  QCheckBox* CheckBox1;
  QSpinBox* SpinEdit1;
  QTabWidget* PageControl1;
  platform::Chart* Chart1;  // scatter plot
  platform::PointSeries* Series1;
  platform::ChartColorLineTool* ChartTool1;  // +threshold, draggable
  platform::ChartColorLineTool* ChartTool2;  // -threshold
  platform::Chart* Chart2;                   // distribution
  platform::BarSeries* Series2;
  platform::ChartColorLineTool* ChartTool3;
  platform::ChartColorLineTool* ChartTool4;
  platform::Chart* Chart3;  // cross-plot
  platform::PointSeries* PointSeries1;
  platform::LineSeries* Series3;

  // The active parameter is IP: additive threshold lines in the cross-plot.
  bool IPMode = false;

  // The removal command's set-up: the misfit points (x |K|, y misfit, coloured), the
  // observed and calculated values of the cross-plot, the proposed threshold, and the
  // "with IP" box shown (and checked) only when `offerIP`.
  void Prepare(const std::vector<MisfitPoint>& points, const std::vector<double>& observed,
               const std::vector<double>& calculated, double threshold, bool ipMode, bool offerIP);

  void FillMisfitCharts();
  void FillMisfitHistogram(int n);
  double Threshold() const { return ChartTool1->Value; }

  // The edit changed; the end of a drag of the upper or the lower threshold line.
  void ThresholdEdited();
  void UpperLineDropped();
  void LowerLineDropped();

 private:
  void ShowThresholdInEdit(double value);
  void PlaceHistogramLines();
};

}  // namespace qv
