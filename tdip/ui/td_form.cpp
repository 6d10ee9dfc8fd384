/*
 * Runs the window in which four parameter grids are set up, inverted and compared with the
 * measured data. PrepareOpening checks the channels and fills the controls from the host's state;
 * after that the settings travel from the widgets through paramGrid_ into TDInvers, and Prepare
 * hands TDInvers and Grids to the host before a calculation. The solver reports back through
 * callbacks that move the gauge, copy its result grids into Grids and redraw. The observed pane
 * must be drawn before the calculated one, which takes its colour scale from it. Events are
 * processed during a run, so handlers can be entered while one is going on.
 */
#include "tdip/ui/td_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "presentation/contour_grid_smoothing.h"
#include "presentation/ui/section_clipping.h"
#include "sections/ui/html_text.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "state/main_state.h"
#include "tdip/td_apparent.h"
#include "tdip/ui/cc_editor_form.h"
#include "tdip/ui/time_filter_form.h"

namespace qv {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// Both tables are indexed by the parameter number, in the order GridOf uses: resistivity,
// chargeability, time constant, exponent.
constexpr const char* kModelLegends[4] = {"<font name=symbol>r<font name=arial size=-3>m",
                                          "<font name=symbol>h<font name=arial size=-3>m ",
                                          "<font name=symbol>t<font name=arial size=-3>m ",
                                          "<font name=arial>C<font name=arial size=-3>m "};
constexpr const char* kModelTitles[4] = {
    "Resistivity contour section", "Polarizability contour section",
    "Time constant contour section", "C-exponent contour section"};

QToolButton* ToolButton(QWidget* parent, const QString& text, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  b->setAutoRaise(true);
  return b;
}

QCheckBox* Check(const QString& caption, const QString& hint, QWidget* parent) {
  auto* c = new QCheckBox(caption, parent);
  c->setToolTip(hint);
  return c;
}

// The channel times (time-domain data: all channels, channel 0 included, as the list
// holds them) and kinds of the main channel list.
TDWindowSettings WindowSettingsOf(const MainState& st, bool invertAmplitudes) {
  TDWindowSettings w;
  // Kinds and times are appended in step, so entry k of both arrays belongs to channel k of the
  // list.
  for (const timelapsrec& c : st.raw.ChannelList) {
    w.ChannelKinds.Append(c.Kind);
    w.ChannelValues.Append(c.Time);
  }
  w.StartModelAsApriori = st.inversion.StartModelAsApriori;
  w.LimitBasedInversion = st.inversionMenus.Limbasedinv1;
  w.WaterSublayers = st.water.WaterSublayers;
  w.InvertWater = st.water.InvertWater;
  w.HasYCoordinates = st.raw.HasYCoordinates;
  w.SignedResistances = st.raw.SignedResistance;
  w.DPParameterMode = st.methods.tdem.DPParameter;
  w.InvertAmplitudes = invertAmplitudes;
  return w;
}

}  // namespace

// The order matters: BuildStatusBar creates the gauge and the labels that the loop below puts into
// the layout, and TDInvers exists only from CreateTDSolver on. Handlers that use TDInvers must
// therefore not fire while the pages are being built.
TTDform::TTDform(QWidget* parent) : QDialog(parent) {
  setObjectName("TTDform");
  setWindowTitle("Full waveform time/frequency domain inversion");
  resize(1000, 720);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* bar = new QWidget(this);
  BuildToolbar(bar);
  layout->addWidget(bar);
  PageControl1 = new QTabWidget(this);
  layout->addWidget(PageControl1, 1);
  BuildPages();
  BuildStatusBar();
  auto* status = new QWidget(this);
  auto* sl = new QHBoxLayout(status);
  sl->setContentsMargins(0, 0, 0, 0);
  const int widths[8] = {20, 180, 18, 220, 1, 37, 120, 50};
  for (int i = 0; i < 8; ++i) {
    // Slot 5 of the bar holds the gauge instead of a label, which is why ShowStatus and StatusText
    // leave panel 5 out.
    if (i == 5) {
      sl->addWidget(Gauge);
      continue;
    }
    StatusPanels[i]->setMinimumWidth(widths[i]);
    sl->addWidget(StatusPanels[i], i == 7 ? 1 : 0);
  }
  layout->addWidget(status);
  CreateTDSolver();
  // Open, ModelingModeClick and ShowTimeFilterSettings all run their dialogs through this
  // callable, so replacing it changes the three of them together.
  ShowModal = [](QDialog& d) { return d.exec(); };
  Ask = [](const std::string& question) { return platform::AskYesNo(question); };
}

TTDform::~TTDform() = default;

