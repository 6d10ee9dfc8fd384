/*
 * Edits the settings of a model mesh, builds its nodes and previews them. The controls write into
 * State, which belongs to the caller and must outlive the window; the Build methods turn State and
 * Survey into XNodes and ZNodes, and the Show methods write the results back into the controls
 * under filling_, so that they do not count as typing. Survey must be filled before the window is
 * shown, because FormShow builds the first nodes from it. Closing by any button rebuilds the nodes
 * once more.
 */
#include "modeltools/ui/mesh_constructor_form.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "modeltools/mesh_constructor_settings.h"
#include "modeltools/mesh_nodes.h"
#include "modeltools/mesh_settings_file.h"
#include "modeltools/mesh_settings_line.h"
#include "numeric/number_text.h"
#include "platform/chart/chart.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"

namespace qv {

namespace {

// The tolerance given to AddUniqueNode when the depths of buried electrodes are collected.
constexpr double kSameNode = 1e-5;
// A mesh settings file is a few lines of numbers; anything far larger is not one.
constexpr std::streamsize kMaxSettingsFileBytes = 16 * 1024 * 1024;

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}
std::string Std(const QString& s) {
  return s.toStdString();
}
QString ValueText(double v, int decimals) {
  return Text(FormatValue(v, decimals, true));
}

// Reads the whole file in one go and returns false when it cannot be opened, exceeds the limit or
// ends early; the text counts only on true. An empty file is a success with an empty text.
bool ReadSmallFile(const std::string& fileName, std::string& text) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  // Binary mode makes this position the byte count that read() delivers; a failed seek gives -1,
  // which the size check refuses.
  const std::streamsize size = in.tellg();
  if (size < 0 || size > kMaxSettingsFileBytes) return false;
  in.seekg(0);
  text.assign(static_cast<std::size_t>(size), '\0');
  return static_cast<bool>(in.read(text.data(), size)) || size == 0;
}

bool DefaultChooseMeshFile(QWidget& parent, bool save, std::string& fileName) {
  const QString filter = "Mesh files (*.txt)";
  const QString name =
      save ? QFileDialog::getSaveFileName(&parent, "Save mesh settings", {}, filter)
           : QFileDialog::getOpenFileName(&parent, "Open mesh settings", {}, filter);
  // A cancelled dialog leaves the caller's name unchanged.
  if (name.isEmpty()) return false;
  fileName = Std(name);
  return true;
}

// The control is made without a parent; the layout it is added to takes it over.
QSpinBox* Spin(int lo, int hi, const char* name) {
  auto* s = new QSpinBox;
  s->setRange(lo, hi);
  s->setObjectName(name);
  return s;
}

QLineEdit* Edit(const char* name) {
  auto* e = new QLineEdit;
  e->setObjectName(name);
  return e;
}

QCheckBox* Box(const QString& caption, const char* name) {
  auto* b = new QCheckBox(caption);
  b->setObjectName(name);
  return b;
}

}  // namespace

bool (*TModConstr::ChooseMeshFile)(QWidget&, bool, std::string&) = &DefaultChooseMeshFile;

