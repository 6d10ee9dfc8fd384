#pragma once

#include <vector>

// The main window's side of the "Mesh constructor": the settings a run starts from
// (those of the last construction, or defaults from the data or the current section)
// and what an applied construction does to the model section.
namespace qv {

struct MainState;
class ModelSectionData;

// Fills the state's mesh constructor record for a run: the node-edited flags cleared,
// the electrode positions of the mesh, then the kept settings line or the defaults
// (auto: from the data's pseudo-depths; otherwise from the section's nodes) with the
// start values. False, with nothing to run, when there are no level depths or the
// defaults are refused (after their message).
bool PrepareMeshConstruction(MainState& state, const ModelSectionData& section, bool automatic);

// The depths of the pseudosection levels the mesh reaches down to: the kept list, or
// the deepest pseudo-depth of the data; empty when the data give none.
std::vector<double> MeshLevelDepths(const MainState& state);

// Applies the record's nodes: electrode-node flags and start values into the section,
// the current nodes kept where the user did not edit them (an edit of the mesh), the
// mesh rebuilt with the start value of the active parameter; the model is changed and
// the settings are kept for the next run. False (nothing changed) without nodes.
bool ApplyMeshConstruction(MainState& state, ModelSectionData& section, bool automatic);

}  // namespace qv
