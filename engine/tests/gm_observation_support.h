#pragma once

#include <memory>

#include "engine/joint/gm_term.h"
#include "engine/res_forward_invers.h"
#include "engine/tests/inversion_run_support.h"

// Observed gravity or magnetics of the line's block for the joint-partner tests.
namespace qv::inversion_run_testing {

// A vertical field of 50000 nT, inclination 60°, along the profile's north.
inline arofdoubleM MagneticField() {
  arofdoubleM s(15, NoValue);
  s[kGMInclination] = 60.0;
  s[kGMDeclination] = 0.0;
  s[kGMIncidentField] = 50000.0;
  s[kGMProfileAzimuth] = 0.0;
  s[kGMAddsIncidentField] = 0.0;
  return s;
}

// The truth: the resistive block of the line is also dense (1 g/cm³, kind 0) or
// susceptible (0.05 SI, kind 1), nothing else is. Points 0, spacing, … along the line,
// 0.5 m above the ground, whose observed values are the closed-form prism response of the
// truth on the model grid; the term goes into the calculation object's list.
inline void ObserveGMBlock(InversionRun& run, int kind, double spacing, int lastPoint) {
  ResForwardInvers& calc = run.calc;
  GMJointTerms truth;
  truth.GMKind = kind;
  truth.GMGridX = calc.gridX.Clone();
  truth.GMGridDepth = calc.gridDepth.Clone();
  truth.GMGridTopo = calc.gridTopo.Clone();
  truth.GMFieldSettings = kind == 1 ? MagneticField() : arofdoubleM(15, NoValue);
  for (int i = 0; i <= lastPoint; ++i) {
    GMPoint p;
    p.x = spacing * i;
    p.gravityHeight = p.magneticHeight = 0.5;
    (kind == 0 ? p.gravityObserved : p.magneticObserved) = 0.0;
    truth.GMPoints.Append(p);
  }
  BuildGMSensitivity(truth);
  truth.GMModel = run.Uniform(0.0);
  AddBlock(truth.GMModel, kind == 0 ? 1.0 : 0.05);
  CalcGMForward(truth);

  auto term = std::make_unique<GMTerm>();
  GMJointTerms& t = term->terms;
  t.GMFieldSettings = truth.GMFieldSettings.Clone();
  t.GMPoints = truth.GMPoints;
  for (GMPoint& p : t.GMPoints) {
    if (kind == 0) p.gravityObserved = p.gravityCalculated;
    if (kind == 1) p.magneticObserved = p.magneticCalculated;
    p.gravityCalculated = p.magneticCalculated = NoValue;
  }
  run.host.partnerCount = t.GMPoints.Length();
  calc.jointTerms.Put(std::move(term));
}

}  // namespace qv::inversion_run_testing
