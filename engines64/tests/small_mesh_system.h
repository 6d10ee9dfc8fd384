#pragma once

#include <algorithm>
#include <cmath>

#include "engine/band_solver.h"
#include "engine/fe_element.h"
#include "engine/worker_pool.h"
#include "engines64/engine_state.h"
#include "engines64/field_system.h"

// A field system for the tests of the sensitivities and the products: the engine state's
// model grid (flat, no topography) widened by `pad` cells on the sides and at the bottom,
// whose cells take the nearest model cell; bilinear elements of the calculation object's
// element code, conductivity by the model (1 / rho, or (1 - m / 100) / rho in IP mode),
// no boundary terms (the k^2 mass keeps every system regular), the calculation object's
// band factorisation and its worker pool.
namespace qv::engine64::testing {

class SmallMeshSystem : public FieldSystem {
 public:
  SmallMeshSystem(EngineState& st, int pad, double growth = 1.6)
      : st_(st), pool_(std::max(st.ThreadCount, 1)) {
    const int mx = st.ModelX.Length(), mz = st.ModelZ.Length();
    for (int i = pad; i >= 1; --i)
      x_.push_back(st.ModelX[0] - (st.ModelX[1] - st.ModelX[0]) * (std::pow(growth, i + 1) - growth) /
                                      (growth - 1));
    for (int i = 0; i < mx; ++i) x_.push_back(st.ModelX[i]);
    for (int i = 1; i <= pad; ++i)
      x_.push_back(st.ModelX[mx - 1] + (st.ModelX[mx - 1] - st.ModelX[mx - 2]) *
                                           (std::pow(growth, i + 1) - growth) / (growth - 1));
    for (int j = 0; j < mz; ++j) z_.push_back(st.ModelZ[j]);
    for (int j = 1; j <= pad; ++j)
      z_.push_back(st.ModelZ[mz - 1] +
                   (st.ModelZ[mz - 1] - st.ModelZ[mz - 2]) * (std::pow(growth, j + 1) - growth) /
                       (growth - 1));
    pad_ = pad;
    nx_ = static_cast<int>(x_.size());
    nz_ = static_cast<int>(z_.size());
    elements_ = qv::artr((nx_ - 1) * (nz_ - 1));
    for (int i = 0; i + 1 < nx_; ++i)
      for (int j = 0; j + 1 < nz_; ++j) {
        MeshElement& el = elements_[i * (nz_ - 1) + j];
        el.nodeIndex = {i * nz_ + j, i * nz_ + j + 1, (i + 1) * nz_ + j, (i + 1) * nz_ + j + 1};
        const ElementCorners cx{x_[i], x_[i], x_[i + 1], x_[i + 1]};
        const ElementCorners cz{z_[j], z_[j + 1], z_[j], z_[j + 1]};
        ComputeElementCoefficients(cx, cz, false, el);
        el.cellColumn = std::clamp(i - pad, 0, mx - 2);
        el.cellRow = std::clamp(j, 0, mz - 2);
      }
  }

  // The node of model node column c at the surface.
  int SurfaceNode(int c) const { return (c + pad_) * nz_; }

  int NodeCount() const override { return nx_ * nz_; }
  int ElementCount() const override { return elements_.Length(); }
  std::array<int, 4> ElementNodes(int cell) const override {
    const auto& n = elements_[cell].nodeIndex;
    return {n[0], n[1], n[2], n[3]};
  }
  IntPoint ElementCell(int cell) const override {
    return {elements_[cell].cellColumn, elements_[cell].cellRow};
  }
  void SetWavenumber(int k) override { k_ = st_.Wavenumbers[k]; }
  void AssembleAndFactorize() override {
    band_ = MakeMatrix<arofdoubleM>(NodeCount(), nz_ + 2);
    const int w = nz_ + 1;
    CellMatrix K;
    for (int e = 0; e < ElementCount(); ++e) {
      ElementMatrixLocal(e, K);
      const IntPoint c = ElementCell(e);
      const double sigma =
          st_.IPMode == 0 ? 1.0 / st_.ParamGrid[c.x][c.y]
                          : (1.0 - st_.ParamGrid[c.x][c.y] * 0.01) / st_.IPResistivity[c.x][c.y];
      const auto n = ElementNodes(e);
      for (int a = 0; a < 4; ++a)
        for (int b = a; b < 4; ++b) band_[n[b]][w - (n[b] - n[a])] += sigma * K[a][b];
    }
    qv::FactorBand(band_, band_);
  }
  const ararofdoubleM& FactorBand() const override { return band_; }
  void SolveInPlace(const ararofdoubleM& factor, double* v) const override {
    SolveBandInPlace(factor, v);
  }
  void ElementMatrixLocal(int cell, CellMatrix& K) const override {
    const MeshElement& el = elements_[cell];
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b)
        K[a][b] = el.stiffness[StiffnessEntry(a, b)] + k_ * k_ * (a == b ? el.massDiag : el.massOff);
  }
  void SourceField(int electrode, arofdoubleM& out) override {
    // The total potential of the point source stands in for primary plus secondary.
    std::fill(out.begin(), out.end(), 0.0);
    for (const complex& w : st_.ElectrodeList[electrode].NodeWeights)
      out[static_cast<int>(w.re)] += 0.5 * w.im;
    SolveBandInPlace(band_, out.data());
  }
  void ParallelFor(int count, const std::function<void(int, int)>& body) override {
    pool_.Run(WorkerPool::UnitShape::Items, count,
              [&](int item, int, int worker) { body(item, worker); });
  }

 private:
  EngineState& st_;
  WorkerPool pool_;
  std::vector<double> x_, z_;
  int pad_ = 0, nx_ = 0, nz_ = 0;
  qv::artr elements_;  // the in-process mesh records
  ararofdoubleM band_;
  double k_ = 0.0;
};

}  // namespace qv::engine64::testing