void TTDform::BuildToolbar(QWidget* bar) {
  auto* l = new QHBoxLayout(bar);
  l->setContentsMargins(0, 0, 0, 0);
  abcToolbarButton1 = ToolButton(bar, "Forward", "Forward problem");
  SpeedButton1 = ToolButton(bar, "Modeling", "Modeling mode");
  abcToolbarButton2 = ToolButton(bar, "Start", "Start/stop inversion");
  abcToolbarButton3 =
      ToolButton(bar, "Q",
                 "Approximate algorithm for Cole-cole model building. It's required "
                 "separate IP model\r\nstandard inversion for every time or "
                 "frequency in advance.");
  SpeedButton2 = ToolButton(bar, "Save", "Save data file");
  Label1 = new QLabel("CH", bar);
  ComboBox1 = new QComboBox(bar);
  ComboBox1->setMinimumWidth(120);
  SpeedButton4 = ToolButton(bar, "View", "Channels/Apparent parameters");
  for (QWidget* w : std::initializer_list<QWidget*>{abcToolbarButton1, SpeedButton1,
                                                    abcToolbarButton2, abcToolbarButton3,
                                                    SpeedButton2, Label1, ComboBox1, SpeedButton4})
    l->addWidget(w);
  l->addStretch(1);

  PopupMenu1 = new QMenu(this);
  Channeldata1 = PopupMenu1->addAction("Channel data");
  Apppol1 = PopupMenu1->addAction("App.pol");
  Apptau1 = PopupMenu1->addAction("App.tau");
  AppC1 = PopupMenu1->addAction("App.C");
  Calcmedian1 = PopupMenu1->addAction("Calc median");
  PopupMenu1->addSeparator();
  Calc2Meas1 = PopupMenu1->addAction("Calc2Meas");
  // The four actions are in no action group. Qt toggles the clicked one by itself, and ShowView
  // then sets all four marks so that exactly one stays on, even when the checked action is clicked
  // again.
  for (QAction* a : {Channeldata1, Apppol1, Apptau1, AppC1}) {
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, a] { ShowView(a); });
  }
  Channeldata1->setChecked(true);
  connect(Calcmedian1, &QAction::triggered, this, [this] { CalcMedian(); });
  connect(Calc2Meas1, &QAction::triggered, this, [this] { Calc2Meas(); });
  PopupMenu2 = new QMenu(this);
  Optimize1 = PopupMenu2->addAction("Optimize");
  // OptimizedParam is read when the action is triggered, not when it is connected; the header
  // press that opens this menu has set it by then.
  connect(Optimize1, &QAction::triggered, this, [this] { OptimizeParam(OptimizedParam); });

  connect(abcToolbarButton1, &QToolButton::clicked, this, [this] { ForwardCalculation(); });
  SetStartStopImage(0);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { ModelingModeClick(); });
  connect(abcToolbarButton2, &QToolButton::clicked, this, [this] { StartStopClick(); });
  connect(abcToolbarButton3, &QToolButton::clicked, this, [this] { ApproximateModel(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SaveDataFile(); });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] {
    // The median entry is offered for the tau and C views only, so its visibility is settled each
    // time just before the menu opens.
    Calcmedian1->setVisible(Apptau1->isChecked() || AppC1->isChecked());
    PopupMenu1->popup(QCursor::pos());
  });
}

