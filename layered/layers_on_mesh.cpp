// The layered model on the cell mesh: every cell gets the exact area mean of the layers
// over it, and the parameter nodes can be estimated back from a mesh model.

#include <algorithm>
#include <cmath>

#include "layered/layer_geometry.h"
#include "layered/layered_model.h"
#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

// Converts between the layers and the section's cell mesh in both directions. Forward,
// LayersToGrid builds each cell as a quadrilateral, CellMeanValue cuts it along the boundaries and
// averages the layers' lateral profiles over the pieces, and FillMeshFromLayers stores the grid in
// the section. Backward, LoadFromMesh samples the cells inside each layer's outline and averages
// them into the parameter nodes. The remaining methods translate depths into fractional mesh rows
// and back, which BoundaryStep uses to choose a boundary move measured in rows.
constexpr double kFarAbove = -1e10;
constexpr double kFarBelow = 1e10;
// The last layer's outline reaches this far below its top, and at least this far
// below the model bottom.
constexpr double kLastLayerDepth = 100.0;
constexpr double kBelowBottom = 10.0;

// Both ends are inclusive, so a point on a boundary is held by the layers on either side;
// CellMeanValue then takes the upper one.
struct Extent {
  double top, bottom;
  bool Holds(double z) const { return top <= z && z <= bottom; }
};

// The first layer is open upward and the last downward, so a corner slightly above the surface or
// far below the last boundary still falls in a layer.
Extent ExtentAt(const alayers& layers, int i, double x) {
  const double top = i == 0 ? kFarAbove : InterpolatePairs(layers[i].Boundary, x);
  const double bottom =
      i + 1 < layers.Length() ? InterpolatePairs(layers[i + 1].Boundary, x) : kFarBelow;
  return {top, bottom};
}

bool FitsMesh(const ararofdoubleM& grid, int columns, int rows) {
  if (grid.Length() != columns) return false;
  for (const arofdoubleM& c : grid)
    if (c.Length() != rows) return false;
  return true;
}

// The left one of the two mesh columns around x: the first pair that holds it, else the
// outer pair on its side.
int LeftColumnOf(const ModelSectionData& s, double x) {
  // Needs at least two nodes. With nodes 0, 10, 20, x = 10 gives column 0, x = 25 gives 1 and x =
  // -5 gives 0.
  const int nx = s.XNodes.Length();
  for (int i = 0; i + 1 < nx; ++i)
    if (s.XNodes[i] <= x && x <= s.XNodes[i + 1]) return i;
  return x >= s.XNodes[nx - 1] ? nx - 2 : 0;
}

}  // namespace

