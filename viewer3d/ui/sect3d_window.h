#pragma once

#include <QDialog>
#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "sections/grad_palette.h"
#include "state/kept_state.h"
#include "viewer3d/viewer_project.h"
#include "viewer3d/viewer_rows.h"
#include "viewer3d/viewer_slice.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QToolButton;

namespace qv {

struct Viewer3DState;
class Tsrffrm;
class Tbufffrm;
class Tgradfrmsetup;
class Tvidfrm;
class TChartPreview;
class TView3DPage;
class TView3DScales;

namespace platform {
class Chart;
class LineSeries;
class PointSeries;
class ChartImageTool;
}  // namespace platform

// "3D sections viewer": the table of survey lines and model files, a plan of the lines,
// the horizontal slice controls and the colour-scale options. The 3D view itself is a
// page of its own.
class Tsect3dfrm : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kColumns = 7;  // "#", "File Name", "X0", "Y0", "X1", "Y1", "v"

  // `kept` holds the settings the main window's project keeps (see TakeKept); it must
  // outlive the window.
  explicit Tsect3dfrm(Viewer3DState& kept, QWidget* parent = nullptr);

  ViewerScene Scene;
  SliceSettings Slice;

  // Asks the user; replaceable by tests. Returns true for "yes".
  std::function<bool(const QString& question)> Ask;
  // Shows a message; replaceable by tests.
  std::function<void(const QString& message)> Inform;
  // Picks a model file to load into a row; replaceable by tests. Empty: cancelled.
  std::function<QString()> PickModelFile;

  // Puts the settings the main window's project keeps on the window (slice mode and
  // depth, colour limits, "Automatic color scale", "Draw boreholes", the palette): the
  // window is made with them, and the main window hands them again before each showing,
  // as a project read meanwhile may have brought others.
  void TakeKept();
  // Refills the table from the rows and redraws the plan.
  void FillTable();
  // The plan of the lines: every row's line, the current row's red, no line joined to
  // the next.
  void DrawLinesPlan();
  // Table edits as the user makes them: a coordinate cell's text (refused when it is no
  // number or gives the line no length), the visibility tick.
  bool CellValidate(int column, int row, const QString& text);
  // Table row t shows scene row t + 1 (the slice row has none); `row` arguments below
  // are table rows.
  // Reads a model file into table row `row` (one past the last adds a row).
  bool LoadModelIntoRow(int row, const std::string& fileName);
  void AddRow();
  void RemoveCurrentRow();
  // Pastes tab-separated text into the table from the current cell.
  void PasteIntoTable(const QString& text);
  QString CopyFromTable() const;
  bool LoadProjectFile(const std::string& fileName);
  bool SaveProjectFile(const std::string& fileName);
  // Rebuilds the slice from the controls' state; true when a surface was built.
  bool RebuildSlice();
  void SetSliceDepthText(const QString& text);
  void ToggleSliceMode();
  void SpinSlice(bool up);
  // Writes every loaded model file's line back (closing the window does this).
  void WriteLinesIntoModelFiles();

  // The viewer's own copy of the boreholes: the main window's when it opens the viewer,
  // or those of a ".crt" file opened here.
  DynArray<carotagedata> ViewerBoreholes;
  // Reads a borehole file into the list given; empty, or the message naming the file and
  // where it broke (the list is then left as it was). Set by the main window.
  std::function<std::string(const std::string& fileName, DynArray<carotagedata>& list)>
      ReadBoreholeFile;
  // The open dialog's choice: filter 1 a viewer project, filter 2 a ".crt" borehole file.
  bool OpenFile(const std::string& fileName, int filterIndex);
  bool LoadBoreholesFile(const std::string& fileName);

  // The save button's four files by the filter chosen (1 project, 2 XY plane, 3 3D grid,
  // 4 slice overlay); the extension is replaced by the filter's. Failures are shown.
  bool SaveFile(const std::string& fileName, int filterIndex);
  // "Copy slice to map": the slice's picture on the plan of the lines; false when there is
  // no slice surface to show.
  bool CopySliceToMap();
  // "Remove slice": the slice's picture leaves the plan.
  void RemoveSliceFromMap();
  // The UTM zone of the plan's coordinates, for the overlay.
  std::int32_t UtmZone = 0;  // set by the main window; 0: none chosen
  platform::ChartImageTool* SliceImageTool = nullptr;
  platform::PointSeries* SliceCornerSeries = nullptr;

