#pragma once

#include <string>
#include <vector>

#include "viewer3d/viewer_rows.h"

// What the main window hands the 3D sections viewer when it opens it, and takes back.

namespace qv {

struct CurrentLineInput {
  std::vector<CellGrid> Values;       // resistivity, then polarizability with IP data
  std::vector<PlanPoint> TopoPoints;  // (x, elevation)
  std::vector<double> XNodes;         // the model section's node positions
  std::vector<double> ZNodes;
  double TopoCoefficient = 0.0;
  std::vector<PlanPoint> Cutting;       // the cutting polygon with its five frame points
  // Minus the elevation of the model section's depth 0 (0 without topography): the
  // cutting polygon's z less this is an elevation, as the topography points are.
  double AxisOffset = 0.0;
  std::vector<PlanPoint> GeoCoords;     // the line on the plan; empty: along X
  std::vector<std::string> ModelFiles;  // the main window's list of 3D model files
  std::string DataFolder;               // folder of the data file
  std::string LastOpenFolder;           // folder of the main open dialog's last file
};

// Puts the main window's model into row 1. The first time (or after the viewer was
// cleared) the line and the model files of the list are loaded too; files that cannot
// be found or read are named in `notes`. Otherwise the rows are prepared and rebuilt.
void FillCurrentLine(ViewerScene& scene, const CurrentLineInput& input,
                     std::vector<std::string>& notes);

// The model files of rows 2 on, for the main window's list.
std::vector<std::string> ViewerModelFiles(const ViewerScene& scene);

// A warning when row `row`'s line lies much farther from the current line (row 1) than
// either line is long (more than 100 lengths and 10 km): one of them has map (UTM)
// coordinates and the other positions along the line, or the two are in different
// zones; empty otherwise.
std::string FarLineWarning(const ViewerScene& scene, int row);

// New data or a new survey: the viewer keeps only its slice row, emptied.
void ClearViewerRows(ViewerScene& scene);

}  // namespace qv
