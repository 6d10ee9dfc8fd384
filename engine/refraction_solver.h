#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "numeric/arrays.h"
#include "numeric/fvector.h"

// First-arrival traveltimes of seismic refraction by the shortest-path method on the
// cells of the inversion grid, and the ray lengths per cell that make the velocity rows
// of the joint Jacobian.
//
// Frame: x along the line, z downward, metres; slowness = 1/velocity. The grid lines
// X[0..nx-1], the depth levels D[0..nz-1] and the surface z at each line Zs[0..nx-1]
// give nx-1 columns and nz-1 rows of quadrilateral cells whose levels follow the
// surface (NodeDepth(i, j) = Zs[i] + D[j]). Every horizontal cell edge carries
// EdgeNodesX nodes and every vertical edge EdgeNodesZ nodes (corners included); the
// perimeter nodes of a cell are joined by straight segments through it, a segment
// costing its length times the cell's slowness. Dijkstra's algorithm, restricted to a
// region around the straight shot-receiver paths, gives each node's first-arrival time;
// the rays are the chains of predecessors.
//
// Shots are traced on up to four workers; every node keeps the state of four worker
// slots, so no node state is shared between workers.
namespace qv {
class WorkerPool;
}

namespace qv::refr {

// Worker slots of a node record, and so the most workers of the pool.
inline constexpr int kSlots = 4;
// Time of a node not reached (yet).
inline constexpr double kUnreached = 1e19;

// Nodes per horizontal and per vertical cell edge, corners included.
extern int EdgeNodesX;
extern int EdgeNodesZ;

struct node {
  double x = 0.0;
  double z = 0.0;
  double time[kSlots] = {kUnreached, kUnreached, kUnreached, kUnreached};
  std::int32_t predecessor[kSlots] = {-1, -1, -1, -1};
  std::int32_t listPosition[kSlots] = {-1, -1, -1, -1};
  std::uint8_t inRegion[kSlots] = {0, 0, 0, 0};
  std::uint8_t done[kSlots] = {0, 0, 0, 0};
  // (cell index, perimeter position) of every cell whose perimeter holds the node.
  std::vector<IntPoint> cells;
};

// One grid cell (a quadrilateral).
struct triangle {
  // [p][k]: distance from the node at position p to the node at the k-th position of
  // p's visibility list.
  std::vector<std::vector<double>> distances;
  double slowness = 0.0;
  std::vector<std::int32_t> perimeter;  // node index at each perimeter position
  double active = 1.0;                  // 0.0 for a cell without height
  std::int32_t modelColumn = 0;         // cell of SlownessGrid and ParamMap
  std::int32_t modelRow = 0;
  std::int32_t gridColumn = 0;
  std::int32_t gridRow = 0;
};

// A shot or receiver position.
struct electrode {
  double x = 0.0;
  double unused = 0.0;  // kept for the record layout; nothing reads it
  double depth = 0.0;   // below the surface, not negative
  double z = 0.0;       // surface z at x plus depth
  // >= 0: the node the position sits on; -3 - c: inside cell c; -1: not attached.
  std::int32_t node = -1;
};
using aelectr = DynArray<electrode>;

// The node value of a position inside cell c, and back.
inline constexpr std::int32_t InsideCell(std::int32_t cell) {
  return -3 - cell;
}
inline constexpr std::int32_t CellOfNode(std::int32_t node) {
  return -3 - node;
}

struct receiver {
  double distance = 0.0;  // shot-receiver distance
  double unused = 0.0;
  double time = 0.0;  // calculated traveltime
  std::int32_t electrode = 0;
};

struct source {
  std::int32_t shot = 0;        // index into the electrode list
  std::int32_t firstDatum = 0;  // number of the first receiver in the data numbering
  DynArray<receiver> receivers;
};
using Asource = DynArray<source>;

// The tournament tree over a slot's node list: two or three tiers (the list counted).
struct bucket {
  std::int32_t bestChild = -1;
  double time = kUnreached;
  bool empty = true;
};
struct level {
  std::int32_t best = 0;
  std::vector<bucket> buckets;
};
struct alevels {
  std::int32_t b = 1;  // branching factor
  std::vector<level> levels;
  std::int32_t tiers = 2;
};

class refrcl {
 public:
  // workerCount 0: min(4, processors); otherwise clamped to 1 .. 4. Sets EdgeNodesX and
  // EdgeNodesZ to 10. A pool is started only for more than one worker.
  explicit refrcl(int workerCount = 0);
  ~refrcl();
  refrcl(const refrcl&) = delete;
  refrcl& operator=(const refrcl&) = delete;

