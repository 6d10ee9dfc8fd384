#pragma once

#include <cstdint>
#include <string>

#include "numeric/polyline.h"
#include "viewer3d/viewer_rows.h"

// The point tables and the ground overlay that the 3D sections viewer saves beside its
// project: the horizontal slice as an XY plane table, every shown node as a 3D grid
// table, and the slice picture on a virtual globe.

namespace qv {

// The save dialog's filters, in their order (index 1 the first).
inline constexpr const char* ViewerSaveFilter =
    "Project file|*.prj|XY plane|*.dat|Voxler 3d grid|*.dat|kml map|*.kml";
enum class ViewerSaveKind { Project = 1, XYPlane = 2, Grid3D = 3, KmlMap = 4 };

// `fileName` with its extension replaced (not appended) as the filter writes it.
std::string ViewerSaveFileName(const std::string& fileName, ViewerSaveKind kind);

// The XY plane table of the last built slice: one line per slice point (row 0's nodes
// from the second to the fourth-last). A slice without points writes nothing and gives
// the reason. Empty on success, else the message.
std::string WriteXYPlaneTable(const ViewerScene& scene, const std::string& fileName);
// The 3D grid table of every visible row from 1 on, all their nodes. Empty on success.
std::string WriteGrid3DTable(const ViewerScene& scene, const std::string& fileName);

// The slice rectangle from row 0's corners: p0 the smallest x and y, p1 the largest.
// False when the slice has no corners.
bool SliceCornerPoints(const ViewerScene& scene, PlanPoint& p0, PlanPoint& p1);

// Whether a plan point can be a UTM easting and northing: an easting of 100 to 900 km and
// a northing of 0 to 10000 km. A line in the survey's own metres (from 0 along X, as a
// line without "geocoord" is placed) is not, and would land near the zone's equator.
bool IsUtmPoint(PlanPoint p);

// The ground overlay's 21 lines (CR LF), the picture named by its file name alone,
// escaped for XML; p0 and p1 are UTM points of `zone`.
std::string KmlOverlayText(const std::string& pictureFileName, std::int32_t zone, PlanPoint p0,
                           PlanPoint p1);

}  // namespace qv
