/*
 * Plots the values of every station against its position, one curve per channel, and lets the
 * mouse isolate or shift the visible channels. DrawTDEMData refills four curve sets from the data,
 * and index k means the same channel in each of them; the visibility code depends on that. A click
 * stores the active flags in remembered_ and the release restores them, while the wheel moves the
 * flags along the channels. The data is kept by pointer, so a double click can recompute and draw
 * again.
 */
#include "methods/ui/tdem_plot_window.h"

#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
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

// Row 0 of one component of a station's values, or nothing.
const arofdoubleM* FirstRow(const ararofdoubleM& rows) {
  // The pointer leads into rows itself and holds only while that array is left unchanged.
  return rows.IsEmpty() ? nullptr : &rows[0];
}

// The points of one component: observed where present, calculated beside them.
void AddStationPoints(multigraph& observed, multigraph& calculated, double x,
                      const arofdoubleM* obs, const arofdoubleM* calc, int channels) {
  // A station without observed values adds nothing, even if it has calculated ones. With three
  // channels, observed 5, NoValue, 7 and calculated 4, 6, the observed curves 0 and 2 get a point
  // and the calculated curve 0 gets the 4; the 6 is dropped because its channel has no reading.
  if (!obs) return;
  for (int k = 0; k < channels && k < obs->Length(); ++k) {
    if ((*obs)[k] == NoValue) continue;
    observed.Series[k]->AddXY(x, (*obs)[k]);
    if (calc && k < calc->Length() && (*calc)[k] != NoValue)
      calculated.Series[k]->AddXY(x, (*calc)[k]);
  }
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
  Chart1->RightAxis().Logarithmic = true;
  Chart1->RightAxis().Title.text = "modulus";
  // Moduli are small numbers: three significant digits say more than a row of zeros.
  Chart1->RightAxis().LabelFormatter = [](double shown) {
    return QString::fromStdString(ValueToText(shown, 3));
  };
  for (multigraph* g : {&CalcCurves, &ObsCurves, &CalcModulusCurves, &ObsModulusCurves}) {
    g->Chart = Chart1;
    g->SetDefaults();
  }
  // The colours are set after SetDefaults, so the defaults cannot replace them.
  OneColor(CalcCurves, kRed);
  OneColor(ObsCurves, kBlack);
  OneColor(CalcModulusCurves, kRed);
  OneColor(ObsModulusCurves, kBlack);
  ObsCurves.LegendVisible = true;
  // hardware_concurrency may return 0 when the number is unknown, hence the lower limit of 1. With
  // 16 processors the pool is asked for 10.
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  pool_ = tem::TEMStartPool(std::min(10, processors));
  Chart1->OnClickSeries = [this](platform::ChartSeries& series, int, QMouseEvent& event) {
    Chart1ClickSeries(series, event.button(), event.modifiers());
  };
  Chart1->OnMouseUp = [this](QMouseEvent&) { Chart1MouseUp(); };
  Chart1->OnMouseMove = [this](QMouseEvent& event) { Chart1MouseMove(event.position()); };
  // Wheel steps and double clicks arrive through eventFilter; the other mouse actions use the
  // callbacks above.
  Chart1->installEventFilter(this);
  resize(700, 450);
}

Ttdfrm::~Ttdfrm() {
  // The destructor body runs before the members are destroyed, so pool_ still holds the pool here.
  tem::TEMStopPool(pool_);
}

void Ttdfrm::SetUpDomain(bool timeDomain, int channels) {
  platform::ChartAxis& left = Chart1->LeftAxis();
  // Phases can be zero or negative, which a logarithmic axis cannot show, so the scale follows the
  // domain on each draw.
  left.Logarithmic = timeDomain;
  left.Title.text = timeDomain ? "dB(t)/dt" : "phase,deg";
  for (multigraph* g : {&CalcModulusCurves, &ObsModulusCurves}) {
    // Zero curves in the time domain leave the modulus sets empty, so the loops over them
    // elsewhere do nothing.
    g->CurveCount = timeDomain ? 0 : channels;
    g->BuildColors();
    g->SetCurveCount();
    g->ClearSeries();
    for (platform::LineSeries* curve : g->Series) {
      curve->ErrorGates = false;
      curve->VertAxis = platform::AxisPosition::Right;
      curve->ShowInLegend = false;
      curve->XOrder = platform::ValueOrder::None;
      curve->LinePen.style = platform::PenStyle::Dash;
    }
  }
}

