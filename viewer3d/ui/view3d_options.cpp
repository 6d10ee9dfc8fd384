#include "viewer3d/ui/view3d_options.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace qv {

TView3DOptions::TView3DOptions(platform::View3D& view, QWidget* parent)
    : QDialog(parent), view_(view) {
  setWindowTitle("3D options");
  auto* form = new QFormLayout(this);
  auto spin = [&](const char* caption, int lo, int hi, int value) {
    auto* box = new QSpinBox(this);
    box->setRange(lo, hi);
    box->setValue(value);
    form->addRow(caption, box);
    return box;
  };
  Rotation = spin("Rotation", 0, 359, view.Rotation);
  Elevation = spin("Elevation", -90, 90, view.Elevation);
  Zoom = spin("Zoom %", 1, 2000, view.Zoom);
  Perspective = spin("Perspective", 0, 100, view.Perspective);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TView3DOptions::accept() {
  view_.Rotation = Rotation->value();
  view_.Elevation = Elevation->value();
  view_.Zoom = Zoom->value();
  view_.Perspective = Perspective->value();
  QDialog::accept();
}

}  // namespace qv
