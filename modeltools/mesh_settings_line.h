#pragma once

#include <string>
#include <string_view>

#include "modeltools/mesh_constructor_settings.h"

// The mesh constructor's settings as one blank-separated line (stored in projects and
// restored on the next run).
namespace qv {

std::string MeshSettingsText(const MeshConstructorState& settings);

// Restores the settings from a line; an empty line changes nothing, a short one leaves
// the fields of its missing items as they are. A value outside its control's range
// (or not a number) is not taken; a step outside its bounds becomes not set. The file
// name of item 16 is never taken: only a file chosen in the dialog is read.
void ApplyMeshSettingsText(std::string_view line, MeshConstructorState& settings);

// Every setting brought back into its control's range (a value outside it, or not a
// number, takes the fresh window's; a step outside its bounds is not set): for a record
// read from a project file.
void ConfineMeshSettings(MeshConstructorState& settings);

}  // namespace qv
