#pragma once

#include <QComboBox>

#include "engine/res_forward_invers.h"
#include "layered/ui/layered_settings_window.h"
#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/layered_menus.h"
#include "numeric/interpolation.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

// The main window's answers to its two model views: its display switches (splined
// topography, DOI transparency, the layered menu's ticks), the data set that travels with
// the edit history, the water read-outs and, for the a-priori boundary tool, the block
// section's new-boundary clicks and rubber band and the contour view's rubber band
// (main_form_boundaries.cpp holds the commands themselves).
namespace qv {

// What the two model views ask of the boundary tool.
class BoundaryViewHost : public ModelSectionHost, public PseudoSectionHost {
 public:
  explicit BoundaryViewHost(TMainForm& form) : form_(form) {
    form_.TModelSection2d1->Host = this;
    form_.PseudoSection2d3->Host = this;
  }
  ~BoundaryViewHost() override {
    if (form_.TModelSection2d1->Host == this) form_.TModelSection2d1->Host = nullptr;
    if (form_.PseudoSection2d3->Host == this) form_.PseudoSection2d3->Host = nullptr;
  }
  BoundaryViewHost(const BoundaryViewHost&) = delete;
  BoundaryViewHost& operator=(const BoundaryViewHost&) = delete;

  // ---- The block section
  bool SplinedTopography() const override { return form_.kept.menus.Smoothtopo1; }
  // "DOI as transparence" and the calculation object's DOI index per model cell.
  bool DoiTransparency() const override { return form_.display.DOIastransparence1; }
  ararofdoubleM DepthOfInvestigation() const override {
    return form_.ForwardInvers ? form_.ForwardInvers->sensRecord.cellGrids[kDOIMode]
                               : ararofdoubleM();
  }
  // The water of an underwater survey in resistivity mode: the cursor read-out shows the
  // water's resistivity between the water surface and the ground.
  bool WaterLevelShown() const override {
    return form_.raw.WaterLevel != NoValue && form_.view.ParamMode == 0;
  }
  bool WaterAt(double x, double z, double& resistivity) const override {
    const TTModelSection2d& model = *form_.TModelSection2d1;
    if (!WaterLevelShown() || model.XNodes.Length() < 2 ||
        model.SurfaceDepth.Length() != model.XNodes.Length())
      return false;
    const double ground = InterpolateXY(model.XNodes, model.SurfaceDepth, x);
    if (!(z > form_.frame.WaterSurfaceDepth && z < ground)) return false;
    resistivity = form_.water.WaterResistivity;
    return true;
  }
  // The observed data travel with the model's edit history; a restored state gets its
  // calculated data and misfit from a forward run of the restored model.
  Asource* HistoryDataSet() override { return &form_.data.Sources; }
  void HistoryRestored(ModelSectionData& section) override {
    if (&section != form_.TModelSection2d1 || !form_.flags.HasData) return;
    form_.flags.ModelChanged = true;
    // The forward run of the button without its new history state: a redo stays possible.
    form_.RunForward(true);
  }
  int ParameterMode() const override { return form_.view.ParamMode; }
  // The parameter kind of the layered-model window's first list.
  int LayeredParameterKind() const override {
    if (!form_.LayeredMenus1) return 0;
    const int kind = form_.LayeredMenus1->Constructor().ComboBox1->currentIndex();
    return kind < 0 ? 0 : kind;
  }
  // The switches of the "Layered" menu.
  bool LayersTransparent() const override { return form_.kept.display.ticks.ransparent1; }
  bool LayerLabelsDrawn() const override { return form_.kept.display.ticks.Drawlabels1; }
  bool LayerEditMode() const override {
    return form_.LayeredMenus1 && form_.LayeredMenus1->EditMode;
  }
  bool NewBoundaryActive() const override {
    return form_.flags.BoundaryMode && form_.BoundaryMenus1->BoundaryDrawing() &&
           !form_.boundaries.Lines.IsEmpty();
  }
  void NewBoundaryRubberBand(double x, double z) override {
    form_.BoundaryMenus1->TrackBoundaryLine(x, z);
  }
  void AddNewBoundaryPoint(double x, double z, bool finish) override {
    form_.BoundaryMenus1->AddBoundaryPoint(x, z, finish);
  }

  // ---- The contour view
  bool TrackBoundaryLine(TPseudoSection2d& section, double x, double z) override {
    if (&section != form_.PseudoSection2d3 || !form_.flags.BoundaryMode ||
        !form_.BoundaryMenus1->BoundaryDrawing())
      return true;
    return form_.BoundaryMenus1->TrackBoundaryLine(x, z);
  }
  // The contour view reads out the water as the block section does.
  double WaterResistivityAt(const TPseudoSection2d& section, double x, double z) const override {
    double resistivity = NoValue;
    if (&section != form_.PseudoSection2d3 || !WaterAt(x, z, resistivity)) return NoValue;
    return resistivity;
  }

 private:
  TMainForm& form_;
};

}  // namespace qv
