#pragma once

#include "engines64/engine_state.h"
#include "engines64/field_system.h"

// The engine's own forward solution as the field system of the sensitivities and the
// matrix-free products: its mesh, its band systems per wavenumber, its element matrices,
// its secondary source and its worker pool, all over the engine state. The mesh must be
// built (BuildPaddedGrid, BuildNodesAndElements).
namespace qv::engine64 {

class EngineFieldSystem : public FieldSystem {
 public:
  explicit EngineFieldSystem(EngineState& st) : st_(st) {}

  int NodeCount() const override;
  int ElementCount() const override;
  std::array<int, 4> ElementNodes(int cell) const override;
  IntPoint ElementCell(int cell) const override;
  void SetWavenumber(int k) override;
  // Throws ForwardError for a singular system.
  void AssembleAndFactorize() override;
  const ararofdoubleM& FactorBand() const override;
  void SolveInPlace(const ararofdoubleM& factor, double* v) const override;
  void ElementMatrixLocal(int cell, CellMatrix& k) const override;
  void SourceField(int electrode, arofdoubleM& out) override;
  void ParallelFor(int count, const std::function<void(int index, int slot)>& body) override;

 private:
  EngineState& st_;
};

}  // namespace qv::engine64