TModConstr::TModConstr(MeshConstructorState& state, QWidget* parent)
    : QDialog(parent), State(state) {
  setObjectName("ModConstr");
  setWindowTitle("Mesh constructor");
  // FormCreate: a new window starts without steps, with 50 nodes and 5 additional parts;
  // settings a project restored before the window existed stay.
  if (!State.Exists) {
    // These defaults are for a state no window or project has filled yet. Exists is set below, so
    // a second window on the same state keeps its settings.
    State.RegularByCount = false;
    State.RegularNodeCount = 50;
    State.XStep = NoValue;
    State.MaxAdditionalNumber = 5;
  }
  // The vertical step does not outlast a showing: it is cleared here and again in FormClose.
  State.ZStep = NoValue;
  State.Exists = true;

  PageControl1 = new QTabWidget;
  TabSheet1 = new QWidget;
  TabSheet2 = new QWidget;
  PageControl1->addTab(TabSheet1, "Settings");
  PageControl1->addTab(TabSheet2, "Preview");

  Edit6 = Edit("Edit6");
  Edit7 = Edit("Edit7");
  Label7 = new QLabel("Start polarizability");
  auto* starts = new QFormLayout;
  starts->addRow("Start resistivity", Edit6);
  starts->addRow(Label7, Edit7);

  GroupBox1 = new QGroupBox("Mesh nodes");
  auto* vertical = new QGroupBox("Vertical nodes");
  Edit3 = Edit("Edit3");
  Edit4 = Edit("Edit4");
  // The maximal depth is a result, computed from the layer count, the first height and the factor,
  // or taken from the built nodes.
  Edit4->setReadOnly(true);
  SpinEdit3 = Spin(kMinLayerCount, kMaxLayerCount, "SpinEdit3");
  Label5 = new QLabel(" Incremental factor");
  Edit5 = Edit("Edit5");
  SpinEdit4 = Spin(0, kMaxVerticalIntermediate, "SpinEdit4");
  SpinEdit4->setValue(1);
  SpinEdit4->hide();
  CheckBox3 = Box("In elec", "CheckBox3");
  CheckBox5 = Box("Regular mesh", "CheckBox5");
  CheckBox5->setChecked(true);
  auto* v = new QGridLayout(vertical);
  v->addWidget(new QLabel("Start height"), 0, 0);
  v->addWidget(Edit3, 0, 1);
  v->addWidget(new QLabel("Maximal depth"), 1, 0);
  v->addWidget(Edit4, 1, 1);
  v->addWidget(new QLabel("Layers number"), 2, 0);
  v->addWidget(SpinEdit3, 2, 1);
  v->addWidget(Label5, 3, 0);
  v->addWidget(Edit5, 3, 1);
  // Edit5 and SpinEdit4 share one grid cell; SetVerticalControls shows one of them and hides the
  // other.
  v->addWidget(SpinEdit4, 3, 1);
  v->addWidget(CheckBox3, 4, 0);
  v->addWidget(CheckBox5, 4, 1);

  auto* horizontal = new QGroupBox("Horizontal nodes");
  Edit1 = Edit("Edit1");
  Edit2 = Edit("Edit2");
  SpinEdit1 = Spin(3, 50000, "SpinEdit1");
  CheckBox2 = Box("", "CheckBox2");
  SpinEdit2 = Spin(0, kMaxMinCells, "SpinEdit2");
  CheckBox1 = Box("Regular mesh", "CheckBox1");
  CheckBox1->setChecked(true);
  Label1 = new QLabel;
  Label1->setObjectName("Label1");
  auto* h = new QGridLayout(horizontal);
  h->addWidget(new QLabel("Minimum"), 0, 0);
  h->addWidget(Edit1, 0, 1);
  h->addWidget(new QLabel("Maximum"), 1, 0);
  h->addWidget(Edit2, 1, 1);
  h->addWidget(new QLabel("Nodes number"), 2, 0);
  h->addWidget(SpinEdit1, 2, 1);
  h->addWidget(CheckBox2, 2, 2);
  h->addWidget(new QLabel("Intermediate nodes"), 3, 0);
  h->addWidget(SpinEdit2, 3, 1);
  h->addWidget(CheckBox1, 4, 0);
  h->addWidget(Label1, 4, 1);

  CheckBox4 = Box("file", "CheckBox4");
  // The box only reports whether a settings file is in use; the user cannot click it.
  CheckBox4->setEnabled(false);
  SpeedButton1 = new QToolButton;
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText("Open mesh settings");
  SpeedButton2 = new QToolButton;
  SpeedButton2->setObjectName("SpeedButton2");
  SpeedButton2->setText("Save mesh settings");
  auto* files = new QHBoxLayout;
  files->addWidget(CheckBox4);
  files->addWidget(SpeedButton1);
  files->addWidget(SpeedButton2);

  auto* nodes = new QHBoxLayout(GroupBox1);
  nodes->addWidget(vertical);
  nodes->addWidget(horizontal);
  auto* settings = new QVBoxLayout(TabSheet1);
  settings->addLayout(starts);
  settings->addWidget(GroupBox1);
  settings->addLayout(files);

  Chart1 = new platform::Chart;
  Chart1->setObjectName("Chart1");
  Chart1->setMinimumSize(560, 320);
  Chart1->Legend.visible = false;
  Chart1->Title.visible = false;
  Chart1->ZoomEnabled = false;
  Series1 = new platform::PointSeries(Chart1);
  Series1->Pointer.visible = false;
  Series1->XOrder = platform::ValueOrder::None;
  Series2 = new platform::PointSeries(Chart1);
  Series2->Color = platform::kRed;
  Series2->XOrder = platform::ValueOrder::None;
  Series2->Pointer.horizSize = Series2->Pointer.vertSize = 3;
  // The cells, drawn under the electrodes.
  Chart1->OnBeforeDrawSeries = [this](QPainter& painter) {
    const auto& x = State.XNodes;
    const auto& z = State.ZNodes;
    painter.save();
    painter.fillRect(Chart1->PlotRectF(), Qt::white);
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    // Writing i + 1 < size keeps empty vectors from wrapping below zero. Four x nodes and three z
    // nodes give 3 * 2 = 6 cells.
    for (std::size_t i = 0; i + 1 < x.size(); ++i)
      for (std::size_t j = 0; j + 1 < z.size(); ++j) {
        // Depths grow downwards and the chart's axis upwards, hence the minus sign.
        const QPointF a = Series1->ToPixel(x[i], -z[j]);
        const QPointF b = Series1->ToPixel(x[i + 1], -z[j + 1]);
        // The two corners may come in any order on the screen, so the rectangle is normalised
        // before drawing.
        painter.drawRect(QRectF(a, b).normalized());
      }
    painter.restore();
  };
  auto* preview = new QVBoxLayout(TabSheet2);
  preview->addWidget(Chart1);

  abcPicBtn1 = new QPushButton("Apply");
  abcPicBtn1->setObjectName("abcPicBtn1");
  abcPicBtn2 = new QPushButton("Cancel");
  abcPicBtn2->setObjectName("abcPicBtn2");
  CheckBox6 = Box("Keep", "CheckBox6");
  CheckBox6->hide();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(CheckBox6);
  buttons->addStretch();
  buttons->addWidget(abcPicBtn1);
  buttons->addWidget(abcPicBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addLayout(buttons);

  // Typing changes the settings; writing the controls does not.
  auto guarded = [this](auto f) {
    return [this, f](auto&&...) {
      if (!filling_) (this->*f)();
    };
  };
  connect(Edit6, &QLineEdit::textEdited, this, guarded(&TModConstr::Edit6Change));
  connect(Edit7, &QLineEdit::textEdited, this, guarded(&TModConstr::Edit7Change));
  connect(Edit3, &QLineEdit::textEdited, this, [this] { Edit3Change(true); });
  connect(Edit5, &QLineEdit::textEdited, this, [this] { Edit5Change(true); });
  // A field left with a value it refuses shows the settings again.
  for (QLineEdit* e : {Edit6, Edit7, Edit5})
    connect(e, &QLineEdit::editingFinished, this, [this, e] {
      if (filling_) return;
      const double value = StrToValue(Std(e->text()));
      // The bounds must match those of the change handlers, which refuse a bad value silently
      // while it is typed. A resistivity of 0, for instance, never reaches State, and leaving the
      // field puts the last accepted value back.
      const double lo = e == Edit6 ? 0.001 : e == Edit5 ? kMinThicknessFactor : 0.0;
      const double hi = e == Edit6   ? 100000.0
                        : e == Edit5 ? kMaxThicknessFactor
                                     : 80.0 * Survey.IPUnitFactor;
      if (value == NoValue || value < lo || value > hi) ShowSettings();
    });
  connect(SpinEdit3, &QSpinBox::valueChanged, this, [this] {
    if (!filling_) SpinEdit3Change(true);
  });
  connect(SpinEdit2, &QSpinBox::valueChanged, this, [this] {
    if (!filling_) SpinEdit2Change(true);
  });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, guarded(&TModConstr::SpinEdit1Change));
  connect(SpinEdit4, &QSpinBox::valueChanged, this, guarded(&TModConstr::SpinEdit4Change));
  connect(Edit1, &QLineEdit::textEdited, this, guarded(&TModConstr::Edit1Change));
  connect(Edit2, &QLineEdit::textEdited, this, guarded(&TModConstr::Edit2Change));
  connect(CheckBox1, &QCheckBox::clicked, this, guarded(&TModConstr::CheckBox1Click));
  connect(CheckBox2, &QCheckBox::clicked, this, guarded(&TModConstr::CheckBox2Click));
  connect(CheckBox3, &QCheckBox::clicked, this, guarded(&TModConstr::CheckBox3Click));
  connect(CheckBox5, &QCheckBox::clicked, this, guarded(&TModConstr::CheckBox5Click));
  connect(SpeedButton1, &QToolButton::clicked, this, guarded(&TModConstr::SpeedButton1Click));
  connect(SpeedButton2, &QToolButton::clicked, this, guarded(&TModConstr::SpeedButton2Click));
  connect(abcPicBtn1, &QPushButton::clicked, this, &TModConstr::abcPicBtn1Click);
  connect(abcPicBtn2, &QPushButton::clicked, this, &QDialog::reject);
  connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) {
    // Page 1 is the preview. It is redrawn on each visit because the settings may have changed on
    // the other page.
    if (page == 1 && Shown()) DrawPreview();
  });
  // The right-button commands.
  for (QWidget* w : {static_cast<QWidget*>(SpinEdit2), static_cast<QWidget*>(CheckBox1),
                     static_cast<QWidget*>(CheckBox5), static_cast<QWidget*>(SpeedButton1)})
    w->installEventFilter(this);
}

