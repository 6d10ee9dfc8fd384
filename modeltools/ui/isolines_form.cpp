/*
 * Runs a modal window that edits isolines over a chart of the model's values. Showing it backs up
 * the levels, empties the user's isolines and draws both, so the levels, the statistics and
 * IsolineLog must be set beforehand. Clicks on the chart then change UserIsolines, while the
 * toolbar respaces IsolineLevels or restores the backup. After a change the series are refilled
 * from these vectors, which also hold the result for the caller.
 */
#include "modeltools/ui/isolines_form.h"

#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

#include "numeric/arrays.h"

namespace qv {

namespace {

// Half a pixel row more than this is not near a red line.
constexpr double kRemoveDistance = 3.0;

QToolButton* Button(QToolBar* bar, const char* name, const QString& text) {
  auto* button = new QToolButton(bar);
  button->setObjectName(name);
  button->setText(text);
  bar->addWidget(button);
  return button;
}

// ValueOrder::None keeps the points in the order they were added, which FillVerticalLines needs:
// the two ends of a line must stay neighbours. ColorEachLine lets a point's own colour count, and
// kColorNone makes the break between lines.
platform::LineSeries* LinesSeries(platform::Chart* chart, platform::ChartColor color) {
  auto* series = new platform::LineSeries(chart);
  series->XOrder = platform::ValueOrder::None;
  series->Color = color;
  series->LinePen.color = color;
  series->ColorEachLine = true;
  series->Pointer.visible = false;
  series->ShowInLegend = false;
  return series;
}

// Each value a vertical line through the whole plot: from far below to far above, then
// a break.
void FillVerticalLines(platform::LineSeries& series, const std::vector<double>& values) {
  // Values 10 and 20 give four points: (10, -NoValue), (10, NoValue), (20, -NoValue), (20,
  // NoValue). The left axis has a fixed range, so these extremes do not stretch it.
  series.BeginUpdate();
  series.Clear();
  for (const double v : values) {
    series.AddXY(v, -NoValue);
    series.AddXY(v, NoValue, {}, platform::kColorNone);
  }
  series.EndUpdate();
}

}  // namespace

Tcntfrm::Tcntfrm(QWidget* parent) : QDialog(parent) {
  setObjectName("Tcntfrm");
  setWindowTitle("Set isolines");
  auto* bar = new QToolBar(this);
  EquidistanceButton = Button(bar, "EquidistanceButton", "Equidistance between lines");
  RemoveAllButton = Button(bar, "RemoveAllButton", "Remove all isolines");
  ApplyButton = Button(bar, "ApplyButton", "Apply");

  Chart1 = new platform::Chart(this);
  Chart1->setObjectName("Chart1");
  Chart1->setMinimumSize(600, 350);
  Chart1->setMouseTracking(true);
  Chart1->Legend.visible = false;
  Chart1->Title.visible = false;
  // With zooming and panning off, both mouse buttons are left to MouseDown.
  Chart1->ZoomEnabled = false;
  Chart1->Panning = platform::PanMode::None;
  Chart1->LeftAxis().StartPosition = 5;
  // The weights and shares are normalised to 1; the lines run through the whole plot.
  Chart1->LeftAxis().SetMinMax(0, 1.05);
  Chart1->LeftAxis().SetAutomatic(false);

  Series1 = new platform::AreaSeries(Chart1);
  Series1->XOrder = platform::ValueOrder::None;
  Series1->Color = platform::kRed;
  Series1->ShowInLegend = false;
  Series1->Transparency = 50;
  Series1->AreaGradient.visible = true;
  Series1->AreaGradient.direction = platform::GradientDirection::TopBottom;
  Series1->AreaGradient.startColor = platform::kRed;
  Series1->AreaGradient.endColor = platform::kWhite;
  Series2 = LinesSeries(Chart1, platform::kBlack);
  Series3 = LinesSeries(Chart1, platform::kRed);
  Series3->LinePen.width = 2;
  Series4 = LinesSeries(Chart1, platform::kBlue);
  ChartTool1 = new platform::ChartCursorTool(Chart1);
  ChartTool1->Style = platform::CursorStyle::Vertical;

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addWidget(Chart1);

  connect(EquidistanceButton, &QToolButton::clicked, this, [this] { Equidistance(); });
  connect(RemoveAllButton, &QToolButton::clicked, this, [this] { RemoveAllIsolines(); });
  connect(ApplyButton, &QToolButton::clicked, this, &QDialog::accept);
  Chart1->OnMouseDown = [this](QMouseEvent& e) { MouseDown(e); };
}

void Tcntfrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Each showing starts without user isolines and with a fresh backup, so RemoveAllIsolines
  // returns to the levels the window was opened with.
  UserIsolines.clear();
  IsolineLevelsBackup = IsolineLevels;
  DrawLevelHistogram();
  DrawUserIsolines();
}

