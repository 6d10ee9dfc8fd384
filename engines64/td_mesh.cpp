/*
 * Prepares the geometry of the inversion: it numbers the parameter groups, places the mesh nodes
 * under the topography and computes the element integrals that the forward solution scales with
 * conductivity. BuildMeshTD needs the mesh lines, topography, electrodes and RhoGrid in the state
 * and replaces Nodes and Elements. The crop functions go the other way and cut grids back to the
 * part wanted.
 */
#include "engines64/td_mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/fe_element.h"

namespace qv::engine64::td {

void PrepareInversionGridTD(StateTD& st) {
  arofintM seen;
  for (arofintM& row : st.CellParam)
    for (int& cell : row) {
      if (cell < 0) {
        cell = -1;
        continue;
      }
      // Group numbers become dense in order of first appearance, row by row: 7 7 3 / -5 3 9 turns
      // into 0 0 1 / -1 1 2. A second run changes nothing.
      int index = 0;
      while (index < seen.Length() && seen[index] != cell) ++index;
      if (index == seen.Length()) seen.Append(cell);
      cell = index;
    }
  st.ParamGroups = DynArray<Points>(seen.Length());
  for (int r = 0; r < st.CellParam.Length(); ++r)
    for (int c = 0; c < st.CellParam[r].Length(); ++c)
      if (st.CellParam[r][c] >= 0) st.ParamGroups[st.CellParam[r][c]].Append(IntPoint{c, r});
  st.CellOrder = arofintM();
  for (int p = 0; p < st.ParamGroups.Length(); ++p)
    if (!st.ParamGroups[p].IsEmpty()) st.CellOrder.Append(p);
  st.ParamCount = st.CellOrder.Length();
}

double NodeDepthTD(const StateTD& st, int i, int j) {
  const double d = st.MeshZ[j];
  const double t = st.MeshTopo[i];
  if (d >= 0) {
    const double last = st.ModelZ[st.ModelZ.High()];
    // The topography fades with depth. With MaxTopo 5, t = 1, last = 20 and damping 1, d = 10
    // gives 1.2 * 10 + 1 = 13, and d = 20 gives 25, the flat level MaxTopo + d. The minimum keeps
    // deeper nodes on that level.
    const double z1 = (((st.MaxTopo - t) / last) * st.TopoDamping + 1.0) * d + t;
    const double z2 = st.MaxTopo + d;
    return std::min(z1, z2);
  }
  // Negative d runs from the ground at 0 to AirDepthShift at -1: t = 6, shift 2 and d = -0.5 give
  // 4. Where t does not exceed the shift, the nodes collapse onto t.
  const float factor = static_cast<float>(std::fabs(std::max(t - st.AirDepthShift, 0.0)));
  return static_cast<double>(factor) * d + t;
}

void ElementIntegralsTD(const double x[4], const double z[4], MeshElement& e, bool surfaceRow) {
  e = MeshElement{};
  // The quadrilateral is split along both diagonals and the two splits are averaged, so neither
  // diagonal is preferred. A unit square has four triangles of area 0.5, and half of each adds up
  // to 1.
  static constexpr int kTriangles[4][3] = {{0, 1, 2}, {1, 3, 2}, {0, 1, 3}, {0, 3, 2}};
  for (const auto& tri : kTriangles) {
    const int a = tri[0], b = tri[1], c = tri[2];
    const double det = (x[b] - x[a]) * (z[c] - z[a]) - (x[c] - x[a]) * (z[b] - z[a]);
    const double area = 0.5 * std::fabs(det);
    // Gradients of the linear shape functions times 2A (with the sign of det).
    const double bb[3] = {z[b] - z[c], z[c] - z[a], z[a] - z[b]};
    const double cc[3] = {x[c] - x[b], x[a] - x[c], x[b] - x[a]};
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q) {
        const int i = tri[p], j = tri[q];
        // Each split covers the element once: every triangle counts half.
        e.Mass[i][j] += i == j ? area / 12.0 : area / 24.0;
        // The usual factor 1 / (4 * area) is halved here too. Collapsed triangles are left out to
        // avoid a division by zero.
        if (area != 0) e.Stiffness[i][j] += (bb[p] * bb[q] + cc[p] * cc[q]) * 0.125 / area;
      }
    e.Area += 0.5 * area;
  }
  if (surfaceRow) return;
  // Below the surface row the stiffness of the bilinear quadrilateral, as the program's
  // own mesh has it (whose elements the window's full-waveform forward uses).
  ElementCorners cx{}, cz{};
  for (int c = 0; c < 4; ++c) {
    cx[c] = x[c];
    cz[c] = z[c];
  }
  ElementMatrix4 k{};
  AddBilinearStiffness(cx, cz, k);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) e.Stiffness[i][j] = k[i][j];
}

