/*
 * Fetches an aerial picture for the visible part of a chart and places it behind the plot. Load
 * settles the zone, turns the plot's pixel edges into axis values, requests the picture, crops it
 * and hands it to an image tool tied to a corner series. Hide switches that tool off until the
 * next successful Load, and Discard deletes both objects.
 */
#include "survey/ui/map_background.h"

#include <QSpinBox>
#include <cmath>

#include "platform/chart/chart.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"
#include "platform/picture_limits.h"
#include "survey/ui/utm_zone_window.h"

namespace qv {

std::function<void(Tutmfrm&)> MapBackground::AskZone = [](Tutmfrm& dialog) { dialog.exec(); };

QImage CroppedAerialPicture(const AerialImage& image) {
  if (image.png.empty()) return {};
  QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(image.png.data()),
                                    static_cast<int>(image.png.size()), "PNG");
  if (picture.isNull()) return {};
  // The edges may come in either order: left 300 and right 100 give a part starting at 100 that is
  // 200 wide.
  const QRect part =
      QRect(QPoint(std::min(image.left, image.right), std::min(image.top, image.bottom)),
            QSize(std::abs(image.right - image.left), std::abs(image.bottom - image.top)));
  if (part.isEmpty()) return {};
  return picture.copy(part);
}

bool MapBackground::Load(const MapService& service, Tutmfrm& zoneDialog, std::int32_t& utmZone) {
  zoneDialog.SetZone(utmZone);
  if (AskZone) AskZone(zoneDialog);
  // The zone is read back however the dialog was closed, as its result is not looked at.
  utmZone = zoneDialog.Zone();
  const double factor = zoneDialog.CoordinateFactor();

  if (!tool_) {
    corners_ = new platform::PointSeries(&chart_);
    corners_->XOrder = platform::ValueOrder::None;
    corners_->Pointer.visible = false;
    corners_->ShowInLegend = false;
    tool_ = new platform::ChartImageTool(&chart_, corners_);
  }
  // The layout is brought up to date before the plot rectangle and the axis conversions are read
  // from it.
  chart_.UpdateLayout();
  const QRectF plot = chart_.PlotRectF();
  const platform::ChartAxis& bottom = chart_.BottomAxis();
  const platform::ChartAxis& left = chart_.LeftAxis();
  const double x0 = bottom.PixelToValue(plot.left()), x1 = bottom.PixelToValue(plot.right());
  const double y0 = left.PixelToValue(plot.top()), y1 = left.PixelToValue(plot.bottom());
  // The factor goes into the request only. With a factor of 1000 an edge at 2.5 is requested as
  // 2500, while the corner series keeps 2.5 to match the axes.
  const AerialImage image = GetAerialImage(service, plot.width(), plot.height(), utmZone,
                                           x0 * factor, y0 * factor, x1 * factor, y1 * factor);
  if (image.requested && OnPlace) OnPlace(image.placeName, image.centre);
  const QImage picture = CroppedAerialPicture(image);
  if (picture.isNull()) {
    platform::ShowMessage(image.message.empty()
                              ? "The map service sent a picture that cannot be read."
                              : image.message,
                          platform::MessageKind::Warning);
    chart_.Invalidate();
    return false;
  }
  // The picture and its rectangle change together: a failed load leaves both.
  corners_->Clear();
  corners_->AddXY(x0, y0);
  corners_->AddXY(x1, y1);
  tool_->SetPicture(picture);
  tool_->Active = true;
  chart_.Invalidate();
  return true;
}

void MapBackground::Discard() {
  // The tool goes first because it was built on the corner series. Clearing the pointers is what
  // makes Load create both again.
  delete tool_;
  delete corners_;
  tool_ = nullptr;
  corners_ = nullptr;
  chart_.Invalidate();
}

void MapBackground::Hide() {
  if (tool_) tool_->Active = false;
  chart_.Invalidate();
}

}  // namespace qv
