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
// all attached, and a profile line preset on the first point.
void FillPlan(LinePlan& plan, RawImport& raw) {
  plan.points.clear();
  plan.lines.clear();
  plan.activeLine = 0;
  const arofXYPairM ground = ComplexPairsToCurve(raw.TopoPoints);
  ForEachSlot(raw.RawDataTable, [&](arofdoubleM& row, int slot) {
    const double x = WithoutRemoteMark(row[slot]);
    AddUniquePoint("", plan.points, 0, x, row[rawcol::FirstY + slot], InterpolatePairs(ground, x));
  });
  for (p3& p : plan.points) {
    p.x0 = p.x;
    p.y0 = p.y;
    p.attached = true;
  }
  // The line starts and ends on the first point until the user draws one.
  if (!plan.points.empty()) {
    const complex first{plan.points.front().x, plan.points.front().y};
    plan.lines.push_back(PlanLine{first, first});
  }
}

// Whether the line gave at least one point a place on it (a line of no length, such as
// the untouched preset, has no direction to measure along).
bool Projected(const LinePlan& plan) {
  for (const p3& p : plan.points)
    if (p.attached && p.footX != NoValue) return true;
  return false;
}

// Moves every electrode slot onto the profile line and keeps the topography of the
// electrode positions.
void ApplyProjection(const LinePlan& plan, RawImport& raw) {
  const arofcomplexM topography = CopyComplexes(raw.TopoPoints);
  raw.TopoPoints = arofcomplexM();
  raw.GeoCoords = arofcomplexM();
  for (const complex& node : plan.lines.front()) raw.GeoCoords.Append(node);
  ForEachSlot(raw.RawDataTable, [&](arofdoubleM& row, int slot) {
    const bool remote = IsRemoteMarked(row[slot]);
    const double X = WithoutRemoteMark(row[slot]);
    double& y = row[rawcol::FirstY + slot];
    const p3& p = plan.points[static_cast<std::size_t>(FindPointByXY(plan.points, X, y))];
    row[slot] = remote ? p.position - RemoteShift : p.position;
    for (const complex& t : topography)
      if (t.re == p.x0) {
        AddUniqueXZPoint(raw.TopoPoints, complex{p.position, p.z}, kTopoTolerance);
        break;
      }
    const bool onLine = p.footX != NoValue;
    const double side = onLine ? p.y - p.footY : 0.0;
    y = onLine ? std::hypot(p.x - p.footX, side) * (side < 0 ? -1.0 : 1.0) : 0.0;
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
  // points can be projected on.
  if (result != PlanResultOk || GotoInterpretationMode(plan) != PlanResultOk || !Projected(plan))
    return;
  ApplyProjection(plan, st.raw);
}

}  // namespace qv
