/*
 * Generates the measurement records of a cross-borehole design and keeps its cable references
 * consistent. GenerateSequence joins the electrodes of one or two cables into a working list, lets
 * CandidateRecords enumerate arrays on it, thins them out, tests their stability, adds reciprocals
 * and computes K and pseudo-positions. Up to that point a record holds positions in the joined
 * list, with -1 for an absent electrode, and ElectrodeGeometry answers questions about those
 * positions. Only the last step turns them into cable and position on that cable, the form stored
 * in the design and resolved by ElectrodeOf.
 */
#include "survey/cbh_sequencer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <unordered_set>

#include "numeric/number_text.h"

namespace qv {

namespace {

// Its reciprocal is so small that the terms of an absent electrode vanish from a sum without a
// special case.
constexpr double kFarAway = 1e30;  // the distance to an absent electrode
constexpr int kStabilityTrials = 301;

double Distance(SectionPoint p, SectionPoint q) {
  const double dx = p.x - q.x, dz = p.z - q.z;
  return std::sqrt(dx * dx + dz * dz);
}

SectionPoint Mean(SectionPoint p, SectionPoint q) {
  return {(p.x + q.x) / 2, (p.z + q.z) / 2};
}

// An electrode pair of the working list, the first the lower index.
struct ElectrodePair {
  int32_t i = 0, j = 0;
  double length = 0.0;
};

// The pairs i < j of usable electrodes in loop order.
std::vector<ElectrodePair> UsablePairs(const arelec& e, const ElectrodeGeometry& g) {
  // Skipped electrodes are passed over but not removed, so i and j stay positions in the full
  // list. 24 usable electrodes give 24 * 23 / 2 = 276 pairs.
  std::vector<ElectrodePair> pairs;
  const int32_t n = static_cast<int32_t>(e.size());
  for (int32_t i = 0; i < n; ++i) {
    if (e[i].skip) continue;
    for (int32_t j = i + 1; j < n; ++j)
      if (!e[j].skip) pairs.push_back({i, j, g.ElectrodeDistance(i, j)});
  }
  return pairs;
}

bool InWindow(double length, double minDip, double maxDip) {
  return minDip <= length && length <= maxDip;
}

// The geometry choice: 0 inline, 1 parallel for the four-electrode kinds, else none.
bool GeometryHolds(const ElectrodeGeometry& g, int32_t kind, int32_t geometry, int32_t a, int32_t b,
                   int32_t m, int32_t n) {
  if (geometry == 0) return g.IsInline(a, b, m, n);
  if (geometry == 1 && (kind == kCbhDipoleDipole || kind == kCbhBipoleBipole))
    return g.IsParallel(a, b, m, n);
  // No restriction is left, so the parallel choice filters nothing for pole-dipole.
  return true;
}

// Sets the electrodes only; GenerateSequence fills in the cables, K and the positions later.
seqmeas Record(int32_t a, int32_t b, int32_t m, int32_t n) {
  seqmeas r;
  r.A = a;
  r.B = b;
  r.M = m;
  r.N = n;
  return r;
}

// A pair with what the four-electrode tests ask of it, computed once.
struct DipoleFacts {
  int32_t i = 0, j = 0;
  double length = 0.0;
  SectionPoint middle;
  double angle = 0.0;    // of the vector from i to j
  uint32_t ordinal = 0;  // place in loop order
};

// Dipole-dipole and bipole-bipole: every pair of electrode pairs of near-equal length.
// The potential pairs are sorted by length so that each current pair looks only at those
// that can pass the 5 % length test; the matches are put back in loop order at the end.
void FourElectrodeCandidates(const arelec& e, const ElectrodeGeometry& g, int32_t kind,
                             int32_t geometry, double minDip, double maxDip, double maxK,
                             arofmeas& out) {
  const std::vector<ElectrodePair> pairs = UsablePairs(e, g);
  std::vector<DipoleFacts> facts(pairs.size());
  for (size_t p = 0; p < pairs.size(); ++p) {
    const ElectrodePair& q = pairs[p];
    facts[p] = {q.i,
                q.j,
                q.length,
                Mean({e[q.i].x, e[q.i].z}, {e[q.j].x, e[q.j].z}),
                g.ElectrodeAngle(q.i, q.j),
                static_cast<uint32_t>(p)};
  }
  std::vector<DipoleFacts> potential;  // in the length window, by length
  // The length window applies to potential pairs alone; a current pair is bound only by the 5 %
  // test. With a window of 5 to 10, a current pair of 10.4 may still meet a potential pair of 10,
  // as 0.4 / 10.4 is 3.8 %. Pairs of length 0, two electrodes at one point, are left out.
  for (const DipoleFacts& f : facts)
    if (f.length != 0.0 && InWindow(f.length, minDip, maxDip)) potential.push_back(f);
  std::stable_sort(potential.begin(), potential.end(),
                   [](const DipoleFacts& a, const DipoleFacts& b) { return a.length < b.length; });

  // The parallel test reads the pairs' own angles; the inline test needs the others.
  const bool parallelOnly = geometry == 1 && (kind == kCbhDipoleDipole || kind == kCbhBipoleBipole);
  std::vector<uint64_t> found;  // current ordinal << 32 | potential ordinal
  for (const DipoleFacts& cur : facts) {
    const double P = cur.length;
    if (P == 0.0) continue;
    // |P - Q| <= 0.05 max(P, Q) holds only for Q in [0.95 P, P / 0.95]; a little wider
    // here, the exact test follows.
    const auto lo = std::lower_bound(potential.begin(), potential.end(), 0.95 * P * (1 - 1e-12),
                                     [](const DipoleFacts& f, double v) { return f.length < v; });
    // For P = 10 the search covers about 9.5 to 10.53. The tiny factor keeps rounding of the
    // bounds from losing a pair that the exact test would accept.
    const double top = P / 0.95 * (1 + 1e-12);
    for (auto it = lo; it != potential.end() && it->length <= top; ++it) {
      const DipoleFacts& pot = *it;
      // The four electrodes of a record must be distinct.
      if (pot.i == cur.i || pot.i == cur.j || pot.j == cur.i || pot.j == cur.j) continue;
      const double Q = pot.length;
      if (std::abs(P - Q) / std::max(P, Q) > 0.05) continue;
      const double R = Distance(cur.middle, pot.middle);
      const double shorter = std::min(P, Q);
      // The distance of the middles is measured in units of the shorter pair: for a length of 2 it
      // must lie between 3.8 and 20.
      if (R < 1.9 * shorter || R > 10 * shorter) continue;
      // Comparing the stored angles gives the same answer as IsParallel without computing two
      // arctangents for each combination.
      if (parallelOnly ? !AnglesAligned(cur.angle - pot.angle, 5)
                       : !GeometryHolds(g, kind, geometry, cur.i, cur.j, pot.i, pot.j))
        continue;
      // For bipole-bipole the two near-equal pairs are A-M and B-N, for dipole-dipole they are A-B
      // and M-N. The same mapping is repeated when the records are built below, and the two must
      // agree.
      const seqmeas r = kind == kCbhBipoleBipole ? Record(cur.i, pot.i, cur.j, pot.j)
                                                 : Record(cur.i, cur.j, pot.i, pot.j);
      // A zero sum makes the factor infinite, so such arrays fall to any finite limit.
      if (std::abs(g.GeometricFactor(r.A, r.B, r.M, r.N)) > maxK) continue;
      found.push_back(static_cast<uint64_t>(cur.ordinal) << 32 | pot.ordinal);
    }
  }
  // The search met the potential pairs by length. Sorting the packed keys orders by current pair
  // first and potential pair second, so current 1 with potential 900 comes before current 2 with
  // potential 5. The order matters because FlagDuplicates keeps the first of equal records.
  std::sort(found.begin(), found.end());
  out.reserve(found.size());
  for (uint64_t key : found) {
    const DipoleFacts& cur = facts[key >> 32];
    const DipoleFacts& pot = facts[key & 0xFFFFFFFFu];
    out.push_back(kind == kCbhBipoleBipole ? Record(cur.i, pot.i, cur.j, pot.j)
                                           : Record(cur.i, cur.j, pot.i, pot.j));
  }
}

// Pole-dipole: of the records that share A and the nearer potential electrode in the
// same role along one strictly parallel direction, only the shortest dipoles stay.
void KeepShortestDipoles(arofmeas& records, const ElectrodeGeometry& g) {
  std::vector<size_t> group;
  for (size_t k = 0; k < records.size(); ++k) {
    const seqmeas& rk = records[k];
    if (rk.removed) continue;
    // On a tie M counts as the nearer one.
    const bool nearIsM = g.ElectrodeDistance(rk.A, rk.N) >= g.ElectrodeDistance(rk.A, rk.M);
    const int32_t w = nearIsM ? rk.M : rk.N;
    group.assign(1, k);
    for (size_t j = k + 1; j < records.size(); ++j) {
      const seqmeas& rj = records[j];
      if (rj.removed) continue;
      // Ends the search early, which is right only because CandidateRecords puts out all
      // pole-dipole records of one A in a row.
      if (rj.A != rk.A) break;
      if ((nearIsM ? rj.M : rj.N) == w && g.IsParallelStrict(rk.M, rk.N, rj.M, rj.N))
        group.push_back(j);
    }
    if (group.size() < 2) continue;
    double shortest = INFINITY;
    for (size_t m : group)
      shortest = std::min(shortest, g.ElectrodeDistance(records[m].M, records[m].N));
    // Dipoles equal to the shortest all stay. On a straight, even line with A = 0 and M = 3, the
    // choices N = 4, 5, 6 have lengths 1, 2, 3, and only N = 4 survives.
    for (size_t m : group)
      if (g.ElectrodeDistance(records[m].M, records[m].N) > shortest) records[m].removed = true;
  }
}

void DropRemoved(arofmeas& records) {
  std::erase_if(records, [](const seqmeas& r) { return r.removed; });
}

// Turns A, B, M, N into M, N, A, B, the reciprocal array. A pole-pole record (a, -1, m, -1)
// becomes (m, -1, a, -1), with the absent electrodes still in B and N.
void SwapCurrentForPotential(seqmeas& r) {
  std::swap(r.A, r.M);
  std::swap(r.B, r.N);
}

}  // namespace

// Puts electrode k at the distance k * spacing along the path from the first node. Fewer than two
// nodes or a count of 0 or less gives an empty list.
std::vector<SectionPoint> PlaceElectrodesAlongPath(const std::vector<SectionPoint>& nodes,
                                                   double spacing, int count) {
  std::vector<SectionPoint> out;
  if (nodes.size() < 2 || count <= 0) return out;
  // The walk and the extrapolation see only segments of some length.
  std::vector<SectionPoint> path{nodes[0]};
  for (size_t i = 1; i < nodes.size(); ++i)
    if (Distance(path.back(), nodes[i]) > 0.0) path.push_back(nodes[i]);
  out.reserve(count);
  out.push_back(path[0]);
  if (path.size() < 2) {
    // All nodes coincide, so there is no direction to walk in and the electrodes share the one
    // point.
    out.resize(static_cast<size_t>(count), path[0]);
    return out;
  }
  const size_t segments = path.size() - 1;
  for (int k = 1; k < count; ++k) {
    const double t = k * spacing;
    double before = 0.0;
    size_t s = 0;
    for (;; ++s) {
      const double length = Distance(path[s], path[s + 1]);
      // Stops on the segment that contains t, or on the last one when t lies beyond the end.
      if (before + length >= t || s + 1 == segments) break;
      before += length;
    }
    const SectionPoint p = path[s], q = path[s + 1];
    // Nodes (0,0), (0,3), (4,3) with spacing 2: electrode 2 has t = 4, so f = (4 - 3) / 4 and it
    // lands at (1,3). Electrode 5 has t = 10 and f = 1.75, which extends the last segment to
    // (7,3). Path segments have a length above 0, so the division holds.
    const double f = (t - before) / Distance(p, q);
    out.push_back({p.x + f * (q.x - p.x), p.z + f * (q.z - p.z)});
  }
  return out;
}

// Compares directions as lines, without regard to their sense: a difference of 177 degrees is 3
// away from 180 and passes a tolerance of 5.
bool AnglesAligned(double d, double tol) {
  return std::min({std::abs(d), std::abs(d + 180), std::abs(d - 180)}) <= tol;
}

// Weights each corner by the length of the side opposite to it. For (0,0), (4,0), (0,3) the
// weights are 5, 3, 4 and their sum 12, which gives (12/12, 12/12) = (1,1).
SectionPoint TriangleIncenter(SectionPoint p1, SectionPoint p2, SectionPoint p3) {
  const double a = Distance(p2, p3), b = Distance(p1, p3), c = Distance(p1, p2);
  const double s = a + b + c;
  return {(a * p1.x + b * p2.x + c * p3.x) / s, (a * p1.z + b * p2.z + c * p3.z) / s};
}

// The lower of two present current electrodes, or the one that is present: (7,3) gives 3 and
// (-1,4) gives 4.
int32_t CurrentKey(int32_t a, int32_t b) {
  if (a >= 0 && b >= 0) return std::min(a, b);
  return a >= 0 ? a : b;
}

// Returns an order of positions and leaves the records where they are. Records with equal keys
// keep their sequence, so the keys 5, 2, 5 give 1, 0, 2.
std::vector<size_t> SortByCurrentKey(const arofmeas& records) {
  std::vector<size_t> order(records.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t p, size_t q) {
    return CurrentKey(records[p].A, records[p].B) < CurrentKey(records[q].A, records[q].B);
  });
  return order;
}

