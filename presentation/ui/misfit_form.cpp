/*
 * Shows record misfits in three charts and keeps one threshold in step across them. The text of
 * Edit1 is the hub: typing, dropping a dragged line and Prepare all change it, and ThresholdEdited
 * carries the number on to the lines and the cross-plot. The value returned to the opener is the
 * position of ChartTool1. The histogram reads its misfits back from Series1 and the cross-plot
 * lines take their range from PointSeries1, so both series must be filled before the fill methods
 * run.
 */
#include "presentation/ui/misfit_form.h"

#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "numeric/number_text.h"
#include "presentation/misfit_window_lines.h"

namespace qv {

namespace {

// Entry i of the 101-entry blue-white-red scale of the record colours.
platform::ChartColor BlueWhiteRed(int i) {
  // Up to 50 red and green rise while blue stays at 255; above it green and blue fall while red
  // stays at 255. So 25 gives red 127, green 127, blue 255, and 50 gives white. Red goes into the
  // lowest byte of the result.
  i = std::clamp(i, 0, 100);
  const int up = i <= 50 ? 255 * i / 50 : 255;
  const int down = i <= 50 ? 255 : 255 * (100 - i) / 50;
  const int red = up, blue = down, green = std::min(up, down);
  return red | (green << 8) | (blue << 16);
}

// The caller still has to add the chart to the tabs; the legend and title are off, so the axis
// titles alone say what is plotted.
platform::Chart* NewChart(QWidget* parent, const char* name, const char* bottom, const char* left) {
  auto* chart = new platform::Chart(parent);
  chart->setObjectName(name);
  chart->setMinimumSize(500, 350);
  chart->Legend.visible = false;
  chart->Title.visible = false;
  chart->BottomAxis().Title.text = bottom;
  chart->LeftAxis().Title.text = left;
  return chart;
}

platform::ChartColorLineTool* NewLine(platform::Chart* chart, platform::AxisPosition axis) {
  auto* line = new platform::ChartColorLineTool(chart, axis);
  line->Pen.color = platform::kRed;
  line->Pen.width = 2;
  return line;
}

}  // namespace

Trmsfrm::Trmsfrm(QWidget* parent) : QDialog(parent) {
  setObjectName("Trmsfrm");
  setWindowTitle("Data misfits");
  auto* bar = new QToolBar(this);
  auto* apply = new QPushButton("Apply&&exit", bar);
  apply->setObjectName("ApplyExit");
  apply->setToolTip(
      "Remove selected points and goto inversion mode. Right click for extra options.");
  bar->addWidget(apply);
  Edit1 = new QLineEdit("10", bar);
  Edit1->setObjectName("Edit1");
  Edit1->setMaximumWidth(80);
  bar->addWidget(Edit1);
  CheckBox1 = new QCheckBox("with IP", bar);
  CheckBox1->setObjectName("CheckBox1");
  bar->addWidget(CheckBox1);
  SpinEdit1 = new QSpinBox(bar);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setRange(1, 100);
  SpinEdit1->setValue(35);
  bar->addWidget(SpinEdit1);

  PageControl1 = new QTabWidget(this);
  Chart1 = NewChart(PageControl1, "Chart1", "G", "misfit");
  Chart1->BottomAxis().Logarithmic = true;
  Series1 = new platform::PointSeries(Chart1);
  Series1->XOrder = platform::ValueOrder::None;
  Series1->Pointer.style = platform::PointerStyle::Circle;
  Series1->Pointer.horizSize = Series1->Pointer.vertSize = 3;
  ChartTool1 = NewLine(Chart1, platform::AxisPosition::Left);
  ChartTool2 = NewLine(Chart1, platform::AxisPosition::Left);
  ChartTool2->GrabDistance = -1;  // follows the upper line; not dragged itself
  PageControl1->addTab(Chart1, "Scatter plot");

  Chart2 = NewChart(PageControl1, "Chart2", "misfit", "");
  Series2 = new platform::BarSeries(Chart2);
  Series2->BarWidthPercent = 100;
  Series2->Color = platform::kBlue;
  Series2->Transparency = 35;
  ChartTool3 = NewLine(Chart2, platform::AxisPosition::Bottom);
  ChartTool4 = NewLine(Chart2, platform::AxisPosition::Bottom);
  ChartTool3->GrabDistance = ChartTool4->GrabDistance = -1;
  PageControl1->addTab(Chart2, "Distribution");

  Chart3 = NewChart(PageControl1, "Chart3", "calc", "obs");
  PointSeries1 = new platform::PointSeries(Chart3);
  PointSeries1->XOrder = platform::ValueOrder::None;
  PointSeries1->Color = platform::kGray;
  Series3 = new platform::LineSeries(Chart3);
  // The points form separate line pieces with breaks between them, so they have to stay in the
  // order in which they are added.
  Series3->XOrder = platform::ValueOrder::None;
  Series3->Color = platform::kRed;
  Series3->ColorEachLine = false;
  Series3->Pointer.visible = false;
  PageControl1->addTab(Chart3, "Cross-plot");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addWidget(PageControl1);

  connect(apply, &QPushButton::clicked, this, &QDialog::accept);
  // textChanged, unlike textEdited, also fires on setText, so Prepare and the dropped lines reach
  // the other charts through this same handler. The initial "10" was set before the connection and
  // runs nothing.
  connect(Edit1, &QLineEdit::textChanged, this, [this] { ThresholdEdited(); });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int n) { FillMisfitHistogram(n); });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
    if (page == 1) PlaceHistogramLines();
  });
  ChartTool1->OnEndDragLine = [this](platform::ChartColorLineTool&) { UpperLineDropped(); };
  ChartTool2->OnEndDragLine = [this](platform::ChartColorLineTool&) { LowerLineDropped(); };
}

