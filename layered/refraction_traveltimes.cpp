/*
 * Computes first-arrival traveltimes through a layered model, and their derivatives, with a
 * shortest-path search over nodes on the surface and on the layer boundaries.
 * CollectShotReceiverPositions has to run before a graph is built, because the surface nodes come
 * from positions_. CalcRefractionTraveltimes then builds or refreshes the nodes and searches
 * outward from one shot at a time. The search leaves times and predecessor links in nodes_, and
 * DifferentiatePaths must read these before the next shot overwrites them. Tested edges are cached
 * across the shots of one call, while depths and slownesses stay fixed. Depth is positive
 * downwards throughout.
 */
#include "layered/refraction_traveltimes.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qv {
namespace {

// Marks a missing x coordinate; the comparison is exact, and such a point gets no position of its
// own.
constexpr double kNoValue = 123456789.0;
// Start value for node times and edge lengths. A receiver that no path reaches reports this number
// as its calculated time.
constexpr double kUnreached = 1e19;
// What a ray demands of a boundary's vertices: none above the ray, none below it, or no mixture of
// both sides.
enum Rule { BelowOnly, AboveOnly, OneSide };

double Distance(const RayNode& a, const RayNode& b) {
  return std::hypot(a.X - b.X, a.Z - b.Z);
}

// Fills the per-layer velocity-node weights of a column at x.
void ConfigureVelocity(LayerConfigNode& c, int layer, const std::vector<double>& velX, double x) {
  c.ILeft[layer] = c.IRight[layer] = 0;
  c.WLeft[layer] = 1.0;
  c.WRight[layer] = 0.0;
  const int n = static_cast<int>(velX.size());
  // With a single velocity node the defaults above already mean constant slowness: index 0 with
  // full weight.
  if (n < 2) return;
  for (int l = 0; l + 1 < n; ++l) {
    if (velX[l] <= x && x <= velX[l + 1]) {
      const double w = velX[l + 1] - velX[l];
      c.ILeft[layer] = l;
      c.IRight[layer] = l + 1;
      c.WLeft[layer] = std::abs((velX[l + 1] - x) / w);
      c.WRight[layer] = std::abs((velX[l] - x) / w);
      return;
    }
  }
  // Beyond the velocity nodes: the nearest end node's slowness.
  const int end = x < velX.front() ? 0 : n - 1;
  // Both indices are the same here and the weights stay 1 and 0, so slowness is held constant
  // outside the node range.
  c.ILeft[layer] = c.IRight[layer] = end;
}

// Change of the length C-D when B moves vertically and C, at fraction f of A-B, moves
// with the straight piece A-B.
double LengthDerivativeCrossing(const RayNode& a, const RayNode& b, const RayNode& c,
                                const RayNode& d) {
  const double ab = std::hypot(b.X - a.X, b.Z - a.Z);
  const double dc = Distance(d, c);
  if (ab <= 0.0 || dc <= 0.0) return 0.0;
  const double f = std::hypot(c.X - a.X, c.Z - a.Z) / ab;
  return -f * (d.Z - a.Z - f * (b.Z - a.Z)) / dc;
}

// Change of a segment of length L lying on the piece G1-G2 when G2 moves vertically.
double LengthDerivativeAlong(const RayNode& g1, const RayNode& g2, double length) {
  const double d2 = (g2.X - g1.X) * (g2.X - g1.X) + (g2.Z - g1.Z) * (g2.Z - g1.Z);
  return d2 > 0.0 ? (g2.Z - g1.Z) * length / d2 : 0.0;
}

// Sums entries with equal index, which occur when a point outside the velocity nodes has the same
// left and right node.
void AddPair(DerivativeList& list, int index, double value) {
  for (auto& p : list)
    if (p.first == index) {
      p.second += value;
      return;
    }
  list.emplace_back(index, value);
}

// Returns indices, not coordinates; points equally far from x0 keep their index order.
std::vector<std::int32_t> OrderByDistance(const std::vector<double>& xs, double x0) {
  std::vector<std::int32_t> order(xs.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](int i, int j) { return std::abs(xs[i] - x0) < std::abs(xs[j] - x0); });
  return order;
}

}  // namespace

double RefractionRayTracer::SurfaceZ(double x) const {
  if (Topography.empty()) return 0.0;
  return InterpolatePairs(arofXYPairM::FromVector(Topography), x);
}