bool TModConstr::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    if (watched == SpinEdit2) SpinEdit2RightClick();
    if (watched == CheckBox1) CheckBox1RightClick();
    if (watched == CheckBox5) CheckBox5RightClick();
    if (watched == SpeedButton1) SpeedButton1RightClick();
    // Returning true keeps the right press from the control itself, so it cannot also act as an
    // ordinary click.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// ---- Settings in and out

std::string TModConstr::MeshSettingsText() const {
  // In these two methods qv:: picks the free function, which the member of the same name hides.
  return qv::MeshSettingsText(State);
}

void TModConstr::ApplyMeshSettingsText(const std::string& line) {
  qv::ApplyMeshSettingsText(line, State);
}

void TModConstr::ShowSettings() {
  // The flag is simply cleared at the end, not restored, so this method and the other Show methods
  // that use it must not be called from inside another stretch that relies on filling_.
  filling_ = true;
  Edit6->setText(ValueText(State.StartResistivity, 0));
  // State holds the polarizability without the unit factor; the field shows it multiplied, and
  // Edit7Change divides again. With a factor of 10, a stored 5 is shown as 50.
  Edit7->setText(ValueText(State.StartPolarizability * Survey.IPUnitFactor, 0));
  Edit3->setText(ValueText(State.FirstLayerHeight, 0));
  Edit5->setText(ValueText(State.ThicknessFactor, 1));
  // The clamping affects what is shown; with filling_ set, State keeps its own value.
  SpinEdit3->setValue(std::clamp(State.LayerCount, kMinLayerCount, kMaxLayerCount));
  SpinEdit2->setValue(std::clamp(State.MinCellsBetweenElectrodes, 0, kMaxMinCells));
  SpinEdit1->setValue(std::clamp(State.RegularNodeCount, 3, 50000));
  SpinEdit4->setValue(std::clamp(State.VerticalIntermediateNodes, 0, kMaxVerticalIntermediate));
  CheckBox1->setChecked(State.RegularHorizontal);
  CheckBox2->setChecked(State.RegularByCount);
  CheckBox3->setChecked(State.InElec);
  CheckBox5->setChecked(State.RegularVertical);
  CheckBox4->setChecked(State.FileInUse);
  // An empty text in State leaves the field alone instead of wiping it.
  if (!State.MinimumText.empty()) Edit1->setText(Text(State.MinimumText));
  if (!State.MaximumText.empty()) Edit2->setText(Text(State.MaximumText));
  filling_ = false;
  ShowBottomDepth();
}

