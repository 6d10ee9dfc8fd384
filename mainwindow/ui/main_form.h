#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataio/import_context.h"
#include "mainwindow/calc_handover.h"
#include "mainwindow/common_settings.h"
#include "mainwindow/engine_progress.h"
#include "mainwindow/save_data.h"
#include "mainwindow/synthetic_survey_command.h"
#include "mainwindow/ui/main_form_parts.h"
#include "mainwindow/web_server.h"
#include "numeric/polyline.h"
#include "presentation/axis_params.h"
#include "presentation/ui/main_panes.h"
#include "presentation/ui/two_parameters_overlay.h"
#include "sections/ui/multigraph.h"
#include "state/main_state.h"

class QAction;
namespace qv {
class Tmodtools;
class DecayHost;
}  // namespace qv
class QActionGroup;
class QComboBox;
class QDialog;
class QMenu;
class QMouseEvent;
class QPainter;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QTimer;
class QToolBar;
class QToolButton;

namespace qv {

namespace platform {
class Chart;
class ChartAxis;
class ChartColorBandTool;
class ChartCursorTool;
class ChartSeries;
class ChartMarksTipTool;
class ChildProcess;
class LineSeries;
class PointSeries;
namespace dxf {
class Drawing;
}  // namespace dxf
}  // namespace platform
struct DxfScales;

// The answers of "Working with buffer".
namespace BufferChoice {
inline constexpr int None = 0;
inline constexpr int ToBuffer = 1;
inline constexpr int FromBuffer = 2;
}  // namespace BufferChoice

// How the main window starts: its settings file and the command-line arguments.
struct MainFormOptions {
  // Empty: the program's settings file (platform/settings_file.h).
  std::string settingsFileName;
  // Empty: the program's private settings file, where the web-map key is kept (none
  // when the program has none).
  std::string privateSettingsFileName;
  // The command line without the program's own switches: the data file to open.
  std::vector<std::string> arguments;
};

// The main window: the owner of the working state (MainState) and the shell around it.
// Its files are split by concern: creation (main_form_create.cpp), menus and keys
// (main_form_menus.cpp, main_form_keys.cpp), the data pane and the open path
// (main_form_data.cpp), the data graphs (main_form_graphs.cpp), the view switches and
// the summary plots (main_form_views.cpp), channels, model slots and parameter modes
// (main_form_modes.cpp) and the calculation commands (main_form_calc.cpp). The drawing
// itself is the presentation's (presentation/ui), on the charts of Panes.
class TMainForm : public QMainWindow, public MainState {
  Q_OBJECT

 public:
  explicit TMainForm(MainFormOptions options = {}, QWidget* parent = nullptr);
  ~TMainForm() override;
  // The data set, not the widget's private data of the same name.
  using MainState::data;

  // ---- Components
  TPseudoSection2d* PseudoSection2d1 = nullptr;  // observed data
  TPseudoSection2d* PseudoSection2d2 = nullptr;  // calculated data (or misfit, weights)
  TPseudoSection2d* PseudoSection2d3 = nullptr;  // contour view of the model
  TTModelSection2d* TModelSection2d1 = nullptr;  // block model section
  QSplitter* abcBiSplit1 = nullptr;              // data panes | model pane
  QSplitter* abcBiSplit2 = nullptr;              // observed | calculated data
  QStackedWidget* ModelPane = nullptr;
  QComboBox* ComboBox1a = nullptr;      // the active channel
  QToolButton* SpeedButton1 = nullptr;  // open data
  QToolButton* SpeedButton3 = nullptr;  // "Resistivity mode"
  QToolButton* SpeedButton7 = nullptr;  // "Polarizability mode"
  QTimer* Timer1 = nullptr;             // one-shot open of the command-line file
  std::unique_ptr<ResForwardInvers> ForwardInvers;
  // MT data in the inversion: the two MT calculation objects the calculation object uses.
  std::unique_ptr<MTForwardInvers2d> MTInvers1, MTInvers2;
  platform::ChartCursorTool* ObservedCursor = nullptr;  // on PseudoSection2d1
  ResolutionCursorTool* ResolutionCursor = nullptr;
  platform::LineSeries* OverlaySeries = nullptr;      // the calculated curve over the observed
  platform::PointSeries* ModelPointSeries = nullptr;  // crosses on the model section
  platform::LineSeries* BoundaryDrawSeries = nullptr;
  multigraph ObsGraphs;
  multigraph CalcGraphs;

