#pragma once

#include <string>
#include <vector>

#include "numeric/arrays.h"

// The model table of the sibling 1D sounding program (".mdl"): one layer per line,
// resistivity first, polarizability second in the IP layout (four numbers or more on
// the first line of two), the layer's depth last; "/" starts a comment. Shown in the
// "1D model" window as a table of texts and put into every column of the mesh.

namespace qv {

class ModelSectionData;

inline constexpr int kMaxTableLayers = 1000;

struct LayerTable {
  bool IPLayout = false;
  arofdoubleM Rho, Eta;
  arofdoubleM Thickness;              // one fewer than the layers
  arofcomplexM RhoLimits, EtaLimits;  // NoValue: unset
};

// False with the reason (file and line) for fewer than two layers, more than
// kMaxTableLayers, or depths that do not increase.
bool ReadLayerTable(const std::vector<std::string>& lines, const std::string& fileName,
                    LayerTable& table, std::string& error);

// The texts of the "1D model" window: the header row, then per layer N, H (empty in the
// last row), rho, rho.min, rho.max and with `withEta` eha, eha.min, eha.max.
std::vector<std::vector<std::string>> LayerTableCells(const LayerTable& table, bool withEta);

// The cells read back: a number of 0.01..10000 for a thickness, resistivity or both
// resistivity limits together; 0..80 for a polarizability, both its limits together
// at 0..90. Other cells keep the table's values.
void TakeLayerTableCells(LayerTable& table, const std::vector<std::vector<std::string>>& cells,
                         bool withEta);

// Every cell column: the table resampled onto the mean node depths of its two node
// columns (from the local surface), resistivity and its limits into the grids that hold
// them, with `withEta` the polarizability too.
void PutLayerTableOnMesh(const LayerTable& table, bool withEta, ModelSectionData& section,
                         int paramMode);

}  // namespace qv
