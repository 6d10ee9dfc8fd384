#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>

#include "dataio/map_service.h"

namespace qv {

namespace platform {
class Chart;
class ChartImageTool;
class PointSeries;
}  // namespace platform

class Tutmfrm;

// The aerial picture of the service's answer cut to the asked rectangle; a null picture
// when the answer holds no picture or no PNG that decodes.
QImage CroppedAerialPicture(const AerialImage& image);

// The aerial map behind a plan chart: an image tool stretched over a hidden two-point
// series at the corners of the plot, created at the first load.
class MapBackground {
 public:
  explicit MapBackground(platform::Chart& chart) : chart_(chart) {}

  // The zone dialog (shown modally by `AskZone`) sets `utmZone`; the visible area,
  // times the dialog's coordinate factor, is fetched and laid behind the chart. A map
  // that cannot be had leaves the picture and its place as they were and says why.
  // Returns whether a picture was laid.
  bool Load(const MapService& service, Tutmfrm& zoneDialog, std::int32_t& utmZone);
  // Any other button on the map button: the picture stays loaded but is not drawn.
  void Hide();
  // The picture goes with its image tool and corner series; the next load makes them
  // anew.
  void Discard();

  platform::ChartImageTool* Tool() const { return tool_; }
  platform::PointSeries* Corners() const { return corners_; }

  // Shows the zone dialog modally; tests replace it.
  static std::function<void(Tutmfrm&)> AskZone;
  // Called with the place name (empty when none came) and the centre "lat,lon" of a
  // loaded map, for the project information.
  std::function<void(const std::string& place, const std::string& centre)> OnPlace;

 private:
  platform::Chart& chart_;
  platform::ChartImageTool* tool_ = nullptr;
  platform::PointSeries* corners_ = nullptr;
};

}  // namespace qv