  // ---- Menu items (named as the program names them)
  QMenu* AdvancedMenu = nullptr;  // hidden until Alt+Ctrl+P
  QMenu* TimeLapseMenu = nullptr;
  QAction* Openfile1 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* Apparentresistivity1 = nullptr;
  QAction* Resistanse1 = nullptr;
  QAction* IsoPsZ1 = nullptr;
  QAction* IsoSource1 = nullptr;
  QAction* PsZ1 = nullptr;
  QAction* Spacing1 = nullptr;
  QAction* Calculateddata1 = nullptr;
  QAction* Datamisfit1 = nullptr;
  QAction* Dataweights1 = nullptr;
  QAction* Resistivity1 = nullptr;
  QAction* Sensitivity1 = nullptr;
  QAction* Quality1 = nullptr;
  QAction* Electrodeeditor1 = nullptr;
  QAction* Forwardproblem1 = nullptr;
  QAction* Setboundaries1 = nullptr;
  QAction* Context1 = nullptr;
  QMenu* Pseudo1 = nullptr;               // "Pseudo": the pseudosection view's options
  QMenu* Graphs1 = nullptr;               // "Graphs": the kinds of graphs
  QAction* Graphicssetup1 = nullptr;      // "Observed graphics": setup of ObsGraphs
  QAction* Calculategraphics1 = nullptr;  // "Calculated graphics": setup of CalcGraphs
  QAction* Pseudosection1 = nullptr;
  QAction* Graphicsplot1 = nullptr;
  QAction* IsoPP1 = nullptr;
  QAction* Displayevery1 = nullptr;
  QAction* Contoursection1 = nullptr;
  QAction* Blocksection1 = nullptr;
  QAction* Smoothcontours1 = nullptr;
  QAction* Alternativesmooth1 = nullptr;
  QAction* Displaytwoparameters1 = nullptr;  // "Display Rho&&IP together"
  QAction* ResistivityIP1 = nullptr;         // "Resistivity&&IP summary plot"
  QAction* ResistivityMF1 = nullptr;         // "Resistivity&&MF summary plot"
  QAction* Monitoringsummary1 = nullptr;
  // ---- The menu groups: classes of their own in mainwindow/ui/, each in the file named
  // after it (TDataEditMenus in data_edit_menus.h), made with the window.
  // The "Inversion" menu's options, "Script" › "Preset", histograms and undo
  TInversionMenus* InversionMenus1 = nullptr;
  // Model exports: grid table, contouring program, SEG-Y, axis parameters, same-scale windows
  TModelExportMenus* ModelExportMenus1 = nullptr;
  // Help: news, updates, messages to us and the web-map key
  THelpMenus* HelpMenus1 = nullptr;
  // The "Script" menu, the batch and the time-lapse series
  TScriptMenus* ScriptMenus1 = nullptr;
  // "Time lapse/domain", the channel list and two inversion options
  TTimeLapseMenus* TimeLapseMenus1 = nullptr;
  // "Convert to VES (Tollimar)" and "Model parts"
  TModelPartMenus* ModelPartMenus1 = nullptr;
  // Imports of column tables, spreadsheets, instrument files and overlays
  TRawImportMenus* RawImportMenus1 = nullptr;
  // Table, pseudosection, 3D and CAD exports
  TTableExportMenus* TableExportMenus1 = nullptr;
  // "Project information", "Underwater options" and the electrode rounding
  TSurveyInfoMenus* SurveyInfoMenus1 = nullptr;
  TTEMMenus* TEMMenus1 = nullptr;            // "TDEM data"
  TQuick1DMenus* Quick1DMenus1 = nullptr;    // the "1D inversion" button
  TMTMenus* MTMenus1 = nullptr;              // "MT data" in Inversion
  TGravimagMenus* GravimagMenus1 = nullptr;  // "Options > GraviMagnetic", its windows
  TSPMenus* SPMenus1 = nullptr;              // "Options > Self potential"
  TCouplingMenus* CouplingMenus1 = nullptr;  // "Cross-gradient", "Correlation CC"
  TBoundaryMenus* BoundaryMenus1 = nullptr;  // a-priori boundaries: "Set boundaries"
  // The data filter, the "Topography" menu and the remote electrodes
  TDataEditMenus* DataEditMenus1 = nullptr;
  // Polygonal forward modelling: the polygon chart, its tool window and "Modeling"
  TPolygonModeMenus* PolygonModeMenus1 = nullptr;
  // "Geological editor", the shaded relief and the relief filter
  TGeologyMenus* GeologyMenus1 = nullptr;
  TBufferMenus* BufferMenus1 = nullptr;  // the "Buffer" menu
  // "G-Res plot", the water over the model section, the user's cutting line
  TOverlayMenus* OverlayMenus1 = nullptr;
  // Display options and "Clear settings"
  TDisplayOptionMenus* DisplayOptionMenus1 = nullptr;
  // The "Cutting" menu
  TCuttingMenus* CuttingMenus1 = nullptr;
  // Options > "Display on electrode"
  TElectrodeLabelMenus* ElectrodeLabelMenus1 = nullptr;
  // Options > "Graphics"
  TGraphicsOptionMenus* GraphicsOptionMenus1 = nullptr;
  // View options: the depth labels, equal scales, the smooth section, the underwater values
  TViewOptionMenus* ViewOptionMenus1 = nullptr;
  // "3D fence diagram" and the 3D sections viewer
  TViewer3DMenus* Viewer3DMenus1 = nullptr;
  // Layered mode, the "Layered" menu and "Seismic data"
  TLayeredMenus* LayeredMenus1 = nullptr;

  // ---- Shell state
  int ClickedValueIndex = -1;
  platform::ChartSeries* ClickedSeries = nullptr;
  int ClickedRecord = -1;
  int ClickedReceiver = -1;
  bool CurveHighlight = false;
  bool ValueDragArmed = false;
  int LastMouseX = 0;
  int LastMouseY = 0;
  // Split percentages of abcBiSplit1 and abcBiSplit2.
  int Split1Percent = 66;
  int Split2Percent = 50;
  // Whether the split panes followed the mouse while dragged, as they did at start
  // (switched off while the window is open, given back when it closes).
  bool ChartDragFullWindows = true;
  // The values of section "common" beyond the working state.
  CommonSettingsExtras Common;
  // The open dialog's folder, file name and filter.
  std::string OpenFolder;
  OpenFileList OpenDialog1;

