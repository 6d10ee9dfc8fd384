#pragma once

#include <QWidget>
#include <memory>

#include "engine/tem/tem_pool.h"
#include "methods/tem_files.h"
#include "platform/chart/chart.h"
#include "sections/ui/multigraph.h"

class QToolBar;

// "TDEM plot": the TEM data of every station along the profile, one curve per channel
// of the common time list, observed in black and calculated in red, against station
// position on the model section's horizontal scale; the caption shows the mean relative
// misfit. The window owns the TEM worker pool: it starts with the window and stops with it.
namespace qv {

class Ttdfrm : public QWidget {
  Q_OBJECT

 public:
  explicit Ttdfrm(QWidget* parent = nullptr);
  ~Ttdfrm() override;

  // Redraws the curves and the caption; nothing without TEM data.
  void DrawTDEMData(const tem::TEMData& data, bool hasTDEM);
  tem::TEMPool* Pool() const { return pool_.get(); }

  platform::Chart* Chart1 = nullptr;
  QToolBar* ToolBar1 = nullptr;
  multigraph CalcCurves;
  multigraph ObsCurves;

 private:
  std::unique_ptr<tem::TEMPool> pool_;
  int drawnChannels_ = -1;
};

}  // namespace qv
