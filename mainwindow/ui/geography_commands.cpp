// The geographic commands of the main window's "Topography" menu: the "Coordinates"
// window's factory, the "UTM zone" dialog and the "Line settings" plan.

#include "dataprep/data_edit_host.h"
#include "dataprep/line_plan.h"
#include "mainwindow/ui/data_edit_menus.h"
#include "mainwindow/ui/line_plan_link.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/window_registry.h"
#include "platform/messages.h"
#include "survey/ui/coordinates_window.h"
#include "survey/ui/line_settings_window.h"
#include "survey/ui/utm_zone_window.h"

namespace qv {

void RegisterCoordinatesWindow() {
  RegisterWindowFactory("Tcrdfrm", [] { return new Tcrdfrm; });
}

void TDataEditMenus::UTMzone1Click() {
  auto* dialog = qobject_cast<Tutmfrm*>(ProgramWindow("Tutmfrm"));
  if (!dialog || !TMainForm::ShowModalWindow) return;
  dialog->SetZone(form_.kept.UtmZone);
  TMainForm::ShowModalWindow(*dialog);
  form_.kept.UtmZone = dialog->Zone();
}

void TDataEditMenus::Linesettings1Click() {
  auto* window = dynamic_cast<TFormsurv*>(form_.Hosts().LineSettings());
  if (!window) return;
  const arofcomplexM& geo = form_.raw.GeoCoords;
  if (geo.Length() < 2) {
    platform::ShowMessage(
        "The line has no geographic coordinates yet: they come with the data file "
        "(\"geocoord\"), a model file or the 3D sections viewer.");
    return;
  }
  // The line's nodes are the plan's points, on the line they make.
  LinePlan& plan = window->Plan();
  // plan refers to the window's own plan, so this reset drops the points and lines of an earlier
  // use, and what is filled in below goes straight into the window.
  plan = LinePlan{};
  PlanLine line;
  for (int i = 0; i < geo.Length(); ++i) {
    // The point is reached through the returned index k, not through i, while the line takes the
    // nodes one by one in their order.
    const int k = AddUniquePoint(std::to_string(i + 1), plan.points, 0, geo[i].re, geo[i].im, 0.0);
    plan.points[k].x0 = geo[i].re;
    plan.points[k].y0 = geo[i].im;
    plan.points[k].attached = true;
    line.push_back(geo[i]);
  }
  plan.lines.push_back(line);
  plan.activeLine = 1;
  window->SetPlanAxes(1.0, "<font name=arial>Y<font name=arial size=-2>m",
                      "<font name=arial>X<font name=arial size=-2>m");
  window->FitPlotToData();
  // The plan is tested only after the window closes, because the user may have edited it there. A
  // line cut from three nodes to one is refused and the old coordinates stay, the same minimum of
  // two as on entry.
  if (window->ShowModal() != PlanResultOk || plan.lines.empty() || plan.lines[0].size() < 2) return;
  arofcomplexM taken;
  for (const complex& node : plan.lines[0]) taken.Append(node);
  form_.raw.GeoCoords = taken;
}

}  // namespace qv