// The order A, B, M, N is relied on by callers that take the position as a column or a role.
std::array<std::pair<int32_t, int32_t>, 4> RecordElectrodes(const seqmeas& r) {
  return {{{r.cableA, r.A}, {r.cableB, r.B}, {r.cableM, r.M}, {r.cableN, r.N}}};
}

// Gives a null pointer for an absent electrode and for an index outside the lists, so callers need
// just one test. The pointer refers into the design and is lost when that electrode list changes.
const cableelec* ElectrodeOf(const CbhDesign& d, int32_t cableIndex, int32_t index) {
  if (index < 0 || cableIndex < 0 || cableIndex >= static_cast<int32_t>(d.SeqCables.size()))
    return nullptr;
  const arelec& e = d.SeqCables[cableIndex].electrodes;
  return index < static_cast<int32_t>(e.size()) ? &e[index] : nullptr;
}

// ---- Geometry of the working list

double ElectrodeGeometry::ElectrodeDistance(int32_t i, int32_t j) const {
  return Distance(P(i), P(j));
}

double ElectrodeGeometry::ElectrodeAngle(int32_t i, int32_t j) const {
  const double dx = e_[j].x - e_[i].x, dz = e_[j].z - e_[i].z;
  if (dx == 0.0 && dz == 0.0) return 0.0;
  const double angle = std::atan2(dz, dx) * 180.0 / std::numbers::pi;
  // atan2 can return -180 when dz is a negative zero; folding it to 180 gives that direction a
  // single value.
  return angle <= -180.0 ? 180.0 : angle;
}