void TTDform::BuildPages() {
  TabSheet1 = new QWidget;
  TabSheet2 = new QWidget;
  TabSheet3 = new QWidget;
  PageControl1->addTab(TabSheet1, "Models");
  PageControl1->addTab(TabSheet2, "Parameters");
  PageControl1->addTab(TabSheet3, "Data");

  // Models: two columns of two sections.
  auto* ml = new QVBoxLayout(TabSheet1);
  ml->setContentsMargins(0, 0, 0, 0);
  abcBiSplit1 = new QSplitter(Qt::Horizontal, TabSheet1);
  abcBiSplit2 = new QSplitter(Qt::Vertical, abcBiSplit1);
  abcBiSplit3 = new QSplitter(Qt::Vertical, abcBiSplit1);
  for (int p = 0; p < 4; ++p) {
    // The parent given here is provisional. The addWidget calls below move the sections to their
    // final splitter and order: section 2, created under abcBiSplit3, ends up below section 0 in
    // abcBiSplit2.
    auto* s = new TPseudoSection2d(p < 2 ? abcBiSplit2 : abcBiSplit3);
    s->setObjectName(QString("PseudoSection2d%1").arg(p + 1));
    s->Title.text = kModelTitles[p];
    s->ColorBarTitle = kModelLegends[p];
    s->OnCursorMove = [this](TPseudoSection2d& sec) { ShowStatus(1, sec.CursorText); };
    ModelSections[p] = s;
  }
  // Resistivity beside time constant on the left, chargeability beside exponent.
  abcBiSplit2->addWidget(ModelSections[0]);
  abcBiSplit2->addWidget(ModelSections[2]);
  abcBiSplit3->addWidget(ModelSections[1]);
  abcBiSplit3->addWidget(ModelSections[3]);
  ml->addWidget(abcBiSplit1);

  // Parameters: the settings grid and the data and model options.
  auto* pl = new QVBoxLayout(TabSheet2);
  auto* settings = new QGroupBox("Model settings", TabSheet2);
  auto* sl = new QVBoxLayout(settings);
  // The table has no cells for row 0 and column 0 of TDParamGrid, which hold the headers. Grid
  // cell (r, c) is therefore table item (r - 1, c - 1) wherever the two are matched.
  AdvStringGrid1 = new QTableWidget(TDParamGrid::kRows - 1, TDParamGrid::kColumns - 1, settings);
  AdvStringGrid1->setToolTip(
      "Set  '*' for resistivity or IP in \"value\"  field if you want to use\n"
      "resistivity and IP models from main window as start model.");
  const TDParamGrid headers;
  for (int c = 1; c < TDParamGrid::kColumns; ++c)
    AdvStringGrid1->setHorizontalHeaderItem(c - 1, new QTableWidgetItem(Q(headers.Cells[0][c])));
  for (int r = 1; r < TDParamGrid::kRows; ++r)
    AdvStringGrid1->setVerticalHeaderItem(r - 1, new QTableWidgetItem(Q(headers.Cells[r][0])));
  // The first three headers are letters of the symbol font (rho, eta, tau), shown as the
  // Greek letters they stand for.
  for (int c = 0; c < 3; ++c) {
    QTableWidgetItem* header = AdvStringGrid1->horizontalHeaderItem(c);
    QString text = header->text();
    for (QChar& ch : text) ch = SymbolFontCharacter(ch);
    header->setText(text);
  }
  for (int r = 0; r < TDParamGrid::kRows - 1; ++r)
    for (int c = 0; c < TDParamGrid::kColumns - 1; ++c) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(Qt::AlignCenter);
      // Table row 1 is grid row 2, the invert flags. Its items lose the editable flag and carry a
      // check box instead of text.
      if (r == 1) item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
      AdvStringGrid1->setItem(r, c, item);
    }
  connect(AdvStringGrid1->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int c) {
    // Chargeability, time constant and exponent (grid columns 2 to 4).
    if (c < 1 || c > 3) return;
    // The table column is already the zero-based parameter number: column 1, grid column 2, is
    // chargeability. Resistivity, column 0, was turned away above and gets no menu.
    OptimizedParam = c;
    PopupMenu2->popup(QCursor::pos());
  });
  sl->addWidget(AdvStringGrid1);
  auto* row = new QHBoxLayout;
  Button1 = new QPushButton("ReBuild", settings);
  Button1->setToolTip(
      "Rebuild starts model. Values '*' for resistivity and IP means that standard(static IP) "
      "resistivity and IP results\r\nwill be used as start model.");
  CheckBox4 = Check("Modeling", "Turn on modeling mode", settings);
  row->addWidget(Button1);
  row->addWidget(CheckBox4);
  row->addStretch(1);
  sl->addLayout(row);
  pl->addWidget(settings);

  auto* rep = new QGroupBox("Re-parametrisation", TabSheet2);
  auto* rl = new QHBoxLayout(rep);
  auto* data = new QGroupBox("Data", rep);
  auto* dl = new QVBoxLayout(data);
  dl->addWidget(new QLabel("  Pseudo-log coefficient", data));
  Edit2 = new QLineEdit(data);
  Edit2->setToolTip(
      "Coefficient for pseudo-logarithmic norming. Should be close to noise level. You can\r\n"
      "set it to '*' to find it automatically(-1: linear norm, 0:equal norm ).  ");
  dl->addWidget(Edit2);
  dl->addWidget(new QLabel("  Type", data));
  ComboBox2 = new QComboBox(data);
  ComboBox2->addItems({"V(t)/I signals", "V(t)/DC chargeability", "Differential polarizability",
                       "V(t)/V(0) for tau/C"});
  // Set before the signal is connected further down, so this choice does not touch the coefficient
  // field.
  ComboBox2->setCurrentIndex(1);
  dl->addWidget(ComboBox2);
  auto* model = new QGroupBox("Model", rep);
  auto* mol = new QVBoxLayout(model);
  CheckBox5 =
      Check("  Pseudo-log ",
            "Apply pseudo-logarithmic normalization  to model parameters\r\nHelp to resolve "
            "for more compact model",
            model);
  mol->addWidget(CheckBox5);
  rl->addWidget(data);
  rl->addWidget(model);
  pl->addWidget(rep);
  auto* invert = new QGroupBox("Invert data", TabSheet2);
  auto* il = new QHBoxLayout(invert);
  CheckBox1 = Check(
      "DC", "Invert DC data, turn this option On if only resistivity model involved in inversion.",
      invert);
  CheckBox2 = Check(" IP decays", "Invert timedomain IP data", invert);
  CheckBox3 =
      Check("Module", "For frequency domain inversion this option include amplitude data in.\r\n",
            invert);
  CheckBox3->setChecked(true);
  CheckBox6 = Check("Calibrate IP",
                    "Check this option ON if you want to keep IP model from main window.\r\nJust "
                    "scaling factor for chargeability will change.",
                    invert);
  for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3, CheckBox6}) il->addWidget(c);
  pl->addWidget(invert);
  pl->addStretch(1);
  connect(Button1, &QPushButton::clicked, this, [this] {
    // The order is needed: reading the grid puts the typed start values into TDInvers, the start
    // model is built from them, and only then is there something new to draw.
    ReadTDParamGrid();
    LoadTDStartModel();
    DrawTDModels();
  });
  connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] {
    // A positive coefficient belongs to the data type it was entered for, so a change of type
    // returns it to automatic. With 0.02 in the field the text becomes "*"; the special settings 0
    // and -1 are not positive and stay.
    if (StrToValue(Edit2->text().toStdString()) > 0.0) Edit2->setText("*");
  });
  connect(CheckBox6, &QCheckBox::toggled, this, [this](bool on) { TDInvers->TDSingleCharge = on; });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
    // Leaving "Parameters" takes its grid into the object.
    if (lastPage_ == 1 && index != 1) ReadTDParamGrid();
    if (index == 1) CheckBox3->setVisible(FrequencyDomain);
    // lastPage_ remembers the page being left, because the signal delivers only the index of the
    // new one.
    lastPage_ = index;
  });

  // Data: observed over calculated.
  auto* dlay = new QVBoxLayout(TabSheet3);
  dlay->setContentsMargins(0, 0, 0, 0);
  abcBiSplit4 = new QSplitter(Qt::Vertical, TabSheet3);
  PseudoSection2d5 = new TPseudoSection2d(abcBiSplit4);
  PseudoSection2d6 = new TPseudoSection2d(abcBiSplit4);
  PseudoSection2d5->setObjectName("PseudoSection2d5");
  PseudoSection2d6->setObjectName("PseudoSection2d6");
  for (TPseudoSection2d* pane : {PseudoSection2d5, PseudoSection2d6}) {
    abcBiSplit4->addWidget(pane);
    pane->OnCursorMove = [this](TPseudoSection2d& sec) { ShowStatus(1, sec.CursorText); };
    const bool observed = pane == PseudoSection2d5;
    pane->OnClickSeries = [this, pane, observed](platform::ChartSeries& series, int index,
                                                 QMouseEvent& e) {
      // Only a right click without Shift on the series of data points selects a receiver; clicks
      // on other series of the pane and other buttons do nothing here.
      if (&series != pane->PointSeries || e.button() != Qt::RightButton ||
          (e.modifiers() & Qt::ShiftModifier))
        return;
      PaneClick(observed, index);
    };
  }
  dlay->addWidget(abcBiSplit4);
}

void TTDform::BuildStatusBar() {
  for (int i = 0; i < 8; ++i) StatusPanels[i] = new QLabel(this);
  Gauge = new QProgressBar(this);
  Gauge->setRange(0, 100);
  Gauge->setValue(0);
  Gauge->setMaximumWidth(80);
  Gauge->setTextVisible(false);
}

// Panel numbers outside 0..7 and the gauge's number 5 are ignored without an error, so callers
// need no check of their own.
void TTDform::ShowStatus(int panel, const std::string& text) {
  if (panel >= 0 && panel < 8 && panel != 5) StatusPanels[panel]->setText(Q(text));
}