void BuildMeshTD(StateTD& st) {
  st.MeshNX = st.MeshX.Length();
  st.MeshNZ = st.MeshZ.Length();
  st.NodeCount = st.MeshNX * st.MeshNZ;
  st.ElementCount = (st.MeshNX - 1) * (st.MeshNZ - 1);
  // NodeDepthTD reads MaxTopo, so it must be final before the nodes are placed.
  st.MaxTopo = st.MeshTopo[0];
  for (double t : st.MeshTopo) st.MaxTopo = std::max(st.MaxTopo, t);

  double sx = 0, sz = 0;
  int n = 0;
  for (const Source& s : st.SourceList)
    for (int e : {s.AElectrode, s.BElectrode})
      if (e >= 0) {
        // An electrode counts once per use: x = 0 in two records and x = 30 in one give a centre
        // of 10.
        sx += st.ElectrodeList[e].x;
        sz += st.ElectrodeList[e].z;
        ++n;
      }
  // The task check makes sure there is a current electrode.
  st.SourceCentreX = n > 0 ? sx / n : 0.0;
  st.SourceCentreZ = n > 0 ? sz / n : 0.0;

  st.Nodes = DynArray<MeshNode>(st.NodeCount);
  for (int i = 0; i < st.MeshNX; ++i)
    for (int j = 0; j < st.MeshNZ; ++j) {
      // The band width in FactorSystemTD depends on this column-by-column numbering.
      MeshNode& node = st.Nodes[i * st.MeshNZ + j];
      node.x = st.MeshX[i];
      node.z = NodeDepthTD(st, i, j);
      const bool side = i == 0 || i == st.MeshNX - 1;
      const bool bottom = j == st.MeshNZ - 1;
      node.Kind = bottom ? (side ? 3 : 2) : (side ? 1 : 0);
    }

  const int lastColumn = st.RhoGrid.High();
  const int lastRow = st.RhoGrid[0].High();
  st.Elements = DynArray<MeshElement>(st.ElementCount);
  int k = 0;
  for (int i = 0; i < st.MeshNX - 1; ++i)
    for (int j = 0; j < st.MeshNZ - 1; ++j, ++k) {
      MeshElement& e = st.Elements[k];
      const int corners[4] = {i * st.MeshNZ + j, i * st.MeshNZ + j + 1, (i + 1) * st.MeshNZ + j,
                              (i + 1) * st.MeshNZ + j + 1};
      double x[4], z[4];
      for (int c = 0; c < 4; ++c) {
        x[c] = st.Nodes[corners[c]].x;
        z[c] = st.Nodes[corners[c]].z;
      }
      // This call resets the whole element, so nodes and parameter cell have to be set after it.
      ElementIntegralsTD(x, z, e, j == 0);
      for (int c = 0; c < 4; ++c) e.Node[c] = corners[c];
      // Mesh columns outside the grid take the nearest edge column, and rows below it the last
      // row. With an offset of 4, columns 0 to 4 all use grid column 0.
      e.ParamColumn = std::clamp(i - st.CellColumnOffset, 0, lastColumn);
      e.ParamRow = std::min(j, lastRow);
    }
}

int PadColumnsTD(const StateTD& st) {
  return static_cast<int>(std::lround((st.MeshX.Length() - st.ModelX.Length()) * 0.5));
}

ararofdoubleM CropGridTD(const StateTD& st, const ararofdoubleM& grid) {
  // Outside whole-model mode both cuts are 0 and the grid is copied unchanged.
  const int pad = st.WholeModel ? st.PadColumns : 0;
  const int cut = st.WholeModel ? st.BottomRowsCut : 0;
  const int columns = std::max(grid.Length() - 2 * pad, 0);
  ararofdoubleM out(columns);
  for (int c = 0; c < columns; ++c) {
    const arofdoubleM& src = grid[c + pad];
    const int rows = std::max(src.Length() - cut, 0);
    out[c] = arofdoubleM(rows);
    for (int r = 0; r < rows; ++r) out[c][r] = src[r];
  }
  return out;
}

ararofdoubleM CropTopRowsTD(const StateTD& st, const ararofdoubleM& grid) {
  ararofdoubleM out(grid.Length());
  for (int c = 0; c < grid.Length(); ++c) {
    // Applies in either mode; a column no longer than the cut becomes empty.
    const int rows = std::max(grid[c].Length() - st.TopRowsCut, 0);
    out[c] = arofdoubleM(rows);
    for (int r = 0; r < rows; ++r) out[c][r] = grid[c][r + st.TopRowsCut];
  }
  return out;
}

}  // namespace qv::engine64::td
