/*
 * Derives each row's geometry from the electrode list and sorts the rows into groups.
 * ComputeRowGeometry orders the electrodes, works out position, offset and geometric factor by
 * array kind, and then registers the row in four group lists through FindOrAddPair. The lists grow
 * as rows are processed, so group numbers depend on row order. ComputeShiftFactors needs the
 * finished table, because it compares resistances of different groups at the same level.
 */
#include "dataprep/qc/qc_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dataprep/record_geometry.h"
#include "numeric/array_helpers.h"

namespace qv {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kGroupTolerance = 0.01;

int Index(double column) {
  // Comparing the value with itself filters NaN, and the size limit keeps the conversion to int
  // within range; both cases yield -1.
  return column == column && std::abs(column) < 1e9 ? static_cast<int>(column) : -1;
}

double Distance(const QcGeometryInput& in, int i, int j) {
  return in.electrodes ? ElectrodeDistance(*in.electrodes, i, j) : NoValue;
}

// Exchanges the two electrodes of a pair when the first has no position.
void FirstPresent(const QcGeometryInput& in, QcRow& row, int first, int second, double& p1,
                  double& p2) {
  p1 = ElectrodePosition(in, Index(row[first]));
  p2 = ElectrodePosition(in, Index(row[second]));
  if (p1 != NoValue) return;
  // The row's indexes and the positions are exchanged together, so distances read from the row
  // afterwards match p1 and p2.
  std::swap(row[first], row[second]);
  std::swap(p1, p2);
}

void Ascending(double& a, double& b) {
  if (b < a) std::swap(a, b);
}

}  // namespace

// Packs the kind codes into consecutive slots for the display switches. Code 7 has no slot, and
// code 0 takes the last one.
int QcKindSlot(int code) {
  switch (code) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
      return 2;
    case 4:
      return 3;
    case 5:
      return 4;
    case 6:
      return 5;
    case 8:
      return 6;
    case 9:
      return 7;
    case 0:
      return 8;
    default:
      return -1;
  }
}

double ElectrodePosition(const QcGeometryInput& in, int electrode) {
  if (!in.electrodes || electrode < 0 || electrode >= in.electrodes->Length()) return NoValue;
  const elecrec& e = (*in.electrodes)[electrode];
  if (IsRemote(e)) return NoValue;
  // A reading at 3 along the surface and depth 4 gets position 5.
  if (in.boreholeSurvey) return std::sqrt(e.xRead * e.xRead + e.depth * e.depth);
  return e.xRead;
}

int FindOrAddPair(QcGroupList& list, double a, double b, double tolerance) {
  // The first match wins, not the nearest, and a stored pair never moves. With tolerance 0.01 and
  // (10, 5) in the list, (10.005, 5) joins it while (10.02, 5) starts a new group.
  for (size_t i = 0; i < list.size(); ++i)
    if (std::abs(list[i].first - a) < tolerance && std::abs(list[i].second - b) < tolerance)
      return static_cast<int>(i);
  list.emplace_back(a, b);
  return static_cast<int>(list.size()) - 1;
}

