/*
 * Builds the QC window and runs it as one modal session on the main window's data. Open fills the
 * point table in qc from the working state; toolbar and menu commands then work on that table and
 * refresh the chart. The two exit buttons send the table back through WriteBack, rebuild the
 * record index and accept the dialog. Choices on the settings page change only qc and its widgets,
 * and reach the chart when the user returns to the graphics tab. The host and state pointers are
 * set only while Open runs, so handlers that need the state check it first.
 */
#include "dataprep/ui/qc_form.h"

#include <QApplication>
#include <QCursor>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "dataprep/array_views.h"
#include "dataprep/qc/qc_editing.h"
#include "dataprep/qc/qc_point_table.h"
#include "dataprep/qc/qc_reciprocity.h"
#include "dataprep/ui/qc_form_shared.h"
#include "dataprep/ui/smoothing_settings_dialog.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {

using namespace qcform;

namespace {

constexpr int kSelectorSize = 30;

// Indexed by array-kind slot, as are kKindNames and KindBoxes; an entry moved in one must move in
// the others.
const char* const kKindCaptions[QcKindSlots] = {
    "AMN", "MNA", "ABMN", "MNAB", "Symmetrical", "Gradient", "AM", "MA", "NON-standard"};
// The position is the plot kind itself: CreateSettingsPage passes it to SelectPlotKind, and the
// qcplot constants index the buttons made from it. Reordering the captions alone would put a wrong
// text on a button.
const char* const kPlotCaptions[9] = {"Iso-PSZ",         "Iso-AB",          "Iso-MN",
                                      "Iso-AB centered", "Iso-MN centered", "R-G plot",
                                      "Misfit",          "Symmetric",       "Symmetric centered"};
const char* const kPlotHints[9] = {
    "Iso-levels. Plots separated graph for every data level(G-coefficient).",
    "Iso-AB. Plots separated graph for every current electrodes position.",
    "Iso-MN. Plots separated graph for every potential electrodes position.",
    "Iso-AB centered. Graphs for every current electrodes position against the offset.",
    "Iso-MN centered. Graphs for every potential electrodes position against the offset.",
    "Resistance against the geometric coefficient.",
    "Observed against calculated data.",
    "Symmetric soundings.",
    "Symmetric soundings against the half spacing."};
// Radio buttons by plot kind, named as the settings page names them.
const char* const kPlotNames[9] = {"RadioButton1", "RadioButton2", "RadioButton4",
                                   "RadioButton3", "RadioButton5", "RadioButton6",
                                   "RadioButton7", "RadioButton8", "RadioButton9"};
// Object names in slot order, which is not their numerical order: slot 5, captioned "Gradient", is
// "CheckBox12".
const char* const kKindNames[QcKindSlots] = {"CheckBox4",  "CheckBox5",  "CheckBox6",
                                             "CheckBox7",  "CheckBox8",  "CheckBox12",
                                             "CheckBox24", "CheckBox25", "CheckBox10"};

// Makes a button owned by the bar and leaves its action to the caller, who sets OnPress or
// connects a Qt signal.
QcToolButton* ToolButton(QToolBar* bar, const char* name, const QString& text, const QString& hint,
                         bool checkable = false) {
  auto* b = new QcToolButton(bar);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  b->setCheckable(checkable);
  bar->addWidget(b);
  return b;
}

}  // namespace

// The modal run is a replaceable function, so a caller can drive the form without blocking in
// exec. Whatever it returns is taken by Open as the dialog result.
std::function<int(Tqcform&)> Tqcform::RunModal = [](Tqcform& form) { return form.exec(); };

// The base handler goes first to keep the normal pressed look and clicking. OnPress then learns
// which button went down, which clicked() does not tell; Undo and Del&&exit need the right button
// as well.
void QcToolButton::mousePressEvent(QMouseEvent* event) {
  QToolButton::mousePressEvent(event);
  if (OnPress) OnPress(event->button());
}

