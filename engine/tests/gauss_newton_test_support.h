#pragma once

#include <memory>
#include <random>
#include <vector>

#include "engine/model_term.h"
#include "engine/res_forward_invers.h"

// A stand-in regularisation and dense reference products for the tests of the normal
// equations, the goal function and the column scaling.
namespace qv::gauss_newton_testing {

// First-difference rows along the parameter order: row i (i >= 1) links i to i - 1 with
// weight a, so the term is lambda a^2 L^T L with (L x)_i = x_i - x_{i-1}.
class FirstDifferenceTerm : public ModelTermOperator {
 public:
  explicit FirstDifferenceTerm(double weight = 1.0) : weight_(weight) {}

  void ApplyModelTerm(const arofdoubleM&, const TSSEVector& x, TSSEVector& y,
                      double lambda) override {
    const double a2 = weight_ * weight_;
    for (int i = 1; i < x.Length(); ++i) {
      const double r = a2 * (static_cast<double>(x.GetValue(i)) - x.GetValue(i - 1));
      y.SetValue(i, static_cast<float>(y.GetValue(i) + lambda * r));
      y.SetValue(i - 1, static_cast<float>(y.GetValue(i - 1) - lambda * r));
    }
  }
  void ModelRoughness(const arofdoubleM&, const arofdoubleM& m, double& partnerSum,
                      double& mainSum) override {
    partnerSum = partner;
    mainSum = 0.0;
    for (int i = 1; i < m.Length(); ++i) {
      const double r = weight_ * (m[i] - m[i - 1]);
      mainSum += 0.5 * r * r;
    }
  }
  double SquaredCoefficientSum() const override { return rows * weight_ * weight_; }

  int rows = 0;          // rows counted by SquaredCoefficientSum
  double partner = 0.0;  // the partner's roughness ModelRoughness reports

 private:
  double weight_;
};

// A dense matrix [row][column] in doubles.
using Dense = std::vector<std::vector<double>>;

// Fills JacobianColumns with a random N x P matrix (entries in [-1, 1]) and returns it,
// rounded to single precision as stored.
inline Dense RandomJacobian(ResForwardInvers& calc, int rows, int columns, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  calc.dataRowCount = rows;
  calc.parameterCount = columns;
  calc.JacobianColumns = arTSSEVector(columns);
  Dense j(static_cast<std::size_t>(rows), std::vector<double>(static_cast<std::size_t>(columns)));
  for (int p = 0; p < columns; ++p) {
    calc.JacobianColumns[p] = std::make_shared<TSSEVector>(rows);
    calc.JacobianColumns[p]->Clear();
    for (int d = 0; d < rows; ++d) {
      const float v = static_cast<float>(u(rng));
      calc.JacobianColumns[p]->SetValue(d, v);
      j[static_cast<std::size_t>(d)][static_cast<std::size_t>(p)] = v;
    }
  }
  return j;
}

// A vector of entries in [-1, 1] (the vectors cannot be moved: they live on the heap).
inline std::unique_ptr<TSSEVector> RandomVector(int length, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  auto v = std::make_unique<TSSEVector>(length);
  v->Clear();
  for (int i = 0; i < length; ++i) v->SetValue(i, static_cast<float>(u(rng)));
  return v;
}

inline std::vector<double> ToDoubles(const TFVector& v) {
  std::vector<double> out(static_cast<std::size_t>(v.Length()));
  for (int i = 0; i < v.Length(); ++i) out[static_cast<std::size_t>(i)] = v.GetValue(i);
  return out;
}

}  // namespace qv::gauss_newton_testing
