#pragma once

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "modeltools/polygon_topology.h"

// Test helpers for polygon models: a checker of the model's invariants, written apart
// from the edits so that it catches their faults, a value comparison, and small models.
namespace qv::testing {

// Empty when the model keeps its invariants, else the first broken one.
inline std::string PolygonModelFault(const Tnodes& nodes, const AllSpolygon& polygons) {
  if (polygons.IsEmpty() || polygons[0].IsEmpty()) return "no frame";
  std::vector<int> groupOf(nodes.Length(), -1);
  for (int g = 0; g < polygons.Length(); ++g) {
    if (polygons[g].IsEmpty()) return "group " + std::to_string(g) + " is empty";
    for (int i = 0; i < polygons[g].Length(); ++i) {
      const arofintM& ring = polygons[g][i].ring;
      const std::string where = "group " + std::to_string(g) + " polygon " + std::to_string(i);
      for (int v : ring) {
        if (v < 0 || v >= nodes.Length()) return where + ": ring entry " + std::to_string(v);
        if (groupOf[v] >= 0 && groupOf[v] != g)
          return where + ": node " + std::to_string(v) + " also in group " +
                 std::to_string(groupOf[v]);
        groupOf[v] = g;
      }
      if (g == 0 && i == 0) continue;
      std::vector<int> distinct(ring.begin(), ring.end());
      std::sort(distinct.begin(), distinct.end());
      if (std::unique(distinct.begin(), distinct.end()) - distinct.begin() < 3)
        return where + ": fewer than 3 nodes";
      if (NodeRingIsReversed(ring, nodes)) return where + ": reversed";
    }
    // Connected through shared nodes: a flood over the polygons.
    const int n = polygons[g].Length();
    std::vector<bool> reached(n, false);
    std::vector<int> stack{0};
    reached[0] = true;
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      for (int j = 0; j < n; ++j) {
        if (reached[j]) continue;
        const arofintM& a = polygons[g][i].ring;
        const arofintM& b = polygons[g][j].ring;
        if (std::any_of(a.begin(), a.end(),
                        [&](int v) { return std::find(b.begin(), b.end(), v) != b.end(); })) {
          reached[j] = true;
          stack.push_back(j);
        }
      }
    }
    if (std::find(reached.begin(), reached.end(), false) != reached.end())
      return "group " + std::to_string(g) + " is not connected";
  }
  // The frame runs around and back: its first node once more, then only outline nodes.
  const arofintM& frame = polygons[0][0].ring;
  int back = 1;
  while (back < frame.Length() && frame[back] != frame[0]) ++back;
  if (back >= frame.Length()) return "the frame ring has no way back";
  for (int k = back; k < frame.Length(); ++k)
    if (std::find(frame.begin(), frame.begin() + back, frame[k]) == frame.begin() + back)
      return "the frame's way back has node " + std::to_string(frame[k]) + " off its outline";
  for (int a = 0; a < polygons.Length(); ++a)
    for (int b = a + 1; b < polygons.Length(); ++b)
      if (GroupsNested(a, b, polygons, nodes))
        return "groups " + std::to_string(a) + " and " + std::to_string(b) + " nest";
  for (int v = 0; v < nodes.Length(); ++v) {
    if (groupOf[v] > 0 && nodes[v].kind != nodekind::Inner)
      return "node " + std::to_string(v) + " off group 0 has kind " + std::to_string(nodes[v].kind);
    if (groupOf[v] >= 0 && nodes[v].nodeClass != ClassifyNode(v, groupOf[v], polygons, nodes))
      return "node " + std::to_string(v) + " has a stale class";
  }
  return "";
}

inline bool SameNode(const Tnode& a, const Tnode& b) {
  return a.x == b.x && a.z == b.z && a.fixed == b.fixed && a.nodeClass == b.nodeClass &&
         a.kind == b.kind && a.mergeIndex == b.mergeIndex && a.mergeFlag == b.mergeFlag;
}

inline bool SameModel(const Tnodes& na, const AllSpolygon& pa, const Tnodes& nb,
                      const AllSpolygon& pb) {
  if (na.Length() != nb.Length() || pa.Length() != pb.Length()) return false;
  for (int i = 0; i < na.Length(); ++i)
    if (!SameNode(na[i], nb[i])) return false;
  for (int g = 0; g < pa.Length(); ++g) {
    if (pa[g].Length() != pb[g].Length()) return false;
    for (int i = 0; i < pa[g].Length(); ++i)
      if (!SameValues(pa[g][i].ring, pb[g][i].ring) || pa[g][i].params != pb[g][i].params)
        return false;
  }
  return true;
}

// A model in the making: the frame of a box, with or without topography.
struct TestModel {
  Tnodes nodes;
  AllSpolygon polygons;
  ModelBox box;
  aaa defaults = EditorDefaultPolygonParams();

  explicit TestModel(ModelBox b, const arofcomplexM& topography = {}) : box(b) {
    SPolygon group0;
    BuildModelFrame(nodes, group0, topography, !topography.IsEmpty(), box);
    polygons.Append(group0);
  }
  // A body from the points; the index of its group, -1 when refused.
  int AddBody(std::initializer_list<complex> points) {
    arofcomplexM ring(points);
    if (!AddPolygonFromRing(ring, polygons, nodes, defaults)) return -1;
    return polygons.High();
  }
  std::string Fault() const { return PolygonModelFault(nodes, polygons); }
  // The node at (x, z), -1 when there is none.
  int NodeAt(double x, double z) const {
    for (int i = 0; i < nodes.Length(); ++i)
      if (nodes[i].x == x && nodes[i].z == z) return i;
    return -1;
  }
};

struct Snapshot {
  Tnodes nodes;
  AllSpolygon polygons;
  explicit Snapshot(const TestModel& m)
      : nodes(m.nodes.Clone()), polygons(CopyAllPolygons(m.polygons)) {}
  bool Same(const TestModel& m) const { return SameModel(nodes, polygons, m.nodes, m.polygons); }
};

inline std::vector<int> Ring(const arofintM& ring) {
  return ring.ToVector();
}

}  // namespace qv::testing
