/*
 * Builds the polygon of the resolved part of a section, its mask, and the complementary cut-off
 * area. MakeContext gathers the state, the outline and the electrode extent, and the CutContext
 * predicates then pick one branch by cutting mode. KeptArea closes its path along the surface,
 * MaskForm wraps that path in a box, and Getintpol2 closes along the model bottom instead. The
 * host is asked for data only in the sensitivity branch, where it may also discard an outdated
 * cut.
 */
#include "presentation/cutting_polygon.h"

#include <algorithm>

#include "numeric/array_helpers.h"
#include "presentation/angle_cut.h"
#include "presentation/cutting_host.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

namespace {

// The mask's box lies this far outside the model on every side.
constexpr double kBoxMargin = 1e-7;

// What the three forms share: the state, the outline and the electrode extent.
struct CutContext {
  const MainState& st;
  const SectionOutline& o;
  CuttingHost& host;
  // Inverted start values, so the first electrode replaces both. This relies on NoValue lying
  // above every real x; an eMin still equal to NoValue means no electrode was found.
  double eMin = NoValue, eMax = -NoValue;

  int TopoPoints() const { return st.raw.TopoPoints.Length(); }
  bool Borehole() const { return st.flags.BoreholeSurvey; }
  bool HasElectrodes() const { return eMin != NoValue; }
  complex Surface(int i) const { return complex{o.X[i], o.T[i]}; }

  // The angle cut applies: its mode, a non-zero angle, and electrodes to start from.
  bool AngleCut() const {
    return st.cut.Mode == CutMode::ByAngle && st.cut.CuttingAngle != 0 && HasElectrodes();
  }
  // Modes that cut nothing: no cutting, the angle cut without an angle (or without
  // electrodes), the sensitivity cut of a borehole survey.
  bool Uncut() const {
    const CutMode m = st.cut.Mode;
    return m == CutMode::NoCutting || (m == CutMode::ByAngle && !AngleCut()) ||
           (m == CutMode::BySensitivity && Borehole());
  }

  AngleCutInput AngleInput() const {
    AngleCutInput in;
    in.eMin = eMin;
    in.eMax = eMax;
    in.cuttingAngle = st.cut.CuttingAngle;
    in.slopeLeft = st.cut.CutSlopeLeft;
    in.slopeRight = st.cut.CutSlopeRight;
    in.bounded = st.cut.PseudosectionBounded;
    in.borehole = Borehole();
    in.pseudoMinX = st.lists.PseudoMinX;
    in.pseudoMaxX = st.lists.PseudoMaxX;
    in.buriedMinX = st.cut.BuriedMinX;
    in.buriedMaxX = st.cut.BuriedMaxX;
    in.topoPointCount = TopoPoints();
    return in;
  }

  // The user's line with its ends moved onto the surface.
  arofcomplexM UserLine() const {
    // The ends are moved on a copy, leaving the applied polygon in the state as the user drew it.
    // Needs at least one point, which UserCut guarantees.
    arofcomplexM u = CopyComplexes(st.cut.AppliedUserCuttingPolygon);
    u[0].im = o.SurfaceAt(u[0].re);
    u.back().im = o.SurfaceAt(u.back().re);
    return u;
  }
  bool UserCut() const {
    return st.cut.Mode == CutMode::UserDefined && st.cut.AppliedUserCuttingPolygon.Length() >= 2;
  }
  bool SensitivityCut() const { return st.cut.Mode == CutMode::BySensitivity && !Borehole(); }
  // The sensitivity line: the first half of the engine's cut polygon.
  arofcomplexM SensitivityLine() const {
    // Must come before the polygon is fetched, so that a cut made for other node counts is not
    // used.
    host.ResetSensitivity();
    const arofcomplexM s = host.SensitivityCutPolygon();
    arofcomplexM line;
    // Of 2m + 2 points this takes indices 0 to m: 8 points give 7 / 2 = 3, hence points 0 to 3.
    // For an empty polygon the first test still lets i = 0 through (-1 / 2 is 0), and the length
    // test stops it.
    for (int i = 0; i <= (s.Length() - 1) / 2 && i < s.Length(); ++i) line.Append(s[i]);
    return line;
  }
};

CutContext MakeContext(const MainState& st, const SectionOutline& o, CuttingHost& host) {
  CutContext c{st, o, host};
  // Surface electrodes (on water every electrode floats on the surface); without any,
  // every electrode that is not remote.
  const bool water = st.raw.WaterLevel != NoValue;
  // The second pass runs only if the first found nothing, so buried electrodes never widen an
  // extent that surface electrodes already define.
  for (int pass = 0; pass < 2 && c.eMin == NoValue; ++pass)
    for (const elecrec& e : st.data.Electrodes)
      if (!IsRemote(e) && (pass == 1 || e.onSurface || water)) {
        c.eMin = std::min(c.eMin, e.x);
        c.eMax = std::max(c.eMax, e.x);
      }
  return c;
}

// Returns a path that ends on its first point, which MaskForm depends on, or an empty one. A
// user-defined mode with fewer than two points matches no branch and so comes out empty.
arofcomplexM KeptArea(const CutContext& c, bool closed) {
  const SectionOutline& o = c.o;
  const int n = o.n();
  arofcomplexM p;
  if (c.UserCut()) {
    const arofcomplexM u = c.UserLine();
    p = CopyComplexes(u);
    // Walks back right to left over the surface nodes strictly between the line's ends; a node at
    // an end would repeat a point the line already has.
    for (int i = n; i >= 0; --i)
      if (u[0].re < o.X[i] && o.X[i] < u.back().re) p.Append(c.Surface(i));
    p.Append(u[0]);
  } else if (c.SensitivityCut()) {
    const arofcomplexM s = c.SensitivityLine();
    if (s.IsEmpty()) return {};
    p.Append(c.Surface(0));
    for (const complex& q : s) p.Append(q);
    p.Append(c.Surface(n));
    // With fewer than two topography points the path returns straight from the last surface node
    // to the first.
    if (c.TopoPoints() >= 2)
      for (int i = n - 1; i >= 1; --i) p.Append(c.Surface(i));
    p.Append(c.Surface(0));
  } else if (c.Uncut()) {
    // Without a cut the kept area is the entire model, which only the mask needs as a polygon.
    if (!closed) return {};
    const bool topo = c.TopoPoints() >= 3;
    p.Append(c.Surface(0));
    p.Append(o.B[0]);
    if (topo)
      for (int i = 1; i < n; ++i) p.Append(o.B[i]);
    p.Append(o.B[n]);
    p.Append(c.Surface(n));
    if (topo)
      for (int i = n - 1; i >= 1; --i) p.Append(c.Surface(i));
    p.Append(c.Surface(0));
  } else if (c.AngleCut()) {
    const AngleCutPath a = TraceAngleCut(c.AngleInput(), o, false);
    p = a.path;
    if (c.TopoPoints() >= 1)
      for (int i = n; i >= 0; --i)
        if (a.SL.re < o.X[i] && o.X[i] < a.SR.re) p.Append(c.Surface(i));
    p.Append(a.path[0]);
  }
  return p;
}

// The mask: the kept area, the enlarged box, the kept area's first point; z negated.
arofcomplexM MaskForm(const SectionOutline& o, arofcomplexM p) {
  // An empty area must stay empty: a box without an inner path would cover the whole section.
  if (p.IsEmpty()) return p;
  const double left = o.X[0] - kBoxMargin, right = o.X[o.n()] + kBoxMargin;
  const double top = o.zTopMin - kBoxMargin, bottom = o.zBottomMax + kBoxMargin;
  const complex first = p[0];
  // Box and kept area form one path. The link from the first point to the box corner is run once
  // each way, so it encloses nothing under the even-odd rule.
  for (const complex& q : {complex{left, top}, complex{right, top}, complex{right, bottom},
                           complex{left, bottom}, complex{left, top}, first})
    p.Append(q);
  // Negated last, because the box corners above were computed with z down like the rest of the
  // path.
  for (complex& q : p) q.im = -q.im;
  return p;
}

}  // namespace

