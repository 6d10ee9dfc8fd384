/*
 * Turns the viewer's rows into the sections that the buffer window pages through. A row's values
 * for the active parameter, its mesh, topography and cutting polygon are copied into the entry
 * with the row's own index.
 */
#include "viewer3d/ui/line_sections.h"

#include "presentation/buffer_paging.h"

namespace qv {

std::string RowName(const fdata& row) {
  if (row.FileName.empty()) return "Current";
  // Looks for both kinds of slash, so "data\line1.dat" and "data/line1.dat" both give "line1.dat".
  const size_t slash = row.FileName.find_last_of("/\\");
  return slash == std::string::npos ? row.FileName : row.FileName.substr(slash + 1);
}

namespace {

arofdoubleM Doubles(const std::vector<double>& values) {
  arofdoubleM out(static_cast<int>(values.size()));
  for (int i = 0; i < out.Length(); ++i) out[i] = values[i];
  return out;
}

}  // namespace

std::vector<BufferSection> LineSections(const ViewerScene& scene, double chargeabilityScale) {
  // The list gets its full length at once, so entry r belongs to row r even when rows before it
  // are skipped.
  std::vector<BufferSection> list(scene.Rows.size());
  const int p = scene.ActiveParam;
  const bool resistivity = p == 0;
  for (size_t r = 1; r < scene.Rows.size(); ++r) {
    const fdata& row = scene.Rows[r];
    // A negative parameter or a row with too few value grids leaves the entry empty.
    if (p < 0 || static_cast<int>(row.Values.size()) <= p) continue;
    BufferSection& s = list[r];
    s.Title = (resistivity ? "Resistivity contour-section " : "Polarizability contour-section ") +
              RowName(row);
    s.Units = IterationUnits(resistivity ? "Resistivity" : "Chargeability");
    s.Geometric = s.LogScale = resistivity;
    s.ValueScale = resistivity ? 1.0 : chargeabilityScale;
    const CellGrid& grid = row.Values[p];
    s.Cells.SetLength(static_cast<int>(grid.size()));
    for (int c = 0; c < s.Cells.Length(); ++c) s.Cells[c] = Doubles(grid[c]);
    s.XNodes = Doubles(row.XNodes);
    s.ZNodes = Doubles(row.ZNodes);
    s.Topography = Doubles(row.SurfaceAtNodes);
    // The topography needs one entry per x node; a row whose surface does not match gets an array
    // of the right length.
    if (s.Topography.Length() != s.XNodes.Length()) s.Topography = arofdoubleM(s.XNodes.Length());
    s.TopoCoefficient = row.TopoCoefficient;
    for (const PlanPoint& q : row.Cutting) s.Cutting.emplace_back(q.x, q.y);
  }
  return list;
}

}  // namespace qv
