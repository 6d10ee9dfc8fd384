#pragma once

#include "engine/res_forward_invers.h"

// The steps of ResForwardInvers::BuildMesh, each in its own file.
namespace qv {

// z (down positive) of a mesh node at relative depth d below a column whose surface
// is at `topo`:
//   water row (d < 0): topo + d * max(topo - waterSurface, 0), so d = -1 is the water
//                      surface when the ground lies below it;
//   otherwise:         min(topo + d (1 + (Tmax - topo) / gridBottom * flattening),
//                          Tmax + d),
// Tmax being the lowest surface point and gridBottom the depth of the model grid's
// last line. Flattening 0 keeps every row at its depth below the surface.
double NodeHeight(double topo, double d, double deepestSurface, double gridBottom,
                  double flattening, double waterSurface);

// Heights, interpolation weights and nearest nodes of every electrode (clears the old
// weights first); fills calc.unplacedElectrodes.
void MapElectrodesToMesh(ResForwardInvers& calc);

// Secondary scheme: each electrode's near elements, the surface segments of sloping
// ground, each surface electrode's near segments and space angle, and the primary's
// shared columns (previous kept when it still fits).
void BuildSecondarySchemeData(ResForwardInvers& calc, PrimaryColumns previous = {});

}  // namespace qv