std::string TTDform::StatusText(int panel) const {
  return panel >= 0 && panel < 8 && panel != 5 ? StatusPanels[panel]->text().toStdString() : "";
}

void TTDform::CreateTDSolver() {
  // A second call keeps the existing object together with its settings and results.
  if (TDInvers) return;
  TDInvers = std::make_unique<ResForwardInversTD>();
  calcHost_.form = this;
  // The solver gets a pointer to a member of this window, through which it sends status texts,
  // lets events run and asks whether to stop. calcHost_.form is set first, since each of those
  // calls goes through it.
  TDInvers->SetHost(&calcHost_);
  TDInvers->OnAfterCalcStep = [this](ResForwardInversTD&) { TDCalcStep(); };
  TDInvers->OnAfterCalc = [this](ResForwardInversTD&) { TDCalcDone(); };
  TDInvers->OnRefreshModel = [this](ResForwardInversTD&) { TDRefreshModel(); };
}

void TTDform::WindowCalcHost::ShowStatus(std::string_view text) {
  form->ShowStatus(7, std::string(text));
}

void TTDform::WindowCalcHost::ProcessMessages() {
  // While this runs, the user can press buttons in the middle of a calculation. The disabled
  // buttons and the running_ flag keep a second calculation from starting inside the first.
  QApplication::processEvents();
}

bool TTDform::WindowCalcHost::StopRequested() {
  return form->TDInvers->StopRequest;
}

void TTDform::TDCalcStep() {
  const ResForwardInversTD& td = *TDInvers;
  // The total is the divisor below; without one there is no share to add.
  if (td.ProgressTotal == 0) return;
  // The share is summed as a fraction, since one step is often less than a percent. With 400 steps
  // each adds 0.25, so the rounded position first reaches 1 at the second step, when the sum is
  // 0.5.
  TDProgress += 100.0 / td.ProgressTotal;
  const int position = std::clamp(static_cast<int>(std::lround(TDProgress)), 0, 100);
  // The gauge moves forward only, and events are processed just when the whole percentage grows,
  // not at every step.
  if (position > Gauge->value()) {
    Gauge->setValue(position);
    QApplication::processEvents();
  }
}

void TTDform::TDCalcDone() {
  Gauge->setValue(100);
  // The sum must start at zero for the next calculation, or its first step would already put the
  // gauge at the end.
  TDProgress = 0.0;
  Gauge->setValue(0);
}

void TTDform::TDRefreshModel() {
  QApplication::processEvents();
  // The inverted kinds' grids of the iteration become the window's.
  for (int k = 0; k < kColeColeKinds; ++k) {
    const ararofdoubleM& result = TDInvers->ResultGrids[k];
    ararofdoubleM& grid = GridOf(k);
    // An empty result leaves the window's grid of that kind as it is. So does a result with
    // another number of columns, unless the window has no grid yet.
    if (!result.IsEmpty() && (grid.IsEmpty() || grid.Length() == result.Length()))
      grid = CopyDoubleMatrix(result);
  }
  DrawTDModels();
  CalcMisfit();
  DrawTDData(false);
}

ResForwardInversTD::MisfitOptions TTDform::MisfitOptions() const {
  ResForwardInversTD::MisfitOptions o;
  // Without a host there are no display settings to read, and the default options are returned.
  if (!host_) return o;
  const MainState& st = host_->State();
  o.MisfitInPercents = st.display.Fittinginpercents1;
  o.SelChannel = SelChannel;
  o.IPUnitFactor = st.display.IPUnitFactor;
  return o;
}

void TTDform::CalcMisfit() {
  // The options are gathered afresh from the display settings and the selected channel, so this
  // must be called again after either changes, as ComboBox1Change does.
  TDInvers->Misfits = MisfitOptions();
  TDInvers->CalcMisfit(TDInvers->Misfits);
  ShowStatus(6, TDInvers->MisfitText);
}

// Returns a reference into Grids, so an assignment to the result replaces the grid itself. Every
// number other than 0, 1 and 2 ends at ModelExp; callers must keep to 0..3.
ararofdoubleM& TTDform::GridOf(int p) {
  return p == 0   ? Grids.ModelRes
         : p == 1 ? Grids.ModelCharge
         : p == 2 ? Grids.ModelTau
                  : Grids.ModelExp;
}

