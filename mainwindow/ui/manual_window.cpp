/*
 * Shows a local guide file in a modeless browser window, which is brought up only once the file
 * has loaded with some content.
 */
#include "mainwindow/ui/manual_window.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

TManualWindow::TManualWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("ManualWindow");
  setWindowTitle("Manual");
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Browser = new QTextBrowser(this);
  Browser->setObjectName("ManualBrowser");
  Browser->setOpenExternalLinks(true);
  layout->addWidget(Browser);
  resize(800, 700);
}

bool TManualWindow::ShowGuide(const std::string& absolutePath) {
  const QFileInfo guide(QString::fromStdString(absolutePath));
  if (!guide.isReadable()) return false;
  // Set before the source, so that the guide's folder is already known when loading looks up
  // relative names.
  Browser->setSearchPaths({guide.absolutePath()});
  Browser->setSource(QUrl::fromLocalFile(guide.absoluteFilePath()));
  // Returning here leaves the window hidden or shown as it was.
  if (Browser->document()->isEmpty()) return false;
  show();
  raise();
  return true;
}

}  // namespace qv
