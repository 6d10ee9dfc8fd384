/*
 * Shows a blocky or smoothed variant of a model section in a preview section and writes it back
 * only on request. ShowModelSection has to come first: it copies mesh, values and display settings
 * from the source, and the preview and apply steps do nothing while SourceSection is null.
 * RecomputePreview starts from the source values, not from the last preview, so changing a control
 * does not pile one operation on another. The filling_ flag keeps spin box changes made by the
 * code from starting a computation of their own.
 */
#include "modeltools/ui/model_operations_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "modeltools/model_operations.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// Rebuilds each column from a vector of its values instead of assigning the outer array, so
// preview and source do not depend on how the array type shares its storage.
ararofdoubleM DeepCopy(const ararofdoubleM& g) {
  ararofdoubleM c(g.Length());
  for (int i = 0; i < g.Length(); ++i) c[i] = arofdoubleM::FromVector(g[i].ToVector());
  return c;
}

}  // namespace

Tredeskrform::Tredeskrform(QWidget* parent) : QDialog(parent) {
  setObjectName("redeskrform");
  setWindowTitle("Models operations");
  TModelSection2d1 = new TTModelSection2d;
  TModelSection2d1->setObjectName("TModelSection2d1");
  TModelSection2d1->setMinimumSize(600, 300);
  ComboBox1 = new QComboBox;
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->addItems({"Blocks", "Smooth"});
  ComboBox1->setCurrentIndex(1);
  Label1 = new QLabel("Smooth factor");
  SpinEdit1 = new QSpinBox;
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setRange(2, 200);
  SpinEdit1->setValue(20);
  Label2 = new QLabel("End layer");
  SpinEdit2 = new QSpinBox;
  SpinEdit2->setObjectName("SpinEdit2");
  SpinEdit2->setRange(0, 200);
  CheckBox1 = new QCheckBox("PCM filter");
  CheckBox1->setObjectName("CheckBox1");
  SpeedButton1 = new QToolButton;
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText("Apply to model");
  auto* controls = new QGridLayout;
  controls->addWidget(new QLabel("Operation"), 0, 0);
  controls->addWidget(ComboBox1, 0, 1);
  controls->addWidget(Label1, 0, 2);
  controls->addWidget(SpinEdit1, 0, 3);
  controls->addWidget(Label2, 0, 4);
  controls->addWidget(SpinEdit2, 0, 5);
  controls->addWidget(CheckBox1, 0, 6);
  controls->addWidget(SpeedButton1, 0, 7);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(controls);
  layout->addWidget(TModelSection2d1, 1);

  // Connected after the starting values are set, so the constructor itself runs no handler.
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) ComboBox1Change();
  });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) {
    // Values typed above 100 do not recompute (the operation would take too long).
    if (!filling_ && v <= 100) RecomputePreview();
  });
  connect(SpinEdit2, &QSpinBox::valueChanged, this, [this] {
    if (!filling_) RecomputePreview();
  });
  // clicked is emitted for user action and not for setChecked, so filling_ need not be tested
  // here.
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { RecomputePreview(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void Tredeskrform::ShowModelSection(TTModelSection2d& section, bool resistivity) {
  SourceSection = &section;
  Resistivity = resistivity;
  TTModelSection2d& p = *TModelSection2d1;
  // x goes into the real part and z into the imaginary part; if the two arrays differ in length,
  // the surplus of the longer one is dropped.
  arofcomplexM topography(std::min(section.TopoX.Length(), section.TopoZ.Length()));
  for (int i = 0; i < topography.Length(); ++i)
    topography[i] = {section.TopoX[i], section.TopoZ[i]};
  p.ReferenceElevation = section.ReferenceElevation;
  p.XNodeFixed = arofboolM::FromVector(section.XNodeFixed.ToVector());
  p.SetMesh(arofdoubleM::FromVector(section.XNodes.ToVector()),
            arofdoubleM::FromVector(section.ZNodes.ToVector()), topography, section.HalfspaceValue);
  // The test covers the source only; the preview must have a first layer of its own by now, hence
  // after SetMesh.
  if (section.ValueLayers.Length() > 0) p.ValueLayers[0] = DeepCopy(section.ValueLayers[0]);
  p.ModelSectionData::Bounds = section.ModelSectionData::Bounds;
  section.Palette.AssignTo(p.Palette);
  p.ColorTableHigh = section.ColorTableHigh;
  p.ScaleMin = section.ScaleMin;
  p.ScaleMax = section.ScaleMax;
  p.ScaleMode = section.ScaleMode;
  p.SignedLogZone = section.SignedLogZone;
  p.DisplayFactor = section.DisplayFactor;
  p.MeshVisible = section.MeshVisible;
  p.ColorBarVisible = section.ColorBarVisible;
  p.Title = section.Title;
  p.BottomAxis().Title = section.BottomAxis().Title;
  p.LeftAxis().Title = section.LeftAxis().Title;
  p.LeftAxis().LabelOffset = section.LeftAxis().LabelOffset;
  p.LeftAxis().LabelFactor = section.LeftAxis().LabelFactor;
  p.ReadOnly = true;
  p.ZoomEnabled = false;
  // Mouse events pass through to the dialog, so the preview only displays.
  p.setAttribute(Qt::WA_TransparentForMouseEvents);

  // The limits start inverted, so the first usable value replaces both. If there is none,
  // SourceMax stays below SourceMin and RecomputePreview returns early.
  SourceMin = 1e300;
  SourceMax = -1e300;
  if (section.ValueLayers.Length() > 0)
    for (const arofdoubleM& column : section.ValueLayers[0])
      for (const double v : column)
        if (v != NoValue && std::isfinite(v)) {
          SourceMin = std::min(SourceMin, v);
          SourceMax = std::max(SourceMax, v);
        }
  // The smoothing's scale: the section's, signed where a logarithmic scale meets values
  // that are not positive.
  ScaleMode = section.ScaleMode == 0 ? 0 : SourceMin > 0.0 ? 1 : 2;
  RecomputePreview();
}

void Tredeskrform::RecomputePreview() {
  if (!SourceSection || SourceSection->ValueLayers.Length() == 0) return;
  // A constant section (all values 50, say) has no range to work on; the preview then keeps the
  // values copied from the source.
  if (!(SourceMax > SourceMin)) return;
  ModelOperation op;
  op.Blocks = ComboBox1->currentIndex() == 0;
  op.Factor = SpinEdit1->value();
  op.Layer = SpinEdit2->value();
  op.PcmFilter = CheckBox1->isChecked();
  op.Resistivity = Resistivity;
  op.ScaleMode = ScaleMode;
  op.Zone = SourceSection->SignedLogZone;
  ararofdoubleM preview;
  // On failure the preview section keeps what it showed before.
  if (!RecomputeModelPreview(SourceSection->ValueLayers[0], op, preview)) return;
  TModelSection2d1->ValueLayers[0] = preview;
  TModelSection2d1->DrawCells();
  TModelSection2d1->update();
}

// The first computation still uses the layer number of the previous operation; the last one, after
// the layer has its new default, decides what stays on view.
void Tredeskrform::ComboBox1Change() {
  RecomputePreview();
  const bool blocks = ComboBox1->currentIndex() == 0;
  Label1->setText(blocks ? "Contrast factor%" : "Smooth factor");
  Label2->setText(blocks ? "Start layer" : "End layer");
  filling_ = true;
  // Smoothing defaults to the last row, so 11 z nodes give layer 10; blocks start at layer 0.
  SpinEdit2->setValue(blocks ? 0 : std::max(0, TModelSection2d1->ZNodes.Length() - 1));
  filling_ = false;
  RecomputePreview();
}

// Once applied, these values are the source, so the next change of a control works on top of them.
void Tredeskrform::SpeedButton1Click() {
  if (!SourceSection || SourceSection->ValueLayers.Length() == 0) return;
  SourceSection->ValueLayers[0] = DeepCopy(TModelSection2d1->ValueLayers[0]);
  SourceSection->DrawCells();
  SourceSection->update();
}

void Tredeskrform::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // FormShow: the layer field reaches the preview's last row.
  const int rows = std::max(0, TModelSection2d1->ZNodes.Length() - 1);
  // Lowering the maximum can clamp the value and emit valueChanged, as setValue can; the flag
  // covers both, and one computation follows.
  filling_ = true;
  SpinEdit2->setMaximum(std::max(rows, 0));
  SpinEdit2->setValue(rows);
  filling_ = false;
  RecomputePreview();
}

}  // namespace qv
