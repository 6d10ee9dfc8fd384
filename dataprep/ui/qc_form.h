#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <array>
#include <functional>
#include <vector>

#include "dataprep/qc/qc_curves.h"
#include "dataprep/qc/qc_editing.h"
#include "dataprep/qc/qc_host.h"
#include "dataprep/qc/qc_pseudosections.h"
#include "dataprep/qc/qc_smoothing.h"
#include "dataprep/qc/qc_state.h"
#include "dataprep/qc/qc_undo.h"
#include "platform/chart/chart.h"
#include "platform/chart/cursor_tool.h"
#include "platform/chart/line_series.h"
#include "platform/chart/marks_tip_tool.h"
#include "sections/ui/multigraph.h"

// "QC module": the readings of the line as curves per level, source, receiver or
// symmetric centre (or an R-G or misfit cross-plot), where the user marks bad points,
// drags values, sets weights and undoes, and leaves with "Appl&&exit" (edits, weights
// and active flags go to the data set) or "Del&&exit" (marked readings are blanked).
// Any other way out leaves the data set as it was. The window works on its own copy
// (QcState); qc/ holds everything that needs no window.
namespace qv {

class Tsmset;
class TPseudoSection2d;

// A toolbar button that reports which mouse button pressed it.
class QcToolButton : public QToolButton {
 public:
  using QToolButton::QToolButton;
  std::function<void(Qt::MouseButton)> OnPress;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

class Tqcform : public QDialog {
  Q_OBJECT

 public:
  explicit Tqcform(QWidget* parent = nullptr);
  ~Tqcform() override;

  // Opens the module on the host's data set (nothing without data); the dialog result.
  int Open(QcHost& host);
  // Runs the window modally; tests replace it to drive the window.
  static std::function<int(Tqcform&)> RunModal;

  // ---- The module's state
  QcState qc;
  tundo UndoStore;
  std::array<platform::ChartColor, 201> ErrorPalette{};
  int HighlightedElectrode = -1;

  // ---- Seams of the reciprocity errors and the pseudosections (drawn elsewhere)
  std::function<void(Tqcform&)> ComputeReciprocityErrors;
  std::function<void(Tqcform&, bool rebuild)> DrawPseudosections;

  // ---- Controls
  QcToolButton* SpeedButton13;      // "Graphics settings"
  QcToolButton* SpeedButton19;      // "Operations and routines"
  QcToolButton* SpeedButton20;      // "Undo last changing"
  QcToolButton* abcToolbarButton2;  // "Error gates"
  QcToolButton* SpeedButton4;       // "Fix axes ranges"
  QcToolButton* SpeedButton5;       // "Show or hide selected points. "
  QcToolButton* SpeedButton14;      // "Draw calculated data. ..."
  QcToolButton* abcToolbarButton1;  // "Type of selector"
  QcToolButton* SpeedButton7;       // "Selection points mode"
  QcToolButton* SpeedButton15;      // "Edit mode by mouse"
  QcToolButton* SpeedButton16;      // "Smooth data. It is not recommended."
  QcToolButton* SpeedButton18;      // "Redraw pseudosection"
  QcToolButton* SpeedButton17;      // "Appl&&exit"
  QcToolButton* SpeedButton12;      // "Del&&exit"
  QTabWidget* PageControl1;
  QWidget* TabSheet1;  // "Data graphics "
  QWidget* TabSheet2;  // "Settings"
  QWidget* TabSheet3;  // "Pseudo"
  platform::Chart* Chart1;
  // The array-kind boxes in slot order: "AMN", "MNA", "ABMN", "MNAB", "Symmetrical",
  // "Gradient", "AM", "MA", "NON-standard".
  std::array<QCheckBox*, QcKindSlots> KindBoxes{};
  // The "Graphics type" buttons by plot kind 0 .. 8.
  std::array<QRadioButton*, 9> PlotButtons{};
  QComboBox* ComboBox9;
  QCheckBox* CheckBox1;  // "Shifted"
  QStatusBar* StatusBar1;
  QLabel* StatusPanel0;
  QMenu* PopupMenu1;  // "Operations and routines"
  QMenu* PopupMenu4;  // electrode menu
  QMenu* ErrorGatesMenu;
  QMenu* SelectorMenu;
  QMenu* DeleteOptionsMenu;
  QAction* Alwaysconnectpoints1;
  QAction* Errorgates1;
  QAction* RemoveRhoIp1;
  QAction* RemoveAllIpChannels1;

  multigraph ObsGraphs;
  multigraph CalcGraphs;
  platform::PointSeries* Series1;  // electrode markers on the strip
  platform::LineSeries* Series7;   // the line through the electrodes
  platform::LineSeries* Series6;   // the 1:1 diagonal of "Misfit"
  platform::ChartCursorTool* ChartTool2;
  platform::ChartMarksTipTool* ChartTool3;
  // Colouring of the points: 0 none, 1 reciprocity errors, 2 weights.
  int ErrorGatesImage = 0;

