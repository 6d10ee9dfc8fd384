#pragma once

#include <istream>
#include <string_view>

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// The hand-off to the outside profiling program: the simple model mesh its result is
// read into, and its result table "profiler.dat".
namespace qv {

// Layers of the profiler's model, each 1.1 times as thick as the one above.
inline constexpr int kProfilerLayers = 16;
inline constexpr double kProfilerLayerGrowth = 1.1;

struct ProfilerMesh {
  arofdoubleM XNodes;      // the electrode positions with a node midway between neighbours
  arofdoubleM DepthNodes;  // 0 and the 16 layer bottoms down to the deepest depth
};

// x nodes: the sorted distinct x of the electrodes (closer than 0.00001 counts as one;
// NoValue is skipped), with a node added midway between each two neighbours (2n - 1
// nodes for n positions). Depth nodes z0 = 0 and zk = deepest S(k - 1) / S(15), with
// S(m) = 1 + 1.1 + ... + 1.1^m and S(-1) = 0.
ProfilerMesh BuildProfilerMesh(const elecarray& electrodes, double deepest);

// Reads "profiler.dat" into grid[column][layer]: the first line is skipped; every later
// line with at least three numbers (blanks and tabs separate, a comma is a decimal
// point, fields that are no number are skipped) gives, by its third number, the next
// cell, column by column from the left and 16 layers per column from the top. Reading
// stops at the end or at the first line whose cell lies outside the grid. Returns the
// number of cells filled; the others keep their values.
int ReadProfilerResult(std::istream& in, ararofdoubleM& grid);

// A line of the profiler's output that is shown in the status bar: it tells the
// iteration ("teration" in it).
bool ProfilerLineShown(std::string_view line);

}  // namespace qv
