/*
 * Keeps a drop-down list and one current colour in step. Each entry carries its colour as item
 * data, and a marker value stands on the last entry, which asks for a colour. User choices and
 * calls from code both end in the same setter, but only a user's change is reported.
 */
#include "platform/ui/color_combo_box.h"

#include <QColorDialog>
#include <QPixmap>

namespace qv::platform {

namespace {

struct NamedColor {
  const char* name;
  ChartColor color;
};

constexpr NamedColor kStandardColors[] = {
    {"Black", RgbColor(0, 0, 0)},        {"Maroon", RgbColor(128, 0, 0)},
    {"Green", RgbColor(0, 128, 0)},      {"Olive", RgbColor(128, 128, 0)},
    {"Navy", RgbColor(0, 0, 128)},       {"Purple", RgbColor(128, 0, 128)},
    {"Teal", RgbColor(0, 128, 128)},     {"Gray", RgbColor(128, 128, 128)},
    {"Silver", RgbColor(192, 192, 192)}, {"Red", RgbColor(255, 0, 0)},
    {"Lime", RgbColor(0, 255, 0)},       {"Yellow", RgbColor(255, 255, 0)},
    {"Blue", RgbColor(0, 0, 255)},       {"Fuchsia", RgbColor(255, 0, 255)},
    {"Aqua", RgbColor(0, 255, 255)},     {"White", RgbColor(255, 255, 255)},
};

constexpr int kColorRole = Qt::UserRole + 1;
// No entry's colour can equal this, since colours are masked to 24 bits before they are added.
constexpr int kCustomEntry = -1;

QIcon Swatch(ChartColor color) {
  QPixmap pixmap(14, 14);
  pixmap.fill(ToQColor(color));
  return QIcon(pixmap);
}

}  // namespace

ColorComboBox::ColorComboBox(QWidget* parent) : QComboBox(parent) {
  for (const NamedColor& c : kStandardColors) addItem(Swatch(c.color), c.name, c.color);
  addItem("Custom...", kCustomEntry);
  PickCustomColor = [this](ChartColor current) {
    // The dialog returns an invalid colour when cancelled.
    const QColor picked = QColorDialog::getColor(ToQColor(current), this);
    return picked.isValid() ? FromQColor(picked) : kColorNone;
  };
  // `activated` comes only from the user, so setCurrentIndex in SetSelectedColor does not lead
  // back here.
  connect(this, &QComboBox::activated, this, [this](int index) { Chosen(index); });
  SetSelectedColor(kBlack);
}

int ColorComboBox::IndexOfColor(ChartColor color) const {
  for (int i = 0; i < count(); ++i)
    if (itemData(i).toInt() != kCustomEntry && itemData(i).toInt() == color) return i;
  return -1;
}

void ColorComboBox::SetSelectedColor(ChartColor color) {
  color &= 0xFFFFFF;
  color_ = color;
  int index = IndexOfColor(color);
  if (index < 0) {
    // Other colours go before "Custom...", named by their hexadecimal RGB.
    index = count() - 1;
    // With the 17 first entries the new one takes index 16 and "Custom..." moves to 17. The entry
    // stays, so the same colour is found next time.
    insertItem(index, Swatch(color), QColor(ToQColor(color)).name(), color);
  }
  setCurrentIndex(index);
}

void ColorComboBox::Chosen(int index) {
  ChartColor chosen = itemData(index).toInt();
  if (chosen == kCustomEntry) {
    chosen = PickCustomColor ? PickCustomColor(color_) : kColorNone;
    if (chosen == kColorNone) {
      // The list already shows "Custom...", so the old colour's entry is put back.
      SetSelectedColor(color_);
      return;
    }
  }
  // Compared before SetSelectedColor overwrites `color_`.
  const bool changed = (chosen & 0xFFFFFF) != color_;
  SetSelectedColor(chosen);
  if (changed && OnColorChanged) OnColorChanged(color_);
}

}  // namespace qv::platform
