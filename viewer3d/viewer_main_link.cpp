/*
 * Moves the main window's model into a viewer scene and back: the current line goes into row 1 and
 * the listed model files into rows 2 on, while row 0 stays the slice. Whether row 1 already exists
 * decides between a first load and a refresh. Each row gets its soundings before its mesh, and the
 * scene extents and colour limits come last because they read the built nodes. ClearViewerRows
 * cuts the scene back to the slice row, so the next fill counts as a first load again.
 */
#include "viewer3d/viewer_main_link.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "numeric/number_text.h"
#include "numeric/polyline.h"
#include "viewer3d/viewer_project.h"

namespace qv {

namespace {

// The file under its full name, else under its name in one of the folders; empty when
// none exists.
std::string FindModelFile(const std::string& name, const std::vector<std::string>& folders) {
  // The error_code overloads report a path that cannot be examined as not found instead of
  // throwing.
  std::error_code ec;
  if (std::filesystem::is_regular_file(name, ec)) return name;
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    const std::filesystem::path there = std::filesystem::path(folder) / FileNameWithoutFolder(name);
    if (std::filesystem::is_regular_file(there, ec)) return there.string();
  }
  return {};
}

}  // namespace

void FillCurrentLine(ViewerScene& scene, const CurrentLineInput& input,
                     std::vector<std::string>& notes) {
  const bool fresh = scene.Rows.size() < 2;
  if (fresh) {
    scene.ParamIsLog[0] = true;
    scene.ParamIsLog[1] = false;
    if (scene.Rows.empty()) {
      scene.Rows.resize(1);
      scene.Rows[0].Visible = true;
    }
    scene.Rows.resize(2);
  }
  fdata& row = scene.Rows[1];
  // Without a file name WriteGeocoordToModelFile leaves row 1 alone and reports success.
  row.FileName.clear();
  row.Values = input.Values;
  row.Surface.clear();
  // Elevations become depths, positive down: an elevation of 120 is stored as -120.
  for (const PlanPoint& p : input.TopoPoints) row.Surface.push_back({p.x, -p.y});
  row.XNodes = input.XNodes;
  row.ZNodes = input.ZNodes;
  row.TopoCoefficient = input.TopoCoefficient;
  if (input.Cutting.size() >= 8) {
    row.Cutting.assign(input.Cutting.begin(), input.Cutting.end() - 5);
    for (PlanPoint& p : row.Cutting) p.y -= input.AxisOffset;
  }
  // A refresh keeps row 1's line and visibility and rereads no model file; only the soundings and
  // meshes are made anew.
  if (!fresh) {
    for (size_t r = 1; r < scene.Rows.size(); ++r) {
      scene.BuildRowSoundings(static_cast<int>(r));
      scene.BuildRow(static_cast<int>(r));
    }
  } else {
    row.Line = input.GeoCoords;
    if (!UsableLine(row.Line)) row.Line.clear();  // BuildRowSoundings lays it along X
    row.Visible = true;
    scene.BuildRowSoundings(1);
    scene.BuildRow(1);
    for (const std::string& name : input.ModelFiles) {
      const std::string found = FindModelFile(name, {input.DataFolder, input.LastOpenFolder});
      fdata loaded;
      std::string error;
      if (found.empty()) {
        notes.push_back("File not found " + FileNameWithoutFolder(name));
        continue;
      }
      // LoadModelFile refuses a file whose first parameter is not rho without a message, so such a
      // file is skipped with no note.
      if (!scene.LoadModelFile(found, loaded, error)) {
        if (!error.empty()) notes.push_back(error);
        continue;
      }
      // This may move the rows in memory, so the reference to row 1 taken above must not be used
      // from here on; rows are reached by index.
      scene.Rows.push_back(std::move(loaded));
      const int index = static_cast<int>(scene.Rows.size()) - 1;
      scene.BuildRowSoundings(index);
      scene.BuildRow(index);
      if (const std::string far = FarLineWarning(scene, index); !far.empty()) notes.push_back(far);
    }
  }
  scene.ComputeSceneExtents();
  scene.UpdateColorLimits();
}

namespace {

double LineLength(const std::vector<PlanPoint>& line) {
  double length = 0.0;
  for (size_t i = 1; i < line.size(); ++i)
    length += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
  return length;
}

}  // namespace

std::string FarLineWarning(const ViewerScene& scene, int row) {
  if (row < 2 || row >= static_cast<int>(scene.Rows.size())) return {};
  const std::vector<PlanPoint>& line = scene.Rows[row].Line;
  const std::vector<PlanPoint>& current = scene.Rows[1].Line;
  if (line.empty() || current.empty()) return {};
  const PlanPoint a = PolylinePointAt(line, 0.5), b = PolylinePointAt(current, 0.5);
  const double distance = std::hypot(a.x - b.x, a.y - b.y);
  const double longest = std::max({LineLength(line), LineLength(current), 1.0});
  // Both limits must be exceeded. With lines of 200 and 500 long, a distance of 30000 stays under
  // 100 * 500 and is quiet, while 60000 warns. For lines shorter than 100 the fixed 10000 decides.
  if (distance <= 100.0 * longest || distance <= 10000.0) return {};
  return "The line of " + FileNameWithoutFolder(scene.Rows[row].FileName) + " lies " +
         FormatValue(distance / 1000.0, 0, true) +
         " km from the current line: one of them may carry map (UTM) coordinates and the "
         "other positions along the line. Check the line coordinates in the table.";
}

std::vector<std::string> ViewerModelFiles(const ViewerScene& scene) {
  std::vector<std::string> files;
  for (size_t r = 2; r < scene.Rows.size(); ++r) files.push_back(scene.Rows[r].FileName);
  return files;
}

void ClearViewerRows(ViewerScene& scene) {
  scene.Rows.assign(1, fdata{});
  scene.Rows[0].Visible = true;
  scene.Rows[0].Corners = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
}

}  // namespace qv
