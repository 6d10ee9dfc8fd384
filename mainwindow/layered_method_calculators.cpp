/*
 * Passes the layered inversion's requests on to the TEM, MT and edge-term routines and hands their
 * results back through the caller's arguments. Survey data and layers come in with each call; the
 * object itself holds a reference to the TDEM store, which must outlive it and whose Calculation
 * enters each TEM run, and an optional callback for the settings window.
 */
#include "mainwindow/layered_method_calculators.h"

#include "engine/tem/tem_station.h"
#include "methods/gravimag.h"
#include "methods/mt1d.h"
#include "methods/tem_files.h"
#include "methods/tem_model.h"

namespace qv {

void MethodCalculators::IndexTEM(tem::TEMData& data, const alayers& layers) {
  tem::BuildTEMStationIndex(data);
  tem::BuildTEMParamIndex(data, layers);
}

void MethodCalculators::UpdateTEMDataRange(const tem::TEMData& data,
                                           tem::TEMModelSettings& settings) {
  tem::UpdateTEMDataRange(data, settings);
}

bool MethodCalculators::ComputeTEM(tem::TEMData& data, const tem::TEMModelSettings& settings,
                                   const alayers& layers, std::string& message) {
  // The layers go into the station data before the run, so that the stations are computed for the
  // layers passed in and not for those of an earlier call.
  tem::BuildTEMLayers(data, layers);
  tem::TEMRunContext run{tdem_.Calculation, data.TEMTimeDomain, nullptr};
  return tem::ComputeAllTEMStations(run, data, settings, message);
}

bool MethodCalculators::TEMSensitivity(tem::TEMData& data, int station,
                                       ararofdoubleM& byResistivity, ararofdoubleM& byThickness,
                                       std::string& message) {
  // No layers are passed here: a changed model has to reach `data` beforehand, as ComputeTEM does
  // through BuildTEMLayers.
  tem::TEMRunContext run{tdem_.Calculation, data.TEMTimeDomain, nullptr};
  tem::TEMJacobian jacobian;
  const tem::TEMRunResult result =
      tem::TEMStationSensitivity(run, data.TEMProfile, station, jacobian);
  // On failure only `message` is written; both matrices keep what the caller had in them.
  if (!result.Ok()) {
    message = result.error;
    return false;
  }
  byResistivity = jacobian.byResistivity;
  byThickness = jacobian.byThickness;
  return true;
}

void MethodCalculators::IndexMT(tstations& stations, const alayers& layers) {
  BuildMTParamIndex(stations, layers);
}

void MethodCalculators::ComputeMT(tstations& stations, const arofdoubleM& omegas,
                                  const alayers& layers) {
  BuildMTLayers(stations, layers, {});
  ComputeAllMTStations(stations, omegas);
}

void MethodCalculators::MTSensitivity(const tstations& stations, int station,
                                      const arofdoubleM& omegas,
                                      std::array<ararofdoubleM, 2>& out) {
  MTStationSensitivity(stations, station, omegas, out);
}

void MethodCalculators::GMEdgeTerm(double xs, double zs, double x1, double z1, double x2, double z2,
                                   double hx, double hz, double cH, double cV, double& g,
                                   double& m) {
  // The qualification is needed: inside the class plain GMEdgeTerm finds this method, which hides
  // the type of that name.
  const qv::GMEdgeTerm t = EdgeTerm(xs, zs, x1, z1, x2, z2, hx, hz, cH, cV);
  g = t.G;
  m = t.M;
}

void MethodCalculators::ShowObservationSettings() {
  // Calling an empty std::function throws, hence the test.
  if (AskObservationSettings) AskObservationSettings();
}

}  // namespace qv
