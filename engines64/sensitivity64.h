#pragma once

#include <ostream>

#include "engines64/engine_state.h"
#include "engines64/field_system.h"

// The sensitivity matrix of the resistivity engine: the derivative of every transformed
// datum with respect to every transformed parameter, by the adjoint method over the
// wavenumbers of the 2.5D transform, or on even iterations with QuasiNewton by the
// Broyden update of the last matrix.
namespace qv::engine64 {

// Fills SensitivityMatrix [parameter][datum]. The full calculation prints "[[step]" per
// wavenumber and returns at once, unnormalised, when a stop is requested (StopFlag).
// ParamElements must be built (BuildParamElements).
void CalcSensitivities(EngineState& st, FieldSystem& fs, std::ostream& out);

// The contributions of one parameter's cells at the current wavenumber (the item of the
// parallel loop); `fast` takes the receiver loop apart when there is one weight row.
void SensitivityWorker(EngineState& st, FieldSystem& fs, int parameter, int wavenumber, bool fast);

// Transforms the accumulated dU/dsigma into the derivatives of the transformed data
// with respect to the transformed parameters.
void NormaliseSensitivities(EngineState& st);

// SensitivityMatrix += dm f^T with f = (Response - PrevResponse - J dm) / |dm|^2, dm =
// ModelStep. A zero step leaves the matrix as it is.
void QuasiNewtonUpdate(EngineState& st);

}  // namespace qv::engine64
