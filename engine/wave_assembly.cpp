#include <algorithm>
#include <cmath>

#include "engine/res_forward_invers.h"
#include "numeric/bessel.h"

// The band system of one wavenumber: element matrices with the mixed condition of the
// outer boundary, their assembly, and the factorisation and solve on the object's
// band matrices.
namespace qv {
namespace {

// Beyond this argument K1/K0 is 1 to the accuracy that matters here.
constexpr double kLargeBesselArgument = 200.0;

// Element edges on which the outer boundary may run: left (0,1), bottom (1,3) and
// right (3,2). The top edge is the ground surface, where no current leaves.
constexpr int kBoundaryEdges[3][2] = {{0, 1}, {1, 3}, {3, 2}};

}  // namespace

double ResForwardInvers::CellConductivity(int column, int row) const {
  if (model.IsEmpty()) return 0.0;
  column = std::clamp(column, 0, model.High());
  row = std::clamp(row, 0, std::max(model[column].High(), 0));
  if (ipMode != 1) return 1.0 / model[column][row];
  // The chargeability m (%) lowers the conductivity of the polarised model by 1 - m.
  return 1.0 / modelRes[column][row] * (1.0 - model[column][row] / 100.0);
}

void ResForwardInvers::ElementMatrix(int element, ElementMatrix4& e) const {
  ElementMatrixAt(element, wave, e);
}

void ResForwardInvers::ElementMatrixAt(int element, double k, ElementMatrix4& e) const {
  const MeshElement& el = elements[element];
  const double k2 = spMode ? 0.0 : k * k;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b)
      e[a][b] = el.stiffness[StiffnessEntry(a, b)] + k2 * (a == b ? el.massDiag : el.massOff);
  // The self-potential problem keeps natural conditions all round; at k = 0 the mixed
  // condition vanishes.
  if (spMode || k <= 0.0) return;

  // dV/dn + k K1(k r)/K0(k r) cos(theta) V = 0, r and theta measured from the mean
  // current electrode: the far field of a point source. Its coefficient is taken
  // linear along the edge between the values at the two end nodes and integrated
  // exactly against the linear shape functions.
  for (const auto& edge : kBoundaryEdges) {
    const MeshNode& na = nodes[el.nodeIndex[edge[0]]];
    const MeshNode& nb = nodes[el.nodeIndex[edge[1]]];
    if (na.boundaryKind == InteriorNode || nb.boundaryKind == InteriorNode) continue;
    for (int end = 0; end < 2; ++end) {
      const int p = edge[end], o = edge[1 - end];
      const MeshNode& np = end == 0 ? na : nb;
      const double dx = np.x - bcSourceX, dz = np.z - bcSourceZ;
      const double r = std::hypot(dx, dz);
      if (r == 0.0) continue;
      const double c = k * r;
      const double q = c >= kLargeBesselArgument ? 1.0 : BesselK1K0RatioFast(c);
      // Edge length times the distance of the source point from the edge's line.
      const double h = std::abs(dx * (na.z - nb.z) - dz * (na.x - nb.x));
      const double d = q * k * h / (12.0 * r);
      e[p][p] += 3.0 * d;
      e[p][o] += d;
      e[o][o] += d;
      e[o][p] += d;
    }
  }
}

void ResForwardInvers::AssembleWave() {
  bandDiagonals = arofdoubleM();  // the compact copy no longer matches
  primaryGeneration = 0;          // nor do the primary columns' K0 values
  AssembleWaveInto(wave, bandA, secondaryScheme ? &bandU : nullptr);
}

void ResForwardInvers::AssembleWaveInto(double k, ararofdoubleM& bandModel,
                                        ararofdoubleM* bandUnit) const {
  const int w = rowCount + 1;
  ElementMatrix4 e{};
  for (int i = 0; i < elements.Length(); ++i) {
    const MeshElement& el = elements[i];
    ElementMatrixAt(i, k, e);
    const double sigma = CellConductivity(el.cellColumn, el.cellRow);
    // Local nodes 0 .. 3 have ascending node indexes, so (a, b) with a <= b is an
    // entry of the lower band in row nodeIndex[b].
    for (int a = 0; a < 4; ++a) {
      for (int b = a; b < 4; ++b) {
        const int row = el.nodeIndex[b];
        const int pos = w - (row - el.nodeIndex[a]);
        bandModel[row][pos] += sigma * e[a][b];
        if (bandUnit) (*bandUnit)[row][pos] += e[a][b];
      }
    }
  }
}

BandFactorResult ResForwardInvers::FactorBand() {
  return FactorWaveBand(bandA, bandF);
}

BandFactorResult ResForwardInvers::FactorWaveBand(const ararofdoubleM& a, ararofdoubleM& f) const {
  const int reference = spMode ? nodeCount - 1 : -1;
  const BandFactorResult factor = qv::FactorBand(a, f, reference);
  if (!factor.Singular()) return factor;
  // Water rows over dry ground have no thickness: their nodes touch only collapsed
  // elements, take no part in the system and rightly keep the value 0. Only the zero
  // pivots of nodes with some element volume around them make the system singular.
  BandFactorResult counted;
  const int w = rowCount + 1, r = rowCount;
  auto hasVolume = [&](int node) {
    const int c = node / r, row = node % r;
    for (int ec = c - 1; ec <= c; ++ec) {
      for (int er = row - 1; er <= row; ++er) {
        if (ec < 0 || er < 0 || ec + 1 >= columnCount || er + 1 >= rowCount) continue;
        const int e = ec * (r - 1) + er;
        if (e >= elements.Length() || elements[e].size > 0.0) return true;
      }
    }
    return false;
  };
  for (int i = 0; i < nodeCount; ++i) {
    // A zero pivot leaves 0 in place of its reciprocal; no other pivot does.
    if (i == reference || f[i][w] != 0.0 || !hasVolume(i)) continue;
    if (counted.zeroPivots++ == 0) counted.firstZeroPivot = i;
  }
  return counted;
}

void ResForwardInvers::SolveBand(arofdoubleM& rhs, arofdoubleM& result) const {
  qv::SolveBand(bandF, rhs, result);
}

}  // namespace qv
