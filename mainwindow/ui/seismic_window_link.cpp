/*
 * Connects the seismic window to the main form through the SeismicWindowHost interface. Calls from
 * that window are answered from the form's survey, flags, calculation object and cuttings, or
 * passed on to its menus and sections. The host keeps no data of its own, so each answer shows the
 * form's state at the time of the call and a changed start velocity goes straight into the
 * calculation object.
 */
#include "mainwindow/ui/seismic_window_link.h"

#include "engine/res_forward_invers.h"
#include "mainwindow/seismic_handover.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/line_plan_link.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/model_export_menus.h"
#include "platform/messages.h"
#include "presentation/ray_cut.h"
#include "presentation/section_outline.h"
#include "presentation/ui/section_clipping.h"
#include "presentation/ui/summary_plots.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

class MainSeismicHost : public SeismicWindowHost {
 public:
  explicit MainSeismicHost(TMainForm& form) : form_(form) {}
  adatasurv* Survey() override { return &form_.methods.refraction.SeismicSurvey; }
  bool HasSRT() const override { return form_.flags.HasSRT; }
  bool LayeredMode() const override { return form_.TModelSection2d1->LayeredMode; }
  bool BoreholeSurvey() const override { return form_.flags.BoreholeSurvey; }
  void CalcLayeredTraveltimes() override {
    LayeredMethods refraction;
    refraction.Refraction = true;
    // Before the layered menus exist the request is dropped without a message.
    if (form_.LayeredMenus1) form_.LayeredMenus1->CalcLayeredMethod(refraction);
  }
  // The velocities of the last mesh joint inversion (the calculation object keeps them),
  // before one the velocities it starts from; kind 1 their change against the
  // background of a run with "Background V off".
  bool Drawsect(int kind, TPseudoSection2d& section) override {
    // The sources are tried in order: the change grid for its own kind, then the velocities of the
    // last run, then the start model. False means that nothing was drawn, which happens without a
    // calculation object, for another kind, or when the grid or mesh needed is not there.
    const ResForwardInvers* calc = form_.ForwardInvers.get();
    if (!calc) return false;
    if (kind == sectkind::VelocityDifference) {
      if (calc->AnomalousVelocityGrid.IsEmpty()) return false;
      form_.Drawsect(calc->AnomalousVelocityGrid, kind, section);
      return true;
    }
    if (kind != sectkind::Velocity) return false;
    if (!calc->VelocityGrid.IsEmpty()) {
      form_.Drawsect(calc->VelocityGrid, kind, section);
      return true;
    }
    const TTModelSection2d& model = *form_.TModelSection2d1;
    // Cells lie between nodes, so at least two nodes are needed each way: 5 X nodes and 4 Z nodes
    // give a start model of 4 columns by 3 rows.
    if (model.XNodes.Length() < 2 || model.ZNodes.Length() < 2) return false;
    form_.Drawsect(SeismicStartVelocities(form_, model.ZNodes, model.XNodes.Length() - 1,
                                          model.ZNodes.Length() - 1, calc->partnerTopVelocity,
                                          calc->partnerBottomVelocity),
                   kind, section);
    return true;
  }
  double StartVelocityTop() const override { return form_.ForwardInvers->partnerTopVelocity; }
  double StartVelocityBottom() const override { return form_.ForwardInvers->partnerBottomVelocity; }
  void SetStartVelocities(double top, double bottom) override {
    form_.ForwardInvers->partnerTopVelocity = top;
    form_.ForwardInvers->partnerBottomVelocity = bottom;
  }
  void GradientAutoChanged(bool on) override { form_.methods.refraction.Gradientauto1 = on; }
  int RayCuttingPointCount() const override { return form_.cut.RayCuttingPolygon.Length(); }
  // Limits the section's image either to the area covered by rays or to the cutting polygon. A
  // section without an image tool has nothing to clip and is left alone.
  void SetRayClipping(TPseudoSection2d& section, bool byRays) override {
    if (!section.ImageTool) return;
    const TTModelSection2d& model = *form_.TModelSection2d1;
    // The section's contours and labels are drawn inside the clip.
    BindClipping(
        *section.ImageTool,
        byRays ? RayCutClipping(form_, model) : CuttingPolygonClipping(form_, model, form_.Hosts()),
        [&section](platform::ChartImageTool&, QPainter& painter) {
          section.DrawLabelsAfterImage(painter);
        });
  }
  void SaveCuttingBln(const std::string& fileName, bool rayCutting) override {
    // Both kinds of cutting report through this one flag. It stays false when the export menus do
    // not exist, so that case ends in the error message too.
    bool written = false;
    if (!rayCutting) {
      written = form_.ModelExportMenus1 && form_.ModelExportMenus1->SaveCuttingBln(fileName);
    } else {
      // The depth axis' label shift, as every blanking file of the program takes it.
      const double shift = form_.view.AbsoluteCoordinates ? form_.frame.VerticalLabelShift : 0.0;
      written = SaveRayCuttingBln(fileName, form_.cut.RayCuttingPolygon,
                                  OutlineOfSection(*form_.TModelSection2d1), shift);
    }
    if (!written)
      platform::ShowMessage("The cutting could not be written to \"" + fileName + "\".",
                            platform::MessageKind::Error);
  }
  void ShowStatus(const std::string& text) override { form_.ShowStatus(1, text); }

 private:
  TMainForm& form_;
};

}  // namespace

// The caller owns the host, but the host holds only a reference to the form and so must not
// outlive it.
std::unique_ptr<SeismicWindowHost> MakeSeismicWindowHost(TMainForm& form) {
  return std::make_unique<MainSeismicHost>(form);
}

std::optional<std::vector<double>> WindowFirstArrivalPlacement::ProjectOnProfile(
    const std::vector<PlanPoint>& points) {
  // The projection is left to the line plan's function, and its empty optional is passed on
  // unchanged.
  return ProjectOnProfileByWindow(form_, points);
}

}  // namespace qv
