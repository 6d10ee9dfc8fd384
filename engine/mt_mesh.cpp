#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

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

namespace {

// n padding intervals beyond an edge interval: each its inner neighbour times g^i (i its
// distance from the edge), or at most `cap` times it.
std::vector<double> PaddingIntervals(double edge, double g, int n, double cap) {
  std::vector<double> out;
  double step = std::fabs(edge);
  for (int i = 1; i <= n; ++i) {
    step *= std::min(std::pow(g, i), cap);
    out.push_back(step);
  }
  return out;
}

// How many such intervals reach `reach` beyond the edge: at least n, at most limit.
int IntervalsToReach(double edge, double g, int n, double cap, double reach, int limit) {
  double sum = 0.0, step = std::fabs(edge);
  int i = 0;
  while (i < limit && (i < n || sum < reach)) {
    ++i;
    step *= std::min(std::pow(g, i), cap);
    sum += step;
  }
  return i;
}

// Four significant digits, without the locale: "0.01", "100", "1e-06".
std::string ShortNumber(double v) {
  char text[32];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 4);
  return ec == std::errc() ? std::string(text, end) : std::string("*");
}

double Extent(const std::vector<double>& intervals) {
  double sum = 0.0;
  for (double v : intervals) sum += v;
  return sum;
}

}  // namespace

double MTForwardInvers2d::SkinDepth(double rho, double omega) {
  return std::sqrt(2.0 * rho / (omega * mu0));
}

void MTForwardInvers2d::SizePadding(int& P, int& bottom) {
  refusedFrequencies = arofintM();
  const int nx = modelX.Length(), nd = modelDepths.Length();
  const int columns = nx - 1, rows = nd - 1;
  bool grid = resistivity.Length() >= columns && columns > 0 && rows > 0;
  for (int c = 0; grid && c < columns; ++c) grid = resistivity[c].Length() >= rows;
  double lowest = 0.0, highest = 0.0;
  for (double w : omegas)
    if (w > 0.0 && std::isfinite(w)) {
      lowest = lowest == 0.0 ? w : std::min(lowest, w);
      highest = std::max(highest, w);
    }
  if (!grid || lowest == 0.0) return;
  sizedFromSkinDepth_ = true;
  // Below the model the padding copies the bottom row, beside it the edge columns: the
  // field must die out in them, so their most resistive cells set the skin depth; the
  // most conductive cell sets the shortest one, which the top row must resolve.
  double rhoBottom = 0.0, rhoSide = 0.0, rhoLeast = 0.0;
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r) {
      const double v = resistivity[c][r];
      if (!(v > 0.0) || !std::isfinite(v)) continue;
      if (r == rows - 1) rhoBottom = std::max(rhoBottom, v);
      if (c == 0 || c == columns - 1) rhoSide = std::max(rhoSide, v);
      rhoLeast = rhoLeast == 0.0 ? v : std::min(rhoLeast, v);
    }
  if (rhoBottom == 0.0 || rhoSide == 0.0) return;
  const double last = modelDepths[nd - 1] - modelDepths[nd - 2];
  const double depthReach =
      kMTDepthSkinDepths * SkinDepth(rhoBottom, lowest) - (modelDepths[nd - 1] - modelDepths[0]);
  bottom = IntervalsToReach(last, growthZ, bottom, kMTPaddingRatio, depthReach, kMTMaxPadding);
  const double sideReach = kMTSideSkinDepths * SkinDepth(rhoSide, lowest);
  const int left = IntervalsToReach(modelX[1] - modelX[0], growthX, P, kMTPaddingRatio, sideReach,
                                    kMTMaxPadding);
  const int right = IntervalsToReach(modelX[nx - 1] - modelX[nx - 2], growthX, P, kMTPaddingRatio,
                                     sideReach, kMTMaxPadding);
  P = std::max(left, right);

  // What this grid holds: the periods whose field has died out within the padding, and
  // whose skin depth in the most conductive cell the top row resolves.
  const double depth = (modelDepths[nd - 1] - modelDepths[0]) +
                       Extent(PaddingIntervals(last, growthZ, bottom, kMTPaddingRatio));
  const double side = std::min(
      Extent(PaddingIntervals(modelX[1] - modelX[0], growthX, P, kMTPaddingRatio)),
      Extent(PaddingIntervals(modelX[nx - 1] - modelX[nx - 2], growthX, P, kMTPaddingRatio)));
  const double top = modelDepths[1] - modelDepths[0];
  for (int f = 0; f < omegas.Length(); ++f) {
    const double w = omegas[f];
    if (!(w > 0.0) || !std::isfinite(w)) continue;
    const bool deep = kMTDepthSkinDepths * SkinDepth(rhoBottom, w) > depth * (1.0 + 1e-9) ||
                      kMTSideSkinDepths * SkinDepth(rhoSide, w) > side * (1.0 + 1e-9);
    const bool fine = SkinDepth(rhoLeast, w) < kMTTopRowsPerSkinDepth * top;
    if (deep || fine) refusedFrequencies.Append(f);
  }
}

