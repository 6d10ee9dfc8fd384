#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// The derived quantities of the model's contour view (relative sensitivity, model
// quality, depth-of-investigation index): the calculation object keeps each as a node
// grid; a grid that no longer fits the model's nodes is recomputed without asking, one
// that fits is recomputed only when the user asks for it, since each costs at least a
// forward calculation and a Jacobian (the DOI two inversions).

namespace qv {

namespace derivedkind {
inline constexpr std::int32_t Sensitivity = 0;
inline constexpr std::int32_t Quality = 1;
inline constexpr std::int32_t DOIIndex = 2;
}  // namespace derivedkind

// The calculation object's side; the main window answers every call.
class DerivedQuantityHost {
 public:
  virtual ~DerivedQuantityHost() = default;
  // Hands the model to the calculation object and runs the forward calculation.
  virtual void PrepareCalculation() = 0;
  // Drops stale sensitivity and DOI grids (node counts changed since the last look).
  virtual void ResetSensitivity() = 0;
  // The stored node grid of a kind ([x node][depth node]); empty when none.
  virtual ararofdoubleM StoredGrid(std::int32_t kind) const = 0;
  // Computes the relative sensitivity and the model quality grids.
  virtual void CalcSensitivitySection() = 0;
  // Computes the DOI index grid.
  virtual void getdoiindexes() = 0;
};

// Brings the grid of `kind` up to date for a model of xNodes × zNodes nodes, asking
// before a recomputation of a grid that still fits, and returns it in `grid`. False
// when the user declined the DOI calculation (the display stays as it was); true
// otherwise, `grid` then empty when no fitting grid exists.
bool ObtainDerivedGrid(DerivedQuantityHost& host, std::int32_t kind, int xNodes, int zNodes,
                       ararofdoubleM& grid);

}  // namespace qv
