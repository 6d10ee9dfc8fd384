#pragma once

#include <set>

#include "engine/distance_tables.h"
#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"

// Loading a survey and a model grid into a calculation object the way the main window
// does before a forward run (tests and benchmarks).
namespace qv::fixtures {

// x nodes of the model grid: every (non-remote) electrode position, with
// cellsPerSpacing cells between neighbours, the way the automatic model grid lays them.
inline arofdoubleM ElectrodeGridX(const elecarray& electrodes, int cellsPerSpacing) {
  std::set<double> xs;
  for (const elecrec& e : electrodes)
    if (!IsRemote(e)) xs.insert(e.x);
  arofdoubleM out;
  double previous = 0.0;
  bool first = true;
  for (double x : xs) {
    if (!first)
      for (int i = 1; i < cellsPerSpacing; ++i)
        out.Append(previous + (x - previous) * i / cellsPerSpacing);
    out.Append(x);
    previous = x;
    first = false;
  }
  return out;
}

// Depth lines 0, t, t + t g, ...: `rows` layers growing by g.
inline arofdoubleM LayerDepths(double first, double growth, int rows) {
  arofdoubleM out{0.0};
  double depth = 0.0, step = first;
  for (int i = 0; i < rows; ++i, step *= growth) out.Append(depth += step);
  return out;
}

// A model grid of uniform resistivity over gridX x gridDepth.
inline ararofdoubleM UniformModel(const arofdoubleM& gridX, const arofdoubleM& gridDepth,
                                  double value) {
  ararofdoubleM model = MakeMatrix<arofdoubleM>(gridX.Length() - 1, gridDepth.Length() - 1);
  for (arofdoubleM& column : model) std::fill(column.begin(), column.end(), value);
  return model;
}

// Hands the survey, its distance tables and the grid to the calculation object.
inline void LoadSurvey(ResForwardInvers& calc, Asource data, const elecarray& electrodes,
                       const arofintM& sourceElectrodes, const arofdoubleM& gridX,
                       const arofdoubleM& gridDepth, CalcSettings settings = {}) {
  const DistanceTables tables = BuildDistanceTables(data, electrodes, 0.0);
  settings.StrikeOffsets = tables.StrikeOffsets;
  settings.DistanceTable = tables.DistanceTable;
  settings.DistanceOffsets = tables.DistanceOffsets;
  settings.OffLineElectrodes = tables.OffLineElectrodes;
  calc.ApplySettings(settings);
  calc.data = data;
  calc.electrodes = electrodes;
  calc.sourceElectrodes = sourceElectrodes;
  calc.gridX = gridX;
  calc.gridDepth = gridDepth;
  calc.gridTopo = arofdoubleM(gridX.Length());
  calc.geometryChanged = true;
}

// The default model grid of a flat line with electrode spacing a: two cells per
// spacing, 20 layers from a / 4 growing by 1.1 (about 14 spacings deep).
inline void LoadFlatLine(ResForwardInvers& calc, const FlatLineSurvey& survey, double spacing,
                         double resistivity, CalcSettings settings = {}) {
  const arofdoubleM gridX = ElectrodeGridX(survey.electrodes, 2);
  const arofdoubleM gridDepth = LayerDepths(spacing / 4.0, 1.1, 20);
  LoadSurvey(calc, survey.data, survey.electrodes, survey.sourceElectrodes, gridX, gridDepth,
             settings);
  calc.model = UniformModel(gridX, gridDepth, resistivity);
}

// The main window's default inversion settings: "Occam", smoothing 0.1 decreasing by 1.1,
// robust data weights, resolution "x 2", limits 1 .. 10000 ohm-m, no line search, a fixed
// number of iterations.
inline void WindowInversionDefaults(ResForwardInvers& calc, int iterations) {
  calc.groupsGiven = false;
  calc.inversionStyle = StyleOccam;
  calc.damping = 0.1;
  calc.eps = 0.01;
  calc.flatnessRatio = 0.5;
  calc.robustWeights = true;
  calc.minValue = 1.0;
  calc.maxValue = 10000.0;
  calc.facdec = 1.1;
  calc.lineSearch = false;
  calc.modelNorm = 2;
  calc.iterCount = iterations;
  calc.useIterCount = true;
}

}  // namespace qv::fixtures