  // ---- The "Pseudo" page: forward (kind codes 2, 4, 8) and backward sections
  TPseudoSection2d* PseudoSection2d1;  // "Forward array"
  TPseudoSection2d* PseudoSection2d2;  // "Backward array"
  platform::PointSeries* Series2;      // overlay markers of the forward section
  platform::PointSeries* Series3;      // overlay markers of the backward section
  platform::PointSeries* Series4;      // electrodes of the forward section
  platform::PointSeries* Series5;      // electrodes of the backward section
  platform::ChartCursorTool* ChartTool4;  // selector of the forward section
  platform::ChartCursorTool* ChartTool5;  // selector of the backward section
  int LastPickedForward = -1;
  int LastPickedBackward = -1;
  // The split between the two sections.
  QSplitter* PseudoSplitter = nullptr;
  QcPseudoContent PseudoContent;
  void DrawPseudosectionPage(bool rebuild);
  // Picking on overlay point `index` of section 0 or 1.
  void PseudoSectionClickSeries(int section, int index, Qt::MouseButton button, bool shift);
  void SectionPointStyle(int section, int index, platform::SeriesPointer& pointer) const;
  // Painting with the section's selector (the one chosen under "Type of selector").
  void PseudoSectionMouseDown(int section, QMouseEvent& event);
  // Wheel over a section: its selector size, 2 pixels a step, within 10 .. 150.
  void PseudoSectionMouseWheel(int section, bool down);
  void ShowRecordDecay(int row, int section);

  // ---- Smoothing ("Smooth data. It is not recommended.")
  QMenu* PopupMenu3;
  Tsmset* SmoothingSettings;
  QcProcessingRun Processing;
  // Shows the smoothing dialog modally; tests replace it to drive the dialog.
  static std::function<int(Tsmset&)> RunSmoothingSettings;
  // Asked before the streamer smoothing; tests replace it.
  static std::function<bool()> ConfirmStreamer;
  void LevelSmoothing(bool selectedOnly);
  void TwoDSmoothing();
  void StreamerSmoothing();
  void ShowProgress(const std::string& text);

  // ---- Operations
  void BuildPointTable();
  void DrawGraphics();
  void WriteBack(bool remove);
  void PushUndo();
  void StepUndo(int step);
  void ResetUndo();
  // The row of point `index` of a curve; -1 without one.
  static int RowOfPoint(const platform::LineSeries& curve, int index);
  // The curves as the menu commands see them: rows and visibility.
  std::vector<QcShownCurve> ShownCurves() const;
  // -1 outside the chart, 0 inside it off the legend, 1 over the legend.
  int PointInLegend(const QPointF& pixel) const;
  void SyncCalculatedCurves();

  // ---- Handlers (also driven by tests)
  void SpeedButton17Click();
  void SpeedButton12MouseDown(Qt::MouseButton button);
  void SpeedButton20MouseDown(Qt::MouseButton button);
  void SetWeightsSelected1Click();
  void SelectorClick(int image);  // 0 "Cursor", 1 "Circle", 2 "Rectangle"
  void ErrorGatesClick(int image);
  void ElectrodeLabels(int kind);  // 0 "Nothing", 1 "Indexes", 2 "Weights", 3 "Currents"
  void SelectElectrode(bool currentSide);
  void Chart1ClickSeries(platform::ChartSeries& series, int index, QMouseEvent& event);
  void Chart1MouseDown(QMouseEvent& event);
  void Chart1MouseMove(QMouseEvent& event);
  void Chart1MouseUp(QMouseEvent& event);
  // Wheel over the chart: `down` for a turn towards the user.
  void Chart1MouseWheel(const QPointF& pixel, bool down);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void CreateToolbar(QToolBar* bar);
  void CreateSettingsPage();
  void CreateChart();
  void CreatePseudoPage();
  void SyncSettingsPage();
  void SetupElectrodeStrip();
  void RebuildCurvesIfNeeded(int count);
  void CurvePointStyle(const platform::LineSeries& curve, int index,
                       platform::SeriesPointer& pointer) const;
  void PaintSelector(const QMouseEvent& event, bool requireSelectionMode);
  void RepaintChart();
  QcCurveOptions CurveOptions() const;
  QString TipText(platform::ChartSeries* series, int index) const;

  QcHost* host_ = nullptr;
  MainState* state_ = nullptr;
  bool dragging_ = false;
  platform::LineSeries* dragCurve_ = nullptr;
  int dragIndex_ = -1;
  bool singleCurve_ = false;
  std::vector<bool> visibleBefore_;
  bool altSelector_ = false;
  bool rectangleChosen_ = false;
  int selectorImage_ = 0;
  bool panningOff_ = false;
};

}  // namespace qv
