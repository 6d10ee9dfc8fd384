#pragma once

#include <array>
#include <span>

#include "engine/fe_element.h"

// Locating a point (an electrode) in the mesh and interpolating on an element.
namespace qv {

// Whether (px, pz) lies inside the polygon xs, zs (same length, at least one vertex):
// a point within 1e-10 of a vertex in both coordinates is inside; otherwise a ray in
// +x direction is crossed with every edge (the first edge joins the last vertex to the
// first), half-open in z so that a ray through a vertex counts once.
bool PointInPolygon(double px, double pz, std::span<const double> xs, std::span<const double> zs);

// Interpolation weights of the point at the four corners of an element: every split
// triangle (kSplitTriangles) that contains the point adds its linear barycentric
// coordinates to its corners; the sums are divided by their total, and a corner whose
// weight is 0.001 or less in magnitude gets exactly 0. All zero when no triangle holds
// the point.
std::array<double, 4> ElementPointWeights(const ElementCorners& x, const ElementCorners& z,
                                          double px, double pz);

}  // namespace qv
