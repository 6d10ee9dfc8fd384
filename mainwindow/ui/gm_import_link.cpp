/*
 * Gives the gravity and magnetic import a function that turns plan points into positions along the
 * survey line, and registers the import window. The line settings window is a fallback, opened
 * only when the projection window is absent or cannot project.
 */
#include "mainwindow/ui/gm_import_link.h"

#include <QAction>

#include "mainwindow/ui/line_plan_link.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/ui/gm_import_window.h"
#include "survey/ui/line_settings_window.h"
#include "survey/ui/projection_window.h"

namespace qv {

// The returned function holds the form by reference, so the form must outlive it.
GMProjection GMImportProjection(TMainForm& form) {
  return [&form](const std::vector<GMGridPoint>& points) -> std::optional<std::vector<double>> {
    std::vector<PlanPoint> plan;
    for (const GMGridPoint& p : points) plan.push_back({p.x, p.y});
    if (auto positions = ProjectOnProfileByWindow(form, plan)) return positions;
    auto* projection = qobject_cast<Tprfrm1*>(ProgramWindow("Tprfrm1"));
    if (projection && projection->CanProject()) return std::nullopt;  // not applied

    auto* window = dynamic_cast<TFormsurv*>(form.Hosts().LineSettings());
    if (!window) return std::nullopt;
    LinePlan& lines = window->Plan();
    lines.points.clear();
    lines.lines.assign(1, PlanLine(form.raw.GeoCoords.begin(), form.raw.GeoCoords.end()));
    lines.activeLine = 1;
    for (const GMGridPoint& p : points) {
      p3 q;
      q.x = q.x0 = p.x;
      q.y = q.y0 = p.y;
      q.attached = true;
      // Points are appended without merging equal ones, so point i stays row i.
      lines.points.push_back(q);
    }
    window->FitPlotToData();
    ProjectPointsToLines(lines);
    window->RedrawPlan();
    // The buttons are off only during this call, keeping the plan to its one line.
    window->NewLineButton->setEnabled(false);
    window->RemoveLineButton->setEnabled(false);
    window->ShowModal();
    window->NewLineButton->setEnabled(true);
    window->RemoveLineButton->setEnabled(true);
    // With a different number of points the positions could no longer be matched to the rows.
    if (lines.points.size() != points.size()) return std::nullopt;
    // A point that is detached or has no foot on the line keeps its place as NoValue.
    std::vector<double> positions;
    for (const p3& q : lines.points)
      positions.push_back(q.attached && q.footX != NoValue ? q.position : NoValue);
    return positions;
  };
}

void RegisterGMImportWindow() {
  RegisterWindowFactory("Texpdfrm1", [] { return new Texpdfrm1; });
}

}  // namespace qv
