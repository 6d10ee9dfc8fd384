#pragma once

#include "modeltools/polygon_geometry.h"

// The edits that change the topology of a polygon model: adding and closing polygons,
// splitting, inserting, coupling, deleting and uncoupling nodes and polygons, and the
// bookkeeping after each (node classes, groups that fell apart, frame nodes nobody uses,
// the topography order).
//
// Every edit with a boolean result works on a copy of the arrays and hands it back only
// when it succeeds: a refusal (false) leaves nodes, polygons and the caller's ring exactly
// as they were. A success replaces the caller's arrays, so other variables that shared
// them keep the model as it was before the edit. An edit that would leave a ring with
// fewer than three distinct nodes, a reversed ring, a ring entry that is no node, or two
// nested groups in a model that had none of these is refused as well. A new polygon takes
// its parameters from `defaults` (MainState::DefaultPolygonParams).
namespace qv {

// The class of node v in group g: 2 when every edge of the group at v is shared by two
// polygons (or none touches it), else 1 when v occurs more than once in the group's
// rings, else 0. Changes nothing.
int ClassifyNode(int node, int group, const AllSpolygon& polygons, const Tnodes& nodes);
// Every part of the group not connected to its first polygon becomes a group of its own
// at the end (parts in order of their lowest polygon); the nodes of the group and of the
// new groups are reclassified, and off group 0 get kind 0.
void SplitDisconnectedGroup(int group, AllSpolygon& polygons, Tnodes& nodes);
// Whether the group is still valid after the listed nodes moved: no reversed ring, the
// edges at the moved nodes cross nothing (mode 0: within the group and other groups;
// mode 1: boundary edges against other groups only), no group nested.
bool CheckGroupGeometry(const arofintM& movedNodes, int group, const AllSpolygon& polygons,
                        int mode, const Tnodes& nodes);
// Whether the drawn path (the new point last) may take its new point; with `closing`
// the segment back to the first point is tested too.
bool CanExtendPath(const arofcomplexM& path, const AllSpolygon& polygons, const Tnodes& nodes,
                   bool closing);
// A new group with one polygon from the ring's points (new inner nodes). Refuses fewer
// than 3 points, points on one line, and a ring overlapping the model. A reversed ring
// is stored turned, and the caller's ring is turned with it.
bool AddPolygonFromRing(arofcomplexM& ring, AllSpolygon& polygons, Tnodes& nodes,
                        const aaa& defaults);
// A new polygon of group g from the path drawn from node s to node e (its first and last
// points at them) and the group's boundary walked back from e to s (the branch of the
// smallest angle at each node; `reverse` walks the other way). Refuses a walk that finds
// no way on or takes more steps than the group has nodes.
bool CloseAlongBoundary(int startNode, int endNode, int group, bool reverse, Tnodes& nodes,
                        AllSpolygon& polygons, const arofcomplexM& path, const aaa& defaults);
// CloseAlongBoundary against group 0; the new polygon's nodes then get their kinds on
// the box.
bool CloseAlongBoundaryAndClassify(int startNode, int endNode, bool reverse, Tnodes& nodes,
                                   AllSpolygon& polygons, const arofcomplexM& path,
                                   const aaa& defaults, const ModelBox& box);
// Divides the polygon of group g that holds the chord a-b into two (both with identifier
// -1); `identifier` is the divided polygon's. Refuses neighbouring nodes, a chord outside
// the polygon or crossing its edges, and a half without area.
bool SplitPolygonAlongChord(int a, int b, int group, int& identifier, Tnodes& nodes,
                            AllSpolygon& polygons);
// A new node on the edge a-b of group g at the point, moved onto the edge's line; it
// enters every ring of the group holding the edge. Refuses a point within 1e-4 of an end
// and an edge no ring of the group has.
bool InsertNodeOnEdge(int a, int b, int group, double verticalPixelsPerUnit,
                      double horizontalPixelsPerUnit, Tnodes& nodes, AllSpolygon& polygons,
                      const complex& point, const PixelMapping& axes);
// Couples node a (removed) into node b. Nodes of two groups couple only when both have
// class below 2 (otherwise nothing changes and the result is true); the groups then
// become one (group 0 always survives). Within a group, ring positions that would repeat
// b are dropped.
bool MergeNodes(int a, int b, int groupOfA, Tnodes& nodes, AllSpolygon& polygons, int groupOfB);
// Deletes node v of group g from every ring of the group and from the nodes. Refuses
// when a ring would keep fewer than 3 entries, when an edge of the group would then
// cross another (or another group's boundary), when groups would nest, and a node that
// another group uses.
bool DeleteNode(int node, int group, AllSpolygon& polygons, Tnodes& nodes);
// Deletes polygon i of group g and the nodes only it used; empty groups go, a group
// that fell apart is split, stray frame nodes are removed. The frame is never deleted
// (false); otherwise true.
bool DeletePolygon(int polygon, int group, AllSpolygon& polygons, Tnodes& nodes);
// Gives every ring position of node v after the first its own copy of the node (kind 0),
// then splits the group where it fell apart. Refuses a node of class 0.
bool SplitSharedNode(int node, int group, AllSpolygon& polygons, Tnodes& nodes);
// Gives polygon i its own copy of node v, when v has class above 0 and another polygon
// of the group uses it.
void DetachNodeFromPolygon(int node, int polygon, int group, Tnodes& nodes, AllSpolygon& polygons);
// Detaches every node of polygon i from the rest of its group; a polygon that touched
// the group only through shared nodes becomes a group of its own. The frame is never
// detached (false); otherwise true.
bool DetachPolygon(int polygon, int group, AllSpolygon& polygons, Tnodes& nodes);
// Deletes the nodes of the frame outline that the frame's own nodes do not include and
// no other polygon of group 0 uses.
void RemoveStrayFrameNodes(AllSpolygon& polygons, Tnodes& nodes);
// After topography node v moved: the frame's top again in descending x, and the polygons
// of group 0 at v re-threaded along the topography between v and its run of topography
// neighbours; group 0 is then reclassified. Nothing (false) unless v has kind 6 and the
// topography is used; false too when the change would spoil a ring (the model is then
// left as it was).
bool RebuildTopographyContacts(int node, bool useTopography, AllSpolygon& polygons, Tnodes& nodes);

}  // namespace qv