// Where B or N is absent, the remaining electrode itself stands for the middle of the pair.
double ElectrodeGeometry::ArrayMidDistance(int32_t a, int32_t b, int32_t m, int32_t n) const {
  const SectionPoint current = b < 0 ? P(a) : Mean(P(a), P(b));
  const SectionPoint potential = n < 0 ? P(m) : Mean(P(m), P(n));
  return Distance(current, potential);
}

// The sign is kept, and exchanging M and N reverses it, which GenerateSequence uses. For surface
// electrodes at A = 0, M = 1, N = 2, B = 3 the terms are 2 - 1 - 1 + 2 = 2, so the factor is 2 pi.
double ElectrodeGeometry::GeometricFactor(int32_t a, int32_t b, int32_t m, int32_t n) const {
  // Each pair: the direct distance and the distance from the image above the surface.
  auto term = [this](int32_t p, int32_t q) {
    if (p < 0 || q < 0) return 0.0;
    const SectionPoint pp = P(p), qq = P(q), image{pp.x, -pp.z};
    return 1.0 / Distance(pp, qq) + 1.0 / Distance(image, qq);
  };
  const double sum = term(a, m) - term(a, n) - term(b, m) + term(b, n);
  return 4.0 * std::numbers::pi / sum;
}

bool ElectrodeGeometry::IsInline(int32_t a, int32_t b, int32_t m, int32_t n) const {
  if (b < 0 && n < 0) return true;
  // The view from A alone is not enough, because a short dipole far away spans few degrees even
  // when it lies across the line. With A (0,0), M (20,0), N (20,1) the angle at A is 2.9 degrees,
  // but the one at M is 90 and the array is refused.
  if (b < 0)
    return AnglesAligned(ElectrodeAngle(a, m) - ElectrodeAngle(a, n), 5) &&
           AnglesAligned(ElectrodeAngle(m, a) - ElectrodeAngle(m, n), 5);
  const double am = ElectrodeAngle(a, m), an = ElectrodeAngle(a, n), ab = ElectrodeAngle(a, b);
  // All three differences are tested, since two directions within 5 degrees of a third may be
  // nearly 10 apart.
  return AnglesAligned(am - an, 5) && AnglesAligned(am - ab, 5) && AnglesAligned(an - ab, 5);
}

