/*
 * Paints the splash picture in memory, shows it at once and leaves a timer to close it. Closing
 * also deletes the window, so the returned pointer must not be used after that.
 */
#include "mainwindow/ui/splash_window.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace qv {

QSplashScreen* ShowSplashWindow(int milliseconds) {
  QPixmap picture(420, 220);
  picture.fill(QColor(32, 64, 112));
  {
    // The block ends the painter before the pixmap is passed on.
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(28);
    title.setBold(true);
    painter.setFont(title);
    // The title is centred at height 90 (0 to 180), the line below at 160 (100 to 220).
    painter.drawText(picture.rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, "Quarvelin");
    QFont line = painter.font();
    line.setPointSize(10);
    line.setBold(false);
    painter.setFont(line);
    painter.drawText(picture.rect().adjusted(0, 100, 0, 0), Qt::AlignCenter,
                     "2D resistivity and IP interpretation");
  }
  auto* splash = new QSplashScreen(picture, Qt::WindowStaysOnTopHint);
  splash->setObjectName("SplashWindow");
  splash->setAttribute(Qt::WA_DeleteOnClose);
  splash->show();
  QTimer::singleShot(milliseconds, splash, &QWidget::close);
  return splash;
}

}  // namespace qv
