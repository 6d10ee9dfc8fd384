#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "engine/fe_mesh.h"
#include "engine/worker_pool.h"
#include "numeric/arrays.h"

// The state of the resistivity engine's forward solution: its mesh, the band systems of
// one wavenumber and the solution vectors. Part of the engine state (engine_state.h);
// every call of the mesh set-up rebuilds the mesh group and resizes the others.
// Units are metres, z grows downward.
namespace qv::engine64 {

// One mesh node: x (the column's x times StrikeCos), z, and its kind: 0 inner, 1 first
// or last column above the bottom row, 2 bottom row between the side columns, 3 the two
// bottom corners. The same record as the in-process mesh's.
using node = MeshNode;
using arnode = qv::arnode;

// One mesh cell: a quadrilateral of four nodes (the record keeps its historic name).
// Corners: 0 = node (i, j) upper left, 1 = (i, j + 1) lower left, 2 = (i + 1, j) upper
// right, 3 = (i + 1, j + 1) lower right; their indexes increase from 0 to 3.
struct triangle {
  ElementMatrix4 stiffness{};  // the gradient term, unit conductivity
  ElementMatrix4 mass{};       // the term multiplied by the squared wavenumber
  std::array<std::int32_t, 4> nodes{};
  double area = 0.0;
  std::array<std::int32_t, 2> cell{};  // column and row of the parameter-grid cell
};
using artr = DynArray<triangle>;

struct MeshState {
  double StrikeCos = 1.0;  // exactly 1 without a strike angle
  arofdoubleM MeshX;       // x of every node column (unscaled)
  arofdoubleM MeshZ;       // depth of every node row
  arofdoubleM MeshTopo;    // surface z at every node column
  std::int32_t MeshNX = 0;
  std::int32_t MeshNZ = 0;
  std::int32_t NodeCount = 0;
  std::int32_t ElementCount = 0;
  arnode Nodes;
  artr Elements;
  // Mean position of the current electrodes of all records (x strike-scaled): the centre
  // of the outer boundary condition.
  double SourceCentreX = 0.0;
  double SourceCentreZ = 0.0;
  // Singularity removal over sloping ground: the surface between neighbouring columns
  // (empty when the surface is flat within 0.05).
  arsurfseg SurfaceSegments;
};

// The systems of one wavenumber and the right sides of the sequential path.
struct AssemblyState {
  double CurrentK = 0.0;
  ararofdoubleM SystemBand;  // NodeCount rows of MeshNZ + 2: lower band, diagonal last
  ararofdoubleM UnitBand;    // the same with unit conductivity, singularity removal
  // The five filled diagonals of UnitBand and then of SystemBand, per node row (10
  // values): what the secondary sources read, in one stretch of memory.
  arofdoubleM SecondaryDiagonals;
  ElementMatrix4 ElementMatrix{};
  arofdoubleM RightSide;
  arofdoubleM PrimaryPotential;  // analytic half-space potential of the current source
  std::uint8_t ClearWholeRightSide = 1;
  std::int32_t LastSourceElectrode = -1;
  double SourceX = 0.0;  // position of the current source electrode (x unscaled)
  double SourceZ = 0.0;
  std::int32_t SourceIndex = 0;
};

// What the forward worker does (ForwardTaskKind).
enum ForwardTask : std::int32_t {
  TaskElectrodeField = -1,  // potential field of one electrode into ElectrodeFields
  TaskByRecord = 2,         // forward by source record (StoredFields with StoreSourceFields)
  TaskByElectrode = 3,      // forward by source electrode
};

struct ForwardState {
  std::int32_t ForwardTaskKind = TaskByElectrode;
  std::int32_t CurrentWavenumber = 0;
  // The factor of the current wavenumber: the storage of SystemBand without singularity
  // removal (factorised in place), its own with it.
  ararofdoubleM FactorBand;
  arofdoubleM Potential;             // solution of the sequential path
  ararofdoubleM WorkerVectors;       // one right side / solution per worker slot
  ararofdoubleM WorkerPrimaries;     // one primary potential per worker slot
  std::shared_ptr<WorkerPool> Pool;  // made on first use, sized ThreadCount
};

}  // namespace qv::engine64
