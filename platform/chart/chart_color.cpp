/*
 * Converts between chart colours and QColor; partial transparency is lost on the way in, since
 * only alpha 0 becomes "none".
 */
#include "platform/chart/chart_color.h"

namespace qv::platform {

QColor ToQColor(ChartColor color, ChartColor fallback) {
  // A fallback of "default" also ends transparent.
  if (color == kColorDefault) color = fallback;
  if (color == kColorNone || color == kColorDefault) return QColor(0, 0, 0, 0);
  return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

ChartColor FromQColor(const QColor& color) {
  if (!color.isValid() || color.alpha() == 0) return kColorNone;
  return RgbColor(color.red(), color.green(), color.blue());
}

}  // namespace qv::platform
