/*
 * Builds the pen, pattern and gradient dialogs and runs them modally. The pen and gradient editors
 * hold a reference to the caller's object, which must outlive the dialog; they fill their controls
 * from it and write back in Apply, which the OK button runs before closing. The pattern editor
 * holds no reference: EditBrush and EditPattern read its choice after exec() returns accepted.
 * EditFont uses Qt's own font and colour dialogs instead. List positions serve as enum or pattern
 * numbers, so the order of the name tables matters.
 */
#include "platform/chart/ui/style_editors.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/chart/ui/fill_patterns.h"
#include "platform/ui/color_combo_box.h"

namespace qv::platform {

namespace {

constexpr const char* kPenStyles[] = {"Solid", "Dash", "Dot", "Dash dot", "Dash dot dot", "None"};
constexpr const char* kPenEnds[] = {"Round", "Square", "Flat"};
constexpr const char* kDirections[] = {"Top bottom",       "Bottom top",  "Left right",
                                       "Right left",       "From center", "From top left",
                                       "From bottom left", "Radial"};
constexpr int kLargestPenWidth = 20;
constexpr int kLargestRadialOffset = 1000;
constexpr int kSwatchSize = 32;

// Callers cast the box's index straight to an enum, so the items must stand in enum order. An
// index outside the list shows the nearest end: 9 in a list of 6 selects entry 5.
QComboBox* Choice(const char* const* items, int count, int index) {
  auto* box = new QComboBox;
  for (int i = 0; i < count; ++i) box->addItem(items[i]);
  box->setCurrentIndex(std::clamp(index, 0, count - 1));
  return box;
}

QSpinBox* SpinBox(int low, int high, int value) {
  auto* box = new QSpinBox;
  // The range goes in first, because a new spin box allows only 0 to 99 and would cut a radial
  // offset of 500. A width of 0 in a 1 to 20 box starts at 1.
  box->setRange(low, high);
  box->setValue(std::clamp(value, low, high));
  return box;
}

ColorComboBox* ColorChoice(ChartColor color, ChartColor fallback) {
  auto* box = new ColorComboBox;
  // The box is always given a real colour: kColorDefault and kColorNone are replaced by the
  // fallback, and when the fallback is one of them too, black is shown.
  if (fallback == kColorDefault || fallback == kColorNone) fallback = kBlack;
  box->SetSelectedColor(color == kColorDefault || color == kColorNone ? fallback : color);
  return box;
}

// OK applies and closes, Cancel closes.
void AddButtons(QDialog* dialog, QVBoxLayout* layout, const std::function<void()>& apply) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, apply] {
    // Applying comes before accept(), so the caller's object is already updated when exec()
    // returns. An empty function means that the caller collects the result itself.
    if (apply) apply();
    dialog->accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  layout->addWidget(buttons);
}

}  // namespace

// ---- Pen

PenEditor::PenEditor(ChartPen& pen, ChartColor fallback, QWidget* parent)
    : QDialog(parent), pen_(pen) {
  setWindowTitle("Pen");
  PenColor = ColorChoice(pen.color, fallback);
  Visible = new QCheckBox("Visible");
  Visible->setChecked(pen.visible);
  Style = Choice(kPenStyles, 6, static_cast<int>(pen.style));
  Width = SpinBox(1, kLargestPenWidth, pen.width);
  Ends = Choice(kPenEnds, 3, static_cast<int>(pen.end));
  auto* form = new QFormLayout;
  form->addRow(Visible);
  form->addRow("Color", PenColor);
  form->addRow("Style", Style);
  form->addRow("Width", Width);
  form->addRow("Ends", Ends);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  AddButtons(this, layout, [this] { Apply(); });
}

void PenEditor::Apply() {
  pen_.color = PenColor->SelectedColor();
  pen_.visible = Visible->isChecked();
  pen_.style = static_cast<PenStyle>(Style->currentIndex());
  pen_.width = Width->value();
  pen_.end = static_cast<PenEnd>(Ends->currentIndex());
}

// ---- Brush and patterns