  // ---- File commands (main_form_files.cpp)
  QToolButton* SpeedButton2 = nullptr;  // "Save data file"
  QToolButton* SpeedButton4 = nullptr;  // "Program setup"
  QAction* Savefile1 = nullptr;
  QAction* Newmodel1 = nullptr;  // "Create synthetic survey"
  QAction* Editfile1 = nullptr;
  QAction* Programsetup1 = nullptr;
  QAction* Savesyntheticwithnoise1 = nullptr;
  QAction* About1 = nullptr;
  // The save dialog's file name, filter, folder and "zipped" box.
  SaveDialogState SaveDialog1;
  void SpeedButton2Click();
  void Savefile1Click();
  // The save command after the dialog, on `dialog`; whether a file was written.
  bool SaveWithFilter(const SaveDialogState& dialog);
  void Savesyntheticwithnoise1Click();
  // A picture of the panes (model only: of the shown model chart), PNG or bitmap by name.
  bool SaveSectionPicture(const std::string& fileName, bool modelOnly);
  // The section file (".sec") of a model chart with its picture beside it.
  bool SaveToMF(const std::string& fileName, platform::Chart& chart);
  void Newmodel1Click();
  void Editfile1Click();
  void SpeedButton4Click();
  void Programsetup1Click();
  void About1Click();
  // Replaceable for tests: the save dialog (false: cancelled), the survey design window
  // (set when its window is registered; none: nothing is designed), starting a text
  // editor on a file by absolute path (false: none found) and showing a window modally.
  static bool (*RunSaveDialog)(TMainForm& form, SaveDialogState& dialog);
  static SurveyDesignResult (*AskSurveyDesign)(TMainForm& form, SurveyDesign& design);
  // The CBH sequencer shown modally (arrayChange: for "Change electrodes array"); the
  // transfer of its survey into the raw table after "Apply", empty otherwise.
  static std::function<void(RawImport&)> (*AskBoreholeSequence)(TMainForm& form, bool arrayChange);
  static bool (*StartTextEditor)(const std::string& absolutePath);
  static void (*ShowModalWindow)(QWidget& window);

  // ---- Model files (main_form_model_files.cpp)
  QAction* SaveMOD1Dfile1 = nullptr;     // "Save MOD1D/2D file"
  QAction* N1DmodelTollimar1 = nullptr;  // "Load MOD1D/2D and Tollimar"
  void AddModelFileItems(QMenu* file);
  void SaveMOD1Dfile1Click();
  void SaveMOD2Dfile1Click();
  void N1DmodelTollimar1Click();
  void LoadMOD2Dfile1Click();
  // The MOD2D file of the model beside a saved file (the caller shows resistivity).
  void SaveModelText(const std::string& fileName);
  // SaveModelText with resistivity shown for it, and the parameter shown before after.
  void SaveModelTextInResistivity(const std::string& fileName);
  // "Load flatness filter": the chosen parameter of a MOD2D file on the current mesh as
  // plain cell values; false (after the reader's message) when nothing was read.
  bool ReadFlatnessReferenceModel(const std::string& fileName, ararofdoubleM& grid);
  // The file dialogs of the model files: filters "Caption (*.a *.b)" joined by ";;",
  // the filter index counted from 1 in and out; false: cancelled.
  struct ModelFileDialog {
    std::string filters;
    int filterIndex = 1;
    std::string fileName;
    bool save = false;
  };
  // Replaceable for tests: the file dialog, the "Parameters" chooser and the "1D model"
  // table (edited in place; read back however it closes).
  static bool (*RunModelFileDialog)(TMainForm& form, ModelFileDialog& dialog);
  static int (*ChooseModelParameter)(TMainForm& form, const std::vector<std::string>& names);
  static void (*EditLayerTable)(TMainForm& form, std::vector<std::vector<std::string>>& cells);

  // The script recorder's step of a command (code 6: "Direct drawing in Surfer"); unset
  // while no script is being recorded.
  std::function<void(int code)> RecordScriptStep;

  // ---- Settings and closing (main_form_settings.cpp)
  QMenu* Recent1 = nullptr;  // "Recent" of the File menu
  TFileMenuOpens* FileMenuOpens1 = nullptr;
  // The inversion button shows its running image (set by the calculation control).
  bool InversionRunning = false;
  // The save dispatcher with the project filter, run when the save question is answered
  // yes; set by the save path. True when the project was saved.
  std::function<bool()> SaveProjectCommand;
  // The close query: refused while an inversion runs or when the save question is
  // cancelled; otherwise section "common" and the view state of the charts are written.
  void FormCloseQuery(bool& CanClose);
  // "Save changes to project?" before new work replaces the current one or the window
  // closes; false: keep the work (cancelled, or a "yes" whose save did not happen).
  // Nothing is asked while the work would still be saved as the project it was last
  // saved as or opened from.
  bool ConfirmSaveChanges();
  // The digest of the project the work would be saved as now (the scales and the model
  // on screen taken into the state first).
  std::string WorkDigest();
  // The work is what its project file holds (after a save as a project or an open of
  // one); ClearSavedWork: it is not.
  void MarkWorkSaved();
  void ClearSavedWork();
  // Makes every stored axis string automatic, reformats the colour-scale strings and
  // resets the section axes (new data, a new model, a changed array).
  void prepaxises();
  void SaveAxisSettings(const std::string& section);
  void FileMenuOpens1Action(const std::string& path);

