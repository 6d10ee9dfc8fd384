/*
 * Edits a model of polygon groups whose rings hold indices into one shared node array, so removing
 * a node also renumbers the rings. Adding, splitting, merging and deleting run on working copies
 * through OnCopy, which hands them back only when the edit succeeds and brings no fault into a
 * sound model. SplitDisconnectedGroup and DetachNodeFromPolygon work in place and serve as steps
 * inside such edits. Node classes are derived from the rings and are refreshed after the rings
 * change. The frame, first polygon of the first group, is exempt from several checks.
 */
#include "modeltools/polygon_topology.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qv {

namespace {

bool ValidGroup(const AllSpolygon& polygons, int group) {
  return group >= 0 && group < polygons.Length();
}

// The group is tested first, so that a bad group index is not used to read the polygon count.
bool ValidPolygon(const AllSpolygon& polygons, int group, int polygon) {
  return ValidGroup(polygons, group) && polygon >= 0 && polygon < polygons[group].Length();
}

bool ValidNode(const Tnodes& nodes, int node) {
  return node >= 0 && node < nodes.Length();
}

// The frame is known by its position alone, so an edit has to keep group 0 first and the frame
// first within it.
bool IsFrame(int group, int polygon) {
  return group == 0 && polygon == 0;
}

complex NodePoint(const Tnodes& nodes, int i) {
  return complex{nodes[i].x, nodes[i].z};
}

// Moves the later elements down one place and drops the last; k must be a valid index, so the
// array may not be empty.
template <class T>
void EraseAt(DynArray<T>& a, int k) {
  for (int i = k; i < a.High(); ++i) a[i] = std::move(a[i + 1]);
  a.SetLength(a.Length() - 1);
}

// k may equal the length, which appends. The value is copied first because it may refer to an
// element of this array, which the resize and the shift would disturb.
template <class T>
void InsertAt(DynArray<T>& a, int k, const T& value) {
  const T copy = value;
  a.SetLength(a.Length() + 1);
  for (int i = a.High(); i > k; --i) a[i] = std::move(a[i - 1]);
  a[k] = copy;
}

bool Holds(const arofintM& ring, int value) {
  return std::find(ring.begin(), ring.end(), value) != ring.end();
}

bool GroupHolds(const SPolygon& group, int node) {
  return std::any_of(group.begin(), group.end(),
                     [node](const Polygon& p) { return Holds(p.ring, node); });
}

// Counts on a sorted copy, because unique drops only equal neighbours: 4 7 4 is sorted to 4 4 7
// and gives 2.
int DistinctCount(const arofintM& ring) {
  std::vector<int> v(ring.begin(), ring.end());
  std::sort(v.begin(), v.end());
  return static_cast<int>(std::unique(v.begin(), v.end()) - v.begin());
}

// The distinct nodes of the group's rings.
std::vector<int> GroupNodes(const SPolygon& group) {
  // The nodes come out in the order of their first appearance, each once, however many rings share
  // them.
  std::vector<int> out;
  for (const Polygon& p : group)
    for (int v : p.ring)
      if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
  return out;
}

// ClassifyNode reads the rings and not the stored classes, so the nodes can be updated one by one
// in any order.
void ReclassifyGroup(int group, const AllSpolygon& polygons, Tnodes& nodes) {
  if (!ValidGroup(polygons, group)) return;
  for (int v : GroupNodes(polygons[group]))
    nodes[v].nodeClass = ClassifyNode(v, group, polygons, nodes);
}

// Deletes node v from the node array; ring entries above it move down by one.
void RemoveNodeIndex(int v, Tnodes& nodes, AllSpolygon& polygons) {
  // Entries equal to v are left as they are and would then name the following node, so callers
  // take v out of every ring first. Removing node 4 turns the entries 3 5 6 into 3 4 5.
  EraseAt(nodes, v);
  for (SPolygon& group : polygons)
    for (Polygon& p : group)
      for (int& entry : p.ring)
        if (entry > v) --entry;
}

// Sets the position only; class, kind and the remaining fields start with Tnode's own defaults.
Tnode NewInnerNode(const complex& p) {
  Tnode t;
  t.x = p.re;
  t.z = p.im;
  return t;
}

Polygon NewPolygon(const arofintM& ring, const aaa& params) {
  Polygon p;
  p.ring = ring;
  p.params = params;
  return p;
}

// A fault that no edit may bring into a model: a ring entry that is no node, a node in
// the rings of two groups, a frame ring without its way back over nodes of its outline,
// a ring (the frame aside) with fewer than 3 distinct nodes or running reversed, two
// nested groups.
bool HasFault(const AllSpolygon& polygons, const Tnodes& nodes) {
  // Remembers the group in which each node was met. Rings of one group may share a node, a second
  // group may not. This pass runs first because the checks below use the ring entries to read
  // nodes.
  std::vector<int> groupOf(nodes.Length(), -1);
  for (int g = 0; g < polygons.Length(); ++g)
    for (const Polygon& p : polygons[g])
      for (int v : p.ring) {
        if (!ValidNode(nodes, v)) return true;
        if (groupOf[v] >= 0 && groupOf[v] != g) return true;
        groupOf[v] = g;
      }
  if (!polygons.IsEmpty() && !polygons[0].IsEmpty()) {
    const arofintM& frame = polygons[0][0].ring;
    // The first m entries of the frame ring are its outline and the rest is the way back, so m at
    // the full length means that there is no way back.
    const int m = EdgePositions(polygons, 0, 0);
    if (m >= frame.Length()) return true;
    for (int k = m; k < frame.Length(); ++k)
      if (std::find(frame.begin(), frame.begin() + m, frame[k]) == frame.begin() + m) return true;
  }
  for (int g = 0; g < polygons.Length(); ++g)
    for (int i = 0; i < polygons[g].Length(); ++i) {
      if (IsFrame(g, i)) continue;
      const arofintM& ring = polygons[g][i].ring;
      if (DistinctCount(ring) < 3 || NodeRingIsReversed(ring, nodes)) return true;
    }
  for (int a = 0; a < polygons.Length(); ++a)
    for (int b = a + 1; b < polygons.Length(); ++b)
      if (GroupsNested(a, b, polygons, nodes)) return true;
  return false;
}

// Runs the edit on copies of the arrays and hands them back only when it succeeds and
// brings in no fault the model did not have.
template <class Edit>
bool OnCopy(AllSpolygon& polygons, Tnodes& nodes, Edit&& edit) {
  // The edit sees only these copies, so it can return false halfway through without undoing
  // anything.
  AllSpolygon workPolygons = CopyAllPolygons(polygons);
  Tnodes workNodes = nodes.Clone();  // merge fields kept: the import edits in between
  if (!edit(workPolygons, workNodes)) return false;
  // The original is examined only when the result has a fault. A model that was already faulty can
  // therefore still be edited.
  if (HasFault(workPolygons, workNodes) && !HasFault(polygons, nodes)) return false;
  polygons = std::move(workPolygons);
  nodes = std::move(workNodes);
  return true;
}

}  // namespace

