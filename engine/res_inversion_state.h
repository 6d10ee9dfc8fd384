#pragma once

#include <cstdint>
#include <string>

#include "engine/bicgstab.h"
#include "engine/cell_parameters.h"
#include "engine/coupling_operator.h"
#include "engine/coupling_terms.h"
#include "engine/data_weights.h"
#include "engine/param_transforms.h"
#include "engine/sensitivity_record.h"
#include "engine/stop_rules.h"
#include "numeric/arrays.h"
#include "numeric/fvector.h"

namespace qv {

// The inversion settings the window hands over, and the state that outlives a run.
struct ResInversionSettings {
  // Inversion settings.
  double targetRMS = 0.0;
  bool useTargetRMS = false;
  double rmsReduction = 0.0;
  bool useRmsReduction = false;
  std::int32_t iterCount = 0;
  bool useIterCount = false;
  double minValue = 0.0;
  double maxValue = 0.0;
  double damping = 0.0;
  double flatnessRatio = 0.0;
  std::int32_t inversionStyle = 0;
  bool robustWeights = false;
  double eps = 0.01;
  double alpha = 0.0;
  double epsOther = 0.0;
  std::int32_t startModelApriori = 0;
  std::int32_t setupChoice = 0;
  std::int32_t reducedTopRows = 0;

  // Further settings.
  std::int32_t modelNorm = 2;  // 0 L1, 1 L2, 2 L0
  double facdec = 1.1;         // decrease of the smoothing factor per iteration
  double workingSmoothing = 0.0;
  double appliedSmoothing = 0.0;
  // The automatic start of the smoothing factor ("Program setup") is searched in the
  // first iteration of a run without the line search; set while that search runs.
  bool searchStartFactor = false;
  bool startFactorSearch = false;
  // The relative misfit (RelativeRMS) of the run's current model, the figure of its
  // status texts.
  double shownMisfit = 0.0;
  bool completeJacobian = true;
  bool lineSearch = false;
  bool groupsGiven = true;
  std::int32_t staticShiftMode = 0;  // 0 none, 1 by P pair, 2 by C pair
  double staticShiftBound = 3.0;     // largest ln static shift
  double sensCutPercent = 10.0;
  sensrecord sensRecord;  // sensitivity displays and cut (sensitivity_section.h)
  // Velocities at the bottom and the top of the seismic partner's start gradient.
  double partnerBottomVelocity = 2.0;
  double partnerTopVelocity = 0.2;

  // Lower (re) and upper (im) bound of the joint partner's parameter, NoValue unset.
  complex PartnerRange{NoValue, NoValue};

  // Inversion state that outlives a run (set by the inversion driver).
  bool WholeModel = false;  // "Whole model inv": the extension cells are inverted too
  // Side extension columns that WidenModelToExtension took into the model grid.
  std::int32_t AbsorbedSideColumns = 0;
  // The cross-gradient coupling takes part (its partner: jointTerms.Partner()).
  bool crossGradientJoint = false;
};

// Inversion parameters: the Qt-free state the driver and its steps share.
struct ResInversionParameters {
  // Transforms between physical values and model variables, set per run.
  ParameterTransforms transforms;
  // c of the IP pseudo-log scale: NoValue a linear scale; not above 0 asks the run for
  // the automatic scale.
  double ipPseudoLogCoefficient = 0.0;
  // Cells to parameters and back.
  CellParameterMap cellMap;
  // P: the length of the model vector (cell groups, partner, static shifts, MT shifts).
  std::int32_t parameterCount = 0;
  // Parameters of the main method before the partner's are appended.
  std::int32_t MainParameterCount = 0;
  // First static-shift column s0 and first MT static-shift column.
  std::int32_t firstStaticShift = 0;
  std::int32_t firstMTStaticShift = 0;
  arofintM staticShiftGroup;  // per main datum its static-shift group, -1 none
  arofdoubleM staticShifts;   // per group its shift (ln units)
  // Model vectors: the current one, the reference m0, the one the run started from,
  // and a given a-priori model (replaces m0 in start-model mode when not empty).
  arofdoubleM modelVector;
  arofdoubleM referenceModel;
  arofdoubleM startModel;
  arofdoubleM aprioriModel;
  // Focused inversion: a loaded focusing model [column][row] and the reference values.
  ararofdoubleM focusingModelGrid;
  arofdoubleM focusingReference;
  arofboolM SelectedGroups;  // per group: its reference value is kept ("Selected reference")
  // Seismic velocities relative to the lateral background ("Background V off").
  bool BackgroundVelocityOff = false;
  std::int32_t IterationNumber = 0;  // 0 before the first iteration, 1 during it
  bool tdemJoint = false;            // TDEM data join the inversion

