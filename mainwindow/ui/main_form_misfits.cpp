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
#include "mainwindow/ui/model_export_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"
#include "presentation/ui/misfit_form.h"
#include "presentation/ui/weights_form.h"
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
  for (const platform::LineSeries* curve : ObsGraphs.Series) {
    if (!curve || !curve->Active) continue;
    for (int i = 0; i < curve->Count(); ++i)
      shown.push_back(multigraph::RecordNumber(*curve, i));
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

  auto* window = qobject_cast<Trmsfrm*>(ProgramWindow("Trmsfrm"));
  if (!window) return;
  // The points hold only records with both values, so the indexes are in range.
  std::vector<double> observed, calculated;
  for (const MisfitPoint& p : points) {
    const source& s = data.Sources[p.source];
    const bool ip = view.ParamMode == 1;
    observed.push_back(ip ? s.appObs[p.receiver] : s.resObs[p.receiver]);
    calculated.push_back(ip ? s.appCalc[p.receiver] : s.dvCalc[p.receiver]);
  }
  window->Prepare(points, observed, calculated, proposed, view.ParamMode == 1, withIP);
  // A batch applies the proposed threshold without showing the window.
  double threshold = proposed;
  if (flags.ScriptMode != 2) {
    window->setResult(QDialog::Rejected);
    if (ShowModalWindow) ShowModalWindow(*window);
    if (window->result() != QDialog::Accepted) return;
    threshold = window->Threshold();
  }

  const int removed =
      RemoveRecordsAboveThreshold(data.Sources, misfits, threshold, view.ParamMode, withIP);
  display.PseudoSectionRebuild = {true, true};
  DrawData(true);
  DrawData(false);
  flags.ModelChanged = true;
  ForwardInvers->lastRMS = ForwardInvers->CalcRMS();
  ShowRms(ForwardInvers->lastRMS, 0);
  if (removed <= 0) return;
  if (flags.ScriptMode == 1 && RecordScriptStep)
    RecordScriptStep(7);
  else if (flags.ScriptMode != 1)
    platform::ShowMessage(std::to_string(removed) + " records removed");
}

void TMainForm::Getsyntheticforbigmisfit1Click() {
  // Without calculated readings there is nothing to copy (and no data to have).
  if (!flags.HasModel || DatumCount(data.Sources) == 0) return;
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
  auto* window = qobject_cast<Tweifrm*>(ProgramWindow("Tweifrm"));
  if (!window) return;
  std::vector<WeightItem> items = CollectWeightItems(data.Sources);

  window->WeightPoints.clear();
  for (const WeightItem& item : items)
    window->WeightPoints.push_back(
        {item.K, 0.0, item.value, item.weight, item.weight, item.current});
  window->setResult(QDialog::Rejected);
  if (ShowModalWindow) ShowModalWindow(*window);
  if (window->result() != QDialog::Accepted) return;
  for (size_t i = 0; i < items.size() && i < window->WeightPoints.size(); ++i)
    items[i].newWeight = window->WeightPoints[i].newWeight;
  ApplyWeightItems(data.Sources, items);
  display.PseudoSectionRebuild[0] = true;
  DrawData(true);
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
