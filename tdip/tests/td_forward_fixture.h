#pragma once

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/fe_element.h"
#include "engine/survey_records.h"
#include "engine/wavenumber_fit.h"
#include "tdip/res_forward_invers_td.h"

// A flat-ground survey on a rectangular mesh for the time-domain forward tests:
// electrodes 1 m apart at x = 0 .. 15 on the surface nodes, node columns every 0.5 m
// between them and growing outwards, rows growing downwards, the outer sides and the
// bottom on the boundary, wavenumbers fitted to the electrode distances.
namespace qv::tdtest {

struct Quadrupole {
  int a, b, m, n;  // electrode numbers; -1 for a pole electrode
};

inline arofdoubleM GrowingSteps(double start, double step, double growth, double end, int sign) {
  std::vector<double> v;
  for (double x = start; sign * (end - x) > 0; step *= growth) {
    x += sign * step;
    v.push_back(x);
  }
  return arofdoubleM::FromVector(v);
}

// pad: how far the mesh reaches beyond the electrodes on either side; depth: how deep.
inline void BuildFlatMesh(ResForwardInversTD& td, double pad = 120.0, double depth = 120.0) {
  std::vector<double> xs;
  const arofdoubleM left = GrowingSteps(0.0, 0.5, 1.45, -pad, -1);
  for (int i = left.Length() - 1; i >= 0; --i) xs.push_back(left[i]);
  for (int i = 0; i <= 30; ++i) xs.push_back(0.5 * i);
  for (double x : GrowingSteps(15.0, 0.5, 1.45, 15.0 + pad, 1)) xs.push_back(x);
  std::vector<double> zs{0.0};
  for (double z : GrowingSteps(0.0, 0.25, 1.3, depth, 1)) zs.push_back(z);

  const int nc = static_cast<int>(xs.size()), nr = static_cast<int>(zs.size());
  td.TDNodeColumns = nc;
  td.TDNodeRows = nr;
  td.NodeX = arofdoubleM::FromVector(xs);
  td.NodeZ = arofdoubleM::FromVector(zs);
  td.Nodes = td::arnode(nc * nr);
  for (int c = 0; c < nc; ++c) {
    for (int r = 0; r < nr; ++r) {
      td::noderec& node = td.Nodes[c * nr + r];
      node.X = xs[c];
      node.Z = zs[r];
      node.Boundary = (c == 0 || c == nc - 1 || r == nr - 1) ? 1 : 0;
    }
  }
  td.CentreX = 7.5;
  td.CentreZ = 0.0;
  td.Elements = td::artr((nc - 1) * (nr - 1));
  for (int c = 0; c + 1 < nc; ++c) {
    for (int r = 0; r + 1 < nr; ++r) {
      MeshElement e;
      ComputeElementCoefficients({xs[c], xs[c], xs[c + 1], xs[c + 1]},
                                 {zs[r], zs[r + 1], zs[r], zs[r + 1]}, false, e);
      td::trrec& cell = td.Elements[c * (nr - 1) + r];
      std::copy(e.stiffness.begin(), e.stiffness.end(), cell.Stiffness);
      cell.MassDiagonal = e.massDiag;
      cell.MassOffDiagonal = e.massOff;
      const int n0 = c * nr + r;
      cell.Nodes[0] = n0;
      cell.Nodes[1] = n0 + 1;
      cell.Nodes[2] = n0 + nr;
      cell.Nodes[3] = n0 + nr + 1;
      cell.Column = c;
      cell.Row = r;
    }
  }
  // 16 electrodes on the surface nodes x = 0, 1, ..., 15.
  const int firstColumn = left.Length();
  td.TDElectrodes = td::elecarray(16);
  for (int e = 0; e < 16; ++e) {
    td::elecrec& el = td.TDElectrodes[e];
    el.Position[0] = e;
    el.Node = (firstColumn + 2 * e) * nr;
    el.NodeWeights = arofcomplexM{complex{static_cast<double>(el.Node), 1.0}};
  }
  // Wavenumbers fitted to the distances 1 .. 15 m.
  arofdoubleM r(15);
  for (int i = 0; i < 15; ++i) r[i] = i + 1.0;
  td.Wavenumbers = LogSpacedWavenumbers(std::log(0.01), std::log(4.0 / 0.01), 10);
  td.WavenumberCount = td.Wavenumbers.Length();
  td.WavenumberWeights = ararofdoubleM{FitTransformWeights(td.Wavenumbers, r, 0.0).weights};
}

// Homogeneous (or, with a second layer below depth, two-layer) Cole-Cole grids over the
// whole mesh: values {rho0, m, tau, c}.
inline void SetModel(ResForwardInversTD& td, const double top[4], const double* below = nullptr,
                     double depth = 1e30) {
  const int columns = td.TDNodeColumns - 1, rows = td.TDNodeRows - 1;
  ararofdoubleM* grids[4] = {&td.ResGrid, &td.ChargeGrid, &td.TauGrid, &td.ExpGrid};
  for (int k = 0; k < 4; ++k) {
    *grids[k] = ararofdoubleM(columns);
    for (int c = 0; c < columns; ++c) {
      (*grids[k])[c] = arofdoubleM(rows);
      for (int r = 0; r < rows; ++r) {
        const bool deep = below && td.NodeZ[r] >= depth;
        (*grids[k])[c][r] = deep ? below[k] : top[k];
      }
    }
  }
}

// One record per quadrupole, every receiver with `channels` observed channel values; and
// the matching main data set with channels + 1 calculated slots per receiver.
inline void SetSurvey(ResForwardInversTD& td, const std::vector<Quadrupole>& q, int channels,
                      Asource& sources) {
  td.Data = td::Asource(static_cast<int>(q.size()));
  sources = Asource(static_cast<int>(q.size()));
  std::set<int> currents;
  for (int i = 0; i < static_cast<int>(q.size()); ++i) {
    td::source& r = td.Data[i];
    r.AIndex = q[i].a;
    r.BIndex = q[i].b;
    r.MIndexes = arofintM{q[i].m};
    r.NIndexes = arofintM{q[i].n};
    r.Receivers = DynArray<td::grpar>(1);
    r.DCCalc = arofdoubleM(1);
    r.ChannelObs = ararofdoubleM{arofdoubleM(channels, 1.0)};
    currents.insert(q[i].a);
    if (q[i].b >= 0) currents.insert(q[i].b);
    sources[i].receivers = DynArray<grpar>(1);
    sources[i].receivers[0].channelsCalc = arofdoubleM(channels + 1, NoValue);
  }
  td.SourceElectrodes = arofintM::FromVector(std::vector<int>(currents.begin(), currents.end()));
}

// The magnitude of the geometric factor of a surface array (pole electrodes at infinity).
inline double GeometricFactor(const Quadrupole& q) {
  auto inv = [](int p, int s) { return (p < 0 || s < 0) ? 0.0 : 1.0 / std::fabs(p - s); };
  const double g = inv(q.a, q.m) - inv(q.b, q.m) - inv(q.a, q.n) + inv(q.b, q.n);
  return std::fabs(2.0 * M_PI / g);
}

}  // namespace qv::tdtest
