/*
 * Shows self-potential curves in one chart and passes double clicks on it to a callback.
 * DrawdataSp replaces the contents of three series that are created once in the constructor, so
 * their colours and visibility outlive a redraw. An event filter on the chart leads to
 * Chart1DblClick, which leaves both the calculation and any redraw to CalcSPonly.
 */
#include "methods/ui/sp_window.h"

#include <QEvent>
#include <QVBoxLayout>

#include "methods/self_potential_commands.h"
#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"

namespace qv {

namespace {

// The window is the filter's parent and deletes it, so the reference held here does not outlive
// its target. Returning true keeps the double click from the chart; other events pass through.
class DoubleClicks : public QObject {
 public:
  explicit DoubleClicks(Tspfrm& window) : QObject(&window), window_(window) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick) return false;
    window_.Chart1DblClick();
    return true;
  }

 private:
  Tspfrm& window_;
};

platform::LineSeries* Curve(platform::Chart* chart, const char* title, bool points) {
  auto* s = new platform::LineSeries(chart);
  s->Title = title;
  s->XOrder = platform::ValueOrder::None;  // store order
  s->Pointer.visible = points;
  s->Pointer.style = platform::PointerStyle::Circle;
  s->Pointer.horizSize = s->Pointer.vertSize = 2;
  return s;
}

}  // namespace

Tspfrm::Tspfrm(QWidget* parent) : QWidget(parent) {
  setObjectName("spfrm");
  setWindowTitle("Self potential data");
  setWindowFlag(Qt::Tool);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Chart1 = new platform::Chart(this);
  Chart1->setObjectName("Chart1");
  layout->addWidget(Chart1);
  Chart1->Title.visible = false;
  Chart1->Legend.alignment = platform::LegendAlignment::Top;
  Chart1->Legend.checkBoxes = true;
  Chart1->LeftAxis().Title.text = "<font name=arial>V<font name=arial size=-2>mV";
  Series1 = Curve(Chart1, "<font name=arial>dV<font name=arial size=-2>o", true);
  Series2 = Curve(Chart1, "<font name=arial>dV<font name=arial size=-2>c", false);
  Series3 = Curve(Chart1, "<font name=arial>V<font name=arial size=-2>o", false);
  Series1->Color = platform::RgbColor(0, 0, 0);
  Series2->Color = platform::RgbColor(255, 0, 0);
  Series3->Color = platform::RgbColor(0, 128, 0);
  Series3->Active = false;
  Chart1->installEventFilter(new DoubleClicks(*this));
  resize(640, 320);
}

void Tspfrm::DrawdataSp(const SPPointList& points) {
  const SPCurves curves = SPCurvesOf(points);
  // The table points into curves, which lives until the end of this function. Each series is
  // cleared before filling, so an empty list of values leaves an empty curve.
  const std::pair<platform::LineSeries*, const std::vector<std::array<double, 2>>*> fill[] = {
      {Series1, &curves.observed}, {Series2, &curves.calculated}, {Series3, &curves.integrated}};
  for (const auto& [series, values] : fill) {
    series->Clear();
    for (const auto& v : *values) series->AddXY(v[0], v[1]);
  }
  Chart1->Invalidate();
}

void Tspfrm::AlignWithSection(double xmin, double xmax, int marginLeft, int marginRight) {
  // Automatic scaling goes off so that the axis keeps the section's range when new data are drawn.
  // With equal range and margins, a position can sit at the same pixel column in both windows.
  Chart1->BottomAxis().SetAutomatic(false);
  Chart1->BottomAxis().SetMinMax(xmin, xmax);
  Chart1->MarginLeft = marginLeft;
  Chart1->MarginRight = marginRight;
  Chart1->Invalidate();
}

// Does nothing until the callback is installed.
void Tspfrm::Chart1DblClick() {
  if (CalcSPonly) CalcSPonly();
}

}  // namespace qv
