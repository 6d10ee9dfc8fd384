#pragma once

#include <string>
#include <vector>

#include "numeric/arrays.h"

// A two-dimensional model as the MOD2D text file carries it: the mesh (x nodes along
// the line, depth nodes below the local surface, the surface depth at every x node and
// the topography coefficient), the offset of the depth axis, the cutting line, the
// geographic ends of the line and one grid per parameter ([column][row]: nx - 1
// columns of nz - 1 cells). Lengths are in `Units`; nothing here converts them.

namespace qv {

struct Mod2dParameter {
  std::string Name;  // "rho", "eta", or what the file calls it
  bool IsLog = false;
  double ScaleMin = 0.0;  // the colour-scale range
  double ScaleMax = 0.0;
  ararofdoubleM Values;
  // Written only: the per-cell (lower in re, upper in im) limits, same shape.
  ararofcomplexM Bounds;
};

struct Mod2dModel {
  std::string Units = "m";
  arofcomplexM GeoCoords;  // (x, y) pairs
  double TopoCoefficient = 0.0;
  double TopoShift = 0.0;  // the depth axis' offset: minus the reference elevation, or 0
  arofcomplexM Cutting;    // (x, elevation relative to -TopoShift) pairs
  arofdoubleM XNodes;
  arofdoubleM ZNodes;
  arofdoubleM SurfaceDepths;  // one per x node
  std::vector<Mod2dParameter> Parameters;
  // Written only: the fixed flags shared by every parameter, same shape as the grids.
  ararofboolM Fixed;
};

}  // namespace qv
