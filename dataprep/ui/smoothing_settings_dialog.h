#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSlider>
#include <functional>

// "Smoothing settings" of the two-dimensional smoothing: the smoothness on a track bar,
// whether the inversion weights are used, "Preview" (as often as wanted) and "Apply".
// The window keeps one dialog, so the track-bar position and the tick survive.
namespace qv {

class Tsmset : public QDialog {
  Q_OBJECT

 public:
  explicit Tsmset(QWidget* parent = nullptr);

  QSlider* TrackBar1;              // "   Smoothness", 0 .. 20
  QCheckBox* CheckBox1;            // "Weights from inversion"
  QPushButton* abcToolbarButton1;  // "Preview"
  QPushButton* abcToolbarButton2;  // "Apply"

  // Asked by "Preview" with the tick and the smoothness of the track bar.
  std::function<void(bool useInversionWeights, double smoothness)> OnPreview;
  void PreviewClick();
};

}  // namespace qv