bool ElectrodeGeometry::IsParallel(int32_t a, int32_t b, int32_t m, int32_t n) const {
  if (b < 0) return true;
  return AnglesAligned(ElectrodeAngle(a, b) - ElectrodeAngle(m, n), 5);
}

// The tolerance of 1 degree is for grouping dipoles in KeepShortestDipoles, where a looser match
// would remove dipoles of a different direction.
bool ElectrodeGeometry::IsParallelStrict(int32_t a, int32_t b, int32_t m, int32_t n) const {
  return AnglesAligned(ElectrodeAngle(a, b) - ElectrodeAngle(m, n), 1);
}

// Disturbs the electrode distances again and again, recomputes the factor, and accepts the record
// if the factor spreads little and hardly ever changes sign.
bool ElectrodeGeometry::TestStability(const seqmeas& r, NoiseSource& noise) const {
  auto dist = [this](int32_t p, int32_t q) {
    return p < 0 || q < 0 ? kFarAway : ElectrodeDistance(p, q);
  };
  const std::array<double, 4> d0 = {dist(r.A, r.M), dist(r.A, r.N), dist(r.B, r.M), dist(r.B, r.N)};
  // Leaves out the image terms and the constant 4 pi; the constant would cancel in the ratios
  // judged below.
  auto factor = [](const std::array<double, 4>& d) {
    return 1.0 / (1.0 / d[0] - 1.0 / d[1] - 1.0 / d[2] + 1.0 / d[3]);
  };
  const double k0 = factor(d0);
  const double dmin = *std::min_element(d0.begin(), d0.end());
  double squares = 0.0, sum = 0.0, positive = 0.0, negative = 0.0;
  int count = 0;
  for (int trial = 0; trial < kStabilityTrials; ++trial) {
    std::array<double, 4> d = d0;
    // The disturbance scales with the shortest distance, so it weighs most on short ones.
    // Distances to absent electrodes are kept as they are; they also never become dmin while a
    // real distance exists.
    for (double& v : d) v = v < 1e20 ? v + noise.Noise(1.0) * dmin * 0.05 : kFarAway;
    const double k = factor(d);
    // Written as a negation so that a NaN is dropped together with the huge values.
    if (!(std::abs(k) < 1e10)) continue;
    // The deviation is taken from the undisturbed factor, not from the mean of the trials, so a
    // systematic shift counts as spread too.
    squares += (k - k0) * (k - k0);
    sum += k;
    (k >= 0 ? positive : negative) += std::abs(k);
    ++count;
  }
  // Without one usable trial the factor cannot be trusted.
  if (count == 0) return false;
  const double mean = sum / count;
  const double rms = std::sqrt(squares / count);
  const double spread = std::abs(rms / mean) * 100;
  const double larger = std::max(negative, positive);
  // The factors of the rarer sign may add up to at most 1 % of the other sum: 0.5 against 99.5
  // passes, 2 against 98 does not. A zero mean makes the spread infinite or NaN, and either fails
  // the first comparison.
  return spread <= 25 && larger > 0 && std::min(negative, positive) / larger <= 0.01;
}

