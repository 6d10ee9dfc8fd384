#include <algorithm>

#include "engine/mt_forward.h"
#include "engine/res_forward_invers.h"

// The MT stations joined to the resistivity inversion: the calculation object's side of
// the term (engine/joint/mt_term.h).
namespace qv {

void ResForwardInvers::SetupMTJoint() {
  MTTerm& term = *MagnetotelluricTerm();
  if (!term.First()) return;
  const CalcSettings& s = settings_;
  term.SetModes(
      {s.Mmode1, s.Emode1, s.MTEffInversion, s.MTBerdImpedance, s.ipper1, s.MTStaticShifts});
  term.SetCallbacks([this] { return StopRequested(); }, [this] { host_->ProcessMessages(); });
  term.SetModelDerivative([this](double rho) { return ResDerivative(rho); });
  term.SetWeights(s.MTWeight, s.MTResistivityWeight);
  term.TakeModel(model);
  if (!term.Setup(TermGrid(false), *host_)) return;
  MTRowOffset = dataRowCount;
  dataRowCount += term.RowCount();
  // The static-shift columns come after every other parameter.
  jointTerms.Join({&term, MTRowOffset, parameterCount, &model});
}

}  // namespace qv
