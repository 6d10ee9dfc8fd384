#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "dataio/map_service.h"
#include "numeric/profile_projection.h"

class QAction;

namespace qv {

namespace platform {
class Chart;
class LineSeries;
class PointSeries;
}  // namespace platform

class MapBackground;
class Tutmfrm;

// A point with plan coordinates to put onto the profile, and its projection.
struct ProjectionPoint {
  double x = 0, y = 0;
  double z = 0;  // the caller's value; the projection leaves it
  ProfileFoot foot;
};

// "Data projection": callers empty `Points`, append theirs, and when CanProject agrees
// call ApplyProjection and DrawProjection and show the window; after result 1 ("Apply")
// they read each point's position along the profile.
class Tprfrm1 : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kApplied = 1;

  explicit Tprfrm1(QWidget* parent = nullptr);
  ~Tprfrm1() override;

  std::vector<ProjectionPoint> Points;
  // The profile line's plan nodes, first node the start of the line (set by the caller).
  std::vector<PlanPoint> GeoCoords;
  // For the map background: the service, the program's zone and its zone dialog.
  MapService Service;
  std::int32_t* UtmZone = nullptr;
  Tutmfrm* ZoneDialog = nullptr;
  // Where the place name and the centre of a loaded map go (the project information).
  std::function<void(const std::string& place, const std::string& centre)> OnMapPlace;

  // `onePointAlone`: a list of one point may be projected (see qv::CanProject).
  bool CanProject(bool onePointAlone = false) const;
  void ApplyProjection();
  void DrawProjection();
  // The plan point of a distance along the data line whose ends are the model mesh's
  // first and last x nodes.
  PlanPoint ProfilePointAtDistance(double distance, double meshFirstX, double meshLastX) const;

  // The map button: the left button loads the aerial map, any other hides it.
  void MapButtonClicked(bool leftButton);

  platform::Chart* Chart1 = nullptr;
  platform::LineSeries* ProfileSeries = nullptr;
  platform::PointSeries* InputSeries = nullptr;
  platform::PointSeries* ProjectedSeries = nullptr;
  QAction* ApplyButton = nullptr;
  QAction* MapButton = nullptr;

 private:
  std::unique_ptr<MapBackground> map_;
};

}  // namespace qv
