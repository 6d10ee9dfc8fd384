#pragma once

// The model read with the data (the own format's "model" block, the model block of a
// Res2dInv inversion file) handed to the model section when the file is opened.

namespace qv {

struct MainState;
struct RawImport;
class ModelSectionData;

// The section's mesh from the file model's x and depth nodes on the topography, its
// fixed x nodes, cells and fixed flags, and with IP the polarizability grid; the colour
// range and the half-space value from the block's start and limit values, or where the
// file gave none from the data's start model and the cells. False, the section
// unchanged, when the nodes do not make a mesh or a grid does not fit it.
bool TakeFileModel(const RawImport& raw, MainState& state, ModelSectionData& section);

}  // namespace qv
