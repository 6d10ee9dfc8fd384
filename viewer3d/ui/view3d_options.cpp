/*
 * Two dialogs that edit values belonging to their caller. The constructors copy the values into
 * the fields and keep references or a pointer to the originals, so these must outlive the dialog.
 * OK runs the `accept` of the dialog, which writes back before the base class closes it; Cancel
 * goes straight to `reject`, so the originals stay as they were.
 */
#include "viewer3d/ui/view3d_options.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

#include "numeric/number_text.h"

namespace qv {

TView3DOptions::TView3DOptions(platform::View3D& view, QWidget* parent)
    : QDialog(parent), view_(view) {
  setWindowTitle("3D options");
  auto* form = new QFormLayout(this);
  // The range comes before the value because a spin box cuts a value to the range it has at that
  // moment, and a new one ends at 99: a zoom of 150 set first would become 99.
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

TAxis3DEditor::TAxis3DEditor(const QString& caption, double& min, double& max, bool* logarithmic,
                             QWidget* parent)
    : QDialog(parent), min_(min), max_(max), log_(logarithmic) {
  setWindowTitle(caption);
  auto* form = new QFormLayout(this);
  MinEdit = new QLineEdit(QString::fromStdString(ValueToText(min, 6)), this);
  MaxEdit = new QLineEdit(QString::fromStdString(ValueToText(max, 6)), this);
  form->addRow("Minimum", MinEdit);
  form->addRow("Maximum", MaxEdit);
  // Without a flag to edit, `LogBox` stays null, and `accept` then checks the range as for a
  // linear axis.
  if (log_ != nullptr) {
    LogBox = new QCheckBox("Logarithmic", this);
    LogBox->setChecked(*log_);
    form->addRow(LogBox);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The two limits are taken together or not at all: 5 and 5 is refused, as is 0 and 10 with the
// logarithmic box ticked. The dialog closes as accepted in either case.
void TAxis3DEditor::accept() {
  const bool log = LogBox != nullptr ? LogBox->isChecked() : false;
  if (log_ != nullptr) *log_ = log;
  const double lo = StrToValue(MinEdit->text().toStdString());
  const double hi = StrToValue(MaxEdit->text().toStdString());
  if (lo != NoValue && hi != NoValue && lo < hi && (!log || lo > 0.0)) {
    min_ = lo;
    max_ = hi;
  }
  QDialog::accept();
}

}  // namespace qv
