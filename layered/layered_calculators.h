#pragma once

#include <array>
#include <string>

#include "engine/mt_station.h"
#include "engine/tem/tem_data.h"
#include "sections/model_section_types.h"

// The one-dimensional station calculations of the TEM and MT soundings and the edge
// term of the two-dimensional gravity and magnetic formulas, as the layered inversion
// calls them. They belong to the other methods; the program hands its own calculators
// in (mainwindow/layered_method_calculators.h). Without them these methods compute
// nothing and the layered inversion leaves them out.
namespace qv {

class LayeredMethodCalculators {
 public:
  virtual ~LayeredMethodCalculators() = default;

  // ---- TEM soundings
  // Numbers the stations' data (DataIndex, TEMDataCount) and ties every station's
  // layers and boundaries to the nodes of `layers` (LayerColumns, ModelColumn, ...).
  virtual void IndexTEM(tem::TEMData& data, const alayers& layers) {}
  // The linear zone of the signed logarithm of time-domain data.
  virtual void UpdateTEMDataRange(const tem::TEMData& data, tem::TEMModelSettings& settings) {}
  // Every station's layers from `layers` and its responses (CalculatedValues).
  virtual bool ComputeTEM(tem::TEMData& data, const tem::TEMModelSettings& settings,
                          const alayers& layers, std::string& message) {
    message = "No TEM calculation is available.";
    return false;
  }
  // The derivatives of station k's values by its layer resistivities and thicknesses
  // (rows per layer or thickness, columns as the station's data rows and channels).
  virtual bool TEMSensitivity(tem::TEMData& data, int station, ararofdoubleM& byResistivity,
                              ararofdoubleM& byThickness, std::string& message) {
    message = "No TEM calculation is available.";
    return false;
  }

  // ---- MT stations
  // Ties every station's layers and boundaries to the nodes of `layers`.
  virtual void IndexMT(tstations& stations, const alayers& layers) {}
  // Every station's layers from `layers` and its apparent resistivity and phase at
  // every angular frequency (rhoCalculated[0], phaseCalculated[0]).
  virtual void ComputeMT(tstations& stations, const arofdoubleM& omegas, const alayers& layers) {}
  // out[0] one row per layer resistivity, out[1] one per thickness; each row d rho_a
  // at every frequency, then d phase at every frequency.
  virtual void MTSensitivity(const tstations& stations, int station, const arofdoubleM& omegas,
                             std::array<ararofdoubleM, 2>& out) {}

  // ---- Gravity and magnetics
  // The gravity (mGal per g/cm3) and magnetic terms of the edge (x1, z1) .. (x2, z2) at
  // the station (xs, zs) for the field constants.
  virtual void GMEdgeTerm(double xs, double zs, double x1, double z1, double x2, double z2,
                          double hx, double hz, double cH, double cV, double& g, double& m) {
    g = m = 0.0;
  }
  // Asked (modally) when magnetic values are due and the field is not complete.
  virtual void ShowObservationSettings() {}
};

}  // namespace qv
