#pragma once

#include <array>
#include <cstdint>

#include "numeric/arrays.h"
#include "numeric/fvector.h"
#include "tdip/param_transform.h"
#include "tdip/td_records.h"

// The data members of the time-domain calculation object, grouped by concern. The
// object (ResForwardInversTD) is all of them; the values after the = are its defaults
// at construction. Grids are indexed [column][row] of the cell mesh.
namespace qv {

// Cole-Cole parameter kinds, the index of every per-kind array.
enum ColeColeKind : int {
  KindResistivity = 0,
  KindChargeability = 1,
  KindTau = 2,
  KindExponent = 3
};

// The data set and its electrodes.
struct TDSurveyState {
  std::int32_t DataCount = 0;      // inverted data values (length of the residual vector)
  std::int32_t ReceiverCount = 0;  // receivers of the data set
  arofintM SourceElectrodes;       // electrodes used as current electrodes
  td::Asource Data;                // one record per current-electrode pair
  td::elecarray TDElectrodes;
  arofdoubleM Times;  // channel times, s (frequency-domain data: channel frequencies, Hz)
};

// The finite-element mesh taken over from the resistivity engine.
struct TDMeshState {
  arofdoubleM NodeX;        // x of the node columns
  arofdoubleM NodeZ;        // z of the node rows
  arofdoubleM NodeSurface;  // surface value per node column (compared with WaterSurface)
  std::int32_t NodeCount = 0;
  std::int32_t CellCount = 0;
  double CentreX = 0.0;  // reference point of the boundary distances
  double CentreZ = 0.0;
  arofdoubleM ColumnBounds;  // cell boundaries of the whole model (n + 1 for n cells)
  arofdoubleM RowBounds;
  td::artr Elements;
  td::arnode Nodes;
  // Taken over by the preparation for the engine's task.
  arofdoubleM BoundsSurface;  // surface z at every column boundary of the padded model
  bool HasSres = false;       // the data set carries "sres" values
  double BFactor = 1.0;       // source potential = V(A) - BFactor x V(B)
  // Never set by this program; written to the engine's task as they are.
  double ReservedReal = 0.0;
  ararofboolM ReservedFlags;
  ararofdoubleM ReservedFilter;
};

// The four Cole-Cole model grids, their parameter groups and the water rows.
struct TDModelState {
  ararofdoubleM ResGrid;     // rho0, ohm m
  ararofdoubleM ChargeGrid;  // m, a fraction (shown and edited in percent)
  ararofdoubleM TauGrid;     // tau, s
  ararofdoubleM ExpGrid;     // c
  // Bounds of the water cells, per column a pair per cell; (0, 0) elsewhere.
  DynArray<td::amrec> ResCellBounds;
  DynArray<td::amrec> ChargeCellBounds;
  double WaterLevel = NoValue;  // NoValue: no water layer
  double WaterSurface = 0.0;
  double WaterResistivity = 0.0;
  std::int32_t WaterSublayers = 0;  // water rows above the model
  std::int32_t CellsPerParam = 0;   // block length of one parameter in the model vector
  ararofintM CellParam;             // model-parameter index of each cell
  arPoints ParamCells;              // per group its cells as (column, row)
  arofintM ParamGroup;              // per model parameter its group in ParamCells
  td::arfilt FlatnessFilter;
};

// The frequency-domain forward and its transform to the time domain.
struct TDForwardState {
  double Wavenumber = 0.0;  // of the current 2.5D solution
  std::int32_t WavenumberCount = 0;
  arofdoubleM Wavenumbers;
  ararofdoubleM WavenumberWeights;
  double Omega = 0.0;  // current angular frequency, rad/s
  arofdoubleM Omegas;
  ararofdoubleM TimeFilter;
  bool Sequential = false;  // the forward source loop stays on the calling thread
  std::int32_t ProgressTotal = 0;
  std::int32_t FrequencyPass = 0;  // index of the current pass of the forward
  // The rectangular mesh: node columns and nodes per column (nodes numbered column by
  // column).
  std::int32_t TDNodeColumns = 0;
  std::int32_t TDNodeRows = 0;
  // The complex system in band form (half bandwidth TDNodeRows + 1, numeric/complex_band.h);
  // after the factorisation the same storage holds the factor.
  ararofcomplexM TDBandMatrix;
  arofcomplexM TDRightHandSide;  // right-hand side and solution on the calling thread
};

// The inversion's settings, as the window and the preparation set them.
struct TDInversionSettings {
  // Which kinds are inverted: resistivity, chargeability, time constant, exponent.
  std::array<bool, kColeColeKinds> InvertParam{false, true, true, false};
  std::array<double, kColeColeKinds> ParamSmoothWeights{1.0, 1.0, 1.0, 1.0};
  // (lower, upper) per kind; chargeability in percent. A negative value v means |v|
  // percent of the start value on either side.
  std::array<td::boundpair, kColeColeKinds> ParamLimits{
      td::boundpair{0.1, 10000.0}, td::boundpair{0.0, 30.0}, td::boundpair{0.0001, 20.0},
      td::boundpair{0.05, 0.95}};
  // Homogeneous start value per kind; NoValue = take the grid from the main window.
  std::array<double, kColeColeKinds> StartValues{NoValue, 0.01, 1.0, 0.9};
  double DataLogCoeff = NoValue;  // NoValue: automatic; -1: linear
  // 0 "V(t)/I signals", 1 "V(t)/DC chargeability", 2 "Differential polarizability",
  // 3 "V(t)/V(0) for tau/C".
  std::int32_t DataKind = 1;
  bool InvertResistivity = false;
  bool InvertIP = true;
  double PulseTime = 0.0;        // length of pulse and pause, s
  double FilterFreqLow = 0.001;  // range of the frequency-to-time filter, rad/s
  double FilterFreqHigh = 1000.0;
  std::int32_t FilterFreqCount = 15;
  double TargetRMS = 0.01;
  bool StopAtTarget = false;
  std::int32_t MaxIterations = 5;
  bool UseMaxIterations = true;  // the iteration count of the settings is used
  double es = 0.0;               // smoothness factor of the inversion settings
  double FlatnessRatio = 1.0;
  // The homogeneous background of the reference field (from the start values).
  double BackgroundRes = 100.0;
  double BackgroundCharge = 0.0;
  double BackgroundTau = 1.0;
  double BackgroundExp = 0.9;
  double DampingFactor = 0.01;
  bool LengthStep = false;
  std::int32_t ModelNorm = 0;  // 0..4 (1, 4 robust weights; 2, 3 no reference term)
  bool RobustDataWeights = true;
  // m0: 0 median of each block, 1 the model at the start of the iteration, 2 the start model.
  std::int32_t ReferenceKind = 1;
  // "Calibrate IP": one common factor scales the chargeability grid.
  bool TDSingleCharge = false;
  // No pseudo-logarithm for chargeability, time constant and exponent.
  bool TDLinearParams = true;
};

// The inversion's working state.
struct TDInversionState {
  std::int32_t ParamCount = 0;  // length of the model vector
  arofdoubleM DataWeights0;
  arofdoubleM DataWeights;
  double SmoothingFactor = 0.0;
  double RMS = 0.0;  // the data misfit (FitMisfit) of the last completed iteration, percent
  double MisfitDC = 0.0;
  double MisfitChannel = 0.0;
  double MisfitIP = 0.0;
  double StartObjective = 0.0;
  bool UseReference = false;
  double DataTerm = 0.0;
  double DataMisfit = 0.0;
  double RegTerm = 0.0;
  double TotalTerm = 0.0;
  arofdoubleM DataLogCoeffs;
  arofdoubleM DataNorms;  // -1: linear
  bool StopRequest = false;
  bool Inverting = false;
  arofdoubleM RegGradient;
  arofdoubleM ModelVector;     // transformed parameters, one block per inverted kind
  arofdoubleM ReferenceModel;  // m0, transformed
  arofdoubleM WeightedResidual;
  arTSSEVector SolverVectors;
  TSSEVectorRef GradientVector, WeightVector, ResidualVector, DataWork, RightHandSide;
  arofdoubleM IterationStartModel;
  ararofintM CrossGradRows;
  arofdoubleM CrossGradVector;
  arofdoubleM CrossGradGradient;

