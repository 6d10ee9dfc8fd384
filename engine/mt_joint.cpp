#include <algorithm>

#include "engine/mt_forward.h"
#include "engine/res_forward_invers.h"

// The MT stations joined to the resistivity inversion: the calculation object's side of
// the term (engine/joint/mt_term.h).
namespace qv {

MTTerm* ResForwardInvers::MagnetotelluricTerm() const {
  return jointTerms.Find<MTTerm>();
}

bool ResForwardInvers::MTSecondInUse() const {
  return MagnetotelluricTerm()->SecondInUse();
}

bool ResForwardInvers::MTBothModes() const {
  return MagnetotelluricTerm()->BothModes();
}

void ResForwardInvers::SetupMTJoint() {
  MTTerm& term = *MagnetotelluricTerm();
  if (!term.First()) return;
  const CalcSettings& s = settings_;
  term.SetModes(
      {s.Mmode1, s.Emode1, s.MTEffInversion, s.MTBerdImpedance, s.ipper1, s.MTStaticShifts});
  term.SetCallbacks([this] { return StopRequested(); }, [this] { host_->ProcessMessages(); });
  PartnerGrid grid;
  grid.x = gridX;
  grid.depth = gridDepth;
  grid.topo = gridTopo;
  grid.topoFlattening = topoFlattening;
  grid.cellParameter = cellMap.cellParameter;
  grid.parameterCount = cellMap.parameterCells.Length();
  grid.parameterCells = cellMap.parameterCells;
  term.TakeModel(model);
  if (!term.Setup(grid, *host_)) return;
  MTRowOffset = dataRowCount;
  dataRowCount += term.RowCount();
}

void ResForwardInvers::UpdateMTRows() {
  MagnetotelluricTerm()->UpdateRows();
}

void ResForwardInvers::SaveMTResponses() {
  MagnetotelluricTerm()->SaveResponses();
}

void ResForwardInvers::RestoreMTResponses() {
  MagnetotelluricTerm()->RestoreResponses();
}

bool ResForwardInvers::RunMTForward(bool withSensitivities) {
  MTTerm& term = *MagnetotelluricTerm();
  if (!term.First()) return true;
  term.TakeModel(model);
  if (!withSensitivities) {
    term.Forward();
    return true;
  }
  // d rho / d(model variable) per parameter at its first cell's resistivity, as the
  // main rows take it.
  const int P = term.First()->parameterCount;
  arofdoubleM F(P, 0.0);
  for (int p = 0; p < std::min(P, cellMap.parameterCells.Length()); ++p) {
    const Points& cells = cellMap.parameterCells[p];
    if (cells.IsEmpty()) continue;
    const IntPoint c = cells[0];
    if (c.x >= 0 && c.x < model.Length() && c.y >= 0 && c.y < model[c.x].Length())
      F[p] = ResDerivative(model[c.x][c.y]);
  }
  term.SetParameterFactors(F);
  return term.AddJacobianBlock(JacobianColumns, MTRowOffset, firstMTStaticShift);
}

}  // namespace qv
