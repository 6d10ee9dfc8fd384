/*
 * Replaces measured resistances that contain electromagnetic coupling by those of a half-space at
 * EMZeroFrequency. ComputeEMCoupling lists the distinct electrode layouts and stores for each the
 * log impedance at the working frequency over the resistivities of EMRhoList. RemoveEMCoupling
 * looks a reading up in that curve, interpolates the resistivity that explains it and computes the
 * impedance again at EMZeroFrequency. The table has to be computed first, with the same
 * electrodes; a reading whose layout is not in it stays as it is.
 */
#include "tdip/decoupl.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

namespace qv {
namespace {

using cplx = std::complex<double>;

constexpr double kMu0 = 4.0 * std::numbers::pi * 1e-7;
// A point on the line of the current wire has no defined field: it is moved this far
// off the line, as the potential wire of a collinear array is.
constexpr double kOffLine = 0.05;
constexpr double kSameX = 0.001;

// Nodes on 0 .. 1 with weights that sum to 1, so the weighted sum is a mean along the dipole.
constexpr double kGaussNodes[6] = {0.0337653, 0.1693953, 0.3806904,
                                   0.6193096, 0.8306047, 0.9662347};
constexpr double kGaussWeights[6] = {0.0856622, 0.1803808, 0.233957,
                                     0.233957,  0.1803808, 0.0856622};

double YOrZero(double y) {
  return y == NoValue ? 0.0 : y;
}

// a.x is not compared because ConfigurationOf sets it to 0. Offsets along the line may differ by
// less than kSameX, while y must match exactly.
bool SameConfiguration(const unpol& e, const unpol& c) {
  return std::abs(e.b.x - c.b.x) < kSameX && std::abs(e.m.x - c.m.x) < kSameX &&
         std::abs(e.n.x - c.n.x) < kSameX && e.a.y == c.a.y && e.b.y == c.b.y && e.m.y == c.m.y &&
         e.n.y == c.n.y;
}

bool FourElectrodes(const source& s, int r, int electrodeCount) {
  auto valid = [&](std::int32_t i) { return i >= 0 && i < electrodeCount; };
  return valid(s.aIndex) && valid(s.bIndex) && r < s.mIndex.Length() && r < s.nIndex.Length() &&
         valid(s.mIndex[r]) && valid(s.nIndex[r]);
}

double At(const arofdoubleM& a, int i, double fallback) {
  return i < a.Length() ? a[i] : fallback;
}

// Takes x relative to A, so a layout moved along the line shares one entry: electrodes at 10, 15,
// 20, 25 and at 15, 20, 25, 30 both give 0, 5, 10, 15. Call FourElectrodes first, as the indexes
// are used unchecked.
unpol ConfigurationOf(const source& s, int r, const elecarray& e) {
  const double xa = e[s.aIndex].x;
  unpol c;
  c.a = {0.0, YOrZero(s.aY)};
  c.b = {e[s.bIndex].x - xa, YOrZero(s.bY)};
  c.m = {e[s.mIndex[r]].x - xa, YOrZero(At(s.mY, r, 0.0))};
  c.n = {e[s.nIndex[r]].x - xa, YOrZero(At(s.nY, r, 0.0))};
  return c;
}

int FindConfiguration(const DynArray<unpol>& table, const unpol& c) {
  for (int i = 0; i < table.Length(); ++i)
    if (SameConfiguration(table[i], c)) return i;
  return -1;
}

bool ZeroWire(const unpol& c) {
  return std::hypot(c.b.x - c.a.x, c.b.y - c.a.y) == 0.0 ||
         std::hypot(c.n.x - c.m.x, c.n.y - c.m.y) == 0.0;
}

}  // namespace

arofdoubleM EMRhoList() {
  arofdoubleM rho(EMRhoCount);
  const double lo = std::log(0.001), hi = std::log(1e6);
  for (int i = 0; i < EMRhoCount; ++i) rho[i] = std::exp(lo + (hi - lo) * i / (EMRhoCount - 1));
  return rho;
}

double ParseWorkingFrequency(const std::string& text) {
  std::string t = text;
  t.erase(0, t.find_first_not_of(" \t"));
  t.erase(t.find_last_not_of(" \t") + 1);
  double f = 0.0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), f);
  // The whole text must be a number: "50 Hz" gives NoValue.
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return NoValue;
  return f;
}