// Derives the class from the group's edges at v: 2 when each of them is used at least twice,
// otherwise 1 when v stands at several ring positions and 0 when it does not. For two squares with
// one common side, both ends of that side get 1 and the other corners get 0.
int ClassifyNode(int v, int group, const AllSpolygon& polygons, const Tnodes& nodes) {
  (void)nodes;
  if (!ValidGroup(polygons, group)) return 2;
  struct Edge {
    int a, b, count;
  };
  std::vector<Edge> edges;
  int positions = 0;
  for (int i = 0; i < polygons[group].Length(); ++i) {
    const arofintM& ring = polygons[group][i].ring;
    // Only the edge positions count, so the frame's way back does not make its nodes look shared.
    const int n = EdgePositions(polygons, group, i);
    for (int k = 0; k < n; ++k)
      if (ring[k] == v) ++positions;
    ForEachPolygonEdge(polygons, group, i, [&](int a, int b) {
      if (a != v && b != v) return;
      // Two rings may run along a shared edge in opposite directions, so an edge matches either
      // way round.
      for (Edge& e : edges)
        if ((e.a == a && e.b == b) || (e.a == b && e.b == a)) {
          ++e.count;
          return;
        }
      edges.push_back({a, b, 1});
    });
  }
  // Without any edge at v this is true as well, so a node that no ring edge touches gets class 2.
  const bool allShared =
      std::all_of(edges.begin(), edges.end(), [](const Edge& e) { return e.count >= 2; });
  if (allShared) return 2;
  return positions > 1 ? 1 : 0;
}