BrushEditor::BrushEditor(int pattern, ChartColor color, bool bitmapPatterns, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle("Pattern");
  PatternTable = new QListWidget;
  PatternTable->setViewMode(QListView::IconMode);
  PatternTable->setIconSize(QSize(kSwatchSize, kSwatchSize));
  PatternTable->setMovement(QListView::Static);
  PatternTable->setResizeMode(QListView::Adjust);
  PatternTable->setMinimumSize(6 * (kSwatchSize + 24), 3 * (kSwatchSize + 28));
  const int count = bitmapPatterns ? PatternCount() : kBrushStyleCount;
  for (int i = 0; i < count; ++i) {
    // Giving the list as parent appends the item, so its row equals the pattern number.
    auto* item = new QListWidgetItem(PatternName(i), PatternTable);
    item->setToolTip(PatternName(i));
  }
  PatternColor = ColorChoice(color, kBlack);
  PatternColor->OnColorChanged = [this](ChartColor) { RefreshSwatches(); };
  // The swatches read Color(), so this has to wait until PatternColor exists, as well as the items
  // that receive the icons.
  RefreshSwatches();
  SetPattern(pattern);
  auto* form = new QFormLayout;
  form->addRow("Pattern color", PatternColor);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PatternTable);
  layout->addLayout(form);
  AddButtons(this, layout, {});
}

int BrushEditor::Pattern() const {
  // With no current row Qt reports -1, which becomes 0, the solid pattern.
  return std::max(0, PatternTable->currentRow());
}

void BrushEditor::SetPattern(int pattern) {
  // A pattern the table does not offer shows the solid one.
  PatternTable->setCurrentRow(pattern >= 0 && pattern < PatternTable->count() ? pattern : 0);
}

ChartColor BrushEditor::Color() const {
  return PatternColor->SelectedColor();
}

void BrushEditor::RefreshSwatches() {
  for (int i = 0; i < PatternTable->count(); ++i) {
    QPixmap swatch(kSwatchSize, kSwatchSize);
    // The clear pattern paints nothing, so the white laid here is what its swatch shows; without
    // it the new pixmap would hold undefined pixels.
    swatch.fill(Qt::white);
    QPainter painter(&swatch);
    FillPattern(painter, QRectF(0, 0, kSwatchSize, kSwatchSize), i, Color());
    painter.setPen(Qt::gray);
    // A one-pixel outline reaches one pixel beyond the given width and height, so 31 keeps it
    // inside the 32-pixel swatch.
    painter.drawRect(0, 0, kSwatchSize - 1, kSwatchSize - 1);
    painter.end();
    PatternTable->item(i)->setIcon(QIcon(swatch));
  }
}

// ---- Gradient

GradientEditor::GradientEditor(ChartGradient& gradient, QWidget* parent)
    : QDialog(parent), gradient_(gradient) {
  setWindowTitle("Gradient");
  Visible = new QCheckBox("Visible");
  Visible->setChecked(gradient.visible);
  Direction = Choice(kDirections, 8, static_cast<int>(gradient.direction));
  StartColor = ColorChoice(gradient.startColor, kWhite);
  MiddleUsed = new QCheckBox("Middle color");
  // The gradient marks an unused middle by its colour: kColorNone there means two colours.
  MiddleUsed->setChecked(gradient.midColor != kColorNone);
  MiddleColor = ColorChoice(gradient.midColor, kWhite);
  MiddleColor->setEnabled(MiddleUsed->isChecked());
  EndColor = ColorChoice(gradient.endColor, kYellow);
  Balance = SpinBox(0, 100, gradient.balance);
  RadialX = SpinBox(-kLargestRadialOffset, kLargestRadialOffset, gradient.radialX);
  RadialY = SpinBox(-kLargestRadialOffset, kLargestRadialOffset, gradient.radialY);
  Preview = new QLabel;
  Preview->setFixedSize(160, 60);
  auto* form = new QFormLayout;
  form->addRow(Visible);
  form->addRow("Direction", Direction);
  form->addRow("Start", StartColor);
  form->addRow(MiddleUsed, MiddleColor);
  form->addRow("End", EndColor);
  form->addRow("Balance, %", Balance);
  form->addRow("Radial x", RadialX);
  form->addRow("Radial y", RadialY);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(Preview);
  AddButtons(this, layout, [this] { Apply(); });

  // Handlers are connected after the controls have their starting values and Preview exists, so
  // filling the dialog sets off no redraw; the first picture comes from the call at the end.
  auto refresh = [this] { RefreshPreview(); };
  connect(MiddleUsed, &QCheckBox::toggled, this, [this](bool on) {
    MiddleColor->setEnabled(on);
    RefreshPreview();
  });
  connect(Direction, &QComboBox::currentIndexChanged, this, refresh);
  connect(Balance, &QSpinBox::valueChanged, this, refresh);
  for (ColorComboBox* box : {StartColor, MiddleColor, EndColor})
    box->OnColorChanged = [this](ChartColor) { RefreshPreview(); };
  RefreshPreview();
}

