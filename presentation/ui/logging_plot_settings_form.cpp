/*
 * Builds a settings dialog for a logging plot and keeps its graph colour as a packed integer with
 * red in the lowest byte. The colour button shows the current colour and opens a picker; the
 * choice goes through SetGraphColor, which stores it and repaints the button together.
 */
#include "presentation/ui/logging_plot_settings_form.h"

#include <QColorDialog>
#include <QFormLayout>

namespace qv {
namespace {

QColor ToQColor(std::int32_t c) {
  // Red comes from the low byte, so 255 is pure red; PickColor packs in the same order.
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

Tcrsett::Tcrsett(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Settings");
  ToLogarithm = new QCheckBox("To logarithm", this);
  ToLogarithm->setToolTip("Convert values to logarithm");
  NormingType = new QComboBox(this);
  NormingType->addItems({"common limits", "common limits/med", "med"});
  NormingType->setCurrentIndex(0);
  NormingType->setToolTip("Type of graphics scaling");
  DataIndex = new QSpinBox(this);
  DataIndex->setRange(0, 1000);
  DataIndex->setToolTip(
      "If several types of logging data plots in project select one  for proper scaling.");
  ColorButton = new QPushButton(this);
  ColorButton->setToolTip("Graphic color");
  TitleEdit = new QLineEdit(this);
  TitleEdit->setToolTip("Graphic caption");
  DepthUnits = new QComboBox(this);
  DepthUnits->addItems({"m", "km", "ft"});
  DepthUnits->setCurrentIndex(0);
  DepthUnits->setToolTip("Choose depth units  which uses in file");
  CloseButton = new QPushButton("Close", this);
  auto* layout = new QFormLayout(this);
  layout->addRow(ToLogarithm);
  layout->addRow("Type of norming", NormingType);
  layout->addRow("Data index", DataIndex);
  layout->addRow("Color", ColorButton);
  layout->addRow("Title", TitleEdit);
  layout->addRow("Depth units", DepthUnits);
  layout->addRow(CloseButton);
  // Needs ColorButton to exist already; it starts both the stored colour and the button at black.
  SetGraphColor(0);
  connect(ColorButton, &QPushButton::clicked, this, [this] { SetGraphColor(PickColor(color_)); });
  connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
}

void Tcrsett::SetGraphColor(std::int32_t color) {
  // Keeps the three colour bytes only, so higher bits of the given value are dropped.
  color_ = color & 0xFFFFFF;
  ColorButton->setStyleSheet("background-color: " + ToQColor(color_).name());
}

std::int32_t Tcrsett::PickColor(std::int32_t current) {
  const QColor chosen = QColorDialog::getColor(ToQColor(current), this);
  // A cancelled picker gives an invalid colour, and the current one is returned unchanged.
  if (!chosen.isValid()) return current;
  // Red 255, green 128 and blue 0 give 255 + 32768 = 33023.
  return chosen.red() + 256 * chosen.green() + 65536 * chosen.blue();
}

}  // namespace qv