// Fills the series first and the threshold text last, because the text's handler draws lines that
// depend on the points, on IPMode and on ChartTool2 being active.
void Trmsfrm::Prepare(const std::vector<MisfitPoint>& points, const std::vector<double>& observed,
                      const std::vector<double>& calculated, double threshold, bool ipMode,
                      bool offerIP) {
  setWindowTitle("Misfit of records");
  IPMode = ipMode;
  CheckBox1->setVisible(offerIP);
  CheckBox1->setChecked(offerIP);
  Series1->Clear();
  for (const MisfitPoint& p : points) Series1->AddXY(p.absK, p.misfit, {}, BlueWhiteRed(p.colour));
  ChartTool1->Value = threshold;
  ChartTool2->Active = true;
  ChartTool2->Value = -threshold;
  Chart1->LeftAxis().Logarithmic = false;
  Chart1->BottomAxis().Logarithmic = true;
  PointSeries1->Clear();
  // Pairs stop at the shorter list, so values without a partner are not plotted.
  for (size_t i = 0; i < observed.size() && i < calculated.size(); ++i)
    PointSeries1->AddXY(calculated[i], observed[i]);
  Chart3->LeftAxis().Logarithmic = Chart3->BottomAxis().Logarithmic = !ipMode;
  // Setting the text runs the edit's handler, which redraws the cross-plot lines.
  const QString shown = QString::fromStdString(FormatValue(threshold, 0, true));
  // setText with an unchanged text emits no signal, so the handler is called by hand in that case.
  // In both cases ChartTool1 ends at the number read from the text, which may be rounded against
  // `threshold`.
  if (Edit1->text() == shown) ThresholdEdited();
  Edit1->setText(shown);
  FillMisfitCharts();
  FillMisfitHistogram(SpinEdit1->value());
}

