#include <cmath>

#include "dataio/point_sets.h"
#include "dataprep/line_plan.h"
#include "dataprep/prep_hooks.h"
#include "dataprep/prepare_host.h"
#include "engine/complex_pairs.h"
#include "numeric/array_helpers.h"
#include "state/main_state.h"

// The projection of electrodes given in plan coordinates onto the profile line that the
// user draws on the plan: x becomes the distance along the line, y the signed offset
// from it.

namespace qv {

namespace {

constexpr int kSlots = 4;
constexpr double kTopoTolerance = 0.00001;

// Every present electrode slot of the raw table, with its row.
template <typename F>
void ForEachSlot(ararofdoubleM& table, F&& f) {
  for (arofdoubleM& row : table)
    for (int slot = 0; slot < kSlots; ++slot)
      if (row[slot] != NoValue) f(row, slot);
}

// The plan as the preparation hands it to the window: one point per distinct position,
// all selected, and a profile line preset on the first point.
void FillPlan(LinePlan& plan, RawImport& raw) {
  plan.points.clear();
  plan.lines.clear();
  const arofXYPairM ground = ComplexPairsToCurve(raw.TopoPoints);
  ForEachSlot(raw.RawDataTable, [&](arofdoubleM& row, int slot) {
    const double x = row[slot];
    AddUniquePoint("", plan, false, WithoutRemoteMark(x), row[rawcol::FirstY + slot],
                   InterpolatePairs(ground, x));
  });
  for (PlanPoint& p : plan.points) {
    p.X0 = p.X;
    p.Y0 = p.Y;
    p.selected = true;
  }
  // The preset spans the two marked points farthest apart; no point carries the marker
  // yet, so the line starts and ends on the first point until the user draws one.
  if (!plan.points.empty()) {
    const complex first{plan.points.front().X, plan.points.front().Y};
    plan.lines.push_back(PlanLine{first, first});
  }
}

// Moves every electrode slot onto the profile line and keeps the topography of the
// electrode positions.
void ApplyProjection(const LinePlan& plan, RawImport& raw) {
  const arofcomplexM topography = CopyComplexes(raw.TopoPoints);
  raw.TopoPoints = arofcomplexM();
  if (!plan.lines.empty()) raw.GeoCoords = arofcomplexM{plan.lines[0].first, plan.lines[0].second};
  ForEachSlot(raw.RawDataTable, [&](arofdoubleM& row, int slot) {
    const bool remote = IsRemoteMarked(row[slot]);
    const double X = WithoutRemoteMark(row[slot]);
    double& y = row[rawcol::FirstY + slot];
    const PlanPoint& p = plan.points[static_cast<std::size_t>(FindPointByXY(plan, X, y))];
    row[slot] = remote ? p.alongLine - RemoteShift : p.alongLine;
    for (const complex& t : topography)
      if (t.re == p.X) {
        AddUniqueXZPoint(raw.TopoPoints, complex{p.alongLine, p.Z}, kTopoTolerance);
        break;
      }
    const double side = p.Y - p.projected.im;
    y = std::hypot(p.X - p.projected.re, side) * (side < 0 ? -1.0 : 1.0);
  });
  SortPointsByX(raw.TopoPoints);
}

}  // namespace

void ProjectPlanCoordinates(MainState& st, PrepareHost& host) {
  LineSettingsWindow* window = host.LineSettings();
  LinePlan headless;
  LinePlan& plan = window ? window->Plan() : headless;
  if (window)
    window->SetPlanAxes(1.0, "<font name=arial>Y<font name=arial size=-2>m",
                        "<font name=arial>X<font name=arial size=-2>m");
  FillPlan(plan, st.raw);
  if (plan.points.empty()) return;
  if (window) window->FitPlotToData();

  const bool playback = host.ScriptRunMode() == 2;
  const int result = playback || !window ? GotoInterpretationMode(plan) : window->ShowModal();
  // The data keep their raw x and y unless the user left the plan with a line that the
  // points can be projected on (a line of no length, such as the untouched preset, has
  // no direction to measure along).
  if (result != PlanResultOk || GotoInterpretationMode(plan) != PlanResultOk) return;
  ApplyProjection(plan, st.raw);
}

}  // namespace qv
