/*
 * Asks for a layer's pattern and colour in a dialog built on the stack. The pattern list holds
 * icons painted in the chosen colour, so picking another colour rebuilds the list. The caller's
 * variables are written after OK and stay untouched on Cancel.
 */
#include "modeltools/ui/layer_pattern_picker.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include "modeltools/borehole_columns.h"
#include "modeltools/ui/borehole_chart.h"

namespace qv {

namespace {

QIcon PatternIcon(int pattern, std::int32_t colour) {
  QPixmap pixmap(32, 16);
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.fillRect(pixmap.rect(), LayerBrush(pattern, colour, false));
  p.setPen(Qt::gray);
  // A one pixel outline reaches one pixel beyond the given width and height, so 31 by 15 fills the
  // 32 by 16 icon.
  p.drawRect(0, 0, 31, 15);
  return QIcon(pixmap);
}

void FillPatterns(QComboBox& box, std::int32_t colour) {
  static const char* const styles[] = {
      "Solid", "Clear",         "Horizontal", "Vertical", "Forward diagonal", "Backward diagonal",
      "Cross", "Diagonal cross"};
  // Clearing the box loses the selection, so its index is kept and set again; the rebuilt list has
  // the same order. In an empty box the index is -1 and nothing is selected until the caller does
  // so.
  const int selected = box.currentIndex();
  box.clear();
  // The item data is the pattern number: 0 to 7 for the styles, then 8 upwards, so "Pattern 1"
  // carries 8.
  for (int k = 0; k < 8; ++k) box.addItem(PatternIcon(k, colour), styles[k], k);
  for (int k = 0; k < HatchPatternCount(); ++k)
    box.addItem(PatternIcon(8 + k, colour), QString("Pattern %1").arg(k + 1), 8 + k);
  box.setCurrentIndex(selected);
}

}  // namespace

bool PickLayerPattern(QWidget* parent, std::int32_t& pattern, std::int32_t& colour) {
  QDialog dialog(parent);
  dialog.setWindowTitle("Pattern");
  auto* form = new QFormLayout(&dialog);
  auto* patterns = new QComboBox(&dialog);
  std::int32_t chosenColour = colour;
  FillPatterns(*patterns, chosenColour);
  const int index = patterns->findData(pattern);
  patterns->setCurrentIndex(index < 0 ? 0 : index);
  auto* colourButton = new QPushButton("Colour...", &dialog);
  QObject::connect(colourButton, &QPushButton::clicked, &dialog, [&] {
    const QColor c = QColorDialog::getColor(ToQColor(chosenColour), &dialog);
    if (!c.isValid()) return;
    // Red sits in the lowest byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
    chosenColour = c.red() | (c.green() << 8) | (c.blue() << 16);
    FillPatterns(*patterns, chosenColour);
  });
  form->addRow("Pattern", patterns);
  form->addRow("Colour", colourButton);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return false;
  pattern = patterns->currentData().toInt() & 0x7F;
  colour = chosenColour;
  return true;
}

}  // namespace qv
