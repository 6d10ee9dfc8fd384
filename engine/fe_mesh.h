#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "numeric/arrays.h"

// Records of the finite-element mesh of the resistivity forward solution.
//
// The mesh is structured: one mesh column per vertical line of the padded model grid
// and one node per horizontal line, so node (column c, row r) has index c * R + r with
// R nodes per column. Element (c, r) has index c * (R - 1) + r and the nodes
//   0 = top-left (c, r), 1 = bottom-left (c, r + 1),
//   2 = top-right (c + 1, r), 3 = bottom-right (c + 1, r + 1).
// Units are metres; the vertical coordinate z grows downwards. Node x is scaled by the
// strike factor (cos of the strike angle); the electrode mapping compares in the
// unscaled frame.
//
// Field order is part of the contract (task and project files address members by
// position): keep it when adding.
namespace qv {

// Outer-boundary kind of a node: where the mixed boundary condition applies.
enum MeshBoundaryKind : std::int32_t {
  InteriorNode = 0,  // interior and ground surface
  SideNode = 1,      // first or last column
  BottomNode = 2,    // last row
  CornerNode = 3,    // last row of the first or last column
};

struct MeshNode {
  double x = 0.0;  // strike factor times the column's x
  double z = 0.0;  // vertical position, down positive
  std::int32_t boundaryKind = InteriorNode;
};

// The element matrices for unit conductivity: the 2.5D system of a wavenumber k is
// stiffness + k^2 mass, scaled by the element's conductivity.
struct MeshElement {
  // Upper triangle of the symmetric 4 x 4 stiffness matrix, in the order (0,0), (0,1),
  // (0,2), (0,3), (1,1), (1,2), (1,3), (2,2), (2,3), (3,3); see StiffnessEntry.
  std::array<double, 10> stiffness{};
  double massDiag = 0.0;  // mass coefficient of every diagonal entry
  double massOff = 0.0;   // mass coefficient of every off-diagonal entry
  std::array<std::int32_t, 4> nodeIndex{};
  // Positive for a non-degenerate element: the area for the top row (triangle split),
  // the absolute Jacobian determinant at the centre (a quarter of the area) below.
  double size = 0.0;
  std::int32_t cellColumn = 0;  // model-grid cell of the element
  std::int32_t cellRow = 0;
};

// A full 4 x 4 element matrix in the local node order of MeshElement::nodeIndex.
using ElementMatrix4 = std::array<std::array<double, 4>, 4>;

using arnode = DynArray<MeshNode>;
using artr = DynArray<MeshElement>;

// One piece of the ground surface between two neighbouring mesh columns (secondary
// scheme: the topography correction of the right-hand side).
struct SurfaceSegment {
  double midX = 0.0;
  double midZ = 0.0;
  double length = 0.0;
  double normalX = 0.0;  // outward normal: up, out of the ground
  double normalZ = 0.0;
  std::int32_t leftNode = 0;
  std::int32_t rightNode = 0;
  std::int32_t element = 0;  // the element under the segment
};

using arsurfseg = DynArray<SurfaceSegment>;

// Position of entry (a, b) of the symmetric 4 x 4 element matrix in
// MeshElement::stiffness.
inline int StiffnessEntry(int a, int b) {
  if (a > b) std::swap(a, b);
  static constexpr int kOffset[4] = {0, 4, 7, 9};
  return kOffset[a] + (b - a);
}

}  // namespace qv
