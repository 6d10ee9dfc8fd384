#pragma once

// The cell terms of the complex-conductivity (Cole-Cole) finite elements, shared by the
// time-domain calculation in the program and in the console engine: the cell matrix at
// a wavenumber without the conductivity, and the mixed-boundary term of an outer edge
// (the far-field term, which the resistivity console engine's assembly uses too).
namespace qv {

// a (4 x 4, row-major) := S + k² M, S from the upper triangle `stiffness` (order 0-0,
// 0-1, 0-2, 0-3, 1-1, 1-2, 1-3, 2-2, 2-3, 3-3), M with massDiagonal on the diagonal and
// massOffDiagonal elsewhere.
void ComplexCellMatrix(const double stiffness[10], double massDiagonal, double massOffDiagonal,
                       double k, double a[16]);

// The term e of the edge from (xa, za) to (xb, zb) at wavenumber k, seen from the reference
// point (cx, cz): r the distance to the edge midpoint, beta = K1/K0(k r) (1 from k r = 200),
// o = |(dxa + dxb)(dza - dzb) - (dxa - dxb)(dza + dzb)|, e = beta k o / (12 r). 0 when k r
// is not positive (no wavenumber, or an edge through the reference point).
double BoundaryEdgeTerm(double xa, double za, double xb, double zb, double cx, double cz, double k);

// Adds the edge term e between local corners ca and cb: e off the diagonal, 2e on it.
void AddEdgeTerm(int ca, int cb, double e, double a[16]);

}  // namespace qv