void ComputeRowGeometry(QcState& qc, const QcGeometryInput& in, QcRow& row) {
  double pA, pB, pM, pN;
  FirstPresent(in, row, qccol::A, qccol::B, pA, pB);
  FirstPresent(in, row, qccol::M, qccol::N, pM, pN);
  const int a = Index(row[qccol::A]), b = Index(row[qccol::B]);
  const int m = Index(row[qccol::M]), n = Index(row[qccol::N]);
  // Distances are taken by electrode index before any positions are sorted, so sorting cannot
  // change the sign of the geometric factor.
  const double am = Distance(in, a, m), an = Distance(in, a, n);
  const double bm = Distance(in, b, m), bn = Distance(in, b, n), ab = Distance(in, a, b);

  int code = Index(row[qccol::Kind]);
  double x = row[qccol::X], k = 0.0, sourcePos = row[qccol::SourcePosition];
  double offset = row[qccol::Offset], abLength = 0.0;
  // For A, M, N, B at 0, 1, 2, 3 the bracket is 1 - 0.5 - 0.5 + 1 = 1, so the factor is 2 pi.
  auto fullFactor = [&] { return kTwoPi / (1.0 / am - 1.0 / an - 1.0 / bm + 1.0 / bn); };

  if (code == arraykind::PolePoleF || code == arraykind::PolePoleR) {
    code = pA > pM ? arraykind::PolePoleR : arraykind::PolePoleF;
    x = (pA + pM) / 2.0;
    k = kTwoPi * am;
    // MN and AB are set to 1 because a pole array has no such length; products with MN and AB, as
    // in SetPointValue, then leave the resistance unchanged.
    row[qccol::MN] = 1.0;
    sourcePos = (pA + pM) / 2.0;
    offset = pA - pM;
    abLength = 1.0;
  } else if (code == arraykind::PoleDipoleF || code == arraykind::PoleDipoleR) {
    // If A lies between M and N, neither test below holds and the row keeps its code. For A = 10
    // and a dipole from 4 to 6, the code becomes PoleDipoleR and the offset 5.
    double lo = pM, hi = pN;
    Ascending(lo, hi);
    if (lo > pA)
      code = arraykind::PoleDipoleF;
    else if (hi < pA)
      code = arraykind::PoleDipoleR;
    if (in.mn21) x = (lo + hi) / 2.0;
    // This setting overrides mn21 when both are on; with neither, x stays as the row had it. For A
    // = 10 and a dipole from 4 to 6, mn21 gives x = 5 and am21 gives 8.
    if (in.am21) {
      // The potential electrode nearer to A; the one further along the line on a tie.
      const double near = std::abs(pA - lo) < std::abs(pA - hi) ? lo : hi;
      x = (pA + near) / 2.0;
    }
    k = kTwoPi / (1.0 / am - 1.0 / an);
    abLength = 1.0;
    sourcePos = pA;
    offset = pA - (lo + hi) / 2.0;
    pM = lo;
    pN = hi;
  } else if (a < 0 || b < 0 || m < 0 || n < 0) {
    // With an electrode absent, midpoints cannot be formed, so x, source position and offset keep
    // the row's earlier values.
    k = fullFactor();
    abLength = ab;
  } else {
    // Only the local positions are sorted, not the row's electrodes, so a pair and its reverse
    // fall into the same group.
    Ascending(pM, pN);
    Ascending(pA, pB);
    const double mid = (pM + pN) / 2.0;
    if (code == arraykind::Symmetric) {
      x = mid;
      sourcePos = pA;
      offset = std::abs(mid - pA);
    } else if (code == arraykind::Gradient) {
      x = mid;
      sourcePos = pA;
      // The offset is signed and points from the receiver centre to the nearer current electrode.
      // With A = 0 and B = 100, a centre at 70 gives 30 and one at 20 gives -20.
      offset = std::abs(pB - mid) < std::abs(pA - mid) ? pB - mid : pA - mid;
    } else {
      x = sourcePos = (pM + pN + pA + pB) / 4.0;
      offset = (pA + pB) / 2.0 - mid;
    }
    k = fullFactor();
    abLength = ab;
  }

  // Has to follow the branches above, which settle k and may overwrite MN. The stored magnitude of
  // k later weights the levels in ComputeShiftFactors.
  row[qccol::Level] = FindOrAddPair(qc.LevelGroups, std::abs(k), row[qccol::MN], kGroupTolerance);
  row[qccol::SourceGroup] = FindOrAddPair(qc.SourceGroups, pA, pB, kGroupTolerance);
  row[qccol::ReceiverGroup] = FindOrAddPair(qc.ReceiverGroups, pM, pN, kGroupTolerance);

  double centre, tolerance, far;
  // The shorter pair sets the centre, and a tenth of its length is the tolerance. For A = 0, B =
  // 100, M = 45, N = 55 the centre is 50, the tolerance 1, the half spacing 50 and the symmetric
  // position 100.
  if (std::abs(pM - pN) < std::abs(pA - pB)) {
    centre = (pM + pN) / 2.0;
    tolerance = std::abs(pM - pN) / 10.0;
    far = std::abs(std::min(pA, pB) - centre);
  } else {
    centre = (pA + pB) / 2.0;
    tolerance = std::abs(pA - pB) / 10.0;
    far = std::abs(std::min(pM, pN) - centre);
  }
  row[qccol::SymmetricGroup] = FindOrAddPair(qc.SymmetricGroups, centre, 0.0, tolerance);
  row[qccol::SymmetricPosition] = far + centre;
  row[qccol::HalfSpacing] = far;

  row[qccol::X] = x;
  row[qccol::K] = k;
  row[qccol::SourcePosition] = sourcePos;
  row[qccol::Offset] = offset;
  row[qccol::AB] = abLength;
  row[qccol::Kind] = code;
}