// Gathers the distinct shot and receiver positions, sorted by x, and sizes the per-receiver arrays
// of each shot. Positions count as equal only when x and depth both agree within 0.001, so a
// surface point and a buried one at the same x both stay.
void RefractionRayTracer::CollectShotReceiverPositions(adatasurv& survey) {
  positions_.clear();
  auto add = [&](double x, double depth) {
    if (x == kNoValue) return;
    for (const auto& p : positions_)
      if (std::abs(p.x - x) < 0.001 && std::abs(p.y - depth) < 0.001) return;
    positions_.push_back({x, depth});
  };
  for (auto& shot : survey) {
    add(shot.X, shot.Depth);
    const int n = shot.RecX.Length();
    for (int r = 0; r < n; ++r)
      add(shot.RecX[r], r < shot.RecDepth.Length() ? shot.RecDepth[r] : 0.0);
    shot.RecNode.SetLength(n);
    shot.Calculated.SetLength(n);
    shot.RecZ.SetLength(n);
    shot.Offset.SetLength(n);
    shot.DataIndex.SetLength(n);
    if (shot.RecDepth.Length() < n) shot.RecDepth.SetLength(n);
  }
  std::stable_sort(positions_.begin(), positions_.end(),
                   [](const XYPair& a, const XYPair& b) { return a.x < b.x; });
}

// Lays out nodes, parameter ranges and interpolation weights. The steps depend on each other: the
// surface line fixes the first node range, the ranges must match the order in which nodes are
// appended, and the weights need the velocity and grid columns. Expects a model that passed
// ModelIsUsable.
void RefractionRayTracer::BuildRayNodeGraph() {
  auto& layers = RefractionLayers;
  const int nLayers = static_cast<int>(layers.size());
  surfaceNotFlat_ = std::any_of(Topography.begin(), Topography.end(),
                                [&](const XYPair& p) { return p.y != Topography.front().y; });
  nodes_.clear();
  const auto& b1 = layers[1].Boundary;
  xMin_ = b1.front().x;
  xMax_ = b1.back().x;

  velNodeX_.assign(nLayers, {});
  for (int j = 0; j < nLayers; ++j) {
    auto& L = layers[j];
    L.VelNodeCount = static_cast<int>(L.Slowness.size());
    if (L.VelNodeCount == 1)
      velNodeX_[j] = {xMin_};
    else
      for (int k = 0; k < L.VelNodeCount; ++k)
        velNodeX_[j].push_back(xMin_ + (xMax_ - xMin_) * k / (L.VelNodeCount - 1));
  }

  // Each of the c boundary pieces is split by SubNodes extra columns. Five vertices and SubNodes =
  // 3 give 4 * 4 + 1 = 17 columns, with vertices at columns 0, 4, 8, 12 and 16. The columns are
  // equally spaced, so the vertices have to be as well for the two to coincide.
  const int c = static_cast<int>(b1.size()) - 1;
  const int columns = c * (SubNodes + 1) + 1;
  gridX_.resize(columns);
  for (int k = 0; k < columns; ++k) gridX_[k] = xMin_ + (xMax_ - xMin_) * k / (columns - 1);

  // The surface line: topography points inside the model, shots and receivers, and a
  // vertical excursion down to every buried one.
  auto& surface = layers[0].Boundary;
  surface.clear();
  auto hasX = [](const std::vector<XYPair>& line, double x) {
    return std::any_of(line.begin(), line.end(), [&](const XYPair& p) { return p.x == x; });
  };
  // A flat topography contributes no vertices; topoLine_ then stays empty and CheckRaySegment has
  // nothing to test at the surface.
  if (surfaceNotFlat_)
    for (const auto& p : Topography)
      if (p.x >= xMin_ && p.x <= xMax_ && !hasX(surface, p.x)) surface.push_back(p);
  std::stable_sort(surface.begin(), surface.end(),
                   [](const XYPair& a, const XYPair& b) { return a.x < b.x; });
  topoLine_ = surface;
  // Two lines are kept apart: topoLine_ holds the terrain that rays must not cross, while
  // surfaceLine_ also gets the shot and receiver points that become nodes.
  surfaceLine_ = surface;
  for (const auto& p : positions_)
    if (!hasX(surfaceLine_, p.x)) surfaceLine_.push_back({p.x, SurfaceZ(p.x)});
  std::stable_sort(surfaceLine_.begin(), surfaceLine_.end(),
                   [](const XYPair& a, const XYPair& b) { return a.x < b.x; });
  for (const auto& p : positions_) {
    if (std::abs(p.y) <= 0.1) continue;
    const auto it = std::find_if(surfaceLine_.begin(), surfaceLine_.end(),
                                 [&](const XYPair& q) { return q.x == p.x; });
    if (it == surfaceLine_.end()) continue;
    const XYPair top = *it;
    const auto pos = it - surfaceLine_.begin();
    surfaceLine_.insert(surfaceLine_.begin() + pos + 1, {top, {p.x, top.y + std::abs(p.y)}});
  }
  surfaceX_.clear();
  for (const auto& p : surfaceLine_) surfaceX_.push_back(p.x);

  // Node, velocity and geometry indices run on from layer to layer without gaps, so first index
  // plus column addresses a node directly. The surface depth is not a parameter, which is why
  // layers 0 and 1 both start at geometry index 0. With c = 4, layer 1 owns 0 to 4 and layer 2
  // owns 5 to 9.
  for (int j = 0; j < nLayers; ++j) {
    auto& L = layers[j];
    L.FirstNode = j == 0 ? 0 : layers[j - 1].LastNode + 1;
    L.LastNode = j == 0 ? static_cast<int>(surfaceLine_.size()) - 1 : L.FirstNode + columns - 1;
    L.VelFirst = j == 0 ? 0 : layers[j - 1].VelFirst + layers[j - 1].VelNodeCount;
    L.VelLast = L.VelFirst + L.VelNodeCount - 1;
    L.GeomFirst = j <= 1 ? 0 : layers[j - 1].GeomFirst + c + 1;
    L.GeomLast = L.GeomFirst + c;
  }

  nodes_.reserve(surfaceLine_.size() + static_cast<std::size_t>(columns) * (nLayers - 1));
  // Index is the position in nodes_, so the surface must be added first and then each boundary
  // from the top down. The returned pointer is used before the next node is added.
  auto addNode = [&](double x, double z, int column, int boundary) {
    RayNode n;
    n.X = x;
    n.Z = z;
    n.Column = column;
    n.BoundaryIndex = boundary;
    n.Index = static_cast<int>(nodes_.size());
    nodes_.push_back(n);
    return &nodes_.back();
  };
  const int ns = static_cast<int>(surfaceLine_.size());
  for (int i = 0; i < ns; ++i) {
    RayNode* n = addNode(surfaceLine_[i].x, surfaceLine_[i].y, i, 0);
    n->IsBuried = i > 0 && i + 1 < ns && surfaceLine_[i - 1].x == surfaceLine_[i].x &&
                  surfaceLine_[i + 1].x == surfaceLine_[i].x;
  }
  for (int j = 1; j < nLayers; ++j) {
    const auto line = arofXYPairM::FromVector(layers[j].Boundary);
    for (int k = 0; k < columns; ++k) {
      RayNode* n = addNode(gridX_[k], InterpolatePairs(line, gridX_[k]), k, j);
      n->IsGeometryNode = k % (SubNodes + 1) == 0;
    }
  }

  // Layers that are not filled keep index 0 with weight 1.
  auto makeConfig = [&](double x, int layersFilled) {
    LayerConfigNode cfg;
    cfg.WLeft.assign(nLayers, 1.0);
    cfg.WRight.assign(nLayers, 0.0);
    cfg.ILeft.assign(nLayers, 0);
    cfg.IRight.assign(nLayers, 0);
    for (int j = 0; j < layersFilled; ++j) ConfigureVelocity(cfg, j, velNodeX_[j], x);
    return cfg;
  };
  surfaceConfig_.clear();
  // Edges that touch a surface node run through layer 0, so the surface columns need the weights
  // of that layer alone.
  for (double x : surfaceX_) surfaceConfig_.push_back(makeConfig(x, 1));
  gridConfig_.clear();
  geomX_.clear();
  for (const auto& p : b1) geomX_.push_back(p.x);
  for (double x : gridX_) {
    LayerConfigNode cfg = makeConfig(x, nLayers);
    for (int k = 0; k + 1 < static_cast<int>(geomX_.size()); ++k) {
      // The first matching interval wins, so a column on an inner vertex belongs to the piece on
      // its left.
      if (geomX_[k] <= x && x <= geomX_[k + 1]) {
        cfg.GeomLeft = k;
        cfg.GeomRight = k + 1;
        cfg.GeomLeftColumn = cfg.GeomRightColumn = 0;
        for (int m = 0; m < columns; ++m) {
          // The tolerance absorbs rounding, since gridX_ is computed while geomX_ is copied from
          // the boundary.
          if (std::abs(gridX_[m] - geomX_[k]) < 1e-6) cfg.GeomLeftColumn = m;
          if (std::abs(gridX_[m] - geomX_[k + 1]) < 1e-6) cfg.GeomRightColumn = m;
        }
        break;
      }
    }
    gridConfig_.push_back(std::move(cfg));
  }
  RefreshNodeDepths();
}

