#pragma once

#include <functional>
#include <vector>

#include "engine/fe_mesh.h"
#include "numeric/arrays.h"

// What the secondary-potential scheme needs of a structured, column-major mesh (node
// (c, r) = c R + r, element (c, r) = c (R - 1) + r, R node rows): the elements around an
// electrode (its local background conductivity), the ground-surface segments of sloping
// ground, the segments next to a surface electrode, the opening angle of the ground at
// it, and the correction of the right-hand side for the primary's flux through a sloping
// surface. The program's calculation object and the console engine share them, so that
// both schemes follow the surface the same way.
namespace qv {

struct StructuredMesh {
  int rowCount = 0;     // node rows R
  int columnCount = 0;  // node columns
};

// The elements (up to four around each of the electrode's weight nodes) that touch the
// most of its nodes, without those whose size is 0 (`size` of element index).
arofintM NearElementsOf(const StructuredMesh& mesh, const arofcomplexM& nodeWeights,
                        const std::function<double(int)>& size);

// The top nodes (x, z) of every column lie within 0.05 of the first one's z.
bool SurfaceIsFlat(const std::vector<double>& topZ);

// One segment per pair of neighbouring columns: left node i R, right node (i + 1) R, the
// element i (R - 1) under it, midpoint, length and the outward normal (up, out of the
// ground). topX is the stored (strike-scaled) x.
arsurfseg SurfaceSegmentsOf(const StructuredMesh& mesh, const std::vector<double>& topX,
                            const std::vector<double>& topZ);

// Segments next to a surface electrode: with two weight nodes the one joining them, and
// every segment with an end node that carries more than 0.9 of the weight.
arofintM NearSegmentsOf(const arsurfseg& segments, const arofcomplexM& nodeWeights);

// 2 (alpha_left + alpha_right), alpha the angle between the downward vertical and the
// direction from the electrode (x, z) to the top node one column beside its main node
// (the node of weight above 0.9, or its only node); 2 pi without a main node. columnX are
// the unscaled column positions, topZ the top nodes' z.
double SpaceAngleOf(const StructuredMesh& mesh, const arofcomplexM& nodeWeights,
                    const arofdoubleM& columnX, const std::vector<double>& topZ, double x,
                    double z);

// The primary's flux through the sloping surface, which the uniform half-space does not
// have, added to rhs with the segments' linear shape functions: for every segment not in
// `nearSegments` and not shorter than 1e-7, with r the distance from the source (xs,
// zSource) to its midpoint and cos the cosine between that direction and its normal,
// c = cos length q k sigma0 / 6 share (q = K1/K0 of k r, 1 from k r = 200 on) goes to its
// end nodes as c (2 p_l + p_r) and c (p_l + 2 p_r). Nothing at k = 0.
void AddSurfaceCorrection(const arsurfseg& segments, const arofintM& nearSegments, double xs,
                          double zSource, double share, double k, double sigma0,
                          const double* primary, double* rhs);

}  // namespace qv
