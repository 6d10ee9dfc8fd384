#pragma once

#include <functional>
#include <string>
#include <vector>

#include "viewer3d/viewer_rows.h"

// The viewer's project file ".prj": the view angles and, per model row, its model file
// and its line on the plan. The current line (row 1), visibility, colours and the slice
// are not kept.

namespace qv {

// True when both lines have the same number of points and the summed coordinate
// differences are at most 1% of the length of `a`; false for a line of no length.
bool SameLineCoordinates(const std::vector<PlanPoint>& a, const std::vector<PlanPoint>& b);

// The project text, lines ended by CR LF.
std::string ProjectText(const ViewerScene& scene);
// Writes the project whole or not at all; false with the message shown when it cannot.
bool SaveProject(const ViewerScene& scene, const std::string& fileName);

// What loading a project asks of its caller.
struct ProjectPrompts {
  // Asked for a row whose line equals the current line's; true drops the row.
  std::function<bool(const std::string& question)> Ask;
  // Notes such as a model file that is missing; the entry is skipped.
  std::function<void(const std::string& note)> Note;
};

// Reads the whole file and checks it before anything changes: a file that cannot be
// read, a missing or bad view line (line 4), a bad row count (line 5) or a coordinates
// line that is not two or more points of a line with length gives false, `error` naming
// the file and the line, and the rows as they were. Otherwise rows from 2 on are
// replaced by the project's model files (found under their name, else beside the
// project), each built; a row at the current line's ends (within 0.1) starts hidden.
bool LoadProject(ViewerScene& scene, const std::string& fileName, const ProjectPrompts& prompts,
                 std::string& error);

// The name after the last "/", "\" or ":".
std::string FileNameWithoutFolder(const std::string& name);

}  // namespace qv
