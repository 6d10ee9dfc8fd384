/*
 * Connects a running calculation with the main window: it reports status and progress, reads mesh,
 * selection and masks from the form, and carries results back. Requests go straight to the form,
 * its block section or the menu objects, and the host keeps no results itself. For the
 * gravity-magnetic and seismic partners, results are first taken from the calculation object into
 * the form and then redrawn, so that object must exist by then. Menu objects may be absent; the
 * calls then skip the drawing or return something empty.
 */
#include "mainwindow/ui/calc_control_host.h"

#include <QCoreApplication>

#include "engine/pseudo_log_coefficient.h"
#include "engine/ui/progress_plot_window.h"
#include "mainwindow/gm_partner_results.h"
#include "mainwindow/seismic_handover.h"
#include "mainwindow/ui/gravimag_menus.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/tem_menus.h"
#include "methods/ui/gm_window.h"
#include "presentation/cutting_polygon.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

constexpr int kPhasePanel = 7;

}  // namespace

void CalcControlHost::ShowStatus(std::string_view text) {
  form_.ShowStatus(kPhasePanel, text);
}

// Pending events run inside this call, so user actions may change the form before it returns; a
// caller shouldn't rely on state read earlier.
void CalcControlHost::ProcessMessages() {
  QCoreApplication::processEvents();
}

void CalcControlHost::StartProgressPlot(int iterations) {
  // The pointer from `new` is not kept: the window is reached through prfrm, which its
  // construction has to set for the next line to work.
  if (!prfrm) new Tprfrm(&form_);
  prfrm->StartProgressPlot(iterations);
}

// Points that arrive before StartProgressPlot has created the window are dropped.
void CalcControlHost::AddProgressPoint(int series, double iteration, double value) {
  if (prfrm) prfrm->AddProgressPoint(series, iteration, value);
}

void CalcControlHost::RefreshProgressPlot(bool withLegend) {
  if (prfrm) prfrm->RefreshProgressPlot(withLegend);
}

// Lowers the flag that SetModelChanged raises, and that a restored history state also raises
// before its forward run.
void CalcControlHost::ClearModelEditedSinceForward() {
  form_.flags.ModelChanged = false;
}

void CalcControlHost::ClearGeometryChanged() {
  form_.flags.GeometryChanged = false;
}

void CalcControlHost::SetModelChanged() {
  form_.flags.ModelChanged = true;
}

double CalcControlHost::PseudoLogCoefficient(const arofdoubleM& values) {
  // The leading :: selects the free function; the plain name would call this member again without
  // end.
  return ::qv::PseudoLogCoefficient(values);
}

// The factor found overwrites the form's damping setting, and CheckBox4 is switched off along with
// it.
void CalcControlHost::AutomaticSmoothingFound(double dampingFactor) {
  form_.inversion.DampingFac = dampingFactor;
  form_.setup.CheckBox4 = false;
}

double CalcControlHost::NodeZ(int column, int row) {
  return form_.TModelSection2d1->NodeZ(column, row);
}

// The form's mask is used only if it has one entry per datum. Otherwise the answer is all true: a
// mask of 120 for 118 data yields 118 true entries, and a count of zero or less yields an empty
// mask.
arofboolM CalcControlHost::GetArrayofHidden(int datumCount) {
  arofboolM mask = form_.GetArrayofHidden();
  if (mask.Length() == datumCount) return mask;
  return arofboolM(datumCount > 0 ? datumCount : 0, true);
}

void CalcControlHost::SaveHistoryState() {
  form_.TModelSection2d1->SaveHistoryState();
}

// Gives the highest node indices, not counts: 41 X nodes give xNode = 40. With fewer than two
// nodes on either axis it returns false and leaves both outputs unset.
bool CalcControlHost::SectionLastNodes(int& xNode, int& zNode) {
  const TTModelSection2d& section = *form_.TModelSection2d1;
  if (section.XNodes.Length() < 2 || section.ZNodes.Length() < 2) return false;
  xNode = section.XNodes.Length() - 1;
  zNode = section.ZNodes.Length() - 1;
  return true;
}

// Turns the selection into 0 and 1 per cell, column by column. If no cell is selected the result
// is an empty array instead of one full of zeros, so emptiness alone means "no selection".
ararofintM CalcControlHost::CellSelection() {
  const TTModelSection2d& section = *form_.TModelSection2d1;
  ararofintM selection;
  bool any = false;
  for (const arofboolM& column : section.Selected) {
    arofintM cells(column.Length(), 0);
    for (int r = 0; r < column.Length(); ++r) {
      cells[r] = column[r] ? 1 : 0;
      any = any || column[r];
    }
    selection.Append(cells);
  }
  return any ? selection : ararofintM();
}

// Only mode 0 has a polygon to give; other modes get an empty one.
arofcomplexM CalcControlHost::Getintpol(int mode) {
  if (mode != 0) return {};
  return qv::Getintpol(form_, *form_.TModelSection2d1, form_.Hosts(), false);
}

void CalcControlHost::DrawGMData() {
  // Taken over before the menu check, so the form holds the partner's results even when there is
  // nothing to draw them in.
  TakeGMPartnerResults(form_, *form_.ForwardInvers);
  TGravimagMenus* menus = form_.GravimagMenus1;
  if (!menus) return;
  // An open window follows the run: the section of the partner's model and the curves.
  if (menus->Window().isVisible())
    menus->DiplayGMwindow1Click();
  else
    menus->Module().DrawGMData();
}

void CalcControlHost::DrawTDEMData() {
  // The stations' responses of the step, where "TDEM plot" shows them.
  if (form_.TEMMenus1) form_.TEMMenus1->RedrawPlot();
}

void CalcControlHost::DrawSRTData() {
  // The step's traveltimes and velocities, where "SRT plot" shows them.
  TakeSeismicResults(form_, *form_.ForwardInvers);
  // Comes after the results are taken, since the plot would otherwise still show the previous
  // step.
  if (form_.LayeredMenus1) form_.LayeredMenus1->RedrawSRTPlot();
}

arofdoubleM CalcControlHost::SeismicVelocityProfile() {
  return qv::SeismicVelocityProfile(form_, form_.TModelSection2d1->ZNodes);
}

int CalcControlHost::JointPartnerDatumCount(int partner) {
  return GMPartnerDatumCount(form_, partner);
}

void CalcControlHost::Drawsect(const ararofdoubleM& grid, int kind) {
  TakeGMPartnerGrid(form_, grid, kind);
}

void CalcControlHost::ShowObservationSettings() {
  if (form_.GravimagMenus1) form_.GravimagMenus1->AskObservationSettings();
}

arofdoubleM CalcControlHost::ObservationSettings() {
  // A clone, so that changes the caller makes to the array don't reach the form's settings.
  return form_.methods.gravityMagnetic.GMFieldSettings.Clone();
}

void CalcControlHost::PolygonValuesFromMesh() {
  if (TPolygonModeMenus* polygons = form_.PolygonModeMenus1) polygons->PolygonValuesFromMesh();
}

// An empty result also stands for "no polygon menus", so the caller has to accept one.
ararofintM CalcControlHost::RasterizePolygonsToMesh() {
  TPolygonModeMenus* polygons = form_.PolygonModeMenus1;
  return polygons ? polygons->RasterizePolygonsToMesh() : ararofintM{};
}

}  // namespace qv