void TModConstr::ShowBottomDepth() {
  Edit4->setText(ValueText(
      LayeredBottomDepth(State.LayerCount, State.FirstLayerHeight, State.ThicknessFactor), 0));
  // The horizontal step is refreshed here too, so code that changes XStep has to call this method.
  Label1->setText(State.XStep != NoValue ? "st=" + ValueText(State.XStep, 0) : QString());
}

void TModConstr::ShowNodesNumber(int count) {
  filling_ = true;
  // The field cannot show fewer than 3 nodes, but NodesNumberField keeps the real number: a count
  // of 2 is shown as 3 and stored as 2.
  SpinEdit1->setValue(std::clamp(count, 3, 50000));
  filling_ = false;
  State.NodesNumberField = count;
  // The field's value is the grid's count the next time it is switched on.
  if (count >= kMinRegularNodeCount && count <= kMaxRegularNodeCount)
    State.RegularNodeCount = count;
}

void TModConstr::ShowLayersNumber(int count) {
  filling_ = true;
  SpinEdit3->setValue(std::clamp(count, kMinLayerCount, kMaxLayerCount));
  filling_ = false;
  // The count is read back after clamping. Callers pass the number of nodes less one, so empty
  // ZNodes give -1 and end up as kMinLayerCount.
  State.LayerCount = SpinEdit3->value();
}

