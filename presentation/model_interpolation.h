#pragma once

#include <functional>
#include <string>
#include <vector>

#include "numeric/arrays.h"
#include "presentation/mod2d_model.h"

// A model read from a MOD2D or Res2dInv file taken over onto the current mesh
// (interpolated, or copied cell for cell when the meshes agree), or with its own mesh.

namespace qv {

class ModelSectionData;

// The running program's file name: a name holding "mt" (the interpolating load) or
// "ostr" (the mesh-and-model load) works in kilometres. Set once at start.
std::string& ModelProgramName();

// 1/1000 for a file in "m" read by a program in kilometres, 1000 for one in "km" read
// by a program in metres, else 1.
double ModelLengthFactor(const std::string& units, bool programInKilometres);

// Every length of the model (nodes, surface depths, offset, geographic and cutting
// points) times the factor.
void ScaleModelLengths(Mod2dModel& model, double factor, bool withPoints);

// The loaded mesh is the section's: as many nodes and surface depths, each within a
// relative 1e-4, and the same topography coefficient.
bool SameMesh(const Mod2dModel& model, const ModelSectionData& section);

// The index of the last parameter whose name contains `part`; -1 for none.
int LastParameterNamed(const Mod2dModel& model, const std::string& part);

// The apply mode: resistivity (and, with IP, polarizability) of the model onto the
// section's mesh, in the grids that hold them by paramMode. False, the section
// unchanged, without a "rho" parameter.
bool InterpolateModelOntoSection(const Mod2dModel& model, ModelSectionData& section, int paramMode,
                                 bool hasIP);

// The grid-only mode: parameter `index` of the model on the section's mesh, starting
// from a copy of the section's working grid. Plain cell values: a resistivity is
// interpolated in its logarithm and given back as the value.
ararofdoubleM InterpolatedParameterGrid(const Mod2dModel& model, int index,
                                        const ModelSectionData& section);

// Load12dModel on a file: read, lengths converted (ModelProgramName holding "mt"), then
// the apply or grid-only mode; `choose` picks the parameter of the grid-only mode from
// the names (called only with two or more). A file that cannot be read shows its
// message. False when nothing was taken.
bool Load12dModel(const std::string& fileName, bool apply, ararofdoubleM& grid,
                  ModelSectionData& section, int paramMode, bool hasIP,
                  const std::function<int(const std::vector<std::string>&)>& choose);

}  // namespace qv
