#pragma once

#include <ostream>

#include "engines64/field_system.h"
#include "numeric/arrays.h"

// What the iteration driver of the resistivity engine shares with its solving phases
// (system solution, smoothing-factor optimisation, step-length search, model update and
// the iterative solvers) beside the engine state: the driver's locals of one run, the
// vectors of the system and of the NLPCG solver, and where the phases write progress.
namespace qv::engine64 {

struct SolveState {
  // ---- The driver's locals ----
  // The data misfit (RelativeDataMisfit) of the model the iteration starts from: shown
  // in the status lines; the run without an iteration limit ends when it stalls.
  double PreviousRMS = NoValue;
  double IterationRMS = 0.0;  // misfit of the last solving phase
  double LambdaLow = 0.0;
  double LambdaHigh = 0.0;
  double LambdaLog = 0.0;  // ln of the chosen smoothing factor (the factor itself in modes 1-3)
  arofsingleM SolveStartModel;  // ModelVector before the solving phase
  arofsingleM SolveStartStep;   // ModelStep (zeros) before the solving phase
  double LastLambda = 0.0;      // the last smoothing factor a solve used
  double StepBaseRMS = 0.0;     // the misfit of the full step
  // The calculated data of IterationStartGrid (per source its CalcPotential and
  // CalcApparent), kept with it: a solve that ends without a forward run of its own
  // puts them back with the grid.
  ararofdoubleM SolveStartPotential;
  ararofdoubleM SolveStartApparent;

  // ---- The system ----
  arofsingleM DataGradient;     // scaled, weighted sensitivity row times the residual
  arofsingleM WeightsSingle;    // CurrentWeights in single precision
  arofsingleM SystemRightSide;  // right side handed to the solver
  double TrialSmoothingFactor = 0.0;
  arofdoubleM Residual;  // (transformed observed - transformed calculated) x weight
  arofsingleM ResidualSingle;

  // ---- NLPCG ----
  arofdoubleM NLDataGradient;  // J^T Residual
  arofsingleM Gradient, PrecGradient, Direction;
  arofsingleM PrevGradient, PrevPrecGradient, PrevDirection;
  int RestartIteration = 1;
  double LineSearchStep = NoValue;  // the step of the previous NLPCG line search

  // ---- Where the phases reach out ----
  FieldSystem* Fields = nullptr;  // the forward's field system (sensitivities, products)
  std::ostream* Out = nullptr;    // progress lines
};

}  // namespace qv::engine64