// Expects the corners in the order of LayersToGrid (top left, top right, bottom right, bottom
// left) with vertical sides, and one profile per layer. For resistivity the profiles are
// logarithms, and so is the result.
double LayeredModelForm::CellMeanValue(const arofcomplexM& cell,
                                       const std::vector<arofcomplexM>& profiles) const {
  const int count = Layers.Length();
  const double area = PolygonArea(cell);
  // The layer holding the cell's centre: for a cell of no area, and for one with no
  // corner in any layer (where boundaries cross).
  const auto centreValue = [&] {
    complex c{0.0, 0.0};
    for (const complex& p : cell) c = {c.re + p.re / cell.Length(), c.im + p.im / cell.Length()};
    // Ends as the lowest layer whose top is at or above the centre. Layer 0 always qualifies, so
    // the index is valid.
    int holding = 0;
    for (int i = 0; i < count; ++i)
      if (ExtentAt(Layers, i, c.re).top <= c.im) holding = i;
    return InterpolatePairs(profiles[holding], c.re);
  };
  if (!(area > 0)) return centreValue();

  // The uppermost layer that holds a corner; layers above it take no part in the cutting below.
  int first = -1;
  bool allIn = false;
  for (int i = 0; i < count && first < 0; ++i) {
    const Extent left = ExtentAt(Layers, i, cell[0].re), right = ExtentAt(Layers, i, cell[1].re);
    const bool in[4] = {left.Holds(cell[0].im), right.Holds(cell[1].im), right.Holds(cell[2].im),
                        left.Holds(cell[3].im)};
    if (in[0] || in[1] || in[2] || in[3]) {
      first = i;
      allIn = in[0] && in[1] && in[2] && in[3];
    }
  }
  if (first < 0) return centreValue();
  if (allIn || first == count - 1) return PolygonValueIntegral(cell, profiles[first]) / area;

  // Each boundary cuts its upper piece off rest, and that piece goes to the layer above the
  // boundary. For a cell 10 wide and 4 high with a flat boundary 1 below its top and layer values
  // 2 and 6, the pieces of area 10 and 30 add 20 and 180, and 200 / 40 gives 5.
  double sum = 0.0;
  arofcomplexM rest = cell;
  for (int b = first + 1; b < count; ++b) {
    const arofcomplexM& boundary = Layers[b].Boundary;
    complex found[2];
    int hits = 0;
    const int n = rest.Length();
    for (int k = 0; k < n && hits < 2; ++k) {
      const complex& a1 = rest[k];
      const complex& a2 = rest[(k + 1) % n];
      for (int s = 0; s + 1 < boundary.Length(); ++s) {
        complex at;
        if (IntersectSegments(a1, a2, boundary[s], boundary[s + 1], at)) {
          // A boundary through a corner meets both edges there: that is one crossing.
          if (hits == 1 && std::fabs(at.re - found[0].re) < 1e-9 &&
              std::fabs(at.im - found[0].im) < 1e-9)
            continue;
          found[hits++] = at;
          break;
        }
      }
    }
    // Without two crossings the boundary does not divide what is left, so all of it goes to the
    // layer above and the cutting ends.
    if (hits != 2) {
      sum += PolygonValueIntegral(rest, profiles[b - 1]);
      break;
    }
    // p is the right crossing and q the left. Walking the corners from the top left, the upper
    // piece meets p before q and the lower one q before p, which keeps both outlines from crossing
    // themselves.
    complex p = found[0], q = found[1];
    if (p.re < q.re) std::swap(p, q);
    arofcomplexM upper, lower;
    bool upperCut = false, lowerCut = false;
    for (const complex& v : rest) {
      // The cut is the straight line from q to p. A corner exactly on it joins both pieces.
      const double zl = LinInterp(v.re, q.re, p.re, q.im, p.im);
      if (zl >= v.im) {
        upper.Append(v);
      } else if (!upperCut) {
        upper.Append(p);
        upper.Append(q);
        upperCut = true;
      }
      if (zl <= v.im) {
        lower.Append(v);
      } else if (!lowerCut) {
        lower.Append(q);
        lower.Append(p);
        lowerCut = true;
      }
    }
    sum += PolygonValueIntegral(upper, profiles[b - 1]);
    rest = lower;
    // No boundary follows the last one, so its lower piece is added here; otherwise the next pass
    // handles rest.
    if (b == count - 1) sum += PolygonValueIntegral(lower, profiles[b]);
  }
  return sum / area;
}

// An empty grid means there is no usable mesh or model, and callers must test for it.
ararofdoubleM LayeredModelForm::LayersToGrid(int kind) const {
  const ModelSectionData* s = Section;
  if (!s || s->XNodes.Length() < 2 || s->ZNodes.Length() < 2 || !LayeredModelFault(Layers).empty())
    return {};
  kind = std::clamp(kind, 0, LayerParameterKinds - 1);
  const double x0 = s->XNodes[0], xN = s->XNodes[s->XNodes.High()];
  std::vector<arofcomplexM> profiles;
  for (const layer& l : Layers) profiles.push_back(ParameterProfile(l, kind, x0, xN));
  const int columns = s->XNodes.Length() - 1, rows = s->ZNodes.Length() - 1;
  ararofdoubleM grid(columns);
  for (int i = 0; i < columns; ++i) {
    grid[i] = arofdoubleM(rows);
    for (int j = 0; j < rows; ++j) {
      const arofcomplexM cell{{s->XNodes[i], s->NodeZ(i, j)},
                              {s->XNodes[i + 1], s->NodeZ(i + 1, j)},
                              {s->XNodes[i + 1], s->NodeZ(i + 1, j + 1)},
                              {s->XNodes[i], s->NodeZ(i, j + 1)}};
      const double v = CellMeanValue(cell, profiles);
      // The mean was taken of logarithms, so a cell half at 10 and half at 1000 becomes 100, not
      // 505.
      grid[i][j] = kind == 0 ? std::exp(v) : v;
    }
  }
  return grid;
}

// Overwrites the section's values in place, and leaves them alone when the grid is empty or
// differs in size.
void LayeredModelForm::FillMeshFromLayers() {
  if (!Section || Section->ValueLayers.IsEmpty()) return;
  const ararofdoubleM grid = LayersToGrid(Context.ParamMode == 1 ? 1 : 0);
  ararofdoubleM& values = Section->ValueLayers[0];
  if (grid.IsEmpty() || !FitsMesh(values, grid.Length(), grid[0].Length())) return;
  for (int i = 0; i < grid.Length(); ++i)
    for (int j = 0; j < grid[i].Length(); ++j) values[i][j] = grid[i][j];
}

