#pragma once

#include <QDialog>

#include "platform/chart3d_view.h"

class QSpinBox;

namespace qv {

// "3D options": the view's rotation, elevation, zoom and perspective; OK writes them
// into the view given.
class TView3DOptions : public QDialog {
  Q_OBJECT

 public:
  TView3DOptions(platform::View3D& view, QWidget* parent = nullptr);

  QSpinBox* Rotation = nullptr;
  QSpinBox* Elevation = nullptr;
  QSpinBox* Zoom = nullptr;
  QSpinBox* Perspective = nullptr;

  void accept() override;

 private:
  platform::View3D& view_;
};

}  // namespace qv
