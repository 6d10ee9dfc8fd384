#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// A coupling term of the normal equations in its sparse form: the cross-gradient (or
// background-image) coupling and the layered term. Each has a number of coupling rows;
// the operator C lists, per parameter, the rows it enters and with which coefficient,
// and `values` holds c, the term's value per row at the current model. The coupling
// set-ups fill them; the normal equations, the gradient and the goal function read them.
namespace qv {

struct CouplingEntry {
  std::int32_t row = 0;  // coupling row, an index into values
  double coefficient = 0.0;
};

struct CouplingOperator {
  // Per parameter its entries (a parameter beyond the list has none).
  DynArray<DynArray<CouplingEntry>> columns;
  // c: one value per coupling row; its length is the row count.
  arofdoubleM values;
};

}  // namespace qv
