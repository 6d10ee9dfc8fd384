/*
 * Builds a small settings dialog in steps: SettingsWindowLayout comes first, because the layout it
 * returns takes the rows, and AddSettingsButtons last, because rows appear in the order they are
 * added.
 */
#include "mainwindow/ui/settings_window_layout.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>

namespace qv {

QFormLayout* SettingsWindowLayout(QDialog& window, const char* objectName, const char* caption) {
  window.setObjectName(objectName);
  window.setWindowTitle(caption);
  window.setWindowFlag(Qt::Tool);
  return new QFormLayout(&window);
}

void AddSettingsRow(QFormLayout& layout, const char* label, QWidget* field) {
  auto* text = new QLabel(label);
  text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  layout.addRow(text, field);
}

void AddSettingsButtons(QDialog& window, QFormLayout& layout) {
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &window, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
  layout.addRow(buttons);
}

void CentreOnOwner(QWidget& window, const QWidget* owner) {
  if (!owner) return;
  // Before its first show the window has no fitted size, so it is sized to its contents first; the
  // corner of a 200 by 100 window then lands 100 left of and 50 above the owner's centre.
  window.adjustSize();
  const QRect frame = owner->frameGeometry();
  window.move(frame.center() - QPoint(window.width() / 2, window.height() / 2));
}

}  // namespace qv