// Carries changed boundary depths into the existing nodes without rebuilding the graph. Vertex
// nodes take their depths from Boundary in order, then the nodes between two vertices are
// interpolated by x. Surface nodes are left alone, as are the x coordinates and weights.
void RefractionRayTracer::RefreshNodeDepths() {
  const int nLayers = static_cast<int>(RefractionLayers.size());
  for (int j = 1; j < nLayers; ++j) {
    const auto& L = RefractionLayers[j];
    int g = 0;
    for (int n = L.FirstNode; n <= L.LastNode && n < static_cast<int>(nodes_.size()); ++n)
      if (nodes_[n].IsGeometryNode && g < static_cast<int>(L.Boundary.size()))
        nodes_[n].Z = L.Boundary[g++].y;
    int left = -1;
    for (int n = L.FirstNode; n <= L.LastNode && n < static_cast<int>(nodes_.size()); ++n) {
      if (!nodes_[n].IsGeometryNode) continue;
      // Runs once both ends of a piece are known. Between vertices at x 0 with depth 10 and x 4
      // with depth 14, the node at x 1 gets depth 11.
      if (left >= 0)
        for (int m = left + 1; m < n; ++m) {
          const double f = (nodes_[m].X - nodes_[left].X) / (nodes_[n].X - nodes_[left].X);
          nodes_[m].Z = nodes_[left].Z + f * (nodes_[n].Z - nodes_[left].Z);
        }
      left = n;
    }
  }
}

