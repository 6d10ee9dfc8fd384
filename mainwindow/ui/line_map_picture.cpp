/*
 * Prepares a function that draws the survey line over an aerial picture at whatever pixel size is
 * asked for. The provider copies the points, service and zone, so the returned function does not
 * depend on the state staying alive or unchanged. Each call fits a ground rectangle to the
 * picture, asks the service for it and paints the line with the same rectangle.
 */
#include "mainwindow/ui/line_map_picture.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <vector>

#include "dataio/map_service.h"
#include "platform/messages.h"
#include "state/main_state.h"
#include "survey/ui/map_background.h"

namespace qv {

namespace {

// The line keeps this share of the map's width or height free on each side.
constexpr double kBorder = 0.25;
// The smallest ground span of the map, metres.
constexpr double kSmallestSpan = 200.0;

}  // namespace

std::function<QImage(int, int)> LineMapPictureProvider(const MainState& state) {
  const arofcomplexM& line = state.raw.GeoCoords;
  // An empty std::function is returned here, so callers must test it before calling.
  if (line.Length() < 2 || state.services.MapServiceHost.empty()) return {};
  std::vector<complex> points(line.begin(), line.end());
  const MapService service{state.services.MapServiceHost, state.services.MapApiKey};
  const std::int32_t zone = state.kept.UtmZone;
  return [points, service, zone](int width, int height) -> QImage {
    if (width <= 0 || height <= 0) return {};
    double x0 = points[0].re, x1 = x0, y0 = points[0].im, y1 = y0;
    for (const complex& p : points) {
      x0 = std::min(x0, p.re), x1 = std::max(x1, p.re);
      y0 = std::min(y0, p.im), y1 = std::max(y1, p.im);
    }
    // The ground rectangle around the line in the picture's proportions.
    const double aspect = static_cast<double>(width) / height;
    double spanX = std::max((x1 - x0) * (1 + 2 * kBorder), kSmallestSpan);
    double spanY = std::max((y1 - y0) * (1 + 2 * kBorder), kSmallestSpan);
    if (spanX / spanY < aspect)
      spanX = spanY * aspect;
    else
      spanY = spanX / aspect;
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double west = cx - spanX / 2, north = cy + spanY / 2;
    const AerialImage answer =
        GetAerialImage(service, width, height, zone, west, north, cx + spanX / 2, cy - spanY / 2);
    const QImage aerial = CroppedAerialPicture(answer);
    if (aerial.isNull()) {
      platform::ShowMessage(answer.message.empty()
                                ? "The map service sent a picture that cannot be read."
                                : answer.message,
                            platform::MessageKind::Warning);
      return {};
    }
    // Scaled before painting, so the line's position and thickness are in final pixels; RGB32 is a
    // format QPainter can draw on.
    QImage picture = aerial.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::red, std::max(2.0, width / 150.0)));
    QPolygonF drawn;
    // Pixel rows grow downwards while northing grows upwards, hence north minus p.im.
    for (const complex& p : points)
      drawn << QPointF((p.re - west) / spanX * width, (north - p.im) / spanY * height);
    painter.drawPolyline(drawn);
    return picture;
  };
}

}  // namespace qv
