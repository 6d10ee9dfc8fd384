/*
 * Computes two kinds of angle in degrees from the survey. EstimateCuttingAngle widens a wedge at
 * the left end of the surface records until it holds one, and returns the angle before that; for
 * borehole surveys it also stores the x range of the buried electrodes in st.cut. Fa passes the
 * topography between the outer ordinary electrodes to TopographySlopeAngle and stores the slope
 * with both signs there.
 */
#include "dataprep/cutting_angle.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "dataprep/prep_hooks.h"
#include "state/main_state.h"

namespace qv {

namespace {

constexpr double kSurfaceDepth = 0.1;
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Steps of 65 / 40 = 1.625 degrees from 10 to 75.
constexpr int kAngleSteps = 40;

// Ray-crossing test on a ring of (x, z) points; a point on a vertex counts as outside.
bool PointInPolygon(complex point, const std::vector<complex>& ring) {
  for (const complex& v : ring)
    if (std::abs(v.re - point.re) < 1e-10 && std::abs(v.im - point.im) < 1e-10) return false;
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const complex& a = ring[i];
    const complex& b = ring[j];
    // The first test is true only when the edge spans the point's depth, so b.im - a.im is not
    // zero in the division.
    if ((a.im > point.im) != (b.im > point.im) &&
        point.re < (b.re - a.re) * (point.im - a.im) / (b.im - a.im) + a.re)
      inside = !inside;
  }
  return inside;
}

// A record all of whose electrodes lie within 0.1 of the surface.
bool IsSurfaceRecord(const elecarray& el, const source& s, int r) {
  const int index[4] = {s.aIndex, s.bIndex, s.mIndex[r],
                        r < s.nIndex.Length() ? s.nIndex[r] : NoElectrode};
  for (int i : index)
    if (i >= 0 && i < el.Length() && !(el[i].depth < kSurfaceDepth)) return false;
  return true;
}

void SetBuriedRange(MainState& st) {
  st.cut.BuriedMinX = NoValue;
  st.cut.BuriedMaxX = -NoValue;
  for (const elecrec& e : st.data.Electrodes)
    if (!IsRemote(e) && e.depth > kSurfaceDepth) {
      st.cut.BuriedMinX = std::min(st.cut.BuriedMinX, e.x);
      st.cut.BuriedMaxX = std::max(st.cut.BuriedMaxX, e.x);
    }
}

}  // namespace

double EstimateCuttingAngle(MainState& st) {
  const elecarray& el = st.data.Electrodes;
  std::vector<complex> points;
  double top = NoValue, bottom = -NoValue;
  for (const source& s : st.data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r) {
      if (!IsSurfaceRecord(el, s, r)) continue;
      const grpar& g = s.receivers[r];
      points.push_back(complex{g.pseudoX, g.pseudoDepth});
      top = std::min(top, g.pseudoDepth);
      bottom = std::max(bottom, g.pseudoDepth);
    }

  double angle = 0;
  if (points.size() >= 4) {
    double left = NoValue;
    for (const elecrec& e : el)
      if (!IsRemote(e) && std::abs(e.depth) < kSurfaceDepth) left = std::min(left, e.x);
    angle = 10 + 65.0;  // no cut holds a record
    for (int i = 0; i <= kAngleSteps; ++i) {
      const double theta = 10 + 65.0 * i / kAngleSteps;
      // Theta is measured from the vertical: a depth span of 10 at 45 degrees makes the bottom
      // side 10 wide.
      const std::vector<complex> wedge{{left, top},
                                       {left + (bottom - top) * std::tan(theta / kDegrees), bottom},
                                       {left, bottom}};
      const bool holds = std::any_of(points.begin(), points.end(),
                                     [&](const complex& p) { return PointInPolygon(p, wedge); });
      if (holds) {
        // The step before is the last empty wedge: a hit at i = 3 (14.875) gives 13.25. A hit at
        // once stays at 10.
        angle = i == 0 ? 10 : 10 + 65.0 * (i - 1) / kAngleSteps;
        break;
      }
    }
  }
  if (st.flags.BoreholeSurvey) SetBuriedRange(st);
  return angle;
}

SlopeAngles TopographySlopeAngle(const arofcomplexM& points, double xmin, double xmax) {
  std::vector<complex> kept;
  if (points.Length() >= 2)
    for (const complex& p : points)
      if (xmin <= p.re && p.re <= xmax) kept.push_back(p);
  if (kept.size() < 2) return {};
  // The sum of p_j - p_i over all i < j: point k enters 2k - (n - 1) times.
  const double n = static_cast<double>(kept.size());
  double sx = 0, sz = 0;
  for (std::size_t k = 0; k < kept.size(); ++k) {
    // Three points get the weights -2, 0 and 2, so (0, 0), (5, 3), (10, 1) give sx = 20, sz = 2
    // and about 5.7 degrees.
    const double times = 2.0 * static_cast<double>(k) - (n - 1);
    sx += times * kept[k].re;
    sz += times * kept[k].im;
  }
  if (sx == 0) return {};
  const double angle = std::atan(sz / sx) * kDegrees;
  return {angle, -angle};
}

void Fa(MainState& st, PrepareHost&) {
  // Zeroed first, so the early return leaves no slope from an earlier call.
  st.cut.CutSlopeLeft = 0;
  st.cut.CutSlopeRight = 0;
  const elecarray& el = st.data.Electrodes;
  if (st.raw.TopoPoints.Length() == 1 || el.IsEmpty()) return;
  int first = -1, last = -1;
  for (int i = 0; i < el.Length(); ++i)
    if (!IsRemote(el[i])) {
      if (first < 0) first = i;
      last = i;
    }
  // With remote electrodes only, the range shrinks to the x of the first.
  if (first < 0) first = last = 0;
  // The limits follow list order, so electrodes must run in ascending x for points between them to
  // be kept.
  const SlopeAngles slope = TopographySlopeAngle(st.raw.TopoPoints, el[first].x, el[last].x);
  st.cut.CutSlopeLeft = slope.angle;
  st.cut.CutSlopeRight = slope.negated;
}

}  // namespace qv