// Ties shots and receivers to their nearest surface node and numbers the data. Needs surfaceLine_
// and nodes_ from BuildRayNodeGraph.
void RefractionRayTracer::LocateShotsAndReceivers(adatasurv& survey) {
  const int ns = static_cast<int>(surfaceLine_.size());
  auto nearest = [&](double x, double z) {
    int best = 0;
    double bestD = 1e300;
    for (int i = 0; i < ns; ++i) {
      const double d = std::hypot(surfaceLine_[i].x - x, surfaceLine_[i].y - z);
      if (d < bestD) {
        bestD = d;
        best = i;
      }
    }
    return best;
  };
  // Runs on across shots, so each receiver of the survey owns one row of the sensitivities.
  int running = 0;
  for (auto& shot : survey) {
    const int n = shot.RecX.Length();
    for (arofdoubleM* a : {&shot.RecZ, &shot.RecDepth, &shot.Calculated, &shot.Offset})
      if (a->Length() < n) a->SetLength(n);
    for (arofintM* a : {&shot.RecNode, &shot.DataIndex})
      if (a->Length() < n) a->SetLength(n);
    shot.Z = std::abs(shot.Depth) + SurfaceZ(shot.X);
    shot.Node = nearest(shot.X, shot.Z);
    for (int r = 0; r < shot.RecX.Length(); ++r) {
      shot.RecZ[r] = std::abs(shot.RecDepth[r]) + SurfaceZ(shot.RecX[r]);
      shot.RecNode[r] = nearest(shot.RecX[r], shot.RecZ[r]);
      const double d = std::hypot(shot.RecX[r] - shot.X, shot.RecZ[r] - shot.Z);
      // Keeps zero out of Offset when receiver and shot coincide.
      shot.Offset[r] = d == 0.0 ? 1.0 : d;
      shot.DataIndex[r] = running++;
    }
  }
  // One slot per node is enough, since InList lets a node enter the list only once per search.
  openList_.assign(nodes_.size(), 0);
}

// Decides whether the straight line between two nodes is admissible by comparing it with the
// boundary vertices in its x range. For nodes on the same boundary it also reports in side where
// the ray runs: -1 above the boundary, 1 below, 0 on it. SegmentTraveltime picks the layer from
// that.
bool RefractionRayTracer::CheckRaySegment(int a, int b, int& side) const {
  const RayNode& na = nodes_[a];
  const RayNode& nb = nodes_[b];
  const int va = na.BoundaryIndex, vb = nb.BoundaryIndex;
  side = va == vb ? 0 : (vb > va ? 1 : -1);
  std::vector<std::pair<int, Rule>> tests;
  if (va == vb) {
    if (va >= 1) {
      if (va + 1 < DeepestBoundary()) tests.push_back({va + 1, BelowOnly});
      tests.push_back({va, OneSide});
      tests.push_back({va - 1, AboveOnly});
    } else {
      tests.push_back({1, BelowOnly});
      tests.push_back({0, OneSide});
    }
  } else {
    const int deep = std::max(va, vb), shallow = std::min(va, vb);
    if (vb > va) {
      tests.push_back({deep, BelowOnly});
      tests.push_back({shallow, OneSide});
    } else {
      tests.push_back({deep, OneSide});
      tests.push_back({shallow, AboveOnly});
    }
  }
  const double x0 = std::min(na.X, nb.X), x1 = std::max(na.X, nb.X);
  const bool bothBuried = na.IsBuried && nb.IsBuried;
  for (const auto& [t, rule] : tests) {
    const auto& vertices = t == 0 ? topoLine_ : RefractionLayers[t].Boundary;
    int firstSign = 0;
    for (const auto& v : vertices) {
      if (v.x < x0) continue;
      // Stopping early relies on vertices sorted by ascending x.
      if (v.x > x1) break;
      if (bothBuried) continue;
      double segZ;
      if (na.X == nb.X)
        segZ = na.IsBuried ? nb.Z : na.Z;
      else
        segZ = na.Z + (nb.Z - na.Z) * (v.x - na.X) / (nb.X - na.X);
      // Positive when the vertex lies deeper than the ray. Differences up to 1e-8 count as
      // contact, so the end nodes of a ray do not reject it.
      const double diff = v.y - segZ;
      // A terrain vertex deeper than the ray would put the ray in the air, whichever rule applies.
      if (t == 0 && diff > 1e-8) return false;
      if (rule == BelowOnly && diff < -1e-8) return false;
      if (rule == AboveOnly && diff > 1e-8) return false;
      if (rule == OneSide) {
        const int sign = diff > 1e-8 ? 1 : (diff < -1e-8 ? -1 : 0);
        if (sign != 0 && firstSign != 0 && sign != firstSign) return false;
        // Contact leaves the side open; the first vertex clearly off the ray sets it, and later
        // ones must agree.
        if (firstSign == 0) firstSign = sign;
      }
    }
    // The sign is turned because side describes the ray, not the boundary. A vertex at 12 under a
    // ray at depth 10 gives sign 1, so side is -1 and the ray belongs to the layer above.
    if (va == vb && t == va) side = -firstSign;
  }
  return true;
}

