/*
 * Decides whether a stored node grid can be used or must be recomputed, asks the user where
 * needed, and hands back the grid that then fits.
 */
#include "presentation/derived_quantity.h"

#include "platform/messages.h"
#include "presentation/node_grids.h"

namespace qv {

bool ObtainDerivedGrid(DerivedQuantityHost& host, std::int32_t kind, int xNodes, int zNodes,
                       ararofdoubleM& grid) {
  host.PrepareCalculation();
  // Reads the host's grid afresh at each call, so the test at the end sees a recomputed grid.
  const auto fits = [&] { return GridHasShape(host.StoredGrid(kind), xNodes, zNodes); };
  if (kind == derivedkind::DOIIndex) {
    // Runs before the fit test, so that a stale DOI grid is dropped before it could pass.
    host.ResetSensitivity();
    if (!fits()) {
      if (!platform::AskYesNo("It is takes same time as two inversions, continue?", false))
        return false;
      host.getdoiindexes();
    } else if (platform::AskYesNo("Recalculate DOI?", false)) {
      host.getdoiindexes();
    }
  } else {
    const char* question =
        kind == derivedkind::Quality ? "Recalculate Quality?" : "Recalculate Sensitivity?";
    if (!fits() || platform::AskYesNo(question, false)) host.CalcSensitivitySection();
  }
  grid = fits() ? host.StoredGrid(kind) : ararofdoubleM();
  return true;
}

}  // namespace qv