  // ---- Status bar (panels 0 .. 7)
  static constexpr int StatusPanelCount = 8;
  // Panel 7: "N points,  M blocks", the readings that hold a value and the model's cells.
  void ShowSurveySize();
  void ShowStatus(int panel, std::string_view text);
  // The whole text of a panel (a text wider than the panel is shown cut, with "...").
  QString StatusText(int panel) const;
  // The panel itself, for the tests that look at what it shows.
  const QLabel* StatusLabel(int panel) const;
  // Status panel 6: the RMS of the calculation object with its label ("Misfit 2.9 %"),
  // with `decimals` decimals in the relative mode; "Misfit *" without a value.
  void ShowRms(double rms, int decimals);

  // ---- Creation (main_form_create.cpp)
  void FormCreate();
  void FormResize();

  // ---- Keys and menus (main_form_keys.cpp, main_form_menus.cpp)
  // The key handling ahead of every control of the window; true when the key was used.
  bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void MainMenuTrack(QAction* item, bool& handled);
  void ShowResolutionCursor();
  void Apparentresistivity1Click();
  void Resistanse1Click();
  void IsoPsZ1Click();
  void IsoSource1Click();
  void PsZ1Click();
  void Spacing1Click();
  void Calculateddata1Click();
  void Datamisfit1Click();
  void Dataweights1Click();
  void Resistivity1Click();
  void Sensitivity1Click();
  void Quality1Click();
  void SpeedButton5Click();  // "Data editor"
  void Openfile1Click();
  void Exit1Click();
  void Context1Click();  // "Manual"
  // The guide shown inside the program when the desktop cannot open it (made on use).
  TManualWindow* ManualWindow = nullptr;
  // Opens a document by absolute path; replaceable for tests. True when opened.
  static bool (*OpenDocument)(const std::string& absolutePath);

  // ---- Data pane and the open path (main_form_data.cpp)
  int OpenData(const std::string& fileName);
  // Several files selected together: a time-lapse set or a concatenation (the readers
  // ask which), read in the order given.
  int OpenData(const std::vector<std::string>& files);
  void Timer1Timer();
  // Refills the upper (observed) or the lower data pane; keepCurves leaves the curves
  // of the graphs view as they are.
  void DrawData(bool observed, bool keepCurves = false);
  void SyncCalculatedSection();
  void RefreshModelView();
  void StoreSectionScales();
  void RestoreSectionScales();
  void InitDefaultSectionScales();
  // Points drawn by the last DrawData of the observed data.
  int ObservedPointCount() const;
  void msmm();
  // Status panels 1 and 3 from a data pseudosection's cursor texts.
  void psmm(TPseudoSection2d& section);
  void TwinSectionChanged(TPseudoSection2d& sender);
  // The model section's mesh changed.
  void ChangeGeom();

  // ---- Picking (main_form_data.cpp)
  void ShowRecordGraph(int source, int receiver, bool withDecay);
  void ShowRecordGraphAt(int source, int receiver, bool withDecay);
  void MarkRecordElectrodes(int source, int receiver);
  void CalcEtaAO(int source, int receiver);
  // Alt-click on the observed graphs: weight editing.
  void PseudoSection2d1MouseDown(QMouseEvent& event);
  void FormKeyUp();
  // The decay curve of a record (multi-channel plot) and the boreholes on the
  // sections: drawn by windows of their own, which do not exist yet.
  void Drawdecay(int source, int receiver, bool save, bool calculated);
  // "Quality control module " (Extra).
  QAction* Qualitycontrol1 = nullptr;
  void Qualitycontrol1Click();
  void Drawc();

  // ---- View switches and summary plots (main_form_views.cpp)
  void BindDataViewEvents();
  void CopyModelViewSettings();
  void UpdateDataMenuChecks();
  void Pseudosection1Click();
  void Graphicsplot1Click();
  // "Graphics setup" of the observed and of the calculated curve plotter.
  void Graphicssetup1Click();
  void Calculategraphics1Click();
  // The preview of a section's chart, saving at the "Print resolution" of "Picture
  // settings" (main_form_print_preview.cpp).
  void ShowSectionPreview(platform::Chart& chart);
  // The curve plotters' texts into the state the project keeps, and back from a project
  // just read (main_form_curve_plotters.cpp).
  void KeepCurvePlotters();
  void ApplyProjectCurvePlotters();
  void IsoPP1Click();
  // The contour (0) or block (1, resistivity shown) view of the model after a switch:
  // its chart, settings, stored scales, picture and mode.
  void ShowModelView(int modelType);
  void Contoursection1Click();
  void Blocksection1Click();
  // The block view with its smooth image.
  void Smoothsection1Click();
  void Display1Click();
  void Displayevery1Click();
  void Smoothcontours1Click();
  void Alternativesmooth1Click();
  void Displaytwoparameters1Click();
  // The summary window of a mode; false when the models it needs are not there.
  bool ResistivityIP(int mode);
  void ResistivityIP1Click();
  void ResistivityMF1Click();
  void Monitoringsummary1Click();
  // Draws another model quantity (velocity, its difference, density, magnetisation) as
  // a contour section on `chart`; nothing for a grid not shaped like the model.
  void Drawsect(const ararofdoubleM& grid, int kind, TPseudoSection2d& chart);
  // The summary window (the program's, or the window's own without a program).
  Tripifrm& SummaryWindow();

