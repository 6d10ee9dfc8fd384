/*
 * Moves models between the section and the slots in which the user keeps them for comparison. The
 * section holds its grids as active and other parameter, while a slot holds them as resistivity
 * and polarizability; storing and restoring translate between the two with paramMode. A model
 * stored in one mode can therefore be restored in the other. Both directions copy the arrays, so
 * later changes to the section do not alter a stored model.
 */
#include "mainwindow/model_slot_copies.h"

#include <cmath>
#include <optional>

#include "numeric/array_helpers.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

// Slot numbers count from 0, while the default names count from 1: slot 0 is "Model 1".
bool ValidSlot(int n) {
  return n >= 0 && n < ModelSlotCount;
}

// A [column][row] grid fits a mesh of `columns` × `rows` cells.
template <class Grid>
bool Fits(const Grid& grid, int columns, int rows) {
  if (grid.Length() != columns) return false;
  for (int c = 0; c < grid.Length(); ++c)
    if (grid[c].Length() != rows) return false;
  return true;
}

}  // namespace

void NameModelSlots(ModelSlotArray& slots, int language) {
  const std::string word = language == 1 ? "\u042F\u0447\u0435\u0439\u043A\u0430" : "Model";
  for (int i = 0; i < ModelSlotCount; ++i) slots[i].name = word + " " + std::to_string(i + 1);
}

void StoreModelSlot(ModelSlotArray& slots, int n, const ModelSectionData& section, int paramMode) {
  // A section without nodes is refused before the user is asked for a name, and would otherwise
  // leave a slot that counts as empty.
  if (!ValidSlot(n) || section.XNodes.IsEmpty()) return;
  buffrec& slot = slots[n];
  // Cancelling affects only the name; the model is stored all the same and replaces the slot's
  // former one.
  if (std::optional<std::string> name =
          platform::InputBox("Buffer", "Name of the model in this slot", slot.name))
    slot.name = *name;

  const ararofdoubleM working =
      section.ValueLayers.IsEmpty() ? ararofdoubleM() : CopyDoubleMatrix(section.ValueLayers[0]);
  const ararofdoubleM other = CopyDoubleMatrix(section.OtherValues);
  const ararofcomplexM workingLimits = CopyComplexMatrix(section.Bounds);
  const ararofcomplexM otherLimits = CopyComplexMatrix(section.OtherBounds);
  // With paramMode 1 the working grid is polarizability and goes to eta, the second grid to rho.
  // Limits are swapped in the same way, so each pair stays with its parameter.
  slot.rho = paramMode == 1 ? other : working;
  slot.eta = paramMode == 1 ? working : other;
  slot.rhoLimits = paramMode == 1 ? otherLimits : workingLimits;
  slot.etaLimits = paramMode == 1 ? workingLimits : otherLimits;
  slot.layers = CopyLayers(section.Layers);
  slot.fixed = CopyBoolMatrix(section.Fixed);
  slot.xNodes = CopyDoubles(section.XNodes);
  slot.xNodeFixed = CopyBools(section.XNodeFixed);
  slot.zNodes = CopyDoubles(section.ZNodes);
  slot.topElevations = section.GetTopography();
  slot.topoCoefficient = section.TopoDecay;
}

bool RestoreModelSlot(const ModelSlotArray& slots, int n, ModelSectionData& section, int paramMode,
                      const arofcomplexM& topography) {
  // All refusals come before the first write to the section, which is what keeps it unchanged on
  // false.
  if (!ValidSlot(n) || slots[n].IsEmpty()) return false;
  const buffrec& slot = slots[n];
  const int columns = slot.xNodes.Length() - 1;
  const int rows = slot.zNodes.Length() - 1;
  if (columns < 1 || rows < 1) return false;

  section.TopoDecay = slot.topoCoefficient;
  // The electrode nodes are marked before the mesh is set, which keeps them.
  if (slot.xNodeFixed.Length() == slot.xNodes.Length())
    section.XNodeFixed = CopyBools(slot.xNodeFixed);
  else if (section.XNodeFixed.Length() != slot.xNodes.Length())
    section.XNodeFixed = arofboolM(slot.xNodes.Length(), false);
  // The surface comes from the topography passed in, not from the slot's topElevations. The start
  // value 0.0 remains visible only in cells whose stored grid is left out below.
  section.SetMesh(CopyDoubles(slot.xNodes), CopyDoubles(slot.zNodes), topography, 0.0);
  // The reverse of the choice made when storing: a model saved with paramMode 1 and restored with
  // 0 puts rho into the working grid and eta into the second one.
  const ararofdoubleM& working = paramMode == 1 ? slot.eta : slot.rho;
  const ararofdoubleM& other = paramMode == 1 ? slot.rho : slot.eta;
  const ararofcomplexM& workingLimits = paramMode == 1 ? slot.etaLimits : slot.rhoLimits;
  const ararofcomplexM& otherLimits = paramMode == 1 ? slot.rhoLimits : slot.etaLimits;
  // Grids are laid in after the mesh is set and checked against the slot's own nodes, each by
  // itself, so one misfit does not hold back the others.
  if (!section.ValueLayers.IsEmpty() && Fits(working, columns, rows))
    section.ValueLayers[0] = CopyDoubleMatrix(working);
  if (Fits(other, columns, rows)) section.OtherValues = CopyDoubleMatrix(other);
  if (Fits(workingLimits, columns, rows)) section.Bounds = CopyComplexMatrix(workingLimits);
  if (Fits(otherLimits, columns, rows)) section.OtherBounds = CopyComplexMatrix(otherLimits);
  if (Fits(slot.fixed, columns, rows)) section.Fixed = CopyBoolMatrix(slot.fixed);
  section.Layers = CopyLayers(slot.layers);
  return true;
}

void ClearModelSlots(ModelSlotArray& slots) {
  // Dropping the x nodes is enough, because IsEmpty looks at nothing else. The remaining arrays
  // stay allocated until the slot is stored again.
  for (buffrec& slot : slots) slot.xNodes = arofdoubleM();
}

Points CopyPoints(const Points& points) {
  return points.Clone();
}

}  // namespace qv
