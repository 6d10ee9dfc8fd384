#pragma once

#include <optional>
#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "numeric/polyline.h"

// The survey tools' plan windows as the main window uses them: "Line settings" for data
// with plan coordinates, "Data projection" for points to put on the profile line.
namespace qv {

class TMainForm;

// A loaded aerial map's place name (element 2, kept when the service named none) and
// centre "lat,lon" (element 5) into the project information.
void StoreMapPlace(arofstrM& projectInfo, const std::string& place, const std::string& centre);

// Puts plan points on the profile line (the data's GeoCoords) through "Data projection":
// their distances along the line when the window can project them and the user applies
// the projection; nothing otherwise (the caller keeps its own positions). With
// `onePointAlone` a single point is offered the projection as well.
std::optional<std::vector<double>> ProjectOnProfileByWindow(TMainForm& form,
                                                            const std::vector<PlanPoint>& points,
                                                            bool onePointAlone = false);

// Registers "Line settings" and "Data projection" with the program's windows.
void RegisterLinePlanWindows();
// "Coordinates", the window of the topography import (geography_commands.cpp).
void RegisterCoordinatesWindow();

}  // namespace qv