  QTableWidget* AdvStringGrid1 = nullptr;
  platform::Chart* Chart1 = nullptr;
  platform::LineSeries* Series1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QToolButton* SpeedButton9 = nullptr;     // slice visibility
  QToolButton* abcPicSpeedBtn1 = nullptr;  // slice mode
  QLineEdit* Edit1 = nullptr;              // slice depth
  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusPanel1 = nullptr;  // the slice's progress while it is built
  QCheckBox* MSuseext = nullptr;
  QLineEdit* MSextmin = nullptr;
  QLineEdit* MSextmax = nullptr;
  QCheckBox* CheckBox5 = nullptr;
  QToolButton* SpeedButton7 = nullptr;  // "3D options": the 3D view's menu
  QToolButton* SpeedButton8 = nullptr;  // the map picture
  QToolButton* BitBtn1 = nullptr;       // "Palette"
  QToolButton* SpeedButton2 = nullptr;  // "Print preview"
  TView3DPage* View3DPage = nullptr;    // the "3D View" page

  // The viewer's colour scale (kept in the main window's project as text).
  TGradPalette Palette;
  // "Palette": the palette dialog on the viewer's palette with the histogram of the
  // nodes over the colour limits; afterwards the view takes the new colours.
  void BitBtn1Click();
  // "3D options": the rotation item's caption and "Create video" as the view stands, then
  // the 3D view's menu at the mouse.
  void SpeedButton7Click();
  // Shows the palette dialog modally; replaceable by tests.
  std::function<void(Tgradfrmsetup& dialog)> ShowPaletteDialog;

  // The map button: the left button lays the aerial map of the plan's view behind the
  // plan and under the 3D scene; any other button takes it away from both.
  void SpeedButton8MouseDown(Qt::MouseButton button);
  // Lays the aerial map of `Chart1`'s view behind it, asking the UTM zone (which it
  // sets): the picture and the plan rectangle it covers (upper left, lower right). False
  // when no picture came. Set by the main window; none: the button does nothing.
  std::function<bool(std::int32_t& utmZone, QImage& picture, PlanPoint& upperLeft,
                     PlanPoint& lowerRight)>
      LoadPlanMap;
  std::function<void()> HidePlanMap;

  // "Axes settings": the editor of the bottom (0, X), depth (1, Y) or left (2, Z) axis.
  // A change of the Z axis between linear and logarithmic rebuilds the rows with
  // topography.
  void AxisEditorClick(int axis);
  // Shows an axis editor modally; replaceable by tests. True: OK.
  std::function<bool(QDialog& editor)> ShowAxisEditor;
  // The Z axis turned logarithmic or linear: only rows with topography look different,
  // so only they are rebuilt. The rows rebuilt.
  std::vector<int> ChangeZScale(bool logarithmic);

  // "Print preview": the 3D view above the survey information table on a landscape
  // page; the layout is kept as "sectdata3d".
  void ShowPrintPreview();
  // The information table drawn at a size, and its editor; set by the main window.
  std::function<QImage(const QSize& size)> InformationPicture;
  std::function<void()> EditInformation;
  // Shows the preview modally; replaceable by tests.
  std::function<void(TChartPreview& preview)> RunPreview;

  // "Create video": a recording window over the spinning view; waits until it is done.
  void Createvideo2Click();
  // Called with the recording window once it shows (tests drive it from here).
  std::function<void(Tvidfrm& window)> OnVideoWindow;
  // The menu item, enabled only while the view spins on the "3D View" page.
  QAction* Createvideo2 = nullptr;
  TView3DScales* View3DScales = nullptr;

  // "Build XY slices in surfer": the slices at the depths asked for in the settings
  // window go to the contouring program's script runner.
  void SpeedButton14Click();
  Tsrffrm* srffrm = nullptr;                     // the settings window, made on first use
  std::string* ScripterPath = nullptr;           // set by the main window; none: no export
  double ChargeabilityScale = 1.0;               // display factor of polarizability values
  std::function<std::string()> AskScripterPath;  // the open dialog; empty: cancelled
  // Shows the settings window modally; true when it closed with OK. Replaceable by tests.
  std::function<bool(Tsrffrm& settings)> ShowSliceSettings;

  // "Multi sections": the rows' sections four at a time in the buffer sections window,
  // which the main window supplies and shows modally.
  void MultiSectionsClick();
  std::function<Tbufffrm*()> BufferWindow;
  std::function<void(Tbufffrm& window)> ShowBufferWindow;

 protected:
  // Closing, by the window's close box or by Esc: the lines go into the model files and
  // the settings are kept, once per showing.
  void done(int result) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddViewTools(QToolBar& tools);
  void FinishViewing();
  bool finished_ = false;
  void SetRowCells(int row);
  void AfterLineChange(const std::vector<int>& rows);
  void RefreshScene();
  void ShowColorLimits();
  void StoreKept();
  void ChangeParameter(int index);

  Viewer3DState& kept_;
  bool filling_ = false;
};

}  // namespace qv
