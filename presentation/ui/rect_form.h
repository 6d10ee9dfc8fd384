#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <functional>

#include "presentation/background_picture.h"

// "Set rectangle": where a background picture lies, by its left, top, right and bottom
// edges. Top and bottom are typed in the units of the section's depth-axis labels
// (shown = (z + offset) · factor); left and right are model x. Enter applies the
// edits at once through OnEnter, so a picture can be moved while the dialog is open.
namespace qv {

// The depth axis' label transform.
struct DepthLabelTransform {
  double offset = 0.0;
  double factor = 1.0;
  double Shown(double z) const { return (z + offset) * factor; }
  // NoValue stays NoValue; a factor of 0 shows no transform.
  double Depth(double shown) const;
};

class Trectfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Trectfrm(QWidget* parent = nullptr);

  QLineEdit* Edit1;      // "Left"
  QLineEdit* Edit2;      // "Top"
  QLineEdit* Edit3;      // "Right"
  QLineEdit* Edit4;      // "Bottom"
  QCheckBox* CheckBox1;  // "Transparent white"
  QCheckBox* CheckBox2;  // "  Insert topography"
  // Called on Enter in the dialog (the opener's live apply).
  std::function<void()> OnEnter;

  // The edits from a rectangle in model units (0 decimals).
  void ShowRect(const PictureRect& rect, const DepthLabelTransform& depth);
  // The edits read back: a text that is no number becomes NoValue.
  PictureRect ReadRect(const DepthLabelTransform& depth) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace qv
