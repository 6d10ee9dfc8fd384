#pragma once

#include <QDialog>

#include "numeric/arrays.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/chart.h"
#include "platform/chart/color_line_tool.h"

// "Histogram": the distribution of the model values above the axis and of the data
// values hanging below it, on one range, with the colour-scale limits as two lines the
// user drags. The opener fills the values and limits (and makes the bottom axis
// logarithmic in resistivity mode), calls BuildHistograms, shows the form and takes the
// limits back afterwards.
namespace qv {

class Tdistrfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tdistrfrm(QWidget* parent = nullptr);

  platform::Chart* Chart1;
  platform::BarSeries* ModelSeries;
  platform::BarSeries* DataSeries;
  platform::ChartColorLineTool* LowerLine;
  platform::ChartColorLineTool* UpperLine;

  arofdoubleM DataValues;
  arofdoubleM ModelValues;
  double LowerLimit = NoValue;  // NoValue: not set
  double UpperLimit = NoValue;
  double RangeLow = 0.0;  // the binned range (decimal logarithms on a logarithmic axis)
  double RangeHigh = 0.0;
  int BinCount = 40;

  // Axis titles of resistivity (rho) or polarisability (eta).
  void SetAxisTitles(bool resistivity);
  // Fills both series and places the limit lines (a line is active when its limit is
  // set).
  void BuildHistograms();
  // The limits from the active lines, the smaller one the lower limit.
  void TakeLimitsFromLines();

 protected:
  void done(int result) override;
};

}  // namespace qv
