#pragma once

#include "engines64/engine_state.h"

// The finite-element system of one wavenumber k of the 2.5D problem
// div(sigma grad v) - k^2 sigma v = -q: element matrices combined with k and the cell
// conductivity, the mixed condition of the outer boundary (sides and bottom; the ground
// surface has no flux), their assembly into the lower band, and the right sides of one
// current source: a point source spread over the electrode's nodes, or with singularity
// removal the secondary source of the analytic half-space potential.
//
// Band storage: row r holds A(r, c) for r - (MeshNZ + 1) <= c <= r at position
// (MeshNZ + 1) - (r - c); only the offsets 0, 1, MeshNZ - 1, MeshNZ and MeshNZ + 1 can be
// non-zero.
namespace qv::engine64 {

// Zeros SystemBand, and SecondaryBand with singularity removal.
void ClearBands(EngineState& st);

// Conductivity of a mesh cell: 1 / ParamGrid, or in IP mode (1 - m / 100) / IPResistivity
// with the chargeability m (%) of the parameter grid.
double ElementConductivity(const EngineState& st, int cell);

// ElementMatrix (and with singularity removal ElementSourceMatrix) of `cell` for
// CurrentK, upper triangle with the diagonal; with add set both go into the bands.
void AssembleElement(EngineState& st, int cell, bool add);

// The same matrix without conductivity and source matrix, both triangles, into a
// caller-owned matrix (one per worker).
void AssembleElementLocal(const EngineState& st, int cell, ElementMatrix4& matrix);

// RightSide of a unit current at electrode e: 0.5 times each node weight (the cosine
// transform of a point current). Clears all of RightSide the first time after
// ClearWholeRightSide was set, afterwards only the nodes of the previous electrode.
void BuildPointSource(EngineState& st, int e);

// PrimaryPotential and RightSide of the electrode SourceIndex at (SourceX, SourceZ):
// the half-space potential of conductivity BackgroundConductivity (a surface source,
// or a buried one with its image) and SecondaryBand times it. Nodes on the source take
// their value from the homogeneous matrix row.
void BuildSecondarySource(EngineState& st);

}  // namespace qv::engine64