// Samples the squared sensitivity at 50 depths, evenly spaced in the logarithm, and returns the
// shallowest local maximum. Electrode depths play no part, so SetPseudoPositions calls it only for
// arrays on the surface.
double ElectrodeGeometry::InvestigationDepth(const seqmeas& r) const {
  std::vector<int32_t> present;
  for (int32_t e : {r.A, r.B, r.M, r.N})
    if (e >= 0) present.push_back(e);
  double dmin = INFINITY, dmax = 0.0;
  for (size_t i = 0; i < present.size(); ++i)
    for (size_t j = i + 1; j < present.size(); ++j) {
      const double d = ElectrodeDistance(present[i], present[j]);
      dmin = std::min(dmin, d);
      dmax = std::max(dmax, d);
    }
  // Refuses coincident electrodes, whose logarithm below would not be finite, and records with
  // fewer than two electrodes, where dmin is still infinite.
  if (!(dmin > 0.0) || !std::isfinite(dmin)) return NoValue;
  // A single distance is used in full as the lower end of the depth range: electrodes 4 apart are
  // searched from 1 to 4. With several distances the range ends at the largest divided by 1.2.
  const double top = dmin != dmax ? std::log(dmax / 1.2) : std::log(dmax);
  const double bottom = std::log(dmin / 4);
  auto s = [this](int32_t p, int32_t q, double z) {
    if (p < 0 || q < 0) return 0.0;
    const double r2 = ElectrodeDistance(p, q) * ElectrodeDistance(p, q);
    return z / std::pow(r2 + z * z, 1.5);
  };
  std::array<double, 50> depth{}, v{};
  for (int i = 0; i < 50; ++i) {
    depth[i] = std::exp(bottom + (top - bottom) * i / 49);
    const double z = depth[i];
    // The four terms carry the same signs as in GeometricFactor, and an absent electrode adds 0.
    const double sensitivity = s(r.A, r.M, z) - s(r.A, r.N, z) - s(r.B, r.M, z) + s(r.B, r.N, z);
    v[i] = sensitivity * sensitivity;
  }
  // The two end samples are left out because each lacks a neighbour, so a curve that only rises or
  // falls gives NoValue.
  for (int i = 1; i <= 48; ++i)
    if (v[i] >= v[i + 1] && v[i] >= v[i - 1]) return depth[i];
  return NoValue;
}

