/*
 * Turns the model grid into the finite element mesh and the storage of the forward solution.
 * BuildPaddedGrid comes first: it pads the grid lines, finds the surface under each column and
 * sizes the bands and vectors. BuildNodesAndElements then places the nodes, links the elements to
 * model cells and computes their matrices, and finally ties the electrodes to the mesh. Nodes and
 * elements are both numbered down one column after the other, and the index arithmetic throughout
 * depends on that.
 */
#include "engines64/engine_mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/extended_grid.h"
#include "engine/fe_element.h"
#include "engine/mesh_point_location.h"
#include "engine/secondary_geometry.h"
#include "engines64/electrode_nodes.h"
#include "engines64/vector_kernels.h"

namespace qv::engine64 {
namespace {

// The z rule of NodeDepth for a column with surface t.
double DepthBelow(const EngineState& st, double t, double d) {
  if (d < 0.0) {
    // Water rows: d = -1 is the water level s, rows collapse where the ground lies above
    // it. The height is taken in single precision.
    const float h = static_cast<float>(std::max(t - st.WaterLevels[1], 0.0));
    // With the ground at 5 and the water level at 2, h is 3: d = -0.5 gives 3.5 and d = -1 gives
    // 2.
    return t + d * static_cast<double>(h);
  }
  const double bottom = st.ModelZ.IsEmpty() ? 0.0 : st.ModelZ[st.ModelZ.High()];
  // A grid without depth has nothing to stretch over (and no division by it).
  const double stretch = bottom != 0.0 ? 1.0 + st.TopoDamping * (st.MaxTopo - t) / bottom : 1.0;
  // Rows are stretched where the surface value is below MaxTopo, but never past MaxTopo + d. With
  // t = 0, MaxTopo = 2, a model depth of 10 and TopoDamping 1, d = 5 gives 6; with damping 2, d =
  // 10 would give 14 and is held at 12.
  const double z1 = t + d * stretch;
  const double z2 = st.MaxTopo + d;
  return std::min(z1, z2);
}

ararofdoubleM BandMatrix(int rows, int width) {
  return MakeMatrix<arofdoubleM>(rows, width);
}

}  // namespace

void BuildPaddedGrid(EngineState& st) {
  MeshState& m = st.Mesh;
  m.StrikeCos =
      st.StrikeAngle == 0.0 ? 1.0 : std::cos(st.StrikeAngle * (1.0 / 180.0) * std::numbers::pi);
  st.PadX = kMeshPadCells;
  st.PadZ = kMeshPadCells;
  st.GrowX = kMeshPadGrowth;
  st.GrowZ = kMeshPadGrowth;

  const int nx = st.ModelX.Length();
  m.MeshX = PadColumnsBothSides(st.ModelX, st.PadX, st.GrowX);
  m.MeshTopo = arofdoubleM(m.MeshX.Length());
  // Padding columns repeat the surface of the nearest model column: with PadX 3 and 5 model
  // columns, mesh columns 0 to 3 take entry 0 and column 10 takes entry 4. A topography table, if
  // used, then overrides all columns.
  for (int k = 0; k < m.MeshTopo.Length(); ++k)
    m.MeshTopo[k] = st.ModelTopo[std::clamp(k - st.PadX, 0, nx - 1)];
  if (st.UseTopoTable && !st.TopoTable.IsEmpty())
    for (int k = 0; k < m.MeshTopo.Length(); ++k)
      m.MeshTopo[k] = InterpolateTable(m.MeshX[k], st.TopoTable);
  m.MeshZ = ExtendGridLines(st.ModelZ, st.PadZ, st.GrowZ);

  m.MeshNX = m.MeshX.Length();
  m.MeshNZ = m.MeshZ.Length();
  m.NodeCount = m.MeshNX * m.MeshNZ;
  m.ElementCount = (m.MeshNX - 1) * (m.MeshNZ - 1);

  // The corners of an element are n, n + 1, n + MeshNZ and n + MeshNZ + 1, so the largest index
  // difference is MeshNZ + 1, and the main diagonal adds one. Four node rows need a width of 6.
  const int width = m.MeshNZ + 2;
  AssemblyState& a = st.Assembly;
  ForwardState& f = st.Forward;
  a.SystemBand = BandMatrix(m.NodeCount, width);
  a.UnitBand = st.SingularityRemoval ? BandMatrix(m.NodeCount, width) : ararofdoubleM();
  f.FactorBand = st.SingularityRemoval ? BandMatrix(m.NodeCount, width) : a.SystemBand;
  // One row per worker keeps the threads out of each other's vectors; a thread count of 0 still
  // gets one.
  f.WorkerVectors = BandMatrix(std::max(st.ThreadCount, 1), m.NodeCount);
  f.WorkerPrimaries = st.SingularityRemoval ? BandMatrix(std::max(st.ThreadCount, 1), m.NodeCount)
                                            : ararofdoubleM();
  a.PrimaryPotential = arofdoubleM(m.NodeCount);
  a.RightSide = arofdoubleM(m.NodeCount);
  f.Potential = arofdoubleM(m.NodeCount);
  // No electrode has this index, so a source remembered from an earlier mesh cannot match.
  a.LastSourceElectrode = -1;

  // NodeDepth and ModelDepthAt both read MaxTopo, so it has to be set before either is called.
  st.MaxTopo = *std::max_element(m.MeshTopo.begin(), m.MeshTopo.end());

  // Counted afresh, so that a second build does not add to the old total.
  st.DataCount = 0;
  for (Source& s : st.SourceList) {
    const int count = ReceiverCount(s);
    s.PotentialSum = arofdoubleM(count);
    s.PotentialSumB = arofdoubleM(count);
    st.DataCount += count;
  }
}

double NodeDepth(const EngineState& st, int column, int row) {
  return DepthBelow(st, st.Mesh.MeshTopo[column], st.Mesh.MeshZ[row]);
}

// The column counts model columns, without the padding, and the depth need not be a grid line.
double ModelDepthAt(const EngineState& st, int column, double depth) {
  return DepthBelow(st, st.ModelTopo[column], depth);
}

void BuildNodesAndElements(EngineState& st) {
  MeshState& m = st.Mesh;
  double sumX = 0.0, sumZ = 0.0;
  int count = 0;
  // A negative index stands for an absent electrode and is skipped. An electrode used by several
  // sources counts once for each use.
  auto add = [&](int e) {
    if (e < 0) return;
    sumX += st.ElectrodeList[e].x;
    sumZ += st.ElectrodeList[e].MeshZ;
    ++count;
  };
  for (const Source& s : st.SourceList) {
    add(s.AElectrode);
    add(s.BElectrode);
  }
  // Without a current electrode nothing is solved; the centre stays at the origin
  // rather than 0 / 0.
  m.SourceCentreX = count > 0 ? sumX / count * m.StrikeCos : 0.0;
  m.SourceCentreZ = count > 0 ? sumZ / count : 0.0;

  const int NX = m.MeshNX, NZ = m.MeshNZ;
  m.Nodes = arnode(m.NodeCount);
  for (int i = 0; i < NX; ++i) {
    for (int j = 0; j < NZ; ++j) {
      node& n = m.Nodes[i * NZ + j];
      n.x = m.MeshX[i] * m.StrikeCos;
      n.z = NodeDepth(st, i, j);
      // Row 0 has no kind of its own: its end nodes are side nodes and the others interior nodes.
      const bool side = i == 0 || i == NX - 1, bottom = j == NZ - 1;
      n.boundaryKind = side && bottom ? CornerNode
                       : side         ? SideNode
                       : bottom       ? BottomNode
                                      : InteriorNode;
    }
  }

  const int lastColumn = st.ParamGrid.High();
  const int lastRow = st.ParamGrid.IsEmpty() ? 0 : st.ParamGrid[0].High();
  m.Elements = artr(m.ElementCount);
  for (int i = 0; i + 1 < NX; ++i) {
    for (int j = 0; j + 1 < NZ; ++j) {
      triangle& t = m.Elements[i * (NZ - 1) + j];
      // Padding cells take the parameter of the nearest model cell in x and, below the
      // model, of its last row.
      t.cell = {std::min(std::max(i - st.PadX, 0), lastColumn), std::min(j, lastRow)};
      // Upper left, lower left, upper right, lower right: PointNodeWeights relies on the last two
      // being the right-hand column.
      t.nodes = {i * NZ + j, i * NZ + j + 1, (i + 1) * NZ + j, (i + 1) * NZ + j + 1};
    }
  }
  // The matrices need the finished node coordinates, and BuildSecondaryData needs the element
  // areas and the electrodes' NodeWeights, so these steps cannot be swapped.
  for (int c = 0; c < m.ElementCount; ++c) BuildElementMatrices(st, c);
  AssignElectrodeNodes(st);
  BuildSecondaryData(st);
}

// Everything is reset before the early returns, so nothing survives from an earlier mesh. The
// angle 2 pi is that of a flat half-space; it stays for a flat surface and for electrodes that are
// not on the surface.
void BuildSecondaryData(EngineState& st) {
  MeshState& m = st.Mesh;
  m.SurfaceSegments = arsurfseg();
  for (elecrec& e : st.ElectrodeList) {
    e.NearElements = arofintM();
    e.NearSegments = arofintM();
    e.SpaceAngle = 2.0 * std::numbers::pi;
  }
  if (!st.SingularityRemoval || m.MeshNX < 2 || m.MeshNZ < 2) return;
  const StructuredMesh shape{m.MeshNZ, m.MeshNX};
  std::vector<double> topX(static_cast<std::size_t>(m.MeshNX)), topZ(topX.size());
  for (int i = 0; i < m.MeshNX; ++i) {
    topX[static_cast<std::size_t>(i)] = m.Nodes[i * m.MeshNZ].x;
    topZ[static_cast<std::size_t>(i)] = m.Nodes[i * m.MeshNZ].z;
  }
  auto area = [&m](int el) { return m.Elements[el].area; };
  for (elecrec& e : st.ElectrodeList) e.NearElements = NearElementsOf(shape, e.NodeWeights, area);
  if (SurfaceIsFlat(topZ)) return;
  m.SurfaceSegments = SurfaceSegmentsOf(shape, topX, topZ);
  for (elecrec& e : st.ElectrodeList) {
    if (!e.OnSurface) continue;
    e.NearSegments = NearSegmentsOf(m.SurfaceSegments, e.NodeWeights);
    // The horizontal position is given by MeshX and e.x, both without the strike cosine, unlike
    // topX, which comes from the nodes.
    e.SpaceAngle = SpaceAngleOf(shape, e.NodeWeights, m.MeshX, topZ, e.x, e.MeshZ);
  }
}

void BuildElementMatrices(EngineState& st, int cell) {
  triangle& t = st.Mesh.Elements[cell];
  ElementCorners x{}, z{};
  for (int k = 0; k < 4; ++k) {
    x[k] = st.Mesh.Nodes[t.nodes[k]].x;
    z[k] = st.Mesh.Nodes[t.nodes[k]].z;
  }
  // Cleared because contributions are added to both, and a rebuild would otherwise pile up on the
  // old values.
  t.stiffness = {};
  t.mass = {};
  // The surface row follows the ground with the two diagonal splits; below it the
  // bilinear quadrilateral, as the program's own mesh has it. Split triangles in every
  // row leave the responses of the long arrays 1 to 2 % off whatever the mesh size.
  const bool surfaceRow = cell % (st.Mesh.MeshNZ - 1) == 0;
  t.area = AddSplitTriangles(x, z, surfaceRow, t.stiffness, t.mass);
  if (!surfaceRow) AddBilinearStiffness(x, z, t.stiffness);
}

// Replaces the list with the corners of the cell that have a non-zero weight for the point; each
// entry holds the node number in its first part and the weight in its second. The nodes and
// elements must have been built.
void PointNodeWeights(const EngineState& st, arofcomplexM& list, int cell, double x, double z) {
  list = arofcomplexM();
  const MeshState& m = st.Mesh;
  const triangle& t = m.Elements[cell];
  // Integer division recovers the column from the upper left node: with four node rows, node 9
  // lies in column 2.
  const int column = t.nodes[0] / m.MeshNZ;
  ElementCorners cx{}, cz{};
  for (int k = 0; k < 4; ++k) {
    // Taken from MeshX and not from the nodes, whose x includes the strike cosine, so the point's
    // x has to be given unscaled. The depths do come from the nodes and follow the topography.
    cx[k] = m.MeshX[column + (k >= 2 ? 1 : 0)];
    cz[k] = m.Nodes[t.nodes[k]].z;
  }
  const std::array<double, 4> w = ElementPointWeights(cx, cz, x, z);
  for (int k = 0; k < 4; ++k)
    if (w[k] != 0.0) list.Append(complex{static_cast<double>(t.nodes[k]), w[k]});
}

}  // namespace qv::engine64
