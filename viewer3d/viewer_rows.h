#pragma once

#include <array>
#include <string>
#include <vector>

#include "numeric/polyline.h"

// The rows of the 3D sections viewer: each row is one model section standing upright
// along its survey line (row 0 is the horizontal slice, row 1 the main window's model,
// the others model files), turned into 3D nodes and faces for drawing.
//
// The vertical coordinate z is a depth: it grows downwards, the ground lies at minus its
// elevation. Plan coordinates are in the model files' units (metres).

namespace qv {

// One node of a section or slice mesh.
struct ViewerNode {
  double NodeX = 0.0;         // plan X
  double NodeY = 0.0;         // plan Y
  double NodeZ = 0.0;         // depth coordinate used for drawing
  double NodeSurfaceZ = 0.0;  // depth coordinate of the ground above the node
  double NodePlainZ = 0.0;    // grid z on a logarithmic Z axis, else NodeZ
  double NodeValue = 0.0;     // the active parameter at the node
};
using arp3d = std::vector<ViewerNode>;

// A cell grid of one parameter: [x cell][z cell].
using CellGrid = std::vector<std::vector<double>>;

// One row of the viewer's table.
struct fdata {
  bool Visible = false;
  std::string FileName;                 // empty for rows 0 and 1
  std::vector<PlanPoint> Line;          // the line on the plan, two or more points
  std::vector<PlanPoint> Cutting;       // (x along the line, elevation)
  std::vector<bool> CellVisible;        // per cell; false: wholly outside the cutting polygon
  std::vector<std::vector<int>> Cells;  // faces: indices into Nodes
  arp3d Nodes;
  arp3d Corners;
  int ParamHigh = -1;  // parameter count - 1; -1: no mesh built
  double TopoCoefficient = 0.0;
  double MaxSurfaceDepth = 0.0;
  std::vector<CellGrid> Values;  // 0 resistivity, 1 polarizability
  std::vector<double> XNodes;
  std::vector<double> ZNodes;
  std::vector<double> SurfaceAtNodes;
  std::vector<PlanPoint> Surface;  // (x along the line, surface depth), no x twice
};

// The 3D chart's settings the rows depend on, and its view angles.
struct ViewerAxes {
  bool ZLog = false;  // logarithmic Z axis: sections drawn without topography
  int Zoom = 20;
  int Rotation = 0;
  int Elevation = 0;
};

struct ColorLimit {
  double Min = 1e10;  // (1e10, -1e10): unset
  double Max = -1e10;
};

struct SceneExtents {
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0, ZMin = 0, ZMax = 0;
};

// Sum of the segment lengths of a polyline.
double PolylineLength(const std::vector<PlanPoint>& line);
// A line the viewer can place a section on: two or more points and a positive length.
bool UsableLine(const std::vector<PlanPoint>& line);

// Appends `pair` unless a pair with exactly its x is present.
void AddSurfacePoint(std::vector<PlanPoint>& pairs, PlanPoint pair);

// False on a vertex (within 1e-10); otherwise the even-odd rule.
bool PointInPolygon(PlanPoint point, const std::vector<PlanPoint>& polygon);

// Rounds ascending colour-bar levels to short values within `tolerance` of their spacing
// (between logarithms when `isLog`), and snaps a level next to a sign change to 0.
void RoundContourLevels(std::vector<double>& levels, double tolerance, bool isLog);

// The viewer's rows and the per-parameter state that turns them into geometry.
class ViewerScene {
 public:
  ViewerScene();

  std::vector<fdata> Rows;  // row 0 the slice, row 1 the current line, then files
  int ActiveParam = 0;
  std::array<bool, 4> ParamIsLog{true, false, false, false};
  std::array<ColorLimit, 4> ColorLimits{};
  bool AutomaticColorScale = true;
  bool MagnetotelluricBuild = false;  // lengths in km
  ViewerAxes Axes;
  SceneExtents Extents;

  // Reads a MOD2D (or .inv) model into `row`. False, with the reason in `error`, when
  // the file cannot be read, its first parameter is not "rho" (no message then: `error`
  // stays empty), it has fewer than two x nodes, its last depth node is 0, its grids do
  // not fit the nodes or its line has no length.
  bool LoadModelFile(const std::string& fileName, fdata& row, std::string& error) const;

  // A row whose data changed: default line, surface depths at the nodes, mesh to rebuild.
  void BuildRowSoundings(int row);
  // The row's mesh for the active parameter (nothing for row 0 or an unusable row).
  void BuildRow(int row);
  void BuildSectionMesh(int row);
  void ClipSectionByCuttingPolygon(int row);
  void ComputeSceneExtents();
  // Recomputes the active parameter's limits when automatic or unset; never leaves an
  // empty range.
  void UpdateColorLimits();

  // Writes the row's line as the "geocoord" line of its model file (first line when the
  // file has none), replacing the file whole. False with a message in `error` when the
  // file exists but cannot be rewritten; true and nothing done when it is gone.
  bool WriteGeocoordToModelFile(int row, std::string& error) const;

 private:
  ViewerNode Blend(const ViewerNode& q, const ViewerNode& p, double r) const;
};

// Depth coordinate of a grid node of `row` below the surface depth `surface` at grid z.
double RowNodeDepth(const fdata& row, double surface, double z, bool zLog);

}  // namespace qv