arofcomplexM Getintpol(const MainState& state, const SectionOutline& outline, CuttingHost& host,
                       bool closed) {
  if (!outline.Usable()) return {};
  const CutContext c = MakeContext(state, outline, host);
  arofcomplexM kept = KeptArea(c, closed);
  return closed ? MaskForm(outline, kept) : kept;
}

arofcomplexM Getintpol(const MainState& state, const ModelSectionData& section, CuttingHost& host,
                       bool closed) {
  return Getintpol(state, OutlineOfSection(section), host, closed);
}

arofcomplexM GetCuttingPolygon(const MainState& state, const ModelSectionData& section,
                               CuttingHost& host) {
  return Getintpol(state, section, host, true);
}

arofcomplexM GetCuttingPolygonTD(const MainState& state, const ModelSectionData& section,
                                 CuttingHost& host) {
  return GetCuttingPolygon(state, section, host);
}

// Traces the complement of KeptArea: the cut line and the surface outside it form the upper side,
// and the bottom nodes lead back. An uncut mode matches none of the branches and leaves the path
// empty.
arofcomplexM Getintpol2(const MainState& state, const SectionOutline& o, CuttingHost& host) {
  if (!o.Usable()) return {};
  const CutContext c = MakeContext(state, o, host);
  const int n = o.n();
  arofcomplexM p;
  auto bottomRightToLeft = [&] {
    for (int i = n; i >= 0; --i) p.Append(o.B[i]);
  };
  if (c.UserCut()) {
    const arofcomplexM u = c.UserLine();
    for (int i = 0; i <= n; ++i)
      if (o.X[i] < u[0].re) p.Append(c.Surface(i));
    for (const complex& q : u) p.Append(q);
    for (int i = 0; i <= n; ++i)
      if (o.X[i] > u.back().re) p.Append(c.Surface(i));
    bottomRightToLeft();
  } else if (c.SensitivityCut()) {
    const arofcomplexM s = c.SensitivityLine();
    if (s.IsEmpty()) return {};
    p.Append(c.Surface(0));
    for (const complex& q : s) p.Append(q);
    p.Append(c.Surface(n));
    bottomRightToLeft();
  } else if (c.AngleCut()) {
    const AngleCutPath a = TraceAngleCut(c.AngleInput(), o, true);
    p = a.path;
    // This path starts with the cut itself, so the surface nodes are split: those right of the cut
    // come before the bottom, those left of it after, ending at the cut's first point.
    for (int i = 0; i <= n; ++i)
      if (o.X[i] > a.SR.re) p.Append(c.Surface(i));
    bottomRightToLeft();
    for (int i = 0; i <= n; ++i)
      if (o.X[i] < a.SL.re) p.Append(c.Surface(i));
    p.Append(a.path[0]);
  }
  return p;
}

arofcomplexM Getintpol2(const MainState& state, const ModelSectionData& section,
                        CuttingHost& host) {
  return Getintpol2(state, OutlineOfSection(section), host);
}

}  // namespace qv
