/*
 * Fits polygon models into a chart's model box: building an empty model with its frame, refitting
 * existing polygons, loading them from disk, changing the box and refining edges. FitPolygonsToBox
 * does the central work; LoadPolygonModel and ChangeModelBox choose the box first and hand it
 * copies of the nodes and polygons. It rebuilds the frame through InitPolygonModel, works in
 * depths below the surface, and returns to absolute z at the end. Old and new node numbers are
 * linked by position, helped by mergeIndex, so all nodes must exist before the rings are
 * translated. AddEdgeNodes stands apart and refines a finished model in place.
 */
#include "modeltools/polygon_import.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "modeltools/polygon_topology.h"
#include "numeric/interpolation.h"

namespace qv {
namespace {

// Nodes of these kinds keep an absolute z while FitPolygonsToBox holds the others as depths below
// the surface.
bool IsBottomKind(int kind) {
  return kind == nodekind::BottomLeft || kind == nodekind::Bottom || kind == nodekind::BottomRight;
}
// Left and Right belong here because a run along the surface may end on a side of the box.
bool IsTopPathKind(int kind) {
  return kind == nodekind::Left || kind == nodekind::Right || kind == nodekind::Topography;
}

// The frame's top path: from the last occurrence of node 0 forward up to node 3.
arofintM FrameTopPath(const arofintM& frame) {
  arofintM path;
  int start = -1;
  // A frame walked out and back names node 0 twice, and the last occurrence starts the return leg:
  // 0 1 2 3 4 5 0 5 4 3 2 1 gives 0 5 4 3. Without node 0 the path is empty; without a later node
  // 3 it runs to the ring's end.
  for (int i = 0; i < frame.Length(); ++i)
    if (frame[i] == 0) start = i;
  if (start < 0) return path;
  for (int i = start; i < frame.Length(); ++i) {
    path.Append(frame[i]);
    if (frame[i] == 3) break;
  }
  return path;
}

// The limits may come in either order and both count as inside.
bool Between(double v, double a, double b) {
  return v >= std::min(a, b) && v <= std::max(a, b);
}

// Needs a valid position. Entries up to that position keep their places and later ones move up by
// one, so callers that insert while walking the ring go downwards.
void InsertAfter(arofintM& ring, int position, int node) {
  arofintM out(ring.Length() + 1);
  for (int i = 0, k = 0; i < ring.Length(); ++i) {
    out[k++] = ring[i];
    if (i == position) out[k++] = node;
  }
  ring = out;
}

}  // namespace

// model.box must be set before the call, since the frame is built from it. Nodes, polygons and
// lines are all discarded, so lines worth keeping have to be assigned afterwards, as
// LoadPolygonModel does.
void InitPolygonModel(PolygonChartModel& model, const arofcomplexM& topography) {
  model.nodes = Tnodes{};
  SPolygon frame;
  model.useTopography = topography.Length() > 0;
  BuildModelFrame(model.nodes, frame, topography, model.useTopography, model.box);
  model.polygons = AllSpolygon{};
  model.polygons.Append(frame);
  model.modelLines = lines{};
  model.topographyDepths = topography.Clone();
}

// Needs a frame at group 0, polygon 0 of pg, with its nodes in g. The node records in g are
// altered on the way (depths, positions, merge flags), so the callers pass deep copies; CopyNodes
// also zeroes the merge fields, which keeps an old -999 mark from dropping nodes here.
void FitPolygonsToBox(PolygonChartModel& model, const arofcomplexM& topography, Tnodes g,
                      AllSpolygon pg) {
  const AllSpolygon untouched = CopyAllPolygons(pg);
  const ModelBox box = model.box;
  const auto t = [&](double x) { return InterpolatePairs(topography, x); };

  // Given depths below the given surface.
  arofcomplexM givenSurface;
  for (int i : FrameTopPath(pg[0][0].ring)) givenSurface.Append(complex{g[i].x, g[i].z});
  // Depths are taken relative to the old surface so that polygons follow the new one. A node at z
  // 12 under a given surface at 2 becomes 10, and ends at 13 if the new surface there is at 3 and
  // no squeeze applies.
  for (Tnode& n : g) {
    if (n.kind == nodekind::Topography)
      n.z = 0.0;
    else if (!IsBottomKind(n.kind))
      n.z -= InterpolatePairs(givenSurface, n.x);
  }
  // Without a node of the tested kinds these start values fail the comparisons below, so no
  // squeeze takes place.
  double minX = 1e30, maxX = -1e30, maxZ = -1e30;
  for (const Tnode& n : g) {
    if (n.kind == nodekind::Inner) {
      minX = std::min(minX, n.x);
      maxX = std::max(maxX, n.x);
      maxZ = std::max(maxZ, n.z);
    } else if (n.kind == nodekind::Left || n.kind == nodekind::Right) {
      maxZ = std::max(maxZ, n.z);
    } else if (n.kind == nodekind::Bottom) {
      minX = std::min(minX, n.x);
      maxX = std::max(maxX, n.x);
    }
  }

  InitPolygonModel(model, topography);
  // The new frame is the given frame's background: it keeps its values.
  if (!pg.IsEmpty() && !pg[0].IsEmpty()) model.polygons[0][0].params = pg[0][0].params;

  // Squeezing into the margins. A margin whose reference node lies on its inner edge
  // has no width to map from: such nodes go onto the box edge.
  const double dx = std::abs(box.right - box.left) / 20.0;
  // Only nodes left of the inner margin edge move; the stretch from the given left side x0 to that
  // edge is mapped onto the margin. With a box from 0 to 100 and x0 = -20, dx is 5 and den 25, so
  // x = -20 goes to 0, -10 to 2, and 5 stays.
  if (minX < box.left) {
    const double x0 = g[0].x, den = std::abs(box.left + dx - x0);
    for (Tnode& n : g)
      if (n.x < box.left + dx) n.x = den > 0 ? box.left + dx * (n.x - x0) / den : box.left;
  }
  // Mirror image of the left side, with node 2 giving the old right side: for a right edge of 100,
  // dx = 5 and x2 = 120, x = 110 becomes 98.
  if (maxX > box.right) {
    const double x2 = g[2].x, den = std::abs(box.right - dx - x2);
    for (Tnode& n : g)
      if (n.x > box.right - dx) n.x = den > 0 ? box.right - dx * (x2 - n.x) / den : box.right;
  }
  // The margin is tested on the depth w with the new surface added back, and the surface is
  // subtracted again from the result. For bottom 50 and z2 = 70, dz is 5 and den 25, so w = 60
  // becomes 48.
  if (maxZ > box.bottom) {
    const double dz = std::abs(box.bottom) / 10.0, z2 = g[2].z;
    const double den = std::abs(box.bottom - dz - z2);
    for (Tnode& n : g) {
      const double w = n.z + t(n.x);
      if (w > box.bottom - dz)
        n.z = den > 0 ? dz * (w - (box.bottom - dz)) / den + (box.bottom - dz) - t(n.x)
                      : box.bottom - t(n.x);
    }
  }

  Tnodes& nodes = model.nodes;
  arofintM& frame = model.polygons[0][0].ring;
  // The model's surface nodes between the corners, left to right.
  DynArray<std::pair<int, double>> surface;
  {
    const arofintM top = FrameTopPath(frame);
    // Collected before given surface nodes are added, so the list holds only the nodes that came
    // with the new frame. The ring filling below relies on its left to right order.
    for (int i = 1; i < top.Length() && top[i] != 3; ++i) surface.Append({top[i], nodes[top[i]].x});
  }
  for (Tnode& n : nodes) {
    if (n.kind == nodekind::Topography)
      n.z = 0.0;
    else if (!IsBottomKind(n.kind))
      n.z -= t(n.x);
    // Frame nodes have no given counterpart; -1 keeps them from being taken for one in the ring
    // translation.
    n.mergeIndex = -1;
  }

  // Surface runs of the given polygons are dropped: the model's own surface replaces them.
  for (int gi = 0; gi < pg.Length(); ++gi)
    for (int pi = 0; pi < pg[gi].Length(); ++pi) {
      if (gi == 0 && pi == 0) continue;
      const arofintM& ring = pg[gi][pi].ring;
      const int n = ring.Length();
      for (int k = 0; k < n; ++k) {
        const int prev = ring[(k + n - 1) % n], next = ring[(k + 1) % n];
        // A surface node is dropped only when both ring neighbours are side or surface nodes; one
        // with an inner neighbour stays, because a polygon edge leaves the surface there. The mark
        // sits on the node, so it drops out of every ring that uses it.
        if (g[ring[k]].kind == nodekind::Topography && IsTopPathKind(g[prev].kind) &&
            IsTopPathKind(g[next].kind))
          g[ring[k]].mergeFlag = -999;
      }
    }
  // Rings may name the given corners, which are not appended below, so they must sit on the new
  // box to be matched by position with the new frame's corners.
  for (int i = 0; i < std::min(4, g.Length()); ++i) MoveBorderNodeToBox(g[i], box);

  // mergeIndex records the node's index in g, or -1 when it should be found by position alone. The
  // result is the new node's index in the model.
  const auto append = [&](const Tnode& from, int mergeIndex, double z) {
    Tnode n;
    n.x = from.x;
    n.z = z;
    n.kind = from.kind;
    n.nodeClass = from.nodeClass;
    n.fixed = 0;
    n.mergeIndex = mergeIndex;
    nodes.Append(n);
    return nodes.High();
  };
  // Given border nodes onto the box and into the frame.
  for (int i = 4; i < g.Length(); ++i) {
    // A range test, so it depends on the numeric order of the nodekind values. Of the kinds it
    // admits, only Left, Bottom and Right go on to be inserted in the frame.
    if (g[i].kind < nodekind::Left || g[i].kind > nodekind::Right) continue;
    MoveBorderNodeToBox(g[i], box);
    const int v = append(g[i], i, g[i].z);
    if (g[i].kind != nodekind::Left && g[i].kind != nodekind::Bottom &&
        g[i].kind != nodekind::Right)
      continue;
    for (int p = frame.High() / 2; p >= 0; --p) {
      if (p + 1 >= frame.Length()) continue;
      const Tnode &a = nodes[frame[p]], &b = nodes[frame[p + 1]];
      // Exact equality works only because the node has just been moved onto the box side.
      if (a.x == b.x && a.x == g[i].x && Between(g[i].z, a.z, b.z)) {
        InsertAfter(frame, p, v);
        continue;
      }
      const Tnode &a2 = nodes[frame[p]], &b2 = nodes[frame[p + 1]];
      if (a2.z == b2.z && a2.z == g[i].z && Between(g[i].x, a2.x, b2.x)) InsertAfter(frame, p, v);
    }
  }
  // Given surface nodes: the model's nearest surface node, or a new one on the surface.
  for (int gi = 0; gi < pg.Length(); ++gi)
    for (int pi = 0; pi < pg[gi].Length(); ++pi) {
      if (gi == 0 && pi == 0) continue;
      for (int k : pg[gi][pi].ring) {
        const Tnode& given = g[k];
        if (given.kind != nodekind::Topography || given.mergeFlag == -999) continue;
        int nearest = -1;
        double best = 0.0;
        for (int c = 0; c < nodes.Length(); ++c)
          if (nodes[c].kind == nodekind::Topography &&
              (nearest < 0 || std::abs(nodes[c].x - given.x) < best)) {
            nearest = c;
            best = std::abs(nodes[c].x - given.x);
          }
        // A surface node within 0.01 in x is reused. This also covers a node named by several
        // rings: the second time, its own new copy is found at distance 0.
        if (nearest >= 0 && best <= 0.01) continue;
        const int v = append(given, -1, 0.0);
        nodes[v].kind = nodekind::Topography;
        // On a flat model the surface edge joins the two top corners.
        for (int p = frame.High() / 2; p >= 0; --p) {
          if (p + 1 >= frame.Length()) continue;
          const Tnode &a = nodes[frame[p]], &b = nodes[frame[p + 1]];
          // The outward leg of the frame runs along the surface from right to left, hence b.x
          // below a.x. Strict comparisons leave out vertical edges and nodes standing exactly on
          // an end.
          if (b.x < given.x && given.x < a.x && IsTopPathKind(a.kind) && IsTopPathKind(b.kind) &&
              (a.kind == nodekind::Topography || b.kind == nodekind::Topography ||
               (a.kind == nodekind::Right && b.kind == nodekind::Left)))
            InsertAfter(frame, p, v);
        }
      }
    }
  for (int i = 0; i < g.Length(); ++i)
    if (g[i].kind == nodekind::Inner) append(g[i], i, g[i].z);

  // Polygons on the model's nodes.
  model.polygons.SetLength(pg.Length());
  // Group 0 is resized but not reset, because its polygon 0 is the frame built above.
  for (int gi = 0; gi < pg.Length(); ++gi) {
    if (gi > 0) model.polygons[gi] = SPolygon{};
    model.polygons[gi].SetLength(pg[gi].Length());
    for (int pi = 0; pi < pg[gi].Length(); ++pi) {
      if (gi == 0 && pi == 0) continue;
      Polygon out;
      for (int k : pg[gi][pi].ring) {
        if (g[k].mergeFlag == -999) continue;
        int exact = -1, nearest = -1;
        double best = 0.0;
        for (int c = 0; c < nodes.Length(); ++c) {
          // Several nodes may share one position, so the one made from node k wins; failing that,
          // the last exact match is taken. The nearest node serves only when nothing matches
          // exactly, as for a surface node that was replaced by a close neighbour.
          if (nodes[c].x == g[k].x && nodes[c].z == g[k].z) {
            exact = c;
            if (nodes[c].mergeIndex == k) break;
          }
          const double d = std::abs(nodes[c].x - g[k].x) + std::abs(nodes[c].z - g[k].z);
          if (nearest < 0 || d < best) {
            nearest = c;
            best = d;
          }
        }
        out.ring.Append(exact >= 0 ? exact : nearest);
      }
      bool touchesSurface = false;
      // The given ring is asked because out.ring has already lost its dropped surface nodes.
      for (int k : untouched[gi][pi].ring) touchesSurface |= g[k].kind == nodekind::Topography;
      if (touchesSurface && out.ring.Length() > 0) {
        arofintM walked;
        const int n = out.ring.Length();
        for (int k = 0; k < n; ++k) {
          const int a = out.ring[k], b = out.ring[(k + 1) % n];
          walked.Append(a);
          if (!IsTopPathKind(nodes[a].kind) || !IsTopPathKind(nodes[b].kind)) continue;
          const double xa = nodes[a].x, xb = nodes[b].x;
          // Surface nodes strictly between the two ends are added in walking direction, so the
          // ends are not repeated. With surface nodes at x 10, 20 and 30, an edge from 35 to 5
          // gains 30, 20, 10, and one from 5 to 25 gains 10, 20.
          if (xa >= xb) {
            for (int s = surface.High(); s >= 0; --s)
              if (surface[s].second > xb && surface[s].second < xa) walked.Append(surface[s].first);
          } else {
            for (const auto& s : surface)
              if (s.second > xa && s.second < xb) walked.Append(s.first);
          }
        }
        out.ring = walked;
      }
      out.params = pg[gi][pi].params;
      model.polygons[gi][pi] = out;
    }
  }
  // Back to absolute depths, which has to wait until the rings are translated, since matching
  // compares depths below the surface.
  for (Tnode& n : nodes)
    if (!IsBottomKind(n.kind)) n.z += t(n.x);
  MoveBorderNodesToBox(nodes, box);
}

bool LoadPolygonModel(PolygonChartModel& model, const arofcomplexM& topography,
                      const std::string& fileName, const PolygonReadOptions& options,
                      const std::function<ResizeAnswer()>& askResize, std::string& error) {
  PolygonReadResult read = ReadPolygonModelFile(fileName, options);
  error = read.error;
  // On failure the caller's model is left as it was, because everything is built in a separate
  // result; error may be empty when the file was simply not found.
  if (!read.found || !error.empty()) return false;
  PolygonChartModel result;
  result.h1 = read.model.h1;
  result.h2 = read.model.h2;
  result.box = model.box;
  // Without a callback, or with another answer than Yes, the current box stays and the fit
  // squeezes the nodes into it. Yes only ever widens the box, and its top is not touched.
  if (!BoxHoldsModelNodes(read.model.nodes, model.box) && askResize &&
      askResize() == ResizeAnswer::Yes) {
    result.box.left = std::min(model.box.left, read.model.box.left);
    result.box.right = std::max(model.box.right, read.model.box.right);
    result.box.bottom = std::max(model.box.bottom, read.model.box.bottom);
  }
  FitPolygonsToBox(result, topography, CopyNodes(read.model.nodes),
                   CopyAllPolygons(read.model.polygons));
  result.modelLines = read.model.modelLines;
  model = result;
  return true;
}

bool ChangeModelBox(PolygonChartModel& model, const arofcomplexM& topography, bool forced,
                    const ModelBox& box, const std::function<ResizeAnswer()>& askResize) {
  const ModelBox old = model.box;
  if (!forced && box.left == old.left && box.right == old.right && box.top == old.top &&
      box.bottom == old.bottom)
    return false;
  // A lone frame does not count: there must be a second group or a second polygon in group 0.
  const bool anyPolygons = model.nodes.Length() > 0 &&
                           (model.polygons.Length() > 1 ||
                            (model.polygons.Length() == 1 && model.polygons[0].Length() > 1));
  const bool hasPolygons = !forced && anyPolygons;
  ModelBox next{box.left, box.right, old.top, box.bottom};
  if (hasPolygons && !BoxHoldsModelNodes(model.nodes, next)) {
    // A missing callback counts as Closed, which discards the polygons and leaves a fresh frame in
    // the requested box. Yes keeps the union of both boxes, so old 0 to 100 and requested 20 to
    // 120 give 0 to 120; any other answer squeezes the polygons into the requested box.
    const ResizeAnswer answer = askResize ? askResize() : ResizeAnswer::Closed;
    const Tnodes nodes = CopyNodes(model.nodes);
    const AllSpolygon polygons = CopyAllPolygons(model.polygons);
    if (answer == ResizeAnswer::Yes)
      next = ModelBox{std::min(box.left, old.left), std::max(box.right, old.right), old.top,
                      std::max(box.bottom, old.bottom)};
    model.box = next;
    if (answer == ResizeAnswer::Closed)
      InitPolygonModel(model, topography);
    else
      FitPolygonsToBox(model, topography, nodes, polygons);
    return true;
  }
  if (anyPolygons) {
    // The new box holds every node (or the change is forced): the polygons stay, the
    // frame follows the box.
    model.box = next;
    FitPolygonsToBox(model, topography, CopyNodes(model.nodes), CopyAllPolygons(model.polygons));
    return true;
  }
  model.box = next;
  InitPolygonModel(model, topography);
  return true;
}

// Splits each distinct edge that has at least one inner end at its midpoint. New nodes are all
// created before any ring is changed, so the edges looked up in the second pass are still the
// original ones. Returns false, with the model unchanged, when no edge qualifies.
bool AddEdgeNodes(PolygonChartModel& model) {
  Tnodes& nodes = model.nodes;
  AllSpolygon& polygons = model.polygons;
  std::map<std::pair<int, int>, int> edgeNode;
  // Neighbouring polygons may walk a shared edge in opposite directions; ordering the pair gives
  // both the same key and so a single midpoint node.
  const auto key = [](int a, int b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
  for (const SPolygon& group : polygons)
    for (const Polygon& p : group) {
      const int n = p.ring.Length();
      for (int j = 0; j < n; ++j) {
        const int a = p.ring[j], b = p.ring[(j + 1) % n];
        if (a == b || (nodes[a].kind != nodekind::Inner && nodes[b].kind != nodekind::Inner))
          continue;
        if (edgeNode.count(key(a, b))) continue;
        Tnode mid;
        mid.x = (nodes[a].x + nodes[b].x) / 2;
        mid.z = (nodes[a].z + nodes[b].z) / 2;
        nodes.Append(mid);
        edgeNode[key(a, b)] = nodes.High();
      }
    }
  if (edgeNode.empty()) return false;
  for (SPolygon& group : polygons)
    for (Polygon& p : group) {
      arofintM ring;
      const int n = p.ring.Length();
      for (int j = 0; j < n; ++j) {
        ring.Append(p.ring[j]);
        // Ring 4 5 6 with midpoints 8, 9 and 10 becomes 4 8 5 9 6 10; the last one splits the
        // closing edge from 6 back to 4.
        const auto found = edgeNode.find(key(p.ring[j], p.ring[(j + 1) % n]));
        if (found != edgeNode.end()) ring.Append(found->second);
      }
      p.ring = ring;
    }
  // Classes are worked out from the polygons, so this waits until all rings hold their new nodes.
  // Old nodes are classified again too, and one used by several groups keeps the class from the
  // last.
  for (int g = 0; g < polygons.Length(); ++g)
    for (const Polygon& p : polygons[g])
      for (int v : p.ring) nodes[v].nodeClass = ClassifyNode(v, g, polygons, nodes);
  return true;
}

}  // namespace qv
