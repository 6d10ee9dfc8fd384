/*
 * Puts a layered model under a dialog of edits, counters and a table. An operation on the form
 * normally runs in three steps: the controls are copied into Model, Model does the work, and the
 * result is copied back into the controls. Copying back would itself look like user edits, so
 * signals are blocked and filling_ is set meanwhile. Build and an accepted cell edit also tell the
 * owner through OnModelReplaced, after the controls are up to date. Forward calculation, inversion
 * and the exports work on Model directly, without reading the controls first.
 */
#include "layered/ui/layered_settings_window.h"

#include "layered/layered_exports.h"
#include "numeric/number_text.h"
#include "platform/chart/chart.h"
#include "platform/messages.h"
#include "presentation/ui/axis_reading.h"
#include "presentation/ui/cad_output_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

QSpinBox* Spin(int min, int max, int value) {
  auto* s = new QSpinBox;
  // The range comes first because setValue clamps to it, and a new spin box stops at 99.
  s->setRange(min, max);
  s->setValue(value);
  return s;
}

const char* kNodesHint =
    "The number of nodes (horizontal) in which may changed parameter. \r\nIf you use a single "
    "node - the parameter in the layer is constant. \r\nIf two - vary linearly from the left "
    "edge to the right.";

}  // namespace

Tkmpvset::Tkmpvset(QWidget* parent) : QDialog(parent) {
  setObjectName("kmpvset");
  setWindowTitle("Settings");
  auto* tabs = new QTabWidget(this);
  auto* page = new QWidget;
  tabs->addTab(page, "Start model");
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(tabs);

  SpeedButton1 = new QToolButton;
  SpeedButton1->setText("Build");
  SpeedButton1->setToolTip("Create new start model");
  Edit1 = new QLineEdit("2");
  Edit1->setToolTip("Set the initial thickness of the first layer.");
  Edit2 = new QLineEdit("2.5");
  Edit2->setToolTip("Set the increment ratio of thickness of the next layer (1-5).");
  Edit3 = new QLineEdit("100");
  Edit3->setToolTip("The initial value of parameter in the first layer.");
  SpinEdit1 = Spin(2, 10, 3);
  SpinEdit1->setToolTip("Set the number of layers in the model.");
  SpinEdit3 = Spin(4, 100, 10);
  SpinEdit3->setToolTip("The number of nodes of every boundary (10-30 advised).");
  SpinEdit6 = Spin(1, 100, 5);
  SpinEdit6->setToolTip(kNodesHint);
  SpinEdit4 = Spin(1, 20, 3);
  SpinEdit4->setToolTip(kNodesHint);
  ComboBox1 = new QComboBox;
  ComboBox1->addItems({"Resistivity", "Polarizability", "Velocity", "Gravity", "Magnetic"});
  CheckBox1 = new QCheckBox("for Z");

  AdvStringGrid1 = new QTableWidget(4, 7);
  AdvStringGrid1->setHorizontalHeaderLabels({"N", "par", "Pmin", "Pmax", "H", "Hmin", "Hmax"});
  AdvStringGrid1->verticalHeader()->hide();
  const int widths[] = {40, 64, 51, 51, 58, 44, 47};
  for (int c = 0; c < 7; ++c) AdvStringGrid1->setColumnWidth(c, widths[c]);
  AdvStringGrid1->setToolTip(
      "Here you can set boundary position(Z), layers parameters(par) and\r\nparameter limites "
      "limits(Pmin, Pmax) for each layer.");

  auto* form = new QFormLayout;
  form->addRow(SpeedButton1);
  form->addRow("  Start thickness", Edit1);
  form->addRow("  Layers number", SpinEdit1);
  form->addRow("  Thickness factor", Edit2);
  form->addRow("  Par value", Edit3);
  form->addRow("  Geometry nodes", SpinEdit3);
  form->addRow("  Par nodes 1 layer", SpinEdit6);
  form->addRow("  Par nodes 2-n layers", SpinEdit4);
  form->addRow(ComboBox1);
  form->addRow(CheckBox1);
  auto* row = new QHBoxLayout(page);
  // The form's controls were created without a parent. Adding the form to the layout of page gives
  // them one, and with it an owner.
  row->addLayout(form);
  row->addWidget(AdvStringGrid1, 1);
  resize(720, 360);

  // Connected only after the controls have their first contents: filling the combo box already
  // changes its index from -1 to 0, which would run ComboBox1Change on a model that has not been
  // set up.
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(AdvStringGrid1, &QTableWidget::cellChanged, this,
          [this](int r, int c) { AdvStringGrid1CellValidate(r, c); });
}

