#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"
#include "engine/testing/forward_setup.h"
#include "engines64/calc_file_reader.h"
#include "engines64/engine_state.h"
#include "mainwindow/engine_task.h"
#include "state/main_state.h"

// A flat line of surface electrodes over a uniform half-space, forwarded in process and
// handed to the engine through the task file exactly as the main window does it.
namespace qv::testing {

struct FlatLineTask {
  MainState state;
  ResForwardInvers calc{1};
  fixtures::FlatLineSurvey survey;

  // electrodes 2 m apart; Wenner and dipole-dipole up to level 4.
  explicit FlatLineTask(double resistivity = 100.0, int electrodes = 24, int cellsPerSpacing = 2,
                        bool secondary = false)
      : FlatLineTask(LineOptions(resistivity, electrodes), cellsPerSpacing, secondary) {}

  // The line of `o` (its spacing 2 m).
  explicit FlatLineTask(const fixtures::FlatLineOptions& o, int cellsPerSpacing = 2,
                        bool secondary = false) {
    const double resistivity = o.resistivity;
    survey = fixtures::BuildFlatLineSurvey(o);
    calc.secondaryScheme = secondary;
    fixtures::LoadFlatLine(calc, survey, 2.0, resistivity);
    if (cellsPerSpacing != 2) {
      calc.gridX = fixtures::ElectrodeGridX(survey.electrodes, cellsPerSpacing);
      calc.gridTopo = arofdoubleM(calc.gridX.Length());
      calc.model = fixtures::UniformModel(calc.gridX, calc.gridDepth, resistivity);
    }
    const int rows = calc.gridDepth.Length() - 1, columns = calc.gridX.Length() - 1;
    calc.cellMap.cellParameter = MakeMatrix<arofintM>(rows, columns);
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) calc.cellMap.cellParameter[r][c] = r * columns + c;
    calc.cellFixed = MakeMatrix<arofboolM>(columns, rows);
    calc.cellBounds = MakeMatrix<arofcomplexM>(columns, rows);
    state.inversion.SecondaryPotential = secondary;
  }

  static fixtures::FlatLineOptions LineOptions(double resistivity, int electrodes) {
    fixtures::FlatLineOptions o;
    o.electrodeCount = electrodes;
    o.spacing = 2.0;
    o.maxLevel = 4;
    o.arrays = {fixtures::ArrayType::Wenner, fixtures::ArrayType::DipoleDipole};
    o.resistivity = resistivity;
    return o;
  }

  // Runs the in-process forward (which also places the electrodes on its mesh).
  void ForwardInProcess() {
    if (!calc.CalcForward(true)) throw std::runtime_error("in-process forward failed");
  }

  // The engine state as the engine reads it from the task file.
  engine64::EngineState EngineTask(int threads = 1) {
    std::string error;
    const std::optional<std::string> bytes = EncodeEngineTask(state, calc, &error);
    if (!bytes) throw std::runtime_error(error);
    engine64::EngineState st;
    engine64::SetEngineDefaults(st);
    engine64::ReadCalcTask(st, *bytes);
    st.ThreadCount = threads;
    return st;
  }
};

// Largest |value / expected - 1| over every receiver's apparent value.
inline double WorstRelativeError(const engine64::EngineState& st, double expected) {
  double worst = 0.0;
  for (const engine64::Source& s : st.SourceList)
    for (int k = 0; k < engine64::ReceiverCount(s); ++k)
      worst = std::max(worst, std::abs(s.CalcApparent[k] / expected - 1.0));
  return worst;
}

inline double WorstRelativeError(const Asource& data, double expected) {
  double worst = 0.0;
  for (const source& s : data)
    for (int k = 0; k < ReceiverCount(s); ++k)
      worst = std::max(worst, std::abs(s.appCalc[k] / expected - 1.0));
  return worst;
}

}  // namespace qv::testing
