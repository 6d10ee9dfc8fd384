// Misfit editing, the inversion record mask and the true apparent resistivity: data
// operations of the main window after a forward calculation or an inversion.

#include <QAction>
#include <string>
#include <vector>

#include "dataprep/misfit_editing.h"
#include "dataprep/record_mask.h"
#include "dataprep/true_apparent_resistivity.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"

namespace qv {

namespace {

// The trial grounds of the true apparent resistivity on the window's model: every cell
// of the model grid set to one value, the forward calculation, and the model put back
// with its own forward calculation.
class WindowTrialForward : public TrialForward {
 public:
  explicit WindowTrialForward(TMainForm& form) : form_(form), section_(*form.TModelSection2d1) {
    section_.MergeValueLayers();
    kept_ = CopyDoubleMatrix(section_.ValueLayers[0]);
  }
  bool RunHomogeneous(double rho) override {
    FillDoubleMatrix(section_.ValueLayers[0], rho);
    form_.flags.ModelChanged = true;
    return form_.RunForward(false) && !form_.ForwardInvers->stopRequest;
  }
  void RestoreModel() override {
    section_.ValueLayers[0] = CopyDoubleMatrix(kept_);
    form_.flags.ModelChanged = true;
    // The calculated values must be the model's, also after a stopped trial.
    form_.ForwardInvers->stopRequest = false;
    form_.RunForward(false);
  }

 private:
  TMainForm& form_;
  TTModelSection2d& section_;
  ararofdoubleM kept_;
};

}  // namespace

arofboolM TMainForm::GetArrayofHidden() const {
  std::vector<int> shown;
  for (const platform::LineSeries* curve : ObsGraphs.curves) {
    if (!curve || !curve->Active) continue;
    for (int i = 0; i < curve->Count(); ++i)
      shown.push_back(DataGraphCurves::RecordNumber(*curve, i));
  }
  return qv::GetArrayofHidden(*this, shown);
}

void TMainForm::Removedatawithbigmisfit1Click() {
  ForwardInvers->data = data.Sources;
  const double proposed = 2.0 * ForwardInvers->CalcRMS();
  const MisfitOptions options{view.ParamMode, raw.SignedResistance, display.Fittinginpercents1,
                              display.IPUnitFactor};
  ararofdoubleM misfits;
  const std::vector<MisfitPoint> points = ComputeRecordMisfits(data.Sources, options, misfits);
  // Nothing to judge: no window, no change.
  if (points.empty()) return;
  const bool withIP = view.ParamMode == 0 && raw.HasIP;

  // The misfit window comes with the data editor; until then the threshold is asked.
  const std::string shown = FormatValue(proposed, 0, true);
  const std::optional<std::string> answer =
      platform::InputBox("Misfit of records", "Remove records with a misfit above, %", shown);
  if (!answer) return;
  const double threshold = StrToValue(*answer);
  if (threshold == NoValue) return;

  const int removed =
      RemoveRecordsAboveThreshold(data.Sources, misfits, threshold, view.ParamMode, withIP);
  display.PseudoSectionRebuild = {true, true};
  DrawData(true);
  DrawData(false);
  flags.ModelChanged = true;
  ForwardInvers->lastRMS = ForwardInvers->CalcRMS();
  ShowRms(ForwardInvers->lastRMS, 0);
  if (removed > 0) platform::ShowMessage(std::to_string(removed) + " records removed");
}

void TMainForm::Getsyntheticforbigmisfit1Click() {
  if (!flags.HasData) {
    flags.HasData = true;
    Split1Percent = 66;
    Split2Percent = 50;
    ApplySplitPercentages();
  }
  CopyCalculatedToMeasured(data.Sources);
  display.PseudoSectionRebuild[0] = true;
  DrawData(true);
  ForwardInvers->data = data.Sources;
  ForwardInvers->lastRMS = ForwardInvers->CalcRMS();
  ShowRms(ForwardInvers->lastRMS, 0);
}

void TMainForm::Setuserweights1Click() {
  // The weights window comes with the data editor: its stand-in says what it will hold
  // and never closes with OK, so no weight changes.
  if (QWidget* weights = ProgramWindow("Tweifrm"); weights && ShowModalWindow)
    ShowModalWindow(*weights);
}

void TMainForm::Calculatetrueappres1Click() {
  if (TModelSection2d1->LastColumn < 0 || TModelSection2d1->ValueLayers.IsEmpty()) return;
  setEnabled(false);
  struct Enable {
    TMainForm& form;
    ~Enable() { form.setEnabled(true); }
  } enable{*this};
  WindowTrialForward trials(*this);
  CalculateTrueApparentResistivity(data.Sources, trials, raw.WaterLevel, water.WaterResistivity);
  display.PseudoSectionRebuild = {true, true};
  DrawData(true);
  DrawData(false);
}

}  // namespace qv
