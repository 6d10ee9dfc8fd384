#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// The rows of the resistivity engine's regularisation operator (the flatness filter):
// one row per parameter, each a short list of couplings to other parameters.
namespace qv::engine64 {

// Direction codes of a coupling; a mirrored entry keeps the code of the one it mirrors.
enum FilterDirection : std::int32_t {
  DirAbove = 1,
  DirLeft = 2,
  DirUpperLeft = 3,
  DirUpperRight = 4,
};

// One coupling. In the product form the first entry of a row is the row's diagonal
// (Col = Row).
struct filtpoint {
  std::int32_t Row = 0;  // the row that holds the entry
  std::int32_t Col = 0;  // filter row of the coupled parameter
  std::int32_t Dir = 0;  // FilterDirection
  double Weight = 0.0;
};

using arfiltrow = DynArray<filtpoint>;
using arfilt = DynArray<arfiltrow>;

}  // namespace qv::engine64
