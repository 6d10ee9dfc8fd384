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
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {

namespace {

using platform::ChartColor;
using platform::RgbColor;

constexpr ChartColor kGrey = RgbColor(128, 128, 128);
constexpr ChartColor kMarkerRed = RgbColor(255, 0, 0);
constexpr ChartColor kMarkerBlue = RgbColor(0, 0, 255);
constexpr int kSelectorSize = 30;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

const char* const kKindCaptions[QcKindSlots] = {
    "AMN", "MNA", "ABMN", "MNAB", "Symmetrical", "Gradient", "AM", "MA", "NON-standard"};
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
const char* const kKindNames[QcKindSlots] = {"CheckBox4",  "CheckBox5",  "CheckBox6",
                                             "CheckBox7",  "CheckBox8",  "CheckBox12",
                                             "CheckBox24", "CheckBox25", "CheckBox10"};

struct DataKindTexts {
  const char* item;
  const char* axis;
  const char* title;
};
const DataKindTexts kDataKinds[6] = {
    {"V/MN/AB/I", "<font name=arial>V/I/MN/AB", "Normed resistance data"},
    {"V/I", "<font name=arial>V/I", "Resistance data"},
    {"app.resistivity", "<font name=symbol>r<font name=arial size=-2>a",
     "Apparent resistivity data"},
    {"app.polarizability", "<font name=symbol>h<font name=arial size=-2>a",
     "Apparent polarizability data"},
    {"Voltage", "<font name=arial>V", "Voltage data"},
    {"Current", "<font name=arial>I", "Current data"}};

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

bool Visible(const platform::LineSeries* s) {
  return s && s->Active;
}

}  // namespace

std::function<int(Tqcform&)> Tqcform::RunModal = [](Tqcform& form) { return form.exec(); };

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

  // Green over yellow to red; the colourings use entries 0 .. 199.
  const arofintM keys{RgbColor(0, 128, 0), RgbColor(255, 255, 0), RgbColor(255, 0, 0)};
  const arofintM palette = InterpolateColors(200, keys, 2);
  for (int i = 0; i < palette.Length() && i < 201; ++i)
    ErrorPalette[static_cast<size_t>(i)] = palette[i];

  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    if (PageControl1->widget(index) == TabSheet1) DrawGraphics();
  });
  Chart1->installEventFilter(this);
}

Tqcform::~Tqcform() {
  // The curves belong to the chart, which goes with the window.
  ObsGraphs.Chart = nullptr;
  CalcGraphs.Chart = nullptr;
}

