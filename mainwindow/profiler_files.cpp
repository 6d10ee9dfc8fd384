/*
 * Builds the mesh that the profiler's result is read into, and fills a grid from its table. The
 * reader uses the same layer count as the mesh to turn a running line number into column and
 * layer.
 */
#include "mainwindow/profiler_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "numeric/number_text.h"

namespace qv {

namespace {

// Positions closer than this are one electrode position.
constexpr double kSamePosition = 0.00001;

}  // namespace

ProfilerMesh BuildProfilerMesh(const elecarray& electrodes, double deepest) {
  std::vector<double> xs;
  for (const elecrec& e : electrodes)
    if (e.x != NoValue) xs.push_back(e.x);
  std::sort(xs.begin(), xs.end());
  std::vector<double> distinct;
  // Each position is compared with the last one kept, which the sort makes the nearest to its
  // left.
  for (const double x : xs)
    if (distinct.empty() || x - distinct.back() >= kSamePosition) distinct.push_back(x);

  ProfilerMesh mesh;
  for (std::size_t i = 0; i < distinct.size(); ++i) {
    // Positions 0, 2 and 5 give the nodes 0, 1, 2, 3.5 and 5.
    if (i > 0) mesh.XNodes.Append(0.5 * (distinct[i - 1] + distinct[i]));
    mesh.XNodes.Append(distinct[i]);
  }

  // S(m) for m = -1 .. 15: partial sums of the thickness factors.
  double sums[kProfilerLayers + 1] = {0.0};
  double term = 1.0;
  for (int m = 0; m < kProfilerLayers; ++m, term *= kProfilerLayerGrowth)
    sums[m + 1] = sums[m] + term;
  mesh.DepthNodes = arofdoubleM(kProfilerLayers + 1);
  // Dividing by the full sum scales the layers to the depth: the sums start 1, 2.1 and end near
  // 35.95, so a depth of 36 puts the first two bottoms near 1.0 and 2.1.
  for (int k = 1; k <= kProfilerLayers; ++k)
    mesh.DepthNodes[k] = deepest * sums[k] / sums[kProfilerLayers];
  return mesh;
}

int ReadProfilerResult(std::istream& in, ararofdoubleM& grid) {
  std::string line;
  if (!std::getline(in, line)) return 0;
  int k = 0;
  while (std::getline(in, line)) {
    const arofdoubleM numbers = SplitToDoubles(line, 0);
    if (numbers.Length() < 3) continue;
    // Cell 17 gives column 1, layer 1. Skipped lines do not advance k, so they leave no gap.
    const int column = k / kProfilerLayers;
    const int layer = k - kProfilerLayers * column;
    if (column >= grid.Length() || layer >= grid[column].Length()) break;
    grid[column][layer] = numbers[2];
    ++k;
  }
  return k;
}

bool ProfilerLineShown(std::string_view line) {
  // Without its first letter the word matches in both spellings, "Iteration" and "iteration".
  return line.find("teration") != std::string_view::npos;
}

}  // namespace qv