Tqcform::Tqcform(QWidget* parent) : QDialog(parent) {
  setObjectName("Tqcform");
  setWindowTitle("QC module");
  resize(1000, 700);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* bar = new QToolBar(this);
  layout->addWidget(bar);
  PageControl1 = new QTabWidget(this);
  layout->addWidget(PageControl1, 1);
  StatusBar1 = new QStatusBar(this);
  StatusPanel0 = new QLabel(StatusBar1);
  StatusBar1->addWidget(StatusPanel0, 1);
  layout->addWidget(StatusBar1);
  SmoothingSettings = new Tsmset(this);
  // An empty status leaves the panel's text as it was.
  ComputeReciprocityErrors = [](Tqcform& form) {
    const std::string status = ApplyReciprocityErrors(form.qc);
    if (!status.empty()) form.StatusPanel0->setText(QString::fromStdString(status));
  };

  TabSheet1 = new QWidget;
  auto* page1 = new QVBoxLayout(TabSheet1);
  page1->setContentsMargins(0, 0, 0, 0);
  Chart1 = new platform::Chart(TabSheet1);
  Chart1->setObjectName("Chart1");
  page1->addWidget(Chart1);
  PageControl1->addTab(TabSheet1, "Data graphics ");
  TabSheet2 = new QWidget;
  PageControl1->addTab(TabSheet2, "Settings");
  TabSheet3 = new QWidget;
  TabSheet3->setObjectName("TabSheet3");
  PageControl1->addTab(TabSheet3, "Pseudo");

  CreateToolbar(bar);
  CreateSettingsPage();
  CreateChart();
  CreatePseudoPage();

  // Green over yellow to red; the colourings use entries 0 .. 199.
  const arofintM keys{RgbColor(0, 128, 0), RgbColor(255, 255, 0), RgbColor(255, 0, 0)};
  // The copy stops at the palette's length or at 201 entries, whichever comes first.
  const arofintM palette = InterpolateColors(200, keys, 2);
  for (int i = 0; i < palette.Length() && i < 201; ++i)
    ErrorPalette[static_cast<size_t>(i)] = palette[i];

  // Connected only after the tabs are added, because adding the first tab already changes the
  // current index, and the chart's series do not exist at that point. Later this handler is what
  // applies the settings page: its radio buttons, data box and shift box only store their choice,
  // and the graphs follow on return to this tab.
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    if (PageControl1->widget(index) != TabSheet1) return;
    DrawGraphics();
    Chart1->ScrollLegendTo(0);
  });
  Chart1->installEventFilter(this);
}

Tqcform::~Tqcform() {
  // The curves belong to the chart, which goes with the window.
  ObsGraphs.Chart = nullptr;
  CalcGraphs.Chart = nullptr;
}