void TModConstr::ShowNodeEnds() {
  if (State.XNodes.empty()) return;
  filling_ = true;
  // The texts go into State as well, so a later ShowSettings writes the same ends.
  State.MinimumText = FormatValue(State.XNodes.front(), 1, true);
  State.MaximumText = FormatValue(State.XNodes.back(), 1, true);
  Edit1->setText(Text(State.MinimumText));
  Edit2->setText(Text(State.MaximumText));
  filling_ = false;
}

void TModConstr::ShowHorizontalNodes() {
  if (State.XNodes.empty()) return;
  ShowNodeEnds();
  ShowNodesNumber(static_cast<int>(State.XNodes.size()));
}

void TModConstr::ShowVerticalNodes() {
  if (State.ZNodes.empty()) return;
  // Nodes bound the layers, so there is one layer fewer: 11 nodes make 10 layers.
  const int layers = static_cast<int>(State.ZNodes.size()) - 1;
  // The layered nodes keep their own count and bottom; the borehole nodes show theirs.
  if (!State.InElec) {
    ShowBottomDepth();
    return;
  }
  ShowLayersNumber(layers);
  Edit4->setText(ValueText(State.ZNodes.back(), 1));
}

// ---- Nodes

void TModConstr::BuildHorizontalNodes() {
  HorizontalNodes nodes =
      qv::BuildHorizontalNodes(State, Survey.ElectrodeXPositions, Survey.IncludeExtendedNodes);
  // The nodes and their electrode flags come from one build and are replaced together.
  State.XNodes = std::move(nodes.XNodes);
  State.ElectrodeNodeFlags = std::move(nodes.ElectrodeNodeFlags);
}

std::vector<double> TModConstr::BuriedDepths() const {
  std::vector<double> depths;
  // Electrodes on the surface, remote ones and those without a finite depth do not count as
  // buried. An empty result is what hides "In elec" in FormShow.
  for (const auto& e : Survey.Electrodes)
    if (!e.onSurface && !e.remote && std::isfinite(e.z)) AddUniqueNode(depths, kSameNode, e.z);
  return depths;
}

bool TModConstr::BuildVerticalNodes() {
  // The spin box is the source here, not State, so it must already show the wanted count.
  State.LayerCount = SpinEdit3->value();
  MeshSettingsFileNodes file;
  // While a settings file is in use it is read again on each build. If that fails, a message
  // appears, ZNodes keeps its earlier content and the result is false.
  if (!State.SettingsFileName.empty()) {
    std::string text;
    if (!ReadSmallFile(State.SettingsFileName, text)) {
      platform::ShowMessage("Cannot read the mesh settings file " + State.SettingsFileName + ".",
                            platform::MessageKind::Error);
      return false;
    }
    // Only the node lines count here; the settings line was taken when it was opened.
    MeshConstructorState ignored = State;
    file = ReadMeshSettingsFileText(text, ignored);
  }
  // The build may switch InElec off in State, so the old value is kept to notice it and bring the
  // controls into line.
  const bool wasInElec = State.InElec;
  State.ZNodes = qv::BuildVerticalNodes(State, BuriedDepths(), Survey.IncludeExtendedNodes,
                                        file.Usable ? file.XNodes : std::vector<double>{},
                                        file.Usable ? file.ZNodes : std::vector<double>{});
  if (wasInElec && !State.InElec) {
    // No buried electrode: "In elec" and the vertical regular mesh go off.
    filling_ = true;
    CheckBox3->setChecked(false);
    CheckBox5->setChecked(false);
    filling_ = false;
    CheckBox5->setEnabled(false);
    SetVerticalControls();
  }
  return true;
}

void TModConstr::SetVerticalControls() {
  // The check box decides, not State, so it has to be set before this is called.
  const bool inElec = CheckBox3->isChecked();
  CheckBox5->setEnabled(inElec);
  Edit5->setVisible(!inElec);
  SpinEdit4->setVisible(inElec);
  Label5->setText(inElec ? " Intermediate nodes" : " Incremental factor");
}

// ---- Handlers

void TModConstr::Edit6Change() {
  // Runs on each keystroke: typing 250 stores 2, 25 and then 250. A text that is no number or lies
  // outside the bounds leaves the stored value as it was.
  const double v = StrToValue(Std(Edit6->text()));
  if (v != NoValue && v >= 0.001 && v <= 100000.0) State.StartResistivity = v;
}

void TModConstr::Edit7Change() {
  const double v = StrToValue(Std(Edit7->text()));
  // The limit is given in the units shown. With a factor of 10 the field accepts up to 800, and 50
  // is stored as 5.
  if (v != NoValue && v >= 0.0 && v <= 80.0 * Survey.IPUnitFactor)
    State.StartPolarizability = v / Survey.IPUnitFactor;
}