// Column counts along surfaceLine_ for surface nodes and along gridX_ for the others, so each
// needs its own table.
const LayerConfigNode& RefractionRayTracer::ConfigOf(int node) const {
  const RayNode& n = nodes_[node];
  return n.BoundaryIndex == 0 ? surfaceConfig_[n.Column] : gridConfig_[n.Column];
}

double RefractionRayTracer::SlownessAt(int node, int layer) const {
  const auto& s = RefractionLayers[layer].Slowness;
  const auto& c = ConfigOf(node);
  return c.WLeft[layer] * s[c.ILeft[layer]] + c.WRight[layer] * s[c.IRight[layer]];
}

// Returns weights w per velocity node such that the sum of w * slowness is the traveltime of the
// segment. The segment is cut at the velocity nodes and each part uses the mean of its end
// slownesses, which is exact for linear variation. The weights add up to the segment length.
DerivativeList RefractionRayTracer::SlownessCoefficients(int a, int b, int layer) const {
  DerivativeList out;
  const double length = Distance(nodes_[a], nodes_[b]);
  if (RefractionLayers[layer].Slowness.size() == 1) {
    out.emplace_back(0, length);
    return out;
  }
  // The code below walks the velocity cells from left to right and divides by xb - xa.
  if (nodes_[a].X > nodes_[b].X) std::swap(a, b);
  const auto& ca = ConfigOf(a);
  const auto& cb = ConfigOf(b);
  const int la = ca.ILeft[layer], ra = ca.IRight[layer], lb = cb.ILeft[layer],
            rb = cb.IRight[layer];
  const double wla = ca.WLeft[layer], wra = ca.WRight[layer], wlb = cb.WLeft[layer],
               wrb = cb.WRight[layer];
  const double xa = nodes_[a].X, xb = nodes_[b].X;
  if (xa == xb) {
    AddPair(out, ra, length * wra);
    AddPair(out, la, length * wla);
  } else if (la == lb && ra == rb) {
    AddPair(out, ra, length * (wra + wrb) / 2);
    AddPair(out, la, length * (wla + wlb) / 2);
  } else {
    const auto& vx = velNodeX_[layer];
    // Path length per unit of x. With velocity nodes at 0, 10 and 20 and a level segment from 5 to
    // 15, the first part gives 1.25 to node 0 and 3.75 to node 1, the last 3.75 to node 1 and 1.25
    // to node 2: 10 in total.
    const double share = length / (xb - xa);
    double p = share * std::abs(vx[ra] - xa);
    AddPair(out, ra, p * (wra + 1) / 2);
    AddPair(out, la, p * wla / 2);
    // Cells crossed completely give half their path to each end node.
    for (int i = ra; i < lb; ++i) {
      p = share * (vx[i + 1] - vx[i]);
      AddPair(out, i, p / 2);
      AddPair(out, i + 1, p / 2);
    }
    p = share * std::abs(xb - vx[lb]);
    AddPair(out, rb, p * wrb / 2);
    AddPair(out, lb, p * (wlb + 1) / 2);
  }
  return out;
}

// Times the segment in the layer it runs through and returns length and layer as well. Between two
// boundaries that is the layer under the shallower one. A segment lying on its own boundary may
// use the layer on either side, and the faster one wins.
double RefractionRayTracer::SegmentTraveltime(int a, int b, int side, double& length,
                                              int& layer) const {
  length = Distance(nodes_[a], nodes_[b]);
  const int va = nodes_[a].BoundaryIndex, vb = nodes_[b].BoundaryIndex;
  int candidates[2] = {-1, -1};
  if (va == vb) {
    if (side < 0)
      candidates[0] = va - 1;
    else if (side > 0)
      candidates[0] = va;
    else {
      candidates[0] = va - 1;
      candidates[1] = va;
    }
  } else {
    candidates[0] = std::min(va, vb);
  }
  // A vertical segment tries just one candidate, so a missing layer above the surface is replaced
  // by the layer below.
  if (nodes_[a].X == nodes_[b].X && candidates[0] < 0) candidates[0] = candidates[1];
  const bool vertical = nodes_[a].X == nodes_[b].X;
  double best = 1e30;
  layer = -1;
  for (int k = 0; k < (vertical ? 1 : 2); ++k) {
    const int l = candidates[k];
    if (l < 0 || l >= static_cast<int>(RefractionLayers.size())) continue;
    const auto& s = RefractionLayers[l].Slowness;
    double t = 0.0;
    for (const auto& [i, w] : SlownessCoefficients(a, b, l)) t += w * s[i];
    if (t <= best) {  // equal times: the deeper layer
      best = t;
      layer = l;
    }
  }
  return best;
}

