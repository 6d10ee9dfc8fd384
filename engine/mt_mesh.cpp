#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/fe_element.h"
#include "engine/mt_forward.h"

// The padded grid, the mesh and its element matrices, and the stations' places on it.
namespace qv {
namespace {

// dN/dx of the linear shape functions of triangle (a, b, c) of mesh nodes.
std::array<double, 3> TriangleGradientX(const std::vector<MTNode>& nodes, int a, int b, int c) {
  const MTNode &na = nodes[static_cast<std::size_t>(a)], &nb = nodes[static_cast<std::size_t>(b)],
               &nc = nodes[static_cast<std::size_t>(c)];
  const double twice = TwiceSignedArea(na.x, na.z, nb.x, nb.z, nc.x, nc.z);
  if (twice == 0.0) return {0.0, 0.0, 0.0};
  return {(nb.z - nc.z) / twice, (nc.z - na.z) / twice, (na.z - nb.z) / twice};
}

}  // namespace

MTElementMatrices MTElementMatricesOf(const ElementCorners& x, const ElementCorners& z) {
  MTElementMatrices e;
  AddBilinearStiffness(x, z, e.stiffness);
  ElementMatrix4 unused{};
  e.area = AddSplitTriangles(x, z, false, unused, e.mass);
  return e;
}

WorkerPool* MTForwardInvers2d::SharedPool() {
  static const std::unique_ptr<WorkerPool> pool =
      WorkerPool::ProcessorCount() > 1
          ? std::make_unique<WorkerPool>(WorkerPool::DefaultThreadCount())
          : nullptr;
  return pool.get();
}

MTForwardInvers2d::MTForwardInvers2d(WorkerPool* pool) : pool_(pool) {
  SetFlushToZero();
}

int MTForwardInvers2d::ModelColumn(int i) const {
  const int last = std::max(0, modelX.Length() - 2);
  return std::min(last, std::max(0, i - padding_));
}

void MTForwardInvers2d::SetupStations() {
  int P = horizontalPadding, V = verticalPadding;
  if (P < 0) {
    P = -P;
  } else {
    P = 10;
    V = 11;
  }
  P = std::max(2, P);
  V = std::max(2, V);
  padding_ = P;
  vertical_ = V;
  growthX = 1.1;
  growthZ = 1.1;
  const int m = mode == kMTModeTE ? 1 : 0;

  paddedX = arofdoubleM();
  paddedSurface = arofdoubleM();
  rowDepths = arofdoubleM();
  Nx = Nz = B = R = nodeCount = elementCount = 0;
  systemMatrix = ararofcomplexM();
  solution = arofcomplexM();
  const int nx = modelX.Length(), nd = modelDepths.Length();
  if (nx >= 2 && nd >= 2) {
    // Columns: every padding interval is its inner neighbour times g to the power of
    // its distance from the model edge.
    arofdoubleM& x = paddedX;
    arofdoubleM& s = paddedSurface;
    x.SetLength(nx + 2 * P);
    s.SetLength(nx + 2 * P);
    auto surfaceAt = [&](int i) { return i < modelSurface.Length() ? modelSurface[i] : 0.0; };
    for (int i = 0; i < nx; ++i) {
      x[P + i] = modelX[i];
      s[P + i] = surfaceAt(i);
    }
    const int L = x.High();
    for (int i = 1; i <= P; ++i) {
      const double gi = std::pow(growthX, i);
      x[P - i] = x[P - i + 1] - gi * (x[P - i + 2] - x[P - i + 1]);
      x[L - P + i] = x[L - P + i - 1] + gi * (x[L - P + i - 1] - x[L - P + i - 2]);
      s[P - i] = surfaceAt(0);
      s[L - P + i] = surfaceAt(nx - 1);
    }
    lowestSurface = *std::max_element(s.begin(), s.end());

    // Rows: [air rows, air bottom and auxiliary row (TE) | auxiliary row (TM)], model
    // depths, padding rows growing by h.
    R = nd + V + V * m;
    arofdoubleM& d = rowDepths;
    d.SetLength(nd + 1 + V + (V + 1) * m);
    for (int i = 0; i < nd; ++i) d[1 + (V + 1) * m + i] = modelDepths[i];
    const int k0 = nd + (V + 1) * m;
    for (int k = k0; k < d.High(); ++k)
      d[k + 1] = d[k] + std::pow(growthZ, k - k0 + 1) * std::fabs(d[k] - d[k - 1]);
    d[(V + 1) * m] = modelDepths[0];
    if (m == 1) {
      d[V] = modelDepths[0];
      double delta = 2.0 * (modelDepths[1] - modelDepths[0]);
      for (int e = 1; e <= V; ++e) {
        const double he = std::pow(growthZ, e);
        d[V - e] = d[V - e + 1] - he * delta;
        delta *= he * he;
      }
    }

    Nx = x.Length();
    Nz = d.Length();
    B = Nz + 1;
    nodeCount = Nx * Nz;
    elementCount = (Nx - 1) * (R - 1);
    solution.SetLength(nodeCount);
    systemMatrix.SetLength(nodeCount);
    for (arofcomplexM& row : systemMatrix) row.SetLength(B + 1);
  }
  LocateStations();
}

void MTForwardInvers2d::LocateStations() {
  for (tstation& st : stations) {
    st.nodeColumn = -1;
    for (int j = 0; j < Nx; ++j)
      if (std::fabs(st.x - paddedX[j]) < 0.01) {
        st.nodeColumn = j;
        st.w1 = 1.0;
        st.w2 = 0.0;
      }
    if (st.nodeColumn >= 0) continue;
    for (int j = 0; j + 1 < Nx; ++j)
      if (paddedX[j] < st.x && !(st.x >= paddedX[j + 1])) {
        st.nodeColumn = j;
        st.w1 = (paddedX[j + 1] - st.x) / std::fabs(paddedX[j + 1] - paddedX[j]);
        st.w2 = 1.0 - st.w1;
      }
  }
}

double MTForwardInvers2d::NodeDepth(int j, int k) const {
  const double r = rowDepths[k];
  const double s = paddedSurface[j];
  if (r < 0.0) return k <= 1 ? r : s + r;
  const double zL = modelDepths.IsEmpty() ? 0.0 : modelDepths.back();
  const double S = lowestSurface;
  // Rows under a high surface point are stretched towards the level of the lowest one.
  const double stretched = zL != 0.0 ? s + r * (1.0 + topoStretch * (S - s) / zL) : s + r;
  return std::min(stretched, S + r);
}

void MTForwardInvers2d::BuildMesh() {
  const int m = mode == kMTModeTE ? 1 : 0;
  const int V = vertical_;
  slots_.clear();  // the sensitivities of a new mesh are prepared anew
  nodes.assign(static_cast<std::size_t>(nodeCount), MTNode{});
  for (int j = 0; j < Nx; ++j)
    for (int k = 0; k < Nz; ++k)
      nodes[static_cast<std::size_t>(j * Nz + k)] = MTNode{paddedX[j], NodeDepth(j, k)};
  elements.assign(static_cast<std::size_t>(std::max(0, elementCount)), MTElement{});
  const int lastRow = std::max(0, modelDepths.Length() - 2);
  std::size_t n = 0;
  for (int a = 0; a + 1 < Nx; ++a)
    for (int c = 0; c + 1 < R; ++c) {
      MTElement& e = elements[n++];
      const int o = m == 0 ? 1 : (c < V ? 0 : 2);
      e.nodes[0] = a * Nz + c + o;
      e.nodes[1] = e.nodes[0] + 1;
      e.nodes[2] = (a + 1) * Nz + c + o;
      e.nodes[3] = e.nodes[2] + 1;
      e.modelColumn = ModelColumn(a);
      e.modelRow = std::min(lastRow, c - V * m);
      e.parameter = -1;
      ElementCorners x, z;
      for (int k = 0; k < 4; ++k) {
        x[k] = nodes[static_cast<std::size_t>(e.nodes[k])].x;
        z[k] = nodes[static_cast<std::size_t>(e.nodes[k])].z;
      }
      e.matrices = MTElementMatricesOf(x, z);
    }
  BuildDerivativeStencils();
}

void MTForwardInvers2d::BuildDerivativeStencils() {
  const int m = mode == kMTModeTE ? 1 : 0;
  const int V = vertical_;
  auto elementOf = [&](int column) -> const MTElement* {
    if (column < 0 || column + 1 >= Nx || R < 2) return nullptr;
    return &elements[static_cast<std::size_t>(column * (R - 1) + V * m)];
  };
  for (tstation& st : stations) {
    arofcomplexM stencil(4, complex{0.0, 0.0});
    const int e = st.nodeColumn;
    if (e >= 0) {
      if (st.w1 < 1.0 && st.w2 < 1.0) {
        if (const MTElement* el = elementOf(e)) {
          const int ul = el->nodes[0], ll = el->nodes[1], ur = el->nodes[2], lr = el->nodes[3];
          const auto g1 = TriangleGradientX(nodes, ul, ur, lr);
          const auto g2 = TriangleGradientX(nodes, ul, ur, ll);
          stencil[0] = {static_cast<double>(ul), 0.5 * (g1[0] + g2[0])};
          stencil[1] = {static_cast<double>(ur), 0.5 * (g1[1] + g2[1])};
          stencil[2] = {static_cast<double>(lr), 0.5 * g1[2]};
          stencil[3] = {static_cast<double>(ll), 0.5 * g2[2]};
        }
      } else {
        // On node e: the triangle left of the station in the element of column e - 1,
        // the one right of it in the element of column e (missing at the grid's ends).
        const MTElement* left = elementOf(e - 1);
        const MTElement* right = elementOf(e);
        std::array<double, 3> g1{0, 0, 0}, g2{0, 0, 0};
        int leftNode = 0, station = 0, below = 0, rightNode = 0;
        if (left) {
          leftNode = left->nodes[0];
          station = left->nodes[2];
          below = left->nodes[3];
          g1 = TriangleGradientX(nodes, left->nodes[0], left->nodes[2], left->nodes[3]);
        }
        if (right) {
          station = right->nodes[0];
          below = right->nodes[1];
          rightNode = right->nodes[2];
          g2 = TriangleGradientX(nodes, right->nodes[0], right->nodes[2], right->nodes[1]);
        }
        stencil[0] = {static_cast<double>(leftNode), 0.5 * g1[0]};
        stencil[1] = {static_cast<double>(station), 0.5 * (g1[1] + g2[0])};
        stencil[2] = {static_cast<double>(below), 0.5 * (g1[2] + g2[2])};
        stencil[3] = {static_cast<double>(rightNode), 0.5 * g2[1]};
      }
    }
    st.stencil[m] = stencil;
  }
}

}  // namespace qv
