/*
 * Switches the cutting mode and has the host repaint; the sensitivity command first makes sure a
 * sensitivity section exists, then asks for the level and rebuilds the cut.
 */
#include "presentation/cutting_commands.h"

#include <string>

#include "numeric/number_text.h"
#include "platform/messages.h"
#include "presentation/cutting_host.h"
#include "state/main_state.h"

namespace qv {

void Cuttingangle1Click(CuttingSettings& cut, CuttingHost& host) {
  cut.Mode = CutMode::ByAngle;
  host.RepaintModelViews();
}

void Cutbysensitivity1Click(CuttingSettings& cut, CuttingHost& host) {
  host.ClearStopRequest();
  cut.Mode = CutMode::BySensitivity;
  host.ResetSensitivity();
  // Asked after ResetSensitivity, which may just have dropped a section belonging to an older
  // mesh; the section needs mesh nodes, hence the forward run first.
  if (!host.HasCumulativeSensitivity()) {
    if (!host.HasMeshNodes()) host.RunForwardProblem();
    host.CalcSensitivitySection();
  }
  const std::string shown = FormatValue(host.SensitivityCutLevel(), 0, true);
  const std::string answer =
      platform::InputBox("Set min sensitivity level N", "0..100%", shown).value_or(shown);
  host.SetSensitivityCutLevel(StrToValue(answer));
  host.BuildSensitivityCutPolygon(0);
  host.RepaintModelViews();
}

}  // namespace qv