// Dijkstra search from the shot over nodes_, leaving each reached node with its time, predecessor
// and the data of the edge leading to it. Edges are tested and timed on first use and then taken
// from the cache.
void RefractionRayTracer::ShortestPathFromShot(
    const aasource& shot, std::unordered_map<std::uint64_t, CachedEdge>& cache) {
  const RayNode& shotNode = nodes_[shot.Node];
  gridOrder_ = OrderByDistance(gridX_, shot.X);
  surfaceOrder_ = OrderByDistance(surfaceX_, shot.X);
  // The search is confined to the x range spanned by shot and receivers and to a circle 10 percent
  // wider than the farthest receiver.
  double boxLo = shot.X, boxHi = shot.X, radius = 0.0;
  for (int r = 0; r < shot.RecX.Length(); ++r) {
    boxLo = std::min(boxLo, shot.RecX[r]);
    boxHi = std::max(boxHi, shot.RecX[r]);
    radius = std::max(radius, std::hypot(shot.RecX[r] - shot.X, shot.RecZ[r] - shot.Z));
  }
  radius *= 1.1;
  constexpr double tol = 1e-6;
  for (auto& n : nodes_) {
    n.Time = kUnreached;
    n.Pred = -1;
    n.EdgeLength = kUnreached;
    n.EdgeTime = 0.0;
    n.InList = n.Settled = n.Excluded = false;
    if (n.X < boxLo - tol || n.X > boxHi + tol ||
        std::hypot(n.X - shot.X, n.Z - shot.Z) > radius + tol)
      n.InList = n.Settled = n.Excluded = true;
  }
  RayNode& start = nodes_[shot.Node];
  // The shot is its own predecessor. That ends the walk back in DifferentiatePaths and makes step
  // 0 at the start, so the ray may leave upwards or downwards.
  start.Pred = shot.Node;
  start.Time = 0.0;
  start.Excluded = false;
  start.InList = true;
  openList_[0] = shot.Node;
  int head = 0, tail = 0;
  const int nodeCount = static_cast<int>(nodes_.size());
  const int deepest = DeepestBoundary();
  // Entries before head are final, those from head to tail are waiting. Because edge times are not
  // negative, the waiting node with the smallest time cannot be improved any more.
  while (head <= tail && head < nodeCount) {
    const int g = openList_[head];
    RayNode& ng = nodes_[g];
    ng.InList = ng.Settled = true;
    // Rays only move away from the shot in x; at the shot's own x both directions are open.
    const int dir = ng.X > shotNode.X ? 1 : (ng.X < shotNode.X ? -1 : 0);
    const int step = ng.BoundaryIndex - nodes_[ng.Pred].BoundaryIndex;
    const int v = ng.BoundaryIndex;
    int targets[3] = {v, -1, -1};
    // A ray may not reverse between up and down at a single node. Having come from boundary 1 to
    // 2, step is 1 and the targets are 2 and 3; it can go back up only after a segment along a
    // boundary.
    if (v > 0 && step <= 0) targets[1] = v - 1;
    if (v < deepest && step >= 0) targets[2] = v + 1;
    for (int t : targets) {
      if (t < 0) continue;
      const auto& order = t == 0 ? surfaceOrder_ : gridOrder_;
      const int first = RefractionLayers[t].FirstNode;
      for (int k : order) {
        const int w = first + k;
        RayNode& nw = nodes_[w];
        if ((dir > 0 && nw.X < ng.X) || (dir < 0 && nw.X > ng.X) || nw.Excluded || w == g) continue;
        // The smaller index goes into the upper 32 bits, so both directions of a node pair share
        // one entry.
        const std::uint64_t key = (static_cast<std::uint64_t>(std::min(g, w)) << 32) |
                                  static_cast<std::uint32_t>(std::max(g, w));
        auto [it, added] = cache.try_emplace(key);
        CachedEdge& e = it->second;
        if (added) {
          int side = 0;
          if (!CheckRaySegment(g, w, side))
            e.Status = -2;
          else {
            int layer = -1;
            e.Time = std::max(0.0, SegmentTraveltime(g, w, side, e.Length, layer));
            e.Status = std::max(layer, 0);
          }
        }
        if (e.Status == -2) continue;
        if (!nw.InList) {
          openList_[++tail] = w;
          nw.InList = true;
        }
        // With a strict comparison, the path found first stays when times are equal.
        if (ng.Time + e.Time < nw.Time) {
          nw.Time = ng.Time + e.Time;
          nw.Pred = g;
          nw.EdgeTime = e.Time;
          nw.EdgeLength = e.Length;
          nw.EdgeLayer = e.Status;
        }
      }
    }
    ++head;
    if (head > tail) break;
    // Moves the waiting node with the smallest time to head, where the next round settles it.
    int best = head;
    for (int i = head + 1; i <= tail; ++i)
      if (nodes_[openList_[i]].Time < nodes_[openList_[best]].Time) best = i;
    std::swap(openList_[head], openList_[best]);
  }
}