// Returns false when the window cannot be opened. The message is filled in for an empty channel
// list, but stays untouched without a host or when the time filter cannot be built, and Open then
// shows nothing. A null message pointer is allowed for the channel check.
bool TTDform::PrepareOpening(std::string* message) {
  if (!host_) return false;
  MainState& st = host_->State();
  const arofchannelM& channels = st.raw.ChannelList;
  if (channels.IsEmpty()) {
    if (message) *message = "There are no channels to invert.";
    return false;
  }
  // The first channel decides for the whole list: kinds above 3 mean frequency domain.
  FrequencyDomain = channels[0].Kind > 3;
  arofdoubleM times;
  for (const timelapsrec& c : channels) times.Append(c.Time);
  // Times only after the check, so that a refusal leaves the object as it was.
  if (!AssignTDTimes(*TDInvers, FrequencyDomain, times, message)) return false;
  TDInvers->ApplyWindowSettings(WindowSettingsOf(st, CheckBox3->isChecked()));
  for (QAction* a : {Apppol1, Apptau1, AppC1}) a->setChecked(false);
  Channeldata1->setChecked(true);
  const TTModelSection2d& main = host_->ModelSection();
  const int columns = main.LastColumn + 1, rows = main.LastRow + 1;
  // Start values are reset and the grids rebuilt only if the model's size has changed, so grids
  // that were inverted or edited survive closing and reopening. Grids.ModelRes[0] is read only
  // when the lengths agree and there is at least one column.
  if (Grids.ModelRes.Length() != columns || (columns > 0 && Grids.ModelRes[0].Length() != rows)) {
    CheckBox4->setChecked(false);
    TDInvers->StartValues[KindChargeability] = 0.0;
    TDInvers->StartValues[KindTau] = 0.1;
    TDInvers->StartValues[KindExponent] = 0.5;
    LoadTDStartModel();
  }
  if (CuttingHost* cutting = host_->Cutting()) {
    for (TPseudoSection2d* s : ModelSections)
      BindClipping(
          *s->ImageTool, CuttingPolygonClipping(st, main, *cutting),
          [s](platform::ChartImageTool&, QPainter& painter) { s->DrawLabelsAfterImage(painter); });
  }
  // The flag of section 0 also serves as the marker for this block. The loop clears it, so as long
  // as it stays off, later openings leave the scales and limits alone.
  if (ModelSections[0]->Frame().PointsVisible) {
    // First opening: contours only.
    for (TPseudoSection2d* s : ModelSections) {
      SectionFrame frame = s->Frame();
      frame.PointsVisible = false;
      s->SetFrame(frame);
    }
    ModelSections[0]->LogScale = ModelSections[2]->LogScale = true;
    // Only entries 1 and 3 are used: chargeability is held at 0..100 and the exponent at 0..1,
    // while the other two sections get logarithmic scales without fixed limits.
    const double upper[4] = {0.0, 100.0, 0.0, 1.0};
    for (int p : {1, 3}) {
      ModelSections[p]->UserMin = 0.0;
      ModelSections[p]->UserMax = upper[p];
      ModelSections[p]->UserLimits = true;
    }
  }
  SelChannel = 0;
  {
    // Clearing and filling would otherwise run ComboBox1Change, which draws both panes and
    // computes a misfit before the list is complete and the time filter built.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->clear();
    // In the time domain channel 0 is left out, so item 0 stands for channel 1; in the frequency
    // domain item 0 is channel 0. SelChannel keeps the item's index and not the channel number.
    // Channels without a name are listed by number.
    for (int k = FrequencyDomain ? 0 : 1; k < channels.Length(); ++k)
      ComboBox1->addItem(channels[k].Name.empty() ? QString::number(k) : Q(channels[k].Name));
    ComboBox1->setCurrentIndex(0);
  }
  // Observed data come first: drawing the calculated pane reads the palettes, the log setting and
  // the value range of the observed one.
  DrawTDData(true);
  DrawTDData(false);
  FillTDParamGrid();
  DrawTDModels();
  if (!TDInvers->BuildTDTimeFilter()) return false;
  // The misfit waits until the time filter has been built; if that fails, the opening ends above.
  CalcMisfit();
  return true;
}

void TTDform::Open() {
  std::string message;
  if (!PrepareOpening(&message)) {
    if (!message.empty()) platform::ShowMessage(message);
    return;
  }
  FormShow();
  ShowModal(*this);
}

void TTDform::done(int result) {
  // The two solver arrays are released as soon as the dialog ends, since the window and TDInvers
  // live on after it.
  TDInvers->TDBandMatrix = ararofcomplexM();
  TDInvers->TDRightHandSide = arofcomplexM();
  QDialog::done(result);
}

void TTDform::FormShow() {
  if (host_) host_->HideDecayWindow();
  // No receiver is selected at the start of a showing; PaneClick sets the selection and passes it
  // on to the next search.
  SelSource = -1;
  ChargeScale = 1.0;
  // The check box states the opposite of the solver's flag: pseudo-log parameters are on when
  // linear ones are off.
  CheckBox5->setChecked(!TDInvers->TDLinearParams);
}

void TTDform::DrawTDModels() {
  for (int p = 0; p < 4; ++p) DrawTDModelSection(*ModelSections[p], p);
}

void TTDform::DrawTDModelSection(TPseudoSection2d& section, int p) {
  if (!host_) return;
  const MainState& st = host_->State();
  const TTModelSection2d& main = host_->ModelSection();
  // Only chargeability is shown in the unit the user selects; the other three keep their values.
  section.ValueFactor = p == 1 ? st.display.IPUnitFactor : 1.0;
  const bool logarithmic = p == 0 || p == 2;
  // The grids hold values per cell, while the contours need them at the mesh nodes. Resistivity
  // and time constant are converted, and if wanted smoothed, on a logarithmic basis, like the
  // scales PrepareOpening gives their sections.
  ararofdoubleM nodes = TDNodeGrid(GridOf(p), main.XNodes, main.ZNodes, logarithmic);
  if (st.display.Smoothcontours1 && !nodes.IsEmpty())
    nodes =
        SmoothGridForContours(nodes, ContourGridHook(nodes), logarithmic, st.view.SmoothnessDegree);
  nodeGrids_[p] = nodes;
  section.ColorBarTitle = kModelLegends[p];
  section.Title.text = kModelTitles[p];
  section.LeftAxis().LabelOffset = main.LeftAxis().LabelOffset;
  section.LeftAxis().LabelFactor = main.LeftAxis().LabelFactor;
  section.PointCount = 1;
  // If the node values do not fit the main mesh, nothing is rebuilt: the section already has its
  // new title and legend, but its grid arrays are not replaced.
  if (nodes.IsEmpty() || nodes.Length() != main.XNodes.Length()) {
    section.Invalidate();
    return;
  }
  section.GridFlattening = main.TopoDecay;
  section.GridX = CopyDoubles(main.XNodes);
  section.GridZ = CopyDoubles(main.ZNodes);
  section.GridTop = CopyDoubles(main.SurfaceDepth);
  section.GridValues = nodes;
  section.GridMode = true;
  section.RebuildSection(true);
  section.UpdateColorScaleLimits();
  section.RefreshPoints();
  section.Invalidate();
}

// The checks run in a fixed order, and the channel view is the answer when no apparent parameter
// is checked.
TDPaneView TTDform::CurrentView() const {
  if (Apppol1->isChecked()) return TDPaneView::AppPol;
  if (Apptau1->isChecked()) return TDPaneView::AppTau;
  if (AppC1->isChecked()) return TDPaneView::AppC;
  return TDPaneView::Channel;
}

