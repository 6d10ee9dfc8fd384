/*
 * Peels thin triangles off the border of a triangulation, round by round. Vertices are first
 * mapped to a plane shaped like the plot; each round then measures the queued border triangles,
 * hides those that stand out against the round's mean, and queues the neighbours this lays bare.
 * Hiding a triangle also cuts its neighbours' links to it, and a link of 0 is what marks a border
 * edge, so the Border flags are derived from the links at the end.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/array_helpers.h"
#include "sections/pseudo_section_data.h"

// Trimming of the long thin triangles that a Delaunay triangulation leaves along the
// border of a pseudosection (between the ends of the deepest levels and the surface).
// The shapes are judged in a plane that has roughly the proportions of the plot.
namespace qv {
namespace {

struct P2 {
  double x, z;
};

// Twice the signed area of a, b, c; the sign tells which way they turn.
double Cross(const P2& a, const P2& b, const P2& c) {
  return (b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x);
}

double Distance(const P2& a, const P2& b) {
  return std::hypot(a.x - b.x, a.z - b.z);
}

// Inside or on an edge; a point within 1e-10 of a corner counts as outside.
bool InsideTriangle(const P2& p, const P2& a, const P2& b, const P2& c) {
  constexpr double eps = 1e-10;
  if (Distance(p, a) < eps || Distance(p, b) < eps || Distance(p, c) < eps) return false;
  const double d1 = Cross(a, b, p), d2 = Cross(b, c, p), d3 = Cross(c, a, p);
  // The point is outside only if it lies on different sides of two edges. Zeros count for neither
  // sign, so edges belong to the triangle, and either turning direction works.
  const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
  const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

}  // namespace

void PseudoSectionData::TrimBorder(int mode) {
  const int count = std::min(TriangleCount, Triangles.High());
  if (mode < 0 || count < 1) return;
  // The logarithm needs positive depths; without them, or with an unknown mode, depths stay
  // linear. A negative mode has already switched trimming off.
  if (mode > 2 || std::min(ZMin, ZMax) <= 0) mode = 0;
  const auto transform = [mode](double z) {
    switch (mode) {
      case 1:
        return (z < 0 ? -1.0 : 1.0) * std::sqrt(std::fabs(z));
      case 2:
        return std::log(z);
      default:
        return z;
    }
  };
  double width = 1.0, height = 1.0;
  PlotSizeForTrimming(width, height);
  if (!(width > 0) || !(height > 0)) width = height = 1.0;
  const double tRange = std::fabs(transform(ZMax) - transform(ZMin));
  // Brings depth to the plot's proportions: with XRange 100, tRange 20 and a plot 400 wide and 200
  // high, f is 100 / 20 * 0.5 = 2.5, so the depths span 50 against 100 across.
  double f = tRange > 0 && XRange > 0 ? XRange / tRange * (height / width) : 1.0;
  if (mode != 0) f *= 2;
  const double k = mode == 0 ? 5.0 : 10.0;

  // Points count from 1, as do triangles; entry 0 is only a filler.
  std::vector<P2> v(static_cast<size_t>(Vertices.Length()));
  for (int i = 1; i < std::min(PointCount, Vertices.Length()); ++i)
    v[static_cast<size_t>(i)] = {Vertices[i].X, f * transform(Vertices[i].Z)};
  const auto corner = [&](int t, int c) -> const P2& {
    return v[static_cast<size_t>(Triangles[t].Vertex[c])];
  };
  const auto missing = [&](int t) {
    int m = 0;
    for (int e = 0; e < 3; ++e) m += Triangles[t].Neighbour[e] == 0 ? 1 : 0;
    return m;
  };

  // Indexed by triangle number. measured and guarded last through all rounds, and a guarded
  // triangle is never removed by them; queuedNext is cleared each round.
  std::vector<char> measured(static_cast<size_t>(count + 1), 0);
  std::vector<char> guarded(static_cast<size_t>(count + 1), 0);
  std::vector<char> queuedNext(static_cast<size_t>(count + 1), 0);
  std::vector<int> queue, next;

  // Removes triangle t; its neighbours lose the link and are handed to `touched`.
  const auto remove = [&](int t, std::vector<int>* touched) {
    TriangleRec& r = Triangles[t];
    r.Hidden = 1;
    for (int e = 0; e < 3; ++e) {
      const int nb = r.Neighbour[e];
      if (nb <= 0 || nb > count) continue;
      const int ne = r.NeighbourEdge[e];
      // 255 stands for no edge, so only 0..2 name a link to cut on the other side.
      if (ne < 3) {
        Triangles[nb].Neighbour[ne] = 0;
        Triangles[nb].NeighbourEdge[ne] = 255;
      }
      if (touched) touched->push_back(nb);
    }
  };

  // Triangles turned over by the depth transform are removed at once.
  for (int t = 1; t <= count; ++t) {
    if (Triangles[t].Hidden || missing(t) != 1) continue;
    if (Cross(corner(t, 0), corner(t, 1), corner(t, 2)) / 2 > 0)
      remove(t, nullptr);
    else
      queue.push_back(t);
  }

  std::vector<double> distance(static_cast<size_t>(count + 1), 0.0);
  std::vector<double> quality(static_cast<size_t>(count + 1), 0.0);
  // Every further round needs at least one removal in the last, so the loop ends.
  while (!queue.empty()) {
    // Measure: how far the triangle reaches beyond the probe point in front of its
    // inner corner, and how thin it is.
    arofdoubleM distances;
    for (const int t : queue) {
      if (Triangles[t].Hidden) continue;
      int border = -1;
      for (int e = 0; e < 3; ++e)
        if (Triangles[t].Neighbour[e] == 0) border = e;
      if (border < 0) continue;
      // Edge e runs from corner e to the next, so F and G end the free edge and E is the inner
      // corner opposite.
      const P2& F = corner(t, border);
      const P2& G = corner(t, (border + 1) % 3);
      const P2& E = corner(t, (border + 2) % 3);
      const double ef = Distance(E, F), eg = Distance(E, G), fg = Distance(F, G);
      const double area = std::fabs(Cross(E, F, G)) / 2;
      const double s = (ef + eg + fg) / 2;
      const double inradius = s > 0 ? area / s : 0.0;
      // Twice the inradius over the free edge: about 0.58 for an equilateral triangle, about 0.10
      // for one of base 1 and height 0.1.
      quality[static_cast<size_t>(t)] = fg > 0 ? 2 * inradius / fg : 0.0;
      double ux = (ef > 0 ? (F.x - E.x) / ef : 0.0) + (eg > 0 ? (G.x - E.x) / eg : 0.0);
      double uz = (ef > 0 ? (F.z - E.z) / ef : 0.0) + (eg > 0 ? (G.z - E.z) / eg : 0.0);
      // The sum of the two unit vectors points along the bisector at E; it vanishes when E lies
      // between F and G, hence the lower limit.
      const double norm = std::max(std::hypot(ux, uz), 1e-10);
      ux /= norm;
      uz /= norm;
      const double reach = std::max(ef, eg) / 2;
      const P2 probe{E.x + ux * reach, E.z + uz * reach};
      // With equal sides of 1 the probe lies 0.5 from E, inside the height of 0.87, so the
      // triangle is guarded. With base 1 and height 0.1 it lies 0.25 from E, beyond the free edge.
      if (InsideTriangle(probe, E, F, G) || missing(t) > 1) guarded[static_cast<size_t>(t)] = 1;
      const P2 centroid{(E.x + F.x + G.x) / 3, (E.z + F.z + G.z) / 3};
      distance[static_cast<size_t>(t)] = Distance(centroid, probe);
      measured[static_cast<size_t>(t)] = 1;
      distances.Append(distance[static_cast<size_t>(t)]);
    }
    if (distances.Length() == 0) break;
    // The mean covers this round's triangles only, so each round sets its own threshold.
    const double mean = TrimmedMeanValid(distances);

    bool removed = false;
    next.clear();
    std::fill(queuedNext.begin(), queuedNext.end(), 0);
    std::vector<int> touched;
    for (const int t : queue) {
      const size_t ts = static_cast<size_t>(t);
      if (Triangles[t].Hidden || guarded[ts] || !measured[ts]) continue;
      if (!(distance[ts] > k * mean && quality[ts] < 0.15)) continue;
      touched.clear();
      remove(t, &touched);
      removed = true;
      for (const int nb : touched) {
        const size_t ns = static_cast<size_t>(nb);
        if (Triangles[nb].Hidden) continue;
        // A measured neighbour that has now lost a second edge is kept from here on, even if its
        // turn in this queue is still to come; one not yet measured waits for the next round.
        if (measured[ns] && missing(nb) != 1) {
          guarded[ns] = 1;
        } else if (!queuedNext[ns]) {
          queuedNext[ns] = 1;
          next.push_back(nb);
        }
      }
    }
    for (const int t : queue)
      if (!Triangles[t].Hidden && missing(t) != 1) guarded[static_cast<size_t>(t)] = 1;
    if (!removed) break;
    queue.swap(next);
  }

  // Each way out of the loop leads here, so the flags follow the links even when nothing was
  // removed.
  for (int t = 1; t <= count; ++t)
    for (int e = 0; e < 3; ++e) Triangles[t].Border[e] = Triangles[t].Neighbour[e] == 0 ? 1 : 0;
}

}  // namespace qv