// Actions that start on the mouse press, popup menus among them, use OnPress; on/off buttons use
// toggled, so they also react when code changes their state.
void Tqcform::CreateToolbar(QToolBar* bar) {
  SpeedButton13 = ToolButton(bar, "SpeedButton13", "Setup", "Graphics settings");
  SpeedButton13->OnPress = [this](Qt::MouseButton) { ObsGraphs.ShowSetup(); };

  SpeedButton19 = ToolButton(bar, "SpeedButton19", "Operations", "Operations and routines");
  PopupMenu1 = new QMenu(this);
  // Returns the action so that the caller can keep it, as the two checkable entries below do.
  auto add = [this](QMenu* menu, const char* text, const char* hint, auto&& handler) {
    QAction* a = menu->addAction(text);
    a->setToolTip(hint);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  // The selection commands change which points are selected and finish with RepaintChart; the
  // commands that alter values finish with DrawGraphics.
  add(PopupMenu1, "Select visible", "Select all visible points", [this] {
    SelectVisible(qc, ShownCurves());
    RepaintChart();
  });
  add(PopupMenu1, "Add visible to selected", "", [this] {
    AddVisibleToSelected(qc, ShownCurves());
    RepaintChart();
  });
  add(PopupMenu1, "Select invisible", "Select all hidden points", [this] {
    SelectInvisible(qc, ShownCurves());
    RepaintChart();
  });
  add(PopupMenu1, "Deselect all", "Deselect all points", [this] {
    DeselectAll(qc);
    RepaintChart();
  });
  PopupMenu1->addSeparator();
  // True limits the smoothing to selected points; the Smooth button's menu calls the same method
  // with false.
  add(PopupMenu1, "Smooth selected", "Smooth all selected point. Don't recommended.", [this] {
    LevelSmoothing(true);
    DrawGraphics();
  });
  add(PopupMenu1, "Set weights selected", "Set selected points weight.",
      [this] { SetWeightsSelected1Click(); });
  PopupMenu1->addSeparator();
  add(PopupMenu1, "Correct signs by calc",
      "Some points can have wrong signs. It's typical for cross-borehole survey. Signs can "
      "be corrected by calculated data. Run inversion before this operation. ",
      [this] {
        CorrectSignsByCalc(qc);
        DrawGraphics();
      });
  // Qt flips a checkable action before it emits triggered, so DrawGraphics already finds the new
  // state. Setting the check mark from code does not emit triggered and would need its own redraw.
  Alwaysconnectpoints1 = add(PopupMenu1, "Always connect points",
                             "Always connect points for one graph. Even points has different MN.",
                             [this] { DrawGraphics(); });
  Alwaysconnectpoints1->setCheckable(true);
  Errorgates1 =
      add(PopupMenu1, "Error gates", "Draw error gates at points", [this] { DrawGraphics(); });
  Errorgates1->setCheckable(true);
  PopupMenu1->setToolTipsVisible(true);
  SpeedButton19->OnPress = [this](Qt::MouseButton) { PopupMenu1->popup(QCursor::pos()); };

  SpeedButton20 = ToolButton(bar, "SpeedButton20", "Undo", "Undo last changing");
  SpeedButton20->OnPress = [this](Qt::MouseButton b) { SpeedButton20MouseDown(b); };

  abcToolbarButton2 = ToolButton(bar, "abcToolbarButton2", "No error gates", "Error gates");
  ErrorGatesMenu = new QMenu(this);
  // The position in this list is the mode handed to ErrorGatesClick, 0 to 2, so the order matters.
  const char* gates[] = {"No error gates", "Reciprocity errors", "Errors as colors"};
  for (int i = 0; i < 3; ++i)
    connect(ErrorGatesMenu->addAction(gates[i]), &QAction::triggered, this,
            [this, i] { ErrorGatesClick(i); });
  abcToolbarButton2->OnPress = [this](Qt::MouseButton) { ErrorGatesMenu->popup(QCursor::pos()); };

  SpeedButton4 = ToolButton(bar, "SpeedButton4", "Fix axes", "Fix axes ranges", true);
  // Checked means not automatic, hence the negation. The right axis is left out because it carries
  // the electrode strip.
  connect(SpeedButton4, &QToolButton::toggled, this, [this](bool fixed) {
    Chart1->LeftAxis().SetAutomatic(!fixed);
    Chart1->BottomAxis().SetAutomatic(!fixed);
    Chart1->Invalidate();
  });
  SpeedButton5 =
      ToolButton(bar, "SpeedButton5", "Selected", "Show or hide selected points. ", true);
  // Checked before the signal is connected; the other way round DrawGraphics would run here,
  // before CreateChart has made the series.
  SpeedButton5->setChecked(true);
  connect(SpeedButton5, &QToolButton::toggled, this, [this] { DrawGraphics(); });
  SpeedButton14 = ToolButton(bar, "SpeedButton14", "Calc",
                             "Draw calculated data. If inspection goes after inversion.", true);
  // The flag must be stored before the redraw, which would otherwise use the previous choice.
  connect(SpeedButton14, &QToolButton::toggled, this, [this](bool on) {
    qc.ShowCalculated = on;
    DrawGraphics();
  });

  abcToolbarButton1 = ToolButton(bar, "abcToolbarButton1", "Cursor", "Type of selector");
  SelectorMenu = new QMenu(this);
  const char* selectors[] = {"Cursor", "Circle", "Rectangle"};
  for (int i = 0; i < 3; ++i)
    connect(SelectorMenu->addAction(selectors[i]), &QAction::triggered, this,
            [this, i] { SelectorClick(i); });
  abcToolbarButton1->OnPress = [this](Qt::MouseButton) { SelectorMenu->popup(QCursor::pos()); };

  SpeedButton7 = ToolButton(bar, "SpeedButton7", "Select",
                            "Selection points mode\nRight click: select point\nLeft click: "
                            "deselect point",
                            true);
  SpeedButton7->setChecked(true);
  SpeedButton15 = ToolButton(bar, "SpeedButton15", "Edit", "Edit mode by mouse", true);
  SpeedButton16 = ToolButton(bar, "SpeedButton16", "Smooth", "Smooth data. It is not recommended.");
  PopupMenu3 = new QMenu(this);
  connect(PopupMenu3->addAction("Level smoothing(not recommended)"), &QAction::triggered, this,
          [this] { LevelSmoothing(false); });
  connect(PopupMenu3->addAction("2D smoothing((not recommended)"), &QAction::triggered, this,
          [this] { TwoDSmoothing(); });
  // A false answer from ConfirmStreamer skips the smoothing altogether.
  connect(PopupMenu3->addAction("Streamer data smoothing"), &QAction::triggered, this, [this] {
    if (ConfirmStreamer()) StreamerSmoothing();
  });
  SpeedButton16->OnPress = [this](Qt::MouseButton) { PopupMenu3->popup(QCursor::pos()); };
  SpeedButton18 = ToolButton(bar, "SpeedButton18", "Pseudo", "Redraw pseudosection");
  // DrawPseudosections is an assignable function and may be empty; the button then does nothing.
  SpeedButton18->OnPress = [this](Qt::MouseButton) {
    if (DrawPseudosections) DrawPseudosections(*this, true);
  };

  // The doubled ampersand shows as a single one; alone it would mark a keyboard shortcut.
  SpeedButton17 = ToolButton(bar, "SpeedButton17", "Appl&&exit",
                             "Turnoff selected points and goto inversion mode");
  SpeedButton17->setText("Appl&&exit");
  // Uses clicked, so it acts when the left button is released over it, not on the press as its
  // neighbour Del&&exit does.
  connect(SpeedButton17, &QToolButton::clicked, this, [this] { SpeedButton17Click(); });
  SpeedButton12 = ToolButton(bar, "SpeedButton12", "Del&&exit",
                             "Remove selected points and goto inversion mode. Right click for "
                             "extra options.");
  SpeedButton12->OnPress = [this](Qt::MouseButton b) { SpeedButton12MouseDown(b); };
  // These two check marks are read by WriteBack at the moment of removal, so they must be set
  // before the left click on Del&&exit. Only the first starts checked.
  DeleteOptionsMenu = new QMenu(this);
  RemoveRhoIp1 = DeleteOptionsMenu->addAction("Remove Rho&&IP");
  RemoveRhoIp1->setToolTip(
      "If resistivity point  selected, corresponded IP point will be also removed .");
  RemoveRhoIp1->setCheckable(true);
  RemoveRhoIp1->setChecked(true);
  RemoveAllIpChannels1 = DeleteOptionsMenu->addAction("Remove all IP chan ");
  RemoveAllIpChannels1->setToolTip("All  IP channels will be also removed for selected point.");
  RemoveAllIpChannels1->setCheckable(true);
  DeleteOptionsMenu->setToolTipsVisible(true);

  // The first four entries pass their position to ElectrodeLabels, from 0 for no labels to 3 for
  // currents.
  PopupMenu4 = new QMenu(this);
  const char* labels[] = {"Nothing", "Indexes", "Weights", "Currents"};
  for (int i = 0; i < 4; ++i)
    connect(PopupMenu4->addAction(labels[i]), &QAction::triggered, this,
            [this, i] { ElectrodeLabels(i); });
  connect(PopupMenu4->addAction("Select C"), &QAction::triggered, this,
          [this] { SelectElectrode(true); });
  connect(PopupMenu4->addAction("Select P"), &QAction::triggered, this,
          [this] { SelectElectrode(false); });
}

// None of the handlers made here draws. The data box has to exist before the first radio button is
// checked, which is why that happens on the last line.
void Tqcform::CreateSettingsPage() {
  auto* page = new QGridLayout(TabSheet2);
  auto* arrays = new QGroupBox("Electrodes array", TabSheet2);
  arrays->setToolTip("Arrays presented in dataset. Check OFF subarrays to hide them. ");
  auto* arrayLayout = new QVBoxLayout(arrays);
  for (int i = 0; i < QcKindSlots; ++i) {
    KindBoxes[static_cast<size_t>(i)] = new QCheckBox(kKindCaptions[i], arrays);
    KindBoxes[static_cast<size_t>(i)]->setObjectName(kKindNames[i]);
    KindBoxes[static_cast<size_t>(i)]->setChecked(true);
    arrayLayout->addWidget(KindBoxes[static_cast<size_t>(i)]);
  }
  page->addWidget(arrays, 0, 0, 2, 1);

  auto* types = new QGroupBox("Graphics type", TabSheet2);
  types->setToolTip("Type of data grouping. That helps to find noisy data very easy.");
  auto* typeLayout = new QVBoxLayout(types);
  for (int p = 0; p < 9; ++p) {
    auto* b = new QRadioButton(kPlotCaptions[p], types);
    b->setObjectName(kPlotNames[p]);
    b->setToolTip(kPlotHints[p]);
    typeLayout->addWidget(b);
    PlotButtons[static_cast<size_t>(p)] = b;
    // A change of choice emits toggled twice, off for the old button and on for the new one; only
    // the second is used. SelectPlotKind may change the data kind too, so the box is set again
    // from qc, with its signal blocked to keep SelectDataKind from running in turn.
    connect(b, &QRadioButton::toggled, this, [this, p](bool on) {
      if (!on) return;
      SelectPlotKind(qc, p);
      const QSignalBlocker quiet(ComboBox9);
      ComboBox9->setCurrentIndex(qc.DataKind);
    });
  }
  page->addWidget(types, 0, 1, 2, 1);

  ComboBox9 = new QComboBox(TabSheet2);
  ComboBox9->setObjectName("ComboBox9");
  ComboBox9->setToolTip("Type of data to plot.");
  // Filled before the signal is connected, since the first item added becomes current and would
  // already call SelectDataKind. Items stand in data-kind order, because the index is used as the
  // kind.
  for (const DataKindTexts& k : kDataKinds) ComboBox9->addItem(k.item);
  // SelectDataKind has the last word: if qc ends up with another kind than the one picked, the box
  // goes back to the kind in force.
  connect(ComboBox9, &QComboBox::currentIndexChanged, this, [this](int index) {
    SelectDataKind(qc, index);
    if (ComboBox9->currentIndex() != qc.DataKind) {
      const QSignalBlocker quiet(ComboBox9);
      ComboBox9->setCurrentIndex(qc.DataKind);
    }
  });
  page->addWidget(ComboBox9, 0, 2, Qt::AlignTop);
  CheckBox1 = new QCheckBox("Shifted", TabSheet2);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setToolTip("Shift graphs to average level.");
  connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { qc.Shifted = on; });
  page->addWidget(CheckBox1, 1, 2, Qt::AlignTop);
  page->setColumnStretch(3, 1);
  // Runs the toggled handler above, which stores plot kind IsoPsz in qc and touches ComboBox9.
  PlotButtons[qcplot::IsoPsz]->setChecked(true);
}

