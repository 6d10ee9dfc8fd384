/*
 * Builds the shared setup dialog and moves settings between its controls and one section.
 * LoadFromSection binds the section and fills the controls, and Apply writes them back through
 * StoreToSection. The font button and Default write to the section at once, without waiting for
 * Apply. A caller must load the dialog before showing it, since Section starts as null and the
 * handlers that need it do nothing until then.
 */
#include "sections/ui/model_setup.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

#include "sections/ui/model_section.h"
#include "sections/ui/palette_editor.h"

namespace qv {
namespace {

// Red sits in the lowest byte, then green, then blue: 0x0000FF gives pure red and 0xFF0000 pure
// blue.
QColor ToColor(std::int32_t c) {
  return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

// The inverse of ToColor; alpha is dropped. Red 16, green 32 and blue 48 give 16 + 8192 + 3145728
// = 3153936, which is 0x302010.
std::int32_t FromColor(const QColor& c) {
  return c.red() + 256 * c.green() + 65536 * c.blue();
}

// Becomes null by itself if the dialog is destroyed elsewhere, so a stale pointer is never
// returned or deleted twice.
QPointer<TSetupfrm> theDialog;

// Runs from the destructor of the application object, because a widget must not outlive it, as a
// static object would.
void DeleteDialog() {
  delete theDialog.data();
}

// setValue clamps to the range set here: an alteration of 1500 loaded into a box with maximum 1000
// shows 1000, and Apply stores 1000.
QSpinBox* SpinBox(int maximum, const QString& hint, QWidget* parent) {
  auto* box = new QSpinBox(parent);
  box->setRange(0, maximum);
  box->setToolTip(hint);
  return box;
}

}  // namespace

ColorButton::ColorButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent), text_(text) {
  connect(this, &QPushButton::clicked, this, &ColorButton::PickColor);
  Redraw();
}

// Setting a colour also leaves the alternative state, so ShowAlternative must be called after this
// and not before.
void ColorButton::SetColor(std::int32_t color) {
  color_ = color;
  alternativeShown_ = false;
  Redraw();
}

// Only makes the alternative available; the colour shown now does not change until
// ShowAlternative.
void ColorButton::SetAlternative(std::int32_t color, const QString& caption) {
  alternative_ = color;
  alternativeCaption_ = caption;
  hasAlternative_ = true;
}

// Without an alternative the request has no effect on the colour. Showing it overwrites the
// current colour, and hiding it does not bring the earlier one back.
void ColorButton::ShowAlternative(bool shown) {
  alternativeShown_ = shown && hasAlternative_;
  if (alternativeShown_) color_ = alternative_;
  Redraw();
}

// Must follow every change of the colour or of the alternative state. The caption is built from
// the stored text each time, so the suffix does not pile up: "  Selection" becomes "  Selection
// (Inverted)".
void ColorButton::Redraw() {
  QPixmap swatch(16, 16);
  swatch.fill(ToColor(color_));
  setIcon(QIcon(swatch));
  setText(alternativeShown_
              ? text_ + QStringLiteral(" (") + alternativeCaption_ + QStringLiteral(")")
              : text_);
}

// With an alternative the menu comes first, and the colour dialog opens only for its second item.
void ColorButton::PickColor() {
  if (hasAlternative_) {
    QMenu menu(this);
    QAction* alternative = menu.addAction(alternativeCaption_);
    QAction* other = menu.addAction(QStringLiteral("Other..."));
    QAction* chosen = menu.exec(mapToGlobal(rect().bottomLeft()));
    if (chosen == alternative) {
      ShowAlternative(true);
      return;
    }
    // A dismissed menu returns null, which also differs from the second item, so nothing changes.
    if (chosen != other) return;
  }
  const QColor picked = QColorDialog::getColor(ToColor(color_), this);
  // Cancelling the colour dialog returns an invalid colour, and the old one stays.
  if (picked.isValid()) SetColor(FromColor(picked));
}

// Makes a new dialog if the former one is gone. The clean-up routine is then registered again,
// which does no harm, as deleting a null pointer does nothing.
TSetupfrm& ModelSetupDialog() {
  if (!theDialog) {
    theDialog = new TSetupfrm;
    qAddPostRoutine(DeleteDialog);
  }
  return *theDialog;
}

// Creates the controls and connections only; no values are set until a section is loaded. Layouts
// and parents own the widgets, so nothing is deleted by hand.
TSetupfrm::TSetupfrm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Model setup"));
  auto* tabs = new QTabWidget(this);

