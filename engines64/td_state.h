#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "numeric/arrays.h"
#include "numeric/complex.h"

namespace qv {
class WorkerPool;
}

// The whole state of the time-domain engine: the task as read from "calc64.bin", and
// what the preparation of a run derives from it (inversion grid, mesh). One value of
// this struct per run; nothing of it lives in globals.
namespace qv::engine64::td {

inline constexpr double kNoValue = 123456789.0;

// The four Cole-Cole kinds, in the order of the task and of the unknown blocks.
enum Kind : int { KindRho = 0, KindCharge = 1, KindTau = 2, KindExponent = 3 };
inline constexpr int kKindCount = 4;

// One channel: the frequency in hertz and the kind (0 ro_a, 1 res, 2 ipi,
// 3 chargeability, 4 amplitude, 5 phase); the two leading doubles are kept unused.
struct Channel {
  int FirstKind = 0;
  double Value1 = 0, Value2 = 0;
  double Frequency = 0;
  int Kind = 0;
};

// One electrode with the mesh nodes it sits between (node index and weight).
struct NodeWeight {
  int Node = 0;
  double Weight = 0;
};

struct Electrode {
  double x = 0, z = 0;
  bool Flag = false;
  double Extra = 0;
  int FirstNodeRow = 0;
  DynArray<NodeWeight> NodeWeights;
};

// One current-electrode pair with its receivers; the calculated fields are filled by
// the forward solution.
struct Source {
  int AElectrode = -1;
  int BElectrode = -1;  // -1 when absent
  arofintM MElectrodes;
  arofintM NElectrodes;  // -1 when absent
  arofdoubleM ObsDC;     // kNoValue = none
  arofdoubleM Weights;
  arofboolM Active;
  ararofdoubleM ObsWindows;  // [receiver][window or channel]
  // Wavenumber-weight rows of the pairs A-M, A-N, B-M, B-N, per receiver.
  arofintM RowAM, RowAN, RowBM, RowBN;
  arofdoubleM CalcDC;
  arofdoubleM SignedDC;       // Re V of the first frequency with its sign (CalcDC may drop it)
  ararofdoubleM CalcWindows;  // [receiver][window or channel]
  arofcomplexM FieldA, FieldB;
  ararofcomplexM ChannelField, ChannelField3;  // [receiver][channel]
  ararofintM DataRow;  // [receiver][window or channel]: the datum's row, -1 for none
  int ReceiverCount() const { return MElectrodes.Length(); }
};

struct FilterPoint {
  int Col = 0;
  double Weight = 0;
  int Dir = 0;
};
using FilterRows = DynArray<DynArray<FilterPoint>>;

struct MeshNode {
  double x = 0, z = 0;
  int Kind = 0;  // 0 inner, 1 side, 2 bottom, 3 bottom corner
};

struct MeshElement {
  double Stiffness[4][4] = {};
  double Mass[4][4] = {};
  double Area = 0;
  int Node[4] = {};
  int ParamColumn = 0, ParamRow = 0;
};

// One cell of the cross-gradient constraint: its neighbour cells to the right and below.
struct ConstraintCellTD {
  arofintM Right, Below;
};

// One entry of a sparse column: the row key and its value.
struct ConstraintEntryTD {
  std::int32_t Key = 0;
  double Value = 0;
};
using SparseColumnsTD = DynArray<DynArray<ConstraintEntryTD>>;

struct StateTD {
  std::string EngineFolder;  // with its trailing separator