bool UsableWorkFrequency(double f) {
  return std::isfinite(f) && f > 0.0 && f != NoValue;
}

// The wire is centred on the origin along x. Since k * k * d * d = 4, the d * d term of f1 does
// not depend on frequency and is the galvanic part, while the logarithms bring in induction. At y
// = 0 with x1 > 0, r1 - x1 is 0, so callers must keep y off 0.
void WireFieldHalfSpace(double x, double y, double sigma, double f, double wireLength, cplx& f1,
                        double& f2) {
  const double omega = 2.0 * std::numbers::pi * f;
  const cplx k = std::sqrt(cplx(0.0, omega * kMu0 * sigma));
  const cplx d = 2.0 / k;
  const double z = 0.0;
  const double x1 = x + wireLength / 2, x2 = x - wireLength / 2;
  const double r1 = std::sqrt(x1 * x1 + y * y + z * z), r2 = std::sqrt(x2 * x2 + y * y + z * z);
  const cplx r1i = std::sqrt(x1 * x1 + y * y + (z + d) * (z + d));
  const cplx r2i = std::sqrt(x2 * x2 + y * y + (z + d) * (z + d));
  const cplx bracket = std::log((r1i - x1) / (r1 - x1)) - std::log((r2i - x2) / (r2 - x2)) +
                       (d * d / 2.0) * (x1 / (r1 * r1 * r1) - x2 / (r2 * r2 * r2));
  f1 = -(k * k / (4.0 * std::numbers::pi * sigma)) * bracket;
  f2 = (y / (2.0 * std::numbers::pi * sigma)) * (1.0 / (r1 * r1 * r1) - 1.0 / (r2 * r2 * r2));
}

cplx EMMutualImpedance(const EMPoint& a, const EMPoint& b, const EMPoint& m, const EMPoint& n,
                       double sigma, double f) {
  const double wire = std::hypot(b.x - a.x, b.y - a.y);
  const double dipole = std::hypot(n.x - m.x, n.y - m.y);
  if (wire == 0.0 || dipole == 0.0) return 0.0;
  const double ux = (b.x - a.x) / wire, uy = (b.y - a.y) / wire;
  const double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
  // Moves the origin to the middle of the wire and turns x along it: with A at (0, 0) and B at (0,
  // 10), the point (3, 5) becomes (0, -3).
  auto frame = [&](const EMPoint& p) {
    const double dx = p.x - cx, dy = p.y - cy;
    return EMPoint{dx * ux + dy * uy, -dx * uy + dy * ux};
  };
  EMPoint mm = frame(m), nn = frame(n);
  const double cosPhi = (nn.x - mm.x) / dipole, sinPhi = (nn.y - mm.y) / dipole;
  // Both ends move together so the dipole stays parallel to the wire; the test in the loop covers
  // a crossing dipole with a node exactly on the line.
  if (mm.y == 0.0 && nn.y == 0.0) mm.y = nn.y = kOffLine;
  cplx sum = 0.0;
  for (int q = 0; q < 6; ++q) {
    const double g = kGaussNodes[q];
    const double px = mm.x + g * (nn.x - mm.x);
    double py = mm.y + g * (nn.y - mm.y);
    if (py == 0.0) py = kOffLine;
    cplx f1;
    double f2 = 0.0;
    WireFieldHalfSpace(px, py, sigma, f, wire, f1, f2);
    sum += kGaussWeights[q] * (f1 * cosPhi - f2 * sinPhi);
  }
  return dipole * sum;
}

