// "EM coupling removal": resistances measured at the working frequency converted to
// zero frequency, from the resistivity view.

#include "dataprep/record_geometry.h"
#include "mainwindow/ui/main_form.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "tdip/decoupl.h"

namespace qv {

namespace {
// The coupling table of the last run, kept for the program run.
EMCouplingState& CouplingState() {
  static EMCouplingState state;
  return state;
}
}  // namespace

void TMainForm::EMcouplingremoval1Click() {
  if (view.ParamMode != 0 || !flags.HasData) return;
  const std::string answer =
      platform::InputBox("Input working frequency", "", "100").value_or("100");
  const double frequency = ParseWorkingFrequency(answer);
  if (!UsableWorkFrequency(frequency)) return;  // not a number or <= 0: nothing changes
  EMCouplingState& coupling = CouplingState();
  coupling.EMWorkFrequency = frequency;
  // The table first: the removal looks every reading up in it.
  ComputeEMCoupling(coupling, data.Sources, data.Electrodes);
  int unexplained = 0;
  RemoveEMCoupling(coupling, data.Sources, data.Electrodes, &unexplained);
  if (unexplained > 0)
    platform::ShowMessage(
        std::to_string(unexplained) + (unexplained == 1 ? " reading is" : " readings are") +
            " left as measured: no half-space explains them at " + FormatValue(frequency, 0, true) +
            " Hz with less coupling than galvanic signal.",
        platform::MessageKind::Information);
  for (int s = 0; s < data.Sources.Length(); ++s)
    for (int r = 0; r < data.Sources[s].mIndex.Length(); ++r) UpdateRecordGeometry(*this, s, r);
  setsymmgrad(data.Sources);
  display.PseudoSectionRebuild = {true, true};
  DrawData(true);
}

}  // namespace qv
