#pragma once

#include "numeric/arrays.h"
#include "numeric/fvector.h"

// What the normal equations and the goal function need of the model regularisation
// term: its product with a vector, its value, and the size of its operator for the first
// smoothing estimate. The regularisation implements it; the calculation object reaches
// it through ResForwardInvers::modelTerm.
namespace qv {

class ModelTermOperator {
 public:
  virtual ~ModelTermOperator() = default;

  // y += lambda (term applied to x), x and y of the parameter count, u the current
  // model vector (where the robust weights are evaluated).
  virtual void ApplyModelTerm(const arofdoubleM& u, const TSSEVector& x, TSSEVector& y,
                              double lambda) = 0;
  // The roughness of model m with the robust weights at u: the main parameters' part
  // and the cross-gradient partner's part.
  virtual void ModelRoughness(const arofdoubleM& u, const arofdoubleM& m, double& partnerSum,
                              double& mainSum) = 0;
  // The sum of the squared coefficients (link weights) of every operator row.
  virtual double SquaredCoefficientSum() const = 0;
};

}  // namespace qv