  auto* colors = new QWidget(tabs);
  auto* other = new QGroupBox(QStringLiteral(" Other"), colors);
  auto* otherLayout = new QVBoxLayout(other);
  MeshColorButton = new ColorButton(QStringLiteral("  Mesh"), other);
  MeshColorButton->setToolTip(QStringLiteral("Basic mesh color"));
  BorderColorButton = new ColorButton(QStringLiteral("  Body border"), other);
  BorderColorButton->setToolTip(QStringLiteral("Color of borders between contrast cells. "));
  SelectionColorButton = new ColorButton(QStringLiteral("  Selection"), other);
  SelectionColorButton->setToolTip(QStringLiteral("Color of selection pattern."));
  // The white given here is what Color() returns while the inversion is on, next to the separate
  // flag.
  SelectionColorButton->SetAlternative(0xFFFFFF, QStringLiteral("Inverted"));
  FixedColorButton = new ColorButton(QStringLiteral("  Fixed"), other);
  FixedColorButton->setToolTip(QStringLiteral("Color of fixed pattern (if cell locked)."));
  for (QWidget* w : {MeshColorButton, BorderColorButton, SelectionColorButton, FixedColorButton})
    otherLayout->addWidget(w);
  PaletteButton = new QPushButton(QStringLiteral("Palette"), colors);
  PaletteButton->setToolTip(QStringLiteral("Colorscale settings"));
  auto* colorsLayout = new QVBoxLayout(colors);
  colorsLayout->addWidget(other);
  colorsLayout->addWidget(PaletteButton);
  tabs->addTab(colors, QStringLiteral("Colors"));

  auto* options = new QWidget(tabs);
  auto* form = new QFormLayout;
  BorderThresholdEdit = SpinBox(100, QString(), options);
  WandToleranceEdit = SpinBox(100, QString(), options);
  AlterationEdit = SpinBox(1000, QString(), options);
  TransparencyEdit = SpinBox(100, QStringLiteral("Transparency of image in percents"), options);
  form->addRow(QStringLiteral("  Object difference, %"), BorderThresholdEdit);
  form->addRow(QStringLiteral("  Selection admissibility, %"), WandToleranceEdit);
  form->addRow(QStringLiteral("  Parameter alteration, %"), AlterationEdit);
  form->addRow(QStringLiteral("  Transparency"), TransparencyEdit);
  auto* margins = new QGroupBox(QStringLiteral("Box margins (pixels)"), options);
  auto* marginForm = new QFormLayout(margins);
  LeftMarginEdit = SpinBox(1000, QString(), margins);
  TopMarginEdit = SpinBox(1000, QString(), margins);
  RightMarginEdit = SpinBox(1000, QString(), margins);
  BottomMarginEdit = SpinBox(1000, QString(), margins);
  marginForm->addRow(QStringLiteral("  Left margin"), LeftMarginEdit);
  marginForm->addRow(QStringLiteral("  Top margin"), TopMarginEdit);
  marginForm->addRow(QStringLiteral("  Right margin"), RightMarginEdit);
  marginForm->addRow(QStringLiteral("  Bottom margin"), BottomMarginEdit);
  FontButton = new QPushButton(QStringLiteral("Font"), options);
  FontButton->setToolTip(QStringLiteral("Colorscale font settings"));
  auto* optionsLayout = new QVBoxLayout(options);
  optionsLayout->addLayout(form);
  optionsLayout->addWidget(margins);
  optionsLayout->addWidget(FontButton);
  tabs->addTab(options, QStringLiteral("Options"));

