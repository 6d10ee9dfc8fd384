#pragma once

#include "numeric/arrays.h"

// The self-potential points of the line: one measured potential difference between a
// measuring electrode and a reference electrode each. The main window owns the list
// (`SPPoints`); the calculation object shares it (DynArray reference semantics) and its
// self-potential forward writes the calculated value of every point.
//
// Seven doubles per point, in this order (the project file stores them by position);
// NoValue marks a missing value.
namespace qv {

struct sppoint {
  double mX = NoValue;              // x of the measuring (M) electrode along the line, m
  double nX = NoValue;              // x of the reference (N) electrode, m
  double position = NoValue;        // where the point is plotted, m
  double observed = NoValue;        // observed self-potential, V
  double calculated = NoValue;      // calculated self-potential (the forward writes it)
  double calculatedCopy = NoValue;  // copy of `calculated` kept by the inversions
  double integrated = NoValue;      // running sum of gradient readings
};

using SPPointList = DynArray<sppoint>;

}  // namespace qv
