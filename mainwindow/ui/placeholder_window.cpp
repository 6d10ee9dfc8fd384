/*
 * Fills a small dialog from one window table entry: the caption becomes the title, and a wrapped
 * sentence names what the window will hold.
 */
#include "mainwindow/ui/placeholder_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace qv {

PlaceholderWindow::PlaceholderWindow(const WindowTableEntry& entry, QWidget* parent)
    : QDialog(parent) {
  setObjectName(entry.className);
  setWindowTitle(entry.caption);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(QString("This window will hold %1.\nIt is not part of the program yet.")
                              .arg(QString::fromUtf8(entry.holds)),
                          this);
  text->setObjectName("PlaceholderText");
  text->setWordWrap(true);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Qt gives the standard Close button the reject role, so its click arrives as rejected().
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  setMinimumWidth(360);
}

}  // namespace qv
