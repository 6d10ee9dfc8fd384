/*
 * Finds the depth and the horizontal position at which each record responds strongest, by sampling
 * candidates and keeping the best one. Both searches sum signed contributions of the
 * current-potential pairs, taken from the electrodes that ElectrodesOf resolves.
 * ComputePseudoDepths has to run first: ComputeSmartDataX reads the depth stored in each receiver
 * and leaves records without one alone.
 */
#include "dataprep/pseudo_depths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "dataprep/array_views.h"
#include "dataprep/prepare_host.h"
#include "state/main_state.h"

namespace qv {

namespace {

constexpr int kDepthCount = 100;
constexpr int kCandidateCount = 500;
// Five-point Gauss-Legendre rule on 0 .. 1.
constexpr std::array<double, 5> kGaussNodes{0.04691, 0.2307653, 0.5, 0.7692347, 0.95309};
// The weights add up to 1, so the weighted sum is an average and does not grow with the dipole
// length.
constexpr std::array<double, 5> kGaussWeights{0.1184634, 0.2393143, 0.2844445, 0.2393143,
                                              0.1184634};

// The four electrodes of a record, absent ones as nullptr, with their crossline y.
struct RecordElectrodes {
  const elecrec* e[4] = {nullptr, nullptr, nullptr, nullptr};  // A, B, M, N
  double y[4] = {0, 0, 0, 0};
};

// Needs a valid source and receiver. An index outside the electrode list, such as NoElectrode,
// leaves a nullptr; the others point into the list and hold only while it is unchanged.
RecordElectrodes ElectrodesOf(const MainState& st, int si, int r) {
  RecordElectrodes out;
  const source& s = st.data.Sources[si];
  const elecarray& el = st.data.Electrodes;
  const int index[4] = {s.aIndex, s.bIndex, s.mIndex[r],
                        r < s.nIndex.Length() ? s.nIndex[r] : NoElectrode};
  const double y[4] = {s.aY, s.bY, r < s.mY.Length() ? s.mY[r] : 0.0,
                       r < s.nY.Length() ? s.nY[r] : 0.0};
  for (int k = 0; k < 4; ++k) {
    if (index[k] >= 0 && index[k] < el.Length()) out.e[k] = &el[index[k]];
    out.y[k] = y[k];
  }
  return out;
}

// The pairs (current, potential, sign) of a record: AM +, AN -, BM -, BN +.
constexpr int kPairs[4][3] = {{0, 2, 1}, {0, 3, -1}, {1, 2, -1}, {1, 3, 1}};

// Both electrodes must exist; the callers test that first.
double PairDistance(const RecordElectrodes& q, int c, int p) {
  return std::hypot(q.e[c]->x - q.e[p]->x, q.y[c] - q.y[p]);
}

// Longest (at least 0) and shortest (at most 1e30) distance of the pairs without a
// remote electrode.
void PairDistanceRange(const RecordElectrodes& q, double& longest, double& shortest) {
  longest = 0;
  shortest = 1e30;
  for (const auto& pair : kPairs) {
    const elecrec* c = q.e[pair[0]];
    const elecrec* p = q.e[pair[1]];
    // Remote electrodes are left out here only so that they don't stretch the depth range; their
    // pairs still count in the sensitivity sum.
    if (!c || !p || IsRemote(*c) || IsRemote(*p)) continue;
    const double d = PairDistance(q, pair[0], pair[1]);
    longest = std::max(longest, d);
    shortest = std::min(shortest, d);
  }
}

// Samples the squared sensitivity at depths evenly spaced in the logarithm. Pair distances from 10
// to 30 give depths from 10 / 4 = 2.5 to 30 / 1.2 = 25.
double PseudoDepthOf(const MainState& st, int si, int r) {
  double longest, shortest;
  PairDistanceRange(ElectrodesOf(st, si, r), longest, shortest);
  if (!(longest > 0) || !(shortest > 0)) return NoValue;  // nothing to measure the depth by
  const double hi = std::log(longest == shortest ? longest : longest / 1.2);
  const double lo = std::log(shortest / 4);
  std::array<double, kDepthCount> z, s;
  for (int j = 0; j < kDepthCount; ++j) {
    z[j] = std::exp(lo + (hi - lo) * j / (kDepthCount - 1));
    // Squaring makes a strong negative response count like a positive one.
    s[j] = std::pow(RecordLayerSensitivity(st, si, r, z[j]), 2);
  }
  // The shallowest interior peak wins even if a deeper one is higher; the first and last depth
  // cannot qualify here.
  for (int j = 1; j + 1 < kDepthCount; ++j)
    if (s[j] >= s[j + 1] && s[j] >= s[j - 1]) return z[j];
  // Without an interior peak the largest sample is taken, the deeper one on a tie.
  int best = 0;
  for (int j = 1; j < kDepthCount; ++j)
    if (s[j] >= s[best]) best = j;
  return z[best];
}

}  // namespace

// For a fixed r this peaks at z = r / sqrt(2), so a single pair 10 apart gets a pseudo-depth near
// 7.1.
double LayerSensitivity(double r, double z) {
  return z / std::pow(r * r + z * z, 1.5);
}

double RecordLayerSensitivity(const MainState& st, int si, int r, double z) {
  const RecordElectrodes q = ElectrodesOf(st, si, r);
  double sum = 0;
  for (const auto& pair : kPairs)
    if (q.e[pair[0]] && q.e[pair[1]])
      sum += pair[2] * LayerSensitivity(PairDistance(q, pair[0], pair[1]), z);
  return sum;
}

// Between the electrodes u * (u - length) is negative, so shallow points count negatively: with
// length 10 and u = 5 the sign changes at z = 5.
double PointPairSensitivity(double z, double u, double length) {
  const double z2 = z * z;
  return (z2 + u * (u - length)) /
         (std::pow(u * u + z2, 1.5) * std::pow((u - length) * (u - length) + z2, 1.5));
}

double RecordPointSensitivity(const MainState& st, int si, int r, double x, double z) {
  const RecordElectrodes q = ElectrodesOf(st, si, r);
  double sum = 0;
  for (const auto& pair : kPairs) {
    const elecrec* c = q.e[pair[0]];
    const elecrec* p = q.e[pair[1]];
    if (!c || !p) continue;
    // Measured from the left electrode of the pair, so it doesn't matter whether that is the
    // current or the potential one.
    const double u = x - std::min(c->xRead, p->xRead);
    sum += pair[2] * PointPairSensitivity(z, u, std::abs(c->xRead - p->xRead));
  }
  return sum;
}

PseudoDepthRange ComputePseudoDepths(MainState& st) {
  PseudoDepthRange range;
  Asource& sources = st.data.Sources;
  auto valid = [](const grpar& g) { return std::abs(g.geomFactor) != UnsetReceiverSlot; };
  bool any = false;
  for (const source& s : sources)
    for (const grpar& g : s.receivers) any = any || valid(g);
  if (any) {
    std::vector<double> depths;
    for (int si = 0; si < sources.Length(); ++si)
      for (int r = 0; r < ReceiverCount(sources[si]); ++r) {
        grpar& g = sources[si].receivers[r];
        g.pseudoDepth = valid(g) ? PseudoDepthOf(st, si, r) : NoValue;
        if (g.pseudoDepth != NoValue) depths.push_back(g.pseudoDepth);
      }
    if (depths.size() >= 3) {
      std::sort(depths.begin(), depths.end());
      const double h = static_cast<double>(depths.size() - 1);
      // With 21 depths h is 20 and the entries 1 and 19 are used; with three depths these are the
      // smallest and the largest.
      range.zmin = depths[static_cast<std::size_t>(std::nearbyint(0.05 * h))] / 1.1;
      range.zmax = depths[static_cast<std::size_t>(std::nearbyint(0.95 * h))] * 1.1;
    }
  }
  // Stored even when no range was found, so NoValue replaces the range of an earlier run.
  st.lists.PseudoDepthMin = range.zmin;
  st.lists.PseudoDepthMax = range.zmax;
  return range;
}

void ComputeSmartDataX(MainState& st) {
  Asource& sources = st.data.Sources;
  for (int si = 0; si < sources.Length(); ++si)
    for (int r = 0; r < ReceiverCount(sources[si]); ++r) {
      grpar& g = sources[si].receivers[r];
      // A record without a pseudo-depth has no depth to look at: it stays where it is.
      if (g.pseudoDepth == NoValue) continue;
      const RecordElectrodes q = ElectrodesOf(st, si, r);
      double a = NoValue, b = -NoValue;
      for (const elecrec* e : q.e)
        if (e) {
          a = std::min(a, e->xRead);
          b = std::max(b, e->xRead);
        }
      if (a > b) continue;
      // A single potential electrode gives width 0: all five sample points then fall on the
      // candidate itself.
      const double w = q.e[2] && q.e[3] ? std::abs(q.e[2]->xRead - q.e[3]->xRead) : 0.0;
      double bestX = a, bestF = 0;
      for (int k = 0; k < kCandidateCount; ++k) {
        // The candidates include both ends; from 0 to 499 they lie 1 apart.
        const double c = a + (b - a) * k / (kCandidateCount - 1);
        double f = 0;
        for (std::size_t i = 0; i < kGaussNodes.size(); ++i)
          f += kGaussWeights[i] *
               RecordPointSensitivity(st, si, r, c - w / 2 + w * kGaussNodes[i], g.pseudoDepth);
        // The first candidate seeds the maximum, so a record with only negative values still gets
        // its best one; ties keep the leftmost.
        if (k == 0 || f > bestF) {
          bestF = f;
          bestX = c;
        }
      }
      g.pseudoX = bestX;
    }
}

// Relies on pseudo-depths computed earlier. The positions must move before the x range is updated
// and the panes are drawn.
void SetSmartDataX(MainState& st, PrepareHost& host) {
  st.prep.SmartDataX = true;
  st.prep.AM21 = false;
  st.prep.MN21 = false;
  ComputeSmartDataX(st);
  UpdateDataXRange(st.data, st.lists);
  host.MarkDataPanesForRebuild();
  host.DrawData(true);
  host.DrawData(false);
}

}  // namespace qv