void TTDform::DrawTDData(bool observed) {
  if (!host_) return;
  MainState& st = host_->State();
  // Neither pane is drawn for a borehole survey.
  if (st.flags.BoreholeSurvey) return;
  TPseudoSection2d& pane = observed ? *PseudoSection2d5 : *PseudoSection2d6;
  // Apparent parameters appear in the observed pane only; the calculated pane shows the channel
  // whatever the menu says.
  const TDPaneView view = observed ? CurrentView() : TDPaneView::Channel;
  if (view != TDPaneView::Channel) CalcApparentParameters(*TDInvers, st.data.Sources);
  pane.LeftAxis().Title.text = "Sp";
  // Kept for the end of the method: the left axis goes back to automatic only when the number of
  // points differs, so a range the user has set survives a change between channels with equally
  // many points.
  const int oldCount = pane.PointCount;
  // Points occupy indices 1 to PointCount - 1, so a count of 1 means an empty pane.
  pane.PointCount = 1;
  const int channel = ShownChannel();
  const std::vector<TDPanePoint> points =
      CollectTDPanePoints(st, *TDInvers, observed, view, channel);
  for (const TDPanePoint& p : points) pane.AddPoint(p.x, p.level, p.value, false);
  const arofchannelM& channels = st.raw.ChannelList;
  // A channel outside the list is treated as kind 2 with an empty name, so the pane still gets a
  // legend and a factor.
  const int kind = channel >= 0 && channel < channels.Length() ? channels[channel].Kind : 2;
  const std::string name =
      channel >= 0 && channel < channels.Length() ? channels[channel].Name : "";
  std::string legend, title;
  if (view == TDPaneView::Channel) {
    const double factor = st.display.IPUnitFactor;
    legend = kind == 4       ? "<font name=arial>M<font name=arial size=-3>(f)"
             : kind == 5     ? "<font name=symbol>f<font name=arial size=-3>(f)"
             : factor != 1.0 ? "<font name=symbol>h<font name=arial size=-3>amV/V"
                             : "<font name=symbol>h<font name=arial size=-3>a%";
    // The unit factor applies to kinds 2 and 3 only; other kinds are shown as they are stored.
    pane.ValueFactor = kind == 2 || kind == 3 ? factor : 1.0;
    title = (observed ? "Observed data, channel: " : "Calculated data, channel: ") + name;
  } else {
    static const char* const legends[4] = {"", "<font name=symbol>h<font name=arial size=-3>a%",
                                           "<font name=symbol>t<font name=arial size=-3>a",
                                           "<font name=arial>C<font name=arial size=-3>a"};
    static const char* const titles[4] = {"", "Apparent polarizability", "Apparent tau",
                                          "Apparent C"};
    // The view itself is the index, so both tables must follow the order of TDPaneView. Entry 0 is
    // the channel view, which the branch above handles.
    legend = legends[static_cast<int>(view)];
    title = titles[static_cast<int>(view)];
    pane.ValueFactor = 1.0;
  }
  pane.ColorBarTitle = legend;
  pane.Title.text = Q(title);
  pane.LogScale = view == TDPaneView::AppTau;
  pane.GridMode = false;
  if (!observed) {
    // Both panes on one colour scale, wide enough for the values of both.
    TPseudoSection2d& upper = *PseudoSection2d5;
    // Replaces the setting made from the view above: the calculated pane follows the observed one,
    // so both are logarithmic while apparent tau is shown there.
    pane.LogScale = upper.LogScale;
    upper.ImagePalette.AssignTo(pane.ImagePalette);
    upper.IsolinePalette.AssignTo(pane.IsolinePalette);
    // The upper scale is widened first and taken over afterwards; the other way round this pane
    // would get limits too narrow for its own values.
    ShareObservedScale(points);
    pane.ShareColorScaleOf(upper);
  }
  // The points change with every channel and view: a new triangulation each time.
  pane.RebuildSection(true);
  if (observed) {
    // The range of the observed values alone is kept, before any widening. ShareObservedScale
    // starts from it each time, so one calculated model with extreme values does not leave the
    // scale wide for those that follow.
    observedMin_ = pane.ScaleMin;
    observedMax_ = pane.ScaleMax;
    observedConstant_ = pane.ConstantValues;
  }
  // A count below 3 means fewer than two points, too few to draw an image, so the picture and
  // corner series of the previous channel are removed.
  if (pane.PointCount < 3) {
    pane.CornerSeries->Clear();
    pane.ImageTool->SetPicture(QImage());
  }
  pane.UpdateColorScaleLimits();
  pane.RefreshPoints();
  if (pane.PointCount != oldCount) pane.LeftAxis().SetAutomatic(true);
  pane.Invalidate();
}

void TTDform::ShareObservedScale(const std::vector<TDPanePoint>& calculated) {
  TPseudoSection2d& upper = *PseudoSection2d5;
  // Limits the user set hold as they are.
  if (upper.UserLimits || upper.PointCount < 3) return;
  const auto [lo, hi] = SharedPaneRange(observedMin_, observedMax_, calculated, upper.LogScale);
  const bool widened = lo < observedMin_ || hi > observedMax_;
  // Nothing is redrawn if the limits and the constant flag already have the wanted values, which
  // spares the upper pane a repaint for each new model that fits its scale.
  if (upper.ScaleMin == lo && upper.ScaleMax == hi &&
      upper.ConstantValues == (observedConstant_ && !widened))
    return;
  upper.ScaleMin = lo;
  upper.ScaleMax = hi;
  // A scale widened beyond one observed value is no longer that value's alone.
  upper.ConstantValues = observedConstant_ && !widened;
  upper.UpdateColorScaleLimits();
  upper.RefreshPoints();
  upper.Invalidate();
}

