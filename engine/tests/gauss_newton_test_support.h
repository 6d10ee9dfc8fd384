#pragma once

#include <memory>
#include <random>
#include <vector>

#include "engine/flatness_filter.h"
#include "engine/res_forward_invers.h"

// A small flatness filter and dense reference products for the tests of the normal
// equations, the goal function and the column scaling.
namespace qv::gauss_newton_testing {

// First-difference links along the parameter order in the flatness filter of the first
// `rows` parameters: i to i - 1 and back, weight a, direction kind 1; L2 norm.
inline void FirstDifferenceFilter(ResForwardInvers& calc, int rows, double weight) {
  calc.modelNorm = ModelNormL2;
  calc.FlatnessFilter = arfilt(rows);
  for (int i = 1; i < rows; ++i) {
    calc.FlatnessFilter[i].Append(FilterLink{i, i - 1, LinkUp, weight, 0.0});
    calc.FlatnessFilter[i - 1].Append(FilterLink{i - 1, i, LinkUp, weight, 0.0});
  }
}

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
