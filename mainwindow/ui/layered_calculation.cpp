// "Forward problem" and "Inversion" of the main window in layered mode: the layered
// window's calculation on the window's own engine.

#include <QApplication>
#include <QToolButton>
#include <vector>

#include "engine/res_forward_invers.h"
#include "layered/ui/layered_settings_window.h"
#include "mainwindow/layered_method_calculators.h"
#include "mainwindow/ui/gravimag_menus.h"
#include "mainwindow/ui/layered_engine_host.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "sections/ui/model_section.h"

namespace qv {

LayeredEngineHost& TLayeredMenus::EngineHost() {
  if (!engineHost_) engineHost_ = std::make_unique<LayeredEngineHost>(form_);
  return *engineHost_;
}

MethodCalculators& TLayeredMenus::MethodCalculatorsOf() {
  if (!calculators_) {
    calculators_ = std::make_unique<MethodCalculators>(form_.methods.tdem);
    // An incomplete field of the gravity and magnetic points asks as the mesh run does.
    calculators_->AskObservationSettings = [this] {
      if (form_.GravimagMenus1) form_.GravimagMenus1->AskObservationSettings();
    };
  }
  return *calculators_;
}

LayeredInversion& TLayeredMenus::PrepareCalculation() {
  LayeredEngineHost& host = EngineHost();
  Tkmpvset& constructor = Constructor();
  LayeredModelForm& model = constructor.Model;
  LayeredInversion& calc = constructor.Inversion;
  host.Model = &model;
  calc.Host = &host;
  calc.Sources = &form_.data.Sources;
  calc.SeismicSurvey = &form_.methods.refraction.SeismicSurvey;
  calc.GMStore = &form_.methods.gravityMagnetic;
  calc.TEM = &form_.methods.tdem.Data;
  calc.TEMModel = &form_.methods.tdem.Model;
  calc.MT = &form_.methods.mt;
  calc.Calculators = &MethodCalculatorsOf();
  calc.Options = LayeredOptionsOf(form_);
  model.Layers = CopyLayers(form_.TModelSection2d1->Layers);
  // The mesh model kept at switching layered mode on comes back into the section after
  // every forward run.
  model.Context.PolygonRho = form_.kept.PolygonRho;
  model.Context.PolygonEta = form_.kept.PolygonEta;
  form_.methods.mt.DETinversion1 = form_.flags.MTEffInversion;
  return calc;
}

bool TLayeredMenus::CalcLayeredMethod(LayeredMethods which) {
  if (EngineHost().Busy() || !form_.TModelSection2d1->LayeredMode) return false;
  LayeredInversion& calc = PrepareCalculation();
  bool ok = true;
  if (which.Refraction) ok = calc.CalcLayeredTraveltimes(false, true) && ok;
  if (which.TDEM) ok = calc.CalcLayeredTEM() && ok;
  if (which.Gravity || which.Magnetic) calc.CalcLayeredGravMag(-1, -1);
  if (which.MT) ok = calc.CalcLayeredMT() && ok;
  return ok;
}

void TLayeredMenus::RunCalculation(bool inversion) {
  LayeredEngineHost& host = EngineHost();
  if (host.Busy()) {
    // The second press of "Inversion" ends the run after its current step.
    if (inversion) form_.ForwardInvers->stopRequest = true;
    return;
  }
  LayeredInversion& calc = PrepareCalculation();
  const LayeredMethodInputs inputs = LayeredInputsOf(form_);
  // The mode buttons would take the model from under the run.
  struct ModeButtonsOff {
    std::vector<QToolButton*> buttons;
    ~ModeButtonsOff() {
      for (QToolButton* b : buttons) b->setEnabled(true);
    }
  } modeButtons;
  for (QToolButton* b : {SpeedButton21, SpeedButton22,
                         form_.PolygonModeMenus1 ? form_.PolygonModeMenus1->SpeedButton9 : nullptr})
    if (b && b->isEnabled()) {
      b->setEnabled(false);
      modeButtons.buttons.push_back(b);
    }

  if (!inversion) {
    form_.SetCalcCommandsEnabled(false);
    const bool done = LayeredForwardButton(calc, inputs);
    form_.SetCalcCommandsEnabled(true);
    if (!done) return;
    form_.flags.HasModel = true;
    form_.DrawData(false);
    host.RedrawMethodWindows(LayeredMethodFlags(inputs).Refraction);
    form_.ShowRms(form_.ForwardInvers->CalcRMS(), 1);
    form_.TModelSection2d1->SaveHistoryState();
    return;
  }
  form_.ForwardInvers->stopRequest = false;
  LayeredInversionButton(calc, inputs);
  QApplication::beep();
}

}  // namespace qv
