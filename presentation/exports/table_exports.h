#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/sp_points.h"
#include "numeric/arrays.h"
#include "numeric/polyline.h"
#include "presentation/exports/model_grid_export.h"

// Point and column tables of the data set and the model for other programs: the
// pseudosection as a tab-separated ".xyz" table, the model as the mapping program's
// column file, the data with map coordinates for the sibling 3D program (".qtv") and
// the self-potential points for the sibling self-potential program (".gwk").
namespace qv {

struct MainState;
class CuttingHost;
class ModelSectionData;

// "#dist", "sp", "psz" [, "X", "Y"] [, "water_height", "water_rho"], "app.res"
// [, "app.pol"]: one line per receiver with an observed apparent resistivity, every
// field followed by a tab, lines ended by CR LF. A level number outside the level list,
// like a missing pseudo-depth, is written "*".
// `records`, when given, receives the number of lines below the header.
std::string PseudoGridText(const MainState& state, const arofdoubleM& xNodes,
                           int* records = nullptr);
// Writes the table; false (after a message naming the file) when it cannot be written,
// and when no receiver has an observed apparent resistivity (then nothing is written).
bool SavePseudoGrid(const std::string& fileName, const MainState& state, const arofdoubleM& xNodes);

// The mapping program's columns: "profile", "X", "Y", "Picket", "Z1".."Zn", "Rho1".."Rhon"
// [, "Eta1".."Etan"], then one line per x node; numbers in the 23-character form, values
// outside `model.KeptArea` (when it is not empty) as "*". Tabs and line breaks in the
// line name become blanks, so that they cannot shift the columns.
std::string GeosoftModelText(const ModelGridExport& model, const std::string& lineName);
// The model as `GeosoftModelText` needs it: the section's mesh and both grids, and the
// cutting polygon unless "Write points out of cut" is checked.
ModelGridExport GeosoftModelOf(const MainState& state, const ModelSectionData& section,
                               CuttingHost& host);
bool ExportGeosoftModel(const std::string& fileName, const ModelGridExport& model,
                        const std::string& lineName);

// One vertex of the line geometry: distance along the profile and map coordinates.
struct LineVertex {
  double d = 0.0;
  double X = 0.0;
  double Y = 0.0;
};

// The map line stretched over the mesh's x range in proportion to arc length. Empty
// when the line has no length.
std::vector<LineVertex> LineGeometryOf(const arofcomplexM& geoCoords, double xFirst, double xLast);
// The map position of profile distance x on vertices sorted by distance with no two at
// one distance: linear on the enclosing segment, extrapolated beyond the ends.
PlanPoint MapPositionAt(const std::vector<LineVertex>& vertices, double x);

// The data lines and the topography lines of a ".qtv" export (each ended by CR LF).
std::string QtvDataLines(const MainState& state, const std::vector<LineVertex>& vertices);
std::string QtvTopographyLines(const MainState& state, const std::vector<LineVertex>& vertices);
// The whole file: with `existing`, its lines before its first line containing "topo"
// (any case), the new data, "topo", its lines after that line, the new topography;
// without, the header, the data, "topo" and the topography.
std::string QtvFileText(const std::optional<std::string>& existing, const std::string& data,
                        const std::string& topography);

// The 3D export: an empty `GeoCoords` becomes the mesh's x range on the x axis; the line
// geometry goes to `editGeometry` (the "Line geometry" dialog) and comes back sorted into
// `GeoCoords`; then the file is written, appended to when it exists. A line without
// length, or two vertices at one distance, give a message and no file. False when
// nothing was written.
using LineGeometryEditor = std::function<std::vector<LineVertex>(const std::vector<LineVertex>&)>;
bool ExportDataTo3D(const std::string& fileName, MainState& state, const arofdoubleM& xNodes,
                    const LineGeometryEditor& editGeometry);

// "p1x p1z p2x p2z dV", the "geocoord" line when the line has map points, then one line
// per self-potential point; the depths are −(surface(x) + verticalShift).
std::string GwkText(const SPPointList& points, const arofcomplexM& geoCoords,
                    const arofdoubleM& xNodes, const arofdoubleM& surface, double verticalShift);

}  // namespace qv