  // The charts the presentation draws on.
  MainPanes Panes;
  // The other parameter's isolines over the contour view.
  TwoParametersOverlay Overlay;

  // ---- Data graphs (main_form_graphs.cpp)
  void Chart1ClickSeries(platform::ChartSeries& series, int valueIndex, Qt::MouseButton button,
                         Qt::KeyboardModifiers modifiers);
  void Chart2ClickSeries(platform::ChartSeries& series, int valueIndex, Qt::MouseButton button,
                         Qt::KeyboardModifiers modifiers);
  void Chart1MouseUp();
  void Chart2MouseUp();
  void Chart1MouseMove(QPoint position, Qt::KeyboardModifiers modifiers);
  void Chart2MouseMove(QPoint position);
  // The record and receiver of a curve point; (-1, -1) when none. Set by the graph
  // drawing.
  std::function<std::pair<int, int>(const platform::ChartSeries&, int)> FindRecordOfPoint;

  // ---- Channels, model slots and parameter modes (main_form_modes.cpp)
  void FillChannelCombo();
  void LoadChannel(int n, bool redraw);
  void StoreChannel(int n);
  void StoreModelSlot(int n);
  void RestoreModelSlot(int n);
  void ClearModelSlots();
  bool ChannelComboVisible() const;
  void SetChannelComboVisible(bool visible);
  void SpeedButton3Click();
  void SpeedButton7Click();
  void ShowSavedParameter();  // a project saved with polarisability shown shows it again
  // The stored inversion settings of a parameter (none stored: the settings stay).
  void LoadParameterSettings(int parameter);
  // A run may have changed the chargeability model (an IP inversion, or a resistivity
  // inversion with the IP model as its cross-gradient partner): the IP model's linear
  // scale takes its values in when it is shown, now or at the next switch to it.
  void MarkChargeabilityModelChanged();
  void FitChargeabilityScale();
  // An IP inversion on the start resistivity model (no resistivity inversion before it)
  // says so, once per data set; true when it did.
  bool ExplainStartResistivityOfIPInversion();
  void TModelSection2d1AfterChangingParameter();
  void TModelSection2d1ChangingGrid();

  // ---- Calculation control (main_form_calc.cpp: parameter switch and the events of
  // the calculation object; main_form_run.cpp: forward and inversion runs in process;
  // main_form_inversion.cpp: the "Inversion" button, the engine and the profiler)
  QToolButton* abcToolbarButton1 = nullptr;  // "Inversion"; image 0 idle, 1 running
  int InversionImageIndex = 0;
  QAction* N64bitversion1 = nullptr;  // "64 bit version": the console engine inverts
  QProgressBar* Gauge = nullptr;      // status panel 5
  ProgressGauge Progress;             // ProgressValue and the gauge position
  // An inversion runs (in process, in the engine or in the profiler).
  bool CalcRunning = false;
  // A press of "Inversion" is starting its run (before CalcRunning is raised).
  bool InversionStarting = false;
  // A forward calculation runs (it handles window events between its steps too).
  bool ForwardRunning = false;
  // A forward calculation is due when the view next switches to polarizability.
  bool IPForwardPending = false;
  // The polygon model is edited (its chart shown): the inversion works on polygons.
  bool PolygonChartVisible = false;
  // The next inversion only prepares the task of the console engine (no iteration),
  // and redraws nothing during or after it.
  bool PrepareOnly = false;
  bool QuietRun = false;
  // A running time-lapse series stops after its current step.
  bool SeriesStop = false;
  // The console engine and the outside profiling program (absolute paths; the engine is
  // the program folder's "quarvelin64" unless set otherwise).
  std::string EnginePath;
  // The child process of the engine or the profiler while it runs.
  std::unique_ptr<platform::ChildProcess> EngineProcess;
  // The exchange files of the engine and the profiler: the task "calc64.bin" written
  // after the calculation object has prepared it, "resp.bin" read on every update line
  // (true when the model was taken), and the profiler's "profiler.in". Replaceable;
  // while one is not set the run says so and stops before the program starts.
  using ExchangeFileHandler = std::function<bool(TMainForm&, const std::string& path)>;
  static ExchangeFileHandler WriteEngineTask;
  static ExchangeFileHandler ReadEngineResult;
  static ExchangeFileHandler WriteProfilerInput;

  // Every view back to resistivity; ParamMode 0.
  void SetResistivityMode();
  // "Forward problem".
  void SpeedButton6Click();
  void SwitchParameter(int mode, bool redraw);
  void CalcStepDone();
  void CalcFinished();
  void ModelRefreshed();
  // The forward calculation of the current model; false when there is none or it failed.
  bool RunForward(bool redraw);
  // Polygon modelling with IP active: the resistivity response of the polygons first,
  // which the chargeability response is taken against.
  bool PolygonIPForward();
  // Hands the inversion task to the calculation object; runs it when `run` is set.
  void RunInversion(bool run);
  // Hands the model to the calculation object, which numbers its cells as an inversion
  // would (cell groups, blocks, the cut), and repaints the model section. The number of
  // inversion parameters; -1 without a prepared survey or a model, or while a calculation
  // runs.
  int TransferModelToSolver();
  // "Inversion": starts a run, or during one asks it to stop.
  void abcToolbarButton1Click();
  void abcToolbarButton1MouseMove();
  void N64bitversion1Click();
  // The engine's task into `fileName` (the calculation object prepared first).
  bool Save64pr(const std::string& fileName);
  // Runs the engine to its end; false (after a message) when it failed.
  bool RunEngineProcess();
  // The outside profiling program (InversionStyle 5) and its process.
  void RunProfiler();
  bool RunProfilerProcess();
  // The commands that could change the data under a running calculation.
  void SetCalcCommandsEnabled(bool enabled);
  // The calculation object's stored cumulative sensitivities (empty: none).
  const ararofdoubleM& StoredSensitivity() const;

