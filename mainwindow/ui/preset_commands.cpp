// "Script" › "Preset" in the window: the procedures of mainwindow/inversion_presets.h on
// the model section's grids, pressing the window's own inversion and forward commands.

#include <QSpinBox>
#include <exception>

#include "engine/res_forward_invers.h"
#include "mainwindow/inversion_presets.h"
#include "mainwindow/ui/inversion_menus.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/setup_form.h"
#include "mainwindow/ui/window_registry.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// The presets' commands in the window.
class WindowPresetCommands : public PresetHost {
 public:
  explicit WindowPresetCommands(TMainForm& form) : form_(form) {}

  bool PressInversion() override {
    // Without data the command runs nothing: the model must not be smoothed for it.
    if (!form_.flags.HasData) return false;
    try {
      form_.abcToolbarButton1Click();
    } catch (const std::exception& e) {
      platform::ShowMessage(e.what(), platform::MessageKind::Error);
      return false;
    }
    return !form_.ForwardInvers->inversionFailed;
  }
  bool StopRequested() override { return form_.ForwardInvers->stopRequest.load(); }
  bool PressForward() override {
    if (!form_.flags.HasData && !form_.flags.HasModel) return false;
    const bool done = form_.RunForward(true);
    form_.TModelSection2d1->SaveHistoryState();
    return done;
  }
  void RedrawObserved() override { form_.DrawData(true); }
  void RefreshModel() override { form_.RefreshModelView(); }
  void SetSurfaceLayers(int count) override {
    form_.setup.SpinEdit1 = count;
    if (auto* setup = qobject_cast<TSetupForm*>(ProgramWindow("TSetupForm")))
      setup->SpinEdit1->setValue(count);
  }
  ararofboolM BuriedElectrodeCells() override {
    const ResForwardInvers& calc = *form_.ForwardInvers;
    const ararofintM& map = calc.cellMap.cellParameter;
    const TTModelSection2d& section = *form_.TModelSection2d1;
    const int columns = section.LastColumn + 1, rows = section.LastRow + 1;
    // Only a map of the section's own shape (no water or padding rows) names its cells.
    if (!calc.BuriedElectrodes || map.Length() != rows || rows == 0 || map[0].Length() != columns)
      return {};
    ararofboolM mask = MakeMatrix<arofboolM>(columns, rows);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < std::min(columns, map[r].Length()); ++c) {
        const int p = map[r][c];
        mask[c][r] = p >= 0 && p < calc.ElectrodeCells.Length() && calc.ElectrodeCells[p];
      }
    return mask;
  }
  bool CoupledWithIP() override {
    return form_.ForwardInvers->crossGradientJoint &&
           form_.ForwardInvers->PartnerIs(PartnerKind::IP);
  }

 private:
  TMainForm& form_;
};

// A preset on the model section's grids, through the test's commands when set.
template <typename Preset>
void RunOnModel(TMainForm& form, PresetHost* commands, Preset preset) {
  WindowPresetCommands own(form);
  PresetHost& host = commands ? *commands : own;
  TTModelSection2d& section = *form.TModelSection2d1;
  section.MergeValueLayers();
  if (section.ValueLayers.IsEmpty()) return;
  preset(PresetGrids{section.ValueLayers[0], section.OtherValues}, host);
}

}  // namespace

bool TInversionMenus::PresetMayStart() const {
  // A press of the inversion command during a run would ask that run to stop.
  return MeshMode() && !form_.CalcRunning && !form_.ForwardRunning && !form_.InversionStarting;
}

void TInversionMenus::stable11Click() {
  if (!PresetMayStart()) return;
  RunOnModel(form_, PresetCommands, [this](const PresetGrids& grids, PresetHost& host) {
    RunStableSteps(form_, grids, host);
    host.RefreshModel();
  });
}

void TInversionMenus::PCsuppress1Click() {
  if (!PresetMayStart()) return;
  RunOnModel(form_, PresetCommands, [this](const PresetGrids& grids, PresetHost& host) {
    RunPCSuppress(form_, grids, host);
  });
}

}  // namespace qv
