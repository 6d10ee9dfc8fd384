#pragma once

#include "numeric/arrays.h"

// Resistivity and polarizability in the model section by the parameter shown: while
// resistivity is shown (mode 0) the working grid holds it and the stored grid the
// polarizability, and the other way round in mode 1.

namespace qv {

class ModelSectionData;

inline constexpr int kResistivity = 0;
inline constexpr int kPolarizability = 1;

// A [column][row] copy of the parameter's grid (the values shown for the working one).
ararofdoubleM ParameterGrid(const ModelSectionData& section, int paramMode, int parameter);

// Writes a grid of the section's shape into the grid that holds the parameter (the
// working one through the section's clamp, its overlays merged first); false and
// nothing written when the shape differs.
bool SetParameterGrid(ModelSectionData& section, int paramMode, int parameter,
                      const ararofdoubleM& grid);

// The same for the per-cell limit pairs.
bool SetParameterLimits(ModelSectionData& section, int paramMode, int parameter,
                        const ararofcomplexM& limits);

}  // namespace qv
