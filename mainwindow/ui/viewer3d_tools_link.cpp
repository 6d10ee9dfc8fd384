/*
 * Gives the viewer callbacks that reach the map service, the zone dialog and the information
 * table, so the viewer itself needs to know none of them. Each callback looks its window up in the
 * registry when it is called, so linking may come before those windows exist.
 */
#include "mainwindow/ui/viewer3d_tools_link.h"

#include "dataio/map_service.h"
#include "mainwindow/ui/line_plan_link.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/information_form.h"
#include "platform/chart/line_series.h"
#include "presentation/ui/preview_page.h"
#include "survey/ui/map_background.h"
#include "survey/ui/utm_zone_window.h"
#include "viewer3d/ui/sect3d_window.h"

namespace qv {

void LinkViewerTools(TMainForm& form, Tsect3dfrm& viewer, std::unique_ptr<MapBackground>& map) {
  // The form, the viewer and the caller's map pointer are captured by reference, so all three must
  // outlive any call of this hook.
  viewer.LoadPlanMap = [&form, &viewer, &map](std::int32_t& zone, QImage& picture,
                                              PlanPoint& upperLeft, PlanPoint& lowerRight) {
    auto* dialog = qobject_cast<Tutmfrm*>(ProgramWindow("Tutmfrm"));
    if (!dialog || !viewer.Chart1) return false;
    if (!map) map = std::make_unique<MapBackground>(*viewer.Chart1);
    // Set before Load so that a place reported during loading already reaches the project
    // information.
    map->OnPlace = [&form](const std::string& place, const std::string& centre) {
      StoreMapPlace(form.ProjectInfo, place, centre);
    };
    const MapService service{form.services.MapServiceHost, form.services.MapApiKey};
    if (!map->Load(service, *dialog, zone)) return false;
    const platform::PointSeries* corners = map->Corners();
    // Point 0 is the upper left corner and point 1 the lower right, so two are needed. The picture
    // and corners are written only after this test.
    if (!corners || corners->Count() < 2 || !map->Tool()) return false;
    picture = map->Tool()->Picture();
    upperLeft = {corners->X(0), corners->Y(0)};
    lowerRight = {corners->X(1), corners->Y(1)};
    return true;
  };
  viewer.HidePlanMap = [&map] {
    if (map) map->Hide();
  };
  viewer.InformationPicture = [](const QSize& size) {
    auto* info = qobject_cast<Tinfofrm*>(ProgramWindow("Tinfofrm"));
    PreviewItem item;
    // Without the window the item stays as constructed, and its picture is returned as it is.
    if (info) info->DrawTableItem(size, item);
    return item.Picture;
  };
  viewer.EditInformation = [] {
    if (auto* info = qobject_cast<Tinfofrm*>(ProgramWindow("Tinfofrm")))
      info->ShowInformationTable();
  };
}

}  // namespace qv
