// The main window's creation: its panes, tool bar and status bar, and FormCreate, which
// gives every field its start value and reads the settings file.

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLocale>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <clocale>
#include <filesystem>

#include "engine/mt_forward.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/calc_handover.h"
#include "mainwindow/channels.h"
#include "mainwindow/language.h"
#include "mainwindow/model_slot_copies.h"
#include "mainwindow/ui/calc_control_host.h"
#include "mainwindow/ui/help_menus.h"
#include "mainwindow/ui/inversion_menus.h"
#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/quick1d_menus.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/resolution_cursor.h"
#include "mainwindow/ui/script_menus.h"
#include "mainwindow/ui/status_panel.h"
#include "modeltools/ui/mesh_constructor_form.h"
#include "modeltools/ui/model_operations_form.h"
#include "numeric/number_text.h"
#include "platform/chart/cursor_tool.h"
#include "platform/chart/line_series.h"
#include "platform/settings_file.h"
#include "platform/ui/child_process.h"
#include "presentation/ui/chart_preview.h"
#include "presentation/ui/pseudo_section_popup.h"
#include "presentation/ui/record_highlight.h"
#include "presentation/ui/section_clipping.h"
#include "presentation/ui/summary_plots.h"
#include "sections/ui/chart_preview_opener.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

TMainForm* MainForm = nullptr;

namespace {

// The one-shot command-line open waits for the message loop.
constexpr int kCommandLineOpenDelayMs = 100;

}  // namespace

TMainForm::TMainForm(MainFormOptions options, QWidget* parent)
    : QMainWindow(parent), options_(std::move(options)) {
  MainForm = this;
  setObjectName("TMainForm");
  setWindowTitle("Quarvelin");
  hosts_ = std::make_unique<MainFormHosts>(*this);
  popupCommands_ = std::make_unique<PseudoSectionPopupCommands>(services.ScripterPath);
  InstallPseudoSectionCommands(popupCommands_.get());
  InstallChartPreviewOpener([this](platform::Chart& chart) { ShowSectionPreview(chart); });
  BuildPanes();
  Panes.observed = PseudoSection2d1;
  Panes.calculated = PseudoSection2d2;
  Panes.contour = PseudoSection2d3;
  Panes.model = TModelSection2d1;
  Panes.obsGraphs = &ObsGraphs;
  Panes.calcGraphs = &CalcGraphs;
  Panes.overlay = &Overlay;
  Panes.localText = [this](std::string_view id, std::string_view english) {
    return LocalText(id, english);
  };
  BuildMenus();
  BuildToolBar();
  InversionMenus1 = new TInversionMenus(*this);
  ScriptMenus1 = new TScriptMenus(*this);  // into the "Script" menu the inversion menus made
  PolygonModeMenus1 = new TPolygonModeMenus(*this);
  LayeredMenus1->ConnectPolygonModelling(*PolygonModeMenus1);
  BuildStatusBar();
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(kCommandLineOpenDelayMs);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // Keys and the menu-bar keys reach the window before any of its controls.
  qApp->installEventFilter(this);
  FormCreate();
  BindCommandStates();
  resize(1100, 800);
}

