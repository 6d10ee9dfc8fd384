/*
 * Presents the engine state as a field system and holds nothing but a reference to it. A
 * wavenumber is selected first, then the system is assembled and factorised, and then source
 * fields can be solved with that factor. Selecting another wavenumber leaves the old factor in
 * place until the next assembly.
 */
#include "engines64/engine_field_system.h"

#include "engines64/assembly64.h"
#include "engines64/band_ldlt.h"
#include "engines64/forward64.h"

namespace qv::engine64 {

int EngineFieldSystem::NodeCount() const {
  return st_.Mesh.NodeCount;
}

int EngineFieldSystem::ElementCount() const {
  return st_.Mesh.ElementCount;
}

std::array<int, 4> EngineFieldSystem::ElementNodes(int cell) const {
  const auto& n = st_.Mesh.Elements[cell].nodes;
  return {n[0], n[1], n[2], n[3]};
}

IntPoint EngineFieldSystem::ElementCell(int cell) const {
  const auto& c = st_.Mesh.Elements[cell].cell;
  return IntPoint{c[0], c[1]};
}

void EngineFieldSystem::SetWavenumber(int k) {
  st_.Forward.CurrentWavenumber = k;
  st_.Assembly.CurrentK = st_.Wavenumbers[k];
}

// Neighbouring elements add to the same band entries, so the bands are cleared before the loop;
// factorising has to wait for the last element.
void EngineFieldSystem::AssembleAndFactorize() {
  ClearBands(st_);
  for (int cell = 0; cell < st_.Mesh.ElementCount; ++cell) AssembleElement(st_, cell, true);
  FactorizeSystem(st_, st_.Forward.CurrentWavenumber);
}

const ararofdoubleM& EngineFieldSystem::FactorBand() const {
  return st_.Forward.FactorBand;
}

void EngineFieldSystem::SolveInPlace(const ararofdoubleM& factor, double* v) const {
  SolveBandInPlace(factor, v, BandDotOrder::Blocks4);
}

void EngineFieldSystem::ElementMatrixLocal(int cell, CellMatrix& k) const {
  AssembleElementLocal(st_, cell, k);
}

// Solves for the secondary potential and adds the primary one, node by node. The source position
// goes through the shared assembly state, so calls for two electrodes must not overlap.
void EngineFieldSystem::SourceField(int electrode, arofdoubleM& out) {
  AssemblyState& a = st_.Assembly;
  a.SourceX = st_.ElectrodeList[electrode].x;
  a.SourceZ = st_.ElectrodeList[electrode].MeshZ;
  a.SourceIndex = electrode;
  BuildSecondarySource(st_);
  if (out.Length() != st_.Mesh.NodeCount) out = arofdoubleM(st_.Mesh.NodeCount);
  LDLTSolve(st_.Forward.FactorBand, a.RightSide, out);
  for (int n = 0; n < st_.Mesh.NodeCount; ++n) out[n] += a.PrimaryPotential[n];
}

void EngineFieldSystem::ParallelFor(int count,
                                    const std::function<void(int index, int slot)>& body) {
  // Qualified, because the plain name would find this member function instead of the free one.
  engine64::ParallelFor(st_, count, body);
}

}  // namespace qv::engine64