// Without grid, Model.Cells keeps the table as it was last stored, which the cell validation
// relies on to undo an edit.
void Tkmpvset::ControlsToModel(bool grid) {
  LayeredModelForm& m = Model;
  m.Edit1 = Edit1->text().toStdString();
  m.Edit2 = Edit2->text().toStdString();
  m.Edit3 = Edit3->text().toStdString();
  m.SpinEdit1 = SpinEdit1->value();
  m.SpinEdit3 = SpinEdit3->value();
  m.SpinEdit6 = SpinEdit6->value();
  m.SpinEdit4 = SpinEdit4->value();
  m.ComboIndex = ComboBox1->currentIndex();
  m.ForZ = CheckBox1->isChecked();
  if (!grid) return;
  // The grid rows are the model's: row 0 of the model's table is the header.
  m.Cells.assign(AdvStringGrid1->rowCount() + 1, std::vector<std::string>(7));
  for (int c = 0; c < 7; ++c) m.Cells[0][c] = m.Headers[c];
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r)
    for (int c = 0; c < 7; ++c) {
      // A cell that was never set has no item and is stored as empty text, as are all cells of the
      // table straight after construction.
      const QTableWidgetItem* item = AdvStringGrid1->item(r, c);
      m.Cells[r + 1][c] = item ? item->text().toStdString() : std::string();
    }
}

void Tkmpvset::ModelToControls() {
  filling_ = true;
  const LayeredModelForm& m = Model;
  // Setting the combo index or a table item emits the signals that lead to ComboBox1Change and the
  // cell validation, which would end up here again. The blockers silence only these widgets, so
  // the table's view still follows its data.
  const QSignalBlocker b1(ComboBox1), b2(CheckBox1), b3(AdvStringGrid1);
  Edit1->setText(QString::fromStdString(m.Edit1));
  Edit2->setText(QString::fromStdString(m.Edit2));
  Edit3->setText(QString::fromStdString(m.Edit3));
  SpinEdit1->setValue(m.SpinEdit1);
  SpinEdit3->setValue(m.SpinEdit3);
  SpinEdit6->setValue(m.SpinEdit6);
  SpinEdit4->setValue(m.SpinEdit4);
  ComboBox1->setCurrentIndex(m.ComboIndex);
  CheckBox1->setChecked(m.ForZ);
  QStringList headers;
  for (const std::string& h : m.Headers) headers << QString::fromStdString(h);
  AdvStringGrid1->setHorizontalHeaderLabels(headers);
  // Row 0 of Cells is the header, so four stored rows give three grid rows; an empty table would
  // otherwise give -1.
  const int rows = m.Cells.empty() ? 0 : static_cast<int>(m.Cells.size()) - 1;
  AdvStringGrid1->setRowCount(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 7; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(m.Cells[r + 1][c]));
      if (c == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      // The table owns the item and deletes the one it replaces. Item pointers taken before a call
      // of ModelToControls must not be used after it.
      AdvStringGrid1->setItem(r, c, item);
    }
  filling_ = false;
}

void Tkmpvset::ApplyLayerMode() {
  ControlsToModel();
  Model.ApplyLayerMode();
  ModelToControls();
}

void Tkmpvset::BuildLayers() {
  ControlsToModel();
  Model.BuildLayers();
  ModelToControls();
}

void Tkmpvset::FillLayerGrid(int kind) {
  ControlsToModel();
  // Has to come after ControlsToModel, which stores the index the combo box still shows; copying
  // back then moves the combo box to kind.
  Model.ComboIndex = kind;
  Model.FillLayerGrid(kind);
  ModelToControls();
}

void Tkmpvset::NewLayeredModel(int kind) {
  ControlsToModel();
  Model.NewLayeredModel(kind);
  ModelToControls();
}

bool Tkmpvset::CalcLayeredForward(const LayeredMethods& flags, bool rebuild) {
  return Inversion.CalcLayeredForward(flags, rebuild);
}

bool Tkmpvset::InvertLayered(const LayeredMethods& flags) {
  const bool done = Inversion.InvertLayered(flags);
  // Refilled even when the inversion returns false. A negative GridKind leaves the table
  // untouched.
  if (Model.GridKind >= 0) FillLayerGrid(Model.GridKind);
  return done;
}

void (*Tkmpvset::ShowScalesDialog)(QDialog& dialog) = [](QDialog& dialog) { dialog.exec(); };

bool Tkmpvset::ExportLayeredModelGrid(const std::string& fileName) {
  // The qualification is needed: inside the class the plain name finds this member and not the
  // free function.
  return qv::ExportLayeredModelGrid(Model, fileName);
}