TMainForm::~TMainForm() {
  // The polygon modelling lets go of its chart while the chart is still there.
  delete PolygonModeMenus1;
  PolygonModeMenus1 = nullptr;
  // The boundary tool gives the two model views their hooks back while the window is
  // still whole (its children are deleted only after this destructor).
  delete BoundaryMenus1;
  BoundaryMenus1 = nullptr;
  qApp->removeEventFilter(this);
  if (&CurrentPseudoSectionCommands() == popupCommands_.get())
    InstallPseudoSectionCommands(nullptr);
  InstallChartPreviewOpener(nullptr);
  // The electrode marks go back to the model section, which owns them.
  TModelSection2d1->ElectrodeSeries->SetChart(TModelSection2d1);
  // The calculation object's workers are joined before the window goes.
  ForwardInvers.reset();
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::BuildPanes() {
  PseudoSection2d1 = new TPseudoSection2d;
  PseudoSection2d1->setObjectName("PseudoSection2d1");
  PseudoSection2d2 = new TPseudoSection2d;
  PseudoSection2d2->setObjectName("PseudoSection2d2");
  PseudoSection2d3 = new TPseudoSection2d;
  PseudoSection2d3->setObjectName("PseudoSection2d3");
  TModelSection2d1 = new TTModelSection2d;
  TModelSection2d1->setObjectName("TModelSection2d1");
  for (platform::Chart* chart : std::initializer_list<platform::Chart*>{
           PseudoSection2d1, PseudoSection2d2, PseudoSection2d3, TModelSection2d1})
    chart->setMinimumSize(200, 120);

  abcBiSplit2 = new QSplitter(Qt::Vertical);
  abcBiSplit2->setObjectName("abcBiSplit2");
  abcBiSplit2->addWidget(PseudoSection2d1);
  abcBiSplit2->addWidget(PseudoSection2d2);
  ModelPane = new QStackedWidget;
  ModelPane->addWidget(TModelSection2d1);
  ModelPane->addWidget(PseudoSection2d3);
  abcBiSplit1 = new QSplitter(Qt::Vertical);
  abcBiSplit1->setObjectName("abcBiSplit1");
  abcBiSplit1->addWidget(abcBiSplit2);
  abcBiSplit1->addWidget(ModelPane);
  setCentralWidget(abcBiSplit1);
}

void TMainForm::BuildToolBar() {
  QToolBar* bar = addToolBar("Tools");
  bar->setObjectName("ToolBar1");
  bar->setMovable(false);
  SpeedButton1 = new QToolButton;
  SpeedButton1->setDefaultAction(Openfile1);
  bar->addWidget(SpeedButton1);
  AddFileCommandButtons(bar);
  SpeedButton3 = new QToolButton;
  SpeedButton3->setText("Resistivity");
  SpeedButton3->setToolTip("Resistivity mode");
  SpeedButton3->setCheckable(true);
  SpeedButton7 = new QToolButton;
  SpeedButton7->setText("IP");
  SpeedButton7->setToolTip("Polarizability mode");
  SpeedButton7->setCheckable(true);
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });
  // Shown while the data carry IP values.
  resistivityModeAction_ = bar->addWidget(SpeedButton3);
  polarizabilityModeAction_ = bar->addWidget(SpeedButton7);
  resistivityModeAction_->setVisible(false);
  polarizabilityModeAction_->setVisible(false);
  bar->addAction(Forwardproblem1);
  Forwardproblem1->setIconText("Forward");
  AddInversionButton(bar);
  // "1D inversion" beside the inversion it stands in for.
  bar->addWidget(Quick1DMenus1->SpeedButton20);
  ComboBox1a = new QComboBox;
  ComboBox1a->setObjectName("ComboBox1a");
  ComboBox1a->setToolTip("Choose active channel for time-lapse\r\nof for IP data");
  ComboBox1a->setMinimumContentsLength(12);
  comboAction_ = bar->addWidget(ComboBox1a);
  comboAction_->setVisible(false);
  LayeredMenus1->AddModeButtons(bar);
}

bool TMainForm::ChannelComboVisible() const {
  return comboAction_->isVisible();
}

void TMainForm::SetChannelComboVisible(bool visible) {
  comboAction_->setVisible(visible);
}

