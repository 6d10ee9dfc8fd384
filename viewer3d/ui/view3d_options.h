#pragma once

#include <QDialog>

#include "platform/chart3d_view.h"

class QCheckBox;
class QLineEdit;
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

// An axis of the 3D view: its range and, for the Z axis, whether it is logarithmic. OK
// keeps a range only when the minimum lies below the maximum (and above 0 on a
// logarithmic axis); otherwise the range stays as it was.
class TAxis3DEditor : public QDialog {
  Q_OBJECT

 public:
  // `logarithmic` none: the axis has no such choice.
  TAxis3DEditor(const QString& caption, double& min, double& max, bool* logarithmic,
                QWidget* parent = nullptr);

  QLineEdit* MinEdit = nullptr;
  QLineEdit* MaxEdit = nullptr;
  QCheckBox* LogBox = nullptr;

  void accept() override;

 private:
  double& min_;
  double& max_;
  bool* log_;
};

}  // namespace qv
