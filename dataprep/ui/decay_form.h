#pragma once

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <array>
#include <functional>

#include "dataprep/qc/decay_editor.h"
#include "platform/chart/chart.h"
#include "platform/chart/cursor_tool.h"
#include "platform/chart/drag_point_tool.h"
#include "platform/chart/line_series.h"

// "Multi-channel plot": the channel values (decay windows or spectrum) of one reading,
// observed in red (left axis) and blue (phases, right axis), with the calculated curves
// and up to five repeated readings of the same electrodes in grey. The user drags,
// deletes, restores and smooths values, removes values beyond bounds, for the current
// reading or all of them, and undoes; every change goes at once into the reading's
// channel values and, through the active channel, its working values.
namespace qv {

struct MainState;

// What the window asks of the main window beside the working state.
class DecayHost : public DecaySmoothHost {
 public:
  virtual MainState& State() = 0;
  // The position of the active-channel box; -1 without an active channel.
  virtual int ActiveChannelPosition() const = 0;
  // The active channel again into every reading's working values.
  virtual void ReloadActiveChannel() = 0;
  // The reading becomes the main window's current record and is highlighted there.
  virtual void SetCurrentRecord(int source, int receiver) = 0;
  virtual void DrawObservedData() = 0;
  virtual void ProcessMessages() = 0;
  // The time-domain window: whether it is shown (it then wants the calculated curves
  // too), and the reading marked on its data sections.
  virtual bool TimeDomainVisible() const = 0;
  virtual void DrawTDPoint(int source, int receiver) = 0;
};

class Tdecfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tdecfrm(QWidget* parent = nullptr);

  void SetHost(DecayHost* host) { host_ = host; }

  // Draws reading (source, receiver): its channels, calculated values when asked, the
  // repeats; with save the curves go to the undo buffer. A reading that does not exist,
  // or whose channel values are fewer than the channels, draws nothing.
  void Drawdecay(int source, int receiver, bool save, bool calculated);

  int CurrentSource = -1;
  int CurrentReceiver = -1;
  bool FirstDrawing = true;
  // The bounds of the filters (NoValue: none); kept for the program run.
  double RedMin, RedMax, BlueMin, BlueMax;
  DecayUndoBuffer buff;

  platform::Chart* Chart1;
  platform::PointSeries* Series1;                   // observed, left axis (red)
  platform::LineSeries* Series2;                    // calculated, left axis
  platform::PointSeries* Series3;                   // observed phases, right axis (blue)
  platform::LineSeries* Series4;                    // calculated phases
  std::array<platform::LineSeries*, 10> Repeats{};  // "rep1" .. "rep5" left, then right
  platform::ChartDragPointTool* ChartTool1;
  platform::ChartCursorTool* ChartTool2;  // the brush
  QToolButton* SpeedButton1;              // "Undo changings"
  QToolButton* SpeedButton2;              // next
  QToolButton* SpeedButton3;              // previous
  QToolButton* SpeedButton4;              // "Smooth curve"
  QToolButton* SpeedButton5;              // "Removing mode"
  QToolButton* SpeedButton6;              // "Filter"
  QLabel* StatusPanel;
  QMenu* PopupMenu1;
  QMenu* PopupMenu2;
  QMenu* PopupMenu3;
  QMenu* PopupMenu4;

  // ---- Commands (also driven by tests)
  void NextRecord();
  void PreviousRecord();
  void savetobuff();
  void loadfrombuff();
  // The point commands on point `index` of Series1 or Series3.
  void DeletePoint(platform::PointSeries* series, int index);
  void DeleteAll(platform::PointSeries* series, int index);
  void SmoothPoint(platform::PointSeries* series, int index);
  void OriginPoint(platform::PointSeries* series, int index);
  void RemoveCurrent();
  void ApplyFilterCurrent(bool smooth);
  void ApplyFilterAll(bool smooth, bool bounded);
  void SmoothCurrent();
  void EditFilter(bool red);
  // A brush stroke at a pixel: smoothing or removing the points within the radius.
  void BrushAt(const QPointF& pixel);

  // The points of a series with their addresses.
  DecaySnapshot Points(const platform::PointSeries& series) const;
  // Why the last smoothing left the curve as it was (empty when it did not); shown in
  // the status panel after the cursor position until another reading is drawn.
  QString SmoothingNote;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Redraw(bool save);
  void AfterValueDelete();
  double* ValueOf(const platform::PointSeries& series, int index);
  void ClickSeries(platform::ChartSeries& series, int index, QMouseEvent& event);
  // SmoothingNote for a smoothing `what` that needs `needed` points of a curve.
  void ShowSmoothingNote(const char* what, int needed);

  DecayHost* host_ = nullptr;
  platform::PointSeries* menuSeries_ = nullptr;
  int menuIndex_ = -1;
};

}  // namespace qv
