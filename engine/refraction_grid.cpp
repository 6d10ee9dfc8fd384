/*
 * Turns the grid lines, levels and surface into a graph for shortest paths: nodes sit on cell
 * edges, and a cell links the nodes that see each other across it. BuildGrid runs the steps in a
 * fixed order. The perimeter tables come first because cells and nodes look up corner positions in
 * them; attaching electrodes moves nodes, so the distances are measured after that. PerimeterNode
 * and BuildNodes compute the same numbering separately and must be changed together. LoadSlowness
 * is not called by BuildGrid and needs the cells it has made.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/refraction_solver.h"

// The shortest-path grid: perimeter tables, cells, nodes with their cell lists, the
// attachment of shots and receivers, the per-cell distance tables and the numbering of
// the data.
namespace qv::refr {
namespace {

// Surface positions (depth below this) take their nearest node whatever its distance.
constexpr double kSurfaceDepth = 0.01;
// A buried position takes a node nearer than this.
constexpr double kNodeSnap = 0.1;
// ... or its nearest node when that lies this near a vertical grid line.
constexpr double kLineSnap = 0.05;
// A point this near a vertex (in both coordinates) counts as outside a cell.
constexpr double kVertexTolerance = 1e-10;

double Distance(double ax, double az, double bx, double bz) {
  return std::hypot(ax - bx, az - bz);
}

// Even-odd test with a ray towards increasing x.
bool InsideQuadrilateral(const double (&vx)[4], const double (&vz)[4], double x, double z) {
  for (int i = 0; i < 4; ++i)
    if (std::abs(vx[i] - x) < kVertexTolerance && std::abs(vz[i] - z) < kVertexTolerance)
      return false;
  bool inside = false;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const double za = vz[i], zb = vz[j];
    // Half-open ranges count a ray through a shared vertex once where the outline passes through
    // its level, and a level edge matches neither range, so the division never sees zb == za.
    if ((zb <= z && z < za) || (za <= z && z < zb)) {
      const double cross = vx[i] + (z - za) * (vx[j] - vx[i]) / (zb - za);
      if (cross > x) inside = !inside;
    }
  }
  return inside;
}

}  // namespace

void refrcl::BuildGrid() {
  x_.assign(GridX.begin(), GridX.end());
  d_.assign(DepthLevels.begin(), DepthLevels.end());
  zs_.assign(SurfaceZ.begin(), SurfaceZ.end());
  nx_ = static_cast<int>(std::min(x_.size(), zs_.size()));
  x_.resize(nx_);
  zs_.resize(nx_);
  nz_ = static_cast<int>(d_.size());
  cols_ = std::max(nx_ - 1, 0);
  rows_ = std::max(nz_ - 1, 0);
  BuildPerimeterTables();
  BuildCells();
  BuildNodes();
  AttachElectrodes();
  BuildCellDistances();
  dataCount_ = 0;
  for (source& s : RefrSources) {
    // Data are numbered source after source: sources with 3 and 5 receivers start at 0 and 3, and
    // dataCount_ ends at 8.
    s.firstDatum = dataCount_;
    dataCount_ += s.receivers.Length();
  }
}

void refrcl::BuildPerimeterTables() {
  // Positions run clockwise from the top-left corner, with A nodes on a horizontal edge and B on a
  // vertical one, corners included. A = 4 and B = 3 give 10 positions with corners at 0, 3, 5 and
  // 8.
  const int A = EdgeNodesX, B = EdgeNodesZ, P = 2 * A + 2 * B - 4;
  cornerTopLeft_ = 0;
  cornerTopRight_ = A - 1;
  cornerBottomRight_ = A + B - 2;
  cornerBottomLeft_ = 2 * A + B - 3;
  // Sides are 0 top, 1 right, 2 bottom, 3 left. An edge node repeats its side, a corner holds the
  // two it joins.
  sides_.assign(P, IntPoint{});
  for (int p = 0; p < P; ++p) {
    if (p == cornerTopLeft_)
      sides_[p] = {0, 3};
    else if (p < cornerTopRight_)
      sides_[p] = {0, 0};
    else if (p == cornerTopRight_)
      sides_[p] = {0, 1};
    else if (p < cornerBottomRight_)
      sides_[p] = {1, 1};
    else if (p == cornerBottomRight_)
      sides_[p] = {1, 2};
    else if (p < cornerBottomLeft_)
      sides_[p] = {2, 2};
    else if (p == cornerBottomLeft_)
      sides_[p] = {2, 3};
    else
      sides_[p] = {3, 3};
  }
  visibility_.assign(P, {});
  for (int p = 0; p < P; ++p)
    for (int q = 0; q < P; ++q) {
      // A top-edge node {0, 0} sees a right-edge node {1, 1}, but another top-edge node only at
      // the next position; longer ways along the edge go through the nodes between. The neighbour
      // test wraps, as position P - 1 touches position 0.
      const IntPoint a = sides_[p], b = sides_[q];
      const bool across = a.x != b.x && a.y != b.y;
      const bool neighbours =
          std::abs(p - q) == 1 || (p == 0 && q == P - 1) || (q == 0 && p == P - 1);
      if (across || (neighbours && (a.x == b.x || a.y == b.y))) visibility_[p].push_back(q);
    }
}

int refrcl::MirrorPosition(int p) const {
  // With A = 4 and B = 3, top 1 maps to bottom 7 and right 4 to left 9, and back again. Corners
  // give -1, since up to four cells share them.
  const int A = EdgeNodesX, B = EdgeNodesZ;
  if (p > cornerTopLeft_ && p < cornerTopRight_) return 2 * A + B - 3 - p;          // top -> bottom
  if (p > cornerBottomRight_ && p < cornerBottomLeft_) return 2 * A + B - 3 - p;    // bottom -> top
  if (p > cornerTopRight_ && p < cornerBottomRight_) return 3 * A + 2 * B - 5 - p;  // right -> left
  if (p > cornerBottomLeft_) return 3 * A + 2 * B - 5 - p;                          // left -> right
  return -1;
}

int refrcl::PerimeterNode(int c, int r, int position) const {
  const int A = EdgeNodesX, B = EdgeNodesZ;
  // Nodes on vertical lines come first, Nv per line and H in total; the inner nodes of horizontal
  // edges follow, by column, then place along the edge, then level. With A = 4, B = 3, two rows
  // and three lines, Nv is 5 and H is 15, and cell (0, 0) has the perimeter 0, 15, 18, 5, 6, 7,
  // 19, 16, 2, 1.
  const int Nv = rows_ * (B - 1) + 1, H = nx_ * Nv;
  const int horizontal = H + (A - 2) * c * (rows_ + 1);
  if (position == 0) return c * Nv + (B - 1) * r;
  if (position <= A - 2) return horizontal + (position - 1) * (rows_ + 1) + r;
  if (position <= A + B - 2) return (c + 1) * Nv + (B - 1) * r + (position - (A - 1));
  if (position <= 2 * A + B - 4) {
    const int m = position - (A + B - 1);
    return horizontal + (A - 3 - m) * (rows_ + 1) + r + 1;
  }
  const int m = position - (2 * A + B - 3);
  return c * Nv + (B - 1) * r + (B - 1 - m);
}

void refrcl::BuildCells() {
  const int P = PerimeterSize();
  const int lastColumn = SlownessGrid.IsEmpty() ? 0 : SlownessGrid.High();
  const int lastRow =
      SlownessGrid.IsEmpty() || SlownessGrid[0].IsEmpty() ? 0 : SlownessGrid[0].High();
  cells_.assign(static_cast<std::size_t>(cols_) * rows_, triangle{});
  for (int c = 0; c < cols_; ++c)
    for (int r = 0; r < rows_; ++r) {
      triangle& t = cells_[CellIndex(c, r)];
      t.perimeter.resize(P);
      for (int p = 0; p < P; ++p) t.perimeter[p] = PerimeterNode(c, r, p);
      t.active = 1.0;
      // Cells beyond the slowness grid take its last column or row: with 10 columns, cell column
      // 12 reads column 9.
      t.modelColumn = std::min(c, lastColumn);
      t.modelRow = std::min(r, lastRow);
      t.gridColumn = c;
      t.gridRow = r;
    }
}

void refrcl::NodeCells(int n, int cell, int position) {
  node& nd = nodes_[n];
  nd.cells.push_back({cell, position});
  const int c = cell / rows_, r = cell % rows_;
  auto add = [&](int column, int row, int p) {
    if (column < 0 || column >= cols_ || row < 0 || row >= rows_) return;
    const int other = CellIndex(column, row);
    if (other != cell) nd.cells.push_back({other, p});
  };
  // A corner: the grid point (i, j) and the up to four cells around it.
  int i = -1, j = -1;
  if (position == cornerTopLeft_)
    i = c, j = r;
  else if (position == cornerTopRight_)
    i = c + 1, j = r;
  else if (position == cornerBottomRight_)
    i = c + 1, j = r + 1;
  else if (position == cornerBottomLeft_)
    i = c, j = r + 1;
  if (i >= 0) {
    // Seen from the point, the cell to the lower right has it as top-left corner, and so on round;
    // cells outside the grid are dropped in add.
    add(i, j, cornerTopLeft_);
    add(i - 1, j, cornerTopRight_);
    add(i, j - 1, cornerBottomLeft_);
    add(i - 1, j - 1, cornerBottomRight_);
    return;
  }
  // An edge node has at most one other cell, which sees it at the mirrored position. The
  // comparisons below rely on the corners having returned already.
  const int mirrored = MirrorPosition(position);
  if (position < cornerTopRight_)
    add(c, r - 1, mirrored);
  else if (position < cornerBottomRight_)
    add(c + 1, r, mirrored);
  else if (position < cornerBottomLeft_)
    add(c, r + 1, mirrored);
  else
    add(c - 1, r, mirrored);
}

void refrcl::BuildNodes() {
  const int A = EdgeNodesX, B = EdgeNodesZ;
  const int Nv = rows_ * (B - 1) + 1, H = nx_ * Nv;
  const int count = cols_ > 0 && rows_ > 0 ? H + (A - 2) * cols_ * (rows_ + 1) : 0;
  nodes_.assign(count, node{});
  for (int s = 0; s < kSlots; ++s) nodeList_[s].assign(count, -1);
  if (count == 0) return;

  for (int i = 0; i < nx_; ++i) {
    const int column = i < cols_ ? i : i - 1;
    for (int r = 0; r <= rows_; ++r) {
      const int base = i * Nv + (B - 1) * r;
      const double top = NodeDepth(i, r);
      const int row = r < rows_ ? r : r - 1;
      // The level's node: top-left corner of the cell right of it (top-right on the
      // last line; bottom corners on the bottom level).
      nodes_[base].x = x_[i];
      nodes_[base].z = top;
      const bool right = i < cols_, bottom = r == rows_;
      const int corner = bottom ? (right ? cornerBottomLeft_ : cornerBottomRight_)
                                : (right ? cornerTopLeft_ : cornerTopRight_);
      NodeCells(base, CellIndex(column, row), corner);
      if (r == rows_) break;
      // B - 2 inner nodes divide the edge evenly: B = 3 between depths 2 and 4 gives a step of 1
      // and one node at 3.
      const double step = std::abs(NodeDepth(i, r + 1) - top) / (B - 1);
      for (int k = 0; k < B - 2; ++k) {
        node& nd = nodes_[base + 1 + k];
        nd.x = x_[i];
        nd.z = top + (k + 1) * step;
        // Left edge of the cell to the right (position 2A+2B-5-k counts upward), or
        // right edge of the cell to the left on the last line.
        const int position = right ? 2 * A + 2 * B - 5 - k : A + k;
        NodeCells(base + 1 + k, CellIndex(column, r), position);
      }
    }
  }
  for (int c = 0; c < cols_; ++c)
    for (int k = 0; k <= A - 3; ++k)
      for (int j = 0; j <= rows_; ++j) {
        const int n = H + (A - 2) * c * (rows_ + 1) + k * (rows_ + 1) + j;
        const double f = static_cast<double>(k + 1) / (A - 1);
        nodes_[n].x = x_[c] + f * (x_[c + 1] - x_[c]);
        nodes_[n].z = NodeDepth(c, j) + f * (NodeDepth(c + 1, j) - NodeDepth(c, j));
        // Top edge of the cell below, or bottom edge of the cell above on the last level.
        if (j < rows_)
          NodeCells(n, CellIndex(c, j), 1 + k);
        else
          NodeCells(n, CellIndex(c, j - 1), 2 * A + B - 4 - k);
      }
}

void refrcl::AttachElectrodes() {
  const int N = static_cast<int>(nodes_.size());
  for (electrode& e : RefrElectrodes) {
    e.node = -1;
    if (N == 0) continue;
    int nearest = -1;
    double best = std::numeric_limits<double>::infinity();
    for (int n = 0; n < N; ++n) {
      const double dist = Distance(nodes_[n].x, nodes_[n].z, e.x, e.z);
      // A node is taken only when it is at least as near as the best so far, so e.node ends at the
      // nearest one. Equal distances go to the later node.
      if (dist <= best) {
        best = dist;
        nearest = n;
        if (dist < kNodeSnap || std::abs(e.depth) < kSurfaceDepth) e.node = n;
      }
    }
    if (e.node == -1)
      for (int i = 0; i < nx_; ++i)
        if (std::abs(nodes_[nearest].x - x_[i]) <= kLineSnap) {
          e.node = nearest;
          break;
        }
    if (e.node == -1)
      for (int i = 0; i < cols_ && e.node == -1; ++i) {
        if (!(x_[i] < e.x && e.x < x_[i + 1])) continue;
        for (int r = 0; r < rows_; ++r) {
          const double vx[4] = {x_[i], x_[i + 1], x_[i + 1], x_[i]};
          const double vz[4] = {NodeDepth(i, r), NodeDepth(i + 1, r), NodeDepth(i + 1, r + 1),
                                NodeDepth(i, r + 1)};
          if (InsideQuadrilateral(vx, vz, e.x, e.z)) {
            e.node = InsideCell(CellIndex(i, r));
            break;
          }
        }
        break;  // only the first column that brackets x
      }
    if (e.node == -1) e.node = nearest;
    if (e.node >= 0) {
      // The node moves to the exact position, so path lengths start and end there; electrodes
      // later in the list are then matched against the moved node.
      nodes_[e.node].x = e.x;
      nodes_[e.node].z = e.z;
    }
  }
  distinctShots_.clear();
  for (const source& s : RefrSources)
    if (std::find(distinctShots_.begin(), distinctShots_.end(), s.shot) == distinctShots_.end())
      distinctShots_.push_back(s.shot);
}

void refrcl::BuildCellDistances() {
  const int P = PerimeterSize();
  for (triangle& t : cells_) {
    t.distances.assign(P, {});
    for (int p = 0; p < P; ++p) {
      const node& a = nodes_[t.perimeter[p]];
      // distances[p] runs parallel to visibility_[p]: the value at i belongs to the node at
      // position visibility_[p][i].
      for (int q : visibility_[p]) {
        const node& b = nodes_[t.perimeter[q]];
        t.distances[p].push_back(Distance(a.x, a.z, b.x, b.z));
      }
    }
    const double tl = nodes_[t.perimeter[cornerTopLeft_]].z;
    const double bl = nodes_[t.perimeter[cornerBottomLeft_]].z;
    const double tr = nodes_[t.perimeter[cornerTopRight_]].z;
    const double br = nodes_[t.perimeter[cornerBottomRight_]].z;
    // A cell with no height on both sides is switched off; one pinched out on a single side stays
    // active.
    if (tl == bl && tr == br) t.active = 0.0;
  }
}

void refrcl::LoadSlowness() {
  for (triangle& t : cells_) {
    // A column or row that the slowness grid does not hold gives slowness 0.
    const bool present =
        t.modelColumn < SlownessGrid.Length() && t.modelRow < SlownessGrid[t.modelColumn].Length();
    t.slowness = present ? SlownessGrid[t.modelColumn][t.modelRow] : 0.0;
  }
}

}  // namespace qv::refr