  ApplyButton = new QPushButton(QStringLiteral("Apply"), this);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  DefaultButton = new QPushButton(QStringLiteral("Default"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(DefaultButton);
  buttons->addStretch();
  buttons->addWidget(ApplyButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addLayout(buttons);

  // The values are stored before the dialog closes, so the caller finds the section updated when
  // exec() returns.
  connect(ApplyButton, &QPushButton::clicked, this, [this] {
    StoreToSection();
    accept();
  });
  // Drops what the controls hold, but not a font already chosen or a default scale already loaded.
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(DefaultButton, &QPushButton::clicked, this, &TSetupfrm::LoadDefault);
  connect(FontButton, &QPushButton::clicked, this, [this] {
    if (!Section) return;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, Section->ColorBarFont.ToQFont(), this);
    if (!ok) return;
    platform::ChartFont& f = Section->ColorBarFont;
    f.name = font.family();
    // pointSize() is -1 for a font sized in pixels; the former size is kept then.
    if (font.pointSize() > 0) f.size = font.pointSize();
    f.bold = font.bold();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeOut = font.strikeOut();
  });
  connect(PaletteButton, &QPushButton::clicked, this, [this] {
    if (!Section) return;
    auto* editor = new Tgradfrmsetup(this);
    PreparePaletteEditor(*editor, *Section);
    editor->exec();
    editor->PaletteHistogram = arofintM();
    delete editor;
  });
}

// Everything is handed over before ShowPalette draws it. The editor receives a pointer to the
// section's own palette, not a copy, so the section must outlive the editor.
void TSetupfrm::PreparePaletteEditor(Tgradfrmsetup& editor, TTModelSection2d& section) {
  platform::ChartAxis& axis = editor.ValueChart->BottomAxis();
  axis.Logarithmic = section.ScaleMode == 1;
  // An empty or reversed range is not passed on, and the axis keeps the limits it had.
  if (section.ScaleMin < section.ScaleMax) axis.SetMinMax(section.ScaleMin, section.ScaleMax);
  editor.PaletteHistogram = section.ValueHistogram(50);
  editor.EditedPalette = &section.Palette;
  editor.ShowPalette();
}

// The section is kept by pointer and must stay alive while the dialog is in use. Any edits left in
// the controls are replaced.
void TSetupfrm::LoadFromSection(TTModelSection2d& section) {
  Section = &section;
  TransparencyEdit->setValue(section.Transparency);
  const SectionMargins m = section.Margins();
  LeftMarginEdit->setValue(m.Left);
  TopMarginEdit->setValue(m.Top);
  RightMarginEdit->setValue(m.Right);
  BottomMarginEdit->setValue(m.Bottom);
  MeshColorButton->SetColor(section.MeshColor);
  BorderColorButton->SetColor(section.BorderColor);
  SelectionColorButton->SetColor(section.SelectionColor);
  // Comes after SetColor, which would switch the inverted state off again.
  SelectionColorButton->ShowAlternative(section.SelectionInverted);
  FixedColorButton->SetColor(section.FixedColor);
  BorderThresholdEdit->setValue(section.BorderThreshold);
  WandToleranceEdit->setValue(section.WandTolerance);
  AlterationEdit->setValue(section.AlterationPercent);
}

// Writes back each value that LoadFromSection reads, so a new setting needs a line in both.
void TSetupfrm::StoreToSection() {
  if (!Section) return;
  TTModelSection2d& s = *Section;
  s.Transparency = TransparencyEdit->value();
  // The values go by position: left, right, top, bottom, which differs from the order of the
  // controls.
  s.SetMargins({LeftMarginEdit->value(), RightMarginEdit->value(), TopMarginEdit->value(),
                BottomMarginEdit->value()});
  s.MeshColor = MeshColorButton->Color();
  s.BorderColor = BorderColorButton->Color();
  s.SelectionInverted = SelectionColorButton->ShowsAlternative();
  s.SelectionColor = SelectionColorButton->Color();
  s.FixedColor = FixedColorButton->Color();
  s.BorderThreshold = BorderThresholdEdit->value();
  s.WandTolerance = WandToleranceEdit->value();
  s.AlterationPercent = AlterationEdit->value();
  // The table is derived from the palette, so it is renewed before the image is resized.
  s.Palette.ColorTable = s.Palette.BuildColorTable(s.ColorTableHigh);
  s.ResizeImage();
}

// Changes the section itself first and then reloads every control, so edits not yet applied are
// lost.
void TSetupfrm::LoadDefault() {
  if (!Section) return;
  Section->ColorScaleFromString(Section->DefaultScaleLine);
  LoadFromSection(*Section);
}

}  // namespace qv