void TModConstr::Edit3Change(bool byUser) {
  TakeLayerField(*Edit3, kMinFirstLayerHeight, kMaxFirstLayerHeight, State.FirstLayerHeight,
                 byUser);
}

void TModConstr::Edit5Change(bool byUser) {
  TakeLayerField(*Edit5, kMinThicknessFactor, kMaxThicknessFactor, State.ThicknessFactor, byUser);
}

void TModConstr::TakeLayerField(QLineEdit& edit, double lo, double hi, double& field, bool byUser) {
  // Shared by the start height and the factor. An accepted value updates the bottom depth at once,
  // but ZNodes waits for the next build, at the latest the one in FormClose.
  if (filling_) return;
  const double v = StrToValue(Std(edit.text()));
  if (v == NoValue || v < lo || v > hi) return;
  field = v;
  ShowBottomDepth();
  if (byUser) State.VerticalEdited = true;
}

void TModConstr::SpinEdit3Change(bool byUser) {
  State.LayerCount = SpinEdit3->value();
  ShowBottomDepth();
  if (byUser && Shown()) State.VerticalEdited = true;
}

void TModConstr::SpinEdit2Change(bool byUser) {
  State.MinCellsBetweenElectrodes = SpinEdit2->value();
  // Before the window is shown only the setting is stored; FormShow builds the nodes later. The
  // other handlers use the same test.
  if (!Shown()) return;
  BuildHorizontalNodes();
  ShowHorizontalNodes();
  if (byUser) State.HorizontalEdited = true;
}

void TModConstr::SpinEdit2RightClick() {
  // The additional number can be changed only while the regular horizontal mesh is checked.
  if (!CheckBox1->isChecked()) return;
  const auto answer = platform::InputBox("Max additional number", "0..20",
                                         std::to_string(State.MaxAdditionalNumber));
  if (!answer) return;
  bool whole = false;
  // Spaces around the number are accepted, but "3.5" is not whole and brings the message. A whole
  // number outside the limits is dropped without one.
  const int n = Text(*answer).trimmed().toInt(&whole);
  if (!whole) {
    platform::ShowMessage("'" + *answer + "' is not a valid integer value.",
                          platform::MessageKind::Error);
    return;
  }
  if (n < 0 || n > kMaxAdditionalLimit) return;
  State.MaxAdditionalNumber = n;
  if (!Shown()) return;
  BuildHorizontalNodes();
  ShowHorizontalNodes();
  State.HorizontalEdited = true;
}

void TModConstr::SpinEdit1Change() {
  const int n = SpinEdit1->value();
  // The raw number is kept even when it is outside the limits of a regular mesh; in that case the
  // nodes are not rebuilt.
  State.NodesNumberField = n;
  if (n < kMinRegularNodeCount || n > kMaxRegularNodeCount) return;
  State.RegularNodeCount = n;
  if (!Shown()) return;
  BuildHorizontalNodes();
  // Only the ends are written back. ShowHorizontalNodes would also set the count, in the very
  // field the user is typing in.
  ShowNodeEnds();
  State.HorizontalEdited = true;
}

void TModConstr::Edit1Change() {
  TakeRangeEnd(true);
}

void TModConstr::Edit2Change() {
  TakeRangeEnd(false);
}

void TModConstr::TakeRangeEnd(bool first) {
  if (!Shown()) return;
  QLineEdit* edit = first ? Edit1 : Edit2;
  const double other = StrToValue(Std((first ? Edit2 : Edit1)->text()));
  const double v = StrToValue(Std(edit->text()));
  // The minimum not above the maximum, both within the positions a line can have.
  if (v == NoValue || std::abs(v) > kMaxPosition) return;
  // With a maximum of 100, a minimum of 120 is refused and one of 100 is accepted. If the other
  // end is not a number, this test is skipped.
  if (other != NoValue && (first ? v > other : v < other)) return;
  (first ? State.MinimumText : State.MaximumText) = Std(edit->text());
  // The typed end replaces the outermost position in State's own copy, from which the nodes are
  // built; the survey's positions stay as they are.
  if (!State.ElectrodeX.empty()) (first ? State.ElectrodeX.front() : State.ElectrodeX.back()) = v;
  BuildHorizontalNodes();
  // Only the count is shown: ShowNodeEnds would reformat the text under the user's cursor.
  ShowNodesNumber(static_cast<int>(State.XNodes.size()));
  State.HorizontalEdited = true;
}