void Tqcform::CreateChart() {
  Chart1->Legend.visible = true;
  Chart1->Legend.checkBoxes = true;
  Chart1->BottomAxis().Title.text = "X,m";

  // The electrode strip: a narrow band under the graphs on an axis of its own.
  platform::ChartAxis& strip = Chart1->RightAxis();
  strip.StartPosition = 95;
  strip.EndPosition = 99;
  strip.Labels.visible = false;
  strip.Grid.visible = false;
  strip.Ticks.visible = false;
  strip.MinorTicks.visible = false;
  strip.AxisLine.visible = false;

  // Series7 and Series1 both hang on the right axis and so fall into the strip. Series6 keeps the
  // default axis and lies among the graphs.
  Series7 = new platform::LineSeries(Chart1);
  Series7->Title = "Series7";
  Series7->Color = platform::kBlack;
  Series7->VertAxis = platform::AxisPosition::Right;
  Series7->Pointer.visible = false;
  Series7->ShowInLegend = false;

  Series1 = new platform::PointSeries(Chart1);
  Series1->Title = "Series1";
  Series1->Color = kGrey;
  Series1->XOrder = platform::ValueOrder::None;
  Series1->VertAxis = platform::AxisPosition::Right;
  Series1->Pointer.style = platform::PointerStyle::Circle;
  Series1->Pointer.horizSize = Series1->Pointer.vertSize = 3;
  Series1->ShowInLegend = false;
  Series1->Marks.angle = 90;
  Series1->Marks.transparent = true;

  Series6 = new platform::LineSeries(Chart1);
  Series6->Title = "Series6";
  Series6->Color = platform::kBlack;
  Series6->Pointer.visible = false;
  Series6->ShowInLegend = false;
  // Created inactive, so it stays out of the picture until something activates it.
  Series6->Active = false;

  // Observed and calculated graphs share one chart. The destructor takes these pointers away
  // again.
  ObsGraphs.Chart = Chart1;
  CalcGraphs.Chart = Chart1;
  ObsGraphs.SetDefaults();
  CalcGraphs.SetDefaults();

  ChartTool2 = new platform::ChartCursorTool(Chart1);
  ChartTool2->Style = platform::CursorStyle::Circle;
  ChartTool2->Radius = kSelectorSize;
  // Inactive to match the selector button, which starts as "Cursor".
  ChartTool2->Active = false;

  ChartTool3 = new platform::ChartMarksTipTool(Chart1);
  ChartTool3->Delay = 300;
  ChartTool3->OnGetText = [this](platform::ChartMarksTipTool&, platform::ChartSeries* series,
                                 int index, QString& text) { text = TipText(series, index); };

  Chart1->OnClickSeries = [this](platform::ChartSeries& s, int i, QMouseEvent& e) {
    Chart1ClickSeries(s, i, e);
  };
  Chart1->OnMouseDown = [this](QMouseEvent& e) { Chart1MouseDown(e); };
  Chart1->OnMouseMove = [this](QMouseEvent& e) { Chart1MouseMove(e); };
  Chart1->OnMouseUp = [this](QMouseEvent& e) { Chart1MouseUp(e); };
}

