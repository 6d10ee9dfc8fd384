#pragma once

#include <functional>
#include <optional>
#include <string>

// The polygon model sampled on the mesh as a point table "x z rho eta grav mag": 25
// points in every cell (1/6 .. 5/6 across it, 0 .. 4/6 down it), each with the values
// of the polygon that holds it, or of the model frame where none does.
namespace qv {

class ModelSectionData;

// What a polygon gives a sample point: resistivity, polarisability (as stored, in per
// cent), density and magnetic susceptibility.
struct PolygonSampleValues {
  double rho = 0.0;
  double eta = 0.0;
  double grav = 0.0;
  double mag = 0.0;
};

// The values of the first polygon after the model frame that holds the point (x, mesh
// z growing downward); nothing when no polygon holds it.
using PolygonAtPoint = std::function<std::optional<PolygonSampleValues>(double x, double z)>;

struct PolygonGridSampling {
  const ModelSectionData* section = nullptr;  // x nodes, z nodes, the shown cell grid
  double verticalShift = 0.0;                 // the depth axis' label offset
  double ipUnitFactor = 1.0;
  PolygonAtPoint polygonAt;
  PolygonSampleValues background;  // the model frame's values
};

// The table, lines ended by CR LF; z is written as −(mesh z + verticalShift).
std::string PolygonGridText(const PolygonGridSampling& sampling);
// Writes the table; false (after a message naming the file) when it cannot be written.
bool SAvePoltogrid(const std::string& fileName, const PolygonGridSampling& sampling);

}  // namespace qv
