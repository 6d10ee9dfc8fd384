#include "engines64/assembly64.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numeric/bessel.h"

namespace qv::engine64 {
namespace {

// Beyond this argument K1/K0 is 1 to the accuracy that matters here.
constexpr double kLargeBesselArgument = 200.0;
// A node this close to the source is on it: K0 is singular there.
constexpr double kOnSource = 1e-7;
constexpr double kInverseTwoPi = 0.15915494309189535;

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
  // k K1(k r)/K0(k r) cos(theta) v on the outer boundary, r and theta measured from the
  // centre of the current electrodes, taken at the side's midpoint. At k = 0, or with
  // the centre on the side's midpoint, the term has no value and is left out.
  if (k <= 0.0) return;
  for (const auto& edge : kBoundaryEdges) {
    const int a = edge[0], b = edge[1];
    const node& na = m.Nodes[t.nodes[a]];
    const node& nb = m.Nodes[t.nodes[b]];
    if (na.boundaryKind == InteriorNode || nb.boundaryKind == InteriorNode) continue;
    const double r = std::hypot((na.x + nb.x) / 2.0 - m.SourceCentreX,
                                (na.z + nb.z) / 2.0 - m.SourceCentreZ);
    if (r == 0.0) continue;
    const double kr = r * k;
    const double ratio = kr >= kLargeBesselArgument ? 1.0 : BesselK1(kr) / BesselK0(kr);
    const double g = std::abs((na.z - nb.z) * (na.x + nb.x - 2.0 * m.SourceCentreX) -
                              (na.z + nb.z - 2.0 * m.SourceCentreZ) * (na.x - nb.x));
    const double term = ratio / (12.0 * r) * k * g;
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
    for (arofdoubleM& row : st.Assembly.SecondaryBand) std::fill(row.begin(), row.end(), 0.0);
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
  const double contrast = st.BackgroundConductivity - s;
  const bool secondary = st.SingularityRemoval && contrast != 0.0;
  for (int i = 0; i < 4; ++i) {
    for (int j = i; j < 4; ++j) {
      if (secondary)
        a.ElementSourceMatrix[i][j] = a.ElementSourceMatrix[j][i] = contrast * e[i][j];
      e[i][j] = s * e[i][j];
    }
  }
  if (!add) return;
  const triangle& t = st.Mesh.Elements[cell];
  const int w = st.Mesh.MeshNZ + 1;
  for (int i = 0; i < 4; ++i) {
    for (int j = i; j < 4; ++j) {
      const int ni = t.nodes[i], nj = t.nodes[j];
      a.SystemBand[nj][w + ni - nj] += e[i][j];
      if (secondary) a.SecondaryBand[nj][w + ni - nj] += a.ElementSourceMatrix[i][j];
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

void BuildSecondarySource(EngineState& st) {
  const MeshState& m = st.Mesh;
  AssemblyState& a = st.Assembly;
  const elecrec& source = st.ElectrodeList[a.SourceIndex];
  const double xs = a.SourceX * m.StrikeCos;
  const double zs = a.SourceZ;
  const double f = kInverseTwoPi / st.BackgroundConductivity;
  const double k = a.CurrentK;
  const bool surface = source.OnSurface != 0;
  arofdoubleM& p = a.PrimaryPotential;
  std::fill(p.begin(), p.end(), 0.0);

  std::vector<int> singular;
  for (int n = 0; n < m.NodeCount; ++n) {
    const node& nd = m.Nodes[n];
    const double dx = nd.x - xs;
    const double r = std::hypot(dx, nd.z - zs);
    if (surface) {
      if (r < kOnSource) {
        singular.push_back(n);
        continue;
      }
      p[n] += f * BesselK0(k * r);
    } else {
      // Source and image, each with half the half-space strength. A node on the image
      // (an electrode marked buried right at the surface) is singular as well.
      const double ri = std::hypot(dx, nd.z - source.ImageZ);
      if (r < kOnSource || ri < kOnSource) {
        singular.push_back(n);
        continue;
      }
      p[n] += f * 0.5 * (BesselK0(k * r) + BesselK0(k * ri));
    }
  }

  // On the source the primary is what the homogeneous system (SystemBand +
  // SecondaryBand = sigma0 times the unit matrix) needs for the point source 0.5 there.
  const int nz = m.MeshNZ, w = nz + 1, count = m.NodeCount;
  const ararofdoubleM& sys = a.SystemBand;
  const ararofdoubleM& sec = a.SecondaryBand;
  auto entry = [&](int row, int column) {  // H(row, column), column <= row
    const int pos = w - (row - column);
    return sys[row][pos] + sec[row][pos];
  };
  for (int n : singular) {
    double e = 0.5;
    for (int d : {1, 2, nz - 1, nz, nz + 1}) {
      if (n - d >= 0) e -= entry(n, n - d) * p[n - d];
      if (n + d < count) e -= entry(n + d, n) * p[n + d];
    }
    p[n] = std::abs(e / entry(n, n));
  }

  // RightSide = SecondaryBand x PrimaryPotential, the stored lower band and its mirror.
  arofdoubleM& rs = a.RightSide;
  std::fill(rs.begin(), rs.end(), 0.0);
  for (int r = 0; r < count; ++r) {
    const double* row = sec[r].data();
    rs[r] += row[w] * p[r];
    for (int d : {1, nz - 1, nz, nz + 1}) {
      const int c = r - d;
      if (c < 0) continue;
      rs[r] += row[w - d] * p[c];
      rs[c] += row[w - d] * p[r];
    }
  }
}

}  // namespace qv::engine64