ChartGradient GradientEditor::Edited() const {
  // Starts from the stored gradient, so a field without a control here keeps its value through
  // Apply.
  ChartGradient g = gradient_;
  g.visible = Visible->isChecked();
  g.direction = static_cast<GradientDirection>(Direction->currentIndex());
  g.startColor = StartColor->SelectedColor();
  // Unticking does not touch MiddleColor, so ticking again brings the same colour back.
  g.midColor = MiddleUsed->isChecked() ? MiddleColor->SelectedColor() : kColorNone;
  g.endColor = EndColor->SelectedColor();
  g.balance = Balance->value();
  g.radialX = RadialX->value();
  g.radialY = RadialY->value();
  return g;
}

void GradientEditor::Apply() {
  gradient_ = Edited();
}

void GradientEditor::RefreshPreview() {
  QPixmap picture(Preview->size());
  QPainter painter(&picture);
  const QRectF rect(QPointF(0, 0), QSizeF(picture.size()));
  // Drawn from the controls and not from gradient_, so the preview shows choices that have not
  // been applied yet.
  painter.fillRect(rect, Edited().ToQBrush(rect));
  painter.end();
  Preview->setPixmap(picture);
}

// ---- Modal runs

bool EditPen(ChartPen& pen, ChartColor fallback, QWidget* parent) {
  PenEditor editor(pen, fallback, parent);
  return editor.exec() == QDialog::Accepted;
}

bool EditBrush(ChartBrush& brush, ChartColor patternColor, QWidget* parent) {
  BrushEditor editor(static_cast<int>(brush.style), patternColor, false, parent);
  if (editor.exec() != QDialog::Accepted) return false;
  brush.style = static_cast<BrushStyle>(std::clamp(editor.Pattern(), 0, kBrushStyleCount - 1));
  brush.color = editor.Color();
  return true;
}

bool EditPattern(int& pattern, ChartColor& color, QWidget* parent) {
  BrushEditor editor(pattern, color, true, parent);
  if (editor.exec() != QDialog::Accepted) return false;
  pattern = StoredPattern(editor.Pattern());
  color = editor.Color();
  return true;
}

bool EditGradient(ChartGradient& gradient, QWidget* parent) {
  GradientEditor editor(gradient, parent);
  return editor.exec() == QDialog::Accepted;
}

bool EditFont(ChartFont& font, QWidget* parent) {
  QFont start(font.name);
  // A negative or zero size is turned into one that Qt accepts, which must be above 0: -12 starts
  // the dialog at 12, and 0 starts it at 1.
  start.setPointSize(std::max(1, std::abs(font.size)));
  start.setBold(font.bold);
  start.setItalic(font.italic);
  start.setUnderline(font.underline);
  start.setStrikeOut(font.strikeOut);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, start, parent, "Font");
  if (!ok) return false;
  font.name = chosen.family();
  // pointSize() is -1 for a font sized in pixels, and the old size then stays. A larger choice is
  // cut to kLargestFontSize.
  if (chosen.pointSize() > 0) font.size = std::min(chosen.pointSize(), kLargestFontSize);
  font.bold = chosen.bold();
  font.italic = chosen.italic();
  font.underline = chosen.underline();
  font.strikeOut = chosen.strikeOut();
  // The font is already written at this point, so cancelling the colour dialog still returns true.
  const QColor colour = QColorDialog::getColor(ToQColor(font.color), parent, "Text color");
  if (colour.isValid()) font.color = RgbColor(colour.red(), colour.green(), colour.blue());
  return true;
}

}  // namespace qv::platform
