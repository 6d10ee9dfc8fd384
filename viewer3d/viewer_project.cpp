/*
 * Saves the viewer's angles, model file names and plan lines as text, and rebuilds a scene from
 * that text. Loading has two phases: the text is first parsed into ProjectEntry records, where a
 * failure returns with the scene untouched; then rows 2 on are dropped and refilled one by one.
 * The models are read again through LoadModelFile, but the project's line replaces the one they
 * carry. Meshes are built once the last row is in, and extents and colour limits follow from them.
 */
#include "viewer3d/viewer_project.h"

#include <cmath>
#include <filesystem>

#include "dataio/readers/text_lines.h"
#include "numeric/arrays.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "viewer3d/viewer_main_link.h"

namespace qv {

namespace {

std::string LineCoordinatesText(const std::vector<PlanPoint>& line) {
  arofdoubleM values;
  for (const PlanPoint& p : line) {
    values.Append(p.x);
    values.Append(p.y);
  }
  return DoublesToText(values, "", 0, true);
}

// The tolerance holds for each axis on its own, not for the distance between the points.
bool Near(PlanPoint a, PlanPoint b) {
  return std::abs(a.x - b.x) <= 0.1 && std::abs(a.y - b.y) <= 0.1;
}

struct ProjectEntry {
  std::string FileName;
  std::vector<PlanPoint> Line;
};

}  // namespace

std::string FileNameWithoutFolder(const std::string& name) {
  // All three separators count on every platform, so a path saved on Windows is cut elsewhere too:
  // C:\data\a.txt gives a.txt.
  const size_t cut = name.find_last_of("/\\:");
  return cut == std::string::npos ? name : name.substr(cut + 1);
}

bool SameLineCoordinates(const std::vector<PlanPoint>& a, const std::vector<PlanPoint>& b) {
  if (a.size() != b.size()) return false;
  const double length = PolylineLength(a);
  // Written as a negation so that a NaN length is refused as well. For a length of 1000 the summed
  // differences may reach 10.
  if (!(length > 0.0)) return false;
  double s = 0.0;
  for (size_t i = 0; i < a.size(); ++i) s += std::abs(a[i].x - b[i].x) + std::abs(a[i].y - b[i].y);
  return s / length <= 0.01;
}

std::string ProjectText(const ViewerScene& scene) {
  const int rows = static_cast<int>(scene.Rows.size());
  std::string text = "\r\n\r\n";
  text += std::to_string(scene.ActiveParam) + "\r\n";
  text += std::to_string(scene.Axes.Zoom) + " " + std::to_string(scene.Axes.Rotation) + " " +
          std::to_string(scene.Axes.Elevation) + "\r\n";
  // The count is stored as the index of the last entry: four rows hold two models and give 1, no
  // models give -1. LoadProject adds the 1 back.
  text += std::to_string(std::max(rows, 2) - 3) + "\r\n";
  for (int r = 2; r < rows; ++r) {
    text += scene.Rows[r].FileName + "\r\n";
    text += LineCoordinatesText(scene.Rows[r].Line) + "\r\n";
  }
  return text;
}

bool SaveProject(const ViewerScene& scene, const std::string& fileName) {
  return platform::WriteFileReplacing(fileName, ProjectText(scene));
}

bool LoadProject(ViewerScene& scene, const std::string& fileName, const ProjectPrompts& prompts,
                 std::string& error) {
  error.clear();
  const auto read = ReadTextLines(fileName);
  if (!read) {
    error = "The project file " + fileName + " cannot be read.";
    return false;
  }
  const std::vector<std::string>& lines = *read;
  auto fail = [&](size_t line, const std::string& why) {
    error = "The project file " + fileName + ", line " + std::to_string(line) + ": " + why + ".";
    return false;
  };
  if (lines.size() < 5) return fail(lines.size() + 1, "the file ends before the row count");
  const arofdoubleM view = SplitToDoubles(lines[3], 0);
  if (view.Length() < 3) return fail(4, "zoom, rotation and elevation are expected");
  // The negated test also catches NaN, and the bound keeps the rounded values within an int.
  for (double v : view)
    if (!(std::abs(v) < 1e9)) return fail(4, "a view angle is out of range");
  const double count = StrToValue(lines[4]);
  // Cannot underflow, since at least five lines are present here; nine lines leave room for two
  // entries.
  const size_t entriesInFile = (lines.size() - 5) / 2;
  if (count == NoValue || count != std::floor(count) || count < -1)
    return fail(5, "the row count is not a whole number of -1 or more");
  // Checked before the vector is sized, so a huge count in the file cannot ask for that much
  // memory.
  if (count + 1 > static_cast<double>(entriesInFile))
    return fail(5, "it announces " + FormatValue(count + 1, 0, false) +
                       " model rows, the file holds " + std::to_string(entriesInFile));
  std::vector<ProjectEntry> entries(static_cast<size_t>(count + 1));
  for (size_t e = 0; e < entries.size(); ++e) {
    // This index counts from 0 and the messages count from 1, so the coordinates line at nameLine
    // + 1 is reported as nameLine + 2.
    const size_t nameLine = 5 + 2 * e;
    entries[e].FileName = lines[nameLine];
    const arofdoubleM xy = SplitToDoubles(lines[nameLine + 1], 0);
    if (xy.Length() < 4 || xy.Length() % 2 != 0)
      return fail(nameLine + 2, "a line of two or more points (x y pairs) is expected");
    for (int k = 0; k + 1 < xy.Length(); k += 2) entries[e].Line.push_back({xy[k], xy[k + 1]});
    if (!UsableLine(entries[e].Line)) return fail(nameLine + 2, "the line has no length");
  }

  // From here on nothing returns false: a model that fails to load is noted and skipped.
  scene.Axes.Zoom = static_cast<int>(std::lround(view[0]));
  scene.Axes.Rotation = static_cast<int>(std::lround(view[1]));
  scene.Axes.Elevation = static_cast<int>(std::lround(view[2]));
  if (scene.Rows.size() < 2) scene.Rows.resize(2);
  scene.Rows.resize(2);
  const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  for (const ProjectEntry& entry : entries) {
    std::string name = entry.FileName;
    std::error_code ec;
    // Looking beside the project lets a project that was moved together with its models still
    // open.
    if (!std::filesystem::is_regular_file(name, ec))
      name = (folder / FileNameWithoutFolder(entry.FileName)).string();
    fdata row;
    std::string why;
    if (!std::filesystem::is_regular_file(name, ec) || !scene.LoadModelFile(name, row, why)) {
      if (prompts.Note) prompts.Note("File not found " + FileNameWithoutFolder(entry.FileName));
      continue;
    }
    row.Line = entry.Line;
    // Taken anew for each entry, because the push_back below may move the rows.
    const std::vector<PlanPoint>& current = scene.Rows[1].Line;
    if (SameLineCoordinates(row.Line, current) && prompts.Ask &&
        prompts.Ask("File " + FileNameWithoutFolder(name) +
                    " has the same coordinates as current, remove?"))
      continue;
    // The ends are compared in order, so a line running the other way is not hidden.
    if (!current.empty() && Near(row.Line.front(), current.front()) &&
        Near(row.Line.back(), current.back()))
      row.Visible = false;
    scene.Rows.push_back(std::move(row));
    const int index = static_cast<int>(scene.Rows.size()) - 1;
    scene.BuildRowSoundings(index);
    // FarLineWarning finds the line by its row index, so the row must already be in the scene.
    if (const std::string far = FarLineWarning(scene, index); !far.empty() && prompts.Note)
      prompts.Note(far);
  }
  // Must come before the builds: BuildSectionMesh leaves a row without the active parameter empty,
  // and LoadModelFile gives each row a parameter 0. Row 1 is rebuilt too, as its mesh may show
  // another parameter.
  scene.ActiveParam = 0;
  for (size_t r = 1; r < scene.Rows.size(); ++r) scene.BuildRow(static_cast<int>(r));
  scene.ComputeSceneExtents();
  scene.UpdateColorLimits();
  return true;
}

}  // namespace qv
