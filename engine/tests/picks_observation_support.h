#pragma once

#include "engine/joint/refraction_term.h"
#include "engine/refraction_solver.h"
#include "engine/res_forward_invers.h"
#include "engine/tests/inversion_run_support.h"

// Observed first arrivals of a two-layer ground for the seismic joint tests.
namespace qv::inversion_run_testing {

// Shots every shotStep electrodes along the 24-electrode line, receivers every
// receiverStep electrodes (not at the shot); their observed times are traced on the
// inversion grid through the truth, 0.5 m/ms above 1.5 m and 2 m/ms below. The cell map
// and the slowness are reset afterwards, as a run expects them.
inline void ObserveTwoLayerPicks(InversionRun& run, int shotStep, int receiverStep) {
  ResForwardInvers& calc = run.calc;
  for (int k = 0; k <= 23; k += shotStep) {
    SeismicShot s;
    s.x = k;
    for (int j = 0; j <= 23; j += receiverStep)
      if (j != k) s.receiverX.Append(j);
    s.receiverDepth = arofdoubleM(s.receiverX.Length(), 0.0);
    s.observed = arofdoubleM(s.receiverX.Length(), 1.0);
    calc.jointRows.SRTSources.Append(s);
  }
  calc.cellMap.cellParameter = MakeMatrix<arofintM>(calc.model[0].Length(), calc.model.Length());
  calc.cellMap.parameterCells = arPoints();
  calc.cellMap.usedParameters = arofintM();
  calc.seismicSlowness = run.Uniform(0.0);
  for (int c = 0; c < calc.model.Length(); ++c)
    for (int r = 0; r < calc.model[c].Length(); ++r)
      calc.seismicSlowness[c][r] = calc.gridDepth[r] < 1.5 ? 2.0 : 0.5;
  calc.SetupRefractionJoint();
  calc.RunRefractionForward(true);
  const refr::Asource& traced = calc.SeismicTerm()->Solver()->RefrSources;
  for (int i = 0; i < traced.Length(); ++i)
    for (int j = 0; j < traced[i].receivers.Length(); ++j)
      calc.jointRows.SRTSources[i].observed[j] = traced[i].receivers[j].time;
  calc.SeismicTerm()->ReleaseSolver();
  calc.seismicSlowness = ararofdoubleM();
  calc.cellMap = CellParameterMap();
}

}  // namespace qv::inversion_run_testing
