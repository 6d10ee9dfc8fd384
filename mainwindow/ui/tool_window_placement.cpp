#include "mainwindow/ui/tool_window_placement.h"

#include <QMainWindow>
#include <QWidget>
#include <algorithm>

namespace qv {

void PlaceBelowMenus(QWidget& window, const QMainWindow& owner) {
  if (window.isVisible()) return;
  const QWidget* area = owner.centralWidget();
  if (!area) return;
  // The working area on the screen: below the menu bar and the tool bars.
  const QRect work(area->mapToGlobal(QPoint(0, 0)), area->size());
  // move() places the frame; its height is known only as far as the window manager
  // has told it before the first show.
  const int frameHeight = std::max(window.frameGeometry().height(), window.height());
  window.move(work.left(), std::max(work.top(), work.bottom() + 1 - frameHeight));
}

}  // namespace qv