void TTDform::PaneClick(bool observed, int pointIndex) {
  if (!host_) return;
  TPseudoSection2d& pane = observed ? *PseudoSection2d5 : *PseudoSection2d6;
  // Series indices start at 0 and vertices at 1. With a PointCount of 4, indices 0 to 2 give
  // vertices 1 to 3, and index 3 is turned away. The smaller of count and array length is the
  // bound, so the array is not read past its end.
  const int vertex = pointIndex + 1;
  if (vertex < 1 || vertex >= std::min(pane.PointCount, pane.Vertices.Length())) return;
  const auto found = FindTDReceiverAt(host_->State(), pane.Vertices[vertex].RawX,
                                      pane.Vertices[vertex].RawZ, SelSource, SelReceiver);
  if (!found) return;
  SelSource = found->first;
  SelReceiver = found->second;
  host_->ShowDecay(SelSource, SelReceiver);
}

void TTDform::DrawTDPoint(int record, int receiver) {
  // Nothing is marked while the window is hidden; record and receiver are then checked against the
  // lists before anything is read.
  if (!isVisible() || !host_) return;
  const MainState& st = host_->State();
  if (record < 0 || record >= st.data.Sources.Length()) return;
  const source& s = st.data.Sources[record];
  if (receiver < 0 || receiver >= s.receivers.Length()) return;
  const grpar& g = s.receivers[receiver];
  const double level = TDReceiverLevel(st, g);
  for (TPseudoSection2d* pane : {PseudoSection2d5, PseudoSection2d6}) {
    // Old markers go before the point count is checked, so that a pane left without data does not
    // keep the marks of an earlier receiver.
    pane->MarkerSeries->Clear();
    pane->StationSeries->Clear();
    if (pane->PointCount <= 2) continue;
    auto flag = [&](std::int32_t index, double x, platform::ChartColor color, const char* text) {
      // An electrode that the array does not have gets no flag. The others are placed at the lower
      // end of the left axis: A black, B red, M and N blue.
      if (index == NoElectrode) return;
      pane->StationSeries->AddXY(x, pane->LeftAxis().Minimum(), text, color);
    };
    flag(s.aIndex, s.aX, platform::kBlack, pane == PseudoSection2d6 ? "6" : "");
    flag(s.bIndex, s.bX, platform::kRed, "");
    // The coordinate and index arrays are checked separately, because both are read at the
    // receiver's position.
    if (receiver < s.mX.Length() && receiver < s.mIndex.Length())
      flag(s.mIndex[receiver], s.mX[receiver], platform::kBlue, "");
    if (receiver < s.nX.Length() && receiver < s.nIndex.Length())
      flag(s.nIndex[receiver], s.nX[receiver], platform::kBlue, "");
    pane->MarkerSeries->AddXY(g.pseudoX, level, "", platform::kBlack);
    pane->Invalidate();
  }
}

void TTDform::ComboBox1Change() {
  // An empty combo box has no channel to show.
  if (ComboBox1->count() == 0) return;
  // Qt gives -1 when no item is current; the first item is taken instead.
  SelChannel = std::max(0, ComboBox1->currentIndex());
  DrawTDData(true);
  DrawTDData(false);
  CalcMisfit();
}

void TTDform::ShowView(QAction* item) {
  for (QAction* a : {Channeldata1, Apppol1, Apptau1, AppC1}) a->setChecked(a == item);
  DrawTDData(true);
}

void TTDform::FillTDParamGrid() {
  // The qualifier is needed: inside the class the plain name means this method, which hides the
  // free function of the same name. ReadTDParamGrid and the two start model methods do likewise.
  qv::FillTDParamGrid(*TDInvers, host_ ? host_->State().display.IPUnitFactor : 1.0, paramGrid_);
  paramGrid_.DataType = TDInvers->DataKind;
  for (int r = 1; r < TDParamGrid::kRows; ++r)
    for (int c = 1; c < TDParamGrid::kColumns; ++c) {
      QTableWidgetItem* item = AdvStringGrid1->item(r - 1, c - 1);
      if (r == 2)
        item->setCheckState(paramGrid_.Invert[c - 1] ? Qt::Checked : Qt::Unchecked);
      else
        item->setText(Q(paramGrid_.Cells[r][c]));
    }
  CheckBox1->setChecked(paramGrid_.DC);
  CheckBox2->setChecked(paramGrid_.IPDecays);
  Edit2->setText(Q(paramGrid_.LogCoeffText));
  // A data type outside the four items is shown as the nearest one, since the combo box would drop
  // its selection for an index beyond its list.
  ComboBox2->setCurrentIndex(std::clamp(paramGrid_.DataType, 0, 3));
  CheckBox5->setChecked(paramGrid_.PseudoLog);
}

// The reverse of FillTDParamGrid: every widget is first copied into paramGrid_, and the free
// function then takes it into TDInvers with the same unit factor, so chargeabilities are converted
// back by the value they were shown with.
void TTDform::ReadTDParamGrid() {
  for (int r = 1; r < TDParamGrid::kRows; ++r)
    for (int c = 1; c < TDParamGrid::kColumns; ++c) {
      const QTableWidgetItem* item = AdvStringGrid1->item(r - 1, c - 1);
      if (r == 2)
        paramGrid_.Invert[c - 1] = item->checkState() == Qt::Checked;
      else
        paramGrid_.Cells[r][c] = item->text().toStdString();
    }
  paramGrid_.DC = CheckBox1->isChecked();
  paramGrid_.IPDecays = CheckBox2->isChecked();
  paramGrid_.LogCoeffText = Edit2->text().toStdString();
  paramGrid_.DataType = ComboBox2->currentIndex();
  paramGrid_.PseudoLog = CheckBox5->isChecked();
  qv::ReadTDParamGrid(paramGrid_, host_ ? host_->State().display.IPUnitFactor : 1.0, *TDInvers);
  // This check box has no field in paramGrid_ here, so it is passed to the solver directly.
  TDInvers->TDSingleCharge = CheckBox6->isChecked();
}

void TTDform::LoadTDStartModel() {
  if (!host_) return;
  // The Modeling check box and the charge scale tell the host which source to supply; the start
  // values decide together with it what goes into Grids.
  qv::LoadTDStartModel(TDInvers->StartValues,
                       host_->StartModelSource(CheckBox4->isChecked(), ChargeScale), Grids);
}

