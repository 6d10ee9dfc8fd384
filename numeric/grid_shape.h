#pragma once

// Two grids ([column][row]) of the same shape: as many columns, each as long as the
// other's. Two empty grids have the same shape.
namespace qv {

template <class Grid>
bool SameShape(const Grid& a, const Grid& b) {
  if (a.Length() != b.Length()) return false;
  for (int c = 0; c < a.Length(); ++c)
    if (a[c].Length() != b[c].Length()) return false;
  return true;
}

}  // namespace qv
