#pragma once

#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"
#include "engine/testing/forward_setup.h"

// The inversion task of the inversion benchmarks: dipole-dipole lines (n = 1 .. 6, spacing
// 2 m) over a 10 ohm-m block in a 100 ohm-m half-space, inverted from a homogeneous
// 100 ohm-m start with the main window's default settings ("Occam", smoothing 0.1
// decreasing by 1.1, robust data weights, L0 norm, resolution "x 2", limits 1 .. 10000
// ohm-m, no line search); default model grid (two cells per spacing, 20 layers) with one
// parameter per cell. The forward benchmark times the same lines over a half-space.
namespace qv::bench {

inline constexpr double kSpacing = 2.0;
inline constexpr int kIterations = 8;

inline fixtures::FlatLineSurvey BlockLineSurvey(int electrodes) {
  fixtures::FlatLineOptions options;
  options.electrodeCount = electrodes;
  options.spacing = kSpacing;
  options.maxLevel = 6;
  options.arrays = {fixtures::ArrayType::DipoleDipole};
  return fixtures::BuildFlatLineSurvey(options);
}

// A block under the middle of the line: a fifth of its length wide, from 0.5 to 2.5
// spacings deep.
inline ararofdoubleM BlockModel(const ResForwardInvers& calc) {
  ararofdoubleM m = fixtures::UniformModel(calc.gridX, calc.gridDepth, 100.0);
  const double x0 = calc.gridX[0], length = calc.gridX[calc.gridX.Length() - 1] - x0;
  for (int c = 0; c < m.Length(); ++c) {
    const double x = 0.5 * (calc.gridX[c] + calc.gridX[c + 1]) - x0;
    if (x < 0.4 * length || x > 0.6 * length) continue;
    for (int r = 0; r < m[c].Length(); ++r) {
      const double z = 0.5 * (calc.gridDepth[r] + calc.gridDepth[r + 1]);
      if (z > 0.5 * kSpacing && z < 2.5 * kSpacing) m[c][r] = 10.0;
    }
  }
  return m;
}

// Loads the line with the default settings, takes the block's forward as the observed
// data and puts the homogeneous start model back. False when the forward run fails.
inline bool PrepareBlockLine(ResForwardInvers& calc, const fixtures::FlatLineSurvey& line) {
  CalcSettings settings;
  settings.minres0 = 1.0;
  settings.maxres0 = 10000.0;
  fixtures::LoadFlatLine(calc, line, kSpacing, 100.0, settings);
  fixtures::WindowInversionDefaults(calc, kIterations);
  calc.model = BlockModel(calc);
  if (!calc.CalcForward(true)) return false;
  for (source& s : calc.data)
    for (int j = 0; j < ReceiverCount(s); ++j) {
      s.appObs[j] = s.appCalc[j];
      s.resObs[j] = s.appObs[j] / s.receivers[j].geomFactor;
    }
  calc.model = fixtures::UniformModel(calc.gridX, calc.gridDepth, 100.0);
  return true;
}

}  // namespace qv::bench