void ComputeEMCoupling(EMCouplingState& state, const Asource& sources,
                       const elecarray& electrodes) {
  state.EMCouplingTable = DynArray<unpol>();
  state.EMRhoList = EMRhoList();
  // With an unusable frequency the table stays empty, so RemoveEMCoupling converts nothing.
  if (!UsableWorkFrequency(state.EMWorkFrequency)) return;
  for (const source& s : sources) {
    for (int r = 0; r < s.mIndex.Length(); ++r) {
      if (!FourElectrodes(s, r, electrodes.Length())) continue;
      const unpol c = ConfigurationOf(s, r, electrodes);
      if (ZeroWire(c) || FindConfiguration(state.EMCouplingTable, c) >= 0) continue;
      state.EMCouplingTable.Append(c);
    }
  }
  for (unpol& e : state.EMCouplingTable) {
    e.LogZ = arofdoubleM(EMRhoCount);
    for (int i = 0; i < EMRhoCount; ++i)
      e.LogZ[i] =
          std::log(std::max(std::abs(EMMutualImpedance(e.a, e.b, e.m, e.n, 1.0 / state.EMRhoList[i],
                                                       state.EMWorkFrequency)),
                            1e-12));
  }
}

int GalvanicBranchStart(const arofdoubleM& logZ, const arofdoubleM& rho) {
  const int n = std::min(logZ.Length(), rho.Length());
  int start = n - 1;
  // Walks down from the highest resistivity while the log-log slope is at least 0.5; galvanic
  // impedance is proportional to resistivity and has slope 1. For rho 1, 10, 100, 1000 and
  // impedances 5, 5, 20, 200 the result is index 1.
  for (int j = n - 2; j >= 0; --j) {
    const double rise = std::log(rho[j + 1]) - std::log(rho[j]);
    if (!(logZ[j + 1] - logZ[j] >= 0.5 * rise)) break;
    start = j;
  }
  return start;
}

int RemoveEMCoupling(const EMCouplingState& state, Asource& sources, const elecarray& electrodes,
                     int* unexplained) {
  if (unexplained) *unexplained = 0;
  if (!UsableWorkFrequency(state.EMWorkFrequency) || state.EMRhoList.Length() != EMRhoCount)
    return 0;
  int converted = 0;
  for (source& s : sources) {
    for (int r = 0; r < s.mIndex.Length(); ++r) {
      if (!FourElectrodes(s, r, electrodes.Length()) || r >= s.resObs.Length()) continue;
      const double res = s.resObs[r];
      if (res == NoValue || !std::isfinite(res)) continue;
      const int entry = FindConfiguration(state.EMCouplingTable, ConfigurationOf(s, r, electrodes));
      if (entry < 0) continue;
      const unpol& e = state.EMCouplingTable[entry];
      if (e.LogZ.Length() != EMRhoCount) continue;
      const double v = std::log(std::max(std::abs(res), 1e-12));
      const int first = GalvanicBranchStart(e.LogZ, state.EMRhoList);
      // Searches from the highest resistivity down, so the highest match wins. A reading outside
      // the galvanic branch is counted in unexplained and left unchanged.
      int j = EMRhoCount - 2;
      for (; j >= first; --j)
        if (std::min(e.LogZ[j], e.LogZ[j + 1]) <= v && v <= std::max(e.LogZ[j], e.LogZ[j + 1]))
          break;
      if (j < first) {
        if (unexplained) ++*unexplained;
        continue;
      }
      const double l0 = std::log(state.EMRhoList[j]), l1 = std::log(state.EMRhoList[j + 1]);
      const double z0 = e.LogZ[j], z1 = e.LogZ[j + 1];
      const double lnRho = z1 == z0 ? l0 : l0 + (l1 - l0) * (v - z0) / (z1 - z0);
      const double rho = std::exp(lnRho);
      const double zeroFrequency =
          std::abs(EMMutualImpedance(e.a, e.b, e.m, e.n, 1.0 / rho, EMZeroFrequency));
      // The table holds magnitudes, so the sign comes from the measurement. Nothing marks the
      // reading as converted, so a second call would treat it as raw data.
      s.resObs[r] = std::copysign(zeroFrequency, res);
      if (r < s.appObs.Length()) s.appObs[r] = NoValue;
      ++converted;
    }
  }
  return converted;
}

}  // namespace qv