// Redraws the cross-plot's threshold lines over the range of the points already in PointSeries1.
void Trmsfrm::FillMisfitCharts() {
  Series3->Clear();
  std::vector<double> xs, ys;
  for (int i = 0; i < PointSeries1->Count(); ++i) {
    xs.push_back(PointSeries1->X(i));
    ys.push_back(PointSeries1->Y(i));
  }
  double lo = 0, hi = 0;
  // Without a usable range Series3 stays empty, as it was cleared above.
  if (!CrossPlotRange(xs, ys, lo, hi)) return;
  const double threshold = ReadMisfitThreshold(Edit1->text().toStdString());
  for (const CrossPlotPoint& p : MisfitCrossPlotLines(lo, hi, threshold, IPMode)) {
    Series3->AddXY(p.x, p.y);
    // A repeated point without colour breaks the line before the next one.
    if (p.gap) Series3->AddXY(p.x, p.y, {}, platform::kColorNone);
  }
  Chart3->Invalidate();
}

// Rebuilds the bars from the y values of Series1, so a new `n` from the spin box needs no access
// to the records.
void Trmsfrm::FillMisfitHistogram(int n) {
  std::vector<double> misfits;
  for (int i = 0; i < Series1->Count(); ++i) misfits.push_back(Series1->Y(i));
  const MisfitHistogram h = BuildMisfitHistogram(misfits, n);
  Series2->Clear();
  // The axis reaches equally far to both sides, which keeps zero misfit in the middle and the two
  // threshold lines symmetric.
  Chart2->BottomAxis().SetMinMax(-h.R, h.R);
  for (size_t j = 0; j < h.counts.size(); ++j) Series2->AddBar(h.positions[j], h.counts[j]);
  Chart2->Invalidate();
}

void Trmsfrm::ThresholdEdited() {
  const double t = ReadMisfitThreshold(Edit1->text().toStdString());
  // Text that gives no threshold leaves the lines where they are, so Threshold() keeps the last
  // readable number while the user is typing.
  if (t == NoValue) return;
  ChartTool1->Value = t;
  FillMisfitCharts();
  // With the lower line active a threshold of 5 puts ChartTool1 and ChartTool3 at 5 and ChartTool2
  // and ChartTool4 at -5.
  if (ChartTool2->Active) {
    ChartTool2->Value = -t;
    ChartTool3->Value = t;
    ChartTool4->Value = -t;
  }
  Chart1->Invalidate();
  Chart2->Invalidate();
}

void Trmsfrm::UpperLineDropped() {
  // Records are removed above |misfit| > threshold: below 0 every one would go.
  ChartTool1->Value = std::max(ChartTool1->Value, 0.0);
  if (ChartTool2->Active) ChartTool2->Value = -ChartTool1->Value;
  ShowThresholdInEdit(ChartTool1->Value);
}

void Trmsfrm::LowerLineDropped() {
  // The mirror of the upper line's rule: dropped at -7 it gives a threshold of 7, dropped at 4 it
  // goes back to 0.
  ChartTool2->Value = std::min(ChartTool2->Value, 0.0);
  ChartTool1->Value = -ChartTool2->Value;
  ShowThresholdInEdit(ChartTool1->Value);
}

void Trmsfrm::ShowThresholdInEdit(double value) {
  // A changed text runs ThresholdEdited, which updates the remaining lines. If the formatted text
  // is the same as before, no handler runs, and the repaint below still shows the lines moved by
  // the drop.
  Edit1->setText(QString::fromStdString(FormatValue(value, 0, true)));
  Chart1->Invalidate();
}

void Trmsfrm::PlaceHistogramLines() {
  const double t = ReadMisfitThreshold(Edit1->text().toStdString());
  // NoValue goes to both lines as it is; negated, it would no longer be recognised as the mark for
  // a missing value.
  ChartTool3->Value = t == NoValue ? NoValue : t;
  ChartTool4->Value = t == NoValue ? NoValue : -t;
  Chart2->Invalidate();
}

}  // namespace qv