// ---- Opening and closing

int Tqcform::Open(QcHost& host) {
  // Without data the call ends here with Rejected, before the host is stored or its mode changed.
  MainState& st = host.State();
  if (!st.flags.HasData) return QDialog::Rejected;
  host_ = &host;
  state_ = &st;
  // The window works on the resistivity side. When the main window is in mode 1 it is switched
  // over first, so that the point table is built from the state after the switch; the flag
  // remembers to switch back at the end.
  const bool switched = st.view.ParamMode == 1;
  if (switched) host.SwitchToResistivity();
  BuildPointTable();
  // Coming from the other mode shows Eta at once. Otherwise an Eta left from an earlier session is
  // replaced by NormedResistance, and any other kind is kept.
  if (switched) {
    qc.DataKind = qcdata::Eta;
  } else if (qc.DataKind == qcdata::Eta) {
    qc.DataKind = qcdata::NormedResistance;
  }
  {
    // BuildPointTable has already synchronised the box, but with the kind held before this choice.
    // The signal is blocked so that showing the kind does not select it again.
    const QSignalBlocker quiet(ComboBox9);
    ComboBox9->setCurrentIndex(qc.DataKind);
  }
  if (DrawPseudosections) DrawPseudosections(*this, true);
  const bool borehole = st.flags.BoreholeSurvey;
  // Borehole data overrides the kind chosen above and leaves two plot kinds open, the R-G plot and
  // the misfit (positions 5 and 6).
  if (borehole) {
    qc.DataKind = qcdata::Resistance;
    qc.PlotKind = qcplot::RG;
    const QSignalBlocker quiet(ComboBox9);
    ComboBox9->setCurrentIndex(qc.DataKind);
    PlotButtons[qcplot::RG]->setChecked(true);
    // Has to come after BuildPointTable, whose call of SyncSettingsPage sets the enabled state of
    // these buttons afresh and would undo this.
    for (int p : {0, 1, 2, 3, 4, 7, 8}) PlotButtons[static_cast<size_t>(p)]->setEnabled(false);
  }
  PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3), !borehole);
  PageControl1->setCurrentWidget(TabSheet1);
  // The store is emptied and then given the table as opened, so undo can lead back to the start of
  // this session but not into an earlier one.
  ResetUndo();
  PushUndo();
  // Needed although the tab handler draws too: if the graphics tab was already current,
  // setCurrentWidget emits no signal.
  DrawGraphics();

  // Returns when the window closes; until then the handlers work through host_ and state_.
  const int result = RunModal(*this);

  if (result == QDialog::Accepted) host.MarkDataPanesForRebuild();
  // The way back depends on the switch alone, so a cancelled session also returns the main window
  // to its former mode. Without a switch, the data are redrawn only after an accepted session.
  if (switched) {
    host.SwitchToPolarizability();
  } else if (result == QDialog::Accepted) {
    host.DrawData(true);
    host.DrawData(false);
  }
  // From here on the handlers that test state_ do nothing, and the kept window holds no pointer to
  // a host that may go away.
  host_ = nullptr;
  state_ = nullptr;
  return result;
}