// Labels the polygons by a flood fill over shared nodes, then leaves the first component in place
// and appends the others as new groups. Existing group numbers stay valid. A group that is still
// connected is only reclassified, which callers rely on after changing its rings.
void SplitDisconnectedGroup(int group, AllSpolygon& polygons, Tnodes& nodes) {
  if (!ValidGroup(polygons, group)) return;
  const int n = polygons[group].Length();
  std::vector<int> label(n, -1);
  int components = 0;
  // Components are numbered by their first polygon, so polygon 0 falls into component 0. In group
  // 0 this keeps the frame where IsFrame expects it.
  for (int start = 0; start < n; ++start) {
    if (label[start] >= 0) continue;
    std::vector<int> stack{start};
    label[start] = components;
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      for (int j = 0; j < n; ++j)
        if (label[j] < 0 && PolygonsShareNode(i, j, group, polygons)) {
          label[j] = components;
          stack.push_back(j);
        }
    }
    ++components;
  }
  const int firstNew = polygons.Length();
  if (components > 1) {
    std::vector<SPolygon> parts(components);
    for (int i = 0; i < n; ++i) parts[label[i]].Append(polygons[group][i]);
    polygons[group] = parts[0];
    for (int c = 1; c < components; ++c) polygons.Append(parts[c]);
  }
  std::vector<int> changed{group};
  for (int g = firstNew; g < polygons.Length(); ++g) changed.push_back(g);
  for (int g : changed) {
    ReclassifyGroup(g, polygons, nodes);
    // Outside group 0, which holds the frame, a node has no border or topography to belong to, so
    // its kind goes back to Inner.
    if (g != 0)
      for (int v : GroupNodes(polygons[g])) nodes[v].kind = nodekind::Inner;
  }
}

// Tests a group after some of its nodes were moved. The orientation is checked for all its rings
// except the frame, the crossings only for edges with a moved end, and the nesting against the
// whole model. Nothing is changed here.
bool CheckGroupGeometry(const arofintM& movedNodes, int group, const AllSpolygon& polygons,
                        int mode, const Tnodes& nodes) {
  if (!ValidGroup(polygons, group)) return false;
  for (int v : movedNodes)
    if (!ValidNode(nodes, v)) return false;
  for (int i = 0; i < polygons[group].Length(); ++i)
    if (!IsFrame(group, i) && NodeRingIsReversed(polygons[group][i].ring, nodes)) return false;
  bool ok = true;
  for (int i = 0; i < polygons[group].Length() && ok; ++i)
    ForEachPolygonEdge(polygons, group, i, [&](int a, int b) {
      if (!ok || !(Holds(movedNodes, a) || Holds(movedNodes, b))) return;
      // Mode 1 passes over edges with an inner end and tests the rest against other groups only;
      // mode 0 tests every moved edge against its own group as well.
      if (mode == 1 && (nodes[a].nodeClass >= 2 || nodes[b].nodeClass >= 2)) return;
      if (mode == 0 && NodeSegmentCrossesGroup(a, b, group, nodes, polygons)) ok = false;
      if (ok && SegmentCrossesOtherGroups(NodePoint(nodes, a), NodePoint(nodes, b), group, nodes,
                                          polygons))
        ok = false;
    });
  if (!ok) return false;
  for (int h = 0; h < polygons.Length(); ++h)
    if (GroupsNested(group, h, polygons, nodes)) return false;
  return true;
}

// Judges the last point of the path, assuming that the earlier ones were accepted when they were
// added. One point needs only to lie outside the groups, two add the segment between them, and
// from three on the newest segment is also tested against the path itself. Group -1 matches no
// real group, so none is left out.
bool CanExtendPath(const arofcomplexM& path, const AllSpolygon& polygons, const Tnodes& nodes,
                   bool closing) {
  const int h = path.High();
  if (h < 0) return false;
  if (PointInOtherGroups(path[h], -1, polygons, nodes)) return false;
  if (h == 1 && SegmentCrossesOtherGroups(path[0], path[1], -1, nodes, polygons)) return false;
  if (h < 2) return true;
  if (SegmentCrossesOtherGroups(path[h - 1], path[h], -1, nodes, polygons) ||
      PathSegmentCrossesPath(path[h], path))
    return false;
  // Closing adds the segment from the last point back to the first.
  if (closing && SegmentCrossesOtherGroups(path[0], path[h], -1, nodes, polygons)) return false;
  return true;
}

bool AddPolygonFromRing(arofcomplexM& ring, AllSpolygon& polygons, Tnodes& nodes,
                        const aaa& defaults) {
  // Fewer than three points, or points on one line, enclose no area and could not pass as a
  // polygon.
  if (ring.Length() < 3 || RingIsCollinear(ring)) return false;
  arofcomplexM turned = ring.Clone();
  ReverseRingIfNeeded(turned);
  if (RingOverlapsModel(turned, polygons, nodes)) return false;
  // The ring becomes a group of its own with fresh nodes. Each index is taken from the node count
  // just before its append, so it names the node added next.
  const bool done = OnCopy(polygons, nodes, [&](AllSpolygon& p, Tnodes& n) {
    arofintM indices(turned.Length());
    for (int k = 0; k < turned.Length(); ++k) {
      indices[k] = n.Length();
      n.Append(NewInnerNode(turned[k]));
    }
    SPolygon group;
    group.Append(NewPolygon(indices, defaults));
    p.Append(group);
    return true;
  });
  // The caller's ring takes the turned order only after success, so that its points match the
  // order of the new nodes.
  if (done) std::copy(turned.begin(), turned.end(), ring.begin());
  return done;
}

