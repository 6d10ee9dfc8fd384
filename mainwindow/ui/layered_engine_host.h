#pragma once

#include <string>

#include "layered/layered_inversion.h"

// The layered calculations of the main window on its own resistivity engine: the forward
// runs and the cell sensitivities through the calculation object the window hands its
// state to, the status bar, the gauge, the stop and busy flags and the redraws.
namespace qv {

class TMainForm;

class LayeredEngineHost : public LayeredInversionHost {
 public:
  explicit LayeredEngineHost(TMainForm& form) : form_(form) {}

  void SwitchParameter(int mode) override;
  bool RunForward() override;
  bool CalcCellSensitivities(int kind, const ararofdoubleM& modelGrid, const ararofdoubleM& resGrid,
                             bool first, CellSensitivitySet& out) override;
  arofboolM InversionMembership() override;
  std::vector<bool> TEMChannelsShown() override;
  void ProcessMessages() override;
  bool StopRequested() override;
  void ClearStopRequest() override;
  void SetBusy(bool busy) override;
  void SetGauge(int percent) override;
  void SetStatusText(int panel, const std::string& text) override;
  double CalcRMS() override;
  void ShowLayeredModel(bool refraction) override;
  // The open windows of the other methods (with the refraction plot when `refraction`)
  // draw the responses of the layered model.
  void RedrawMethodWindows(bool refraction);
  void SaveHistoryState() override;

  bool Busy() const { return busy_; }
  // The layered model whose active parameter follows the window's (not owned).
  LayeredModelForm* Model = nullptr;

 private:
  TMainForm& form_;
  bool busy_ = false;
};

// The method switches of the window's state, for the layered buttons.
LayeredMethodInputs LayeredInputsOf(const TMainForm& form);
// The run options of the window's state.
LayeredInversionOptions LayeredOptionsOf(const TMainForm& form);

}  // namespace qv
