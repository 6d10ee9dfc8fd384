#pragma once

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// The user's lower boundary of the visible model, made from where the data reach.

namespace qv {

class ModelSectionData;

// The boundary under the data coverage: per model column the bottom of the deepest
// row a datum reaches (a datum at its receiver's plotting x, at the surface plus its
// pseudo-depth), deepened to the straight lines between any two covered columns so
// that gaps are bridged and never shallower than the line, framed by the surface
// nodes at the outer edges of the first and last covered columns, and smoothed over
// three points (ends kept). Points are (x, z) in the section's chart coordinates.
// Empty when no datum with an observed value and a pseudo-depth lies over the mesh.
arofcomplexM CreateFromDataCoverage(const ModelSectionData& section, const Asource& sources);

// Sides of the model outline a drawn line starts and ends on.
namespace outlineside {
inline constexpr int Left = 0;
inline constexpr int Surface = 1;
inline constexpr int Right = 2;
}  // namespace outlineside

// The line the user drew from a point on the outline (startSide) through `points` to
// a point on the outline (endSide), stored left to right: reversed when it was drawn
// leftward, begun with the left surface corner when it starts on the left side and
// ended with the right surface corner when it ends on the right side. Empty for no
// points.
arofcomplexM BuildUserCuttingLine(const arofcomplexM& points, int startSide, int endSide,
                                  complex leftCorner, complex rightCorner);

// The pixel distance of point p from the segment a..b (all in pixels): the
// perpendicular distance to the line through a and b when p lies strictly within the
// segment's horizontal or vertical range and its foot falls on the segment, else twice
// the distance to the nearer end, so that a segment passing beside the point wins
// against one that only ends near it.
double PixelDistanceToSegment(double ax, double ay, double bx, double by, double px, double py);

// The outline of a model for drawing a cutting line on: the surface (x_i, s_i) of every
// x node from left to right, then the bottom corners (x_last, Zb) and (x_0, Zb), with Zb
// the deepest z node plus the largest surface z. Empty without two x nodes with a
// surface value each and a z node.
arofcomplexM BuildModelOutline(const arofdoubleM& xNodes, const arofdoubleM& surface,
                               const arofdoubleM& zNodes);

// Whether (x, z) lies inside the outline, where a drawn point may be placed: the
// even-odd rule, but a point within 1e-10 of an outline vertex counts as outside.
bool InsideModelOutline(const arofcomplexM& outline, double x, double z);

}  // namespace qv
