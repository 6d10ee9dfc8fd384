#include <algorithm>
#include <unordered_map>
#include <vector>

#include "sections/pseudo_section_data.h"

// The outline of the area a pseudosection covers: the blanking polygons of the
// contouring exports. A border edge is an edge of a shown triangle without a shown
// neighbour; the border edges chain up at their shared vertices into closed rings,
// one around each covered area and one around each hole.
namespace qv {

void PseudoSectionData::BuildBoundaryOutline() {
  BoundaryOutline = ararofcomplexM();
  const int count = std::min(TriangleCount, Triangles.High());
  struct BorderEdge {
    int a, b;
    bool used;
  };
  std::vector<BorderEdge> edges;
  // A neighbour that the border trimming hid counts as none: the shown area ends there.
  const auto shown = [&](int t) { return t >= 1 && t <= count && !Triangles[t].Hidden; };
  for (int t = 1; t <= count; ++t) {
    const TriangleRec& r = Triangles[t];
    if (r.Hidden) continue;
    for (int e = 0; e < 3; ++e)
      if (!shown(r.Neighbour[e])) edges.push_back({r.Vertex[e], r.Vertex[(e + 1) % 3], false});
  }
  // Grid cells do not all run the same way round, so edges are followed regardless of
  // their direction.
  std::unordered_multimap<int, size_t> atVertex;
  for (size_t i = 0; i < edges.size(); ++i) {
    atVertex.emplace(edges[i].a, i);
    atVertex.emplace(edges[i].b, i);
  }
  // The unused edge at `vertex` found first in triangle order (where rings touch at one
  // vertex, that one goes on).
  const auto nextEdge = [&](int vertex) -> BorderEdge* {
    const auto range = atVertex.equal_range(vertex);
    size_t best = edges.size();
    for (auto it = range.first; it != range.second; ++it)
      if (!edges[it->second].used) best = std::min(best, it->second);
    return best < edges.size() ? &edges[best] : nullptr;
  };
  const auto point = [&](int vertex) {
    const dVertex3d& v = Vertices[vertex];
    return complex{v.RawX, v.RawZ};
  };
  for (BorderEdge& start : edges) {
    if (start.used) continue;
    arofcomplexM polygon;
    start.used = true;
    polygon.Append(point(start.a));
    int at = start.b;
    while (at != start.a) {
      polygon.Append(point(at));
      BorderEdge* e = nextEdge(at);
      if (!e) break;
      e->used = true;
      at = e->a == at ? e->b : e->a;
    }
    BoundaryOutline.Append(polygon);
  }
}

}  // namespace qv
