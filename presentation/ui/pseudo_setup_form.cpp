/*
 * Edits the display settings of one pseudosection at a time: margins, contour count, isolines,
 * labels, value limits and label font. LoadFromSection must come first, since it fills the
 * controls and sets EditedSection, without which the buttons that change the section do nothing.
 * Apply stores the controls, redraws and leaves the dialog open. Font and Settings write to the
 * section directly, without waiting for Apply. Settings also lends the section's levels, colours
 * and palettes to a contour level editor and takes the results back when it closes.
 */
#include "presentation/ui/pseudo_setup_form.h"

#include <algorithm>

#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "numeric/number_text.h"
#include "presentation/ui/contour_level_editor.h"

namespace qv {
namespace {

QSpinBox* Spin(QWidget* parent, int lo, int hi, const QString& hint) {
  auto* spin = new QSpinBox(parent);
  spin->setRange(lo, hi);
  spin->setToolTip(hint);
  return spin;
}

// Limits are shown multiplied by the section's factor: 0.25 with factor 1000 goes to the formatter
// as 250. NoValue is a marker, not a number, so it is passed on unscaled and stays recognisable.
QString LimitText(double value, double factor) {
  return QString::fromStdString(FormatValue(value == NoValue ? NoValue : value * factor, 0, true));
}

// The inverse of LimitText: 250 with factor 1000 gives 0.25. Text that yields NoValue stays
// NoValue, and a zero factor also gives NoValue instead of a division by zero.
double LimitValue(const QLineEdit* edit, double factor) {
  const double v = StrToValue(edit->text().trimmed().toStdString());
  if (v == NoValue || factor == 0) return NoValue;
  return v / factor;
}

}  // namespace

// The controls, groups and layouts end up owned by the dialog through Qt's parent chain, so the
// raw pointers kept here are never deleted by hand.
TPseudosetupForm::TPseudosetupForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Contour-section setup");
  const char* marginHint =
      " margin of image. Change it if some parts of of image doesn't fit in window.";
  PSLeftval = Spin(this, 0, 100, QString("Left") + marginHint);
  PStopval = Spin(this, 0, 100, QString("Top") + marginHint);
  PSRightval = Spin(this, 0, 100, QString("Right") + marginHint);
  PSBottomval = Spin(this, 0, 100, QString("Bottom") + marginHint);
  auto* margins = new QGroupBox("Box margins (pixels)", this);
  auto* marginLayout = new QFormLayout(margins);
  marginLayout->addRow("  Left margin", PSLeftval);
  marginLayout->addRow("  Top margin", PStopval);
  marginLayout->addRow("  Right margin", PSRightval);
  marginLayout->addRow("  Bottom margin", PSBottomval);

  PSLevNum = Spin(this, 2, 100, "Number of contours");
  PSLinesVisible = new QCheckBox("  Isolines", this);
  PSLinesVisible->setToolTip(
      "This turns on or off the contour \r\nlines on a color contour image.");
  CheckBox2 = new QCheckBox("  Labels", this);
  CheckBox2->setToolTip("This turns on or off the labels\r\non  isolines.");
  CheckBox1 = new QCheckBox("Fixed", this);
  CheckBox1->setToolTip("Lock colorscale graphic settings");
  BitBtn1 = new QPushButton("Settings", this);
  BitBtn1->setToolTip("Colorscale settings");
  auto* scale = new QGroupBox("ColorScale ", this);
  auto* scaleLayout = new QFormLayout(scale);
  scaleLayout->addRow("  Num levels", PSLevNum);
  scaleLayout->addRow(PSLinesVisible);
  scaleLayout->addRow(CheckBox2);
  auto* fixedRow = new QHBoxLayout;
  fixedRow->addWidget(CheckBox1);
  fixedRow->addWidget(BitBtn1);
  scaleLayout->addRow(fixedRow);

  PSuseExternal = new QCheckBox(this);
  PSuseExternal->setToolTip("Check it ON if minimum and maximum will be user defined");
  PSExtMin = new QLineEdit(this);
  PSExtMin->setToolTip("Sets minimal isoline value ");
  PSExtMax = new QLineEdit(this);
  PSExtMax->setToolTip("Sets maximal isoline value ");
  auto* limits = new QGroupBox("User data limits", this);
  auto* limitLayout = new QFormLayout(limits);
  limitLayout->addRow(PSuseExternal);
  limitLayout->addRow("  Minimum", PSExtMin);
  limitLayout->addRow("  Maximum", PSExtMax);