  // ---- Inputs ----
  arofdoubleM GridX, DepthLevels, SurfaceZ;
  ararofdoubleM SlownessGrid;  // [model column][model row]
  Asource RefrSources;
  aelectr RefrElectrodes;
  ararofintM ParamMap;  // [model row][model column]: refraction parameter, -1 none
  arPoints ParamCells;  // model cells (column, row) of each parameter group
  arofintM ParamGroup;  // the group of each refraction parameter
  std::int32_t ParamCount = 0;
  arTSSEVector JacobianColumns;

  // ---- Results ----
  arofboolM ParamTouched;  // per parameter: crossed by a ray in the last sensitivity run
  // The line of the deepest ray coverage, (x, z) as (re, im); kept when a calculation
  // reached no row below the top one.
  arofcomplexM RayCuttingPolygon;

  // Traveltimes of every receiver for the current SlownessGrid; rebuild first builds the
  // grid, nodes, cells and electrode attachment from the inputs.
  void Forward(bool rebuild);
  // Clears ParamTouched, runs Forward(false) adding ray lengths into JacobianColumns
  // (column mainParameterCount + p, row mainDataRows + d), then scales the block to
  // d ln t / d ln s. The columns must hold zeros in those entries beforehand.
  void CalcSensitivities(int mainParameterCount, int mainDataRows);

  // ---- Grid (valid after Forward(true)) ----
  void BuildGrid();
  double NodeDepth(int i, int j) const { return zs_[i] + d_[j]; }
  int Columns() const { return cols_; }
  int Rows() const { return rows_; }
  int CellIndex(int column, int row) const { return column * rows_ + row; }
  const std::vector<node>& Nodes() const { return nodes_; }
  const std::vector<triangle>& Cells() const { return cells_; }
  int PerimeterSize() const { return static_cast<int>(visibility_.size()); }
  const std::vector<std::int32_t>& DistinctShots() const { return distinctShots_; }
  int DataCount() const { return dataCount_; }
  int WorkerCount() const { return workers_; }
  // The position across the shared edge of the neighbouring cell (top <-> bottom,
  // right <-> left); -1 for a corner.
  int MirrorPosition(int p) const;

  // 1/t, or 1 for t = 0.
  static double InverseTime(double t) { return t == 0.0 ? 1.0 : 1.0 / t; }

  // ---- Tracing (public for the tests) ----
  void TraceSource(int k, int slot);
  void Traveltimes(int start, int k, int slot);
  int PrepareSource(int k, int slot);
  int SelectRayRegion(int k, int slot);
  void TournamentInit(alevels& tree, int m);
  void TournamentLower(int slot, int n, double t);
  int TournamentPop(int slot);

 private:
  void BuildPerimeterTables();
  void BuildCells();
  void BuildNodes();
  void NodeCells(int n, int cell, int position);
  void AttachElectrodes();
  void BuildCellDistances();
  void LoadSlowness();
  void BuildRayCuttingPolygon(const std::vector<std::int32_t>& deepest);
  double ParameterSlowness(int p) const;
  int ParameterOfCell(const triangle& cell) const;
  void AddLength(int slot, int p, int datum, double length);
  void GiveSegment(int slot, int datum, int a, int b);
  void Deepen(int slot, const triangle& t);
  int PerimeterNode(int column, int row, int position) const;
  bool ValidElectrode(int e) const { return e >= 0 && e < RefrElectrodes.Length(); }
  void TraceRange(int first, int last, int slot);

  // Copies of the grid.
  std::vector<double> x_, d_, zs_;
  int nx_ = 0, nz_ = 0, cols_ = 0, rows_ = 0;
  std::vector<triangle> cells_;
  std::vector<node> nodes_;
  std::vector<IntPoint> sides_;               // (smaller, larger) side per position
  std::vector<std::vector<int>> visibility_;  // per position
  int cornerTopLeft_ = 0, cornerTopRight_ = 0, cornerBottomRight_ = 0, cornerBottomLeft_ = 0;
  std::vector<std::int32_t> distinctShots_;
  int dataCount_ = 0;

  // Per slot.
  std::vector<std::int32_t> nodeList_[kSlots];
  int listCount_[kSlots] = {-1, -1, -1, -1};
  alevels trees_[kSlots];
  std::vector<std::int32_t> deepestRows_[kSlots];
  std::vector<bool> touched_[kSlots];

  bool sensitivityMode_ = false;
  int columnOffset_ = 0, rowOffset_ = 0;
  int workers_ = 1;
  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace qv::refr
