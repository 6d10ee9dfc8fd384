/*
 * Shows model and data values as two bar series on one axis, with the data counts negated so that
 * they hang below it. BuildHistograms turns the values and limits into bars and lines; closing the
 * dialog turns the lines back into limits. The opener must therefore set the values, limits and
 * axis scale before building, and read the limits after closing.
 */
#include "presentation/ui/histogram_form.h"

#include <QVBoxLayout>
#include <algorithm>

#include "sections/value_histograms.h"

namespace qv {

Tdistrfrm::Tdistrfrm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Histogram");
  Chart1 = new platform::Chart(this);
  Chart1->setObjectName("Chart1");
  Chart1->setMinimumSize(500, 350);
  Chart1->Legend.visible = false;
  Chart1->Title.text = "Model and data distribution";
  Chart1->Title.visible = true;
  Chart1->ZoomEnabled = false;
  ModelSeries = new platform::BarSeries(Chart1);
  ModelSeries->Title = "Model";
  ModelSeries->Color = platform::kBlue;
  ModelSeries->BarWidthPercent = 100;
  DataSeries = new platform::BarSeries(Chart1);
  DataSeries->Title = "Data";
  DataSeries->Color = platform::kRed;
  DataSeries->BarWidthPercent = 100;
  LowerLine = new platform::ChartColorLineTool(Chart1);
  UpperLine = new platform::ChartColorLineTool(Chart1);
  LowerLine->Pen.color = platform::kBlack;
  UpperLine->Pen.color = platform::kBlack;
  LowerLine->Active = UpperLine->Active = false;
  // Data counts are drawn negative; their labels show them without the minus sign.
  Chart1->LeftAxis().LabelFormatter = [](double shown) {
    QString text = QString::number(shown, 'g', 6);
    // Blanks the minus sign, so -12 reads as 12 with a leading space.
    if (shown < 0) text[0] = ' ';
    return text;
  };
  SetAxisTitles(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Chart1);
}

void Tdistrfrm::SetAxisTitles(bool resistivity) {
  const QString symbol = resistivity ? "r" : "h";
  const QString head = "<font name=symbol>" + symbol + "<font name=arial size=-2>";
  Chart1->RightAxis().Title.text = head;
  Chart1->LeftAxis().Title.text = head + "N";
  Chart1->BottomAxis().Title.text = head + "aN";
}

void Tdistrfrm::BuildHistograms() {
  // Put back to 40 on each call, so a count set beforehand has no effect.
  BinCount = 40;
  // A line without a limit is switched off and its value left alone, so NoValue never becomes a
  // position on the axis.
  LowerLine->Active = LowerLimit != NoValue;
  UpperLine->Active = UpperLimit != NoValue;
  if (LowerLine->Active) LowerLine->Value = LowerLimit;
  if (UpperLine->Active) UpperLine->Value = UpperLimit;
  // The axis scale decides how values are binned, so it has to be set before this call.
  const bool logarithmic = Chart1->BottomAxis().Logarithmic;
  const ValueHistograms h =
      BuildValueHistograms(ModelValues, DataValues, LowerLimit, UpperLimit, logarithmic, BinCount);
  RangeLow = h.RangeLow;
  RangeHigh = h.RangeHigh;
  ModelSeries->Clear();
  DataSeries->Clear();
  for (size_t i = 0; i < h.Positions.size(); ++i) {
    ModelSeries->AddBar(h.Positions[i], h.ModelCounts[i]);
    DataSeries->AddBar(h.Positions[i], -h.DataCounts[i]);
  }
  Chart1->Invalidate();
}

void Tdistrfrm::TakeLimitsFromLines() {
  // Both positions are read before either limit is written. Lines dragged past each other, say
  // lower at 500 and upper at 20, give limits 20 and 500. The limit of an inactive line stays as
  // it is.
  const double a = LowerLine->Value, b = UpperLine->Value;
  if (LowerLine->Active) LowerLimit = UpperLine->Active ? std::min(a, b) : a;
  if (UpperLine->Active) UpperLimit = LowerLine->Active ? std::max(a, b) : b;
}

// Accepting and rejecting both end here, so the dragged limits are kept even on Escape. They are
// taken before the base call, which ends the dialog and lets the opener go on.
void Tdistrfrm::done(int result) {
  TakeLimitsFromLines();
  QDialog::done(result);
}

}  // namespace qv
