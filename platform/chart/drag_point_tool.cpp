/*
 * Drags one series point vertically: the press stores its index in index_, each move rewrites its
 * y through SetXY, and the release resets index_ to -1.
 */
#include "platform/chart/drag_point_tool.h"

namespace qv::platform {

bool ChartDragPointTool::MousePress(const QMouseEvent& event) {
  index_ = -1;
  if (!Series || event.button() != Qt::LeftButton) return false;
  const SeriesHit hit = Series->HitTest(event.position());
  if (!hit.Hit() || hit.onLine) return false;
  index_ = hit.index;
  return true;
}

bool ChartDragPointTool::MouseMove(const QMouseEvent& event) {
  // Points may be deleted during a drag, so the index is checked again before SetXY's at() could
  // throw.
  if (!Series || index_ < 0 || index_ >= Series->Count()) return false;
  const double y = Series->PixelToY(event.position().y());
  Series->SetXY(index_, Series->X(index_), y);
  if (OnDrag) OnDrag(index_, y);
  return true;
}

bool ChartDragPointTool::MouseRelease(const QMouseEvent&) {
  if (index_ < 0) return false;
  index_ = -1;
  if (OnRelease) OnRelease();
  return true;
}

}  // namespace qv::platform
