/*
 * Builds a modal dialog over one LineSeries and copies its settings into controls. The constructor
 * just reads the series; Apply, run by the OK button, is what writes to it, and Cancel bypasses
 * it. The dialog holds a reference to the series, which must therefore outlive it. Combo box
 * indices double as enum values in both directions, so the name tables and the enums have to stay
 * in the same order.
 */
#include "platform/chart/series_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/ui/color_combo_box.h"

namespace qv::platform {

namespace {

// Indexed by PenStyle: the constructor selects an entry with the enum value and Apply casts the
// index back, so the order is part of the meaning.
constexpr const char* kPenStyles[] = {"Solid", "Dash", "Dot", "Dash dot", "Dash dot dot", "None"};
// Follows the values of PointerStyle in the same way: "Diamond" is at index 7, the value of
// PointerStyle::Diamond. A new shape goes at the position of its enum value.
constexpr const char* kPointerShapes[] = {
    "Rectangle", "Circle",  "Triangle",  "Down triangle", "Cross",         "Diagonal cross",
    "Star",      "Diamond", "Small dot", "Nothing",       "Left triangle", "Right triangle"};
constexpr int kLargestPenWidth = 20;
constexpr int kLargestPointerSize = 30;

QSpinBox* SpinBox(int low, int high, int value) {
  auto* box = new QSpinBox;
  box->setRange(low, high);
  box->setValue(std::clamp(value, low, high));
  return box;
}

// The colour a "default" pen or brush stands for on this series.
ChartColor Shown(ChartColor color, ChartColor seriesColor) {
  return color == kColorDefault ? seriesColor : color;
}

}  // namespace

SeriesEditor::SeriesEditor(LineSeries& series, QWidget* parent) : QDialog(parent), series_(series) {
  setWindowTitle("Editing " + (series.Title.isEmpty() ? QString("series") : series.Title));
  // A "default" series colour is shown as black. The pointer's default colours below are resolved
  // against this value too, so that they match the colour shown for the series.
  const ChartColor color = series.Color == kColorDefault ? kBlack : series.Color;

  SeriesColor = new ColorComboBox;
  SeriesColor->SetSelectedColor(color);
  auto* general = new QFormLayout;
  general->addRow("Color", SeriesColor);

  auto* line = new QGroupBox("Line");
  auto* lineForm = new QFormLayout(line);
  LineVisible = new QCheckBox("Visible");
  LineVisible->setChecked(series.LineVisible);
  LineWidth = SpinBox(1, kLargestPenWidth, series.LinePen.width);
  LineStyle = new QComboBox;
  for (const char* style : kPenStyles) LineStyle->addItem(style);
  LineStyle->setCurrentIndex(static_cast<int>(series.LinePen.style));
  lineForm->addRow(LineVisible);
  lineForm->addRow("Width", LineWidth);
  lineForm->addRow("Style", LineStyle);

  auto* pointer = new QGroupBox("Pointer");
  auto* pointerForm = new QFormLayout(pointer);
  PointerVisible = new QCheckBox("Visible");
  PointerVisible->setChecked(series.Pointer.visible);
  PointerShape = new QComboBox;
  for (const char* shape : kPointerShapes) PointerShape->addItem(shape);
  PointerShape->setCurrentIndex(static_cast<int>(series.Pointer.style));
  PointerWidth = SpinBox(1, kLargestPointerSize, series.Pointer.horizSize);
  PointerHeight = SpinBox(1, kLargestPointerSize, series.Pointer.vertSize);
  PointerFill = new ColorComboBox;
  PointerFill->SetSelectedColor(Shown(series.Pointer.brush.color, color));
  PointerBorder = new ColorComboBox;
  PointerBorder->SetSelectedColor(Shown(series.Pointer.pen.color, color));
  pointerForm->addRow(PointerVisible);
  pointerForm->addRow("Style", PointerShape);
  pointerForm->addRow("Width", PointerWidth);
  pointerForm->addRow("Height", PointerHeight);
  pointerForm->addRow("Fill", PointerFill);
  pointerForm->addRow("Border", PointerBorder);

  MarksVisible = new QCheckBox("Point marks");
  MarksVisible->setChecked(series.Marks.visible);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // Apply runs before accept, so the series already has its new settings when exec returns to the
  // caller.
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    Apply();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Installing the layout on the dialog gives the widgets created above their parent. Qt deletes
  // them with the dialog, so the public control pointers are valid just as long as it lives.
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(general);
  layout->addWidget(line);
  layout->addWidget(pointer);
  layout->addWidget(MarksVisible);
  layout->addWidget(buttons);
}

// Sets single fields rather than whole pens and brushes, so that settings without a control, such
// as the line pen's colour or the pointer's transparency, survive. BeginUpdate and EndUpdate must
// stay paired around the writes, so an early return between them is not allowed.
void SeriesEditor::Apply() {
  series_.BeginUpdate();
  series_.Color = SeriesColor->SelectedColor();
  series_.LineVisible = LineVisible->isChecked();
  series_.LinePen.width = LineWidth->value();
  series_.LinePen.style = static_cast<PenStyle>(LineStyle->currentIndex());
  series_.Pointer.visible = PointerVisible->isChecked();
  series_.Pointer.style = static_cast<PointerStyle>(PointerShape->currentIndex());
  series_.Pointer.horizSize = PointerWidth->value();
  series_.Pointer.vertSize = PointerHeight->value();
  series_.Pointer.brush.color = PointerFill->SelectedColor();
  series_.Pointer.pen.color = PointerBorder->SelectedColor();
  series_.Marks.visible = MarksVisible->isChecked();
  series_.EndUpdate();
}

// Blocks in the dialog's own event loop until it is closed; the series has to stay alive for that
// time.
bool EditSeries(LineSeries& series, QWidget* parent) {
  SeriesEditor editor(series, parent);
  return editor.exec() == QDialog::Accepted;
}

}  // namespace qv::platform
