#pragma once

#include <functional>

#include "layered/layered_calculators.h"
#include "state/other_methods.h"

// The program's calculators of the other methods for the layered inversion: the TEM
// station model on the TDEM store's tables, the MT 1D stations and the polygon edge
// term of the gravity and magnetic forward.
namespace qv {

class MethodCalculators : public LayeredMethodCalculators {
 public:
  explicit MethodCalculators(TDEMStore& tdem) : tdem_(tdem) {}

  // Shows the observation settings window (modally); none: the field stays as it is.
  std::function<void()> AskObservationSettings;

  void IndexTEM(tem::TEMData& data, const alayers& layers) override;
  void UpdateTEMDataRange(const tem::TEMData& data, tem::TEMModelSettings& settings) override;
  bool ComputeTEM(tem::TEMData& data, const tem::TEMModelSettings& settings, const alayers& layers,
                  std::string& message) override;
  bool TEMSensitivity(tem::TEMData& data, int station, ararofdoubleM& byResistivity,
                      ararofdoubleM& byThickness, std::string& message) override;
  void IndexMT(tstations& stations, const alayers& layers) override;
  void ComputeMT(tstations& stations, const arofdoubleM& omegas, const alayers& layers) override;
  void MTSensitivity(const tstations& stations, int station, const arofdoubleM& omegas,
                     std::array<ararofdoubleM, 2>& out) override;
  void GMEdgeTerm(double xs, double zs, double x1, double z1, double x2, double z2, double hx,
                  double hz, double cH, double cV, double& g, double& m) override;
  void ShowObservationSettings() override;

 private:
  TDEMStore& tdem_;
};

}  // namespace qv
