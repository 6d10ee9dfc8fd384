/*
 * Connects the plan windows to the main form: each window is fetched by name, given the form's map
 * service, UTM zone and place callback, and used from there. The zone is passed as a pointer into
 * the form and the callback holds a reference to it, so the form must outlive their use.
 * Projection results come back as values, while map places go straight into the project
 * information.
 */
#include "mainwindow/ui/line_plan_link.h"

#include "dataio/map_service.h"
#include "mainwindow/ui/gm_import_link.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/window_registry.h"
#include "survey/ui/line_settings_window.h"
#include "survey/ui/projection_window.h"
#include "survey/ui/utm_zone_window.h"

namespace qv {

namespace {

MapService ServiceOf(const TMainForm& form) {
  return MapService{form.services.MapServiceHost, form.services.MapApiKey};
}

}  // namespace

void StoreMapPlace(arofstrM& projectInfo, const std::string& place, const std::string& centre) {
  // Growing to six makes indices 2 and 5 valid; a longer array keeps its length.
  if (projectInfo.Length() < 6) projectInfo.SetLength(6);
  if (!place.empty()) projectInfo[2] = place;
  projectInfo[5] = centre;
}

LineSettingsWindow* MainFormHosts::LineSettings() {
  auto* window = qobject_cast<TFormsurv*>(ProgramWindow("TFormsurv"));
  if (!window) return nullptr;
  // The callback captures the form itself, not this hosts object.
  TMainForm& form = form_;
  window->Service = ServiceOf(form);
  window->UtmZone = &form.kept.UtmZone;
  window->ZoneDialog = qobject_cast<Tutmfrm*>(ProgramWindow("Tutmfrm"));
  window->OnMapPlace = [&form](const std::string& place, const std::string& centre) {
    StoreMapPlace(form.ProjectInfo, place, centre);
  };
  return window;
}

// Returns one position per point in the window's Points, in that order. Every early exit gives
// nullopt, which differs from an empty vector.
std::optional<std::vector<double>> ProjectOnProfileByWindow(TMainForm& form,
                                                            const std::vector<PlanPoint>& points,
                                                            bool onePointAlone) {
  auto* window = qobject_cast<Tprfrm1*>(ProgramWindow("Tprfrm1"));
  if (!window || !TMainForm::ShowModalWindow) return std::nullopt;
  // Both lists are emptied first, or nodes and points of an earlier call would be projected too.
  window->GeoCoords.clear();
  for (const complex& node : form.raw.GeoCoords) window->GeoCoords.push_back({node.re, node.im});
  window->Points.clear();
  for (const PlanPoint& p : points) window->Points.push_back({p.x, p.y, 0.0, {}});
  if (!window->CanProject(onePointAlone)) return std::nullopt;
  // Projected and drawn before showing, after CanProject has accepted the input.
  window->ApplyProjection();
  window->DrawProjection();
  window->Service = ServiceOf(form);
  window->UtmZone = &form.kept.UtmZone;
  window->ZoneDialog = qobject_cast<Tutmfrm*>(ProgramWindow("Tutmfrm"));
  window->OnMapPlace = [&form](const std::string& place, const std::string& centre) {
    StoreMapPlace(form.ProjectInfo, place, centre);
  };
  // Clears the result of an earlier showing, so that an old kApplied cannot pass for this one.
  window->setResult(0);
  TMainForm::ShowModalWindow(*window);
  if (window->result() != Tprfrm1::kApplied) return std::nullopt;
  std::vector<double> positions;
  for (const ProjectionPoint& p : window->Points) positions.push_back(p.foot.position);
  return positions;
}

void RegisterLinePlanWindows() {
  RegisterWindowFactory("TFormsurv", [] { return new TFormsurv; });
  RegisterWindowFactory("Tprfrm1", [] { return new Tprfrm1; });
  RegisterGMImportWindow();
  // ShowModalWindow is looked up when a dialog is run, so it may be set or replaced after
  // registration; while it is unset the dialog is not shown.
  TFormsurv::RunDialog = [](QDialog& dialog) {
    if (TMainForm::ShowModalWindow) TMainForm::ShowModalWindow(dialog);
  };
}

}  // namespace qv
