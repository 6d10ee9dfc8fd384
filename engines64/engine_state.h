#pragma once

#include <cstdint>
#include <numbers>
#include <string>

#include "engines64/flatness_types.h"
#include "engines64/forward_state.h"
#include "numeric/arrays.h"

// The working state of the resistivity engine `quarvelin64`: the task as read from
// "calc64.bin", the electrode list and the data set, and what the phases of a run derive
// from them. The engine has no objects: every phase is a plain routine over this state,
// which lives from the start of the process to its end (one task per process).
//
// The records carry the names of the main program's records but only the engine's own
// fields. The comment of a task value gives its item number in "calc64.bin". Grids are
// [column][row] unless said otherwise; z grows downward.
namespace qv::engine64 {

// Fixed method values (not in the task).
inline constexpr double kSmallnessWeight = 0.01;  // added to the model term's diagonal
inline constexpr double kFocusingExponent = 0.66;

// One electrode of the task (item 73).
struct elecrec {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;              // depth below the surface
  std::uint8_t OnSurface = 0;  // non-zero: on the ground (or water) surface
  double MeshZ = 0.0;          // the z the mesh and the source terms use
  double ImageZ = 0.0;         // z of the image source of a buried electrode
  arofcomplexM NodeWeights;    // node index (re) and weight (im), set by the phases
  std::int32_t NearestNode = -1;
  // Singularity removal, set with the mesh: the cells around the electrode (its local
  // conductivity), the surface segments next to it and the opening angle of the ground.
  arofintM NearElements;
  arofintM NearSegments;
  double SpaceAngle = 2.0 * std::numbers::pi;
};
using elecarray = DynArray<elecrec>;

// One receiver of a source.
struct grpar {
  IntPoint KeptPair{};  // carried, not used
  // Distance classes of the electrode pairs: rows of WavenumberWeights.
  std::int32_t RowAM = 0;
  std::int32_t RowAN = 0;
  std::int32_t RowBM = 0;
  std::int32_t RowBN = 0;
  double GeomFactor = 0.0;  // K
  std::uint8_t Active = 0;  // takes part in the inversion
};

// One current-electrode pair with its receivers (item 74). The per-receiver arrays are
// as long as MElectrodes; the "DC" arrays of the other quantity may be empty when the
// data carry no IP.
struct Source {
  std::int32_t AElectrode = 0;
  std::int32_t BElectrode = -1;  // -1: none
  arofintM MElectrodes;          // its length is the receiver count
  arofintM NElectrodes;          // -1: none
  arofdoubleM ObsPotentialDC;
  arofdoubleM CalcPotentialDC;
  arofdoubleM ObsPotential;
  arofdoubleM CalcPotential;
  arofdoubleM ObsApparentDC;
  arofdoubleM CalcApparentDC;
  arofdoubleM ObsApparent;
  arofdoubleM CalcApparent;
  arofdoubleM Weights;
  DynArray<grpar> Receivers;

