/*
 * Computes first-arrival times from the shots to their receivers and, in a sensitivity run, the
 * length of each ray within the cells it crosses. Forward clears the per-slot records, loads the
 * slownesses and traces the sources, on the workers if there is a pool. For a source, TraceSource
 * lets Traveltimes settle the region's nodes, then reads the receiver times and walks the
 * predecessor chains back to the shot. Workers write node state, depth rows and touched flags
 * under their own slot; the last two are merged after tracing. CalcSensitivities wraps
 * Forward(false), so the grid must already have been built by Forward(true).
 */
#include <algorithm>
#include <cmath>

#include "engine/refraction_solver.h"
#include "engine/worker_pool.h"

// Tracing the shots: the region of a source's rays, Dijkstra's loop over it, the
// receivers' times, the ray walk that gives each crossed cell its length, and the line
// of the deepest ray coverage.
namespace qv::refr {

int EdgeNodesX = 10;
int EdgeNodesZ = 10;

namespace {

// Growth of a shot-receiver segment into the circle of its region.
constexpr double kRegionGrowth = 1.025;
// Share of the radius within which a node belongs to the region.
constexpr double kRegionShare = 0.8;
// Weight of an inactive cell in the choice of a segment's cell (never taken).
constexpr double kInactiveWeight = 1e20;
// Smoothing passes of the ray line.
constexpr int kRaySmoothing = 4;

// The region of one shot-receiver pair: centre, end points of the grown segment (its diameter),
// and the leftmost, rightmost, top and bottom points in px/pz. kept turns false when a larger
// circle makes this one redundant.
struct Circle {
  double cx = 0.0, cz = 0.0;
  double e1x = 0.0, e1z = 0.0, e2x = 0.0, e2z = 0.0;
  double radius = 0.0;
  double px[4] = {}, pz[4] = {};
  bool kept = true;
};

double Distance(double ax, double az, double bx, double bz) {
  return std::hypot(ax - bx, az - bz);
}

// Distance of (x, z) to the straight line through the circle's end points.
double LineDistance(const Circle& c, double x, double z) {
  const double dx = c.e2x - c.e1x, dz = c.e2z - c.e1z, length = std::hypot(dx, dz);
  // A receiver at the shot's position gives a segment of no length, so the distance to the point
  // replaces the division by zero.
  if (length == 0.0) return Distance(x, z, c.e1x, c.e1z);
  // The cross product of the segment and the vector to the point, divided by the segment's length,
  // is the perpendicular distance.
  return std::abs(dx * (z - c.e1z) - dz * (x - c.e1x)) / length;
}

}  // namespace

refrcl::refrcl(int workerCount) {
  // These are globals shared by all solvers, so constructing one overwrites values set earlier.
  EdgeNodesX = 10;
  EdgeNodesZ = 10;
  workers_ = workerCount > 0 ? std::min(workerCount, kSlots)
                             : std::min(WorkerPool::ProcessorCount(), kSlots);
  workers_ = std::max(workers_, 1);
  if (workers_ > 1) pool_ = std::make_unique<WorkerPool>(workers_);
}

// Defined here because unique_ptr needs the complete WorkerPool to delete it, and the class header
// only declares that type.
refrcl::~refrcl() = default;

// ParamMap is indexed row first, unlike SlownessGrid. Cells outside the map and numbers outside 0
// .. ParamCount-1 give -1, so callers need only test for p >= 0.
int refrcl::ParameterOfCell(const triangle& cell) const {
  if (cell.modelRow >= ParamMap.Length() || cell.modelColumn >= ParamMap[cell.modelRow].Length())
    return -1;
  const int p = ParamMap[cell.modelRow][cell.modelColumn];
  return p >= 0 && p < ParamCount ? p : -1;
}

// Adds rather than sets, since one ray can cross several cells of the same parameter: pieces of 3
// m and 4 m leave 7 in the datum's row. A missing column or a row outside it is skipped, and the
// parameter then stays untouched.
void refrcl::AddLength(int slot, int p, int datum, double length) {
  const int column = columnOffset_ + p, row = rowOffset_ + datum;
  if (column >= JacobianColumns.Length() || !JacobianColumns[column]) return;
  TSSEVector& v = *JacobianColumns[column];
  if (row < 0 || row >= v.Length()) return;
  v.SetValue(row, static_cast<float>(static_cast<long double>(v.GetValue(row)) + length));
  // The flags are a vector<bool>, which packs its bits, so workers must not share one; hence one
  // vector per slot.
  touched_[slot][p] = true;
}

void refrcl::Deepen(int slot, const triangle& t) {
  std::vector<std::int32_t>& rows = deepestRows_[slot];
  if (rows.empty()) return;
  // Cells beyond the last model column count towards that column.
  std::int32_t& d = rows[std::min<int>(t.modelColumn, static_cast<int>(rows.size()) - 1)];
  d = std::max(d, t.modelRow);
}

// Credits the ray piece between nodes a and b to one cell. Two nodes on a shared edge have both
// neighbouring cells in common; the one of least slowness is chosen, which is the cost Dijkstra's
// loop settled on. With slownesses 0.0005 and 0.001 the piece goes to the 0.0005 cell.
void refrcl::GiveSegment(int slot, int datum, int a, int b) {
  int chosen = -1;
  double least = kUnreached;
  for (const IntPoint& ca : nodes_[a].cells)
    for (const IntPoint& cb : nodes_[b].cells) {
      if (ca.x != cb.x) continue;
      const triangle& t = cells_[ca.x];
      // The inactive weight of 1e20 exceeds the starting value of least, 1e19, so a pair sharing
      // only inactive cells leaves chosen at -1.
      const double weight = t.active != 0.0 ? t.slowness : kInactiveWeight;
      if (weight < least) {
        least = weight;
        chosen = ca.x;
      }
    }
  if (chosen < 0) return;
  const triangle& t = cells_[chosen];
  Deepen(slot, t);
  const int p = ParameterOfCell(t);
  if (p >= 0) {
    const double length = Distance(nodes_[a].x, nodes_[a].z, nodes_[b].x, nodes_[b].z);
    AddLength(slot, p, datum, length);
  }
}

// Flags the nodes near the shot-receiver segments and returns how many nodes the region holds,
// including those PrepareSource flagged beforehand. That count sizes the tournament tree, so none
// may be left out.
int refrcl::SelectRayRegion(int k, int slot) {
  const source& s = RefrSources[k];
  const electrode& shot = RefrElectrodes[s.shot];
  std::vector<Circle> circles;
  for (const receiver& r : s.receivers) {
    if (!ValidElectrode(r.electrode)) continue;
    const electrode& e = RefrElectrodes[r.electrode];
    Circle c;
    c.cx = (shot.x + e.x) / 2;
    c.cz = (shot.z + e.z) / 2;
    const double hx = (shot.x - e.x) / 2, hz = (shot.z - e.z) / 2;
    // Both ends move 2.5% of the half length outward. For a shot at x = 0 and a receiver at x =
    // 100 on one level, the ends lie at -1.25 and 101.25 and the radius is 51.25.
    c.e1x = c.cx + kRegionGrowth * hx;
    c.e1z = c.cz + kRegionGrowth * hz;
    c.e2x = c.cx - kRegionGrowth * hx;
    c.e2z = c.cz - kRegionGrowth * hz;
    c.radius = Distance(c.e1x, c.e1z, c.e2x, c.e2z) / 2;
    const double px[4] = {c.cx - c.radius, c.cx + c.radius, c.cx, c.cx};
    const double pz[4] = {c.cz, c.cz, c.cz - c.radius, c.cz + c.radius};
    std::copy(px, px + 4, c.px);
    std::copy(pz, pz + 4, c.pz);
    circles.push_back(c);
  }
  // With the largest circles first, each circle need only be compared with the later ones, which
  // are no larger.
  std::stable_sort(circles.begin(), circles.end(),
                   [](const Circle& a, const Circle& b) { return a.radius > b.radius; });
  for (std::size_t i = 0; i < circles.size(); ++i) {
    if (!circles[i].kept) continue;
    const Circle& big = circles[i];
    for (std::size_t j = i + 1; j < circles.size(); ++j) {
      Circle& small = circles[j];
      if (!small.kept) continue;
      bool within = true;
      for (int q = 0; q < 4 && within; ++q)
        within = Distance(small.px[q], small.pz[q], big.cx, big.cz) <= big.radius;
      if (within) small.kept = false;
    }
  }
  // If no receiver is valid the box stays inverted and the test below rejects every node not
  // already flagged.
  double xmin = 1e30, xmax = -1e30, zmin = 1e30, zmax = -1e30;
  for (const Circle& c : circles)
    if (c.kept)
      for (int q = 0; q < 4; ++q) {
        xmin = std::min(xmin, c.px[q]);
        xmax = std::max(xmax, c.px[q]);
        zmin = std::min(zmin, c.pz[q]);
        zmax = std::max(zmax, c.pz[q]);
      }
  int counted = 0;
  for (node& n : nodes_) {
    if (n.inRegion[slot]) {
      ++counted;
      continue;
    }
    if (n.x < xmin || n.x > xmax || n.z < zmin || n.z > zmax) continue;
    for (const Circle& c : circles) {
      if (!c.kept) continue;
      const double delta = Distance(n.x, n.z, c.cx, c.cz);
      if (delta > c.radius) continue;
      // The line runs through the centre, so a node close to the centre is also close to the line,
      // and the first test merely saves the second. The region is thus the circle without its two
      // outer caps: at radius 51.25, nodes more than 41 from the line are left out.
      if (delta <= kRegionShare * c.radius ||
          LineDistance(c, n.x, n.z) <= kRegionShare * c.radius) {
        n.inRegion[slot] = 1;
        ++counted;
        break;
      }
    }
  }
  return counted;
}

// Resets the slot's state on all nodes, then forces the shot's and receivers' cells or nodes into
// the region before the circles are applied. Without this, an end point near the region's border
// might have no node to start from or arrive at.
int refrcl::PrepareSource(int k, int slot) {
  for (node& n : nodes_) {
    n.done[slot] = 0;
    n.time[slot] = kUnreached;
    n.predecessor[slot] = -1;
    n.inRegion[slot] = 0;
    n.listPosition[slot] = -1;
  }
  auto cellIntoRegion = [&](int cell) {
    for (std::int32_t n : cells_[cell].perimeter) nodes_[n].inRegion[slot] = 1;
  };
  const source& s = RefrSources[k];
  const electrode& shot = RefrElectrodes[s.shot];
  // Values from -3 down encode a cell: node -7 means cell 4.
  if (shot.node <= -3 && CellOfNode(shot.node) < static_cast<int>(cells_.size()))
    cellIntoRegion(CellOfNode(shot.node));
  for (const receiver& r : s.receivers) {
    if (!ValidElectrode(r.electrode)) continue;
    const electrode& e = RefrElectrodes[r.electrode];
    if (e.node <= -3)
      cellIntoRegion(CellOfNode(e.node));
    else if (e.node >= 0)
      nodes_[e.node].inRegion[slot] = 1;
  }
  return SelectRayRegion(k, slot);
}

// Dijkstra's algorithm from the shot over the region's nodes. It leaves times and predecessors in
// the slot; nodes it does not reach keep kUnreached and predecessor -1. A start of 0 or more is a
// node, -3 or less a position inside a cell.
void refrcl::Traveltimes(int start, int k, int slot) {
  int m = PrepareSource(k, slot);
  if (start == -1 || start == -2) return;  // not attached
  // The shot's own node always belongs to its region (the list starts with it).
  if (start >= 0 && !nodes_[start].inRegion[slot]) {
    nodes_[start].inRegion[slot] = 1;
    ++m;
  }
  TournamentInit(trees_[slot], m);
  std::vector<std::int32_t>& list = nodeList_[slot];
  int& count = listCount_[slot];
  int current = -1;
  if (start >= 0) {
    node& n = nodes_[start];
    n.predecessor[slot] = -1;
    n.time[slot] = 0.0;
    count = 0;
    // The start node is settled directly and never enters the tree; its done flag keeps it out
    // when its bucket is searched again.
    list[0] = start;
    n.listPosition[slot] = 0;
    current = start;
  } else {
    const triangle& c = cells_[CellOfNode(start)];
    const electrode& shot = RefrElectrodes[RefrSources[k].shot];
    count = -1;
    for (std::int32_t id : c.perimeter) {
      node& n = nodes_[id];
      // A node already listed is skipped, so it keeps a single list position.
      if (!n.inRegion[slot] || n.listPosition[slot] >= 0) continue;
      list[++count] = id;
      n.listPosition[slot] = count;
      n.predecessor[slot] = -1;
      // The shot lies inside the cell, so each perimeter node starts with the time of the straight
      // leg to it: 2 m at slowness 0.001 gives 0.002.
      n.time[slot] = Distance(n.x, n.z, shot.x, shot.z) * c.slowness;
      TournamentLower(slot, id, n.time[slot]);
    }
    if (count < 0) return;
    // The earliest of the starting nodes is settled first, as every later one.
    current = TournamentPop(slot);
  }
  const int lastNode = static_cast<int>(nodes_.size()) - 1;
  int i = 0;
  while (current >= 0) {
    node& cur = nodes_[current];
    // Must be set before the next TournamentPop, which leaves done nodes out when it recomputes a
    // bucket.
    cur.done[slot] = 1;
    const double t0 = cur.time[slot];
    for (const IntPoint& entry : cur.cells) {
      const triangle& cell = cells_[entry.x];
      if (cell.active == 0.0) continue;
      const std::vector<int>& visible = visibility_[entry.y];
      const std::vector<double>& dist = cell.distances[entry.y];
      for (std::size_t v = 0; v < visible.size(); ++v) {
        const int id = cell.perimeter[visible[v]];
        node& n = nodes_[id];
        // A node whose time is not above t0 cannot be improved, since a segment's cost is not
        // negative.
        if (!n.inRegion[slot] || n.done[slot] || !(n.time[slot] > t0)) continue;
        const double t = t0 + dist[v] * cell.slowness;
        if (t < n.time[slot]) {
          // The list position must exist before TournamentLower is called, because the bucket is
          // derived from it. A node listed earlier keeps its position and only has its time
          // lowered.
          if (n.listPosition[slot] < 0) {
            list[++count] = id;
            n.listPosition[slot] = count;
          }
          TournamentLower(slot, id, t);
          n.time[slot] = t;
          n.predecessor[slot] = current;
        }
      }
    }
    ++i;
    // i counts settled nodes while count is the last list index, so i > count means that every
    // listed node is settled. If the start node reaches nothing, i = 1 and count = 0 end the loop.
    if (i > count || i > lastNode) break;
    current = TournamentPop(slot);
  }
}

// Fills the receiver times of source k and, in sensitivity mode, adds its ray lengths to the
// Jacobian. Receiver i belongs to datum firstDatum + i, even when earlier receivers were skipped
// as invalid.
void refrcl::TraceSource(int k, int slot) {
  source& s = RefrSources[k];
  // A source without receivers has no region to trace.
  if (s.receivers.IsEmpty() || !ValidElectrode(s.shot)) return;
  const electrode& shot = RefrElectrodes[s.shot];
  Traveltimes(shot.node, k, slot);
  auto deepen = [&](const triangle& t) { Deepen(slot, t); };
  for (int i = 0; i < s.receivers.Length(); ++i) {
    receiver& r = s.receivers[i];
    if (!ValidElectrode(r.electrode)) {
      r.time = kUnreached;
      continue;
    }
    const electrode& e = RefrElectrodes[r.electrode];
    const int datum = s.firstDatum + i;
    int walk = e.node;
    if (e.node <= -3) {
      const triangle& c = cells_[CellOfNode(e.node)];
      double least = 1e30;
      int chosen = c.perimeter[0];
      for (std::int32_t id : c.perimeter) {
        const double v = Distance(nodes_[id].x, nodes_[id].z, e.x, e.z) * c.slowness;
        if (v < least) {
          least = v;
          chosen = id;
        }
      }
      // The straight leg from the chosen perimeter node to the receiver completes the time. Its
      // length is credited here because the walk below covers only pieces between nodes.
      r.time = nodes_[chosen].time[slot] + least;
      deepen(c);
      const int p = ParameterOfCell(c);
      if (sensitivityMode_ && p >= 0)
        AddLength(slot, p, datum, Distance(nodes_[chosen].x, nodes_[chosen].z, e.x, e.z));
      walk = chosen;
    } else if (e.node >= 0) {
      r.time = nodes_[e.node].time[slot];
    } else {
      r.time = kUnreached;
      continue;
    }
    // A plain forward run stops here, so only the cells holding receivers have entered its depth
    // rows.
    if (!sensitivityMode_) continue;
    int b = walk;
    // The chain ends at the node without a predecessor: the shot's own node, or a perimeter node
    // of the shot's cell, whose remaining leg is added after the loop.
    for (int q = nodes_[b].predecessor[slot]; q >= 0; q = nodes_[b].predecessor[slot]) {
      GiveSegment(slot, datum, b, q);
      b = q;
    }
    if (shot.node <= -3) {
      const triangle& c = cells_[CellOfNode(shot.node)];
      deepen(c);
      const int p = ParameterOfCell(c);
      if (p >= 0) AddLength(slot, p, datum, Distance(nodes_[b].x, nodes_[b].z, shot.x, shot.z));
    }
  }
}

// Both bounds are included, so the range 0 .. -1 of an empty source list traces nothing.
void refrcl::TraceRange(int first, int last, int slot) {
  for (int k = first; k <= last; ++k) TraceSource(k, slot);
}

// The per-slot records are cleared first because tracing only raises depths and sets flags.
// LoadSlowness follows BuildGrid, so that rebuilt cells receive their slownesses too.
void refrcl::Forward(bool rebuild) {
  const int modelColumns = ParamMap.IsEmpty() ? 0 : ParamMap[0].Length();
  for (int s = 0; s < kSlots; ++s) {
    deepestRows_[s].assign(modelColumns, 0);
    touched_[s].assign(std::max(ParamCount, 0), false);
  }
  if (rebuild) BuildGrid();
  LoadSlowness();
  if (cells_.empty()) return;

  // Every source is traced from its own shot.
  const int S = RefrSources.Length();
  // A single source gains nothing from the pool and runs on the calling thread in slot 0.
  if (!pool_ || S < 2) {
    TraceRange(0, S - 1, 0);
  } else {
    pool_->Run(WorkerPool::UnitShape::Range, S,
               [&](int first, int last, int worker) { TraceRange(first, last, worker); });
  }

  std::vector<std::int32_t> combined(modelColumns, 0);
  for (int s = 0; s < kSlots; ++s)
    for (int c = 0; c < modelColumns; ++c) combined[c] = std::max(combined[c], deepestRows_[s][c]);
  // Row 0 stands both for a column no ray entered and for one crossed only in its top row, so with
  // nothing deeper the previous line is kept.
  if (!combined.empty() && *std::max_element(combined.begin(), combined.end()) > 0)
    BuildRayCuttingPolygon(combined);
}

// Draws the line through the deepest rows g, one entry per model column. Each column gives a point
// at its left grid line, on the top level of its deepest row, and one at its middle, on the mean
// bottom level of its own and the next column's deepest rows.
void refrcl::BuildRayCuttingPolygon(const std::vector<std::int32_t>& g) {
  RayCuttingPolygon = arofcomplexM();
  // Columns beyond the grid's cells have no lines to stand on.
  const int n = std::min<int>(g.size(), cols_);
  if (n < 2) return;
  const int last = n - 1;
  // The line starts one column before the first deep one and ends one after the last. For g = 0 0
  // 3 2 0 0, f is 1 and l is 4.
  int f = -1, l = -1;
  for (int i = 0; i + 1 < n; ++i)
    if (g[i + 1] != 0) {
      f = i;
      break;
    }
  for (int i = last; i >= 1; --i)
    if (g[i - 1] != 0) {
      l = i;
      break;
    }
  if (f < 0 || l < f) return;
  std::vector<double> px, pz;
  for (int i = f; i <= l; ++i) {
    px.push_back(x_[i]);
    pz.push_back(NodeDepth(i, g[i]));
    px.push_back((x_[i] + x_[i + 1]) / 2);
    pz.push_back((NodeDepth(i, g[i] + 1) + NodeDepth(i + 1, g[std::min(i + 1, last)] + 1)) / 2);
  }
  // There is one more grid line than there are columns, so the closing point stands on line l + 1
  // while the index into g is clamped.
  px.push_back(x_[l + 1]);
  pz.push_back(NodeDepth(l + 1, g[std::min(l + 1, last)]));
  const std::size_t m = pz.size();
  for (int pass = 0; pass < kRaySmoothing && m > 1; ++pass) {
    // Each pass reads the old depths and writes a copy, so no mean mixes in values already
    // smoothed. Depths 0, 9, 0 become 3, 3, 3; the end points count double in their own means.
    std::vector<double> z = pz;
    z[0] = (2 * pz[0] + pz[1]) / 3;
    z[m - 1] = (pz[m - 2] + 2 * pz[m - 1]) / 3;
    for (std::size_t i = 1; i + 1 < m; ++i) z[i] = (pz[i - 1] + pz[i] + pz[i + 1]) / 3;
    pz = z;
  }
  RayCuttingPolygon = arofcomplexM(static_cast<int>(m));
  for (std::size_t i = 0; i < m; ++i)
    RayCuttingPolygon[static_cast<int>(i)] = complex{px[i], pz[i]};
}

// The first cell of the parameter's group stands for the whole group. A parameter beyond
// ParamGroup is its own group, and a missing group or cell gives 1.0, which leaves the slowness
// factor out of the scaling.
double refrcl::ParameterSlowness(int p) const {
  const int group = p < ParamGroup.Length() ? ParamGroup[p] : p;
  if (group < 0 || group >= ParamCells.Length() || ParamCells[group].IsEmpty()) return 1.0;
  const IntPoint cell = ParamCells[group][0];
  if (cell.x < 0 || cell.x >= SlownessGrid.Length() || cell.y < 0 ||
      cell.y >= SlownessGrid[cell.x].Length())
    return 1.0;
  return SlownessGrid[cell.x][cell.y];
}

void refrcl::CalcSensitivities(int mainParameterCount, int mainDataRows) {
  ParamTouched = arofboolM(std::max(ParamCount, 0));
  columnOffset_ = mainParameterCount;
  rowOffset_ = mainDataRows;
  // Must be set before Forward, since TraceSource adds lengths only in this mode; it is cleared
  // afterwards so that later forward runs leave the Jacobian alone.
  sensitivityMode_ = true;
  Forward(false);
  sensitivityMode_ = false;
  // Each worker flagged the parameters of its own sources.
  for (int s = 0; s < kSlots; ++s)
    for (int p = 0; p < static_cast<int>(touched_[s].size()) && p < ParamTouched.Length(); ++p)
      if (touched_[s][p]) ParamTouched[p] = true;

  for (int p = 0; p < ParamCount; ++p) {
    const int column = columnOffset_ + p;
    if (column >= JacobianColumns.Length() || !JacobianColumns[column]) continue;
    TSSEVector& v = *JacobianColumns[column];
    const double sp = ParameterSlowness(p);
    for (const source& s : RefrSources)
      for (int i = 0; i < s.receivers.Length(); ++i) {
        const int row = rowOffset_ + s.firstDatum + i;
        if (row < 0 || row >= v.Length()) continue;
        // The stored length is dt/ds, and multiplying by s/t makes it logarithmic. A 50 m length
        // with t = 0.1 s and s = 0.001 s/m gives 50 * 10 * 0.001 = 0.5, the share of the
        // traveltime spent in this parameter.
        float value = static_cast<float>(v.GetValue(row) * InverseTime(s.receivers[i].time));
        value = static_cast<float>(value * sp);
        v.SetValue(row, value);
      }
  }
}

}  // namespace qv::refr
