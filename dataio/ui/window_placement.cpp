/*
 * Centres one window over another, sizing it first because the position depends on half its size.
 */
#include "dataio/ui/window_placement.h"

#include <QWidget>

namespace qv {

void PlaceAtCentreOf(QWidget& window, const QWidget& owner) {
  window.adjustSize();
  const QPoint centre = owner.mapToGlobal(owner.rect().center());
  window.move(centre.x() - window.width() / 2, centre.y() - window.height() / 2);
}

}  // namespace qv
