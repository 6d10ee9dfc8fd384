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

// Zeros SystemBand, and UnitBand with singularity removal.
void ClearBands(EngineState& st);

// Conductivity of a mesh cell: 1 / ParamGrid, or in IP mode (1 - m / 100) / IPResistivity
// with the chargeability m (%) of the parameter grid.
double ElementConductivity(const EngineState& st, int cell);

// ElementMatrix of `cell` for CurrentK times the cell's conductivity, upper triangle with
// the diagonal; with add set it goes into SystemBand, and with singularity removal the
// matrix of unit conductivity into UnitBand.
void AssembleElement(EngineState& st, int cell, bool add);

// The same matrix without conductivity and source matrix, both triangles, into a
// caller-owned matrix (one per worker).
void AssembleElementLocal(const EngineState& st, int cell, ElementMatrix4& matrix);

// RightSide of a unit current at electrode e: 0.5 times each node weight (the cosine
// transform of a point current). Clears all of RightSide the first time after
// ClearWholeRightSide was set, afterwards only the nodes of the previous electrode.
void BuildPointSource(EngineState& st, int e);

// With singularity removal: the filled diagonals of UnitBand and SystemBand, compact
// (SecondaryDiagonals), for BuildSecondarySource. After the assembly of a wavenumber,
// before its factorisation.
void PrepareSecondaryDiagonals(EngineState& st);

// The local conductivity sigma0 of a source electrode: the mean conductivity of its
// NearElements (cells under a thousandth of the largest of them left out), or
// BackgroundConductivity (1 when that is no positive number) when none is left.
double SourceConductivity(const EngineState& st, int electrode);

// The secondary source of a unit current at `electrode` (singularity removal), into the
// caller's vectors of NodeCount entries (one pair per worker): primary := the half-space
// potential of conductivity sigma0 (SourceConductivity) and opening angle SpaceAngle,
// K0(k r) / (SpaceAngle sigma0) for a surface source, half of it from the source and half
// from its image for a buried one, nodes on the source taking their value from the
// homogeneous system row; rhs := (sigma0 UnitBand - SystemBand) primary, plus over
// sloping ground the primary's flux through the surface segments away from the
// electrode. The total potential is the solution of rhs plus primary. Reads the
// SecondaryDiagonals of the current wavenumber and the mesh only.
void BuildSecondarySource(const EngineState& st, int electrode, double* primary, double* rhs);

// The same for electrode SourceIndex into PrimaryPotential and RightSide.
void BuildSecondarySource(EngineState& st);

}  // namespace qv::engine64
