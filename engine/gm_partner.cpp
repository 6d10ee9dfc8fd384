#include "engine/res_forward_invers.h"
#include "numeric/array_helpers.h"

// Gravity or magnetics as the cross-gradient partner: the calculation object's side of
// the term (engine/joint/gm_term.h), which the window hands over before a run.
namespace qv {

bool ResForwardInvers::SetupGravMagJoint() {
  GMTerm* term = GravityMagneticTerm();
  if (!term) return false;  // the run was refused before: no point has data
  term->SetKind(PartnerIs(PartnerKind::Magnetic) ? 1 : 0);
  PartnerGrid grid = TermGrid(true);
  grid.cellParameter = CopyIntMatrix(cellMap.cellParameter);  // the term keeps its own
  grid.range = PartnerRange;
  grid.dataWeight = PartnerIs(PartnerKind::Gravity)
                        ? settings_.GravityDataWeight
                        : kMagneticDataWeight * settings_.MagneticDataWeight;
  return term->Setup(grid, *host_);
}

}  // namespace qv