bool MTForwardInvers2d::FrequencyRefused(int f) const {
  for (int r : refusedFrequencies)
    if (r == f) return true;
  return false;
}

std::string MTForwardInvers2d::RefusedPeriodsText() const {
  if (refusedFrequencies.IsEmpty()) return {};
  std::string list;
  for (int f : refusedFrequencies) {
    if (!list.empty()) list += ", ";
    const double period = 2.0 * std::numbers::pi / omegas[f];
    list += ShortNumber(period) + " s (" + ShortNumber(1.0 / period) + " Hz)";
  }
  return "The MT grid cannot model the period" +
         std::string(refusedFrequencies.Length() > 1 ? "s " : " ") + list +
         ": too long a period for the padding or too short for the top row of the model. "
         "These data are left out.";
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
  growthX = 1.1;
  growthZ = 1.1;
  // With the frequencies and the resistivities at hand the padding reaches several skin
  // depths of the longest period in depth and to the sides, growing by at most
  // kMTPaddingRatio (the fixed growth g^i soon made intervals of a skin depth and more);
  // without them it is the fixed one.
  int bottom = V;
  sizedFromSkinDepth_ = false;
  SizePadding(P, bottom);
  const double cap = sizedFromSkinDepth_ ? kMTPaddingRatio : 1e300;
  padding_ = P;
  vertical_ = V;
  bottomRows_ = bottom;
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
    const std::vector<double> leftSteps = PaddingIntervals(modelX[1] - modelX[0], growthX, P, cap);
    const std::vector<double> rightSteps =
        PaddingIntervals(modelX[nx - 1] - modelX[nx - 2], growthX, P, cap);
    for (int i = 1; i <= P; ++i) {
      x[P - i] = x[P - i + 1] - leftSteps[static_cast<std::size_t>(i - 1)];
      x[L - P + i] = x[L - P + i - 1] + rightSteps[static_cast<std::size_t>(i - 1)];
      s[P - i] = surfaceAt(0);
      s[L - P + i] = surfaceAt(nx - 1);
    }
    lowestSurface = *std::max_element(s.begin(), s.end());

    // Rows: [air rows, air bottom and auxiliary row (TE) | auxiliary row (TM)], model
    // depths, padding rows growing by h.
    R = nd + bottom + V * m;
    arofdoubleM& d = rowDepths;
    d.SetLength(nd + 1 + bottom + (V + 1) * m);
    for (int i = 0; i < nd; ++i) d[1 + (V + 1) * m + i] = modelDepths[i];
    const int k0 = nd + (V + 1) * m;
    const std::vector<double> steps =
        PaddingIntervals(modelDepths[nd - 1] - modelDepths[nd - 2], growthZ, bottom, cap);
    for (int k = k0; k < d.High(); ++k) d[k + 1] = d[k] + steps[static_cast<std::size_t>(k - k0)];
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