namespace {

// Builds a polygon from a drawn path and the stretch of the group's boundary between its two end
// nodes. It appends nodes and a polygon before its last checks, so it has to run on working
// copies, as both callers do through OnCopy.
bool CloseAlongBoundaryOn(int s, int e, int g, bool reverse, Tnodes& nodes, AllSpolygon& polygons,
                          const arofcomplexM& path, const aaa& defaults) {
  if (!ValidGroup(polygons, g) || !ValidNode(nodes, s) || !ValidNode(nodes, e) || path.Length() < 2)
    return false;
  // The path is brought into a fixed sense of rotation, and the end nodes are swapped along with
  // it so that p still leads from s to e. A path of two points has no rotation and keeps its
  // order.
  arofcomplexM p = path.Clone();
  if (p.Length() >= 3 && RingIsReversed(p)) {
    std::swap(s, e);
    std::reverse(p.begin(), p.end());
  }
  // Turning both once more makes the walk start from the other end, which can select the other
  // stretch of the boundary.
  if (reverse) {
    std::swap(s, e);
    std::reverse(p.begin(), p.end());
  }
  // The walk from s along the boundary to e; it may not take more steps than the group
  // has nodes, whatever the arrays hold.
  const int stepLimit = static_cast<int>(GroupNodes(polygons[g]).size());
  std::vector<int> visited, walked;
  int c = s;
  // The first turn is measured against the path's direction at s; from then on r is the node just
  // left.
  complex r = p[1];
  for (int step = 0;; ++step) {
    if (step >= stepLimit) return false;
    std::vector<int> candidates;
    for (int i = 0; i < polygons[g].Length(); ++i) {
      const arofintM& ring = polygons[g][i].ring;
      const int n = EdgePositions(polygons, g, i);
      for (int k = 0; k < n; ++k) {
        if (ring[k] != c) continue;
        const int next = ring[(k + 1) % n];
        // Inner nodes are not on the boundary, so the walk does not step onto them.
        if (nodes[next].nodeClass >= 2) continue;
        if (std::find(visited.begin(), visited.end(), next) != visited.end()) continue;
        if (!candidates.empty() && candidates.back() == next) continue;
        candidates.push_back(next);
      }
    }
    if (candidates.empty()) return false;
    const complex cp = NodePoint(nodes, c);
    int taken = -1;
    double smallest = 0.0;
    // Where several rings leave the node, the edge with the smallest VectorAngle to the reference
    // direction is taken.
    for (int n : candidates) {
      const double angle = VectorAngle(complex{nodes[n].x - cp.re, nodes[n].z - cp.im},
                                       complex{r.re - cp.re, r.im - cp.im});
      if (taken < 0 || angle < smallest) {
        taken = n;
        smallest = angle;
      }
    }
    // Only a choice among several candidates is remembered, which keeps the walk from taking the
    // same branch twice.
    if (candidates.size() > 1) visited.push_back(taken);
    r = cp;
    c = taken;
    if (taken == e) break;
    walked.push_back(taken);
  }
  arofintM ring;
  // The ring goes out along the path and comes back along the walk, hence the reversed order. With
  // s = 4, e = 7, new nodes 20 and 21 and a walk over 5 and 6, it becomes 4 20 21 7 6 5.
  ring.Append(s);
  for (int k = 1; k < p.High(); ++k) {
    ring.Append(nodes.Length());
    nodes.Append(NewInnerNode(p[k]));
  }
  ring.Append(e);
  for (auto it = walked.rbegin(); it != walked.rend(); ++it) ring.Append(*it);
  if (NodeRingIsReversed(ring, nodes)) std::reverse(ring.begin(), ring.end());
  polygons[g].Append(NewPolygon(ring, defaults));
  for (int h = 0; h < polygons.Length(); ++h)
    if (GroupsNested(g, h, polygons, nodes)) return false;
  if (DistinctCount(ring) < 3) return false;
  // The new polygon turns former boundary edges into shared ones, so the classes of the whole
  // group have to be derived again.
  ReclassifyGroup(g, polygons, nodes);
  return true;
}

}  // namespace

bool CloseAlongBoundary(int startNode, int endNode, int group, bool reverse, Tnodes& nodes,
                        AllSpolygon& polygons, const arofcomplexM& path, const aaa& defaults) {
  return OnCopy(polygons, nodes, [&](AllSpolygon& p, Tnodes& n) {
    return CloseAlongBoundaryOn(startNode, endNode, group, reverse, n, p, path, defaults);
  });
}

