#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/background_picture.h"
#include "engine/band_solver.h"
#include "engine/bicgstab.h"
#include "engine/calc_host.h"
#include "engine/calc_settings.h"
#include "engine/cell_parameters.h"
#include "engine/coupling_operator.h"
#include "engine/data_weights.h"
#include "engine/fe_mesh.h"
#include "engine/flatness_filter.h"
#include "engine/inversion_steps.h"
#include "engine/iteration_history.h"
#include "engine/joint/gm_term.h"
#include "engine/joint/ip_term.h"
#include "engine/joint/joint_term.h"
#include "engine/joint/mt_term.h"
#include "engine/joint/refraction_term.h"
#include "engine/model_term.h"
#include "engine/param_transforms.h"
#include "engine/res_inversion_state.h"
#include "engine/res_model_state.h"
#include "engine/sensitivity_record.h"
#include "engine/sp_points.h"
#include "engine/survey_records.h"
#include "engine/task_kinds.h"
#include "engine/wave_systems.h"
#include "engine/wavenumber_fit.h"
#include "engine/worker_pool.h"
#include "numeric/arrays.h"
#include "numeric/fvector.h"

// The resistivity and IP calculation object: settings, model grid, mesh, wavenumbers,
// inversion state and results of one survey line, with its worker pool.
//
// The main window creates one (`ForwardInvers`) and keeps it for the program's
// lifetime. Before every calculation it copies its settings into the fields below and
// into CalcSettings (ApplySettings), and hands over its data set, electrode list and
// model arrays by reference: `data` and `electrodes` share the window's records, so the
// calculated values the engine writes are at once the window's.
//
// All work runs on the calling (main) thread; only the parallel parts go to the pool,
// whose workers read the object and write only their own slots. The object talks to
// the program around it only through its CalcHost and its three events.
//
// The operations (forward solution, misfit, inversion, ...) are members implemented
// in their own files.
namespace qv {

class TEMTerm;

// State of one worker of the pool for the task bodies (slot 0 serves the calling thread
// when the pool has no workers).
struct WorkerSlot {
  // Right-hand sides, solutions and primaries of electrodes solved together (nodeCount).
  static constexpr int kSolvedTogether = 4;
  arofdoubleM solveBuffers[kSolvedTogether], primaryBuffers[kSolvedTogether];
  // Sub-mode of TaskSolveElectrodes: 3 forward solution per current electrode, -1
  // potential field per electrode for the sensitivities.
  std::int32_t solveMode = -1;
  std::int32_t waveIndex = 0;  // wavenumber being solved (solve mode 3)
  std::int32_t workerIndex = 0;
  std::int32_t sensWaveIndex = 0;  // wavenumber of the current sensitivity pass
};

// The inverse cosine transform along strike: V = (2/pi) sum_i w_i V(k_i).
inline constexpr double kInverseTransformFactor = 2.0 / std::numbers::pi;

// The data members live in the state structs of res_model_state.h and
// res_inversion_state.h, grouped by concern; the object is all of them.
class ResForwardInvers : public WavenumberSolverState,
                         public ResModelInput,
                         public ResMeshState,
                         public ResForwardState,
                         public ResInversionSettings,
                         public ResInversionParameters,
                         public ResGaussNewtonSystem {
 public:
  // Every event passes the calculation object as its sender.
  using CalcEvent = std::function<void(ResForwardInvers& sender)>;

  // threadCount: threads of the worker pool (clamped to 1..20; workers exist only
  // above 1). Sets flush-to-zero on the calling thread.
  explicit ResForwardInvers(int threadCount = WorkerPool::DefaultThreadCount());
  // Stops, wakes and joins the workers.
  ~ResForwardInvers();
  ResForwardInvers(const ResForwardInvers&) = delete;
  ResForwardInvers& operator=(const ResForwardInvers&) = delete;

  // The host of the calls into the program around; nullptr restores the do-nothing
  // host. Not owned; it must outlive its use by this object.
  void SetHost(CalcHost* host);
  CalcHost& Host() const { return *host_; }

  // ---- Extended grid, wavenumbers and mesh (in the order a forward run calls them) ----

  // Inserts the waterRows water rows on top of the model grid (only with a water layer):
  // relative depths from -1 (water surface) towards 0 in gridDepth, water cells at the
  // top of every model column; with shiftCellLists also the row groups, the fixed-cell
  // flags and the bounds, the water cells left free (within limits around waterRes)
  // when invertWater is set and the ground lies below the water at the column. The
  // window's arrays are not changed: the object gets new ones.
  void SetupPaddedGrid(bool shiftCellLists, bool invertWater);

  // The extended node grid of the mesh (8 columns each side and 8 rows below, spacings
  // growing by 1.15^i), its surface, the problem sizes and the solver's work arrays;
  // with withWaves also the wavenumbers of the 2.5D transform (OptimizeWavenumberCount
  // and, in-line, FitWavenumbers), after which the window's GeometryChanged is
  // cleared. With WholeModel during an inversion the extension cells become model
  // cells (WidenModelToExtension). False, with a message, when the model grid has
  // fewer than two x or depth nodes.
  bool SetupWavenumbers(bool withWaves);
  // Whole-model inversion: grows the cell grids over the side and bottom extension (each
  // new cell copies its nearest edge cell), side columns to AbsorbedSideColumns; if busy.
  void WidenModelToExtension();

  // The best wavenumber count (5 .. 10 in-line, fitted side by side; 10 alone off-line) by
  // misfit + 0.7 per extra wavenumber, "KY optimization, N%" per trial; `chosen` its fit.
  int OptimizeWavenumberCount(WavenumberSetFit* chosen = nullptr);
  // Fits `count` wavenumbers and their weights to the distance table (or takes `fitted`,
  // that fit made before) and stores them (waves, waveCount, waveWeights and, in-line,
  // inLineWeights); returns the misfit reached. Off-line goes to FitWavenumbersOffLine.
  double FitWavenumbers(int count, bool store, const WavenumberSetFit* fitted = nullptr);
  double FitWavenumbersOffLine(int count, bool store);
  // StrikeOffsets is empty or the single value 0.
  bool IsInLineSurvey() const;

  // Builds nodes, elements, the electrodes' mesh positions and interpolation weights,
  // and (secondary scheme) the electrodes' surroundings and the surface segments,
  // from the arrays of SetupWavenumbers. False when there is nothing to build on: an
  // empty model grid (silently, as the window calls it before a model exists) or a
  // data set without measurements (with a message). Electrodes that lie outside the
  // mesh keep no weights; they are listed in unplacedElectrodes and reported.
  bool BuildMesh();

  // ---- Forward solution ----

  // The response of the current model to every measurement: per wavenumber one band
  // system, factorised once and solved for every current electrode (on the pool when
  // that pays), the receiver potentials summed with the transform weights into each
  // record's sumA / sumB, then dvCalc (per ampere) and appCalc (|K dV|, or the apparent
  // chargeability in percent with ipMode 1). Unless the window's SignedResistanceData
  // is set, dvCalc is stored as max(|dV|, 1e-12). In self-potential mode (spMode) the
  // self-potential response of SPPoints instead. With setupMesh the grid, the
  // wavenumbers (when geometryChanged) and the mesh are built first.
  // Unless busy: OnAfterCalcStep after every wavenumber, lastRMS and OnAfterCalc at
  // the end. False, with a message and the previous results left as they were, when
  // the run cannot give every datum its value (no mesh or wavenumbers, a current
  // electrode of the data missing from sourceElectrodes, IP mode without modelRes) or
  // a band system is singular (cells without a finite positive conductivity); after a
  // singular system OnAfterCalc still fires (unless busy), lastRMS stays.
  bool CalcForward(bool setupMesh);

  // Assembles bandA (and, in the secondary scheme, bandU with unit conductivity) for
  // the current `wave` from the element matrices.
  void AssembleWave();
  // The same for wavenumber k into a (and u, when given), which must be zero.
  void AssembleWaveInto(double k, ararofdoubleM& a, ararofdoubleM* u) const;
  // The 4 x 4 matrix of one element for the current `wave` and unit conductivity:
  // stiffness + wave^2 mass plus the mixed outer-boundary terms of its boundary edges;
  // in self-potential mode the stiffness alone.
  void ElementMatrix(int element, ElementMatrix4& e) const;
  void ElementMatrixAt(int element, double k, ElementMatrix4& e) const;
  // Conductivity of a model cell: 1 / model, with ipMode 1 (1 / modelRes) (1 - model /
  // 100).
  double CellConductivity(int column, int row) const;
  // Factorises bandA into bandF; in self-potential mode the last node is the reference
  // of the otherwise undetermined potential. Zero pivots of nodes that touch only
  // collapsed elements (water rows over dry ground) take 0 and are not counted.
  BandFactorResult FactorBand();
  BandFactorResult FactorWaveBand(const ararofdoubleM& a, ararofdoubleM& f) const;
  // Solves with bandF for rhs into result, then zeroes rhs.
  void SolveBand(arofdoubleM& rhs, arofdoubleM& result) const;
  // Right-hand side of a unit current at `electrode` (total scheme): weight / 2 at
  // each of its nodes, 0 elsewhere.
  void SourceRHS(int electrode, arofdoubleM& rhs) const;
  // Secondary scheme: the analytic potential of the electrode's current in a uniform
  // half-space of the local conductivity into primary, and the right-hand side of the
  // secondary potential, (sigma0 bandU - bandA) primary plus the correction for
  // sloping ground, into rhs. Needs the unfactorised bandA and bandU.
  void SecondaryRHS(int electrode, arofdoubleM& rhs, arofdoubleM& primary) const;
  // The same for count electrodes, the band product of four per pass over the matrices.
  void SecondaryRHS(const int* electrode, int count, arofdoubleM* const* rhs,
                    arofdoubleM* const* primary) const;
  // The solutions of count electrodes (at most WorkerSlot::kSolvedTogether) with the
  // factor in bandF into solution[k]: of a point source, or of the secondary potential
  // (primary[k] then takes the primary) when secondary.
  void SolveElectrodes(const int* electrode, int count, bool secondary,
                       arofdoubleM* const* solution, arofdoubleM* const* primary) const;
  // Its primary into primary (rhs as work space); returns the sigma0 it is formed for.
  // Nodes closer to the electrode than OnSourceDistance keep no primary of their own.
  double PrimaryPotential(int electrode, arofdoubleM& primary, arofdoubleM& rhs) const;
  double OnSourceDistance(const elecrec& e) const;
  void SurfaceCorrection(int electrode, double sigma0, const arofdoubleM& primary,
                         arofdoubleM& rhs) const;  // sloping ground's term of rhs
  // The local conductivity sigma0 around a source electrode: the mean over its near
  // elements that are not collapsed (far smaller than the largest of them); without
  // any, bgConductivity when that is positive, else 1.
  double SourceConductivity(int electrode) const;
  // Potential at `electrode` of the current at `source` from the nodal vector
  // solution (+ primary, when not null). An electrode on one node takes that node's
  // value; between nodes the weighted mean of the potential over its K0 decay from the
  // source, logarithmic where the values share a sign. 0 for an electrode without nodes.
  double ReceiverPotential(int source, int electrode, const double* solution,
                           const double* primary) const;

  // ---- Self-potential forward and potential fields ----

  // Per node its grid column and row on the model grid lines (-1 outside) in nodeCells.
  void BuildNodeCells();
  // The node lies on the border of a source body (cellFixed) below the surface row.
  bool IsSourceBoundaryNode(int node) const;
  // The source law at a node: 0 off the source borders; spLaw 0: spC - spA depth;
  // spLaw 1: spA exp(-depth / spB) + spC; other laws 0.
  double SourceLaw(int node) const;
  // The self-potential right-hand side: the explicit sources or the source law.
  void SelfPotentialRHS(arofdoubleM& rhs) const;
  // From `solution`: the surface profile through an Akima spline at the two x of every
  // self-potential point, measuring minus reference.
  void SelfPotentialResponse();

  // The potential of a unit current at every source electrode on every mesh node,
  // back-transformed to the line: fields[j][node] for sourceElectrodes[j]. Builds the
  // grid (without new wavenumbers) and the mesh first. False, with a message, when
  // nothing could be computed.
  bool CalcPotentialFields(ararofdoubleM& fields);
  // The potential of the pair electrodeA, electrodeB (-1: a pole) on the model grid
  // lines, grid[column][row], from CalcPotentialFields: field of A minus
  // bCurrentFactor times field of B. An A that is not a source electrode gives a grid
  // of zeros and false.
  bool GetSourcePotentialGrid(const ararofdoubleM& fields, int electrodeA, ararofdoubleM& grid,
                              int electrodeB = -1) const;

  // ---- Data misfit ----

  // Misfits are relative (percent) in resistivity mode, and in IP mode with "Misfit in
  // percents"; absolute IP misfits are in the model's chargeability units.
  bool MisfitInPercent() const;
  // The misfit of receiver j of record s (ParamMode of the window decides the
  // parameter).
  double DatumMisfit(bool percent, int s, int j) const;
  // Whether the datum counts in the misfits: its active flag is set and its observed
  // value is there.
  bool DatumCounted(int s, int j) const;
  // The mean of the counted data's misfits (not a root of squares), times 100 in
  // percent, else times IPUnitFactor. NoValue when no datum counts.
  double CalcRMS() const;
  // The same mean with the relative misfit of every datum, in percent, whatever
  // "Misfit in percents" says: the figure to compare with the data's relative noise.
  double RelativeRMS() const;
  // Per electrode of the list the mean misfit of the counted data it takes part in
  // (100 for an electrode that none uses), scaled as CalcRMS.
  void ElectrodeMisfits(arofdoubleM& misfits) const;

  // ---- Inversion parameters and their transforms ----

  // Model variable of a resistivity x and back, and dx/dy: ln x, e^y and x without
  // bounds, the bounded resistivity transform with them.
  double ResToModel(double x) const;
  double ModelToRes(double y) const;
  double ResDerivative(double x) const;
  // The same for a polarizability: the pseudo-logarithm with ipPseudoLogCoefficient
  // (linear for NoValue), or the bounded polarizability transform.
  double IPToModel(double x) const;
  double ModelToIP(double y) const;
  double IPDerivative(double x) const;
  // Start of an inversion: BoundedInversion from "Lim based inv" and both transforms
  // from the common limits ("minres0"/"maxres0", "minres1"/"maxres1"). False, with a
  // message, when a parameter the run inverts cannot be transformed: bounded limits
  // that are equal (or not above 0 on a ln scale), or an IP pseudo-log coefficient
  // that is not above 0.
  bool ConfigureTransforms();

  // Before a run: every electrode index of the data set inside the electrode list, every
  // strike-offset index an off-line survey reads inside its wavenumber weight sets,
  // every receiver list as long as the record's receivers. False, with a message naming
  // the first bad one, otherwise.
  bool CheckRunIndexes() const;
  // Before an inversion: no two surface electrodes of the data at different x share the
  // nearest x node of the model grid (a grid coarser than the electrode spacing, which
  // the forward cannot resolve). False, with a message naming the pair, otherwise.
  bool CheckElectrodeSpacing() const;

  // Which cells share an inversion parameter: row groups along the layer bands of
  // cellGroups (reset to one group per cell when not given), blocks of equal value or
  // the polygons with inversionStyle 3, the cut step, the water layer left out unless
  // inverted; then numbered 0 .. P-1 without gaps into cellMap, and parameterCount.
  // A windowed inversion's handed-over map (QuietInversion without PrepareOnly) is only
  // renumbered. False, with a message and nothing assigned, when the model grid is not
  // rectangular, that map does not have the model's size or holds an entry below -1, or
  // a layer group holds fewer than one cell per group. Shows "No blocks/polygons
  // assigned!" (and goes on) when a running block inversion finds at most one block.
  bool AssignCellsFromPolygons();
  // Connected blocks of equal value (to 0.01 in ln) of `model` into
  // cellMap.cellParameter, numbered in the order their first cell is met (columns from
  // the left, rows from the top); returns the block count. A model that is not positive
  // (chargeabilities with zeros) is shifted to start at 1 before the logarithm; cells
  // holding NoValue get NoParameter.
  int LabelBlocks();

  // ---- Inversion set-up ----

  // Every group uniform (geometric mean in resistivity, arithmetic in IP mode) and
  // inside [minValue, maxValue]; the same for ReferenceModelGrid; the partner grid's
  // groups to their mean; SelectedGroups from the section's selection; with
  // startModelApriori 2 the reference model from the model (or ReferenceModelGrid, or
  // aprioriModel).
  void AverageGroups();
  // Static-shift groups of the data sharing an electrode pair (potential pair in mode
  // 1, current pair in mode 2) more than 5 times, from firstStaticShift on: sets
  // staticShiftGroup, staticShifts and parameterCount. IP mode and fewer than two groups
  // switch static shifts off; then no datum has a group and no parameter is added.
  void BuildStaticShiftGroups();
  // The reference model m0 (parameterCount entries): the start model (mode 1), else the
  // window average around each group ("Average window 8x4") or the median of the model
  // vector; selected groups keep their values with "Selected reference".
  void BuildReferenceModel(arofdoubleM& m0);
  // The cross-gradient partner's grid: seismic start slowness (and seismicSlowness for
  // the refraction solver), or the IP partner from and back into modelRes, clamped to
  // the range SetupIPJoint gave it ("minres1" .. "maxres1"). Gravity and magnetics get
  // their zero start grid here.
  void BuildPartnerModel();
  // The cross-gradient partner's observed and calculated data from its term (Data):
  // ln(t / x) of the picks, the points' values x GMScaleA, or the pseudo-log of the
  // apparent polarizabilities in the twin slots; empty when no term was handed over.
  void BuildPartnerData();
  // The cross-gradient partner's response to the partner grid as it stands (the grid
  // first limited by BuildPartnerModel), then its data (BuildPartnerData): what every
  // trial step runs after the main forward. False when the IP partner's forward failed.
  bool RunPartnerForward();
  // The cross-gradient partner the window chose (jointTerms), and whether it is of a kind.
  PartnerKind CrossGradientPartner() const { return jointTerms.Partner(); }
  bool PartnerIs(PartnerKind kind) const { return jointTerms.Partner() == kind; }
  bool GravityMagneticPartner() const {
    return PartnerIs(PartnerKind::Gravity) || PartnerIs(PartnerKind::Magnetic);
  }
  // The term of the chosen partner (null: none, or none handed over).
  JointTerm* CrossGradientTerm() const { return jointTerms.PartnerTerm(); }
  // The terms of jointTerms by kind. The IP term (the other grid modelRes as its model,
  // its forward and Jacobian pass run by this object), the seismic one (its refraction
  // solver lives for one run) and the MT one (without MT objects until the window hands
  // its two over) are always there; the gravity or magnetic and the TDEM term only when
  // the window handed one over.
  IPTerm* PolarizabilityTerm() const { return jointTerms.Find<IPTerm>(); }
  RefractionTerm* SeismicTerm() const { return jointTerms.Find<RefractionTerm>(); }
  GMTerm* GravityMagneticTerm() const { return jointTerms.Find<GMTerm>(); }
  MTTerm* MagnetotelluricTerm() const { return jointTerms.Find<MTTerm>(); }
  TEMTerm* TDEMTerm() const;
  // The grid a joint term is set up on, with the cell map: the node grid of a whole-model
  // run when `nodes` is set (the cross-gradient partners), else the model grid; beside it
  // the model section's x nodes and surface. The nodes are copies; the cell map is the
  // run's own.
  PartnerGrid TermGrid(bool nodes) const;
  // The term's cell-group count and polarizability range.
  void SetupIPJoint();
  // The term's refraction solver, created when absent, given the grid (the node grid in
  // whole-model runs), the cell parameters and the distinct shot and receiver positions
  // of jointRows.SRTSources. The slowness grid follows before each calculation.
  void SetupRefractionJoint();
  // Refraction traveltimes of seismicSlowness (rebuild: grid and attachment first), and
  // with it the usable picks of jointRows.
  void RunRefractionForward(bool rebuild);
  // The term gets the kind, the grid (the node grid in whole-model runs), the cell
  // parameters, the range and the rows' weight, then builds its linear maps. False, with
  // a message, when the points handed over and the rows counted for them differ.
  bool SetupGravMagJoint();
  // The seismic partner's lateral background (BackgroundVelocityOff): a weighted mean
  // over the columns, then uniform over each group.
  void BuildPartnerBackground();
  // Result grids for the window: without the absorbed side columns and the bottom
  // extension rows of a whole-model run (a copy otherwise), and without the water rows.
  void CropModelGrid(const ararofdoubleM& grid, ararofdoubleM& result) const;
  void DropWaterRows(const ararofdoubleM& grid, ararofdoubleM& result) const;
  // Ends a whole-model run: the layer groups lose the extension rows, the window's
  // model counts as changed, WholeModel is cleared.
  void EndWholeModel();
  // Fires OnRefreshModel with `sender` when a handler is bound.
  void DoRefreshModel(ResForwardInvers& sender);

  // ---- Parameter vector, data norms and working sets ----

  // modelVector from the model grid (the first cell of each group), the partner grid,
  // and the static shifts.
  void BuildParameterVector();
  // Per main datum the norm kind (0 logarithmic, 1 pseudo-logarithmic) and its scale;
  // decides SignedResistanceScale on the first iteration of a signed-resistance run.
  void SetDataNormKinds();
  // The focused inversion's reference (inversionStyle 4): the group means of a
  // focusing model of the model's size, else the other parameter's values when the
  // focusing source is "Other".
  void SetFocusingReference();
  // The focused style takes its reference from the other parameter's grid (modelRes),
  // cell by cell: the grids the run widens (water rows, whole-model extension) widen
  // that grid too.
  bool FocusingFromOtherGrid() const;
  // Exchanges the resistivity and IP working sets (data slots and grids); its own
  // inverse.
  void SwapParameterSets();
  // The weights, kinds (DatumKind) and damping factors (DataFactors) of every data row,
  // once per run: the main data's, then each joint term's at its place (RowWeights). False,
  // with a message, when a term refuses its rows or they miss its place or dataRowCount.
  bool BuildDataWeights();

  // ---- Sensitivities, normal equations, residuals and goal function ----

  // The Jacobian of every data row with respect to every model variable of the current
  // model into JacobianColumns, by the adjoint method from the unit-source potentials of
  // every electrode, summed over the wavenumbers on the worker pool; then the static
  // shift columns (from the fourth iteration on) and the chain rule to the transformed
  // data and model variables; then the block of every joint term (AddJointBlocks).
  // Needs a forward run of the current model and the cell-parameter map. jointIPPass:
  // the IP block of a cross-gradient run with IP data alone, added below and to the
  // right of the resistivity block computed before, and the cross entries of the IP
  // rows. False, with a message, when the forward state or a block does not fit; false
  // when stopped (the columns are then partly summed).
  bool CalcJacobian(bool jointIPPass = false);
  // Each term of the run's layout takes its model and writes its block at its place, in
  // the order of the rows; the seismic partner's rays follow.
  bool AddJointBlocks();
  // The same with the joint pass's IP rows from row0 and its polarizability columns from
  // col0 (CalcJacobian places them after the main rows and the cell-group columns).
  bool CalcJacobianAt(bool jointIPPass, int row0, int col0);
  // The derivative of every receiver's datum with respect to every model cell for the
  // layered inversion: every cell its own parameter, d ln|V| / d rho (resistivity) or
  // d eta_a / d eta (IP) into JacobianColumns. setUp: assign the parameters and size
  // the vectors (first call of a run); otherwise they are reused. Needs a forward run of
  // the same model. False, with a message, when the parameters cannot be assigned or
  // the forward state does not fit.
  bool CalcLayeredForwardSens(bool setUp);

  // The transformed value of main datum `row` on its norm scale (IP: the pseudo-log of
  // the apparent value; resistivity: ln |v| or the pseudo-log of v).
  double DataTransform(int row, double datumValue, double apparentValue) const;
  // The residual (observed - calculated) of every data row into residuals.
  void CalcResiduals();
  // The current data weights from the base weights, the data factors and the robust
  // and balancing factors of the residuals, per row kind.
  void ReweightData();
  // The goal function of the current model: the data parts, with withModelTerm the
  // model term weighted by workingSmoothing, and the coupling and static-shift terms.
  // Keeps dataMisfit, regularisationPart and objectiveTotal; with ShowProgressPlot the
  // terms go to the host's progress plot.
  double CalcObjective(bool withModelTerm);
  // Mean misfit of the cross-gradient partner's data in percent (observed set only).
  double PartnerMisfitPercent() const;

  // First iteration: the column scaling ParamScale by the "Resolution" mode and the
  // initial smoothing estimate InitialSmoothing; every iteration: the columns scaled and
  // weighted with the current data weights, and the gradient J^T W r.
  void ScaleJacobianColumns();

  // y := A x of the regularised normal equations: the data term (with BoundScale under
  // bounded transforms), the coupling terms, the model term (ApplyModelTerm at the
  // model vector, or plain damping) times lambda and the static-shift damping.
  void ApplySystem(const TSSEVector& x, TSSEVector& y, double lambda);
  // The two passes of the data term over the stored columns, on the worker pool:
  // ThreadVectors[0] := J diag(scale) x (a data-length vector), and
  // y := diag(scale) J^T t. An empty scale, or a missing entry, is 1.
  void JacobianProduct(const TSSEVector& x, const arofdoubleM& scale);
  void JacobianTransposeProduct(const TSSEVector& t, TSSEVector& y, const arofdoubleM& scale);
  // y += w D C^T C D x, D = diag(ParamScale BoundScale); nothing while the coupling is
  // off (cross-gradient or image coupling; LayeredTerm).
  void ApplyCrossGradientTerm(const TSSEVector& x, TSSEVector& y, double w);
  void ApplyLayeredTerm(const TSSEVector& x, TSSEVector& y, double w);
  // g[i] = ParamScale[i] sum over parameter i's entries of coefficient c[row]; zeros
  // while the coupling is off.
  void CrossGradientGradient(const arofdoubleM& c, arofdoubleM& g) const;
  void LayeredTermGradient(const arofdoubleM& c, arofdoubleM& g) const;

  // ---- Structural coupling terms (coupling_setup.cpp) ----

  // CouplingNeighbours from the cell-parameter map (once per run).
  void BuildCouplingNeighbours();
  // Per main parameter: it takes part in the cross-gradient, correlation and image terms
  // (outside the top and bottom off rows, the absorbed side columns, the electrode cells
  // and, with "OFF in cut" alone, the cut).
  arofboolM CouplingIncludedParameters() const;
  // Cross-gradient values of m, or with "CC criteria" the correlation criterion; then
  // the operator into crossGradientOperator (2P rows). Values before operator, same m.
  void CalcCrossGradient(const arofdoubleM& m, arofdoubleM& c) const;
  void CalcCrossGradientOperator(const arofdoubleM& m);
  void CalcCorrelation(const arofdoubleM& m, arofdoubleM& c) const;
  void CalcCorrelationOperator(const arofdoubleM& m);
  // The image-guided term against the background picture's grey levels (P rows).
  void CalcImageCrossGradient(const arofdoubleM& m, arofdoubleM& c) const;
  void CalcImageCrossGradientOperator(const arofdoubleM& m);
  // The layered term (P rows, 2P with the cross-gradient joint) into layeredOperator.
  void CalcLayeredCoefficients(const arofdoubleM& m, arofdoubleM& c) const;
  void CalcLayeredOperator(const arofdoubleM& m);
  // The coupling terms of the current model vector and their gradients (one iteration).
  void BuildCouplingTerms();
  // The gradient J^T W r decreased by the coupling gradients times their weights.
  void SubtractCouplingGradients();
  // BiCGStab on ApplySystem with appliedSmoothing, at most 50 steps; then one pass of
  // message processing.
  void SolveSystem(const TSSEVector& b, arofdoubleM& solution);
  void BiCGStabSolve(const TSSEVector& b, int maxIterations, arofdoubleM& solution);

  // The model term takes part: the style is not "Marquardt", "Blocks" or
  // "Statistic(betta)".
  bool ModelTermOn() const;
  // Static-shift or MT static-shift columns exist: firstStaticShift .. P - 1.
  bool ShiftColumnsInUse() const;
  // The weight of wavenumber i for a receiver pair of strike-offset index `offset`.
  double WaveWeight(int i, int offset) const;

  // ---- Regularisation: flatness filter and model term ----

  // The flatness filter of the cell parameters into FlatnessFilter, by the natural rule
  // (NaturalSmoothness) or the block rule, with the ratio, depth and surface factors,
  // the edge ties, the extension zone and the cut; every own link mirrored once. Shows
  // "Constructing flatness filter" and "Flatness filter done". The argument is not used.
  void BuildFlatnessFilter(bool unused);
  // With BoundaryMode on: weakens the links of FlatnessFilter between parameters that a
  // boundary line of the settings separates (CalcBoundaryFactors), on the extended grid
  // in whole-model mode. Nothing otherwise; called right after BuildFlatnessFilter.
  void ApplyAprioriBoundaries();
  // The factors of every parameter towards its neighbours from the lines with at least
  // two points, made symmetric and multiplied into the links; nothing without lines.
  void CalcBoundaryFactors();
  // z (section frame, down positive) of the point at relative depth d below grid line
  // `column` of gridX / gridTopo (water rows for d < 0), with meshDeformation.
  double GridNodeZ(int column, double d) const;
  // The background picture's edge strengths and grey levels per parameter into
  // ImageWeights (background_image.cpp); clears ImageGuidedJoint when the picture has
  // too little contrast or cannot be placed.
  void AnalyseBackgroundImage(const RgbPicture& picture, complex minCorner, complex maxCorner);
  // BuriedElectrodes and, when set, ElectrodeCells: the parameters whose mesh elements
  // hold an electrode. Only with surface layers (reducedTopRows) and some electrode off
  // the surface.
  void FindElectrodeCells();

  // The weight of a model difference x in the robust styles: "Focused" 2e / (e + x^2),
  // "Occam" atan|x| / |x|, otherwise 1; never below 0.001 (e: the focusing parameter).
  double RobustWeight(double x) const;
  // The model term: u the model of the robust weights, m the model whose roughness is
  // measured; the main and the partner rows' sums apart, their total returned.
  double ModelRoughness(const arofdoubleM& u, const arofdoubleM& m, double& partnerSum,
                        double& mainSum) const;
  // Recomputes ModelWeights from the row residuals at (u, m).
  void UpdateModelWeights(const arofdoubleM& u, const arofdoubleM& m);
  // g (m's length) := the gradient of the model term at m; writes the derivative weight
  // (WorkWeight) of every link.
  void ModelTermGradient(const arofdoubleM& m, arofdoubleM& g);
  // y += lambda (the model term applied to x), x and y of length P, at the model u.
  void ApplyModelTerm(const arofdoubleM& u, const TFVector& x, TFVector& y, double lambda) const;
  // modelGradient (P entries) from the model vector; static-shift entries 2 (m - m0).
  void CalcModelGradient();

  // Regularisation state of a run.
  arfilt FlatnessFilter;          // one link list per cell parameter
  bool ImageGuidedJoint = false;  // coupling to a background image ("BG image")
  // Some electrode is buried and surface layers are set; ElectrodeCells then flags,
  // per cell parameter, the parameters around an electrode.
  bool BuriedElectrodes = false;
  arofboolM ElectrodeCells;
  // Per parameter: it owns a cell of the first or last column or the last row (filled by
  // the driver; all false in whole-model mode).
  arofboolM BorderCells;
  // Background-image link weights, five per parameter (left, right, top, bottom, grey),
  // NoValue where missing.
  arofdoubleM ImageWeights;
  // eps of the model term: 0.01, 0.001 for "Focused", 1.0 with a reference model grid.
  double FocusingThreshold = 0.01;
  // The model term leaves ModelWeights out while this is set.
  bool UnweightedModelTerm = true;
  ModelWeightArrays ModelWeights;
  // Per parameter the column scale of the Jacobian, and the step scale of the bounded
  // re-solves (read only with bounded transforms); missing entries count as 1.
  arofdoubleM ParamScale;
  arofdoubleM BoundScale;
  arofdoubleM modelGradient;  // CalcModelGradient's result
  // Per partner parameter, a ray of the seismic partner's last sensitivities crossed its
  // cell. Empty (every run starts so, and other partners keep it so): all covered.
  arofboolM partnerRayCoverage;

  // ---- The inversion: driver, trial step and step-length search, smoothing search ----

  // One in-process inversion of the model grid (resistivity, or chargeability with ipMode
  // 1): set-up, Gauss-Newton iterations until an exit test, a stop or a failed step, end.
  // The window reads SectionGrid, IterHistory, the data and the RMS values afterwards.
  // With the window's PrepareOnly it ends after the set-up (no mesh, no events).
  void Invert();
  // The set-up steps of Invert. False when the run ends there: PrepareOnly (then
  // taskPrepared), or a step that refused (with its message); busy is then clear again.
  // A refusal leaves no iteration number and no RMS of an earlier run (lastRMS NoValue)
  // and fires OnAfterCalc, so the window shows none.
  bool SetUpInversion();
  // One pass of the iteration loop; false when the loop ends (stop, failure, exit).
  bool RunIteration();
  // An iteration's data side: the Jacobian, residuals and weights (and on the first
  // iteration the data weights). False when stopped or failed.
  bool PrepareIterationSystem();
  // The regularised path up to its solve: parameter vector, column scaling, reference
  // model, objective before the step, the saved state and (first iteration) the
  // smoothing interval and the parameter bounds. False when stopped.
  bool PrepareRegularisedSolve();
  // The end of a run: events, model written back, busy cleared, memory freed, notes.
  void FinishInversion();

  // max(lower, value) and min(upper, value); each sets ParametersClamped when it cuts.
  double ClampBelow(double lower, double value);
  double ClampAbove(double upper, double value);
  // The saved model moved by step length t along updateDirection (scaled by ParamScale),
  // kept inside the common and per-cell limits, then the forward run and the goal
  // function of the result. 0 without any change when stopped; kRejectedObjective when
  // the forward run failed (the run then ends).
  double TryStep(double t);
  // After the regularised solve: trials at 0.7 and 1.3 of the full step, then the best
  // of a smoothed spline of the three over [tLo, tHi] (26 points). The objective of the
  // chosen step; t receives the interpolated step when the spline is used.
  double StepLengthSearch(double& t, double tHi, double tLo);
  // n trials spaced logarithmically over [tLo, tHi], then the best of their smoothed
  // spline over 26 evenly spaced steps ("Statistic(betta)").
  double LogStepSearch(double& t, int n, double tHi, double tLo);

  // ParameterBounds from the common and per-cell limits, as model variables.
  void BuildParameterBounds();
  // Shrinks BoundScale of the main parameters whose trial left their bounds; any did.
  bool AdaptBoundScale();
  // One regularised solve with lambda = e^x (line search) or workingSmoothing, at most 5
  // with bounded transforms, then the full step by TryStep(1). kRejectedObjective, with
  // the model left as saved, when the mean |update| exceeds kRunawayUpdate.
  double SolveWithSmoothing(double x);
  // Scans n values of ln lambda from lnHigh down to lnLow, keeps the smallest objective
  // (ties to the larger lambda), solves with it again and returns its objective; l
  // receives the chosen ln lambda.
  double OptimizeSmoothing(double& l, int n, double lnHigh, double lnLow);

  // Stopped by the window or the host, or a step of the run failed.
  bool InversionHalted();
  // Ends the run as failed: shows "<reason>: the inversion was stopped." once (a run
  // that has failed already shows nothing more). Returns false.
  bool FailRun(const std::string& reason);

  // The window's model-section grid of the current parameter ([column][row], no water
  // rows or whole-model extension): the model after every iteration and at the end (into
  // the handed-over storage when it fits). SectionPolarizabilityGrid: the IP partner.
  ararofdoubleM SectionGrid;
  ararofdoubleM SectionPolarizabilityGrid;
  // The models of the iterations of the last run.
  alliter IterHistory;
  // A trial value was cut at a limit (the last trial counts); the run's end reports it
  // with kParametersOutOfRangeNote.
  bool ParametersClamped = false;
  static constexpr const char* kParametersOutOfRangeNote =
      "During inversion, parameters went out of range. Change range for better RMS";
  // Per main parameter its (lower, upper) bounds as model variables, NoValue absent.
  arofcomplexM ParameterBounds;
  // The update of the current solve (scaled variables), the model vector before the
  // step, and the model of the previous iteration.
  arofdoubleM updateDirection;
  arofdoubleM modelBeforeStep;
  arofdoubleM previousModel;
  // The grids and static shifts as they were before the step; every trial starts there.
  ararofdoubleM savedModel;
  ararofdoubleM savedPartnerGrid;
  ararofdoubleM savedPartnerBackground;
  arofdoubleM savedStaticShifts;
  // The calculated data of the saved model: per record dvCalc, appCalc and their twins,
  // and the partner's calculated data.
  struct RecordResults {
    arofdoubleM dvCalc, appCalc, dvCalcAlt, appCalcAlt;
  };
  std::vector<RecordResults> savedResults;
  arofdoubleM savedPartnerCalculated;
  // Goal function before and after the solve.
  double objectiveBefore = 0.0;
  double objectiveAfter = 0.0;
  // The RMS (CalcRMS) of the model before the current iteration: the "RMS reduction"
  // stop measures the fall the window shows.
  double rmsBeforeIteration = NoValue;
  // The interval [lambda lo, lambda hi] of the line search.
  double smoothingLow = 0.0;
  double smoothingHigh = 0.0;
  // The last iteration's update was rejected (objective kRejectedObjective).
  bool iterationRejected = false;
  // A step of the run failed (its message shown): the run ends like a stop.
  bool inversionFailed = false;
  // The last set-up in PrepareOnly mode reached its end: the object holds a whole task
  // for the console engine. A set-up that refused leaves it false.
  bool taskPrepared = false;
  // The line of the deepest ray coverage of the last seismic joint run ((x, z) as
  // (re, im), z downward); outlives the solver for the window's "Cut by rays".
  arofcomplexM RayCuttingPolygon;
  // The seismic partner's velocities for the window, [column][row], cropped like the
  // model and without water rows; written after every iteration of a seismic joint run.
  ararofdoubleM VelocityGrid;
  // With "Background V off": the velocities less the lateral background's, cell by cell
  // like VelocityGrid; empty otherwise.
  ararofdoubleM AnomalousVelocityGrid;

  // ---- Joint terms (engine/joint/; tdem_joint.cpp, mt_joint.cpp)
  // The terms handed over by the window before a run, the cross-gradient partner it
  // chose, and the layout of the terms that joined the run.
  JointTermList jointTerms;
  // The gravity or magnetic partner's density or susceptibility for the window,
  // [column][row], cropped like the model and without water rows.
  ararofdoubleM GMPartnerGrid;
  // The TDEM block after the data rows so far (TEMRowOffset, placed in the layout) and
  // the stations' layers and footprints on the model grid; called by the inversion
  // set-up before the MT set-up, and by the TDEM window.
  void SetupTDEMJoint();
  // The stations' layered models from the model grid and their responses: after every
  // forward run of the inversion, and by the TDEM window. False (message shown) when
  // the TEM calculation refuses.
  bool UpdateTEMStationModels();
  // The term's modes from "TM inversion", "TE inversion" and "Eff inversion"; both MT
  // objects on the model grid; the MT data numbered into a block after the current data
  // rows (MTRowOffset, placed in the layout), which grow by its count;
  // jointRows.mtStations describe it.
  void SetupMTJoint();

  // The window's values and switches for the next run (copied).
  void ApplySettings(const CalcSettings& settings) { settings_ = settings; }
  const CalcSettings& Settings() const { return settings_; }

  // stopRequest, or a stop the host reports (which is then kept in stopRequest).
  bool StopRequested();

  // Threads of the pool and whether it has workers (a single processor has none).
  int ThreadCount() const { return pool_.ThreadCount(); }
  bool HasWorkers() const { return pool_.WorkerCount() > 0; }

  // Runs task kind over items 0 .. count - 1 on the pool (TaskKind gives the unit
  // shapes) and returns when all are done; the host processes window messages while
  // the workers run. Without workers the items run here, in order. The window's
  // message handlers must not start another calculation meanwhile.
  void RunParallel(int kind, int count, const WorkerPool::UnitBody& body);

  // Per-worker state of the task bodies, one per thread of the pool.
  std::vector<WorkerSlot> workerSlots;

  // Events.
  // After each wavenumber of a forward run, each step of the inversion and of the
  // sensitivities; every firing is followed by one pass of message processing,
  // bound or not.
  CalcEvent OnAfterCalcStep;
  // At the end of a forward run (not inside an inversion), of the inversion and of the
  // sensitivity section.
  CalcEvent OnAfterCalc;
  // When the inversion has changed the model.
  CalcEvent OnRefreshModel;

  // Self-potential source settings (written by the self-potential window).
  bool spMode = false;             // the next forward run is a self-potential run
  bool spExplicitSources = false;  // use spsources instead of the source law
  std::int32_t spLaw = 0;          // 0 linear, 1 exponential in depth
  double spA = 0.0;
  double spB = 0.0;
  double spC = 0.0;
  // The self-potential points (the window's SPPoints, shared).
  SPPointList SPPoints;

 protected:
  // Fire the events with this object as sender. FireAfterCalcStep processes the
  // window's messages afterwards whether a handler is bound or not.
  void FireAfterCalcStep();
  void FireAfterCalc();
  void FireRefreshModel();

 private:
  // Forward-solution steps (forward_solution.cpp).
  // The mesh, band matrices and work vectors fit the grid set-up; a message otherwise.
  bool ForwardArraysReady();
  // firstDatum of every record, and its sums sized and zeroed.
  void ResetRecordSums();
  // One item of the per-source loop: sourceElectrodes[4 item .. 4 item + 3] solved
  // together in the slot's buffers, their receiver potentials added to the records.
  void SolveSourceElectrodes(int item, int waveIndex, WorkerSlot& slot);
  void AccumulateReceivers(int electrode, int waveIndex, const double* u, const double* p);
  // The band systems of wavenumbers first .. first + count - 1 into waveSystems,
  // assembled and factorised side by side on the pool; UseWaveSystem points bandA,
  // bandU, bandF and wave at one of them for its solves.
  void PrepareWaveSystems(int first, int count);
  void UseWaveSystem(const WaveSystem& system);
  // dvCalc and appCalc of every receiver from the sums.
  void StoreForwardResults();
  // The secondary right-hand side's share for a source image at zSource on sloping
  // ground (surface segments other than the electrode's own).
  void TopoCorrection(const elecrec& source, double share, double zSource, double sigma0,
                      const arofdoubleM& primary, arofdoubleM& rhs) const;
  // Shows the message of a singular band system of the given wavenumber.
  void ReportSingularSystem(const BandFactorResult& result, int waveIndex) const;
  // The first smoothing estimate from the scaled column norms of the first
  // `mainParameters` columns and the size of the regularisation (ScaleJacobianColumns).
  void EstimateInitialSmoothing(int mainParameters);

  // Steps of AssignCellsFromPolygons (cell_parameters.cpp, cut_mask.cpp).
  void GroupCellsAlongRows();
  void AssignBlockParameters();
  // The cut mask of every cell below the water rows and, with "Group cutted off cells",
  // the cells outside joined to the edge parameters of their row.
  void ApplyCutToParameters();
  // Numbers without gaps in order of first appearance; the lists and parameterCount.
  void NumberParameters();
  // Start slowness of the seismic partner in a row (lastRow the deepest).
  double SeismicStartSlowness(int row, int lastRow, const arofdoubleM& profile) const;

  // Steps of the inversion driver (inversion_run_setup.cpp, inversion_driver.cpp,
  // inversion_results.cpp).
  // The run refused to start: no iteration number and no RMS (NoValue) stay from an
  // earlier run, and OnAfterCalc tells the window; returns false.
  bool RefuseInversion();
  // A set-up step refused: busy cleared, the whole-model mode ended, RefuseInversion.
  bool AbandonSetUp();
  // The solve of an iteration and its objective: regularised (smoothing factor, step
  // length) or statistical. False when stopped or failed.
  bool RegularisedStep(double& objective);
  bool StatisticalStep(double& objective);
  // The grids, static shifts, calculated data and a zero update before the step.
  void SaveStepState();
  // The grids and the calculated data as SaveStepState kept them: a solve that ends
  // without a forward run of its own (stopped, failed or rejected) leaves the model and
  // the data that belong together.
  void RestoreStepStart();
  // The exit tests after an iteration, whose RMS (lastRMS) was rmsBefore before it.
  bool ExitTestsMet(double rmsBefore);
  // The model, history entry, status text and events of a finished iteration.
  void PublishIteration();
  // The model grid, cropped and without water rows, into SectionGrid.
  void WriteModelToSection();
  // The cross-gradient partner's model into the grid the window reads (VelocityGrid,
  // GMPartnerGrid or SectionPolarizabilityGrid; with a history entry), then its term's
  // WriteBack.
  void WritePartnerToWindow(bool withHistory);
  // The mean misfit of the counted data: relative (x 100) or, in IP mode without
  // percent, absolute (x IPUnitFactor).
  double MeanMisfit(bool percent) const;
  // literal + iteration number + " misfit " + shownMisfit in percent: the misfit the
  // window's panel 6 leads with, of the model the iteration started from (of the step
  // taken in "Done... Iter ").
  void ShowIterationStatus(const std::string& literal);

  CalcHost* host_;
  CalcSettings settings_;
  // Last member: destroyed first, so the workers are joined before anything they
  // might read goes away.
  WorkerPool pool_;
};

}  // namespace qv