  abcPicBtn3 = new QPushButton("Apply", this);
  abcPicBtn4 = new QPushButton("Cancel", this);
  Button1 = new QPushButton("Font", this);
  Button1->setToolTip("Colorscale font settings");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(abcPicBtn3);
  buttons->addWidget(abcPicBtn4);
  buttons->addWidget(Button1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(margins);
  layout->addWidget(scale);
  layout->addWidget(limits);
  layout->addLayout(buttons);

  // The check boxes are connected through clicked, which fires for the user but not for
  // setChecked. Code that sets a box must therefore call its handler itself, as LoadFromSection
  // does.
  connect(abcPicBtn3, &QPushButton::clicked, this, [this] { abcPicBtn3Click(); });
  connect(abcPicBtn4, &QPushButton::clicked, this, [this] { abcPicBtn4Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(PSuseExternal, &QCheckBox::clicked, this, [this] { PSuseExternalClick(); });
  connect(PSLinesVisible, &QCheckBox::clicked, this, [this] { PSLinesVisibleClick(); });
}

TPseudosetupForm::~TPseudosetupForm() = default;

Tcontsetfrm& TPseudosetupForm::LevelEditor() {
  if (Tcontsetfrm* shared = ContourLevelEditorInstance(); shared && shared != ownEditor_.get())
    return *shared;
  if (!ownEditor_) ownEditor_ = std::make_unique<Tcontsetfrm>();
  return *ownEditor_;
}

// Keeps a plain pointer to the section, which stays set after the dialog closes. The section must
// outlive its use here, or EditedSection must be cleared.
void TPseudosetupForm::LoadFromSection(TPseudoSection2d& section) {
  EditedSection = &section;
  PSLeftval->setValue(section.MarginLeft);
  PStopval->setValue(section.MarginTop);
  PSRightval->setValue(section.MarginRight);
  PSBottomval->setValue(section.MarginBottom);
  PSLevNum->setValue(section.LevelCount);
  PSLinesVisible->setChecked(section.IsolinesVisible);
  PSuseExternal->setChecked(section.UserLimits);
  PSExtMin->setText(LimitText(section.UserMin, section.ValueFactor));
  PSExtMax->setText(LimitText(section.UserMax, section.ValueFactor));
  CheckBox1->setChecked(section.FixedLevels);
  // Brings the enabled state of the limit fields into line with the box just set, as setChecked
  // does not trigger the handler.
  PSuseExternalClick();
  CheckBox2->setVisible(!section.LabelsDisabled);
  CheckBox2->setChecked(section.LabelsVisible);
  PSLinesVisibleClick();
}

// Copies every control into the section before rebuilding it, so the rebuild, the colour scale and
// the points all work from the new values. Does nothing without a section.
void TPseudosetupForm::StoreToSection() {
  TPseudoSection2d* s = EditedSection;
  if (!s) return;
  s->MarginLeft = PSLeftval->value();
  s->MarginTop = PStopval->value();
  s->MarginRight = PSRightval->value();
  s->MarginBottom = PSBottomval->value();
  // Must go through ChosenLevelCount, which compares against the section's old count, rather than
  // read the spin box directly.
  s->LevelCount = ChosenLevelCount();
  s->IsolinesVisible = PSLinesVisible->isChecked();
  s->UserLimits = PSuseExternal->isChecked();
  s->UserMin = LimitValue(PSExtMin, s->ValueFactor);
  s->UserMax = LimitValue(PSExtMax, s->ValueFactor);
  s->FixedLevels = CheckBox1->isChecked();
  s->LabelsVisible = CheckBox2->isChecked();
  s->RebuildSection(false);
  s->UpdateColorScaleLimits();
  s->RefreshPoints();
}

// Protects counts the spin box cannot show. A section with 150 levels appears as 100, the top of
// the range; if the box still says 100 the user has not changed it, and 150 is returned. Any other
// number shown is taken as the user's choice.
int TPseudosetupForm::ChosenLevelCount() const {
  const int shown = PSLevNum->value();
  const TPseudoSection2d* s = EditedSection;
  if (s && shown == std::clamp(s->LevelCount, PSLevNum->minimum(), PSLevNum->maximum()))
    return s->LevelCount;
  return shown;
}

void TPseudosetupForm::abcPicBtn3Click() {
  TPseudoSection2d* s = EditedSection;
  if (!s) return;
  StoreToSection();
  // Reading the section back shows the limits as they were stored, so typed text that gave no
  // number is replaced by the text for NoValue.
  LoadFromSection(*s);
  // The colours of the smooth image follow the palette.
  s->FreeTexture();
  if (s->SmoothMode) s->ClearSection();
  s->UpdateColorScaleLimits();
  s->RefreshPoints();
  s->Invalidate();
}

// Closes the dialog without storing the controls. Whatever Apply, Font or Settings already wrote
// stays in the section.
void TPseudosetupForm::abcPicBtn4Click() {
  reject();
}

void TPseudosetupForm::Button1Click() {
  TPseudoSection2d* s = EditedSection;
  if (!s) return;
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, s->LabelFont.ToQFont(), this);
  if (!ok) return;
  s->LabelFont.name = font.family();
  // A font measured in pixels reports a point size of -1; the section then keeps its previous
  // size.
  if (font.pointSize() > 0) s->LabelFont.size = font.pointSize();
  s->LabelFont.bold = font.bold();
  s->LabelFont.italic = font.italic();
  s->LabelFont.underline = font.underline();
  s->LabelFont.strikeOut = font.strikeOut();
  s->Invalidate();
}

void TPseudosetupForm::PSuseExternalClick() {
  PSExtMin->setEnabled(PSuseExternal->isChecked());
  PSExtMax->setEnabled(PSuseExternal->isChecked());
}

// Labels sit on the isolines, so their box is usable only while isolines are on. Its check mark is
// kept while it is disabled.
void TPseudosetupForm::PSLinesVisibleClick() {
  CheckBox2->setEnabled(PSLinesVisible->isChecked());
}

void TPseudosetupForm::BitBtn1Click() {
  TPseudoSection2d* s = EditedSection;
  if (!s) return;
  // A count changed in the form but not yet applied goes into the section first, so that the
  // editor opens with the number of levels the user sees.
  if (ChosenLevelCount() != s->Levels.Length()) {
    s->LevelCount = ChosenLevelCount();
    s->UpdateColorScaleLimits();
  }
  s->UserLimits = true;
  // The box is set together with the section's flag because StoreToSection copies the box back,
  // and a box left unchecked would drop the flag at the next Apply.
  CheckBox1->setChecked(true);
  s->FixedLevels = true;

  Tcontsetfrm& editor = LevelEditor();
  editor.ValueFactor = s->ValueFactor;
  editor.Levels = s->Levels.Clone();
  editor.IntervalColors = s->IntervalColors.Clone();
  editor.IsolineColors = s->IsolineColors.Clone();
  if (s->LevelVisible.Length() != s->Levels.Length()) {
    // Flags that do not match the levels: every isoline shown, here and in the section.
    s->LevelVisible = arofboolM(s->Levels.Length(), true);
  }
  editor.LevelVisible = s->LevelVisible.Clone();
  editor.LevelCount = s->LevelCount;
  // The palettes are passed by address, unlike the cloned arrays, so the editor reaches the
  // section's own palettes while it runs.
  editor.IsolinePalette = &s->IsolinePalette;
  editor.ImagePalette = &s->ImagePalette;
  // Vertex 0 is left out, and the smaller of the two counts guards the array's end. With 10 points
  // but 8 vertices there are 7 values, from vertices 1 to 7; an empty section gives 0, not -1.
  const int points = std::max(0, std::min(s->PointCount, s->Vertices.Length()) - 1);
  editor.HistogramValues = arofdoubleM(points);
  for (int i = 0; i < points; ++i) editor.HistogramValues[i] = s->Vertices[i + 1].Value;
  editor.HistogramLog = s->LogScale;
  editor.Changed = false;
  editor.FillGrid();

  RunLevelEditor(editor);

  if (!EditedSection) return;  // the section went while the editor was open
  if (editor.Changed && !editor.Levels.IsEmpty()) {
    PSuseExternal->setChecked(true);
    PSuseExternalClick();
    // The outermost levels become the limits in the form, scaled for display: levels from 0.01 to
    // 0.5 with factor 1000 give 10 and 500. They reach the section's UserMin and UserMax at the
    // next Apply.
    PSExtMin->setText(LimitText(editor.Levels[0], s->ValueFactor));
    PSExtMax->setText(LimitText(editor.Levels[editor.Levels.High()], s->ValueFactor));
  }
  s->Levels = editor.Levels.Clone();
  // The count is taken from the array so the two cannot disagree. With 120 levels the spin box
  // stops at 100, and ChosenLevelCount still returns 120.
  s->LevelCount = s->Levels.Length();
  PSLevNum->setValue(s->LevelCount);
  s->IntervalColors = editor.IntervalColors.Clone();
  s->IsolineColors = editor.IsolineColors.Clone();
  s->LevelVisible = editor.LevelVisible.Clone();
  // The editor may be shared and outlive the section, so it must not keep pointers into it.
  editor.IsolinePalette = editor.ImagePalette = nullptr;
}

void TPseudosetupForm::RunLevelEditor(Tcontsetfrm& editor) {
  editor.exec();
}

}  // namespace qv