bool CloseAlongBoundaryAndClassify(int startNode, int endNode, bool reverse, Tnodes& nodes,
                                   AllSpolygon& polygons, const arofcomplexM& path,
                                   const aaa& defaults, const ModelBox& box) {
  return OnCopy(polygons, nodes, [&](AllSpolygon& p, Tnodes& n) {
    if (!CloseAlongBoundaryOn(startNode, endNode, 0, reverse, n, p, path, defaults)) return false;
    // The new polygon was appended last, so back() is the one whose nodes need their border kind.
    for (int v : p[0].back().ring) n[v].kind = BorderKindOfPoint(v, p, n, box);
    return true;
  });
}

// Cuts one polygon in two along the line from a to b. It prefers a polygon that contains the
// chord's midpoint, since neighbours may hold both nodes too. The identifier is handed out as soon
// as a polygon is chosen, so it can change even when the cut is refused afterwards.
bool SplitPolygonAlongChord(int a, int b, int group, int& identifier, Tnodes& nodes,
                            AllSpolygon& polygons) {
  if (a == b || !ValidGroup(polygons, group) || !ValidNode(nodes, a) || !ValidNode(nodes, b))
    return false;
  const complex mid{(nodes[a].x + nodes[b].x) / 2.0, (nodes[a].z + nodes[b].z) / 2.0};
  int chosen = -1, last = -1;
  for (int i = 0; i < polygons[group].Length() && chosen < 0; ++i) {
    const arofintM& ring = polygons[group][i].ring;
    // A ring that passes through an end node more than once gives no unique place to cut.
    if (std::count(ring.begin(), ring.end(), a) != 1 ||
        std::count(ring.begin(), ring.end(), b) != 1)
      continue;
    last = i;
    if (PointInNodeRing(mid, ring, nodes)) chosen = i;
  }
  if (chosen < 0) chosen = last;
  if (chosen < 0) return false;
  const Polygon& old = polygons[group][chosen];
  identifier = PolygonParamAsInt(old.params[polyparam::Identifier]);
  const arofintM& ring = old.ring;
  const int n = ring.Length();
  int t = -1, u = -1;
  for (int k = 0; k < n; ++k)
    if (ring[k] == a || ring[k] == b) {
      if (t < 0)
        t = k;
      else
        u = k;
    }
  // Between neighbouring nodes the chord would be an existing edge; the second test covers the
  // pair across the end of the ring.
  if (u - t == 1 || (t == 0 && u == n - 1)) return false;  // neighbours
  if (NodeSegmentCrossesPolygon(a, b, group, nodes, polygons, chosen)) return false;
  // This also turns down the fallback polygon, whose midpoint test had failed above.
  if (!PointInNodeRing(mid, ring, nodes)) return false;
  // Both parts keep the two chord nodes. In the ring 10 11 12 13 14 with a = 11 and b = 13, t is 1
  // and u is 3, so the parts are 11 12 13 and 13 14 10 11.
  arofintM first, second;
  for (int k = t; k <= u; ++k) first.Append(ring[k]);
  for (int k = u; k != t; k = (k + 1) % n) second.Append(ring[k]);
  second.Append(ring[t]);
  auto flat = [&](const arofintM& r) {
    arofcomplexM pts(r.Length());
    for (int k = 0; k < r.Length(); ++k) pts[k] = NodePoint(nodes, r[k]);
    return RingIsCollinear(pts);
  };
  if (flat(first) || flat(second)) return false;
  return OnCopy(polygons, nodes, [&](AllSpolygon& p, Tnodes& nd) {
    aaa params = p[group][chosen].params;
    // Both parts inherit the other parameters, but the old identifier may not appear twice, so
    // each gets -1.
    params[polyparam::Identifier] = std::int32_t{-1};
    p[group].Append(NewPolygon(first, params));
    p[group].Append(NewPolygon(second, params));
    // The parts are appended behind the old polygon, so its index still holds when it is erased.
    EraseAt(p[group], chosen);
    ReclassifyGroup(group, p, nd);
    return true;
  });
}

bool InsertNodeOnEdge(int a, int b, int group, double verticalPixelsPerUnit,
                      double horizontalPixelsPerUnit, Tnodes& nodes, AllSpolygon& polygons,
                      const complex& point, const PixelMapping& axes) {
  if (a == b || !ValidGroup(polygons, group) || !ValidNode(nodes, a) || !ValidNode(nodes, b))
    return false;
  const complex pa = NodePoint(nodes, a), pb = NodePoint(nodes, b);
  // A point closer than 1e-4 to an end node would create an edge of almost no length.
  if (std::hypot(point.re - pa.re, point.im - pa.im) < 1e-4 ||
      std::hypot(point.re - pb.re, point.im - pb.im) < 1e-4)
    return false;
  complex snapped = point;
  SnapPointToSegmentLine(snapped, verticalPixelsPerUnit, horizontalPixelsPerUnit, pa, pb, axes);
  return OnCopy(polygons, nodes, [&](AllSpolygon& p, Tnodes& n) {
    // The rings receive the index before the node exists; the append below makes it valid, so no
    // other node may be added in between.
    const int fresh = n.Length();
    bool inserted = false;
    for (int i = 0; i < p[group].Length(); ++i) {
      arofintM& ring = p[group][i].ring;
      const int m = EdgePositions(p, group, i);
      for (int k = 0; k < m; ++k) {
        const int next = ring[(k + 1) % m];
        // Each ring along the edge gets the node, whichever way it runs. If one were left out, the
        // two halves would no longer count as shared. With edge 4-5 and new node 9, 3 4 5 becomes
        // 3 4 9 5.
        if ((ring[k] == a && next == b) || (ring[k] == b && next == a)) {
          InsertAt(ring, k + 1, fresh);
          inserted = true;
          break;
        }
      }
    }
    if (!inserted) return false;
    n.Append(NewInnerNode(snapped));
    ReclassifyGroup(group, p, n);
    return true;
  });
}

