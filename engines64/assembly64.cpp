#include "engines64/assembly64.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/complex_cell.h"
#include "engine/secondary_geometry.h"
#include "numeric/bessel.h"

namespace qv::engine64 {
namespace {

// A node this close to the source is on it: K0 is singular there.
constexpr double kOnSource = 1e-7;
constexpr double kTwoPi = 6.283185307179586;
// The band diagonals a cell fills (offsets 0, 1, MeshNZ - 1, MeshNZ, MeshNZ + 1), of the
// unit system and then of the system, per node row.
constexpr int kFilledDiagonals = 5;
constexpr int kDiagonalStride = 2 * kFilledDiagonals;
// Cells this many times smaller than the largest around the source say nothing about it.
constexpr double kSmallCellShare = 0.001;

// The cell sides that may lie on the outer boundary: left (0, 1), bottom (1, 3), right
// (3, 2). The top side (0, 2) is the ground surface.
constexpr int kBoundaryEdges[3][2] = {{0, 1}, {1, 3}, {3, 2}};

void AddFormed(const EngineState& st, int cell, ElementMatrix4& e, bool full) {
  const MeshState& m = st.Mesh;
  const triangle& t = m.Elements[cell];
  const double k = st.Assembly.CurrentK;
  const double k2 = k * k;
  for (int i = 0; i < 4; ++i)
    for (int j = full ? 0 : i; j < 4; ++j) e[i][j] = t.stiffness[i][j] + k2 * t.mass[i][j];
  // The far-field term of the outer boundary (BoundaryEdgeTerm), seen from the centre of
  // the current electrodes. At k = 0 the term has no value and is left out.
  if (k <= 0.0) return;
  for (const auto& edge : kBoundaryEdges) {
    const int a = edge[0], b = edge[1];
    const node& na = m.Nodes[t.nodes[a]];
    const node& nb = m.Nodes[t.nodes[b]];
    if (na.boundaryKind == InteriorNode || nb.boundaryKind == InteriorNode) continue;
    const double term =
        BoundaryEdgeTerm(na.x, na.z, nb.x, nb.z, m.SourceCentreX, m.SourceCentreZ, k);
    e[a][b] += term;
    e[b][a] += term;
    e[a][a] += 2.0 * term;
    e[b][b] += 2.0 * term;
  }
}

}  // namespace

void ClearBands(EngineState& st) {
  for (arofdoubleM& row : st.Assembly.SystemBand) std::fill(row.begin(), row.end(), 0.0);
  if (st.SingularityRemoval)
    for (arofdoubleM& row : st.Assembly.UnitBand) std::fill(row.begin(), row.end(), 0.0);
}

double ElementConductivity(const EngineState& st, int cell) {
  const auto& c = st.Mesh.Elements[cell].cell;
  const double p = st.ParamGrid[c[0]][c[1]];
  if (st.IPMode == 0) return 1.0 / p;
  return (1.0 - p * 0.01) * (1.0 / st.IPResistivity[c[0]][c[1]]);
}

void AssembleElement(EngineState& st, int cell, bool add) {
  AssemblyState& a = st.Assembly;
  ElementMatrix4& e = a.ElementMatrix;
  AddFormed(st, cell, e, false);
  const double s = ElementConductivity(st, cell);
  const triangle& t = st.Mesh.Elements[cell];
  const int w = st.Mesh.MeshNZ + 1;
  // The unit-conductivity system: the secondary source of every electrode is its own
  // sigma0 times it, less the system, applied to the primary.
  if (add && st.SingularityRemoval)
    for (int i = 0; i < 4; ++i)
      for (int j = i; j < 4; ++j) {
        const int ni = t.nodes[i], nj = t.nodes[j];
        a.UnitBand[nj][w + ni - nj] += e[i][j];
      }
  for (int i = 0; i < 4; ++i)
    for (int j = i; j < 4; ++j) e[i][j] = s * e[i][j];
  if (!add) return;
  for (int i = 0; i < 4; ++i) {
    for (int j = i; j < 4; ++j) {
      const int ni = t.nodes[i], nj = t.nodes[j];
      a.SystemBand[nj][w + ni - nj] += e[i][j];
    }
  }
}

void AssembleElementLocal(const EngineState& st, int cell, ElementMatrix4& matrix) {
  AddFormed(st, cell, matrix, true);
}

void BuildPointSource(EngineState& st, int e) {
  AssemblyState& a = st.Assembly;
  if (a.ClearWholeRightSide) {
    std::fill(a.RightSide.begin(), a.RightSide.end(), 0.0);
  } else if (a.LastSourceElectrode >= 0) {
    for (const complex& w : st.ElectrodeList[a.LastSourceElectrode].NodeWeights)
      a.RightSide[static_cast<int>(w.re)] = 0.0;
  }
  a.LastSourceElectrode = e;
  for (const complex& w : st.ElectrodeList[e].NodeWeights)
    a.RightSide[static_cast<int>(w.re)] = 0.5 * w.im;
  a.ClearWholeRightSide = 0;
}

void PrepareSecondaryDiagonals(EngineState& st) {
  AssemblyState& a = st.Assembly;
  if (!st.SingularityRemoval) return;
  const int count = st.Mesh.NodeCount, nz = st.Mesh.MeshNZ, w = nz + 1;
  if (a.SecondaryDiagonals.Length() != kDiagonalStride * count)
    a.SecondaryDiagonals = arofdoubleM(kDiagonalStride * count);
  const int offsets[kFilledDiagonals] = {0, 1, nz - 1, nz, nz + 1};
  for (int r = 0; r < count; ++r) {
    double* out = a.SecondaryDiagonals.data() + kDiagonalStride * r;
    for (int i = 0; i < kFilledDiagonals; ++i) {
      const bool inside = r - offsets[i] >= 0;
      out[i] = inside ? a.UnitBand[r][w - offsets[i]] : 0.0;
      out[kFilledDiagonals + i] = inside ? a.SystemBand[r][w - offsets[i]] : 0.0;
    }
  }
}

double SourceConductivity(const EngineState& st, int electrode) {
  const artr& elements = st.Mesh.Elements;
  const arofintM& near = st.ElectrodeList[electrode].NearElements;
  double largest = 0.0;
  for (const int el : near)
    if (el >= 0 && el < elements.Length()) largest = std::max(largest, elements[el].area);
  double sum = 0.0;
  int count = 0;
  for (const int el : near) {
    // Collapsed or pinched cells say nothing about the ground at the source.
    if (el < 0 || el >= elements.Length() || !(elements[el].area > kSmallCellShare * largest))
      continue;
    sum += ElementConductivity(st, el);
    ++count;
  }
  if (count > 0 && sum > 0.0 && std::isfinite(sum)) return sum / count;
  // The total potential does not depend on sigma0 (the primary scales with 1/sigma0, the
  // right side with sigma0): any positive value keeps the scheme sound.
  const double background = st.BackgroundConductivity;
  return background > 0.0 && std::isfinite(background) ? background : 1.0;
}

void BuildSecondarySource(const EngineState& st, int electrode, double* p, double* rs) {
  const MeshState& m = st.Mesh;
  const AssemblyState& a = st.Assembly;
  const elecrec& source = st.ElectrodeList[electrode];
  const double xs = source.x * m.StrikeCos;
  const double zs = source.MeshZ;
  const double sigma0 = SourceConductivity(st, electrode);
  const double angle = source.SpaceAngle > 0.0 ? source.SpaceAngle : kTwoPi;
  const double f = 1.0 / (angle * sigma0);
  const double k = a.CurrentK;
  const bool surface = source.OnSurface != 0;
  const int nz = m.MeshNZ, count = m.NodeCount;

  // K0 of k r at every node (and of k r' of the image, with rs as scratch: the right
  // side is written afresh below), all at once. Nodes on the source (or on the image of
  // an electrode marked buried right at the surface) are singular: they take their value
  // below.
  std::vector<int> singular;
  for (int n = 0; n < count; ++n) {
    const node& nd = m.Nodes[n];
    const double dx = nd.x - xs;
    const double dz = nd.z - zs, di = nd.z - source.ImageZ;
    const double r = std::sqrt(dx * dx + dz * dz);
    const double ri = surface ? 1.0 : std::sqrt(dx * dx + di * di);
    if (r < kOnSource || ri < kOnSource) {
      singular.push_back(n);
      p[n] = 1.0;
      if (!surface) rs[n] = 1.0;
      continue;
    }
    p[n] = k * r;
    if (!surface) rs[n] = k * ri;
  }
  BesselK0FastArray(p, count);
  if (surface) {
    for (int n = 0; n < count; ++n) p[n] *= f;
  } else {
    // Source and image, each with half the half-space strength.
    BesselK0FastArray(rs, count);
    for (int n = 0; n < count; ++n) p[n] = f * 0.5 * (p[n] + rs[n]);
  }
  for (const int n : singular) p[n] = 0.0;

  // The five filled diagonals of both systems, row by row (PrepareSecondaryDiagonals).
  const double* bands = a.SecondaryDiagonals.data();
  const int offsets[kFilledDiagonals] = {0, 1, nz - 1, nz, nz + 1};
  auto unitEntry = [&](int row, int i) { return bands[kDiagonalStride * row + i]; };

  // On the source the primary is what the homogeneous system (sigma0 times the unit
  // system) needs for the point source 0.5 there.
  for (const int n : singular) {
    double e = 0.5;
    for (int i = 1; i < kFilledDiagonals; ++i) {
      const int d = offsets[i];
      if (n - d >= 0) e -= sigma0 * unitEntry(n, i) * p[n - d];
      if (n + d < count) e -= sigma0 * unitEntry(n + d, i) * p[n + d];
    }
    p[n] = std::abs(e / (sigma0 * unitEntry(n, 0)));
  }

  // rs = (sigma0 unit - system) p over the filled diagonals of the lower band and their
  // mirror.
  std::fill(rs, rs + count, 0.0);
  for (int r = 0; r < count; ++r) {
    const double* u = bands + kDiagonalStride * r;
    const double* g = u + kFilledDiagonals;
    const double pr = p[r];
    double sum = (sigma0 * u[0] - g[0]) * pr;
    for (int i = 1; i < kFilledDiagonals; ++i) {
      const int c = r - offsets[i];
      if (c < 0) break;
      const double entry = sigma0 * u[i] - g[i];
      sum += entry * p[c];
      rs[c] += entry * pr;
    }
    rs[r] += sum;
  }

  // Over sloping ground the flat half-space's primary has a flux through the surface.
  if (m.SurfaceSegments.IsEmpty()) return;
  if (surface) {
    AddSurfaceCorrection(m.SurfaceSegments, source.NearSegments, xs, zs, 1.0, k, sigma0, p, rs);
  } else {
    AddSurfaceCorrection(m.SurfaceSegments, source.NearSegments, xs, zs, 0.5, k, sigma0, p, rs);
    AddSurfaceCorrection(m.SurfaceSegments, source.NearSegments, xs, source.ImageZ, 0.5, k, sigma0,
                         p, rs);
  }
}

void BuildSecondarySource(EngineState& st) {
  AssemblyState& a = st.Assembly;
  BuildSecondarySource(st, a.SourceIndex, a.PrimaryPotential.data(), a.RightSide.data());
}

}  // namespace qv::engine64
