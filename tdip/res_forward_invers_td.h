#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/calc_host.h"
#include "engine/survey_records.h"
#include "engine/worker_pool.h"
#include "numeric/arrays.h"
#include "numeric/complex.h"
#include "tdip/td_coupling.h"
#include "tdip/td_engine_settings.h"
#include "tdip/td_state.h"
#include "tdip/td_window_settings.h"

// The calculation object of the full-waveform induced-polarisation method: one data set
// of decays (or spectra), the mesh taken over from the resistivity engine, four grids of
// Cole-Cole parameters, the inversion's settings and working arrays, and a worker pool.
//
// The full-waveform window owns one and keeps it for the program's lifetime. Before
// every calculation the preparation copies mesh, settings, electrodes and data into it
// (the window's settings through ApplyWindowSettings); the forward solution and the
// inversion then run on it on the main thread, and only their parallel parts go to the
// pool, whose workers read the object and write only their own slots.
namespace qv {

// The task kinds a worker of the time-domain pool executes. Other numbers do nothing.
enum TDTaskKind : std::int32_t {
  TDTaskSolveSources = 0,     // one current electrode: its solution and receiver potentials
  TDTaskElectrodeFields = 2,  // one electrode: its unit-source field
  TDTaskSensitivities = 3,    // one model parameter: its sensitivities at a wavenumber
  TDTaskRowAccumulate = 5,    // partial[worker] += row p x product[p] (x row weight)
  TDTaskRowDot = 6,           // product[p] := row p . partial[0] (x row weight)
};

// The state of one worker, in its slot of TDThreads (slot 0 also serves the calling
// thread when the pool has no workers).
struct TDWorkerSlot {
  arofcomplexM NodeVector;  // right-hand side and solution of one source (kind 0)
  std::int32_t TaskKind = -1;
  std::int32_t WavenumberIndex = 0;  // for kinds 0 and 3
  std::int32_t ThreadIndex = 0;      // the slot; also the slot in TDPartialVectors
};

class ResForwardInversTD : public TDSurveyState,
                           public TDMeshState,
                           public TDModelState,
                           public TDForwardState,
                           public TDInversionSettings,
                           public TDInversionState,
                           public TDParameterState,
                           public TDRowProductState,
                           public TDSensitivityState {
 public:
  // Every event passes the object as its sender.
  using CalcEvent = std::function<void(ResForwardInversTD& sender)>;

  // threadCount: threads of the pool, clamped to 1..20; workers are started only above
  // 1, otherwise every parallel step runs on the calling thread.
  explicit ResForwardInversTD(int threadCount = WorkerPool::DefaultThreadCount());
  // Stops, wakes and joins the workers.
  ~ResForwardInversTD() = default;
  ResForwardInversTD(const ResForwardInversTD&) = delete;
  ResForwardInversTD& operator=(const ResForwardInversTD&) = delete;

  // The host of the calls into the program around (message processing while the pool
  // runs, status texts); nullptr restores the do-nothing host. Not owned.
  void SetHost(CalcHost* host);
  CalcHost& Host() const { return *host_; }

  // The main window's settings for the next calculation (copied).
  void ApplyWindowSettings(const TDWindowSettings& settings) { window_ = settings; }
  const TDWindowSettings& WindowSettings() const { return window_; }
  // The resistivity engine's and the inversion menus' settings for the next run (copied).
  void ApplyEngineSettings(const TDEngineSettings& settings) { engine_ = settings; }
  const TDEngineSettings& EngineSettings() const { return engine_; }

  // ---- Events ----
  // After each partial step of the inversion and of the forward.
  CalcEvent OnAfterCalcStep;
  // When an inversion or a forward calculation ends.
  CalcEvent OnAfterCalc;
  // After each completed iteration and once more at the end of the inversion.
  CalcEvent OnRefreshModel;
  // Each calls its event when one is bound, with this object as sender.
  void DoAfterCalcStep();
  void DoAfterCalc();
  void DoRefreshModel();

  // ---- Cole-Cole model (cole_cole.cpp) ----

  // rho* = rho0 (1 - m (1 - 1 / (1 + (i Omega tau)^c))) at the current Omega; rho0 when
  // m, tau or Omega is 0.
  complex ColeColeResistivity(double rho0, double m, double tau, double c) const;

  // The transforms of kind 0..3 between a physical value x and a model-vector entry p:
  // bounded for every kind with TDLimitBased, the logarithmic scale of
  // ColeColeLogParam otherwise (as the time-domain engine steps).
  bool BoundedScale(int kind) const;
  double ToModelParam(int kind, double x) const;
  double FromModelParam(int kind, double p) const;
  double ModelParamDerivative(int kind, double x) const;  // dx/dp at x

  // Fills the four bounded transforms from the bounds that apply to each kind: its
  // limits where they are absolute, and where a limit is relative (negative) the widest
  // bound it gives over the start values of the groups (the extremes of TDParamBounds).
  // An inverted kind whose range is empty (lower not below upper, or ln of a bound not
  // above 0) is refused with a message naming the parameter: false, and the run must
  // not go on. Kinds that are not inverted are set up where they can be and left
  // unusable otherwise.
  bool SetupParamTransforms();

  // ---- Model vector and grids (model_grids.cpp) ----

  // The layout of the model vector: one block per inverted kind in kind order, of
  // CellsPerParam entries (chargeability with TDSingleCharge: 1); sets ParamOffsets and
  // ParamCount.
  void LayoutModelVector();
  // TDParamBounds: the physical bounds of every model-vector entry.
  void BuildParamBounds();
  // ModelVector (and with TDSingleCharge TDChargeValues) from the grids.
  void ModelToVector();
  // Every cell value of an inverted kind becomes its group's mean (geometric for
  // resistivity and time constant, arithmetic for chargeability and exponent); with
  // ReferenceKind 2 the model vector is then built and becomes the reference.
  void AverageGroups();
  // A model vector whose entries of each block equal the block's robust mean. With the
  // window's reference model set to the previous or the start model (StartModelAsApriori
  // not 0) there is no median reference: the model at the start of the iteration is
  // returned instead, so that a trial objective is measured against the iteration's
  // reference and not against zeros.
  arofdoubleM MedianReference() const;
  // Replaces the four grids by grids over the whole padded mesh (ColumnBounds and
  // RowBounds); side columns repeat the edge columns, lower rows the last row. An empty
  // grid, or bounds that give no cells, are left alone.
  void ExtendToWholeModel();

  // ---- Water rows (water_layers.cpp) ----

  // Puts the window's WaterSublayers water rows on top of every grid (resistivity
  // WaterResistivity, chargeability 0, time constant and exponent 0.5); with setBounds
  // also the bounds of the water cells of every column that lies under water,
  // free within a factor of 3 around WaterResistivity with invertWater, else fixed.
  void AddWaterLayers(bool setBounds, bool invertWater);
  // A copy of grid without its first WaterSublayers rows.
  ararofdoubleM StripWaterRows(const ararofdoubleM& grid) const;

  // ---- Complex finite elements (td_assembly.cpp) ----

  // The full symmetric 4 x 4 matrix of a cell at the current Wavenumber, edge terms
  // included, without the conductivity (row-major).
  void ElementMatrixTD(const td::trrec& cell, double a[16]) const;
  // Adds the mixed-boundary term of the edge between corners ca and cb of the cell.
  void AddBoundaryTermTD(const td::trrec& cell, int ca, int cb, double a[16]) const;
  // TDBandMatrix += every cell's matrix times its Cole-Cole conductivity at Omega. A cell
  // whose corners do not fit the band, or that lies outside the model grids, is refused
  // with a message: false, and the matrix must not be used.
  bool AssembleSystemTD();
  // rhs := 0, then half of each node weight of the electrode at its node.
  void ElectrodeRightHandSide(int electrode, arofcomplexM& rhs) const;
  void ElectrodeRightHandSide(int electrode) { ElectrodeRightHandSide(electrode, TDRightHandSide); }
  // The weight of wavenumber index in weight set `set` (set 0 without per-pair sets).
  double WavenumberWeightSet(int set, int index) const;
  void ClearRunFields();
  void ClearSourceSlots();
  void ClearBandMatrix();
  // The amplitude (first) and phase (second) channels of frequency i of Omegas; -1 none.
  std::pair<int, int> FindFrequencyChannels(int i) const;
  // The data are frequency-domain data (the first channel is an amplitude or a phase).
  bool FrequencyDomainData() const;

  // ---- Frequency-domain forward (td_forward.cpp) ----

  // Node matrix and right-hand side, the data numbering and reference channels, and the
  // per-record slots of the forward.
  void PrepareForwardStorage();
  // The response of the current model for the whole data set, copied into the calculated
  // channel values of MainSources when it is set. False (with a message, nothing copied)
  // when the system cannot be solved: a mesh that does not fit the band or a zero or
  // non-finite pivot (resistivities not above 0, chargeabilities of 1 and more).
  bool CalcForward(bool prepare);
  // The main window's data set the forward writes its calculated channels into (shared
  // records, not owned); nullptr writes nowhere.
  Asource* MainSources = nullptr;

  // ---- Frequency-to-time filter (time_filter.cpp) ----

  // Rebuilds Omegas and, for time-domain data, TimeFilter. False (with a message) when the
  // frequency count or range cannot give a filter.
  bool BuildTDTimeFilter();
  // The frequency limits for which a filter of FilterFreqCount frequencies reproduces best
  // the decays of five test models, among the limits whose filter is as accurate on Debye
  // decays as that of the default range (or within 1 % of m); leaves the filter of the
  // last trial behind. `found` false: no trial was, and the object's own limits come
  // back.
  struct FilterRangeSearch {
    double lower = 0.0;
    double upper = 0.0;
    bool found = false;
    double debyeError = NoValue;    // of the limits returned, in parts of m
    double defaultError = NoValue;  // of the default range with the same count
  };
  FilterRangeSearch OptimizeTDFilterRange();
  // The error of the current filter on Debye decays (TimeFilterDebyeError); NoValue for
  // frequency-domain data or without a filter of the window times.
  double CurrentFilterDebyeError() const;

  // ---- Data values and misfits of the inversion (td_misfit.cpp) ----

  // The value of channel of receiver of record in the form of DataKind: the channel
  // itself (kinds 0, 1), its difference to the reference channel scaled to a
  // polarisability (2), or its ratio to the receiver's first reference channel (3); 0 for
  // other kinds, for indexes that do not exist and where the reference is 0 or missing.
  double ObservedValue(int record, int receiver, int channel) const;
  double CalculatedValue(int record, int receiver, int channel) const;

  // MisfitDC, MisfitChannel (of the window's selected channel) and MisfitIP in percent
  // (or IP units), MisfitText the three joined by "/"; returns MisfitDC. A figure over no
  // value is NoValue and shows "*".
  struct MisfitOptions {
    bool MisfitInPercents = false;  // the main window's "Misfit in percents"
    std::int32_t SelChannel = 0;
    double IPUnitFactor = 1.0;
  };
  double CalcMisfit(const MisfitOptions& options);
  // The misfit of the fitted data in percent, as quarvelintd64 measures it: the mean of
  // every inverted value's misfit relative to the larger of observed and calculated
  // (halved where they differ in sign), over the values with a weight. NoValue before
  // the weights of a run exist.
  double FitMisfit() const;
  // The misfit options the inversion shows its figures with.
  MisfitOptions Misfits;
  // The automatic pseudo-log coefficient of the observed decays in the form of DataKind
  // (relative to the receiver's DC value for kinds 1 and 2; receivers without one are
  // left out there).
  double EstimateDataLogCoeff() const;
  // DataLogCoeff as the decays are fitted with: the automatic one for NoValue, a set one
  // of kind 1 from percent to a fraction (time-domain data; spectra keep it as it is).
  double ResolvedDataLogCoeff() const;
  std::string MisfitText;

  // ---- Inverted values: coefficients, weights, residual (td_data_weights.cpp) ----

  // Calls visit(i, record, receiver, channel) for every inverted value i in data order:
  // per receiver its DC value first (channel -1, with InvertResistivity), then its
  // channels with a DataIndex other than -1.
  void ForEachInvertedValue(const std::function<void(int, int, int, int)>& visit) const;
  // TDDiffFactors from Times: (t_k + t_k+1) / (2 |t_k - t_k+1|), the last 0.
  void BuildDiffFactors();
  // DataLogCoeffs and DataNorms of every inverted value from DataLogCoeff (the automatic
  // one when it is NoValue). A normaliser of 0 stays 0: such values transform to 0 and
  // get weight 0.
  void FillDataCoefficients();
  // DataWeights0 and DataWeights from the receivers' weights (the windows beside a fitted
  // DC value share twice its weight): 0 for inactive receivers, for every value of a
  // receiver without a DC value, and for values without a normaliser or (DataKind 3)
  // with a zero reference.
  void BuildDataWeights0();
  // DataTransform of inverted value i (0 when its normaliser is 0).
  double DataTransformAt(int i, double a, double v) const;
  double DataTransformDerivativeAt(int i, double a, double v) const;
  // WeightedResidual (and ResidualVector when it exists): (T(obs) - T(calc)) x weight.
  void BuildWeightedResidual();
  // Lowers the weights of outlying values (RobustDataReweight).
  void ReweightData();
  // The data term: mean squared weighted residual; also DataTerm and DataMisfit.
  double DataObjective();
  // The first range of the smoothing-factor search from the squared norms of the
  // sensitivity rows of the groups (the chargeability scale of a calibration run left
  // out): lo a hundredth of the smallest positive one, hi ten times the largest. False,
  // with a message, when no row has a positive norm (the data do not depend on the
  // model): the inversion cannot go on.
  bool InitialSmoothingRange(double& lo, double& hi) const;

  // ---- Normal equations (td_normal_operator.cpp) ----

  // The cross-gradient derivative by columns (one list per model parameter), used by the
  // operator when CouplingActive is set, scaled by PushingFactor.
  std::vector<TDCouplingList> CrossGradColumns;
  bool CouplingActive = false;
  double PushingFactor = 1.0;
  // y := J^T J x + coupling + lambda x over the weighted sensitivity rows TDRowVectors
  // (with TDLimitBased every side scaled by TDRowWeights), on the pool, plus the
  // smoothness operator at ModelVector (ApplyRegularisation).
  void NormalOperator(const TSSEVector& x, TSSEVector& y, double lambda);
  // SolveNormalEquationsTD with this operator at SmoothingFactor.
  arofdoubleM SolveNormalEquations(int maxIterations, const arofdoubleM& b);

  // ---- Sensitivities (td_sensitivities.cpp) ----

  // TDRowVectors: the derivative of every inverted value (in the transformed data scale)
  // with respect to every model-vector entry (in the transformed parameter scale), by the
  // adjoint fields of unit sources at the electrodes on the forward's own system. Needs
  // the forward of the current model (the receivers' fields and calculated values). The
  // tables of TDSensitivityState are built when TDIteration is 1 or they are missing.
  // False when a stop request ended it (the rows are then partial) or the system could
  // not be solved (with a message).
  bool CalcSensitivities();

  // ---- Regularisation and objective (td_regularisation.cpp) ----

  // The smoothness value of model m - ReferenceModel, the robust weights of each entry
  // taken at weightsModel (ModelNorm 1 and 4; 0 otherwise).
  double RegularisationValue(const arofdoubleM& weightsModel, const arofdoubleM& m) const;
  // TDModelWeights (one stencil) or TDDirectionWeights (by class) from the roughness of m.
  void RobustModelWeights(const arofdoubleM& m);
  // The gradient of the smoothness term at m (length ParamCount; 0 unless ModelNorm is 1
  // or 4).
  arofdoubleM RegularisationGradient(const arofdoubleM& m);
  // y += lambda x (the smoothness operator at m applied to x); ModelNorm 2 and 3: plain
  // damping.
  void ApplyRegularisation(const arofdoubleM& m, const TSSEVector& x, TSSEVector& y, double lambda);
  // The data term, with regularise its smoothness term weighted by DampingFactor^2 (per
  // parameter and per cell of a parameter), and the coupling term when CouplingActive.
  double Objective(bool regularise);
  // The coupling layout of the current model vector.
  CouplingLayout CurrentCouplingLayout() const;
  arofdoubleM CouplingValues(const arofdoubleM& model) const;

  // ---- Inversion loop (td_invert.cpp) ----

  // The whole regularised Gauss-Newton inversion of the data set; the outcome is in the
  // grids, RMS, the misfits and ResultGrids.
  void Invert();
  // GradientVector := weighted rows x ResidualVector (the rows are weighted in place).
  void BuildGradient();
  // The objective of the best of n factors between exp(logLow) and exp(logHigh); the best
  // log factor in BestLogFactor.
  double SmoothingFactorSearch(int n, double logLow, double logHigh);
  // The objective of the model moved by the update of factor exp(logFactor); the update
  // stays in UpdateVector.
  double SolveForSmoothing(double logFactor);
  // The objective of the model moved by t x UpdateVector (the grids left at it).
  double LineStepObjective(double lambda, double t);
  // Whether any entry of the update leaves its bounds; the step scales of such entries
  // fall.
  bool CheckUpdateBounds(const arofdoubleM& update);
  // A step after which the data misfit is above the iteration's start (StartObjective)
  // is halved, up to three times; value is the objective of the full step, the one of
  // the step taken is returned (the grids left at it).
  double HalveRisingStep(double value);
  // The objective of the best step between smallest and largest (the grids left at it).
  double LengthStepSearch(double largest, double smallest);

  arofdoubleM UpdateVector;  // dm
  // The goal-function terms go to the host's progress plot.
  bool PlotProcess = false;
  double BestLogFactor = 0.0;
  double StepValue = 0.0;
  // Number of normal-equation solves of the last SolveForSmoothing.
  int LastSolveCount = 0;
  // The window's result grids of the four kinds (chargeability in percent); empty for
  // kinds not inverted.
  std::array<ararofdoubleM, kColeColeKinds> ResultGrids;
  // The grids of the inverted kinds before the smoothing search.
  std::array<ararofdoubleM, kColeColeKinds> SavedGrids;

  // ---- Worker pool (td_worker_pool.cpp) ----

  int TDThreadCount() const { return pool_.ThreadCount(); }
  bool HasWorkers() const { return pool_.WorkerCount() > 0; }
  // Runs task kind over items 0 .. n - 1 on the pool, every worker told the kind and the
  // wavenumber index, and returns when all are done; the host processes window messages
  // meanwhile. Without workers the items run here, in order, as slot 0. Main thread only;
  // the window's message handlers must not start another calculation meanwhile.
  void RunParallelTD(int kind, int n, int wavenumberIndex = 0);
  // Units of the last dispatch counted as done (empty units included).
  int CompletedUnits() const { return pool_.CompletedUnits(); }
  // One partial vector of the given length per thread, cleared, for kind 5.
  void PreparePartialVectors(int length);
  // Adds every worker's partial vector into the first (after kind 5, before kind 6).
  void SumPartialVectors();

  std::vector<TDWorkerSlot> TDThreads;

 private:
  // Adds the receiver potentials of current electrode e with solution u at wavenumber s.
  void AccumulatePotentials(int e, const arofcomplexM& u, int s);
  // Kind 0: the solution of current electrode SourceElectrodes[p] on the worker's slot.
  void SolveSourceItem(int p, TDWorkerSlot& slot);
  // The filter of the design times for the given range and count into Omegas/TimeFilter.
  bool BuildTimeFilterFor(double low, double high, int count);
  // The receiver results of one pass of CalcForward.
  void AddPassResults(int pass, bool firstPass, double phaseFactor, std::pair<int, int> channels);
  // Unsigned data hold every array as if its potential were positive: DCCalc is |Re V|,
  // and the calculated decays of a receiver with a negative potential are turned with it,
  // so that they compare with the observed decays (percent of the unsigned DC value).
  void TurnDecaysToDataSign();
  // -1 where the calculated values of receiver j of rec were turned, else 1.
  double DataSign(const td::source& rec, int j) const;
  void CopyToMainSources();
  // The passes of the forward: their count, and per pass its angular frequency, phase
  // factor, whether it is a first (not a third-harmonic) pass and its frequency index.
  struct ForwardPass {
    double Omega = 0.0;
    double PhaseFactor = 1.0;
    bool First = true;
    int Frequency = 0;
  };
  int ForwardPassCount() const;
  ForwardPass PassAt(int pass) const;
  // Sensitivity pieces (td_sensitivities.cpp).
  void BuildSensitivityTables();
  void ElectrodeFieldItem(int e);
  void GroupSensitivityItem(int g, int s);
  bool AddPassSensitivities(int pass);
  void FinishSensitivities();
  // Regularisation pieces.
  void StencilPass(const arofdoubleM& m, const arofdoubleM& u, int cls, int mode, arofdoubleM& k,
                   bool reference = true) const;
  void StencilTranspose(const arofdoubleM& m, const arofdoubleM& t, int cls, bool robust,
                        arofdoubleM& result) const;
  void SetFilterRobustWeights(const arofdoubleM& m);
  bool StencilKind(int kind) const;
  void RestoreSavedGrids();

  // The work of one unit: kind's items first .. last on the worker's slot.
  void ProcessItems(int kind, int first, int last, TDWorkerSlot& slot);
  void AccumulateRows(int first, int last, const TDWorkerSlot& slot);
  void DotRows(int first, int last);

  // The physical bounds that the limits of kind give around a start value.
  td::boundpair LimitBoundsAround(int kind, double start) const;
  // The grid of a kind, and the first cell of the group of model parameter i (false when
  // there is none; the caller checks it against the grid it reads).
  ararofdoubleM& GridOfKind(int kind);
  const ararofdoubleM& GridOfKind(int kind) const;
  bool FirstCellOfParam(int i, IntPoint& cell) const;
  bool InvertsKind(int kind) const { return InvertParam[kind]; }
  double KindValue(const arofdoubleM& v, int record, int receiver, int channel) const;

  HeadlessCalcHost defaultHost_;
  CalcHost* host_ = &defaultHost_;
  TDWindowSettings window_;
  TDEngineSettings engine_;
  WorkerPool pool_;
};

// The Cole-Cole complex resistivity at the angular frequency omega (the model's formula).
complex ColeColeTestResistivity(double omega, double c, double tau, double m, double rho0);
// Appends value unless it is the no-value mark 123456789 or an element lies within
// tolerance of it.
void AddUniqueValue(arofdoubleM& list, double tolerance, double value);

// The frequency-to-time filter of the window times for a pulse of the given length (0:
// the step response), count log-spaced angular frequencies from low to high: one row per
// window, the decay being Σ_j filter[t][j] Im V(omegas[j]). Empty when no filter can be
// designed.
struct TDTimeFilter {
  arofdoubleM omegas;
  ararofdoubleM filter;
  bool Ok() const { return !omegas.IsEmpty(); }
};
TDTimeFilter DesignTDTimeFilter(const arofdoubleM& times, double pulse, double low, double high,
                                int count);
// How far a filter misses Debye decays (Cole-Cole exponent 1), in parts of m: the largest
// |filtered - exact| / m over the windows and over time constants at every window time,
// the exact decay of a pulse T being m (e^{-t/tau} - e^{-(t+T)/tau}). NoValue for an
// empty filter.
double TimeFilterDebyeError(const TDTimeFilter& f, const arofdoubleM& times, double pulse);

// The name of a Cole-Cole parameter kind, as messages show it.
const char* ColeColeKindName(int kind);

}  // namespace qv
