#pragma once

#include <ostream>

#include "engines64/engine_state.h"
#include "engines64/solve_state.h"

// The iteration driver of the resistivity engine: the set-up of parameters, mesh,
// regularisation and the start model's forward solution, then Gauss-Newton iterations
// until the RMS target, the iteration limit or a stop request ("stop.tmp"), with the
// progress lines of every phase and the model written to "resp.bin" after every
// iteration and at the end.
namespace qv::engine64 {

// The status text of a phase with the iteration number and the misfit the last pass
// reached: text, number, " misfit " and the figure in percent with 1 decimal ("misfit *"
// for NoValue). The figure is the data misfit the main program shows
// (RelativeDataMisfit), in both modes.
std::string StatusWithFigure(const std::string& text, int iteration, double figure);

// The model as it stands to "resp.bin" (ResultGrid prepared first); a file that cannot be
// written ends the run (std::runtime_error).
void WriteResult(EngineState& st);

// The driver's set-up (up to the first iteration).
void SetUpEngineInversion(EngineState& st, SolveState& ss, std::ostream& out);

}  // namespace qv::engine64