// Node a gives way to node b, whose position is kept. Across groups this joins the two groups;
// inside one group it collapses the edge between the nodes, if there is one. True can also mean
// that nothing was changed, when an inner node was to be coupled across groups.
bool MergeNodes(int a, int b, int groupOfA, Tnodes& nodes, AllSpolygon& polygons, int groupOfB) {
  if (a == b || !ValidNode(nodes, a) || !ValidNode(nodes, b) || !ValidGroup(polygons, groupOfA) ||
      !ValidGroup(polygons, groupOfB))
    return false;
  if (groupOfA != groupOfB && (nodes[a].nodeClass >= 2 || nodes[b].nodeClass >= 2))
    return true;  // nodes inside a group do not couple across groups
  return OnCopy(polygons, nodes, [&](AllSpolygon& p, Tnodes& n) {
    int merged = groupOfA;
    if (groupOfA != groupOfB) {
      for (Polygon& poly : p[groupOfA])
        for (int& v : poly.ring)
          if (v == a) v = b;
      // Group 0 has to stay because it holds the frame; otherwise the group of a moves into the
      // group of b.
      const int moving = groupOfA == 0 ? groupOfB : groupOfA;
      const int staying = groupOfA == 0 ? groupOfA : groupOfB;
      for (const Polygon& poly : p[moving]) p[staying].Append(CopyPolygon(poly));
      EraseAt(p, moving);
      // Erasing the moved group shifts the later ones down: with group 1 moved into group 3, the
      // result is group 2.
      merged = staying > moving ? staying - 1 : staying;
    } else {
      for (bool again = true; again;) {
        again = false;
        for (Polygon& poly : p[groupOfA]) {
          arofintM& ring = poly.ring;
          const int len = ring.Length();
          for (int k = 0; k < len && !again; ++k) {
            if (ring[k] != a) continue;
            ring[k] = b;
            // Beside an entry b, the replaced entry would repeat the node, so it is dropped: 5 a b
            // 7 becomes 5 b 7. The search then starts over because len no longer fits the ring. A
            // triangle that shrinks to two nodes this way counts as a fault in HasFault.
            if (ring[(k + len - 1) % len] == b || ring[(k + 1) % len] == b) {
              EraseAt(ring, k);
              again = true;
            }
          }
          if (again) break;
        }
      }
    }
    // Node a goes from the arrays: no ring may still point at it.
    for (const SPolygon& group : p)
      if (GroupHolds(group, a)) return false;
    RemoveNodeIndex(a, n, p);
    ReclassifyGroup(merged, p, n);
    return true;
  });
}

// Takes the node out of the group's rings, closes each gap with a straight edge and refuses the
// result if a ring gets too short or an edge crosses something.
bool DeleteNode(int node, int group, AllSpolygon& polygons, Tnodes& nodes) {
  if (!ValidGroup(polygons, group) || !ValidNode(nodes, node)) return false;
  for (int g = 0; g < polygons.Length(); ++g)
    if (g != group && GroupHolds(polygons[g], node)) return false;
  return OnCopy(polygons, nodes, [&](AllSpolygon& p, Tnodes& n) {
    // The class is read now, because after the removal this index names another node or none.
    const int nodeClass = n[node].nodeClass;
    for (Polygon& poly : p[group]) {
      // Running backwards keeps the positions still to be visited valid after an erase.
      for (int k = poly.ring.High(); k >= 0; --k)
        if (poly.ring[k] == node) EraseAt(poly.ring, k);
      if (poly.ring.Length() < 3) return false;
    }
    RemoveNodeIndex(node, n, p);
    for (int i = 0; i < p[group].Length(); ++i) {
      if (IsFrame(group, i)) continue;
      bool crosses = false;
      ForEachPolygonEdge(p, group, i, [&](int u, int v) {
        if (crosses) return;
        // Removing an inner node leaves the group's outline as it was, so only crossings within
        // the group matter and the nesting test below is left out.
        if (nodeClass == 2) {
          crosses = NodeSegmentCrossesGroup(u, v, group, n, p);
        } else {
          const complex pu = NodePoint(n, u), pv = NodePoint(n, v);
          crosses = SegmentCrossesOtherGroups(pu, pv, group, n, p) ||
                    SegmentCrossesGroup(pu, pv, group, n, p);
        }
      });
      if (crosses) return false;
    }
    if (nodeClass != 2)
      for (int h = 0; h < p.Length(); ++h)
        if (GroupsNested(group, h, p, n)) return false;
    // Polygons that touched only at the deleted node now fall into separate groups.
    SplitDisconnectedGroup(group, p, n);
    return true;
  });
}