void ElectrodeGeometry::SetPseudoPositions(seqmeas& r, int32_t kind) const {
  // Cleared first, so that whatever the branches below do not set reads as NoValue. For arrays
  // with a buried electrode this includes pseudoDepth.
  r.x1 = r.z1 = r.x2 = r.z2 = NoValue;
  r.pseudoDepth = NoValue;
  bool surface = true;
  double sx = 0.0, sz = 0.0;
  int present = 0;
  for (int32_t e : {r.A, r.B, r.M, r.N}) {
    if (e < 0) continue;
    surface = surface && e_[e].z == 0.0;
    sx += e_[e].x;
    sz += e_[e].z;
    ++present;
  }
  // All present electrodes must have a depth of exactly 0; the array is then placed at their mean
  // position with an investigation depth.
  if (surface) {
    r.x1 = sx / present;
    r.z1 = sz / present;
    r.pseudoDepth = InvestigationDepth(r);
    return;
  }
  auto set = [](double& x, double& z, SectionPoint p) {
    x = p.x;
    z = p.z;
  };
  const bool a = r.A >= 0, b = r.B >= 0, m = r.M >= 0, n = r.N >= 0;
  // Each position averages two triangles on one near-equal pair: A-M with N and with B, then B-N
  // with M and with A.
  if (kind == kCbhBipoleBipole && a && b && m && n) {
    set(r.x1, r.z1,
        Mean(TriangleIncenter(P(r.A), P(r.M), P(r.N)), TriangleIncenter(P(r.A), P(r.M), P(r.B))));
    set(r.x2, r.z2,
        Mean(TriangleIncenter(P(r.B), P(r.N), P(r.M)), TriangleIncenter(P(r.B), P(r.N), P(r.A))));
    return;
  }
  // The first position comes from M-N seen from each present current electrode. Pole-dipole has
  // one such triangle, four electrodes have two to average, and a buried pole-pole array has none
  // and stays at NoValue.
  std::vector<SectionPoint> firsts;
  if (a && m && n) firsts.push_back(TriangleIncenter(P(r.A), P(r.M), P(r.N)));
  if (b && m && n) firsts.push_back(TriangleIncenter(P(r.B), P(r.M), P(r.N)));
  if (firsts.size() == 1) set(r.x1, r.z1, firsts[0]);
  if (firsts.size() == 2) set(r.x1, r.z1, Mean(firsts[0], firsts[1]));
  // The second position swaps the roles and sees A-B from M and from N, so it exists for four
  // electrodes only.
  if (a && b && m && n)
    set(r.x2, r.z2,
        Mean(TriangleIncenter(P(r.A), P(r.B), P(r.M)), TriangleIncenter(P(r.A), P(r.B), P(r.N))));
}

// ---- The generator

arofmeas CandidateRecords(const arelec& e, int32_t kind, int32_t geometry, double minDip,
                          double maxDip, double maxK) {
  const ElectrodeGeometry g(e);
  arofmeas out;
  const int32_t n = static_cast<int32_t>(e.size());
  // Yields both (a, m) and (m, a); FlagDuplicates later drops the second as the reciprocal. The
  // dipole length limits and the geometry choice are not used here.
  if (kind == kCbhPolePole) {
    for (int32_t a = 0; a < n; ++a) {
      if (e[a].skip) continue;
      for (int32_t m = 0; m < n; ++m)
        if (m != a && !e[m].skip && std::abs(g.GeometricFactor(a, -1, m, -1)) <= maxK)
          out.push_back(Record(a, -1, m, -1));
    }
  } else if (kind == kCbhPoleDipole) {
    std::vector<ElectrodePair> pairs = UsablePairs(e, g);
    std::erase_if(pairs, [&](const ElectrodePair& p) {
      return p.length == 0.0 || !InWindow(p.length, minDip, maxDip);
    });
    // A has to stay the outer loop, as KeepShortestDipoles expects its records to be adjacent.
    for (int32_t a = 0; a < n; ++a) {
      if (e[a].skip) continue;
      for (const ElectrodePair& p : pairs) {
        if (a == p.i || a == p.j) continue;
        const double r = g.ArrayMidDistance(a, -1, p.i, p.j);
        // The distance from A to the middle of M-N is limited by the dipole length: for a length
        // of 2 it must lie between 2.6 and 20.
        if (r < 1.3 * p.length || r > 10 * p.length) continue;
        if (!GeometryHolds(g, kind, geometry, a, -1, p.i, p.j)) continue;
        if (std::abs(g.GeometricFactor(a, -1, p.i, p.j)) > maxK) continue;
        out.push_back(Record(a, -1, p.i, p.j));
      }
    }
  } else if (kind == kCbhDipoleDipole || kind == kCbhBipoleBipole) {
    FourElectrodeCandidates(e, g, kind, geometry, minDip, maxDip, maxK, out);
  }
  // An unknown kind arrives here with an empty list, which GenerateSequence reports as no records
  // added.
  out.shrink_to_fit();
  return out;
}