// Lays out one vector per parameter and one row per datum, boundary depths first and slownesses
// after them. Three layers with 5 vertices per boundary and 2, 3 and 2 slownesses give 10 + 7 = 17
// vectors, with VelParamOffset at 10.
void RefractionRayTracer::ResetTraveltimeSensitivities(const adatasurv& survey) {
  int geom = 0, vel = 0;
  for (std::size_t j = 0; j < RefractionLayers.size(); ++j) {
    if (j >= 1) geom += static_cast<int>(RefractionLayers[j].Boundary.size());
    vel += static_cast<int>(RefractionLayers[j].Slowness.size());
  }
  GeomParamOffset = 0;
  VelParamOffset = geom;
  SeismicDataCount = 0;
  for (const auto& shot : survey) SeismicDataCount += shot.RecX.Length();
  TraveltimeSensitivities.assign(geom + vel, std::vector<float>(SeismicDataCount, 0.0f));
}

// The traveltime is linear in the slownesses, so its coefficients are the derivatives; they are
// only shifted to the model-wide velocity index.
DerivativeList RefractionRayTracer::SegmentSlownessDerivatives(int a, int b, int layer) const {
  DerivativeList out = SlownessCoefficients(a, b, layer);
  for (auto& p : out) p.first += RefractionLayers[layer].VelFirst;
  return out;
}

// Derivatives of the edge time with respect to vertex depths: length change times mean slowness,
// with x held fixed. Node b must be the later one on the path, because its EdgeTime and EdgeLength
// describe the step from a.
DerivativeList RefractionRayTracer::SegmentBoundaryDerivatives(int a, int b) const {
  DerivativeList out;
  const RayNode& na = nodes_[a];
  const RayNode& nb = nodes_[b];
  // Skips edges without extent and nodes not reached, which have no usable mean slowness.
  if (nb.EdgeLength <= 0.0 || nb.EdgeLength >= kUnreached) return out;
  const double s = nb.EdgeTime / nb.EdgeLength;
  auto enclosing = [&](const RayNode& n, int& g1, int& g2) -> const LayerConfigNode& {
    const auto& cfg = gridConfig_[n.Column];
    const int first = RefractionLayers[n.BoundaryIndex].FirstNode;
    g1 = first + cfg.GeomLeftColumn;
    g2 = first + cfg.GeomRightColumn;
    return cfg;
  };
  const bool sameBoundary = na.BoundaryIndex == nb.BoundaryIndex;
  if (sameBoundary && std::abs(a - b) == 1) {
    if (na.BoundaryIndex == 0) return out;
    int g1, g2;
    const auto& cfg = enclosing(na, g1, g2);
    const int first = RefractionLayers[na.BoundaryIndex].GeomFirst;
    const double length = Distance(na, nb);
    AddPair(out, first + cfg.GeomRight, s * LengthDerivativeAlong(nodes_[g1], nodes_[g2], length));
    AddPair(out, first + cfg.GeomLeft, s * LengthDerivativeAlong(nodes_[g2], nodes_[g1], length));
    return out;
  }
  // Each end is moved while the other is held still, and the contributions add up. An end on the
  // surface adds nothing, as surface depths are not parameters.
  for (int end = 0; end < 2; ++end) {
    const RayNode& c = end == 0 ? na : nb;
    const RayNode& d = end == 0 ? nb : na;
    if (c.BoundaryIndex == 0) continue;
    int g1, g2;
    const auto& cfg = enclosing(c, g1, g2);
    const int first = RefractionLayers[c.BoundaryIndex].GeomFirst;
    AddPair(out, first + cfg.GeomRight, s * LengthDerivativeCrossing(nodes_[g1], nodes_[g2], c, d));
    // Swapping the two vertices turns the derivative for the right one into that for the left one.
    AddPair(out, first + cfg.GeomLeft, s * LengthDerivativeCrossing(nodes_[g2], nodes_[g1], c, d));
  }
  return out;
}

// Follows the predecessors from each receiver back to the shot and adds the derivatives of the
// segments to the receiver's row. It adds to existing values, so the rows must be zeroed
// beforehand.
void RefractionRayTracer::DifferentiatePaths(const aasource& shot) {
  const int rows = SeismicDataCount;
  for (int r = 0; r < shot.RecNode.Length(); ++r) {
    const int row = shot.DataIndex[r];
    if (row < 0 || row >= rows) continue;
    std::vector<int> path;  // receiver first
    for (int n = shot.RecNode[r]; n >= 0;) {
      path.push_back(n);
      const int p = nodes_[n].Pred;
      if (p == n || p < 0) break;
      n = p;
      // Bounds the walk, since a path cannot hold more nodes than the graph.
      if (path.size() > nodes_.size()) break;
    }
    if (path.empty() || nodes_[path.back()].Pred != path.back()) continue;  // not reached
    // Runs from the shot outwards so that b is the later node of each pair, the one that stores
    // the edge. A receiver on the shot's node has no segments and its row stays zero.
    for (std::size_t k = path.size() - 1; k > 0; --k) {
      const int a = path[k], b = path[k - 1];
      auto add = [&](const DerivativeList& list, int offset) {
        for (const auto& [p, v] : list) {
          const std::size_t vec = static_cast<std::size_t>(offset + p);
          if (vec < TraveltimeSensitivities.size())
            TraveltimeSensitivities[vec][row] += static_cast<float>(v);
        }
      };
      add(SegmentSlownessDerivatives(a, b, nodes_[b].EdgeLayer), VelParamOffset);
      add(SegmentBoundaryDerivatives(a, b), GeomParamOffset);
    }
  }
}

