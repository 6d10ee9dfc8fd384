#pragma once

#include "engine/survey_records.h"

// Dragging a point of a data graph changes the reading it shows; the other member of
// the receiver's value pair follows.

namespace qv {

// The graph shows the apparent value (dataType 0) or the resistance (dataType 1) of
// receiver `receiver` of `record`; `value` is the new value under the mouse. In
// resistivity mode (paramMode 0) the pair is (R, rho_a) with rho_a = K R; in
// polarizability mode the working pair is (R_eta, eta) with R_eta = R / (1 - eta/100)
// and R the receiver's uncorrected resistance. False, and nothing changed, where the
// other member has no value: K = 0, eta = 100, R_eta = 0, R missing, or no such slot.
bool DragReceiverValue(source& record, int receiver, int dataType, int paramMode, double value);

}  // namespace qv