void FlagDuplicates(arofmeas& records) {
  // A record and its duplicates and reciprocal duplicates share one unordered pair of
  // unordered electrode pairs; the first of each such class stays.
  struct KeyHash {
    size_t operator()(const std::array<int32_t, 4>& k) const {
      size_t h = 0;
      for (int32_t v : k) h = h * 1000003u ^ static_cast<uint32_t>(v);
      return h;
    }
  };
  std::unordered_set<std::array<int32_t, 4>, KeyHash> seen;
  seen.reserve(records.size());
  for (seqmeas& r : records) {
    if (r.removed) continue;
    std::array<int32_t, 2> current = {std::min(r.A, r.B), std::max(r.A, r.B)};
    std::array<int32_t, 2> potential = {std::min(r.M, r.N), std::max(r.M, r.N)};
    // Ordering the two pairs makes reciprocals equal: A, B, M, N = 5, 4, 1, 2 and 1, 2, 4, 5 both
    // get the key 1, 2, 4, 5. The hash need only spread the keys, since the set compares the full
    // arrays.
    if (potential < current) std::swap(current, potential);
    if (!seen.insert({current[0], current[1], potential[0], potential[1]}).second) r.removed = true;
  }
}

// Kind 1 on cable indices 0 and 1 gives "pole-dipole_1-2". RemoveActiveCable searches names for
// this "_1-2" part, so the two must keep the same form.
std::string SequenceName(int32_t kind, int32_t firstCable, int32_t secondCable, bool reciprocity) {
  static const char* const kNames[] = {"pole-pole", "pole-dipole", "dipole-dipole",
                                       "bipole-bipole"};
  std::string name = kind >= 0 && kind <= 3 ? kNames[kind] : "";
  if (secondCable >= 0)
    name += "_" + std::to_string(firstCable + 1) + "-" + std::to_string(secondCable + 1);
  if (reciprocity && kind != kCbhPoleDipole) name += "+r";
  return name;
}

// The design is changed only at the very end, so each early return leaves it untouched.
GenerationResult GenerateSequence(CbhDesign& design, int32_t kind, const SequenceSettings& settings,
                                  NoiseSource& noise) {
  const int32_t cables = static_cast<int32_t>(design.SeqCables.size());
  if (design.ActiveCable < 0 || design.ActiveCable >= cables) return {};
  // A second cable that does not exist or is the active one itself is treated as none.
  const int32_t second = design.SecondCable >= 0 && design.SecondCable < cables &&
                                 design.SecondCable != design.ActiveCable
                             ? design.SecondCable
                             : -1;
  // A filter that is no number would silently stop filtering (or reject everything).
  struct Field {
    const char* caption;
    const std::string& text;
    double value;
  };
  Field fields[] = {
      {"MaxK", settings.maxK, 0}, {"MinDIP", settings.minDip, 0}, {"MaxDIP", settings.maxDip, 0}};
  for (Field& f : fields) {
    f.value = StrToValue(f.text);
    if (f.value == NoValue)
      return {false, std::string("\"") + f.caption +
                         "\" is not a number: no records have been generated."};
  }
  const double maxK = fields[0].value, minDip = fields[1].value, maxDip = fields[2].value;
  const GenerationResult none{false, "No records has been added"};

  cable& owner = design.SeqCables[design.ActiveCable];
  const int32_t l1 = static_cast<int32_t>(owner.electrodes.size());
  // A copy in which the second cable follows the first: positions from l1 upwards belong to the
  // second.
  arelec work = owner.electrodes;
  if (second >= 0) {
    const arelec& more = design.SeqCables[second].electrodes;
    work.insert(work.end(), more.begin(), more.end());
  }
  const ElectrodeGeometry g(work);

  arofmeas records = CandidateRecords(work, kind, settings.geometry, minDip, maxDip, maxK);
  if (records.empty()) return none;
  for (seqmeas& r : records) r.removed = false;
  if (kind == kCbhPoleDipole) KeepShortestDipoles(records, g);
  // Duplicates go before the stability test, which saves its many trials on records that would be
  // dropped anyway.
  FlagDuplicates(records);
  DropRemoved(records);
  if (records.empty()) return none;
  if (settings.stabilityTest) {
    for (seqmeas& r : records) r.removed = !g.TestStability(r, noise);
    DropRemoved(records);
    if (records.empty()) return none;
  }
  // Reciprocals are added after the duplicate pass, which would otherwise remove them again. The
  // count is fixed beforehand because the list grows inside the loop.
  if (settings.reciprocity && kind != kCbhPoleDipole) {
    const size_t n = records.size();
    for (size_t i = 0; i < n; ++i) {
      seqmeas r = Record(records[i].A, records[i].B, records[i].M, records[i].N);
      SwapCurrentForPotential(r);
      records.push_back(r);
    }
  }
  for (seqmeas& r : records) {
    // Puts the higher position in A. This reverses the sign of the factor, so it must come before
    // the factor is computed.
    if (r.A >= 0 && r.B >= 0 && r.A < r.B) std::swap(r.A, r.B);
    const double k = g.GeometricFactor(r.A, r.B, r.M, r.N);
    // Exchanging M and N makes the factor positive, which is why the absolute value can be stored
    // as K. A pole-pole factor is already positive, so its absent N does not move into M.
    if (k < 0) std::swap(r.M, r.N);
    r.K = std::abs(k);
    // Has to run while the records still hold positions in the joined list; the mapping below
    // would make them point at wrong electrodes.
    g.SetPseudoPositions(r, kind);
  }

  sequence seq;
  seq.kind = kind;
  seq.reserved = 0;
  seq.stabilityTest = settings.stabilityTest;
  seq.reciprocity = settings.reciprocity;
  seq.minDip = minDip;
  seq.maxDip = maxDip;
  seq.maxK = maxK;
  seq.geometry = settings.geometry;
  seq.secondCable = second;
  seq.name = SequenceName(kind, design.ActiveCable, second, settings.reciprocity);
  for (seqmeas& r : records) {
    // With l1 = 24, position 30 becomes position 6 of the second cable. An absent electrode stays
    // -1 and is given the active cable, which IndexFault accepts when the project is loaded again.
    auto place = [&](int32_t& index, int32_t& cableOf) {
      cableOf = design.ActiveCable;
      if (second >= 0 && index >= l1) {
        index -= l1;
        cableOf = second;
      }
    };
    place(r.A, r.cableA);
    place(r.B, r.cableB);
    place(r.M, r.cableM);
    place(r.N, r.cableN);
  }
  seq.records = std::move(records);
  // Taken before the sequence is moved into the cable, after which its record list can no longer
  // be counted on.
  const size_t count = seq.records.size();
  owner.sequences.push_back(std::move(seq));
  design.ActiveSequence = static_cast<int32_t>(owner.sequences.size()) - 1;
  return {true, std::to_string(count) + " records has been added"};
}

