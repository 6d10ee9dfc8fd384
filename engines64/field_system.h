#pragma once

#include <array>
#include <functional>

#include "numeric/arrays.h"

// What the sensitivity matrix and the matrix-free products take of the engine's
// finite-element forward solution: the mesh cells, the system matrix of one wavenumber
// with its factorisation and solves, the element matrix of one cell, the source field
// of the singularity removal and the worker pool. The forward solution implements it over
// the engine state (mesh, bands, electrode weights); tests implement it over small meshes.
//
// Band matrices are rows of the lower band with the diagonal last; a factor holds the
// unit-lower factor and the reciprocal pivots in the same layout.
namespace qv::engine64 {

using CellMatrix = std::array<std::array<double, 4>, 4>;

class FieldSystem {
 public:
  virtual ~FieldSystem() = default;

  virtual int NodeCount() const = 0;
  virtual int ElementCount() const = 0;
  // The corner nodes of a mesh cell: upper left, lower left, upper right, lower right.
  virtual std::array<int, 4> ElementNodes(int cell) const = 0;
  // The model cell (column, row of ParamGrid) whose parameter the mesh cell takes; a
  // negative index for none.
  virtual IntPoint ElementCell(int cell) const = 0;

  // CurrentWavenumber := k and CurrentK := Wavenumbers[k].
  virtual void SetWavenumber(int k) = 0;
  // Clears the bands, assembles every cell for CurrentK and factorises the system into
  // FactorBand().
  virtual void AssembleAndFactorize() = 0;
  virtual const ararofdoubleM& FactorBand() const = 0;
  // v := A^-1 v with a factor of the system (the current one or a kept copy).
  virtual void SolveInPlace(const ararofdoubleM& factor, double* v) const = 0;
  // The cell's matrix for CurrentK without conductivity, both triangles, boundary terms
  // included.
  virtual void ElementMatrixLocal(int cell, CellMatrix& k) const = 0;
  // With singularity removal: the total node potential (primary plus secondary) of a
  // source at the electrode for CurrentK, from the current factor.
  virtual void SourceField(int electrode, arofdoubleM& out) = 0;

  // Runs body(index, slot) for index 0 .. count - 1 on the engine's pool and returns when
  // all are done; slot (0 .. ThreadCount - 1) is the worker's own.
  virtual void ParallelFor(int count, const std::function<void(int index, int slot)>& body) = 0;
};

}  // namespace qv::engine64
