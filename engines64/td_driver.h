#pragma once

#include <string>

#include "engines64/td_state.h"

// Small services of the time-domain driver that its phases share: the stop request and
// the RMS figure of the status lines.
namespace qv::engine64::td {

// StopFlag := "stop.tmp" exists in the engine folder (the file is left in place).
bool StopCheckTD(StateTD& st);

// "[[status]" and the text on st.Out, when there is one.
void StatusTD(const StateTD& st, const std::string& text);

// The set-up of a run before its first iteration: inversion grid, mesh, kind blocks,
// cell-group means, limits, filter, model vector, the forward solution of the start
// model and the data transform. Returns true when there is something to invert.
bool PrepareRunTD(StateTD& st);

// The smoothing factor of the next iteration without the scan: factor / decrease, but
// never below 1e-7.
double NextSmoothingFactorTD(double factor, double decrease);

// DataOffsets and DataScales of every data row.
void SetDataTransformTD(StateTD& st);
// DataWeights of every data row from the receivers' weights and active flags.
void SetDataWeightsTD(StateTD& st);

}  // namespace qv::engine64::td