std::vector<double> ComputeShiftFactors(const QcState& qc, int groupColumn, int groupCount) {
  const int levels = static_cast<int>(qc.LevelGroups.size());
  std::vector<double> factors(static_cast<size_t>(std::max(groupCount, 0)), 1.0);
  if (groupCount <= 0 || levels == 0) return factors;
  auto cell = [](const QcRow& row, int column, int count) {
    const int i = Index(row[column]);
    return i >= 0 && i < count ? i : -1;
  };

  // ln |R| per level and group; a later row of one cell replaces an earlier one.
  std::vector<arofdoubleM> byLevel(static_cast<size_t>(levels));
  for (auto& v : byLevel) v = arofdoubleM(groupCount, NoValue);
  for (const QcRow& row : qc.PointTable) {
    const int l = cell(row, qccol::Level, levels), g = cell(row, groupColumn, groupCount);
    if (l < 0 || g < 0 || row[qccol::Resistance] == NoValue) continue;
    byLevel[static_cast<size_t>(l)][g] = std::log(std::abs(row[qccol::Resistance]));
  }
  std::vector<double> mean(static_cast<size_t>(levels), NoValue);
  // A single group has nothing to be compared with, so its means stay NoValue and its factor
  // remains 1.
  if (groupCount >= 2)
    for (int l = 0; l < levels; ++l) {
      const double m = MeanValid(byLevel[static_cast<size_t>(l)]);
      // Averaging logarithms gives the geometric mean of |R|, in which the group's own reading
      // counts too. Readings 1 and 100 at one level give 10, hence ratios 10 and 0.1.
      mean[static_cast<size_t>(l)] = m == NoValue ? NoValue : std::exp(m);
    }

  std::vector<std::vector<double>> ratio(static_cast<size_t>(groupCount),
                                         std::vector<double>(static_cast<size_t>(levels), NoValue));
  for (const QcRow& row : qc.PointTable) {
    const int l = cell(row, qccol::Level, levels), g = cell(row, groupColumn, groupCount);
    if (l < 0 || g < 0 || row[qccol::Resistance] == NoValue) continue;
    const double lm = mean[static_cast<size_t>(l)];
    ratio[static_cast<size_t>(g)][static_cast<size_t>(l)] =
        lm == NoValue ? NoValue : lm / std::abs(row[qccol::Resistance]);
  }
  for (int g = 0; g < groupCount; ++g) {
    double sum = 0.0, weights = 0.0;
    int used = 0;
    for (int l = 0; l < levels; ++l) {
      // Levels with a small geometric factor count more. Factors 4 and 100 weigh 0.5 and 0.1, so
      // ratios 2 and 5 average to 1.5 / 0.6 = 2.5.
      const double w = 1.0 / std::sqrt(qc.LevelGroups[static_cast<size_t>(l)].first);
      const double r = ratio[static_cast<size_t>(g)][static_cast<size_t>(l)];
      // A level of factor 0 would weigh infinitely and turn the factor into NaN.
      if (r == NoValue || !std::isfinite(w) || !std::isfinite(r)) continue;
      sum += w * r;
      weights += w;
      ++used;
    }
    // One level alone is not enough to move a curve, so at least two usable ratios are required.
    factors[static_cast<size_t>(g)] = used >= 2 ? sum / weights : 1.0;
  }
  return factors;
}

}  // namespace qv