void Tcntfrm::DrawLevelHistogram() {
  Chart1->BottomAxis().Logarithmic = IsolineLog;
  Series1->BeginUpdate();
  Series1->Clear();
  for (const ValueWeight& w : Statistics.levelWeights) Series1->AddXY(w.value, w.weight);
  Series1->EndUpdate();
  Series4->BeginUpdate();
  Series4->Clear();
  for (const ValueWeight& w : Statistics.valueHistogram) Series4->AddXY(w.value, w.weight);
  Series4->EndUpdate();
  FillVerticalLines(*Series2, IsolineLevels);
  // The value axis spans the statistics, or the levels without them.
  double lo = 0, hi = 0;
  bool any = false;
  auto take = [&](double v) {
    // A logarithmic axis has no place for zero or negative values: weights at 0, 5 and 200 then
    // give the range 5 to 200.
    if (IsolineLog && v <= 0) return;
    lo = any ? std::min(lo, v) : v;
    hi = any ? std::max(hi, v) : v;
    any = true;
  };
  for (const ValueWeight& w : Statistics.levelWeights) take(w.value);
  if (!any)
    for (const double v : IsolineLevels) take(v);
  // Without a value, or with one distinct value, there is no range to set and the axis keeps the
  // one it had.
  if (any && hi > lo) {
    Chart1->BottomAxis().SetMinMax(lo, hi);
    Chart1->BottomAxis().SetAutomatic(false);
  }
  Chart1->Invalidate();
}

void Tcntfrm::DrawUserIsolines() {
  FillVerticalLines(*Series3, UserIsolines);
  Chart1->Invalidate();
}

std::vector<int> Tcntfrm::GetLevelColorIndexes() {
  // The qv:: is needed because the member of the same name hides the free function.
  return qv::GetLevelColorIndexes(IsolineLevels, UserIsolines, IsolineLog);
}

void Tcntfrm::Equidistance() {
  if (UserIsolines.empty()) return;
  EquidistantLevels(IsolineLevels, UserIsolines, IsolineLog);
  DrawLevelHistogram();
  DrawUserIsolines();
}

void Tcntfrm::RemoveAllIsolines() {
  // The levels go back as well as the isolines, which undoes any respacing by Equidistance.
  IsolineLevels = IsolineLevelsBackup;
  UserIsolines.clear();
  DrawLevelHistogram();
  DrawUserIsolines();
}

void Tcntfrm::MouseDown(QMouseEvent& event) {
  const double px = event.position().x();
  if (event.button() == Qt::LeftButton) {
    const double v = Chart1->BottomAxis().PixelToValue(px);
    if (!std::isfinite(v) || (IsolineLog && v <= 0)) return;
    AddUserIsoline(IsolineLevels, UserIsolines, v, IsolineLog);
  } else if (event.button() == Qt::RightButton) {
    int nearest = -1;
    // The limit shrinks with each closer line, so the last hit is the nearest. For a click at
    // pixel 100 and lines at 98 and 101, the first sets the distance to 2 and the second to 1, and
    // the second is removed. A line exactly 3 pixels away is not hit.
    double distance = kRemoveDistance;
    for (size_t i = 0; i < UserIsolines.size(); ++i) {
      const double d = std::abs(Chart1->BottomAxis().ValueToPixel(UserIsolines[i]) - px);
      if (d < distance) {
        distance = d;
        nearest = static_cast<int>(i);
      }
    }
    if (nearest < 0) return;
    UserIsolines.erase(UserIsolines.begin() + nearest);
  } else {
    return;
  }
  // Clicks that returned above, such as a right click away from every line, leave the event to the
  // chart.
  Chart1->CancelMouse = true;
  DrawUserIsolines();
}

}  // namespace qv
