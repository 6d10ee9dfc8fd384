#pragma once

#include "engines64/engine_state.h"
#include "engines64/field_system.h"

// The matrix-free products of the incomplete Gauss-Newton and NLPCG modes: J x and
// J^T v in the transformed spaces of the stored sensitivity matrix, data weights
// included, each one extra solve per source and wavenumber with the factors kept by
// PrepareIncompleteGN.
namespace qv::engine64 {

// Forward solution of the current model that keeps the factor of every wavenumber
// (WavenumberFactors) and, with StoreSourceFields, every source's node potential
// (StoredFields); sets PotentialSum, CalcPotential and CalcApparent of every receiver.
void PrepareIncompleteGN(EngineState& st, FieldSystem& fs);

// q := J x (x: ParamCount values, scaled in place; q: DataCount values).
void JacobianProduct(EngineState& st, FieldSystem& fs, arofdoubleM& x, arofdoubleM& q);
// q := J^T v (v: DataCount values, scaled in place; q: ParamCount values).
void AdjointProduct(EngineState& st, FieldSystem& fs, arofdoubleM& v, arofdoubleM& q);

}  // namespace qv::engine64
