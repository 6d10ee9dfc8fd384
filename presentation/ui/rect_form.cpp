/*
 * Shows a picture rectangle in four text fields and reads it back, with top and bottom passing
 * through the depth axis' label transform in both directions. The caller must give ShowRect and
 * ReadRect the same transform, or the rectangle shifts between them.
 */
#include "presentation/ui/rect_form.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "numeric/number_text.h"

namespace qv {

// Undoes Shown: with offset 2 and factor -1, z = 3 is shown as -5, and -5 / -1 - 2 gives 3 again.
// The factor test also prevents a division by zero.
double DepthLabelTransform::Depth(double shown) const {
  if (shown == NoValue || factor == 0.0) return shown;
  return shown / factor - offset;
}

namespace {
QString Shown(double value) {
  return QString::fromStdString(FormatValue(value, 0, true));
}
double Read(const QLineEdit* edit) {
  return StrToValue(edit->text().toStdString());
}
}  // namespace

Trectfrm::Trectfrm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Set rectangle");
  const auto edit = [this](const char* name) {
    auto* e = new QLineEdit("0", this);
    e->setObjectName(name);
    return e;
  };
  Edit1 = edit("Edit1");
  Edit2 = edit("Edit2");
  Edit3 = edit("Edit3");
  Edit4 = edit("Edit4");
  CheckBox1 = new QCheckBox("Transparent white", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox2 = new QCheckBox("  Insert topography", this);
  CheckBox2->setObjectName("CheckBox2");
  auto* ok = new QPushButton("Ok", this);
  // QDialog makes push buttons auto-default, which would let Enter press Ok; Enter is meant to
  // apply without closing.
  ok->setAutoDefault(false);
  auto* layout = new QFormLayout(this);
  layout->addRow("Left", Edit1);
  layout->addRow("Top", Edit2);
  layout->addRow("Right", Edit3);
  layout->addRow("Bottom", Edit4);
  layout->addRow(CheckBox1);
  layout->addRow(CheckBox2);
  layout->addRow(ok);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void Trectfrm::ShowRect(const PictureRect& rect, const DepthLabelTransform& depth) {
  Edit1->setText(Shown(rect.left));
  Edit2->setText(Shown(depth.Shown(rect.top)));
  Edit3->setText(Shown(rect.right));
  Edit4->setText(Shown(depth.Shown(rect.bottom)));
}

PictureRect Trectfrm::ReadRect(const DepthLabelTransform& depth) const {
  PictureRect r;
  r.left = Read(Edit1);
  r.top = depth.Depth(Read(Edit2));
  r.right = Read(Edit3);
  r.bottom = depth.Depth(Read(Edit4));
  return r;
}

// Enter is not passed on to QDialog, whose handler would look for a default button; other keys,
// such as Escape, keep their usual effect.
void Trectfrm::keyPressEvent(QKeyEvent* event) {
  // Enter applies the edits and keeps the dialog open.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (OnEnter) OnEnter();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace qv