arofcomplexM LayeredModelForm::LayerOutline(int i) const {
  arofcomplexM outline;
  const ModelSectionData* s = Section;
  if (i == 0) {
    for (double x : s->XNodes) outline.Append({x, SurfaceAt(x)});
  } else {
    for (const complex& p : Layers[i].Boundary) outline.Append(p);
  }
  const bool last = i + 1 == Layers.Length();
  const arofcomplexM& bottom = last ? Layers[i].Boundary : Layers[i + 1].Boundary;
  // The bottom runs right to left to close the polygon. In the last layer, a node at z = 30 over a
  // model bottom of 150 is lowered to 160, the larger of 130 and 160.
  for (int j = bottom.High(); j >= 0; --j) {
    complex p = bottom[j];
    if (last) p.im = std::max(p.im + kLastLayerDepth, ModelBottom() + kBelowBottom);
    outline.Append(p);
  }
  return outline;
}

// Each node becomes a weighted mean of the mesh samples inside its layer. All refusals come before
// Layers is assigned, which is what keeps a false return free of changes.
bool LayeredModelForm::LoadFromMesh() {
  ModelSectionData* s = Section;
  if (!s || s->XNodes.Length() < 2 || s->ZNodes.Length() < 2) return false;
  if (!LayeredModelFault(s->Layers).empty()) return false;
  const int columns = s->XNodes.Length() - 1, rows = s->ZNodes.Length() - 1;
  const ararofdoubleM& rho = Context.PolygonRho;
  const ararofdoubleM& eta = Context.PolygonEta;
  if (!FitsMesh(rho, columns, rows)) return false;
  const bool ip = Context.HasIP && FitsMesh(eta, columns, rows);
  const bool velocity = GridKind == 2 && FitsMesh(Context.VelocityGrid, columns, rows);
  Layers = s->Layers;
  const double x0 = s->XNodes[0], xN = s->XNodes[s->XNodes.High()];
  const int activeKind = Context.ParamMode == 1 ? 1 : 0;

  for (int i = 0; i < Layers.Length(); ++i) {
    layer& l = Layers[i];
    // The node count of the active kind is imposed on the other kinds further down.
    const int n = l.Values[activeKind].Length();
    std::vector<double> w(n, 0.0), sumRho(n, 0.0), sumEta(n, 0.0), sumV(n, 0.0);
    const arofcomplexM outline = LayerOutline(i);
    for (int e = 0; e < columns; ++e)
      for (int h = 0; h < rows; ++h) {
        // Skips NaN as well as values without a logarithm; the cell's polarizability and velocity
        // are then skipped too.
        if (!(rho[e][h] > 0)) continue;
        const double lnRho = std::log(rho[e][h]);
        for (int a = 1; a <= 3; ++a)
          for (int b = 1; b <= 5; ++b) {
            // Quarter and sixth points lie strictly inside the cell, 15 per cell: a width of 4 is
            // sampled at 1, 2 and 3.
            const double x = s->XNodes[e] + (s->XNodes[e + 1] - s->XNodes[e]) * a / 4;
            const double depth = s->ZNodes[h] + (s->ZNodes[h + 1] - s->ZNodes[h]) * b / 6;
            if (!PointInPolygon({x, s->ZWithTopography(depth, x)}, outline)) continue;
            for (int k = 0; k < n; ++k) {
              // The weight is 1 at the node and 0.1 at a distance of 9; the added 1 avoids a
              // division by zero. Each sample adds to every node, so testing w[0] is enough to
              // tell whether any sample arrived.
              const double q = 1.0 / (std::fabs(x - ParameterNodeX(k, n, x0, xN)) + 1.0);
              w[k] += q;
              sumRho[k] += q * lnRho;
              if (ip) sumEta[k] += q * eta[e][h];
              if (velocity) sumV[k] += q * Context.VelocityGrid[e][h];
            }
          }
      }
    // A layer no sample reaches keeps its values.
    if (n == 0 || !(w[0] > 0)) continue;
    // Clears the values but keeps the locks of nodes that still exist; added nodes start unlocked.
    const auto resize = [&](int kind) {
      l.Values[kind] = arofdoubleM(n, 0.0);
      arofboolM flags(n, false);
      for (int k = 0; k < n && k < l.ValueFixed[kind].Length(); ++k)
        flags[k] = l.ValueFixed[kind][k];
      l.ValueFixed[kind] = flags;
    };
    resize(0);
    resize(1);
    if (velocity) resize(2);
    for (int k = 0; k < n; ++k) {
      l.Values[0][k] = std::exp(sumRho[k] / w[k]);
      l.Values[1][k] = ip ? sumEta[k] / w[k] : 0.0;
      if (velocity) l.Values[2][k] = sumV[k] / w[k];
    }
    // The other kinds follow the new node count.
    for (int kind = 2; kind < LayerParameterKinds; ++kind)
      if (l.Values[kind].Length() != n) {
        // Taken before resize clears the values. Missing nodes repeat the last old one: 5, 7
        // stretched to four nodes becomes 5, 7, 7, 7.
        const arofdoubleM old = l.Values[kind];
        resize(kind);
        for (int k = 0; k < n; ++k)
          l.Values[kind][k] = old.IsEmpty() ? 0.0 : old[std::min(k, old.High())];
      }
    l.ParNodeCount = n;
  }
  s->Layers = Layers;
  return true;
}