  // ---- Data operations and options (main_form_data_ops.cpp, main_form_misfits.cpp)
  QAction* ConvertAMNMNBAMNB1 = nullptr;  // Extra, "Array converting"
  QAction* ConvertAMNMNBAMNA1 = nullptr;
  QAction* Calculatetrueappres1 = nullptr;
  QAction* Changearray1 = nullptr;  // File: "Change electrodes array"
  QAction* CreateBHsurvey1 = nullptr;
  QAction* Removedatawithbigmisfit1 = nullptr;
  QAction* Getsyntheticforbigmisfit1 = nullptr;  // "Copy calculated to measured"
  QAction* Setuserweights1 = nullptr;
  QAction* Invertvisible1 = nullptr;
  QAction* ABMNnorming1 = nullptr;
  QAction* Removeduplicates1 = nullptr;
  QAction* Averageduplicates1 = nullptr;
  QAction* Roundelectrodespositions1 = nullptr;
  QAction* EMcouplingremoval1 = nullptr;
  QAction* Channels1 = nullptr;  // "Time lapse/domain"
  QAction* DOIindex1 = nullptr;  // model pane: "DOI index"
  void ConvertAMNMNBAMNB1Click();
  void ConvertAMNMNBAMNA1Click();
  // The pole-dipole pairs into four-electrode records, then the forward calculation.
  void Converttoschlum(bool sum);
  void Changearray1Click();
  void CreateBHsurvey1Click();
  // The surface branch of Changearray1Click up to the new table; false: nothing changes.
  bool ChangeSurfaceArray();
  void Removedatawithbigmisfit1Click();
  void Getsyntheticforbigmisfit1Click();
  void Setuserweights1Click();
  void Invertvisible1Click();
  void Calculatetrueappres1Click();
  void ABMNnorming1Click();
  void Removeduplicates1Click();
  void Roundelectrodespositions1Click();
  void EMcouplingremoval1Click();
  void Channels1Click();
  void RemoveUnselectedChannels(const arofboolM& ticks);
  // The inversion record mask: one flag per receiver record, true when it takes part.
  arofboolM GetArrayofHidden() const;
  void DOIindex1Click();
  // The DOI index and deviation grids of the current model, from two short inversions of
  // its own synthetic data; data, model and settings are as before afterwards.
  void getdoiindexes();

  // ---- Model tools (main_form_model_tools.cpp)
  QAction* Newmodel2 = nullptr;           // "Mesh constructor"
  QAction* Set1Dmodel1 = nullptr;         // "Set 1D model"
  QAction* Cellssummarzation1 = nullptr;  // "Model smooth/raster"
  // The "Model" menu with the three items.
  void BuildModelToolMenus();
  // The mesh constructor: a new mesh for new data (automatic: applied however the
  // window closes) or an edit of the current one (applied after "Apply"). True when a
  // mesh was laid.
  bool RunMeshConstructor(bool automatic, bool show);

  // ---- "Long line inversion" (main_form_long_line.cpp)
  QAction* Longlineinversion1 = nullptr;  // "Inversion"
  void Longlineinversion1Click();
  // The windowed inversion of the whole line with window third W (metres).
  bool Getwindinv(double W);
  void Newmodel2Click();
  void Set1Dmodel1Click();
  void Cellssummarzation1Click();
  // What the mesh constructor reads of the survey.
  MeshConstructorSurvey MeshSurvey() const;
  // Created on first use and kept.
  std::unique_ptr<TModConstr> MeshConstructorForm;
  std::unique_ptr<Tredeskrform> redeskrform;
  // Runs a model-tool dialog modally; true when it ended with OK. Replaceable for tests
  // and for runs that nobody watches (ApplyAtOnce: the mesh constructor is applied as
  // it stands, the other dialogs are cancelled).
  static bool (*RunModelToolDialog)(QDialog& dialog);
  static bool ApplyAtOnce(QDialog& dialog);

  // ---- Background pictures under the model section and the polygon chart
  // (main_form_background.cpp): Options > "Import/Export" > "Background image".
  QAction* Sectionfile1 = nullptr;         // "Load image"
  QAction* Remove1 = nullptr;              // "Remove background"
  QAction* LoadBackgrount1 = nullptr;      // "Load background"
  QAction* Changesizes1 = nullptr;         // "Change sizes"
  QAction* Savebackground1 = nullptr;      // "Save background"
  TPolygonChart* PolygonChart1 = nullptr;  // the polygon chart while polygon modelling shows it
  platform::PointSeries* BackgroundCorners = nullptr;  // the model section's picture corners
  void AddBackgroundItems();
  // Takes the polygon chart of polygon modelling: its background picture and its fill.
  void BindPolygonChart(TPolygonChart* chart);
  void Sectionfile1Click();
  void getbgim(const std::string& fileName, bool insertTopography, double left, double top,
               double right, double bottom);
  void Remove1Click();
  // The background picture (or the shaded relief) leaves the model section and the
  // polygon chart; nothing is redrawn.
  void RemoveBackgroundPicture();
  void LoadBackgrount1Click();
  void Changesizes1Click();
  void repp();
  void Savebackground1Click();
  void PaintPolygonBackground(QPainter& painter);
  // The picture of a project just read, when it has one.
  void ShowProjectBackground();

