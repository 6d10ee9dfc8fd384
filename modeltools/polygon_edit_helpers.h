#pragma once

// Small array helpers shared by the two halves of the polygon edit machine (the polygon
// modes in polygon_edit_machine.cpp, the model-line modes in polygon_line_edits.cpp).

#include <algorithm>

#include "modeltools/polygon_edit_machine.h"

namespace qv::polygon_edit {

template <class T>
inline DynArray<T> WithoutIndex(const DynArray<T>& a, int index) {
  DynArray<T> out;
  for (int i = 0; i < a.Length(); ++i)
    if (i != index) out.Append(a[i]);
  return out;
}

template <class T>
inline DynArray<T> WithInserted(const DynArray<T>& a, int index, const T& value) {
  DynArray<T> out;
  for (int i = 0; i < a.Length(); ++i) {
    if (i == index) out.Append(value);
    out.Append(a[i]);
  }
  if (index >= a.Length()) out.Append(value);
  return out;
}

inline void DropLast(arofcomplexM& a) {
  if (!a.IsEmpty()) a = WithoutIndex(a, a.High());
}

inline complex NodePoint(const Tnode& n) {
  return complex{n.x, n.z};
}

// Copies the points sorted by x ascending (neighbouring pairs swapped until none is out
// of order, so equal x keep their order).
inline arofcomplexM SortedByX(const arofcomplexM& points) {
  std::vector<complex> v = points.ToVector();
  std::stable_sort(v.begin(), v.end(),
                   [](const complex& a, const complex& b) { return a.re < b.re; });
  return arofcomplexM::FromVector(v);
}


}  // namespace qv::polygon_edit
