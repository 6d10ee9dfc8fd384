#pragma once

#include <algorithm>
#include <cmath>

#include "engines64/engine_state.h"
#include "engines64/tests/forward_fixture.h"

// The inversion task of the driver tests and the misfit they judge it by.
namespace qv::testing {

// A conductive block (10 ohm m) in 100 ohm m under a line of 12 electrodes 2 m apart: its data come
// from the in-process forward, the start model is the uniform background.
struct BlockTask {
  FlatLineTask t{100.0, 12, 2};

  BlockTask() {
    for (int c = 8; c <= 13; ++c)
      for (int r = 2; r <= 5; ++r) t.calc.model[c][r] = 10.0;
    t.ForwardInProcess();
    for (source& s : t.calc.data)
      for (int j = 0; j < s.appObs.Length(); ++j) {
        s.appObs[j] = s.appCalc[j];
        s.resObs[j] = s.dvCalc[j];
      }
    for (arofdoubleM& column : t.calc.model) std::fill(column.begin(), column.end(), 100.0);
    InversionSettings& inv = t.state.inversion;
    inv.IterNumb = 5;
    inv.UseIterNumb = true;
    inv.useRms = false;
    inv.robustweights = false;
    inv.InversionStyle = 1;
    inv.DampingFac = 0.3;
    t.calc.facdec = 2.0;
    CalcSettings s = t.calc.Settings();
    s.Lengthstepoptimize1 = true;
    t.calc.ApplySettings(s);
  }
};

// RMS of the transformed data in percent: sqrt(mean (ln calculated - ln observed)^2) 100.
inline double DataRMS(const engine64::EngineState& st) {
  double sum = 0.0;
  int n = 0;
  for (const engine64::Source& s : st.SourceList)
    for (int j = 0; j < engine64::ReceiverCount(s); ++j) {
      const double d = std::log(s.CalcApparent[j] / s.ObsApparent[j]);
      sum += d * d;
      ++n;
    }
  return std::sqrt(sum / n) * 100.0;
}

}  // namespace qv::testing