  // Cross-gradient partner: its grid [column][row] (slowness or ln slowness, property,
  // or the IP model variable), the lateral background, the slowness grid handed to the
  // refraction solver, and its observed and calculated data.
  ararofdoubleM partnerGrid;
  ararofdoubleM partnerBackground;
  ararofdoubleM seismicSlowness;
  arofdoubleM partnerObserved;
  arofdoubleM partnerCalculated;

  // Data norms: per main datum its kind (0 log, 1 pseudo-log) and pseudo-log scale.
  arofintM normKinds;
  arofdoubleM normScales;
  // Pseudo-log scale of signed resistances, decided on the first iteration of a run.
  double SignedResistanceScale = 0.0;
  // The user's pseudo-log coefficient of signed resistances (0 or NoValue: automatic).
  double resistancePseudoLogFactor = 0.0;
  // -1 measures every signed resistance on the pseudo-log scale.
  std::int32_t dataNormSelector = 0;

  // Data weights of the joint system: the base weights as built, the initial copy kept
  // for the run, the current weights of the iteration; the kind and the damping factor
  // (1 or 0.01) of each row; what the joint methods tell about their rows.
  arofdoubleM baseWeights;
  arofdoubleM initialWeights;
  arofdoubleM currentWeights;
  // Main data of the run left out because an observed value or the weight is not a
  // finite number (set with the weights; the end of the run reports it).
  std::int32_t nonFiniteDataLeftOut = 0;
  // Why the run ended, when that is worth telling (the end of the run shows it).
  std::string stopNote;
  StallWatch stall;
  arofintM DatumKind;
  TSSEVectorRef DataFactors;
  JointDataRows jointRows;
};

// The Gauss-Newton system of a run.
struct ResGaussNewtonSystem {
  // One single-precision vector per parameter (P), dataRowCount long: the derivative of
  // every transformed datum with respect to the parameter's model variable; scaled and
  // weighted in place by ScaleJacobianColumns.
  arTSSEVector JacobianColumns;
  // Per cell-group parameter its mesh elements, ascending.
  DynArray<arofintM> ParamElements;
  // Per electrode, for the wavenumber being processed: the nodal potentials of a unit
  // point source at it (empty for electrodes no datum uses), and the field of a unit
  // current at each current electrode as the forward run computes it (the same vectors
  // in the total scheme, primary plus secondary in the secondary scheme).
  ararofdoubleM ElectrodePotentials;
  ararofdoubleM SourcePotentials;
  // First rows of the TDEM and MT blocks (set by their set-ups).
  std::int32_t TEMRowOffset = 0;
  std::int32_t MTRowOffset = 0;
  // Residual (observed - calculated) per data row; the weights the driver uses in the
  // current iteration; the single-precision weighted residual, weights, gradient and
  // right-hand side of the solve.
  arofdoubleM residuals;
  arofdoubleM weightsInUse;
  TSSEVectorRef weightedResidual;
  TSSEVectorRef weightVector;
  TSSEVectorRef gradient;
  TSSEVectorRef rightHandSide;
  // Column norms, fixed on the first iteration with ParamScale.
  arofdoubleM columnNorms;
  // The starting smoothing estimate of the line search, kept between runs.
  double InitialSmoothing = 0.0;
  // Goal function of the last CalcObjective: data part, model term times lambda, total.
  double dataMisfit = 0.0;
  double regularisationPart = 0.0;
  double objectiveTotal = 0.0;
  // The goal-function terms go to the progress plot (set by the driver).
  bool ShowProgressPlot = false;
  // Coupling terms (the image coupling uses crossGradientOperator).
  CouplingOperator crossGradientOperator;
  CouplingOperator layeredOperator;
  // The parameters right of and below each parameter's cells (built once per run), and
  // the gradients C^T c of the two coupling terms in the current iteration.
  DynArray<confrec> CouplingNeighbours;
  arofdoubleM crossGradientTermGradient;
  arofdoubleM layeredTermGradient;
  // Work vectors of the normal-equation product (one data-length accumulator per block
  // of columns) and of the solver.
  arTSSEVector ThreadVectors;
  BiCGStabWork solverWork;
};

}  // namespace qv
