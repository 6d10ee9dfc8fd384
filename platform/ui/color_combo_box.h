#pragma once

#include <QComboBox>
#include <functional>

#include "platform/chart/chart_color.h"

// A colour choice: the sixteen standard colours with their swatches, and "Custom..."
// for any other colour through the colour dialog. The colour is a chart colour
// (R + 256·G + 65536·B).
namespace qv::platform {

class ColorComboBox : public QComboBox {
 public:
  explicit ColorComboBox(QWidget* parent = nullptr);

  ChartColor SelectedColor() const { return color_; }
  // Shows `color` (a colour outside the list gets an entry of its own); OnColorChanged
  // is not called.
  void SetSelectedColor(ChartColor color);
  // Called when the user chose another colour.
  std::function<void(ChartColor)> OnColorChanged;
  // Asks for a custom colour; the colour dialog unless a test replaces it. Gives
  // kColorNone when cancelled.
  std::function<ChartColor(ChartColor current)> PickCustomColor;

 private:
  void Chosen(int index);
  int IndexOfColor(ChartColor color) const;

  ChartColor color_ = kBlack;
  bool setting_ = false;
};

}  // namespace qv::platform