  // Task items in file order.
  ararofdoubleM RhoGrid, ChargeabilityGrid, TauGrid, ExponentGrid;  // [column][row]
  bool LimitsScaling = false;
  bool WholeModel = false;
  bool Preconditioned = true;
  double ConstraintWeight = 1.0;
  bool UseConstraints = false;
  int ConstraintOption = 0;
  bool SmoothnessNorm = false;
  int ReferenceKind = 0;
  double WaterLevel = kNoValue;
  double AirDepthShift = 0;
  bool WeightsByDistance = false;
  double TopoDamping = 0;
  bool FullOptimization = false;
  bool UseAmplitudeData = false;
  bool TwoFrequencyCorrection = false;
  DynArray<Channel> ChannelList;
  arofdoubleM AngularFrequencies;
  arofdoubleM WindowTimes;
  ararofdoubleM WindowWeights;  // [window][frequency]
  ararofdoubleM UnusedWeights;
  ararofdoubleM WavenumberWeights;
  arofdoubleM Wavenumbers;
  double Unused26 = 0;
  int TopRowsCut = 0;
  bool Unused28 = false;
  bool SignedPotentials = false;
  bool OptimizeSmoothing = false;
  int InversionStyle = 0;
  bool RobustWeights = false;
  int CellColumnOffset = 0;
  int BottomRowsCut = 0;
  arofdoubleM ModelX, ModelZ;
  arofdoubleM Unused37;
  arofdoubleM MeshX, MeshZ, MeshTopo;
  ararofboolM Unused41;
  ararofintM CellParam;  // [row][column], -1 = fixed
  double MinRMS = 0;
  bool UseMinRMS = false;
  double BFactor = 0;
  int IterationLimit = 0;
  bool UseIterationLimit = false;
  bool StepSearch = false;
  double SmoothingDecrease = 0;
  double IRLSEpsilon = 0;
  int WavenumberCount = 0;
  double SmoothingFactor = 0;
  DynArray<Electrode> ElectrodeList;
  DynArray<Source> SourceList;
  arofintM CurrentElectrodes;
  FilterRows SavedFilter;
  std::array<bool, kKindCount> InvertKind{};
  std::array<double, kKindCount> KindSmoothing{};
  std::array<std::array<double, 2>, kKindCount> KindLimits{};
  std::array<double, kKindCount> KindUnused{};
  double IPDataOffset = 0;
  bool NormaliseByDC = false;
  bool UseDCData = false;
  bool UseIPData = false;
  int CurrentKind = 0;

  // Inversion grid.
  int ParamCount = 0;
  DynArray<Points> ParamGroups;  // per cell its (column, row) positions
  arofintM CellOrder;

  // Mesh.
  int MeshNX = 0, MeshNZ = 0, NodeCount = 0, ElementCount = 0;
  DynArray<MeshNode> Nodes;
  DynArray<MeshElement> Elements;
  double MaxTopo = 0;
  double SourceCentreX = 0, SourceCentreZ = 0;
  int PadColumns = 0;

  // Forward arrays.
  int DCCount = 0, DataRowCount = 0;

  // Inversion: where the run reports and which pool it solves on (not owned).
  std::ostream* Out = nullptr;
  WorkerPool* Pool = nullptr;
  bool SmoothnessOn = false;
  int IterationNumber = 0;
  bool StopFlag = false;
  double CurrentRMS = kNoValue;  // the objective of the last iteration
  double FitMisfit = kNoValue;   // its data misfit in percent (FitMisfitTD), as shown
  // Cells of a row index below it take no cross-gradient constraint. The task carries
  // it in the constraint option (the window writes its count of top layers there).
  int ConstraintTopRow = 0;
  // Kind blocks of the unknowns: the first unknown of each inverted kind, -1 otherwise.
  std::array<int, kKindCount> KindOffset{-1, -1, -1, -1};
  int UnknownCount = 0;
  arofsingleM ModelVector, IterationStartModel, ReferenceVector;
  arofdoubleM DataOffsets, DataScales, DataWeights;  // one per data row
  DynArray<arofsingleM> SensitivityMatrix;           // [unknown][data row]
  DynArray<arofintM> ParamElements;                  // per cell its mesh elements
  FilterRows FlatnessFilter;                         // the working copy of SavedFilter

  // Model update.
  arofdoubleM Residual;
  arofsingleM ResidualSingle, Gradient;
  arofdoubleM RoughModel;
  arofsingleM ColumnScale;
  DynArray<std::array<double, 2>> ParamLimits;  // per unknown (lower, upper), untransformed
  double TrialSmoothingFactor = 0;
  arofsingleM SavedModel, ModelStep;
  std::array<ararofdoubleM, kKindCount> SavedGrids;
  DynArray<arofsingleM> BandMatrix;  // the band preconditioner of CurrentKind's block

  // Cross-gradient constraint.
  DynArray<ConstraintCellTD> ConstraintNeighbours;
  SparseColumnsTD ConstraintColumns, ConstraintNormal;
  arofsingleM ConstraintValues;    // t, (K - 1) P entries
  arofsingleM ConstraintGradient;  // C^T t, one per unknown
};

}  // namespace qv::engine64::td
