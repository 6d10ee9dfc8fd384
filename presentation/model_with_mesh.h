#pragma once

#include <string>

#include "presentation/mod2d_model.h"

// Loadmod2d: the mesh, the topography and the model of a MOD2D file replace the
// current ones, and the data set is brought onto the new surface.

namespace qv {

struct MainState;
class ModelSectionData;
class PrepareHost;

// The model's mesh and grids into the section and the state: depth axis offset and
// reference elevation from topo_shift, the topography from the surface depths, the
// topography coefficient, the mesh at the shown parameter's half-space value, then
// "rho" and "eta" grids into the grids that hold them; the layered boundaries are
// dropped. False, nothing changed, for a model without nodes.
bool TakeModelWithMesh(const Mod2dModel& model, MainState& state, ModelSectionData& section);

// Read (lengths converted when the program's name holds "ostr"), taken, and the data
// set's geometry refreshed on the new topography. False (with the reader's message)
// when nothing was taken.
bool Loadmod2d(const std::string& fileName, MainState& state, ModelSectionData& section,
               PrepareHost& host);

}  // namespace qv