bool DeletePolygon(int polygon, int group, AllSpolygon& polygons, Tnodes& nodes) {
  if (!ValidPolygon(polygons, group, polygon) || IsFrame(group, polygon)) return false;
  return OnCopy(polygons, nodes, [&](AllSpolygon& p, Tnodes& n) {
    std::vector<int> alone;
    for (int v : GroupNodes(SPolygon{p[group][polygon]})) {
      // Whole rings of every group: a node some ring still holds must stay.
      int users = 0;
      for (const SPolygon& g : p)
        for (const Polygon& other : g) users += Holds(other.ring, v) ? 1 : 0;
      // A single user is the polygon being deleted itself, so the node goes with it.
      if (users == 1) alone.push_back(v);
    }
    EraseAt(p[group], polygon);
    // Highest index first, so that a removal does not shift those still waiting: with 5 and 8,
    // removing 5 first would turn 8 into 7.
    std::sort(alone.rbegin(), alone.rend());
    for (int v : alone) RemoveNodeIndex(v, n, p);
    for (int g = p.High(); g >= 0; --g)
      if (p[g].IsEmpty()) EraseAt(p, g);
    // If the group itself went empty, its number now names the next group, which is merely
    // refreshed, or none, and then the call returns at once.
    SplitDisconnectedGroup(group, p, n);
    RemoveStrayFrameNodes(p, n);
    return true;
  });
}

// Leaves the node to its first position in the group and gives every later one a copy of its own.
// With 20 nodes and three positions, the second gets 20 and the third 21. In group 0 the frame
// comes first, so a node on its outline stays with it and still matches the way back.
bool SplitSharedNode(int node, int group, AllSpolygon& polygons, Tnodes& nodes) {
  if (!ValidGroup(polygons, group) || !ValidNode(nodes, node) || nodes[node].nodeClass == 0)
    return false;
  return OnCopy(polygons, nodes, [&](AllSpolygon& p, Tnodes& n) {
    bool first = true;
    for (int i = 0; i < p[group].Length(); ++i) {
      arofintM& ring = p[group][i].ring;
      const int m = EdgePositions(p, group, i);
      for (int k = 0; k < m; ++k) {
        if (ring[k] != node) continue;
        if (first) {
          first = false;
          continue;
        }
        Tnode copy = n[node];
        copy.kind = nodekind::Inner;
        ring[k] = n.Length();
        n.Append(copy);
      }
    }
    SplitDisconnectedGroup(group, p, n);
    RemoveStrayFrameNodes(p, n);
    return true;
  });
}

// Changes one entry per call, the last one holding the node, and does nothing when no other
// polygon of the group uses it. Classes are not refreshed here; the caller does that after its
// last call.
void DetachNodeFromPolygon(int node, int polygon, int group, Tnodes& nodes, AllSpolygon& polygons) {
  if (!ValidPolygon(polygons, group, polygon) || !ValidNode(nodes, node) ||
      nodes[node].nodeClass == 0)
    return;
  bool usedElsewhere = false;
  for (int i = 0; i < polygons[group].Length(); ++i)
    if (i != polygon && Holds(polygons[group][i].ring, node)) usedElsewhere = true;
  arofintM& ring = polygons[group][polygon].ring;
  if (!usedElsewhere || !Holds(ring, node)) return;
  for (int k = ring.High(); k >= 0; --k)
    if (ring[k] == node) {
      ring[k] = nodes.Length();
      break;
    }
  nodes.Append(nodes[node]);
}

bool DetachPolygon(int polygon, int group, AllSpolygon& polygons, Tnodes& nodes) {
  if (!ValidPolygon(polygons, group, polygon) || IsFrame(group, polygon)) return false;
  return OnCopy(polygons, nodes, [&](AllSpolygon& p, Tnodes& n) {
    // The loop needs the old entries while the calls overwrite the ring, hence the clone. A node
    // that stands in the ring several times gets one call for each entry.
    const arofintM original = p[group][polygon].ring.Clone();
    for (int v : original) DetachNodeFromPolygon(v, polygon, group, n, p);
    SplitDisconnectedGroup(group, p, n);
    RemoveStrayFrameNodes(p, n);
    return true;
  });
}

