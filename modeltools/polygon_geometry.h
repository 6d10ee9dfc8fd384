#pragma once

#include <functional>

#include "engine/boundary_geometry.h"
#include "numeric/arrays.h"
#include "numeric/point_in_polygon.h"
#include "state/polygon_records.h"

// Geometric tests, screen measures, queries and deep copies on a polygon model (the
// records of state/polygon_records.h). Free functions on the arrays they are given; the
// screen measures take the chart's axes as an explicit PixelMapping.
//
// Edge walks (crossings, picking, node classes) use the frame's outline only (its ring up
// to the second occurrence of the first entry); every other ring is walked whole and
// cyclically. Containment uses whole rings, so the frame (outline forward and back)
// never contains a point.
//
// Degenerate cases, decided on the true sign of the orientation (numeric/orientation.h):
//  * A point within 1e-10 of a ring vertex in both coordinates is outside. Otherwise a
//    ray towards growing x counts the edges it crosses, half-open in z (an edge counts
//    when one end is at or below the point's z and the other strictly above), so
//    horizontal edges never count and a point on an edge is inside on the edges facing
//    growing x only: for the unit square x = 0 is inside, x = 1 outside.
//  * Segments sharing an end (exact equality) never cross, nor do collinear overlapping
//    segments; an end touching the other segment crosses it only when the free end lies
//    on the negative side of that segment's line (SegmentsCross of the engine).
//  * A ring is reversed when the sum of its triple area terms (each counted only when the
//    triple's centroid lies inside the ring) is not positive: an empty ring, a ring of
//    collinear points, or one running clockwise in (x, z) axes.
//
// Ring entries are trusted to be node indices (the readers check them); group, polygon
// and node arguments outside the arrays give the "nothing found" answer.
namespace qv {

// One chart axis: a monotonic conversion from model units to pixels and its inverse.
struct AxisMapping {
  std::function<double(double)> toPixel;
  std::function<double(double)> fromPixel;
};

// The chart's current axes: horizontal (bottom) for x, vertical (left) for z.
struct PixelMapping {
  AxisMapping horizontal;
  AxisMapping vertical;
};

// pixel = origin + value * pixelsPerUnit on each axis (pixelsPerUnit not 0).
PixelMapping LinearPixelMapping(double pixelsPerUnitX, double pixelsPerUnitZ, double originX = 0.0,
                                double originZ = 0.0);

double PixelOfX(const PixelMapping& axes, double x);
double PixelOfZ(const PixelMapping& axes, double z);
double XOfPixel(const PixelMapping& axes, double px);
double ZOfPixel(const PixelMapping& axes, double pz);

// The model box: left and right x, top and bottom z.
struct ModelBox {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
};

// A polygon parameter read as an integer: integers and booleans as they are, reals
// rounded half to even, texts parsed as a number (rounded), otherwise `fallback`.
int PolygonParamAsInt(const PolygonParam& value, int fallback = -1);

// The number of leading ring positions that form edges: for group 0 polygon 0 the
// position of the second occurrence of the first entry (the whole ring when it has
// none), for every other polygon the ring length.
int EdgePositions(const AllSpolygon& polygons, int group, int polygon);

// Calls f(start node, end node) for every edge of the polygon, cyclically over its edge
// positions.
template <class F>
void ForEachPolygonEdge(const AllSpolygon& polygons, int group, int polygon, F&& f) {
  const arofintM& ring = polygons[group][polygon].ring;
  const int n = EdgePositions(polygons, group, polygon);
  for (int k = 0; k < n; ++k) f(ring[k], ring[(k + 1) % n]);
}

// ---- Points, segments and rings ----

bool PointInNodeRing(const complex& point, const arofintM& ring, const Tnodes& nodes);
// SegmentsCross(A, B, C, D): engine/boundary_geometry.h.
bool NodeSegmentsCross(int a, int b, int c, int d, const Tnodes& nodes);
bool RingIsReversed(const arofcomplexM& ring);
bool NodeRingIsReversed(const arofintM& ring, const Tnodes& nodes);
void ReverseRingIfNeeded(arofcomplexM& ring);
// Whether every point of the ring lies on one straight line (exactly): a ring without
// area, which no turning makes a polygon.
bool RingIsCollinear(const arofcomplexM& ring);
// No two segments of the open path cross (segments sharing a position skipped; the
// closing segment is not tested). Paths of up to 3 points are simple.
bool PathIsSimple(const arofcomplexM& path);
// The path's last segment (second-to-last point to `point`, which the caller has
// appended) crosses one of the segments before it. Fewer than 3 points never cross.
bool PathSegmentCrossesPath(const complex& point, const arofcomplexM& path);
// P1P2 crosses an edge of the group whose two ends both have class below 2.
bool SegmentCrossesGroup(const complex& p1, const complex& p2, int group, const Tnodes& nodes,
                         const AllSpolygon& polygons);
// SegmentCrossesGroup for every group but `excludedGroup` (-1: none).
bool SegmentCrossesOtherGroups(const complex& p1, const complex& p2, int excludedGroup,
                               const Tnodes& nodes, const AllSpolygon& polygons);
// The segment a-b crosses an edge of the group that has neither a nor b as an end.
bool NodeSegmentCrossesGroup(int a, int b, int group, const Tnodes& nodes,
                             const AllSpolygon& polygons);
// The same against the edges of one polygon of the group.
bool NodeSegmentCrossesPolygon(int a, int b, int group, const Tnodes& nodes,
                               const AllSpolygon& polygons, int polygon);
// The point lies inside a polygon of a group other than `excludedGroup` (-1: none).
bool PointInOtherGroups(const complex& point, int excludedGroup, const AllSpolygon& polygons,
                        const Tnodes& nodes);
// The first node of polygon 0 of either group lies inside a polygon of the other; false
// for a = b.
bool GroupsNested(int a, int b, const AllSpolygon& polygons, const Tnodes& nodes);
// A ring about to become a polygon: its first point lies inside a polygon other than the
// frame, or the first node of such a polygon lies inside the ring.
bool RingOverlapsModel(const arofcomplexM& ring, const AllSpolygon& polygons, const Tnodes& nodes);
// The first polygon (groups and polygons ascending, the frame skipped) holding (x, z);
// -1, -1 when there is none.
void FindPolygonAtPoint(const AllSpolygon& polygons, int& group, int& polygon, double x, double z,
                        const Tnodes& nodes);
// Rings i and j of the group have an entry in common (true for i = j).
bool PolygonsShareNode(int i, int j, int group, const AllSpolygon& polygons);

// ---- Picking and measures (pixels through the axes) ----

// The node nearest to the point in pixels; among equally near nodes the last inner one,
// a border node only when strictly nearer. Node 0 and pixel distance 1e40 without nodes.
int NearestNode(const complex& point, const Tnodes& nodes, const PixelMapping& axes,
                double& modelDistance, double& pixelDistance);
// The line point nearest in pixels; line and point -1 when the lines have no points.
void NearestLinePoint(const complex& point, const lines& modelLines, const PixelMapping& axes,
                      double& modelDistance, int& lineIndex, int& pointIndex,
                      double& pixelDistance);
// The nearest line segment (point j to j + 1); line -1 when there is none.
void NearestLineSegment(const complex& point, const lines& modelLines, const PixelMapping& axes,
                        double& pixelDistance, int& lineIndex, int& segmentIndex);
// Pixels from the point to the segment: the distance to its line when the foot point
// falls on it, else twice the distance to the nearer end (so that an edge passing beside
// the point wins over one whose end is near).
double PixelDistanceToSegment(const complex& q1, const complex& q2, const complex& point,
                              const PixelMapping& axes);

// What the edge pickers found.
struct EdgePick {
  int endNode = -1;
  int startNode = -1;
  int group = -1;
  bool nearEnd = false;  // an end within the snap radius and under a tenth of the edge
  double pixelDistance = 1e30;
};
// The nearest edge of any polygon; the result is its nearer end node when that lies
// within 2 pixels (the start node on a tie), else -1.
int NearestEdgeNode(const complex& point, const Tnodes& nodes, const AllSpolygon& polygons,
                    const PixelMapping& axes, EdgePick& pick);
// The same over edges whose ends both have class below 2, with a 7-pixel radius; the
// pick's distance is then the distance to the nearer end.
int NearestFreeEdgeNode(const complex& point, const Tnodes& nodes, const AllSpolygon& polygons,
                        const PixelMapping& axes, EdgePick& pick);
// Moves the point onto the line through a and b: keeps x and takes the line's z when the
// edge is wider than tall on screen, else keeps z; interpolated in pixels.
void SnapPointToSegmentLine(complex& point, double verticalPixelsPerUnit,
                            double horizontalPixelsPerUnit, const complex& a, const complex& b,
                            const PixelMapping& axes);
// The angle between u and v in degrees, 0 to 180; 180 when either has zero length, so a
// degenerate direction never wins a smallest-angle choice.
double VectorAngle(const complex& u, const complex& v);

// ---- Model box and frame ----

// A new frame: four corners (top ones on the topography when it is used), the topography
// points strictly inside the box from right to left (kind 6), group 0 holding the frame
// polygon. Topography points sorted by x. Returns the number of frame nodes.
int BuildModelFrame(Tnodes& nodes, SPolygon& group0, const arofcomplexM& topography,
                    bool useTopography, const ModelBox& box);
// The kind a node gets from its place on the box (tolerance 1e-5).
int BorderKindOfPoint(int node, const AllSpolygon& polygons, const Tnodes& nodes,
                      const ModelBox& box);
// Extents of the inner (kind 0) nodes.
void InnerNodeExtents(double& smallestX, double& largestX, const Tnodes& nodes, double& largestZ);
// Border nodes onto the box sides by their kinds: one node, or all of them.
void MoveBorderNodeToBox(Tnode& n, const ModelBox& box);
void MoveBorderNodesToBox(Tnodes& nodes, const ModelBox& box);
// The proposed box holds every inner and bottom node.
bool BoxHoldsModelNodes(const Tnodes& nodes, const ModelBox& box);
// Keeps a moved node (proposed x, z) inside the box and a border node on its side; false
// for the frame's own nodes (unchanged) and for nodes not held on a side.
bool ConstrainBorderNode(int node, const arofcomplexM& topography, bool useTopography,
                         const Tnodes& nodes, const AllSpolygon& polygons, double& z, double& x,
                         const ModelBox& box);

// ---- Queries ----

// Polygons named by their identifier (parameter 0), group and index.
struct PolygonRefs {
  arofintM identifiers;
  arofintM groups;
  arofintM polygons;
};
void PolygonsUsingNodes(const arofintM& nodeList, int group, const AllSpolygon& polygons,
                        PolygonRefs& out);
void PolygonsOfGroup(int group, const AllSpolygon& polygons, PolygonRefs& out);
void PolygonRef(int group, int polygon, const AllSpolygon& polygons, PolygonRefs& out);
bool GroupOfNode(int node, int& group, const AllSpolygon& polygons);
// Distinct nodes in order of first appearance; with `freeOnly` only nodes not fixed and
// of kind 0. `allFree`: no node fixed or off kind 0.
void NodesOfGroup(bool freeOnly, int group, const AllSpolygon& polygons, arofintM& nodeList,
                  bool& allFree, const Tnodes& nodes);
void NodesOfPolygon(bool freeOnly, int group, int polygon, arofintM& nodeList, bool& allFree,
                    const Tnodes& nodes, const AllSpolygon& polygons);
bool FindInRing(int value, const arofintM& list, int& position);
int NextRingPos(int position, const arofintM& ring, int& node);
int PrevRingPos(int position, const arofintM& ring, int& node);
int AddUniqueIndex(arofintM& list, int value);

// ---- Deep copies (sharing nothing with the source) ----

Tnode CopyNodeRecord(const Tnode& node);  // the merge fields are 0 in the copy
Tnodes CopyNodes(const Tnodes& nodes);
lines CopyLines(const lines& source);  // without the chart series
Polygon CopyPolygon(const Polygon& polygon);
SPolygon CopySPolygon(const SPolygon& group);
AllSpolygon CopyAllPolygons(const AllSpolygon& polygons);

}  // namespace qv
