#pragma once

#include "numeric/arrays.h"
#include "state/model_slots.h"

// Copies between the model section and the five model slots, and the small array
// helpers that go with them.

namespace qv {

class ModelSectionData;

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