// Nodes on the way back are the frame's own and stay. An outline node missing there is kept only
// while another polygon of group 0 uses it.
void RemoveStrayFrameNodes(AllSpolygon& polygons, Tnodes& nodes) {
  if (polygons.IsEmpty() || polygons[0].IsEmpty()) return;
  for (bool deleted = true; deleted;) {
    deleted = false;
    // Each deletion renumbers the nodes and may rebuild the arrays, so the search restarts with a
    // fresh copy of the ring. A refused deletion moves on to the next node, and a pass without any
    // deletion ends the loop.
    const arofintM ring = polygons[0][0].ring.Clone();
    const int m = EdgePositions(polygons, 0, 0);
    if (m >= ring.Length()) return;  // no second half: nothing tells the frame's own nodes
    for (int j = 0; j < m && !deleted; ++j) {
      const int v = ring[j];
      if (std::find(ring.begin() + m, ring.end(), v) != ring.end()) continue;
      bool used = false;
      for (int i = 1; i < polygons[0].Length(); ++i) used = used || Holds(polygons[0][i].ring, v);
      if (!used) deleted = DeleteNode(v, 0, polygons, nodes);
    }
  }
}

// After a topography node has moved, sorts the top of the frame by x again and lays the polygons
// that touch the node along the new order.
bool RebuildTopographyContacts(int node, bool useTopography, AllSpolygon& polygons, Tnodes& nodes) {
  if (!useTopography || !ValidNode(nodes, node) || nodes[node].kind != nodekind::Topography ||
      polygons.IsEmpty() || polygons[0].IsEmpty())
    return false;
  return OnCopy(polygons, nodes, [&](AllSpolygon& p, Tnodes& n) {
    arofintM& frame = p[0][0].ring;
    const int m = EdgePositions(p, 0, 0);
    int start = -1;
    // The corners are recognised by their node indices 3 and 0, so this depends on those nodes
    // keeping their places in the array.
    for (int k = 0; k < m && start < 0; ++k)
      if (frame[k] == 3) start = k;
    if (start < 0 || m >= frame.Length()) return false;
    // The top of the frame, from corner 3 to the next corner 0, in descending x.
    int stop = start;
    while (stop < frame.High() && frame[stop] != 0) ++stop;
    for (bool swapped = true; swapped;) {
      swapped = false;
      // Only a strictly smaller x is swapped, so nodes with equal x keep their order and the loop
      // ends.
      for (int k = start; k < stop; ++k)
        if (n[frame[k]].x < n[frame[k + 1]].x) {
          std::swap(frame[k], frame[k + 1]);
          swapped = true;
        }
    }
    // The topography from corner 0 to corner 3 (left to right).
    std::vector<int> q;
    for (int k = stop; k >= start; --k) q.push_back(frame[k]);
    auto inQ = [&](int v) { return std::find(q.begin(), q.end(), v) != q.end(); };
    for (int i = 1; i < p[0].Length(); ++i) {
      arofintM& ring = p[0][i].ring;
      const int len = ring.Length();
      int o;
      if (!FindInRing(node, ring, o)) continue;
      int step;
      // Looks for the side on which the ring follows the topography; len - 1 steps backwards in
      // the modular walk. A polygon that touches only at this node is left alone.
      if (inQ(ring[(o + len - 1) % len]))
        step = len - 1;
      else if (inQ(ring[(o + 1) % len]))
        step = 1;
      else
        continue;
      int w = o;
      for (int taken = 0; taken < len && inQ(ring[(w + step) % len]); ++taken) w = (w + step) % len;
      // After a backward walk the ends are exchanged, so that the contact runs forward from o to
      // w.
      if (step == len - 1) std::swap(o, w);
      // Equal ends mean that the walk went round the whole ring, leaving no other part to keep.
      if (o == w) continue;
      const double xo = n[ring[o]].x, xw = n[ring[w]].x;
      arofintM rebuilt;
      // Keeps the ring from w round to o and refills the contact from the topography, left to
      // right. For 20 5 6 7 21 with contact 5 6 7 and a node 8 now between 6 and 7, the kept part
      // is 7 21 20 5, and 6 8 follow.
      for (int k = w;; k = (k + 1) % len) {
        rebuilt.Append(ring[k]);
        if (k == o) break;
      }
      for (int v : q)
        if (n[v].x > std::min(xo, xw) && n[v].x < std::max(xo, xw)) rebuilt.Append(v);
      ring = rebuilt;
    }
    ReclassifyGroup(0, p, n);
    return true;
  });
}

}  // namespace qv