// Erases the active cable, then lowers by one each stored reference to a cable that stood after
// it. Without an active cable it does nothing.
void RemoveActiveCable(CbhDesign& design) {
  const int32_t gone = design.ActiveCable;
  if (gone < 0 || gone >= static_cast<int32_t>(design.SeqCables.size())) return;
  design.SeqCables.erase(design.SeqCables.begin() + gone);
  for (int32_t owner = 0; owner < static_cast<int32_t>(design.SeqCables.size()); ++owner) {
    cable& c = design.SeqCables[static_cast<size_t>(owner)];
    // These sequences measured into the erased cable, so their records have lost electrodes; the
    // cable's own sequences went with it.
    std::erase_if(c.sequences, [gone](const sequence& s) { return s.secondCable == gone; });
    // The owner's index before the erasure, needed to recognise the old numbers in the name.
    const int32_t ownerBefore = owner >= gone ? owner + 1 : owner;
    for (sequence& s : c.sequences) {
      if (s.secondCable >= 0) {
        // A pair's name carries the two cable numbers: they follow the renumbering.
        const int32_t secondBefore = s.secondCable;
        const int32_t secondAfter = secondBefore > gone ? secondBefore - 1 : secondBefore;
        const std::string before =
            "_" + std::to_string(ownerBefore + 1) + "-" + std::to_string(secondBefore + 1);
        const std::string after =
            "_" + std::to_string(owner + 1) + "-" + std::to_string(secondAfter + 1);
        // With cable index 0 gone, the pair "_2-3" becomes "_1-2". The last match is replaced, as
        // the numbers stand near the end, and a name without them is left alone.
        if (const size_t at = s.name.rfind(before); at != std::string::npos)
          s.name.replace(at, before.size(), after);
      }
      if (s.secondCable > gone) --s.secondCable;
      for (seqmeas& r : s.records)
        for (int32_t* f : {&r.cableA, &r.cableB, &r.cableM, &r.cableN})
          if (*f > gone) --*f;
    }
  }
  const int32_t last = static_cast<int32_t>(design.SeqCables.size()) - 1;
  // The cable that moved into the gap becomes active, or the new last one if the end was erased;
  // an emptied list gives -1.
  design.ActiveCable = std::min(gone, last);
  design.SecondCable = -1;
  design.ActiveSequence =
      design.ActiveCable >= 0 && !design.SeqCables[design.ActiveCable].sequences.empty() ? 0 : -1;
}

}  // namespace qv