  // Engine fields, not in the file.
  std::int32_t FirstDatum = 0;  // first receiver in the flat data order
  arofdoubleM PotentialSum;     // wavenumber-weighted potentials from A, per receiver
  arofdoubleM PotentialSumB;    // the same from B
  arofdoubleM SavedPotential;
  arofdoubleM SavedApparent;
  // In IP mode: per receiver the potential without chargeability on the engine's mesh,
  // the base of the apparent chargeability.
  arofdoubleM UnpolarisedPotential;
};
using Asource = DynArray<Source>;

inline int ReceiverCount(const Source& s) {
  return s.MElectrodes.Length();
}

// Every value starts at zero or empty, except Preconditioned 1, InnerIterations 7 and
// StoreSourceFields 1; SetEngineDefaults then sets the method defaults.
struct EngineState {
  // ---- Task settings (items 1 to 72, 75 to 78) ----
  ararofdoubleM ParamGrid;  // 1: the inverted parameter (ohm m, or chargeability %)
  double IRLSEpsilon = 0.0;
  std::uint8_t SmoothnessNorm = 0;  // 3: 0, 1 or 2; non-zero: product form of the filter
  std::int32_t ReferenceKind = 0;   // 4: 0 median/window, 1 previous model, 2 start model
  std::uint8_t WindowReference = 0;
  std::int32_t WindowHalfColumns = 0;
  std::int32_t WindowHalfRows = 0;
  double WaterLevels[2] = {0.0, 0.0};  // 8: level (NoValue: none), second water value
  std::uint8_t WeightsByDistance = 0;  // 9
  ararofcomplexM AprioriLines;         // 10: (x, z) points per line
  double MaxTopo = 0.0;
  double TopoDamping = 0.0;
  std::uint8_t Preconditioned = 1;  // 13
  std::uint8_t LimitsScaling = 0;   // 14
  std::uint8_t PadParameters = 0;   // 15
  std::uint8_t AutoResistivityScale = 0;
  double StrikeAngle = 0.0;  // degrees
  std::uint8_t DiagonalFlatness = 0;
  std::uint8_t FullOptimization = 0;
  std::uint8_t QuasiNewton = 0;  // 20
  std::uint8_t CompleteJacobian = 0;
  std::uint8_t AutoIPScale = 0;
  double BackgroundConductivity = 0.0;
  ararofdoubleM WavenumberWeights;  // 24: [distance class][wavenumber]
  arofdoubleM Wavenumbers;          // 25
  double WaterResistivity = 0.0;
  std::int32_t WaterSublayers = 0;
  std::uint8_t InvertWater = 0;
  std::int32_t TopRows = 0;
  std::uint8_t KeepSign = 0;      // 30
  std::int32_t IRLSUseModel = 0;  // 31
  std::uint8_t OptimizeSmoothing = 0;
  std::int32_t InversionStyle = 0;
  std::uint8_t RobustWeights = 0;
  std::int32_t PadX = 0;  // 35
  std::int32_t PadZ = 0;
  double GrowX = 0.0;
  double GrowZ = 0.0;
  arofdoubleM ModelX;       // 39: x of the node columns
  arofdoubleM ModelZ;       // 40: depths of the node rows
  arofdoubleM ModelTopo;    // 41: surface z at each node column
  std::int32_t IPMode = 0;  // 42: 0 resistivity, 1 IP
  ararofboolM CellFlags;
  double FlatnessRatio = 0.0;
  std::uint8_t SingularityRemoval = 0;  // 45
  Points LayerGroups;                   // 46: (group flag, layer index)
  ararofintM CellParam;                 // 47: [row][column], -1 a fixed cell
  double MinRMS = 0.0;
  std::uint8_t UseMinRMS = 0;
  double RMSReduction = 0.0;  // 50
  std::uint8_t UseRMSReduction = 0;
  std::int32_t BFactor = 0;
  std::uint8_t JacobianUpdated = 0;
  std::int32_t IterationLimit = 0;
  std::uint8_t UseIterationLimit = 0;  // 55
  double ParamMin = 0.0;
  double ParamMax = 0.0;
  double Unused58 = 0.0;  // read, not used
  std::uint8_t StepSearch = 0;
  double SmoothingDecrease = 0.0;  // 60
  ararofcomplexM CellBounds;       // 61: lower (re), upper (im); both 0: none
  std::int32_t WavenumberCount = 0;
  // 63: the window's automatic start of the smoothing factor: without its own search the
  // engine searches the factor in the first iteration and goes on from it.
  std::uint8_t AutomaticSmoothingStart = 0;
  double StaticShiftFactor = 0.0;
  double DampingFactor = 0.0;  // 65
  std::int32_t ResolutionLevel = 0;
  std::int32_t InnerIterations = 7;
  std::uint8_t UseTopoTable = 0;
  arofcomplexM TopoTable;       // 69: (x, surface z)
  std::int32_t SolverMode = 0;  // 70: 0 Gauss-Newton, 1-2 incomplete GN, 3 NLPCG
  std::uint8_t StoreSourceFields = 1;
  arofsingleM ReferenceVectorGiven;  // 72
  arofboolM ActiveData;              // 75: per receiver in flat order
  arofintM CurrentElectrodes;        // 76
  arofdoubleM ExtraNodeX;            // 77
  ararofdoubleM IPResistivity;       // 78: the grid of the other parameter