void TMainForm::BuildStatusBar() {
  // The widest text each panel is made for, so that these fit at the window's default
  // size; panel 7 (the progress and survey texts) takes the rest of the bar. A panel
  // without text takes no room (panels 0 and 2 show nothing, panel 5 is the gauge).
  const char* const widest[StatusPanelCount] = {
      nullptr,
      "X:1234.5 Z:-123.4 cX:123 cZ:12",  // the position under the mouse
      nullptr,
      "Use right click on mainmenu for hints",  // hints, data quality, the value shown
      "Free-form selection",                    // the model section's edit mode
      nullptr,
      "Misfit 100.0 %",
      nullptr};
  for (int i = 0; i < StatusPanelCount; ++i) {
    panels_[i] = new StatusPanel;
    panels_[i]->setObjectName(QString("StatusPanel%1").arg(i));
    statusBar()->addWidget(panels_[i], i == 7 ? 1 : 0);
    if (i == 7) {
      panels_[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    } else {
      if (widest[i]) panels_[i]->setFixedWidth(StatusPanelWidth(i, widest[i]));
      panels_[i]->hide();
    }
  }
  AddGauge();
}

void TMainForm::UpdateStatusPanel(int panel) {
  if (panel == 7) return;
  // The edit mode gives its room to the progress texts while a run goes on.
  const bool hiddenByRun = panel == 4 && InversionImageIndex == 1;
  panels_[panel]->setVisible(!panels_[panel]->FullText().isEmpty() && !hiddenByRun);
}

int TMainForm::StatusPanelWidth(int panel, const char* widest) const {
  const QLabel& label = *panels_[panel];
  return label.fontMetrics().horizontalAdvance(QString::fromUtf8(widest)) + 2 * label.margin() +
         label.fontMetrics().averageCharWidth();
}

void TMainForm::ShowStatus(int panel, std::string_view text) {
  if (panel < 0 || panel >= StatusPanelCount) return;
  panels_[panel]->SetFullText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  UpdateStatusPanel(panel);
}

void TMainForm::ShowSurveySize() {
  int points = 0;
  for (const source& s : data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r)
      if (!flags.HasData || s.appObs[r] != NoValue || s.resObs[r] != NoValue) ++points;
  ShowStatus(7, std::to_string(points) + LocalText("IDS_463", " points,  ") +
                    std::to_string(TModelSection2d1->CellCount) + LocalText("IDS_464", " blocks"));
}

const QLabel* TMainForm::StatusLabel(int panel) const {
  return panel >= 0 && panel < StatusPanelCount ? panels_[panel] : nullptr;
}

QString TMainForm::StatusText(int panel) const {
  return panel >= 0 && panel < StatusPanelCount ? panels_[panel]->FullText() : QString();
}

std::string TMainForm::LocalText(std::string_view, std::string_view english) const {
  // The localisation tables hold the English texts only.
  return std::string(english);
}

void TMainForm::CreateOverlaySeries() {
  using namespace platform;
  // The calculated curve copied over the observed graphs while a curve is highlighted.
  OverlaySeries = new LineSeries(PseudoSection2d1);
  OverlaySeries->setObjectName("OverlaySeries");
  // Crosses of 3 by 3 pixels on the model section.
  ModelPointSeries = new PointSeries(TModelSection2d1);
  ModelPointSeries->setObjectName("ModelPointSeries");
  ModelPointSeries->Pointer.style = PointerStyle::Cross;
  ModelPointSeries->Pointer.horizSize = ModelPointSeries->Pointer.vertSize = 3;
  for (LineSeries* s :
       {static_cast<LineSeries*>(OverlaySeries), static_cast<LineSeries*>(ModelPointSeries)}) {
    s->Color = kBlack;
    s->VertAxis = AxisPosition::Left;
    s->ShowInLegend = false;
    s->XOrder = ValueOrder::None;
    s->Marks.visible = false;
    s->Marks.style = MarkStyle::Label;
    s->Marks.transparent = true;
    s->Marks.font.color = kBlack;
    s->Marks.frame.visible = false;
    s->Marks.arrowLength = 0;
  }
}

void TMainForm::FormCreate() {
  // 1. The settings file and the web server.
  if (options_.settingsFileName.empty())
    options_.settingsFileName = platform::ProgramSettingsFileName();
  if (options_.privateSettingsFileName.empty())
    options_.privateSettingsFileName = platform::PrivateSettingsFileName();
  const std::string& settings = options_.settingsFileName;
  ReadServerAddress(platform::SettingsFile(settings), *this);
  // The recent files: 5 entries (key "5" is emptied before the menu is first built).
  CreateRecentFilesMenu();

  // 2. Menu items tagged 999 run without closing their menu.
  menuTracker_ = std::make_unique<MenuTracker>(
      menuBar(), [this](QAction* item, bool& handled) { MainMenuTrack(item, handled); });
  menuTracker_->TrackMenus();
  BuildTipsAndHints();

  // 3. A point as the decimal separator of all number text, whatever the locale.
  SetProgramDecimalSeparator('.');
  std::setlocale(LC_NUMERIC, "C");
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::OmitGroupSeparator);
  QLocale::setDefault(c);

  // 4. The clipping of the model views; the events of the model section.
  BindModelViewClipping();
  Overlay.Clipping = CuttingPolygonClipping(*this, *TModelSection2d1, *hosts_);
  TModelSection2d1->OnMouseMoveNotify = [this](TTModelSection2d&) { msmm(); };
  TModelSection2d1->OnAfterChangingParameter = [this](ModelSectionData&) {
    TModelSection2d1AfterChangingParameter();
  };
  TModelSection2d1->OnChangingGrid = [this](ModelSectionData&) { TModelSection2d1ChangingGrid(); };

  // 6.
  joint = JointWeights{};
  flags.MTEffInversion = false;
  frame.Strike = 0.0;
  display.GraphSmoothness = 1;
  ModelSlots = ModelSlotArray{};
  ProjectInfo = arofstrM(100);
  kept.UtmZone = 30;  // the zone of the maps until a project or a conversion sets one

  // 7. The cursor of the observed graphs.
  ObservedCursor = new platform::ChartCursorTool(PseudoSection2d1);
  ObservedCursor->Pen.color = platform::kBlack;
  ObservedCursor->Style = platform::CursorStyle::Both;
  ObservedCursor->FollowMouse = true;
  ObservedCursor->Active = false;

  // 8.
  inversion.AverageWindowX = 8;
  inversion.AverageWindowZ = 4;
  raw.WaterLevel = NoValue;
  water = WaterSettings{};

  // 10.
  view.DisplayEveryN = 1;
  // 11. The curve sets of the two data charts.
  CreateCurvePlotters();
  FindRecordOfPoint = [this](const platform::ChartSeries& series, int index) {
    const auto* curve = dynamic_cast<const platform::LineSeries*>(&series);
    int s = -1, r = -1, flat = -1;
    if (curve) qv::FindRecordOfPoint(*this, *curve, index, s, r, flat);
    return std::pair{s, r};
  };
  // 12, 13.
  SpeedButton7->setEnabled(true);
  view.ParamMode = 0;
  raw.HasIP = false;
  flags.GeometryChanged = true;

  // 14. The calculation object, its events bound to the window.
  ForwardInvers = std::make_unique<ResForwardInvers>();
  MTInvers1 = std::make_unique<MTForwardInvers2d>();
  MTInvers2 = std::make_unique<MTForwardInvers2d>();
  HandOverMTObjects(*ForwardInvers, MTInvers1.get(), MTInvers2.get());
  ForwardInvers->OnAfterCalcStep = [this](ResForwardInvers&) { CalcStepDone(); };
  ForwardInvers->OnAfterCalc = [this](ResForwardInvers&) { CalcFinished(); };
  ForwardInvers->OnRefreshModel = [this](ResForwardInvers&) { ModelRefreshed(); };
  calcHost_ = std::make_unique<CalcControlHost>(*this);
  ForwardInvers->SetHost(calcHost_.get());

  // 15.
  display.PseudoSectionRebuild = {true, true};

  // 17. Inversion defaults before the settings file.
  cut.CuttingAngle = 40.0;
  display.PsZAxis = 1;
  startModel.minres0 = 1.0;
  startModel.maxres0 = 10000.0;
  startModel.minres1 = 0.0;
  startModel.maxres1 = 20.0;
  inversion = InversionSettings{};
  prep.CorrectPolarity = true;
  inversionMenus.l2smooth1 = 2;

  // 18, 19.
  TModelSection2d1->Title.text =
      QString::fromStdString(LocalText("IDS_13", "Resistivity block-section"));
  PseudoSection2d3->LeftAxis().Logarithmic = false;
  CreateOverlaySeries();

  // 20. Splitters show their panes only when the drag ends (restored at close).
  ChartDragFullWindows = abcBiSplit1->opaqueResize();
  abcBiSplit1->setOpaqueResize(false);
  abcBiSplit2->setOpaqueResize(false);

  // 21. The panes: data 66 percent over the model, observed 50 percent over calculated.
  Split1Percent = 66;
  Split2Percent = 50;

  // 22. The rest of section "common".
  ReadCommonSettings(platform::SettingsFile(settings),
                     platform::SettingsFile(options_.privateSettingsFileName), *this, Common);
  HelpMenus1->RunStartUpdateRule();
  OpenDialog1.filterIndex = Common.FilterIndex;
  if (!Common.LastPath.empty()) {
    std::error_code ec;
    const std::filesystem::path last(Common.LastPath);
    OpenFolder = last.parent_path().string();
    if (std::filesystem::is_regular_file(last, ec)) OpenDialog1.fileName = Common.LastPath;
  }
  inversionMenus.optimdf = Common.optimdf;
  inversionMenus.facdec = Common.facdec;
  inversionMenus.msolver = Common.msolver;
  inversionMenus.l2smooth1 = Common.l2smooth1;

  // 23. The view state of the charts.
  PseudoSection2d1->LoadColorScaleSettings("Quarvelin_ps");
  PseudoSection2d2->LoadColorScaleSettings("Quarvelin_ps");
  LoadCurvePlotterSettings();

  // 24. These views always start the same way.
  display.ModelType = 1;
  display.AddDataType = 0;
  display.ParameterType = 0;
  FormResize();
  ShowModelViewChart();
  Timer1->start();

  // 25.
  ShowStatus(3, "Use right click on mainmenu for hints");

  // 26. Axes of the sections; the stored scales of every view; the data panes on one
  // scale.
  TModelSection2d1->LeftAxis().Title.text = "z";
  PseudoSection2d3->LeftAxis().Title.text = "z";
  // The contour view shows its grid without the node points.
  PseudoSection2d3->PointSeries->Active = false;
  InitDefaultSectionScales();
  BindDataViewEvents();
  TwinSectionChanged(*PseudoSection2d1);
  PseudoSection2d3->OnCursorMove = [this](TPseudoSection2d& section) { psmm(section); };
  display.PsZAxis = 1;

  // 28. The boundary drawing series and the axis titles.
  BoundaryDrawSeries = new platform::LineSeries(TModelSection2d1);
  BoundaryDrawSeries->setObjectName("BoundaryDrawSeries");
  BoundaryDrawSeries->Pointer.visible = false;
  BoundaryDrawSeries->Color = platform::kBlack;
  BoundaryDrawSeries->ShowInLegend = false;
  BoundaryDrawSeries->XOrder = platform::ValueOrder::None;
  BoundaryMenus1 = new TBoundaryMenus(*this);
  for (platform::Chart* chart : std::initializer_list<platform::Chart*>{
           PseudoSection2d1, PseudoSection2d2, PseudoSection2d3, TModelSection2d1})
    chart->BottomAxis().Title.text = "<font name=arial>X<font name=arial size=-2>m";
  TModelSection2d1->LeftAxis().Title.text = "<font name=arial>Z<font name=arial size=-2>m";
  PseudoSection2d3->LeftAxis().Title.text = "<font name=arial>Z<font name=arial size=-2>m";

  // 29.
  NameModelSlots(ModelSlots, Language);

  // 30. The resolution cursor, shown by the "A" key.
  ResolutionCursor = new ResolutionCursorTool(
      *TModelSection2d1, [this]() -> const ararofdoubleM& { return StoredSensitivity(); },
      TModelSection2d1);

  // 31. The news of the web server.
  HelpMenus1->StartNews();
}