  // The project information's cells into the "Information" table, and its popup's
  // texts bound to this survey.
  void ShowInformationInTable();

  // ---- Imported-model windows (main_form_imported_models.cpp)
  // A new window for one parameter of an imported model, centred over this one, its
  // Ctrl+click bound to samescale; the caller fills its section and shows it.
  TImpform* NewImportedModelWindow(const QString& caption);
  // Frees every imported-model window that is open ("Remove model/data").
  void FreeImportedModelWindows();
  std::vector<QPointer<QWidget>> ImportedModelWindows;

  // The settings file was deleted by "Clear settings": closing writes nothing into it.
  bool SettingsCleared = false;

  // Both model views repainted.
  void RepaintModelViews();

  // ---- Before new data (main_form_reset_views.cpp)
  // Cutting polygons, record filter, boundaries, user levels and fixed ranges, axis
  // strings and point series of the previous data are dropped; "Cut by angle".
  void ResetViewsForNewData();

  // ---- Tooltips of the data panes and hints of the main menu (main_form_hints.cpp)
  platform::ChartMarksTipTool* ChartTool2 = nullptr;  // upper data pane
  platform::ChartMarksTipTool* ChartTool3 = nullptr;  // lower data pane
  void BuildTipsAndHints();
  void ChartTool2GetText(platform::ChartSeries* series, int index, QString& text);
  void ChartTool3GetText(platform::ChartSeries* series, int index, QString& text);
  // Shows the hint of a main-menu item in "Help info"; an item without one changes
  // nothing.
  void ShowMenuHint(QAction* item);
  // The hint of an item: its status tip, the hint table's, or one from its caption.
  static std::string MenuItemHint(const QAction& item);

  // ---- Section clicks and the wheel (main_form_section_clicks.cpp)
  Tvesfrm* vesfrm = nullptr;  // "VES plot", made on first use
  void BindSectionClicks();
  void PseudoSection2d1ClickSeries(platform::ChartSeries& series, int index, QMouseEvent& event);
  void PseudoSection2d2ClickSeries(platform::ChartSeries& series, int index, QMouseEvent& event);
  void TModelSection2d1ClickSeries(platform::ChartSeries& series, int index, QMouseEvent& event);
  // The wheel over the data panes: true when the step was used.
  bool FormMouseWheel(QPoint globalPosition, bool up, Qt::KeyboardModifiers modifiers);
  // The reading picked by a click at (x, y) of a data pane is highlighted.
  void PickClickedReading(double x, double y);
  // The sounding curve at x in "VES plot", which is shown.
  void ShowSoundingCurve(double x);

  // ---- Menu commands of the main window (main_form_menu_commands.cpp)
  QAction* Openinmodelingmode1 = nullptr;  // "Open in modeling mode"
  // The survey opens without observed data (the open dispatcher reads it).
  bool OpenInModelingMode = false;
  QAction* Lengthstepoptimize1 = nullptr;  // "Length step"
  QAction* Displayprocess1 = nullptr;      // "Display process"
  QAction* Printpreview1 = nullptr;        // "Print preview"
  QAction* Model2 = nullptr;               // "Export to Excel" > "Model"
  QAction* Extendednodes1 = nullptr;       // Extra > "Before loading": "Include extended nodes"
  void BuildMenuCommands();
  // The commands that can act only in some states are enabled by them, each time their
  // menu opens (main_form_command_states.cpp).
  void BindCommandStates();
  // "Splined intermediate": the model surface follows a spline through the topography
  // points, and the electrodes on the surface follow the new surface.
  void Smoothtopo1Click();
  // "Open data file" of the tool bar: the dialog (or the script's file), the resets,
  // the open and the recent files.
  void SpeedButton1Click();
  void Printpreview1Click();
  void Advanced1Click();
  void Model2Click();
  // The preview of the sections' charts (stacked on one page); replaceable for tests.
  static void (*RunSectionsPreview)(TMainForm& form, const std::vector<platform::Chart*>& charts);
  // The open dialog of "Open data file"; replaceable for tests. False: cancelled. It
  // sets fileName to a selected file and, when several were selected, leaves all of them
  // in OpenDialogSelection (which "Open data file" empties before it asks).
  static bool (*RunOpenDialog)(TMainForm& form, std::string& fileName, int& filterIndex);
  std::vector<std::string> OpenDialogSelection;

  // The window's answers to the lower layers' host interfaces.
  MainFormHosts& Hosts() { return *hosts_; }
  // The chart of the model view shown now (the block section or the contour view).
  platform::Chart* CurrentModelChart() const;
  // The check marks of the display menus from the fields they show.
  void SyncMenuChecks();
  // The settings file the window reads and writes.
  const std::string& SettingsFileName() const { return options_.settingsFileName; }

  // The interface text with the given identifier in the current language.
  std::string LocalText(std::string_view id, std::string_view english) const;