  elecarray ElectrodeList;  // 73
  Asource SourceList;       // 74

  // ---- Derived state, set by the phases of a run ----
  std::string EngineFolder;  // with a trailing separator
  std::int32_t ThreadCount = 1;
  double DepthWeighting = 0.0;
  std::int32_t ParamCount = 0;
  std::int32_t ModelParamCount = 0;
  std::int32_t DataCount = 0;
  arPoints ParamCells;  // per parameter its (column, row) cells
  ararofintM ParamElements;
  arofsingleM ModelVector;
  arofsingleM IterationStartModel;
  arofsingleM ReferenceVector;
  arofsingleM ModelStep;
  arofsingleM ParamWeights;
  arofsingleM NormalDiagonal;
  arofdoubleM IRLSModel;
  ararofdoubleM IterationStartGrid;
  ararofdoubleM ResultGrid;  // the grid written to "resp.bin"
  double SmoothingFactor = 0.0;
  double IPScale = 0.0;
  arofdoubleM DataWeights;
  arofdoubleM CurrentWeights;
  // Data of the run left out because an observed value or the weight is not a finite
  // number (counted with the weights of the first pass).
  std::int32_t NonFiniteDataLeftOut = 0;
  arofintM DataTransformKind;
  arofdoubleM DataScale;
  arofdoubleM Response;
  arofdoubleM PrevResponse;
  std::uint8_t SmoothnessOn = 0;
  double CurrentRMS = 0.0;
  std::int32_t IterationNumber = 0;
  std::uint8_t StopFlag = 0;

  // ---- Parameters, regularisation, sensitivities and products ----
  std::int32_t ParamPadX = 0;  // PadX before PadParameterGrids cleared it
  arofintM FilterParam;        // filter row -> parameter (the identity after numbering)
  arofintM ParamFilterRow;     // parameter -> filter row
  arfilt FlatnessFilter;
  arfilt SavedFilter;                // the first-difference filter before the product form
  arofsingleM RoughModel;            // the model term's gradient
  std::uint8_t SmoothingTrial = 0;   // a trial solution of the smoothing-factor search runs
  DynArray<arofsingleM> BandMatrix;  // the band preconditioner, factorised
  arofsingleM ColumnScale;
  DynArray<arofsingleM> SensitivityMatrix;  // [parameter][datum]
  ararofdoubleM ElectrodeFields;            // node potential of a 0.5 source at every electrode
  ararofdoubleM CurrentFields;              // node potential of every current electrode
  arararofdoubleM StoredFields;             // [wavenumber][source] node potentials
  arararofdoubleM WavenumberFactors;        // factorised system of every wavenumber
  ararofdoubleM WorkerSums;                 // per block of sources: partial adjoint product
  arofdoubleM ProductInput;
  arofdoubleM AdjointInput;

  // ---- The forward solution: mesh, band systems, solutions ----
  MeshState Mesh;
  AssemblyState Assembly;
  ForwardState Forward;
};

// Before the task is read: flush-to-zero on, the method defaults and ThreadCount.
void SetEngineDefaults(EngineState& st);

// The number of processors in the lowest 32 bits of the process's affinity mask; the
// system's processor count when the mask cannot be read.
int EngineProcessorCount();

// The weight of wavenumber w for a distance class: WavenumberWeights[class][w] when
// WeightsByDistance is set, else WavenumberWeights[0][w]. Both indexes checked by
// the task check.
double WavenumberWeight(const EngineState& st, int w, int distanceClass);

}  // namespace qv::engine64