void Tqcform::BuildPointTable() {
  if (!state_) return;
  // The qualifier is needed: inside the class the plain name finds this method and hides the free
  // function. The undo methods below do the same.
  qv::BuildPointTable(qc, *state_);
  SyncSettingsPage();
}

// Brings the widgets in line with qc after a rebuild of the table. Radio buttons, data box and
// shift box are changed with their signals blocked, so that showing a value does not run its
// selection handler.
void Tqcform::SyncSettingsPage() {
  for (int i = 0; i < QcKindSlots; ++i) {
    // Presence sets both states, so a kind the user had unchecked is shown again after a rebuild
    // if the data contain it.
    const bool present = qc.KindsPresent[static_cast<size_t>(i)];
    KindBoxes[static_cast<size_t>(i)]->setChecked(present);
    KindBoxes[static_cast<size_t>(i)]->setEnabled(present);
  }
  for (int p = 0; p < 9; ++p) {
    // Qt refuses to uncheck the checked button of an exclusive group; it goes off only when
    // another is checked. Going from kind 0 to 5, the false for button 0 has no effect, and the
    // true for button 5 then clears it.
    QRadioButton* b = PlotButtons[static_cast<size_t>(p)];
    const QSignalBlocker quiet(b);
    if (p != qcplot::Symmetric && p != qcplot::SymmetricCentered)
      b->setChecked(qc.PlotKind == p);
    else if (qc.PlotKind == p)
      b->setChecked(true);
  }
  // Exclusive buttons: a symmetric one left checked while another kind is chosen.
  if (qc.PlotKind != qcplot::Symmetric && qc.PlotKind != qcplot::SymmetricCentered)
    PlotButtons[static_cast<size_t>(qc.PlotKind)]->setChecked(true);
  // Each centred plot shares the flag of its plain form, since both need the same grouping.
  PlotButtons[qcplot::IsoPsz]->setEnabled(qc.PlotKindAvailable[qcplot::IsoPsz]);
  PlotButtons[qcplot::IsoAB]->setEnabled(qc.PlotKindAvailable[qcplot::IsoAB]);
  PlotButtons[qcplot::IsoABCentered]->setEnabled(qc.PlotKindAvailable[qcplot::IsoAB]);
  PlotButtons[qcplot::IsoMN]->setEnabled(qc.PlotKindAvailable[qcplot::IsoMN]);
  PlotButtons[qcplot::IsoMNCentered]->setEnabled(qc.PlotKindAvailable[qcplot::IsoMN]);
  PlotButtons[qcplot::RG]->setEnabled(qc.PlotKindAvailable[qcplot::RG]);
  PlotButtons[qcplot::Misfit]->setEnabled(true);
  // Reads the enabled state set by the loop above, not the check mark, so hiding this kind of
  // array does not take the symmetric plots away.
  const bool symmetric = KindBoxes[static_cast<size_t>(QcKindSlot(5))]->isEnabled();
  PlotButtons[qcplot::Symmetric]->setEnabled(symmetric);
  PlotButtons[qcplot::SymmetricCentered]->setEnabled(symmetric);
  const QSignalBlocker quietCombo(ComboBox9);
  ComboBox9->setCurrentIndex(qc.DataKind);
  const QSignalBlocker quietShift(CheckBox1);
  CheckBox1->setChecked(qc.Shifted);
}