void Ttdfrm::DrawTDEMData(const tem::TEMData& data, bool hasTDEM) {
  // Both values are stored before the early return, so a double click repeats the latest call even
  // when that call had no TEM data to draw.
  data_ = &data;
  hasTDEM_ = hasTDEM;
  if (!hasTDEM) return;
  const int channels = data.TEMProfile.ChannelList.Length();
  const bool timeDomain = data.TEMTimeDomain;
  for (multigraph* g : {&CalcCurves, &ObsCurves}) {
    // The new count has to be in place before the plotter rebuilds its curves, and the old points
    // are cleared because the stations' points are appended further down.
    g->CurveCount = channels;
    g->BuildColors();
    g->SetCurveCount();
    g->ClearSeries();
    // The readings carry no error bounds.
    for (platform::LineSeries* curve : g->Series) curve->ErrorGates = false;
  }
  SetUpDomain(timeDomain, channels);
  // Visibility is reset only when the number of channels changes, so channels hidden with the
  // wheel stay hidden when the same data is redrawn. The count starts at -1, which makes the first
  // draw pass through here.
  if (channels != drawnChannels_) {
    for (int k = 0; k < channels; ++k) {
      platform::LineSeries* obs = ObsCurves.Series[k];
      platform::LineSeries* calc = CalcCurves.Series[k];
      obs->Active = calc->Active = true;
      obs->ShowInLegend = true;
      calc->ShowInLegend = false;
      obs->XOrder = calc->XOrder = platform::ValueOrder::None;
      obs->Partner = calc;
      calc->Partner = obs;
    }
    drawnChannels_ = channels;
  }
  // This cannot wait for a change in the channel count: going from time-domain to frequency-domain
  // data with 10 channels each skips the block above, yet the modulus sets have just grown from 0
  // to 10 curves.
  if (!timeDomain)
    for (int k = 0; k < channels; ++k) {
      ObsModulusCurves.Series[k]->Partner = CalcModulusCurves.Series[k];
      CalcModulusCurves.Series[k]->Partner = ObsModulusCurves.Series[k];
      // Reads the flag of the observed phase curve and writes it to all four sets, so the moduli
      // of a hidden channel are hidden too.
      SetChannelActive(k, ChannelActive(k));
    }
  // The curve plotters number their curves on every rebuild: the channels' names again.
  for (int k = 0; k < channels; ++k)
    ObsCurves.Series[k]->Title = CalcCurves.Series[k]->Title = "ch" + QString::number(k + 1);
  for (const tem::StationData& st : data.TEMProfile.TEMStations) {
    // Index 1 holds what the left axis shows in either domain; index 0 is drawn as the modulus,
    // for frequency-domain data alone.
    AddStationPoints(ObsCurves, CalcCurves, st.Position, FirstRow(st.ObservedValues[1]),
                     FirstRow(st.CalculatedValues[1]), channels);
    if (!timeDomain)
      AddStationPoints(ObsModulusCurves, CalcModulusCurves, st.Position,
                       FirstRow(st.ObservedValues[0]), FirstRow(st.CalculatedValues[0]), channels);
  }
  int pairs = 0;
  // The misfit is a fraction, so 0.12 appears as 12 %. When pairs comes back as 0 the caption is
  // left as it was.
  const double misfit = tem::TEMPlotMisfit(data, pairs);
  if (pairs > 0)
    setWindowTitle(
        QString::fromStdString("TDEM plot " + FormatValue(misfit * 100, 0, true) + " %"));
  Chart1->Invalidate();
}

bool Ttdfrm::ChannelActive(int k) const {
  // The observed curve speaks for the whole channel. An index out of range gives false instead of
  // touching the array.
  return k >= 0 && k < ChannelCount() && ObsCurves.Series[k] && ObsCurves.Series[k]->Active;
}

void Ttdfrm::SetChannelActive(int k, bool active) {
  // The size is tested per set because the modulus sets are empty in the time domain. k itself
  // must not be negative.
  for (multigraph* g : {&ObsCurves, &CalcCurves, &ObsModulusCurves, &CalcModulusCurves})
    if (k < static_cast<int>(g->Series.size()) && g->Series[k]) g->Series[k]->Active = active;
}