void TModConstr::CheckBox1Click() {
  State.RegularHorizontal = CheckBox1->isChecked();
  if (!Shown()) return;
  State.HorizontalEdited = true;
  BuildHorizontalNodes();
  ShowHorizontalNodes();
}

void TModConstr::CheckBox1RightClick() {
  // The gaps between neighbouring positions serve for the offered step when none is set: positions
  // 0, 5, 10 and 20 give the gaps 5, 5 and 10.
  std::vector<double> widths;
  for (std::size_t i = 1; i < State.ElectrodeX.size(); ++i)
    widths.push_back(State.ElectrodeX[i] - State.ElectrodeX[i - 1]);
  const double offered =
      State.XStep != NoValue && State.XStep != 0.0 ? State.XStep : MedianValue(widths);
  const auto answer =
      platform::InputBox("X discretization step", "", FormatValue(offered, 2, true));
  if (!answer) return;
  const double v = StrToValue(*answer, kMinXStep, kMaxXStep, true);
  State.XStep = v;  // NoValue (not set) for anything outside the bounds
  BuildHorizontalNodes();
  ShowHorizontalNodes();
  // Called for its second effect, refreshing the "st=" label with the new step.
  ShowBottomDepth();
}

void TModConstr::CheckBox2Click() {
  State.RegularByCount = CheckBox2->isChecked();
  // A mesh by count and one by intermediate nodes exclude each other, so one set of controls is
  // enabled and the other disabled.
  SpinEdit1->setEnabled(State.RegularByCount);
  SpinEdit2->setEnabled(!State.RegularByCount);
  CheckBox1->setEnabled(!State.RegularByCount);
  if (!Shown()) return;
  const auto& active = Survey.ActiveElectrodeXPositions;
  // Switching either way starts again from the active electrodes, which drops a minimum or maximum
  // typed before. With no active electrodes the earlier range stays.
  if (!active.empty()) {
    State.MinimumText = FormatValue(active.front(), 1, true);
    State.MaximumText = FormatValue(active.back(), 1, true);
    State.ElectrodeX = active;
  }
  BuildHorizontalNodes();
  ShowHorizontalNodes();
  State.HorizontalEdited = true;
}

void TModConstr::CheckBox3Click() {
  // State must be set before the build, which reads InElec and may clear it again.
  State.InElec = CheckBox3->isChecked();
  if (Shown()) State.VerticalEdited = true;
  CheckBox5->setEnabled(State.InElec);
  if (!Shown()) return;
  SetVerticalControls();
  if (BuildVerticalNodes()) ShowVerticalNodes();
  // ShowVerticalNodes leaves the count alone when "In elec" is off; this call sets it from the
  // nodes in both cases.
  ShowLayersNumber(static_cast<int>(State.ZNodes.size()) - 1);
}

void TModConstr::CheckBox5Click() {
  State.RegularVertical = CheckBox5->isChecked();
  if (!Shown()) return;
  if (BuildVerticalNodes()) ShowVerticalNodes();
  State.VerticalEdited = true;
}

void TModConstr::CheckBox5RightClick() {
  if (!CheckBox3->isChecked()) return;
  std::vector<double> depths = BuriedDepths();
  // The surface is added as a depth, so a single buried electrode already gives one gap. Sorting
  // then makes the gaps positive: depths 6, 2 and 4 become 0, 2, 4, 6 with three gaps of 2.
  AddUniqueNode(depths, kSameNode, 0.0);
  std::sort(depths.begin(), depths.end());
  std::vector<double> widths;
  for (std::size_t i = 1; i < depths.size(); ++i) widths.push_back(depths[i] - depths[i - 1]);
  const auto answer =
      platform::InputBox("X discretization step", "", FormatValue(MedianValue(widths), 2, true));
  if (!answer) return;
  // As with the horizontal step, an answer outside the bounds leaves the step unset.
  State.ZStep = StrToValue(*answer, kMinZStep, kMaxZStep, true);
  if (BuildVerticalNodes()) ShowVerticalNodes();
}

void TModConstr::SpinEdit4Change() {
  State.VerticalIntermediateNodes = SpinEdit4->value();
  if (!Shown()) return;
  if (BuildVerticalNodes()) ShowVerticalNodes();
  State.VerticalEdited = true;
}