ararofdoubleM LayeredModelForm::GetMeshGrid(int parameter) const {
  if (!Section) return {};
  if (parameter == Context.ParamMode)
    return Section->ValueLayers.IsEmpty() ? ararofdoubleM()
                                          : CopyDoubleMatrix(Section->ValueLayers[0]);
  return CopyDoubleMatrix(Section->OtherValues);
}

// With row lines at z = 0, 2 and 6 at this x, z = 3 gives 1 + 1/4 = 1.25. A row of no thickness
// returns its own index, and a z above or below the mesh gives -1.
double LayeredModelForm::MeshRowPosition(double z, double x) const {
  const ModelSectionData* s = Section;
  const int nx = s->XNodes.Length(), nz = s->ZNodes.Length();
  if (nx < 2 || nz < 2) return -1;
  const int p = LeftColumnOf(*s, x), q = p + 1;
  const auto rowZ = [&](int j) {
    return LinInterp(x, s->XNodes[p], s->XNodes[q], s->NodeZ(p, j), s->NodeZ(q, j));
  };
  for (int j = 0; j + 1 < nz; ++j) {
    const double zt = rowZ(j), zb = rowZ(j + 1);
    if (zt <= z && z <= zb) return zb > zt ? j + (z - zt) / (zb - zt) : j;
  }
  return -1;
}

double LayeredModelForm::MeshRowDepth(double r, double x) const {
  const ModelSectionData* s = Section;
  const int nx = s->XNodes.Length(), nz = s->ZNodes.Length();
  // A non-finite r must be caught before the cast to int below, which would be undefined for it.
  if (nx < 2 || nz < 2 || !std::isfinite(r)) return 0.0;
  const int p = LeftColumnOf(*s, x), q = p + 1;
  // The row index is clamped but r is not, so rows outside the mesh are extrapolated: with lines
  // at 0, 2 and 6, r = 3 gives 2 + 2 * 4 = 10.
  const int j = std::clamp(static_cast<int>(std::floor(r)), 0, nz - 2);
  const double zt = LinInterp(x, s->XNodes[p], s->XNodes[q], s->NodeZ(p, j), s->NodeZ(q, j));
  const double zb =
      LinInterp(x, s->XNodes[p], s->XNodes[q], s->NodeZ(p, j + 1), s->NodeZ(q, j + 1));
  return zt + (r - j) * (zb - zt);
}

// Returns a trial value for the boundary node in the terms of GetBoundaryValue.
// CalcLayeredSensitivities takes its difference from the current value as the step and mirrors it
// for the other side, so returning the current value leaves that column at zero.
double LayeredModelForm::BoundaryStep(int i, int k) const {
  const complex& node = Layers[i + 1].Boundary[k];
  const double x = node.re, z = node.im;
  const double za = i == 0 ? SurfaceAt(x) : Layers[i].Boundary[k].im;
  const double zb = i + 2 < Layers.Length()
                        ? Layers[i + 2].Boundary[k].im
                        : Section->ZWithTopography(Section->ZNodes[Section->ZNodes.High()], x);
  // A position of -1 marks a depth outside the mesh rows, so ge and gf mean something only where e
  // and f are not negative.
  const double d = MeshRowPosition(z, x), e = MeshRowPosition(za, x), f = MeshRowPosition(zb, x);
  const double ge = std::fabs(e - d), gf = std::fabs(f - d);
  double r;
  if (d < 0) {
    return GetBoundaryValue(i, k);  // the node lies outside the mesh rows: no step
  } else if (e >= 0 && f >= 0) {
    // One row down if there is room below, else one row up. Between close neighbours the target
    // lies at least one row from the farther one: e = 3, d = 4.5, f = 5 gives 3 + 2 / 2 = 4.
    if (gf > 2)
      r = d + 1;
    else if (ge > 2)
      r = d - 1;
    else
      r = gf <= ge ? e + std::max(ge, 2.0) / 2 : f - std::max(gf, 2.0) / 2;
  } else if (f >= 0) {
    r = gf > 2 ? d + 1 : f + gf / 2;
  } else if (e >= 0) {
    r = ge > 2 ? d - 1 : e - ge / 2;
  } else {
    return GetBoundaryValue(i, k);  // neither neighbour inside the mesh: no step
  }
  // Turns the target row back into a depth, then into a thickness below the boundary above or a
  // value relative to the node's base.
  return MeshRowDepth(r, x) - (ThicknessMode ? za : GetBoundaryBase(i, k));
}

}  // namespace qv