// Like LoadTDStartModel, but passes on one parameter number p, for the case that a single start
// value has changed.
void TTDform::RebuildTDStartParam(int p) {
  if (!host_) return;
  qv::RebuildTDStartParam(p, TDInvers->StartValues,
                          host_->StartModelSource(CheckBox4->isChecked(), ChargeScale), Grids);
}

bool TTDform::Prepare(bool full) {
  if (!host_) return false;
  // Settings are taken again before each calculation, because channels and inversion options can
  // have changed in the main state since the window opened.
  TDInvers->ApplyWindowSettings(WindowSettingsOf(host_->State(), CheckBox3->isChecked()));
  // The solver is given the address of the host's source list, not a copy, so that list has to
  // stay in place while the solver uses it.
  TDInvers->MainSources = &host_->State().data.Sources;
  return host_->PrepareTD(full, *TDInvers, Grids);
}

void TTDform::SetCalculationButtonsEnabled(bool enabled) {
  // The Start button abcToolbarButton2 is deliberately absent: during a run it is the one that
  // stops it.
  for (QWidget* w : std::initializer_list<QWidget*>{abcToolbarButton1, SpeedButton1,
                                                    abcToolbarButton3, SpeedButton2, Button1})
    w->setEnabled(enabled);
  for (QAction* a : {Optimize1, Calc2Meas1, Calcmedian1}) a->setEnabled(enabled);
}

void TTDform::ForwardCalculation() {
  // The calculation lets events through, so a second call can arrive before the first has ended;
  // it returns here at once.
  if (running_ || !host_) return;
  running_ = true;
  SetCalculationButtonsEnabled(false);
  ReadTDParamGrid();
  // A full preparation is asked for when the solver's sources or grid columns differ in number
  // from the current ones. Otherwise the host is told that a partial one will do.
  const bool full = TDInvers->Data.Length() != host_->State().data.Sources.Length() ||
                    TDInvers->ResGrid.Length() != Grids.ModelRes.Length();
  if (Prepare(full)) {
    TDInvers->Inverting = false;
    TDInvers->CalcForward(true);
    DrawTDData(false);
    CalcMisfit();
  }
  // Reached whether or not the preparation succeeded, so the buttons come back in both cases.
  SetCalculationButtonsEnabled(true);
  running_ = false;
}

// Index 1 stands for a run in progress and shows Stop; every other index shows Start.
void TTDform::SetStartStopImage(int index) {
  StartStopImage = index;
  abcToolbarButton2->setIcon(
      style()->standardIcon(index == 1 ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
  abcToolbarButton2->setText(index == 1 ? "Stop" : "Start");
}

void TTDform::StartStopClick() {
  if (!host_) return;
  // The host decides the course of starting and stopping and reaches the window only through these
  // calls. They capture nothing but this window, so none of them depends on a local variable of
  // the handler.
  TDStartStopCalls calls;
  calls.readGrid = [this] { ReadTDParamGrid(); };
  calls.prepare = [this] { return Prepare(true); };
  calls.invertInProcess = [this] {
    TDInvers->Invert();
    // When Invert returns, the buttons are enabled here without a condition, because stopImage may
    // have kept them disabled while the run was ending.
    SetCalculationButtonsEnabled(true);
  };
  calls.message = [](const std::string& text) { platform::ShowMessage(text); };
  calls.stopImage = [this](bool stop) {
    SetStartStopImage(stop ? 1 : 0);
    // Panel 4 gives way to the texts of the run; panel 3 takes its width back after it.
    if (stop)
      StatusPanels[4]->setFixedWidth(0);
    else
      StatusPanels[3]->setMinimumWidth(100);
    // A second press restores the image while the run it stops still ends.
    SetCalculationButtonsEnabled(!stop && !TDInvers->Inverting);
    // Lets the Stop image and the disabled buttons appear before the long calculation begins.
    if (stop) QApplication::processEvents();
  };
  calls.gauge = [this](int position) { Gauge->setValue(position); };
  calls.status = [this](std::string_view text) { ShowStatus(7, std::string(text)); };
  // The models and the misfit are renewed in any case; the calculated pane is redrawn only when
  // the host reports new data along with the model.
  calls.modelUpdated = [this](bool withData) {
    DrawTDModels();
    if (withData) DrawTDData(false);
    CalcMisfit();
  };
  host_->StartStop(*TDInvers, Grids, calls);
}

void TTDform::ModelingModeClick() {
  if (!host_) return;
  // Created once and then reused, with this window as its parent.
  if (!CCEditor) CCEditor = new Tcceditor(this);
  // Makes every opening begin with resistivity, since PrepareCCEditor turns -1 into 0.
  CCEditor->CCParam = -1;
  CCEditor->TModelSection2d1->ClearSelectionSilently();
  CCEditor->PrepareCCEditor();
  ShowModal(*CCEditor);
  // Does nothing if closing has already stored the grid; it covers a ShowModal callable that
  // returns without closing the dialog.
  CCEditor->StoreShown();
  CheckBox4->setChecked(true);
  // An edited grid can no longer be described by one start value per parameter, so all of them are
  // cleared before the settings table is filled again.
  TDInvers->StartValues.fill(NoValue);
  FillTDParamGrid();
  DrawTDModels();
  // The main window's editing tools accept chargeabilities in percent again.
  ParameterLowerLimit = 0.0;
  ParameterUpperLimit = 100.0;
}

void TTDform::ShowTimeFilterSettings() {
  if (!TimeFilter) TimeFilter = new Ttmfltr(this);
  TimeFilter->Fill(*TDInvers);
  // The filter form borrows the solver and does not own it; TDInvers keeps the object alive.
  TimeFilter->Target = TDInvers.get();
  TimeFilter->TargetTimes = TimeFilterTimes;
  // Any other way of leaving the dialog skips Apply; if Apply itself refuses the settings, its
  // message is shown.
  if (ShowModal(*TimeFilter) != QDialog::Accepted) return;
  std::string message;
  if (!TimeFilter->Apply(*TDInvers, &message)) platform::ShowMessage(message);
}

}  // namespace qv