void TModConstr::SpeedButton1Click() {
  std::string name;
  if (!ChooseMeshFile(*this, false, name)) return;
  std::string text;
  if (!ReadSmallFile(name, text)) {
    platform::ShowMessage("Cannot read the mesh settings file " + name + ".",
                          platform::MessageKind::Error);
    return;
  }
  State.SettingsFileName = name;
  State.FileInUse = true;
  // Settings found in the file go straight into State, and ShowSettings below puts them into the
  // controls.
  const MeshSettingsFileNodes file = ReadMeshSettingsFileText(text, State);
  // A file without usable nodes is not kept as the node source, so later builds do not read it
  // again.
  if (!file.Usable) {
    State.SettingsFileName.clear();
    State.FileInUse = false;
  }
  // This fills the controls but builds no nodes; the next preview, save or close does that.
  ShowSettings();
  State.HorizontalEdited = true;
  State.VerticalEdited = true;
}

void TModConstr::SpeedButton1RightClick() {
  // Forgetting the name is what counts: the next build no longer reads the file and uses the
  // settings alone.
  State.SettingsFileName.clear();
  State.FileInUse = false;
  CheckBox4->setChecked(false);
  GroupBox1->setEnabled(true);
}

void TModConstr::SpeedButton2Click() {
  std::string name;
  if (!ChooseMeshFile(*this, true, name)) return;
  // "line1" becomes "line1.txt", while "LINE1.TXT" stays as it is.
  if (!Text(name).endsWith(".txt", Qt::CaseInsensitive)) name += ".txt";
  // Both sets of nodes are rebuilt first, so the file holds nodes that match the settings beside
  // them. If the vertical build fails, nothing is written.
  BuildHorizontalNodes();
  if (!BuildVerticalNodes()) return;
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << MeshSettingsFileText(State, State.XNodes, State.ZNodes);
  // A failed open leaves the stream in a failed state, so this check reports it too.
  if (!out) platform::ShowMessage("Cannot write " + name + ".", platform::MessageKind::Error);
}

void TModConstr::abcPicBtn1Click() {
  // The text must be taken before accept(), which runs FormClose through done() and clears ZStep.
  State.MeshSettingsText = MeshSettingsText();
  accept();
}

void TModConstr::DrawPreview() {
  BuildHorizontalNodes();
  // The result is not needed here: after a failed read the earlier ZNodes are drawn.
  BuildVerticalNodes();
  Series1->Clear();
  Series2->Clear();
  const auto& x = State.XNodes;
  const auto& z = State.ZNodes;
  if (!x.empty() && !z.empty()) {
    // Two opposite corners, invisible because the pointer is off, give the axes the extent of the
    // mesh. For x from 0 to 100 and depths from 0 to 30 they are (0, -30) and (100, 0).
    Series1->AddXY(x.front(), -z.back());
    Series1->AddXY(x.back(), -z.front());
  }
  for (const auto& e : Survey.Electrodes)
    if (!e.remote) Series2->AddXY(e.x, -e.z);
  Chart1->Invalidate();
}

// ---- Showing and closing

void TModConstr::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TModConstr::FormShow() {
  CheckBox6->setVisible(Survey.ScriptMode == 1);
  // A settings file does not carry over from one showing to the next.
  State.SettingsFileName.clear();
  State.FileInUse = false;
  CheckBox4->setChecked(false);
  GroupBox1->setEnabled(true);
  const bool buried = !BuriedDepths().empty();
  CheckBox3->setVisible(buried);
  filling_ = true;
  // "In elec" starts on for a borehole survey with buried electrodes. State and the vertical
  // controls follow the box, and both must be right before the nodes are built.
  CheckBox3->setChecked(buried && Survey.BoreholeSurvey);
  filling_ = false;
  State.InElec = CheckBox3->isChecked();
  SetVerticalControls();
  Label7->setVisible(Survey.HasIP);
  Edit7->setVisible(Survey.HasIP);
  BuildHorizontalNodes();
  ShowHorizontalNodes();
  if (BuildVerticalNodes()) ShowVerticalNodes();
  ShowLayersNumber(static_cast<int>(State.ZNodes.size()) - 1);
  // The window may reopen on the preview page, where no page change would trigger the drawing.
  if (PageControl1->currentIndex() == 1) DrawPreview();
}

void TModConstr::done(int result) {
  // accept() and reject() both come through done(), so the nodes are brought up to date on Cancel
  // as well as on Apply.
  FormClose();
  QDialog::done(result);
}

void TModConstr::FormClose() {
  BuildHorizontalNodes();
  BuildVerticalNodes();
  // The step is cleared after the build, so that the last nodes are still made with it.
  State.ZStep = NoValue;
}

}  // namespace qv
