#pragma once

#include <optional>

#include "numeric/arrays.h"

// Principal-component filter of a grid: every overlapping window of the grid is a
// sample of the vector of window cells; the grid is rebuilt from the window means and
// a chosen range of principal components, each cell averaging what the windows
// covering it say.

namespace qv {

// How the window samples are standardised before the components are found.
enum PatchStandardisation : int {
  KeepMeansAndDeviations = 0,  // centre and scale each window
  UnitDeviations = 1,          // centre only
  ZeroMeans = 2,               // scale only
  UnitDeviationsZeroMeans = 3  // neither
};

// Filters grid (R rows of C values) with windows of windowRows x windowColumns cells,
// limited to (R - 2) x (C - 2). componentCount >= 0 keeps the window means and the
// componentCount leading components (all of them reproduce the grid);
// componentCount < 0 keeps only the |componentCount| smallest components, without the
// means.
//
// Returns std::nullopt when the grid has 3 or fewer rows or columns, or the window
// has no cells; the grid is never changed.
std::optional<ararofdoubleM> PatchPcaReconstruct(const ararofdoubleM& grid, int windowRows,
                                                 int windowColumns, int componentCount,
                                                 PatchStandardisation mode);

// P · Q as a new matrix: P is m x p (m = length of P, p = length of its first row), Q
// is p x n (n = length of Q's first row).
ararofdoubleM MatrixProduct(const ararofdoubleM& p, const ararofdoubleM& q);

// The m x n matrix u[i] · w[j].
ararofdoubleM OuterProduct(const arofdoubleM& u, const arofdoubleM& w);

}  // namespace qv
