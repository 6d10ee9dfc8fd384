#include "engine/joint/tem_term.h"
#include "engine/res_forward_invers.h"

// The calculation object's side of the TDEM term (engine/joint/tem_term.h).
namespace qv {

TEMTerm* ResForwardInvers::TDEMTerm() const {
  return jointTerms.Find<TEMTerm>();
}

bool ResForwardInvers::HasTEMStations() const {
  const TEMTerm* term = TDEMTerm();
  return term && term->HasStations();
}

void ResForwardInvers::SetupTDEMJoint() {
  TEMTerm* term = TDEMTerm();
  if (!term) return;
  term->SetCone(settings_.TEMCone);
  PartnerGrid grid;
  grid.x = gridX;
  grid.depth = gridDepth;
  grid.topo = gridTopo;
  grid.topoFlattening = topoFlattening;
  grid.waterSurface = waterSurface;
  TEMRowOffset = dataRowCount;
  term->Setup(grid, *host_);
  dataRowCount += term->RowCount();
}

bool ResForwardInvers::UpdateTEMStationModels() {
  TEMTerm* term = TDEMTerm();
  if (!term) return true;
  term->TakeModel(model);
  return term->ComputeResponses();
}

bool ResForwardInvers::AddTEMSensitivities() {
  TEMTerm* term = TDEMTerm();
  if (!term) return true;
  // d rho / d(model variable) of every cell at its resistivity.
  ararofdoubleM factors(model.Length());
  for (int c = 0; c < model.Length(); ++c) {
    factors[c] = arofdoubleM(model[c].Length(), 0.0);
    for (int r = 0; r < model[c].Length(); ++r) {
      const double rho = model[c][r];
      if (rho != NoValue && rho > 0.0) factors[c][r] = ResDerivative(rho);
    }
  }
  term->TakeModel(model);
  term->SetCellDerivatives(cellMap.cellParameter, factors);
  return term->AddJacobianBlock(JacobianColumns, TEMRowOffset, 0);
}

void ResForwardInvers::SaveTEMResponses() {
  if (TEMTerm* term = TDEMTerm()) term->SaveResponses();
}

void ResForwardInvers::RestoreTEMResponses() {
  if (TEMTerm* term = TDEMTerm()) term->RestoreResponses();
}

}  // namespace qv
