#include "methods/ui/tdem_plot_window.h"

#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <thread>

#include "methods/tem_commands.h"
#include "numeric/number_text.h"
#include "platform/chart/line_series.h"

namespace qv {
namespace {

constexpr std::int32_t kRed = 255;
constexpr std::int32_t kBlack = 0;

void OneColor(multigraph& g, std::int32_t color) {
  g.ColorMode = kConstantColor;
  g.ConstantColor = color;
}

}  // namespace

Ttdfrm::Ttdfrm(QWidget* parent) : QWidget(parent) {
  setWindowTitle("TDEM plot");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ToolBar1 = new QToolBar(this);
  layout->addWidget(ToolBar1);
  Chart1 = new platform::Chart(this);
  layout->addWidget(Chart1, 1);
  Chart1->BottomAxis().Title.text = "x,m";
  Chart1->LeftAxis().Title.text = "dB(t)/dt";
  Chart1->LeftAxis().Logarithmic = true;
  for (multigraph* g : {&CalcCurves, &ObsCurves}) {
    g->Chart = Chart1;
    g->SetDefaults();
  }
  OneColor(CalcCurves, kRed);
  OneColor(ObsCurves, kBlack);
  ObsCurves.LegendVisible = true;
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  pool_ = tem::TEMStartPool(std::min(10, processors));
  resize(700, 450);
}

Ttdfrm::~Ttdfrm() {
  tem::TEMStopPool(pool_);
}

void Ttdfrm::DrawTDEMData(const tem::TEMData& data, bool hasTDEM) {
  if (!hasTDEM) return;
  const int channels = data.TEMProfile.ChannelList.Length();
  for (multigraph* g : {&CalcCurves, &ObsCurves}) {
    g->CurveCount = channels;
    g->BuildColors();
    g->SetCurveCount();
    g->ClearSeries();
  }
  if (channels != drawnChannels_) {
    for (int k = 0; k < channels; ++k) {
      platform::LineSeries* obs = ObsCurves.Series[k];
      platform::LineSeries* calc = CalcCurves.Series[k];
      obs->Active = calc->Active = true;
      obs->ShowInLegend = true;
      calc->ShowInLegend = false;
      obs->XOrder = calc->XOrder = platform::ValueOrder::None;
      obs->Title = calc->Title = "ch" + QString::number(k + 1);
      obs->Partner = calc;
      calc->Partner = obs;
    }
    drawnChannels_ = channels;
  }
  for (const tem::StationData& st : data.TEMProfile.TEMStations) {
    if (st.ObservedValues[1].IsEmpty()) continue;
    const arofdoubleM& obs = st.ObservedValues[1][0];
    const arofdoubleM* calc =
        st.CalculatedValues[1].IsEmpty() ? nullptr : &st.CalculatedValues[1][0];
    for (int k = 0; k < channels && k < obs.Length(); ++k) {
      if (obs[k] == NoValue) continue;
      ObsCurves.Series[k]->AddXY(st.Position, obs[k]);
      if (calc && k < calc->Length() && (*calc)[k] != NoValue) {
        CalcCurves.Series[k]->AddXY(st.Position, (*calc)[k]);
      }
    }
  }
  int pairs = 0;
  const double misfit = tem::TEMPlotMisfit(data, pairs);
  if (pairs > 0)
    setWindowTitle(
        QString::fromStdString("TDEM plot " + FormatValue(misfit * 100, 0, true) + " %"));
}

}  // namespace qv
