/*
 * Gives the TEM soundings, when such a term is present, their block of data rows in the joint
 * inversion, and refreshes their responses from the current model.
 */
#include "engine/joint/tem_term.h"
#include "engine/res_forward_invers.h"

// The calculation object's side of the TDEM term (engine/joint/tem_term.h).
namespace qv {

TEMTerm* ResForwardInvers::TDEMTerm() const {
  return jointTerms.Find<TEMTerm>();
}

void ResForwardInvers::SetupTDEMJoint() {
  TEMTerm* term = TDEMTerm();
  if (!term) return;
  term->SetCone(settings_.TEMCone);
  term->SetWeights(settings_.TDEMDataWeight, settings_.Invertvisible1);
  term->SetModelDerivative([this](double rho) { return ResDerivative(rho); });
  // Read before dataRowCount grows, so the term's rows start right behind those already counted.
  TEMRowOffset = dataRowCount;
  term->Setup(TermGrid(false), *host_);
  dataRowCount += term->RowCount();
  jointTerms.Join({term, TEMRowOffset, 0, &model});
}

bool ResForwardInvers::UpdateTEMStationModels() {
  TEMTerm* term = TDEMTerm();
  if (!term) return true;
  term->TakeModel(model);
  return term->Forward();
}

}  // namespace qv
