#pragma once

// The model section's model handed to the working state and back: the project file and
// the scripts keep it as plain data (state/model_section_state.h).

namespace qv {

class ModelSectionData;
struct MainState;

// The section's model as the project keeps it (state.modelSection).
void TakeModelSection(const ModelSectionData& section, MainState& state);

// Gives the section the kept model: the section's reference elevation becomes the line
// frame's, the mesh is rebuilt from the nodes under the state's topography points, then
// the kept fields replace what the rebuild produced. Nothing happens
// without at least two x and two z nodes; a grid or a per-node list whose shape does
// not fit the mesh is left out (the cells keep what the rebuild gave them), as is a
// value range that is no range.
void ApplyModelSection(const MainState& state, ModelSectionData& section);

}  // namespace qv