void Tqcform::CreateToolbar(QToolBar* bar) {
  SpeedButton13 = ToolButton(bar, "SpeedButton13", "Setup", "Graphics settings");
  SpeedButton13->OnPress = [this](Qt::MouseButton) { ObsGraphs.ShowSetup(); };

  SpeedButton19 = ToolButton(bar, "SpeedButton19", "Operations", "Operations and routines");
  PopupMenu1 = new QMenu(this);
  auto add = [this](QMenu* menu, const char* text, const char* hint, auto&& handler) {
    QAction* a = menu->addAction(text);
    a->setToolTip(hint);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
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
  // The smoothing of the module is not built yet.
  add(PopupMenu1, "Smooth selected", "Smooth all selected point. Don't recommended.", [] {
  })->setEnabled(false);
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
  const char* gates[] = {"No error gates", "Reciprocity errors", "Errors as colors"};
  for (int i = 0; i < 3; ++i)
    connect(ErrorGatesMenu->addAction(gates[i]), &QAction::triggered, this,
            [this, i] { ErrorGatesClick(i); });
  abcToolbarButton2->OnPress = [this](Qt::MouseButton) { ErrorGatesMenu->popup(QCursor::pos()); };

  SpeedButton4 = ToolButton(bar, "SpeedButton4", "Fix axes", "Fix axes ranges", true);
  connect(SpeedButton4, &QToolButton::toggled, this, [this](bool fixed) {
    Chart1->LeftAxis().SetAutomatic(!fixed);
    Chart1->BottomAxis().SetAutomatic(!fixed);
    Chart1->Invalidate();
  });
  SpeedButton5 =
      ToolButton(bar, "SpeedButton5", "Selected", "Show or hide selected points. ", true);
  SpeedButton5->setChecked(true);
  connect(SpeedButton5, &QToolButton::toggled, this, [this] { DrawGraphics(); });
  SpeedButton14 = ToolButton(bar, "SpeedButton14", "Calc",
                             "Draw calculated data. If inspection goes after inversion.", true);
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
  SpeedButton16->setEnabled(false);  // the smoothing operations come later
  SpeedButton18 = ToolButton(bar, "SpeedButton18", "Pseudo", "Redraw pseudosection");
  SpeedButton18->OnPress = [this](Qt::MouseButton) {
    if (DrawPseudosections) DrawPseudosections(*this, true);
  };

  SpeedButton17 = ToolButton(bar, "SpeedButton17", "Appl&&exit",
                             "Turnoff selected points and goto inversion mode");
  SpeedButton17->setText("Appl&&exit");
  connect(SpeedButton17, &QToolButton::clicked, this, [this] { SpeedButton17Click(); });
  SpeedButton12 = ToolButton(bar, "SpeedButton12", "Del&&exit",
                             "Remove selected points and goto inversion mode. Right click for "
                             "extra options.");
  SpeedButton12->OnPress = [this](Qt::MouseButton b) { SpeedButton12MouseDown(b); };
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
  for (const DataKindTexts& k : kDataKinds) ComboBox9->addItem(k.item);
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
  Series6->Active = false;

  ObsGraphs.Chart = Chart1;
  CalcGraphs.Chart = Chart1;
  ObsGraphs.SetDefaults();
  CalcGraphs.SetDefaults();

  ChartTool2 = new platform::ChartCursorTool(Chart1);
  ChartTool2->Style = platform::CursorStyle::Circle;
  ChartTool2->Radius = kSelectorSize;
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
  MainState& st = host.State();
  if (!st.flags.HasData) return QDialog::Rejected;
  host_ = &host;
  state_ = &st;
  const bool switched = st.view.ParamMode == 1;
  if (switched) host.SwitchToResistivity();
  BuildPointTable();
  if (switched) {
    qc.DataKind = qcdata::Eta;
  } else if (qc.DataKind == qcdata::Eta) {
    qc.DataKind = qcdata::NormedResistance;
  }
  {
    const QSignalBlocker quiet(ComboBox9);
    ComboBox9->setCurrentIndex(qc.DataKind);
  }
  if (DrawPseudosections) DrawPseudosections(*this, true);
  const bool borehole = st.flags.BoreholeSurvey;
  if (borehole) {
    qc.DataKind = qcdata::Resistance;
    qc.PlotKind = qcplot::RG;
    const QSignalBlocker quiet(ComboBox9);
    ComboBox9->setCurrentIndex(qc.DataKind);
    PlotButtons[qcplot::RG]->setChecked(true);
    for (int p : {0, 1, 2, 3, 4, 7, 8}) PlotButtons[static_cast<size_t>(p)]->setEnabled(false);
  }
  PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3), !borehole);
  PageControl1->setCurrentWidget(TabSheet1);
  ResetUndo();
  PushUndo();
  DrawGraphics();

  const int result = RunModal(*this);

  if (result == QDialog::Accepted) host.MarkDataPanesForRebuild();
  if (switched) {
    host.SwitchToPolarizability();
  } else if (result == QDialog::Accepted) {
    host.DrawData(true);
    host.DrawData(false);
  }
  host_ = nullptr;
  state_ = nullptr;
  return result;
}

void Tqcform::BuildPointTable() {
  if (!state_) return;
  qv::BuildPointTable(qc, *state_);
  SyncSettingsPage();
}

