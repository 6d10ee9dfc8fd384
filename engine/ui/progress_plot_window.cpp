/*
 * Builds a tool window around one chart and feeds its line series while a run goes on. The
 * constructor makes the chart and the series, and the later calls reach them through series_.
 * StartProgressPlot has to come first in a run because it empties the series; points follow, and
 * RefreshProgressPlot then asks for the repaint that AddProgressPoint does not request.
 */
#include "engine/ui/progress_plot_window.h"

#include <QVBoxLayout>
#include <array>

namespace qv {

Tprfrm* prfrm = nullptr;

namespace {

// Legend titles in the chart's mini-markup; the Greek epsilon comes from the symbol
// font's "e".
constexpr std::array<const char*, Tprfrm::kSeriesCount> kTitles = {
    "<font name=symbol>e<font name=arial size=-3>d1",
    "<font name=symbol>e<font name=arial size=-3>m1",
    "<font name=symbol>e<font name=arial size=-3>d2",
    "<font name=symbol>e<font name=arial size=-3>m2",
    "<font name=arial>CG<font name=arial size=-3>",
    "<font name=arial>LT<font name=arial size=-3>",
    "<font name=symbol>e<font name=arial size=-3>TEM",
    "<font name=symbol>e<font name=arial size=-3>MT",
};

// Entry k belongs to the same term as kTitles[k], series_[k] and names[k], so a change of order
// has to be made in all of them.
constexpr std::array<platform::ChartColor, Tprfrm::kSeriesCount> kColors = {
    platform::kRed,
    platform::kBlue,
    platform::RgbColor(255, 128, 0),
    platform::RgbColor(0, 160, 160),
    platform::kGreen,
    platform::RgbColor(128, 0, 128),
    platform::RgbColor(128, 96, 0),
    platform::kGray,
};

}  // namespace

Tprfrm::Tprfrm(QWidget* parent) : QWidget(parent, Qt::Tool) {
  setObjectName("prfrm");
  setWindowTitle("Inversion progress plot");
  resize(520, 360);
  Chart2 = new platform::Chart(this);
  Chart2->setObjectName("Chart2");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Chart2);

  // Has to run before the named pointers are copied and before FormCreate, since both read
  // series_.
  for (platform::LineSeries*& s : series_) {
    s = new platform::LineSeries(Chart2);
    // Points in the order they come: every evaluation of an iteration keeps its place.
    s->XOrder = platform::ValueOrder::None;
    s->LinePen.width = 2;
    // Markers at the points: a run of one iteration has no line to draw.
    s->Pointer.visible = true;
    s->Pointer.style = platform::PointerStyle::Circle;
    s->Pointer.horizSize = s->Pointer.vertSize = 3;
  }
  // Second pointers to the same objects, not further series: LineSeries1 to LineSeries5 are k = 0
  // .. 4, Series1 to Series3 are k = 5 .. 7.
  LineSeries1 = series_[0];
  LineSeries2 = series_[1];
  LineSeries3 = series_[2];
  LineSeries4 = series_[3];
  LineSeries5 = series_[4];
  Series1 = series_[5];
  Series2 = series_[6];
  Series3 = series_[7];
  const char* names[] = {"LineSeries1", "LineSeries2", "LineSeries3", "LineSeries4",
                         "LineSeries5", "Series1",     "Series2",     "Series3"};
  for (int k = 0; k < kSeriesCount; ++k) {
    series_[k]->setObjectName(names[k]);
    series_[k]->Color = kColors[k];
  }

  Chart2->Title.visible = false;
  Chart2->Legend.alignment = platform::LegendAlignment::Right;
  Chart2->BottomAxis().Title.text = "Iteration";
  Chart2->BottomAxis().Increment = 1.0;
  Chart2->LeftAxis().Grid.color = platform::kSilver;
  Chart2->LeftAxis().Grid.style = platform::PenStyle::Dot;
  FormCreate();
  // The first window keeps the pointer; another one made while it is alive does not replace it.
  if (!prfrm) prfrm = this;
}

Tprfrm::~Tprfrm() {
  if (prfrm == this) prfrm = nullptr;
}

void Tprfrm::FormCreate() {
  // Equal distances on this axis are equal ratios: a fall from 100 to 10 looks as large as one
  // from 10 to 1.
  Chart2->LeftAxis().Logarithmic = true;
  for (int k = 0; k < kSeriesCount; ++k) series_[k]->Title = QString::fromUtf8(kTitles[k]);
  Chart2->Invalidate();
}

platform::LineSeries* Tprfrm::SeriesAt(int k) const {
  return k >= 0 && k < kSeriesCount ? series_[k] : nullptr;
}

void Tprfrm::StartProgressPlot(int iterations) {
  for (platform::LineSeries* s : series_) s->Clear();
  // A run of one iteration gives 1 .. 1: the axis widens such a range around its point.
  Chart2->BottomAxis().SetMinMax(1.0, iterations);
  Chart2->Invalidate();
  show();
}

void Tprfrm::AddProgressPoint(int k, double iteration, double value) {
  if (platform::LineSeries* s = SeriesAt(k)) s->AddXY(iteration, value);
}

void Tprfrm::RefreshProgressPlot(bool withLegend) {
  // Without withLegend the flags stay as the last call with true left them.
  if (withLegend)
    for (platform::LineSeries* s : series_) s->ShowInLegend = s->Count() > 0;
  Chart2->Invalidate();
  Chart2->update();
}

}  // namespace qv
