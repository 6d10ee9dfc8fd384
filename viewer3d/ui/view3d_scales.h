#pragma once

#include <QWidget>

class QLineEdit;
class QSlider;
class QToolButton;

namespace qv {

class TView3DPage;

// The X:Y:Z scale controls above the 3D view: the button that switches individual scales
// on, three track bars (position 0 gives 0.1, 50 gives 1, 100 gives 10) and the "x:y:z"
// box, shown only while individual scales are on.
class TView3DScales : public QWidget {
  Q_OBJECT

 public:
  explicit TView3DScales(TView3DPage& page, QWidget* parent = nullptr);

  void TrackBarChange(int axis, int position);  // axis 0 X, 1 Y, 2 Z
  void Edit2Change(const QString& text);
  void SpeedButton10Click(bool on);

  QToolButton* SpeedButton10 = nullptr;
  QSlider* TrackBars[3] = {nullptr, nullptr, nullptr};
  QLineEdit* Edit2 = nullptr;

 private:
  TView3DPage& page_;
};

}  // namespace qv