 signals:
  // The command-line file was opened (the reader's result), or there was none (-1).
  void CommandLineOpenDone(int code);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class MainFormHosts;
  friend class TTimeLapseMenus;
  friend class LayeredEngineHost;
  friend class TTEMMenus;
  friend class TSPMenus;  // its self-potential run takes the calculation options
  void BuildPanes();
  void BuildMenus();
  // The items of the data operations and options in the menus BuildMenus made.
  void BuildDataOperationMenus();
  void BuildQualityControlMenus();
  // The multi-channel plot's host (main_form_quality_control.cpp).
  std::shared_ptr<DecayHost> decayHost_;
  void BuildToolBar();
  void BuildStatusBar();
  // A width for status panel `panel` in which `widest` fits.
  int StatusPanelWidth(int panel, const char* widest) const;
  // Shows a status panel while it has a text (panel 7 always).
  void UpdateStatusPanel(int panel);
  void AddFileCommandButtons(QToolBar* bar);
  void CreateOverlaySeries();
  void ApplySplitPercentages();
  void SetAddDataType(int kind);
  // The model pane shows sensitivity (0), model quality (1) or the DOI index (2).
  void ShowDerivedQuantity(int kind);
  void ShowModelViewChart();
  // Pseudosections (0) or graphs (1) in the data panes.
  void SwitchDataPlot(int plotType);
  // Binds the image tools of the model views: the cutting clip of the model pictures and
  // the surface clip of background pictures (clipar, unclipar).
  void BindModelViewClipping();
  // The series value under the mouse on the chart's first curve, as the status shows it.
  void ShowGraphPosition(const multigraph& graphs, QPoint position);
  void HighlightCurve(multigraph& graphs, int curve);
  // Keeps an axis at its range (until ReleaseHighlight).
  void HoldAxis(platform::ChartAxis& axis);
  void ReleaseHighlight();
  void DragClickedPoint(QPoint position);
  void SwitchMode(int mode);
  void SaveChartViewState();
  // The two curve plotters on the data charts with their defaults, their settings.
  void CreateCurvePlotters();
  void LoadCurvePlotterSettings();
  void SaveCurvePlotterSettings();
  void AddCurvePlotterItems(QMenu* menu);
  void CreateRecentFilesMenu();

  MainFormOptions options_;
  std::unique_ptr<MainFormHosts> hosts_;
  std::unique_ptr<CalcControlHost> calcHost_;
  // What a run copies into the calculation object beside the state.
  CalcRunOptions CalcOptions() const;
  // One 64-bit inversion: the task, the engine run, the clean-up (main_form_inversion.cpp).
  void Run64BitInversion();
  // The button's image and hint.
  void SetInversionImage(int index);
  void AddInversionButton(QToolBar* bar);
  void AddGauge();
  std::unique_ptr<MenuTracker> menuTracker_;
  std::array<StatusPanel*, StatusPanelCount> panels_{};
  // The curve visibilities kept during a highlight.
  std::vector<std::pair<platform::LineSeries*, bool>> keptVisibility_;
  // WorkDigest when the work was last saved as a project or opened from one; empty when
  // it was not.
  std::string savedWorkDigest_;
  // The axes held during a highlight, with their automatic flags.
  std::vector<std::pair<platform::ChartAxis*, bool>> heldAxes_;
  ararofdoubleM noSensitivity_;
  // The model section's editor value of each parameter (resistivity, polarizability).
  std::array<double, 2> editorValues_{1.0, 0.0};
  // The tool-bar places of the channel box and the mode buttons (their visibility).
  QAction* comboAction_ = nullptr;
  QAction* resistivityModeAction_ = nullptr;
  QAction* polarizabilityModeAction_ = nullptr;
  bool chargeabilityScaleFitPending_ = false;
  bool startResistivityExplained_ = false;
  // The summary window made by the main window itself when the program made none.
  std::unique_ptr<Tripifrm> ownSummaryWindow_;
  // The dialogs and files of the pseudosections' popup menus.
  std::unique_ptr<PseudoSectionPopupCommands> popupCommands_;

 public:
  // Boreholes on the sections (main_form_boreholes.cpp).
  void BuildBoreholeMenus();
  void Carotage1Click();
  void Removeboreholes1Click();
  void Boreholeswidth1Click();
  // The chart objects of kept.Boreholes (made on first use).
  BoreholeChartObjects& BoreholeObjects();
  // Replaceable for tests: the file of "Load borehole data" ("" cancels).
  static std::string (*ChooseBoreholeFile)(TMainForm& form);
  // Replaceable for tests: the file of "Import topography" ("" cancels).
  static std::string (*ChooseTopographyFile)(TMainForm& form);

 private:
  std::shared_ptr<BoreholeChartObjects> boreholeObjects_;
};

// Registers the data editing dialogs (data filter, topography editor, remote
// electrodes) with the program's windows.
void RegisterDataEditWindows();
// Registers the model tools' windows with the program's windows: "Start model and
// constraints", the data editor, the topography editor and the isolines window.
void RegisterModelToolWindows();
// Registers "Project information" and "Line geometry" with the program's windows.
void RegisterSurveyInfoWindows();
// Registers the buffer sections window with the program's windows.
void RegisterBufferWindows();
// Registers the resistance plot ("K-Resistance plot") with the program's windows.
void RegisterOverlayWindows();
// Registers "QC module" and "Multi-channel plot" with the program's windows.
void RegisterQualityControlWindows();
void RegisterRawImportWindows();
// "Electrodes array settings", installed as the survey design step, and "UTM zone".
void RegisterSurveyDesignWindow();

// The main window, once it exists.
extern TMainForm* MainForm;

}  // namespace qv