void TMainForm::ApplySplitPercentages() {
  auto apply = [](QSplitter* splitter, int percent) {
    const int total =
        splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width();
    if (total <= 0) return;
    const int first = total * percent / 100;
    splitter->setSizes({first, total - first});
  };
  apply(abcBiSplit1, Split1Percent);
  apply(abcBiSplit2, Split2Percent);
}

void TMainForm::FormResize() {
  QCoreApplication::processEvents();
  ApplySplitPercentages();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  ApplySplitPercentages();
}

void TMainForm::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) {
    event->ignore();
    return;
  }
  abcBiSplit1->setOpaqueResize(ChartDragFullWindows);
  abcBiSplit2->setOpaqueResize(ChartDragFullWindows);
  QMainWindow::closeEvent(event);
}

}  // namespace qv

namespace qv {

void TMainForm::BindModelViewClipping() {
  BindClipping(*TModelSection2d1->ImageTool,
               CuttingPolygonClipping(*this, *TModelSection2d1, *hosts_));
  BindClipping(*PseudoSection2d3->ImageTool,
               CuttingPolygonClipping(*this, *TModelSection2d1, *hosts_),
               [this](platform::ChartImageTool&, QPainter& painter) {
                 PseudoSection2d3->DrawLabelsAfterImage(painter);
               });
  // A background picture never shows above the surface (clipar, unclipar).
  TModelSection2d1->PictureTool->OnBeforeDraw = [this](platform::ChartImageTool& tool,
                                                       QPainter& painter) {
    painter.save();
    const TTModelSection2d& model = *TModelSection2d1;
    if (!tool.Active || !model.HasTopography ||
        model.SurfaceDepth.Length() != model.XNodes.Length() || model.XNodes.IsEmpty())
      return;
    QPolygon polygon;
    for (int i = 0; i < model.XNodes.Length(); ++i)
      polygon << QPoint(static_cast<int>(model.BottomAxis().ValueToPixel(model.XNodes[i])),
                        static_cast<int>(model.LeftAxis().ValueToPixel(model.SurfaceDepth[i])) - 1);
    const int right = static_cast<int>(model.BottomAxis().ValueToPixel(model.XNodes.back()));
    const int left = static_cast<int>(model.BottomAxis().ValueToPixel(model.XNodes[0]));
    polygon << QPoint(right, 2000) << QPoint(left, 2000);
    painter.setClipRegion(QRegion(polygon),
                          painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  };
  TModelSection2d1->PictureTool->OnAfterDraw = [](platform::ChartImageTool&, QPainter& painter) {
    painter.restore();
  };
}

}  // namespace qv
