#pragma once

#include <functional>
#include <stdexcept>

#include "engines64/engine_state.h"

// The engine's forward solution: for every wavenumber one assembly and factorisation,
// one solve per distinct current electrode (on the worker pool when that pays), the
// wavenumber-weighted receiver potentials summed per source record, and at the end the
// back transform to potential differences and apparent values.
namespace qv::engine64 {

// 2/pi of the inverse wavenumber transform.
inline constexpr double kInverseTransform = 0.6366197723675814;

// A forward solution that cannot give a result: a singular system, a background
// conductivity that is not positive, a value that is not a number. The run ends with
// its message.
class ForwardError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Every record's CalcPotential and CalcApparent for the current ParamGrid. With
// rebuild set the mesh is built first (BuildPaddedGrid, BuildNodesAndElements).
// Throws ForwardError.
void ForwardSolveParallel(EngineState& st, bool rebuild);

// Factorises SystemBand into FactorBand (with singularity removal after keeping its
// filled diagonals, PrepareSecondaryDiagonals); throws ForwardError naming the wavenumber and
// the place when a pivot is zero or not a number.
void FactorizeSystem(EngineState& st, int wave);

// One item of the pool: index is the loop index, slot the worker slot that runs it
// (0 .. ThreadCount - 1). What it does is ForwardTaskKind's (forward_state.h).
void ForwardSolveWorker(EngineState& st, int index, int slot);

// Sets every record's FirstDatum and zeroes its potential sums.
void ResetPotentialSums(EngineState& st);

// CalcApparent of a receiver from its CalcPotential U: |K U|, or in IP mode the
// apparent chargeability (U - U0) / U x 100 (%) with U0 the IP-free UnpolarisedPotential;
// 0 where U is 0.
void ApparentValue(EngineState& st, int record, int receiver);

// In IP mode: every record's UnpolarisedPotential, the response of the resistivity grid
// (IPResistivity) without chargeability on the engine's own mesh. An apparent
// chargeability compares two potentials, so both must come from one mesh: the task's
// CalcPotentialDC comes from the main program's mesh, whose discretisation differs from
// this one's by a few percent, as much as the chargeability effect itself. Needs the
// mesh; ParamGrid is left as it was.
void SolveUnpolarisedPotentials(EngineState& st);

// In IP mode: chargeabilities of the parameter grid above 99 % become 99 % (100 % would
// leave a cell without conductivity and the system singular).
void LimitStartChargeability(EngineState& st);

// Runs body(index, slot) for index = 0 .. count - 1 on the engine's pool (ThreadCount
// workers; in order on the calling thread with one).
void ParallelFor(EngineState& st, int count, const std::function<void(int, int)>& body);

}  // namespace qv::engine64
