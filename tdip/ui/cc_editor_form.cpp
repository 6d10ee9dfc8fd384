/*
 * Shows one of four parameter grids at a time on an editable model section and copies the edits
 * back into the owner's Grids. PrepareCCEditor takes over the main section's mesh, ShowCCParam
 * loads a copy of a grid and StoreCCParam writes the section's first value layer back. CCParam
 * names the grid the section holds, so a store must come before it changes. closeEvent, done and
 * the owner can all ask for the final store, and stored_ lets it happen once per opening.
 */
#include "tdip/ui/cc_editor_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "numeric/array_helpers.h"
#include "sections/ui/model_section.h"
#include "tdip/ui/td_form.h"

namespace qv {

namespace {

struct CCDisplay {
  bool logarithmic;
  double scaleMin, scaleMax;
  const char* title;
  const char* legend;
  double editMin, editMax;
};

// Indexed by the parameter number p, so the order must match the combo box items and the grid
// choices in ShowCCParam and StoreCCParam.
constexpr CCDisplay kDisplays[4] = {
    {true, 1.0, 1000.0, "Resistivity cross-section",
     "<font name=symbol>r<font name=arial size=-3>m", 1e-6, 1e9},
    {false, 0.0, 100.0, "Polarizability cross-section",
     "<font name=symbol>h<font name=arial size=-3>m", 0.0, 100.0},
    {true, 0.001, 10.0, "Time constant cross-section",
     "<font name=symbol>t<font name=arial size=-3>m", 0.0001, 1000.0},
    {false, 0.0, 1.0, "C - exponent cross-section", "<font name=arial>C<font name=arial size=-3>m ",
     0.0, 1.0}};

}  // namespace

Tcceditor::Tcceditor(TTDform* owner) : QDialog(owner), owner_(*owner) {
  setObjectName("Tcceditor");
  setWindowTitle("Cole-Cole editor");
  resize(800, 500);
  auto* layout = new QVBoxLayout(this);
  ComboBox1 = new QComboBox(this);
  ComboBox1->addItems({"resistivity", "polarizability", "time constant", "C - exponent"});
  layout->addWidget(ComboBox1);
  TModelSection2d1 = new TTModelSection2d(this);
  layout->addWidget(TModelSection2d1, 1);
  // Connected after addItems, because filling the empty combo box makes item 0 current and would
  // already run ComboBox1Change.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  TModelSection2d1->OnAfterChangingParameter = [this](ModelSectionData&) { ShowCCInfo(); };
}

void Tcceditor::ShowCCInfo() {
  // The section's read-outs in the full-waveform window's status panels 1 and 3.
  owner_.StatusPanels[1]->setText(QString::fromStdString(TModelSection2d1->PositionText));
  owner_.StatusPanels[3]->setText(QString::fromStdString(TModelSection2d1->ValueText));
  QApplication::processEvents();
}

void Tcceditor::PrepareCCEditor() {
  stored_ = false;
  if (!owner_.Host()) return;
  const TTModelSection2d& main = owner_.Host()->ModelSection();
  TTModelSection2d& s = *TModelSection2d1;
  s.TopoDecay = main.TopoDecay;
  s.ReferenceElevation = main.ReferenceElevation;
  arofcomplexM topography;
  for (int i = 0; i < main.TopoX.Length() && i < main.TopoZ.Length(); ++i)
    topography.Append(complex{main.TopoX[i], main.TopoZ[i]});
  s.SetMesh(CopyDoubles(main.XNodes), CopyDoubles(main.ZNodes), topography, 0.0);
  s.LeftAxis().LabelOffset = main.LeftAxis().LabelOffset;
  s.LeftAxis().LabelFactor = main.LeftAxis().LabelFactor;
  if (CCParam == -1) CCParam = 0;
  {
    // On reopening, the section still holds the grid shown last. Without the blocker, a change
    // from index 2 to 0 would run ComboBox1Change with CCParam 0 and store the time constants over
    // ModelRes.
    const QSignalBlocker block(ComboBox1);
    ComboBox1->setCurrentIndex(CCParam);
  }
  ShowCCParam(CCParam);
}

void Tcceditor::ShowCCParam(int p) {
  if (p < 0 || p > 3) return;
  const CCDisplay& d = kDisplays[p];
  TTModelSection2d& s = *TModelSection2d1;
  const ararofdoubleM& grid = p == 0   ? owner_.Grids.ModelRes
                              : p == 1 ? owner_.Grids.ModelCharge
                              : p == 2 ? owner_.Grids.ModelTau
                                       : owner_.Grids.ModelExp;
  // These limits are not the section's own: ModelingModeClick sets them back to 0 and 100 once the
  // editor has closed.
  ParameterLowerLimit = d.editMin;
  ParameterUpperLimit = d.editMax;
  const double start = owner_.TDInvers->StartValues[p];
  // Without a start value the halfspace falls back to 100 for resistivity and to 0 for the other
  // three.
  s.HalfspaceValue = start != NoValue ? start : (p == 0 ? 100.0 : 0.0);
  if (s.ValueLayers.IsEmpty()) s.ValueLayers = arararofdoubleM(1);
  // The section edits a copy, so the owner's grid keeps its old values until StoreCCParam runs.
  s.ValueLayers[0] = CopyDoubleMatrix(grid);
  s.CurrentLayer = 0;
  s.ScaleMode = d.logarithmic ? 1 : 0;
  s.ScaleMin = d.scaleMin;
  s.ScaleMax = d.scaleMax;
  s.Title.text = d.title;
  s.ColorBarTitle = d.legend;
  s.DrawCells();
  s.RepaintImage();
  s.Invalidate();
}

void Tcceditor::StoreCCParam(int p) {
  if (p < 0 || p > 3 || TModelSection2d1->ValueLayers.IsEmpty()) return;
  // The overlays of the editing tools are part of what the user sees.
  if (TModelSection2d1->ValueLayers.Length() > 1) TModelSection2d1->MergeValueLayers();
  ararofdoubleM copy = CopyDoubleMatrix(TModelSection2d1->ValueLayers[0]);
  (p == 0   ? owner_.Grids.ModelRes
   : p == 1 ? owner_.Grids.ModelCharge
   : p == 2 ? owner_.Grids.ModelTau
            : owner_.Grids.ModelExp) = copy;
}

void Tcceditor::ComboBox1Change() {
  // The old grid is stored while CCParam still names it; after the next line the edits would land
  // in the newly chosen grid.
  if (CCParam != -1) StoreCCParam(CCParam);
  CCParam = ComboBox1->currentIndex();
  ShowCCParam(CCParam);
}

void Tcceditor::StoreShown() {
  if (stored_) return;
  stored_ = true;
  if (CCParam != -1) StoreCCParam(CCParam);
}

void Tcceditor::closeEvent(QCloseEvent* event) {
  StoreShown();
  QDialog::closeEvent(event);
}

void Tcceditor::done(int result) {
  StoreShown();
  QDialog::done(result);
}

}  // namespace qv