  std::int32_t TDIteration = 0;
  double TDTrendFactor = 0.0;
  bool TDPlainModelWeights = false;
  arofdoubleM TDModelWeights;
  ararofdoubleM TDDirectionWeights;  // one array per direction class 1..8
  arofdoubleM TDRefModelSaved;
  std::int32_t TDMaskIndex =
      0;  // the first inverted kind (chargeability of a calibration left out)
  arofdoubleM TDDiffFactors;
};

// The tables of the sensitivity calculation, built in the first iteration of a run.
struct TDSensitivityState {
  // Per electrode the field of a unit source at it (current pass and wavenumber).
  DynArray<arofcomplexM> TDElectrodeFields;
  // Per model parameter (group) the derivative of every receiver's complex potential
  // with respect to the conductivity of its cells, summed over the pass's wavenumbers.
  DynArray<arofcomplexM> TDPotentialSens;
  // Per group its mesh cells, in element order.
  ararofintM TDParamElements;
  // Per current electrode the records it drives; empty for the per-record scheme.
  ararofintM TDSourceRecords;
};

// The model-vector layout, the transforms and the bounds of the current inversion.
struct TDParameterState {
  // "Lim based inv", copied when an inversion starts: bounded transforms and row weights.
  bool TDLimitBased = false;
  std::array<ParamTransform, kColeColeKinds> ParamTransforms;
  std::array<std::int32_t, kColeColeKinds> ParamOffsets{0, 0, 0, 0};
  // With TDSingleCharge: the transformed chargeability of every group.
  arofdoubleM TDChargeValues;
  // Physical (lower, upper) of every model-vector entry.
  td::amrec TDParamBounds;
};

// The inputs and outputs of the pool's row products (task kinds 5 and 6).
struct TDRowProductState {
  // Per model parameter its weighted sensitivity row over all inverted values.
  arTSSEVector TDRowVectors;
  // Per worker its partial sum of kind 5 (indexed by the worker's ThreadIndex).
  arTSSEVector TDPartialVectors;
  // The input of kind 5 and the output of kind 6, one entry per parameter.
  TSSEVectorRef TDProductVector;
  // The step scale per parameter; applied only with TDLimitBased.
  arofdoubleM TDRowWeights;
};

}  // namespace qv
