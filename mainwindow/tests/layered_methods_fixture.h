#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/tem/tem_waveforms.h"
#include "layered/tests/layered_inversion_fixture.h"
#include "mainwindow/layered_method_calculators.h"
#include "methods/gravimag.h"

// The layered profile of the layered inversion's tests with TEM soundings, gravity and
// magnetic points and MT stations along it, computed by the program's own calculators.
namespace qv::testing_support {

// A 50 m square loop with a central dB/dt receiver, observed at `times`.
inline tem::StationData TEMLoopStation(double x, const std::string& name,
                                       const arofdoubleM& times) {
  tem::StationData st;
  st.Position = x;
  st.StationName = name;
  tem::multireceiver& c = st.Configuration;
  c.SourceKind = c.SourceCode = tem::kLoopSource;
  c.SourceVertices = {MakeComplex(-25, -25), MakeComplex(25, -25), MakeComplex(25, 25),
                      MakeComplex(-25, 25), MakeComplex(-25, -25)};
  c.OutputType = 0;
  tem::ABCDMNOPrecords item;
  item.ReceiverKind = tem::kVerticalMagneticReceiver;
  item.ReceiverPoints = {MakeComplex(0, 0)};
  item.DbDt = true;
  tem::timerecord step;
  tem::DefaultTimerecord(step);
  item.Waveforms = {step};
  c.Items = {item};
  for (int k = 0; k < 2; ++k) {
    st.ObservedValues[k] = ararofdoubleM(1);
    st.ObservedValues[k][0] = arofdoubleM(times.Length(), 1.0);
  }
  return st;
}

inline arofdoubleM TEMTimes() {
  arofdoubleM t;
  for (double v = 2e-5; v < 2e-3; v *= 1.8) t.Append(v);
  return t;
}

struct MethodsProfile {
  LayeredProfile m;
  TDEMStore tdem;
  MethodCalculators calculators{tdem};
  survey gm;
  MTStore mt;

  MethodsProfile() {
    LayeredInversion& inv = m.inversion;
    inv.Calculators = &calculators;
    inv.TEM = &tdem.Data;
    inv.TEMModel = &tdem.Model;
    inv.GMStore = &gm;
    inv.MT = &mt;
    tdem.Data.TEMTimeDomain = true;
    tdem.Data.TEMProfile.ChannelList = TEMTimes();
    tdem.Data.TEMProfile.SecondChannelList = arofdoubleM(TEMTimes().Length(), 1.0);
  }

  // Layer count and flat layers; wide boundary limits.
  void Layers(const std::vector<double>& rho, const std::vector<double>& depths) {
    m.form.SpinEdit1 = static_cast<int>(rho.size());
    m.form.BuildLayers();
    m.SetLayers(rho, std::vector<double>(rho.size(), 0.0), std::vector<double>(rho.size(), 1.0),
                depths);
    for (layer& l : m.form.Layers) {
      l.BoundaryMin = 0.5;
      l.BoundaryMax = 1000;
    }
  }
  void AddTEMStations(const std::vector<double>& xs) {
    for (const double x : xs)
      tdem.Data.TEMProfile.TEMStations.Append(
          TEMLoopStation(x, "T" + std::to_string(static_cast<int>(x)), TEMTimes()));
  }
  // Gravity and magnetic points every 10 m, 1 m above the surface, in a 60 degree field.
  void AddGMPoints(bool gravity, bool magnetic) {
    gm.GravitySurvey = gravity;
    gm.MagneticSurvey = magnetic;
    EnsureGMFieldSettings(gm);
    gm.GMFieldSettings[gmsetting::Inclination] = 60;
    gm.GMFieldSettings[gmsetting::Declination] = 0;
    gm.GMFieldSettings[gmsetting::Field] = 50000;
    gm.GMFieldSettings[gmsetting::Azimuth] = 0;
    for (int k = 0; k <= 10; ++k) {
      obs p;
      p.Pos = 10.0 * k;
      p.GravHeight = p.MagHeight = 1.0;
      p.GravObs = gravity ? 0.0 : NoValue;
      p.MagObs = magnetic ? 0.0 : NoValue;
      gm.GMPoints.Append(p);
    }
  }
  // MT stations with the TM mode at periods of 0.1 ms .. 0.1 s.
  void AddMTStations(const std::vector<double>& xs, const arofdoubleM& periods) {
    mt.Frequencies = arofdoubleM();
    for (const double T : periods) mt.Frequencies.Append(2 * std::numbers::pi / T);
    for (const double x : xs) {
      tstation st;
      st.x = x;
      st.name = "M" + std::to_string(static_cast<int>(x));
      for (int k = 0; k < 2; ++k) {
        st.rhoObserved[k] = arofdoubleM(periods.Length(), 1.0);
        st.phaseObserved[k] = arofdoubleM(periods.Length(), 45.0);
      }
      mt.Stations.Append(st);
    }
  }
  // The responses of the form's layers become the observed values of these methods.
  void ObserveMethods(const LayeredMethods& flags) {
    LayeredInversion& inv = m.inversion;
    ASSERT_TRUE(inv.CalcLayeredForward(flags, true) || !flags.TDEM);
    for (tem::StationData& st : tdem.Data.TEMProfile.TEMStations)
      st.ObservedValues[1] = st.CalculatedValues[1].Clone();
    for (obs& p : gm.GMPoints) {
      if (p.GravObs != NoValue) p.GravObs = p.GravCalc;
      if (p.MagObs != NoValue) p.MagObs = p.MagCalc;
    }
    for (tstation& st : mt.Stations) {
      st.rhoObserved[0] = st.rhoCalculated[0].Clone();
      st.phaseObserved[0] = st.phaseCalculated[0].Clone();
    }
  }
};

inline LayeredMethods Flags(bool rho, bool tdem, bool gravity, bool magnetic, bool mt) {
  LayeredMethods f;
  f.Resistivity = rho;
  f.TDEM = tdem;
  f.Gravity = gravity;
  f.Magnetic = magnetic;
  f.MT = mt;
  return f;
}

// The root mean square of the unweighted residuals of the data of one kind.
inline double KindRMS(const LayeredInversion& inv, int kind) {
  double s = 0;
  int n = 0;
  for (const LayerDatum& d : inv.LayerData)
    if (d.DataKind == kind && d.BaseWeight > 0) {
      s += (d.ObservedT - d.CalculatedT) * (d.ObservedT - d.CalculatedT);
      ++n;
    }
  return n ? std::sqrt(s / n) : 0.0;
}

}  // namespace qv::testing_support
