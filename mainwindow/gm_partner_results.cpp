/*
 * Counts a partner's data, keeps its model grid and brings its calculated values back into the
 * state's store. Results are matched by point index and then confirmed by position and observed
 * value, so a store that has changed since the run does not receive foreign values.
 */
#include "mainwindow/gm_partner_results.h"

#include "engine/res_forward_invers.h"
#include "numeric/array_helpers.h"
#include "state/main_state.h"

namespace qv {

// Partner 1 counts gravity values and 2 magnetic ones; a point with both counts for either.
int GMPartnerDatumCount(const MainState& state, int partner) {
  if (partner != 1 && partner != 2) return 0;
  int count = 0;
  for (const obs& p : state.methods.gravityMagnetic.GMPoints)
    if ((partner == 1 ? p.GravObs : p.MagObs) != NoValue) ++count;
  return count;
}

// The kind is itself the index into JointGrids, hence the test before the write.
void TakeGMPartnerGrid(MainState& state, const ararofdoubleM& grid, int kind) {
  if (kind == 2 || kind == 3) state.kept.JointGrids[kind] = CopyDoubleMatrix(grid);
}

void TakeGMPartnerResults(MainState& state, const ResForwardInvers& calc) {
  if (!calc.crossGradientJoint || !calc.GravityMagneticPartner()) return;
  const bool gravity = calc.PartnerIs(PartnerKind::Gravity);
  DynArray<obs>& points = state.methods.gravityMagnetic.GMPoints;
  const GMTerm* term = calc.GravityMagneticTerm();
  if (!term) return;
  const DynArray<GMPoint>& run = term->terms.GMPoints;
  // Points are paired by index, so a different count leaves the whole store untouched.
  if (run.Length() != points.Length()) return;
  for (int i = 0; i < points.Length(); ++i) {
    obs& p = points[i];
    const GMPoint& q = run[i];
    // Only a point of the same place and observed value is the one computed.
    if (p.Pos != q.x) continue;
    // A point whose observed value no longer equals the run's keeps the GravCalc it had.
    if (gravity && p.GravObs != NoValue && p.GravObs == q.gravityObserved)
      p.GravCalc = q.gravityCalculated;
    if (!gravity && p.MagObs != NoValue && p.MagObs == q.magneticObserved)
      p.MagCalc = q.magneticCalculated;
  }
}

}  // namespace qv
