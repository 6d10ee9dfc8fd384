#pragma once

#include <cstdint>
#include <string>

#include "numeric/complex.h"
#include "numeric/dyn_array.h"

namespace qv {

// The no-value mark: a missing or invalid measurement, parameter, coordinate, limit
// or table cell. Written to and read from files unchanged; always compared exactly.
inline constexpr double NoValue = 123456789.0;

// A receiver slot whose geometric factor is unknown.
inline constexpr double UnsetReceiverSlot = 1.2345678;

struct IntPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

using arofdoubleM = DynArray<double>;
using ararofdoubleM = DynArray<arofdoubleM>;
using arararofdoubleM = DynArray<ararofdoubleM>;
using arofintM = DynArray<std::int32_t>;
using ararofintM = DynArray<arofintM>;
using arofboolM = DynArray<bool>;
using ararofboolM = DynArray<arofboolM>;
using arofstrM = DynArray<std::string>;
using arofwstrM = DynArray<std::u16string>;
using arofcomplexM = DynArray<complex>;
using ararofcomplexM = DynArray<arofcomplexM>;
using arararofcomplexM = DynArray<ararofcomplexM>;
using arofsingleM = DynArray<float>;
// The widest floating type of the platform (80-bit extended on x86-64 Linux).
using aroffloatM = DynArray<long double>;
using araroffloatM = DynArray<aroffloatM>;
using Points = DynArray<IntPoint>;
using arPoints = DynArray<Points>;

// A rows x columns matrix of zeros (every row its own array).
template <class Row>
DynArray<Row> MakeMatrix(int rows, int columns) {
  DynArray<Row> m(rows);
  for (int i = 0; i < rows; ++i) m[i] = Row(columns);
  return m;
}

}  // namespace qv