// With remove, the two delete options decide how much goes along with the selected points; without
// it they play no part.
void Tqcform::WriteBack(bool remove) {
  if (!state_) return;
  if (remove)
    RemoveFromDataSet(qc, *state_, RemoveRhoIp1->isChecked(), RemoveAllIpChannels1->isChecked());
  else
    ApplyToDataSet(qc, *state_);
}

// The data are changed first and the record index is rebuilt from them, both before done, so that
// Open, once it resumes, tells the host to redraw from matching data and lists.
void Tqcform::SpeedButton17Click() {
  if (!state_) return;
  WriteBack(false);
  RebuildRecordIndex(state_->data, state_->lists);
  done(QDialog::Accepted);
}

// A right press only opens the options and keeps the window open. The left one removes and closes;
// other buttons are ignored.
void Tqcform::SpeedButton12MouseDown(Qt::MouseButton button) {
  if (button == Qt::RightButton) {
    DeleteOptionsMenu->popup(QCursor::pos());
    return;
  }
  if (button != Qt::LeftButton || !state_) return;
  WriteBack(true);
  RebuildRecordIndex(state_->data, state_->lists);
  done(QDialog::Accepted);
}

// ---- Undo

void Tqcform::ResetUndo() {
  qv::ResetUndo(UndoStore);
}

// Stores the present point table as the newest undo state.
void Tqcform::PushUndo() {
  qv::PushUndo(UndoStore, qc.PointTable);
}

// Redraws only when the store reports that it changed the table; a step it cannot make leaves the
// chart alone.
void Tqcform::StepUndo(int step) {
  if (qv::StepUndo(UndoStore, step, qc.PointTable)) DrawGraphics();
}

void Tqcform::SpeedButton20MouseDown(Qt::MouseButton button) {
  // Left goes one state back; any other button goes one forward, which serves as redo.
  StepUndo(button == Qt::LeftButton ? -1 : +1);
}

}  // namespace qv