void Ttdfrm::Chart1ClickSeries(platform::ChartSeries& series, Qt::MouseButton button,
                               Qt::KeyboardModifiers modifiers) {
  if (button == Qt::RightButton && (modifiers & Qt::ShiftModifier)) {
    multigraph::ShowSeriesSetup(series);
    return;
  }
  int channel = -1;
  for (const multigraph* g : {&ObsCurves, &CalcCurves, &ObsModulusCurves, &CalcModulusCurves})
    if (channel < 0) channel = g->IndexOf(&series);
  // A series that belongs to none of the four sets is ignored, and nothing is remembered for the
  // release.
  if (channel < 0) return;
  remembered_.clear();
  // The flags go into one flat list, set after set. With 3 time-domain channels, entries 0 to 2
  // are observed and 3 to 5 calculated. Chart1MouseUp must walk the sets in this same order.
  for (multigraph* g : {&ObsCurves, &CalcCurves, &ObsModulusCurves, &CalcModulusCurves})
    for (platform::LineSeries* curve : g->Series) remembered_.push_back(curve && curve->Active);
  legendScroll_ = channel;
  for (int k = 0; k < ChannelCount(); ++k)
    if (k != channel) SetChannelActive(k, false);
  Chart1->Invalidate();
}

void Ttdfrm::Chart1MouseUp() {
  // An empty list means no channel was isolated, so an ordinary release changes nothing.
  if (remembered_.empty()) return;
  size_t i = 0;
  for (multigraph* g : {&ObsCurves, &CalcCurves, &ObsModulusCurves, &CalcModulusCurves})
    for (platform::LineSeries* curve : g->Series) {
      if (i >= remembered_.size()) break;
      if (curve) curve->Active = remembered_[i];
      // The index advances for a null curve as well, otherwise the later flags would land on the
      // wrong curves.
      ++i;
    }
  // Without this the next release would bring the old flags back and undo any wheel steps made
  // since.
  remembered_.clear();
  Chart1->Invalidate();
}

void Ttdfrm::Chart1DblClick() {
  // The recomputation comes first, so that the redraw reads its results through data_.
  if (OnRecompute) OnRecompute();
  if (data_) DrawTDEMData(*data_, hasTDEM_);
}

void Ttdfrm::Chart1MouseMove(const QPointF& pixel) {
  Chart1->setFocus();
  if (!OnStatusText) return;
  const platform::ChartAxis& bottom = Chart1->BottomAxis();
  const platform::ChartAxis& left = Chart1->LeftAxis();
  const double x = bottom.DisplayValue(bottom.PixelToValue(pixel.x()));
  const double y = left.DisplayValue(left.PixelToValue(pixel.y()));
  OnStatusText(FormatValue(x, 0, true) + " " + FormatValue(y, 0, true));
}

void Ttdfrm::Chart1MouseWheelDown() {
  const int n = ChannelCount();
  // Stops once the last channel is visible, so the visible block is not pushed off the end.
  if (n == 0 || ChannelActive(n - 1)) return;
  // Runs from the top down because each channel takes the flag of the one below it; upwards,
  // channel 0's flag would spread to all. With 5 channels and 1 and 2 visible, one step shows 2
  // and 3.
  for (int k = n - 1; k >= 1; --k) SetChannelActive(k, ChannelActive(k - 1));
  SetChannelActive(0, false);
  legendScroll_ = std::min(legendScroll_ + 1, n - 1);
  Chart1->Invalidate();
}

void Ttdfrm::Chart1MouseWheelUp() {
  const int n = ChannelCount();
  if (n == 0 || ChannelActive(0)) return;
  // The mirror of the wheel-down step: the loop runs upwards so that each flag is read before it
  // is overwritten. Visible channels 2 and 3 become 1 and 2.
  for (int k = 0; k + 1 < n; ++k) SetChannelActive(k, ChannelActive(k + 1));
  SetChannelActive(n - 1, false);
  legendScroll_ = std::max(legendScroll_ - 1, 0);
  Chart1->Invalidate();
}

bool Ttdfrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Chart1) {
    if (event->type() == QEvent::Wheel) {
      auto* wheel = static_cast<QWheelEvent*>(event);
      // A wheel step over the legend is consumed; elsewhere on the chart it passes on to the
      // chart's own handling.
      if (Chart1->LegendRect().contains(wheel->position())) {
        if (wheel->angleDelta().y() < 0) Chart1MouseWheelDown();
        if (wheel->angleDelta().y() > 0) Chart1MouseWheelUp();
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      // The event is not consumed here, so the chart still receives the double click after the
      // redraw.
      Chart1DblClick();
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qv
