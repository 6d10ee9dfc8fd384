/*
 * Builds a chart with one point series for observed and one for calculated resistance and fills
 * them on demand. The window keeps no reference to the readings, so Draw has to be called again
 * whenever they change.
 */
#include "presentation/ui/resistance_plot_window.h"

#include <QVBoxLayout>

#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"
#include "presentation/resistance_plot.h"

namespace qv {

Tkrplot::Tkrplot(QWidget* parent) : QWidget(parent) {
  setObjectName("Tkrplot");
  setWindowTitle("K-Resistance plot");
  Chart1 = new platform::Chart(this);
  Chart1->setObjectName("Chart1");
  Chart1->setMinimumSize(400, 300);
  Chart1->Title.visible = false;
  Chart1->LeftAxis().Logarithmic = Chart1->BottomAxis().Logarithmic = true;
  Chart1->LeftAxis().Title.text = "<font name=arial>R";
  Chart1->BottomAxis().Title.text = "<font name=arial>K";
  Series1 = new platform::PointSeries(Chart1);
  Series2 = new platform::PointSeries(Chart1);
  Series1->Title = "obs";
  Series2->Title = "calc";
  for (platform::PointSeries* s : {Series1, Series2}) {
    // Readings do not come sorted by K; without an order the series keeps the points as they were
    // added.
    s->XOrder = platform::ValueOrder::None;
    s->Pointer.style = platform::PointerStyle::Circle;
    s->Pointer.horizSize = s->Pointer.vertSize = 3;
  }
  Series2->Pointer.style = platform::PointerStyle::Triangle;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Chart1);
  resize(600, 450);
}

void Tkrplot::Draw(const Asource& sources) {
  // Both series are emptied first, so a repeated Draw replaces the points and an empty survey
  // leaves an empty chart.
  Series1->Clear();
  Series2->Clear();
  const ResistancePlot plot = BuildResistancePlot(sources);
  for (const ResistancePoint& p : plot.observed) Series1->AddXY(p.k, p.resistance, {}, p.color);
  for (const ResistancePoint& p : plot.calculated) Series2->AddXY(p.k, p.resistance, {}, p.color);
  Chart1->Invalidate();
}

}  // namespace qv