bool Tkmpvset::ExportLayerBoundaries(const std::string& fileName) {
  return qv::ExportLayerBoundaries(Model, fileName);
}

LayersDxfAxes Tkmpvset::DxfAxesOf(platform::Chart& section, bool drawLabels) const {
  LayersDxfAxes axes;
  const auto read = [&](int kind, std::vector<double>& values) {
    axparams params;
    params.kind = kind;
    params.chart = &section;
    Getaxparams(params);
    for (const std::string& text : params.labels) {
      // Labels that do not read as numbers come back as NoValue and are left out, so the lists may
      // be shorter than the labels on the chart.
      const double v = StrToValue(text);
      if (v != NoValue) values.push_back(v);
    }
    return params;
  };
  axes.XAxisZ = read(0, axes.XLabels).zStart;
  axes.ZAxisX = read(1, axes.ZLabels).xStart;
  // Minimum and Maximum are ordered here, so an axis that runs the other way gives the same
  // limits.
  axes.LeftMinimum = std::min(section.LeftAxis().Minimum(), section.LeftAxis().Maximum());
  axes.LeftMaximum = std::max(section.LeftAxis().Minimum(), section.LeftAxis().Maximum());
  axes.DrawLabels = drawLabels;
  axes.Kind = Model.ComboIndex;
  return axes;
}

bool Tkmpvset::ExportLayersDXF(const std::string& fileName, platform::Chart& section,
                               bool drawLabels) {
  // One dialog, kept with its answers for the next export.
  auto* dialog = findChild<Tcadoutp*>();
  // As a child of the window the dialog is found again by findChild at the next export and is
  // deleted with the window.
  if (!dialog) dialog = new Tcadoutp(this);
  // The reused dialog still holds the Accepted of an earlier export. The outcome is read from
  // result() because ShowScalesDialog returns nothing, so a function that closes nothing counts as
  // a cancel.
  dialog->setResult(QDialog::Rejected);
  ShowScalesDialog(*dialog);
  if (dialog->result() != QDialog::Accepted) return false;  // cancelled: no file
  const std::optional<DxfScales> scales =
      DxfScalesOf(dialog->Edit1->text().toStdString(), dialog->Edit2->text().toStdString(),
                  dialog->Edit3->text().toStdString());
  if (!scales) {
    platform::ShowMessage(
        "The output scales must be positive numbers; " + fileName + " was not written.",
        platform::MessageKind::Warning);
    return false;
  }
  const LayersDxfAxes axes = DxfAxesOf(section, drawLabels);
  // The half-space closes at the bottom of the section shown.
  const double kept = Model.Context.AxisMaximum;
  // Borrowed for the drawing only and put back before the file is saved, so a failed save leaves
  // the model's own limit in place. A return added in between has to restore it too.
  Model.Context.AxisMaximum = axes.LeftMaximum;
  const platform::dxf::Drawing drawing = LayersDxfDrawing(Model, axes, *scales);
  Model.Context.AxisMaximum = kept;
  return platform::dxf::SaveDrawing(fileName, drawing);
}

void Tkmpvset::SpeedButton1Click() {
  ControlsToModel();
  const bool replaced = Model.SpeedButton1Click();
  ModelToControls();
  if (replaced && OnModelReplaced) OnModelReplaced();
}

void Tkmpvset::ComboBox1Change() {
  ControlsToModel();
  // The model may refuse the chosen kind and set another index; ModelToControls then shows that
  // one without raising the change signal again.
  Model.ComboBox1Change(isVisible());
  ModelToControls();
}

void Tkmpvset::CheckBox1Click() {
  ControlsToModel();
  Model.CheckBox1Click();
  ModelToControls();
}

void Tkmpvset::AdvStringGrid1CellValidate(int row, int column) {
  if (filling_) return;
  const QTableWidgetItem* item = AdvStringGrid1->item(row, column);
  const std::string typed = item ? item->text().toStdString() : std::string();
  // The model's table still holds the text before the edit.
  ControlsToModel(false);
  // The model takes the column first and counts its header as row 0, so grid cell (0, 1) is passed
  // as column 1, row 1.
  const bool accepted = Model.AdvStringGrid1CellValidate(column, row + 1, typed);
  if (!accepted) {
    ModelToControls();  // the cell gets its previous text back
    return;
  }
  const int kind = Model.ComboIndex;
  // Called on Model and not through the window's own FillLayerGrid, which would first copy the raw
  // grid text over the model's table.
  Model.FillLayerGrid(kind);
  ModelToControls();
  if (OnModelReplaced) OnModelReplaced();
}

}  // namespace qv