void Tqcform::SyncSettingsPage() {
  for (int i = 0; i < QcKindSlots; ++i) {
    const bool present = qc.KindsPresent[static_cast<size_t>(i)];
    KindBoxes[static_cast<size_t>(i)]->setChecked(present);
    KindBoxes[static_cast<size_t>(i)]->setEnabled(present);
  }
  for (int p = 0; p < 9; ++p) {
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
  PlotButtons[qcplot::IsoPsz]->setEnabled(qc.PlotKindAvailable[qcplot::IsoPsz]);
  PlotButtons[qcplot::IsoAB]->setEnabled(qc.PlotKindAvailable[qcplot::IsoAB]);
  PlotButtons[qcplot::IsoABCentered]->setEnabled(qc.PlotKindAvailable[qcplot::IsoAB]);
  PlotButtons[qcplot::IsoMN]->setEnabled(qc.PlotKindAvailable[qcplot::IsoMN]);
  PlotButtons[qcplot::IsoMNCentered]->setEnabled(qc.PlotKindAvailable[qcplot::IsoMN]);
  PlotButtons[qcplot::RG]->setEnabled(qc.PlotKindAvailable[qcplot::RG]);
  PlotButtons[qcplot::Misfit]->setEnabled(true);
  const bool symmetric = KindBoxes[static_cast<size_t>(QcKindSlot(5))]->isEnabled();
  PlotButtons[qcplot::Symmetric]->setEnabled(symmetric);
  PlotButtons[qcplot::SymmetricCentered]->setEnabled(symmetric);
  const QSignalBlocker quietCombo(ComboBox9);
  ComboBox9->setCurrentIndex(qc.DataKind);
  const QSignalBlocker quietShift(CheckBox1);
  CheckBox1->setChecked(qc.Shifted);
}

void Tqcform::WriteBack(bool remove) {
  if (!state_) return;
  if (remove)
    RemoveFromDataSet(qc, *state_, RemoveRhoIp1->isChecked(), RemoveAllIpChannels1->isChecked());
  else
    ApplyToDataSet(qc, *state_);
}

void Tqcform::SpeedButton17Click() {
  if (!state_) return;
  WriteBack(false);
  RebuildRecordIndex(state_->data, state_->lists);
  done(QDialog::Accepted);
}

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

void Tqcform::PushUndo() {
  qv::PushUndo(UndoStore, qc.PointTable);
}

void Tqcform::StepUndo(int step) {
  if (qv::StepUndo(UndoStore, step, qc.PointTable)) DrawGraphics();
}

void Tqcform::SpeedButton20MouseDown(Qt::MouseButton button) {
  StepUndo(button == Qt::LeftButton ? -1 : +1);
}

// ---- Drawing

QcCurveOptions Tqcform::CurveOptions() const {
  QcCurveOptions o;
  for (int i = 0; i < QcKindSlots; ++i)
    o.kindShown[static_cast<size_t>(i)] = KindBoxes[static_cast<size_t>(i)]->isChecked();
  o.hideMarked = !SpeedButton5->isChecked();
  o.errorGates = Errorgates1->isChecked();
  o.alwaysConnect = Alwaysconnectpoints1->isChecked();
  return o;
}

void Tqcform::SetupElectrodeStrip() {
  const int p = qc.PlotKind;
  const bool strip = p == qcplot::IsoPsz || p == qcplot::IsoAB || p == qcplot::IsoMN;
  Chart1->LeftAxis().EndPosition = strip ? 93 : 97;
  Chart1->RightAxis().Visible = strip;
  Series7->Active = strip;
  Series7->Clear();
  if (!strip || !state_) return;
  const elecarray& e = state_->data.Electrodes;
  std::vector<std::pair<double, double>> points;
  for (const elecrec& r : e)
    if (!IsRemote(r)) points.emplace_back(r.xRead, -r.zModel);
  std::sort(points.begin(), points.end());
  for (const auto& [x, z] : points) Series7->AddXY(x, z);
}

void Tqcform::RebuildCurvesIfNeeded(int count) {
  if (count == ObsGraphs.CurveCount && static_cast<int>(ObsGraphs.Series.size()) == count) return;
  ObsGraphs.CurveCount = count;
  CalcGraphs.CurveCount = count;
  CalcGraphs.MinColor = ObsGraphs.MinColor;
  CalcGraphs.Color1of3 = ObsGraphs.Color1of3;
  CalcGraphs.Color2of3 = ObsGraphs.Color2of3;
  CalcGraphs.MaxColor = ObsGraphs.MaxColor;
  ObsGraphs.BuildColors();
  CalcGraphs.BuildColors();
  ObsGraphs.SetCurveCount();
  CalcGraphs.SetCurveCount();
  for (size_t i = 0; i < CalcGraphs.Series.size(); ++i) {
    platform::LineSeries* c = CalcGraphs.Series[i];
    c->LinePen.style = platform::PenStyle::Dot;
    c->ShowInLegend = false;
    c->Pointer.visible = false;
    if (i < ObsGraphs.Series.size()) {
      ObsGraphs.Series[i]->Partner = c;
      c->Partner = ObsGraphs.Series[i];
    }
  }
  Chart1->BottomAxis().SetAutomatic(true);
}

void Tqcform::DrawGraphics() {
  if (qc.PointTable.empty()) return;
  SetupElectrodeStrip();
  const double ipFactor = state_ ? state_->display.IPUnitFactor : 1.0;
  Chart1->LeftAxis().LabelFactor = qc.DataKind == qcdata::Eta ? ipFactor : 1.0;

  const int p = qc.PlotKind;
  Series1->Clear();
  if ((p == qcplot::IsoPsz || p == qcplot::IsoAB || p == qcplot::IsoMN || p == qcplot::Symmetric) &&
      state_) {
    for (const elecrec& e : state_->data.Electrodes) {
      // A remote electrode keeps its slot but is not drawn.
      const double nan = std::nan("");
      Series1->AddXY(IsRemote(e) ? nan : e.xRead, IsRemote(e) ? nan : -e.zModel, {}, kGrey);
    }
  }

  const std::vector<QcCurve> curves = BuildQcCurves(qc, CurveOptions());
  Chart1->BottomAxis().Logarithmic =
      p == qcplot::RG || (p == qcplot::Misfit && qc.DataKind != qcdata::Eta);
  RebuildCurvesIfNeeded(static_cast<int>(curves.size()));
  Series6->Active = p == qcplot::Misfit;
  Series6->Clear();
  ObsGraphs.ClearSeries();
  CalcGraphs.ClearSeries();

  const bool lines = p != qcplot::RG && p != qcplot::Misfit;
  const bool hide = !SpeedButton5->isChecked();
  for (size_t c = 0; c < curves.size() && c < ObsGraphs.Series.size(); ++c) {
    platform::LineSeries& obs = *ObsGraphs.Series[c];
    platform::LineSeries& calc = *CalcGraphs.Series[c];
    obs.BeginUpdate();
    calc.BeginUpdate();
    obs.ErrorGates = Errorgates1->isChecked();
    if (hide && obs.FindValueList("vis1") < 0) obs.AddValueList("vis1");
    obs.SkipList = hide ? "vis1" : "";
    obs.LineVisible = calc.LineVisible = lines;
    obs.OnPointerStyle = [this, &obs](int i, platform::SeriesPointer& ptr) {
      CurvePointStyle(obs, i, ptr);
    };
    obs.Title = Q(curves[c].title);
    const int upper = obs.FindValueList(kStdErrorList);
    const int lower = upper < 0 ? -1 : obs.FindValueList(kStdErrorList, upper + 1);
    const int record = obs.FindValueList(kRecordList);
    const int vis = obs.FindValueList("vis1");
    for (const QcCurvePoint& pt : curves[c].observed) {
      const int i =
          obs.AddXY(pt.x, pt.y, {}, pt.breakAfter ? platform::kColorNone : platform::kColorDefault);
      if (record >= 0) obs.SetValue(record, i, pt.row);
      if (lower >= 0) {
        obs.SetValue(upper, i, pt.upper);
        obs.SetValue(lower, i, pt.lower);
      }
      if (vis >= 0) obs.SetValue(vis, i, pt.hidden ? 1.0 : 0.0);
    }
    const int calcRecord = calc.FindValueList(kRecordList);
    for (const QcCurvePoint& pt : curves[c].calculated) {
      const int i = calc.AddXY(pt.x, pt.y, {},
                               pt.breakAfter ? platform::kColorNone : platform::kColorDefault);
      if (calcRecord >= 0) calc.SetValue(calcRecord, i, pt.row);
    }
    calc.ErrorGates = false;
    obs.ShowInLegend = obs.Count() > 0;
    obs.EndUpdate();
    calc.EndUpdate();
  }

  platform::ChartAxis& left = Chart1->LeftAxis();
  if (!SpeedButton4->isChecked()) left.SetAutomatic(true);
  const DataKindTexts& texts = kDataKinds[std::clamp(qc.DataKind, 0, 5)];
  left.Title.text = texts.axis;
  Chart1->Title.text = texts.title;
  left.Logarithmic = qc.DataKind != qcdata::Eta;
  const char* bottom = "X,m";
  if (p == qcplot::IsoABCentered || p == qcplot::IsoMNCentered || p == qcplot::SymmetricCentered)
    bottom = "sp,m";
  else if (p == qcplot::RG)
    bottom = "G";
  else if (p == qcplot::Misfit)
    bottom = "Calc";
  Chart1->BottomAxis().Title.text = bottom;
  if (p == qcplot::Misfit) left.Title.text = "Obs";

  if (p == qcplot::Misfit) {
    Chart1->UpdateLayout();
    const platform::ChartAxis& b = Chart1->BottomAxis();
    const double m = std::min(left.Minimum(), b.Minimum()),
                 M = std::max(left.Maximum(), b.Maximum());
    Series6->AddXY(m, m);
    Series6->AddXY(M, M);
  }
  if (DrawPseudosections) DrawPseudosections(*this, false);
  Chart1->Invalidate();
}

void Tqcform::CurvePointStyle(const platform::LineSeries& curve, int index,
                              platform::SeriesPointer& pointer) const {
  const int row = RowOfPoint(curve, index);
  if (row < 0 || row >= static_cast<int>(qc.PointTable.size())) return;
  const QcRow& r = qc.PointTable[static_cast<size_t>(row)];
  if (r[qc.MarkColumn()] == 1.0) {
    pointer.horizSize += 2;
    pointer.vertSize += 2;
    pointer.style = platform::PointerStyle::DiagonalCross;
    pointer.pen.width = 2;
  }
  auto colour = [&](double v) {
    double index = qc.ColourRangeHigh == qc.ColourRangeLow
                       ? 0.0
                       : LinInterp(v, qc.ColourRangeLow, qc.ColourRangeHigh, 0.0, 199.0);
    if (!(index >= 0.0)) index = 0.0;
    const ChartColor c = ErrorPalette[static_cast<size_t>(std::clamp(index, 0.0, 199.0))];
    pointer.brush.color = c;
    pointer.pen.color = c;
  };
  if (ErrorGatesImage == 1 && !qc.ReciprocityErrors.empty() &&
      row < static_cast<int>(qc.ReciprocityErrors.size()))
    colour(qc.ReciprocityErrors[static_cast<size_t>(row)]);
  if (HighlightedElectrode != -1) {
    const double e = HighlightedElectrode;
    if (r[qccol::A] == e || r[qccol::B] == e) {
      pointer.pen.width = 2;
      pointer.pen.color = kMarkerRed;
    }
    if (r[qccol::M] == e || r[qccol::N] == e) {
      pointer.pen.width = 2;
      pointer.pen.color = kMarkerBlue;
    }
  }
  if (ErrorGatesImage == 2) colour(r[qccol::Weight]);
}

int Tqcform::RowOfPoint(const platform::LineSeries& curve, int index) {
  return multigraph::RecordNumber(curve, index);
}

std::vector<QcShownCurve> Tqcform::ShownCurves() const {
  std::vector<QcShownCurve> curves;
  for (const auto& s : ObsGraphs.Series) {
    if (!s) continue;
    QcShownCurve c;
    c.visible = s->Active;
    for (int i = 0; i < s->Count(); ++i) c.rows.push_back(RowOfPoint(*s, i));
    curves.push_back(std::move(c));
  }
  return curves;
}

void Tqcform::RepaintChart() {
  // The hidden-point list follows the marks while marked points are hidden.
  if (!SpeedButton5->isChecked())
    for (const auto& s : ObsGraphs.Series) {
      if (!s) continue;
      const int vis = s->FindValueList("vis1");
      if (vis < 0) continue;
      for (int i = 0; i < s->Count(); ++i) {
        const int row = RowOfPoint(*s, i);
        if (row >= 0 && row < static_cast<int>(qc.PointTable.size()))
          s->SetValue(vis, i, qc.Marked(row) ? 1.0 : 0.0);
      }
    }
  Chart1->Invalidate();
}

void Tqcform::SyncCalculatedCurves() {
  for (size_t i = 0; i < ObsGraphs.Series.size() && i < CalcGraphs.Series.size(); ++i)
    if (ObsGraphs.Series[i] && CalcGraphs.Series[i])
      CalcGraphs.Series[i]->Active = ObsGraphs.Series[i]->Active;
  Chart1->Invalidate();
}

int Tqcform::PointInLegend(const QPointF& pixel) const {
  if (!Chart1->rect().contains(pixel.toPoint())) return -1;
  return Chart1->Legend.visible && Chart1->LegendRect().contains(pixel) ? 1 : 0;
}

QString Tqcform::TipText(platform::ChartSeries* series, int index) const {
  if (!series || index < 0 || !state_) return {};
  const elecarray& e = state_->data.Electrodes;
  if (series == Series1) {
    if (index >= e.Length()) return {};
    return Q("elec:" + std::to_string(index + 1) + " X:" + FormatValue(Series1->X(index), 0, true) +
             "Y:" + FormatValue(Series1->Y(index), 0, true));
  }
  auto* curve = dynamic_cast<platform::LineSeries*>(series);
  if (!curve || ObsGraphs.IndexOf(curve) < 0) return {};
  const int row = RowOfPoint(*curve, index);
  if (row < 0 || row >= static_cast<int>(qc.PointTable.size())) return {};
  const QcRow& r = qc.PointTable[static_cast<size_t>(row)];
  std::string text = "Rec:" + std::to_string(row + 1) +
                     " X:" + FormatValue(curve->X(index), 0, false) +
                     "Y:" + FormatValue(curve->Y(index), 2, false) + " ";
  const char* names[] = {"C1:", "C2:", "P1:", "P2:"};
  const int columns[] = {qccol::A, qccol::B, qccol::M, qccol::N};
  for (int k = 0; k < 4; ++k) {
    const double el = r[columns[k]];
    if (el >= 0 && el < e.Length())
      text += names[k] + FormatValue(e[static_cast<int>(el)].xRead, 0, false) + " ";
  }
  return Q(text);
}

// ---- Menu commands

void Tqcform::SetWeightsSelected1Click() {
  const std::string answer = platform::InputBox("Set weights", "0..1", "1").value_or("1");
  const std::optional<double> weight = WeightFromText(answer);
  if (!weight) {
    platform::ShowMessage("The weight must be a number from 0 to 1.",
                          platform::MessageKind::Warning);
    return;
  }
  SetWeightsSelected(qc, *weight);
  PushUndo();
  DrawGraphics();
}

void Tqcform::SelectorClick(int image) {
  abcToolbarButton1->setText(image == 0 ? "Cursor" : (image == 1 ? "Circle" : "Rectangle"));
  if (image == 0) {
    ChartTool2->Active = false;
  } else {
    rectangleChosen_ = image == 2;
    ChartTool2->Style =
        rectangleChosen_ ? platform::CursorStyle::Rectangle : platform::CursorStyle::Circle;
    ChartTool2->Active = true;
  }
  selectorImage_ = image;
  Chart1->Invalidate();
}

void Tqcform::ErrorGatesClick(int image) {
  const char* captions[] = {"No error gates", "Reciprocity errors", "Errors as colors"};
  abcToolbarButton2->setText(captions[std::clamp(image, 0, 2)]);
  ErrorGatesImage = image;
  if (image == 1) {
    qc.ColourRangeLow = 0.0;
    qc.ColourRangeHigh = 20.0;
  } else if (image == 2) {
    // The highest weight green, the lowest red.
    qc.ColourRangeLow = -1e10;
    qc.ColourRangeHigh = 1e10;
    for (const QcRow& r : qc.PointTable) {
      qc.ColourRangeLow = std::max(qc.ColourRangeLow, r[qccol::Weight]);
      qc.ColourRangeHigh = std::min(qc.ColourRangeHigh, r[qccol::Weight]);
    }
  } else if (ComputeReciprocityErrors) {
    ComputeReciprocityErrors(*this);
  }
  DrawGraphics();
}

void Tqcform::ElectrodeLabels(int kind) {
  const int n = Series1->Count();
  if (!state_ || n != state_->data.Electrodes.Length()) return;
  if (kind == 0) {
    for (int i = 0; i < n; ++i) Series1->SetLabel(i, {});
    Series1->Marks.visible = false;
    Chart1->Invalidate();
    return;
  }
  std::vector<double> means;
  if (kind != 1) means = ElectrodeMeans(qc, n, kind == 2);
  for (int i = 0; i < n; ++i) {
    QString text;
    if (kind == 1)
      text = QString::number(i + 1);
    else if (means[static_cast<size_t>(i)] != 0.0)
      text = Q(FormatValue(means[static_cast<size_t>(i)], 0, true));
    Series1->SetLabel(i, text);
  }
  Series1->Marks.visible = true;
  Series1->Marks.angle = 90;
  Chart1->Invalidate();
}

void Tqcform::SelectElectrode(bool currentSide) {
  if (HighlightedElectrode == -1) return;
  SelectElectrodeRecords(qc, HighlightedElectrode, currentSide);
  HighlightedElectrode = -1;
  RepaintChart();
}

// ---- Mouse

void Tqcform::Chart1ClickSeries(platform::ChartSeries& series, int index, QMouseEvent& event) {
  HighlightedElectrode = -1;
  singleCurve_ = false;
  const bool left = event.button() == Qt::LeftButton, right = event.button() == Qt::RightButton;
  const bool shift = event.modifiers() & Qt::ShiftModifier;
  if (&series == Series1) {
    if (left || (right && !shift)) {
      HighlightedElectrode = index;
      Chart1->Invalidate();
    }
    if (right && !shift) PopupMenu4->popup(event.globalPosition().toPoint());
    return;
  }
  auto* curve = dynamic_cast<platform::LineSeries*>(&series);
  if (!curve) return;
  int pair = ObsGraphs.IndexOf(curve);
  if (pair < 0) pair = CalcGraphs.IndexOf(curve);
  if (pair < 0) return;
  const int row = RowOfPoint(*curve, index);
  const int p = qc.PlotKind;
  if ((p == qcplot::IsoPsz || p == qcplot::IsoAB || p == qcplot::IsoMN || p == qcplot::Symmetric) &&
      state_ && Series1->Count() == state_->data.Electrodes.Length() && row >= 0 &&
      row < static_cast<int>(qc.PointTable.size())) {
    const QcRow& r = qc.PointTable[static_cast<size_t>(row)];
    auto paint = [&](int column, ChartColor c) {
      const double e = r[column];
      if (e >= 0 && e < Series1->Count()) Series1->SetPointColor(static_cast<int>(e), c);
    };
    paint(qccol::A, kMarkerRed);
    paint(qccol::B, kMarkerRed);
    paint(qccol::M, kMarkerBlue);
    paint(qccol::N, kMarkerBlue);
  }
  const bool onMarker = !curve->HitTest(event.position()).onLine;
  if ((left || right) && !shift && onMarker && SpeedButton7->isChecked() && row >= 0) {
    SetMark(qc, row, right ? 1.0 : 0.0);
    RepaintChart();
  }
  if (left) {
    if (!SpeedButton15->isChecked()) {
      visibleBefore_.clear();
      for (const auto& s : ObsGraphs.Series) visibleBefore_.push_back(Visible(s));
      for (size_t i = 0; i < ObsGraphs.Series.size(); ++i)
        if (ObsGraphs.Series[i]) ObsGraphs.Series[i]->Active = static_cast<int>(i) == pair;
      if (pair < static_cast<int>(visibleBefore_.size()))
        visibleBefore_[static_cast<size_t>(pair)] = true;
      singleCurve_ = true;
    } else {
      dragCurve_ = ObsGraphs.IndexOf(curve) >= 0 ? curve : nullptr;
      dragIndex_ = index;
      dragging_ = dragCurve_ != nullptr;
    }
    for (size_t i = 0; i < ObsGraphs.Series.size(); ++i) {
      const int key = std::abs(static_cast<int>(i) - pair);
      if (ObsGraphs.Series[i]) ObsGraphs.Series[i]->DrawOrder = key;
      if (i < CalcGraphs.Series.size() && CalcGraphs.Series[i])
        CalcGraphs.Series[i]->DrawOrder = key;
    }
    for (platform::ChartAxis* axis : {&Chart1->LeftAxis(), &Chart1->BottomAxis()})
      axis->SetMinMax(axis->Minimum(), axis->Maximum());
    SyncCalculatedCurves();
  }
  if (singleCurve_ && state_ && host_) {
    const auto [s, r] = RecordOfRow(*state_, row);
    if (s >= 0) host_->ShowRecord(s, r);
  }
  Chart1->CancelMouse = true;
  panningOff_ = true;
}

void Tqcform::PaintSelector(const QMouseEvent& event, bool requireSelectionMode) {
  if (!ChartTool2->Active || (event.modifiers() & Qt::ShiftModifier)) return;
  const Qt::MouseButtons held = event.buttons() | event.button();
  const bool left = held & Qt::LeftButton, right = held & Qt::RightButton;
  if (!left && !right) return;
  if (requireSelectionMode && (!SpeedButton7->isChecked() || !panningOff_)) return;
  const QPointF centre = event.position();
  bool any = false;
  for (const auto& s : ObsGraphs.Series) {
    if (!Visible(s)) continue;
    for (int i = 0; i < s->Count(); ++i) {
      const QPointF pixel = s->ToPixel(s->X(i), s->Y(i));
      if (!ChartTool2->ShapeContains(centre, pixel)) continue;
      any = true;
      if (SpeedButton7->isChecked()) SetMark(qc, RowOfPoint(*s, i), right ? 1.0 : 0.0);
    }
  }
  if (!any) return;
  RepaintChart();
  Chart1->CancelMouse = true;
  panningOff_ = true;
}

void Tqcform::Chart1MouseDown(QMouseEvent& event) {
  Chart1->setFocus();
  PaintSelector(event, false);
}

void Tqcform::Chart1MouseMove(QMouseEvent& event) {
  const QPointF pos = event.position();
  if (dragging_ && SpeedButton15->isChecked() && dragCurve_ && dragIndex_ >= 0 &&
      dragIndex_ < dragCurve_->Count()) {
    const double y = Chart1->LeftAxis().PixelToValue(pos.y());
    dragCurve_->SetXY(dragIndex_, dragCurve_->X(dragIndex_), y);
    if (state_)
      SetPointValue(qc, *state_, RowOfPoint(*dragCurve_, dragIndex_), qc.DataKind, true, y);
    return;
  }
  if (event.buttons() != Qt::NoButton) PaintSelector(event, true);
  const double x = Chart1->BottomAxis().PixelToValue(pos.x());
  const double y = Chart1->LeftAxis().PixelToValue(pos.y());
  StatusPanel0->setText(Q("XY = " + FormatValue(x, 1, true) + " " + FormatValue(y, 1, true)));
}

void Tqcform::Chart1MouseUp(QMouseEvent&) {
  for (int i = 0; i < Series1->Count(); ++i) Series1->SetPointColor(i, kGrey);
  if (HighlightedElectrode != -1) Chart1->Invalidate();
  HighlightedElectrode = -1;
  if (dragging_ && SpeedButton15->isChecked()) PushUndo();
  if (singleCurve_)
    for (size_t i = 0; i < ObsGraphs.Series.size() && i < visibleBefore_.size(); ++i)
      if (ObsGraphs.Series[i]) ObsGraphs.Series[i]->Active = visibleBefore_[i];
  SyncCalculatedCurves();
  if (!SpeedButton4->isChecked()) {
    Chart1->LeftAxis().SetAutomatic(true);
    Chart1->BottomAxis().SetAutomatic(true);
  }
  dragging_ = false;
  dragCurve_ = nullptr;
  singleCurve_ = false;
  panningOff_ = false;
  Chart1->ZoomEnabled = true;
  Chart1->Panning = platform::PanMode::Both;
  Chart1->Invalidate();
}

void Tqcform::Chart1MouseWheel(const QPointF& pixel, bool down) {
  const int where = PointInLegend(pixel);
  if (where == 0 && ChartTool2->Active) {
    ChartTool2->Radius = std::clamp(ChartTool2->Radius + (down ? -2 : 2), 10, 150);
    Chart1->Invalidate();
    return;
  }
  if (where != 1) return;
  std::vector<platform::LineSeries*> listed;
  for (const auto& s : ObsGraphs.Series)
    if (s && s->ShowInLegend) listed.push_back(s);
  if (listed.empty()) return;
  if (down) {
    if (listed.back()->Active) return;
    for (size_t i = listed.size() - 1; i > 0; --i) listed[i]->Active = listed[i - 1]->Active;
    listed.front()->Active = false;
  } else {
    if (listed.front()->Active) return;
    for (size_t i = 0; i + 1 < listed.size(); ++i) listed[i]->Active = listed[i + 1]->Active;
    listed.back()->Active = false;
  }
  SyncCalculatedCurves();
}

bool Tqcform::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Chart1 && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    Chart1MouseWheel(wheel->position(), wheel->angleDelta().y() < 0);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void Tqcform::keyPressEvent(QKeyEvent* event) {
  if ((event->modifiers() & Qt::AltModifier) && !altSelector_ && selectorImage_ == 0) {
    ChartTool2->Style =
        rectangleChosen_ ? platform::CursorStyle::Rectangle : platform::CursorStyle::Circle;
    ChartTool2->Active = true;
    altSelector_ = true;
    Chart1->Invalidate();
  }
  QDialog::keyPressEvent(event);
}

void Tqcform::keyReleaseEvent(QKeyEvent* event) {
  if (altSelector_) {
    if (selectorImage_ == 0) ChartTool2->Active = false;
    altSelector_ = false;
    Chart1->Invalidate();
  }
  QDialog::keyReleaseEvent(event);
}

}  // namespace qv