// Checks what the graph code takes for granted: at least two layers, slownesses in each, and
// boundaries with exactly the same x coordinates over a positive width. The boundary of layer 0 is
// not tested, because BuildRayNodeGraph fills it.
bool RefractionRayTracer::ModelIsUsable() const {
  if (RefractionLayers.size() < 2) return false;
  const std::size_t nodes = RefractionLayers[1].Boundary.size();
  if (nodes < 2 ||
      !(RefractionLayers[1].Boundary.back().x > RefractionLayers[1].Boundary.front().x))
    return false;
  for (std::size_t j = 0; j < RefractionLayers.size(); ++j) {
    const auto& layer = RefractionLayers[j];
    if (layer.Slowness.empty()) return false;
    if (j == 0) continue;
    if (layer.Boundary.size() != nodes) return false;
    for (std::size_t k = 0; k < nodes; ++k)
      if (layer.Boundary[k].x != RefractionLayers[1].Boundary[k].x) return false;
  }
  return true;
}

// Fills Calculated for the survey and, on request, the sensitivities. Without rebuild, only
// boundary depths and slowness values may have changed since the last build; node numbers and data
// rows are reused. Returns false, without calculating, for an unusable model.
bool RefractionRayTracer::CalcRefractionTraveltimes(adatasurv& survey, bool rebuild,
                                                    bool withDerivatives) {
  if (!ModelIsUsable()) return false;
  if (rebuild || nodes_.empty()) {
    BuildRayNodeGraph();
    LocateShotsAndReceivers(survey);
  } else {
    RefreshNodeDepths();
  }
  if (withDerivatives) {
    // An existing array is cleared but keeps its shape, so a new number of data or parameters
    // requires ResetTraveltimeSensitivities first.
    if (static_cast<int>(TraveltimeSensitivities.size()) == 0) ResetTraveltimeSensitivities(survey);
    for (auto& v : TraveltimeSensitivities) std::fill(v.begin(), v.end(), 0.0f);
  }
  // Only the edges the searches touch are kept: a cache of every node pair of a
  // boundary grows with the square of the node count.
  std::unordered_map<std::uint64_t, CachedEdge> cache;
  for (auto& shot : survey) {
    if (shot.Node < 0 || shot.Node >= static_cast<int>(nodes_.size())) continue;
    ShortestPathFromShot(shot, cache);
    for (int r = 0; r < shot.RecNode.Length(); ++r)
      shot.Calculated[r] = nodes_[shot.RecNode[r]].Time;
    // Must follow the search of the same shot, whose predecessors it reads.
    if (withDerivatives) DifferentiatePaths(shot);
    if (ProcessMessages) ProcessMessages();
  }
  cacheSize_ = cache.size();
  if (!withDerivatives) return true;
  // Thickening a layer pushes down its lower boundary and the deeper ones, so the thickness
  // derivative is the sum of their depth derivatives. For boundaries 1 to 3 the results are d1 +
  // d2 + d3, d2 + d3 and d3.
  if (ThicknessMode) {
    const int deepest = DeepestBoundary();
    const int columns = static_cast<int>(RefractionLayers[1].Boundary.size());
    for (int m = 0; m < columns; ++m) {
      std::vector<float> sum(SeismicDataCount, 0.0f);
      for (int b = deepest; b >= 1; --b) {  // from the deepest up: sums of the original values
        auto& vec = TraveltimeSensitivities[GeomParamOffset + RefractionLayers[b].GeomFirst + m];
        for (int d = 0; d < SeismicDataCount; ++d) {
          sum[d] += vec[d];
          vec[d] = sum[d];
        }
      }
    }
  }
  // Turns the derivatives into relative ones, the change of the time divided by the time itself.
  // Rows with zero time are left as they are to avoid dividing by zero.
  for (const auto& shot : survey)
    for (int r = 0; r < shot.RecNode.Length(); ++r) {
      const double t = shot.Calculated[r];
      const int row = shot.DataIndex[r];
      if (t == 0.0 || row < 0 || row >= SeismicDataCount) continue;
      for (auto& v : TraveltimeSensitivities) v[row] = static_cast<float>(v[row] / t);
    }
  return true;
}

}  // namespace qv
