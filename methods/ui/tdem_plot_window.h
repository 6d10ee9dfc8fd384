#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/tem/tem_pool.h"
#include "methods/tem_files.h"
#include "platform/chart/chart.h"
#include "sections/ui/multigraph.h"

class QToolBar;

// "TDEM plot": the TEM data of every station along the profile, one curve per channel
// of the common time list, observed in black and calculated in red, against station
// position on the model section's horizontal scale; the caption shows the mean relative
// misfit. Time-domain voltages go on a logarithmic axis. Frequency-domain soundings carry
// a phase and a modulus per channel: the phases (of either sign) on a linear left axis,
// the moduli, dashed, on a logarithmic right axis. The window owns the TEM worker pool:
// it starts with the window and stops with it.
namespace qv {

class Ttdfrm : public QWidget {
  Q_OBJECT

 public:
  explicit Ttdfrm(QWidget* parent = nullptr);
  ~Ttdfrm() override;

  // Redraws the curves and the caption; nothing without TEM data. The window keeps
  // `data` for the redraw after a double click: it must outlive the window's use of it.
  void DrawTDEMData(const tem::TEMData& data, bool hasTDEM);
  tem::TEMPool* Pool() const { return pool_.get(); }

  // Shift with the right button: "Graphics setup" of the plotter owning the series;
  // otherwise only the clicked channel stays visible until the button is released.
  void Chart1ClickSeries(platform::ChartSeries& series, Qt::MouseButton button,
                         Qt::KeyboardModifiers modifiers);
  void Chart1MouseUp();
  // Recomputes the stations' responses (OnRecompute) and redraws.
  void Chart1DblClick();
  // The axis values under the pixel, as the axes label them, to OnStatusText.
  void Chart1MouseMove(const QPointF& pixel);
  // One wheel step over the legend moves the block of visible channels by one channel.
  void Chart1MouseWheelDown();
  void Chart1MouseWheelUp();
  // Whether channel k is shown (the layered inversion leaves hidden channels out).
  bool ChannelActive(int k) const;
  // The first legend entry in view: the legend scroll position.
  int LegendScroll() const { return legendScroll_; }

  // Installed by the main window: the recomputation of a double click, and the text for
  // panel 1 of its status bar.
  std::function<void()> OnRecompute;
  std::function<void(const std::string&)> OnStatusText;

  platform::Chart* Chart1 = nullptr;
  QToolBar* ToolBar1 = nullptr;
  multigraph CalcCurves;
  multigraph ObsCurves;
  // Frequency domain only: the moduli; each curve follows its channel's phase curve.
  multigraph CalcModulusCurves;
  multigraph ObsModulusCurves;

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  int ChannelCount() const { return static_cast<int>(ObsCurves.Series.size()); }
  void SetChannelActive(int k, bool active);
  // The left axis and the modulus curves for the data's domain.
  void SetUpDomain(bool timeDomain, int channels);

  std::unique_ptr<tem::TEMPool> pool_;
  int drawnChannels_ = -1;
  const tem::TEMData* data_ = nullptr;
  bool hasTDEM_ = false;
  int legendScroll_ = 0;
  // The active state of every observed and calculated curve before a click isolated one.
  std::vector<bool> remembered_;
};

}  // namespace qv
