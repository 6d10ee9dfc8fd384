#pragma once

#include <array>
#include <string>

#include "numeric/arrays.h"
#include "sections/model_section_types.h"

// The five model slots in which the user keeps models to compare, and the small array
// helpers that go with them.

namespace qv {

class ModelSectionData;

// One stored model. Grids are [column][row]; a slot is empty while xNodes is.
struct buffrec {
  std::string name;
  ararofdoubleM rho;  // resistivity grid
  ararofdoubleM eta;  // polarizability grid
  arofdoubleM xNodes;
  arofdoubleM zNodes;
  arofdoubleM topElevations;     // the surface at the x nodes
  double topoCoefficient = 1.0;  // how strongly the surface shape is carried down
  ararofcomplexM rhoLimits;      // per cell (lower, upper)
  ararofcomplexM etaLimits;
  ararofboolM fixed;
  arofboolM xNodeFixed;  // per x node: an electrode node
  alayers layers;

  bool IsEmpty() const { return xNodes.IsEmpty(); }
};

inline constexpr int ModelSlotCount = 5;
using ModelSlotArray = std::array<buffrec, ModelSlotCount>;

// "Model 1" ... "Model 5"; with language 1 the Russian word for cell instead of "Model".
void NameModelSlots(ModelSlotArray& slots, int language);

// Copies the section's model into slot n after asking for the slot's name (a cancelled
// input keeps the name). The active parameter (paramMode) comes from the section's
// working grid, the other one from its second grid. Nothing without x nodes or for a
// slot number outside 0..4.
void StoreModelSlot(ModelSlotArray& slots, int n, const ModelSectionData& section, int paramMode);

// The reverse copy, with the mesh draped under `topography` again. False (and the
// section unchanged) for an empty slot or a slot number outside 0..4. A stored grid
// whose shape does not fit the stored nodes is left out: its cells keep the start
// value.
bool RestoreModelSlot(const ModelSlotArray& slots, int n, ModelSectionData& section, int paramMode,
                      const arofcomplexM& topography);

// Empties every slot (a new data set); the names stay.
void ClearModelSlots(ModelSlotArray& slots);

Points CopyPoints(const Points& points);

}  // namespace qv
