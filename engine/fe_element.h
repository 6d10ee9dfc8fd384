#pragma once

#include <array>

#include "engine/fe_mesh.h"

// Element coefficients of the topography-following mesh, for unit conductivity.
//
// Corners come in the element order 0 top-left, 1 bottom-left, 2 top-right,
// 3 bottom-right, x as stored in the mesh (strike-scaled), z down positive.
namespace qv {

using ElementCorners = std::array<double, 4>;

// The four triangles of the element's two diagonal splits, as corner triples:
// (0,1,2) and (1,3,2) split along 1-2, (0,1,3) and (0,3,2) along 0-3. Averaging the
// two splits keeps the element symmetric whichever way the surface slopes.
inline constexpr int kSplitTriangles[4][3] = {{0, 1, 2}, {1, 3, 2}, {0, 1, 3}, {0, 3, 2}};

// Fills stiffness, massDiag, massOff and size of `element` from its corners.
//
// triangleSplit (the top mesh row, which follows the surface most closely): the
// stiffness is half the sum of the linear-triangle stiffness of the four triangles,
// (b_i b_j + c_i c_j) / (8 A) each; size is half the summed triangle areas.
// Otherwise: the bilinear isoparametric quadrilateral, integrated with 4 x 4
// Gauss-Legendre points and the Jacobian taken once at the centre; size = |J|, a
// quarter of the area; a zero Jacobian leaves the stiffness 0.
// The mass comes from the four triangles in both cases (A/12 on the diagonal, A/24
// off it, per triangle): massDiag is its (0,0) entry, massOff its (0,1) entry.
void ComputeElementCoefficients(const ElementCorners& x, const ElementCorners& z,
                                bool triangleSplit, MeshElement& element);

// Adds half the linear-triangle mass (A/12 on the diagonal, A/24 off it) and, when
// withStiffness is set, half the linear-triangle stiffness ((b_i b_j + c_i c_j) / (8 A))
// of each of the four split triangles to the full matrices, so that they become the
// mean of the two splits. A collapsed triangle adds no stiffness. Returns half the
// summed triangle areas, the element's area.
double AddSplitTriangles(const ElementCorners& x, const ElementCorners& z, bool withStiffness,
                         ElementMatrix4& stiffness, ElementMatrix4& mass);

// Adds the bilinear isoparametric stiffness (4 x 4 Gauss-Legendre points, the Jacobian
// taken once at the centre; a zero Jacobian adds nothing) to `stiffness`; returns |J|.
double AddBilinearStiffness(const ElementCorners& x, const ElementCorners& z,
                            ElementMatrix4& stiffness);

// Twice the signed area of the triangle (p, q, r): positive when counter-clockwise in
// the (x, z) frame.
double TwiceSignedArea(double px, double pz, double qx, double qz, double rx, double rz);

}  // namespace qv
