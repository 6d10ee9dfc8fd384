/*
 * Rebuilds a grid from the principal components of its overlapping windows. PatchPcaReconstruct
 * lays the windows out as the columns of a t x v matrix, standardises them, takes the eigenvectors
 * of the cell covariance and projects the samples on them. The result then grows term by term: the
 * window means first, if they are kept, then one outer product per chosen component, scaled back
 * by the deviations. AddCellAverages spreads a term over the grid; it and the sampling loop must
 * use the same index scheme, the one given at PatchLayout.
 */
#include "numeric/patch_pca.h"

#include <algorithm>
#include <cmath>

#include "numeric/linear_algebra.h"
#include "numeric/packed_kernels.h"

namespace qv {

namespace {

ararofdoubleM Transpose(const ararofdoubleM& m) {
  const int rows = m.Length();
  const int columns = rows > 0 ? m[0].Length() : 0;
  ararofdoubleM t = MakeMatrix<arofdoubleM>(columns, rows);
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) t[j][i] = m[i][j];
  return t;
}

// The windows of the grid: A x B cells, moved one cell at a time. Window cell k =
// r·B + c of sample j = p·(C - B + 1) + q lies on grid cell (p + r, q + c).
struct PatchLayout {
  int gridRows, gridColumns;
  int windowRows, windowColumns;
  int SampleRows() const { return gridRows - windowRows + 1; }
  int SampleColumns() const { return gridColumns - windowColumns + 1; }
  int Samples() const { return SampleRows() * SampleColumns(); }
  int Cells() const { return windowRows * windowColumns; }
};

// Adds to every grid cell the average of term[k][j] over the windows (k, j) that
// cover it. The covering windows follow from the layout, so no per-cell lists are
// kept and a window may have any number of cells.
void AddCellAverages(const PatchLayout& layout, const ararofdoubleM& term, ararofdoubleM& out) {
  const int a = layout.windowRows;
  const int b = layout.windowColumns;
  const int sampleColumns = layout.SampleColumns();
  for (int y = 0; y < layout.gridRows; ++y) {
    // The windows covering row y start between y - a + 1 and y, cut to the valid starts. With 5
    // rows and a = 3, row 0 is covered from start 0 alone, row 2 from starts 0 to 2 and row 4 from
    // start 2. At least one window covers any cell, so count is not 0 at the division.
    const int pFirst = std::max(0, y - a + 1);
    const int pLast = std::min(y, layout.gridRows - a);
    for (int x = 0; x < layout.gridColumns; ++x) {
      const int qFirst = std::max(0, x - b + 1);
      const int qLast = std::min(x, layout.gridColumns - b);
      double sum = 0;
      int count = 0;
      for (int p = pFirst; p <= pLast; ++p) {
        for (int q = qFirst; q <= qLast; ++q) {
          sum += term[(y - p) * b + (x - q)][p * sampleColumns + q];
          ++count;
        }
      }
      out[y][x] += sum / count;
    }
  }
}

}  // namespace

std::optional<ararofdoubleM> PatchPcaReconstruct(const ararofdoubleM& grid, int windowRows,
                                                 int windowColumns, int componentCount,
                                                 PatchStandardisation mode) {
  const int rows = grid.Length();
  const int columns = rows > 0 ? grid[0].Length() : 0;
  if (rows <= 3 || columns <= 3) return std::nullopt;
  // Two cells less than the grid leave at least three window positions in either direction: 10
  // rows and a requested window of 12 give 8 window rows and 3 sample rows.
  const PatchLayout layout{rows, columns, std::min(windowRows, rows - 2),
                           std::min(windowColumns, columns - 2)};
  if (layout.windowRows < 1 || layout.windowColumns < 1) return std::nullopt;
  const int t = layout.Cells();
  const int v = layout.Samples();
  const int sampleColumns = layout.SampleColumns();

  // Data matrix: one column per window position, one row per window cell.
  ararofdoubleM x = MakeMatrix<arofdoubleM>(t, v);
  for (int p = 0; p < layout.SampleRows(); ++p) {
    for (int q = 0; q < sampleColumns; ++q) {
      const int j = p * sampleColumns + q;
      for (int r = 0; r < layout.windowRows; ++r)
        for (int c = 0; c < layout.windowColumns; ++c)
          x[r * layout.windowColumns + c][j] = grid[p + r][q + c];
    }
  }

  arofdoubleM mean(v);
  arofdoubleM deviation(v);
  for (int j = 0; j < v; ++j) {
    double sum = 0;
    for (int k = 0; k < t; ++k) sum += x[k][j];
    mean[j] = sum / t;
    double squares = 0;
    for (int k = 0; k < t; ++k) squares += (x[k][j] - mean[j]) * (x[k][j] - mean[j]);
    deviation[j] = std::sqrt(squares / t);
    // A constant window would give 0 / 0 below; with 1 its centred values stay 0.
    if (deviation[j] == 0) deviation[j] = 1;
  }
  // The overrides follow the loop because the deviation is taken about the true mean, in ZeroMeans
  // mode too.
  if (mode == UnitDeviations || mode == UnitDeviationsZeroMeans) {
    for (double& s : deviation) s = 1;
  }
  if (mode == ZeroMeans || mode == UnitDeviationsZeroMeans) {
    for (double& m : mean) m = 0;
  }

  ararofdoubleM z = MakeMatrix<arofdoubleM>(t, v);
  for (int k = 0; k < t; ++k)
    for (int j = 0; j < v; ++j) z[k][j] = (x[k][j] - mean[j]) / deviation[j];

  ararofdoubleM covariance = MakeMatrix<arofdoubleM>(t, t);
  for (int k = 0; k < t; ++k) {
    for (int l = k; l < t; ++l) {
      // The divisor is the same for the whole matrix, so it scales the eigenvalues and leaves the
      // directions as they are.
      covariance[k][l] = DotDoubles(z[k], z[l]) / t;
      covariance[l][k] = covariance[k][l];
    }
  }
  const EigenSystem components = EigenSymmetric(covariance);
  // Row m - 1 holds the coordinate of each sample along component m.
  const ararofdoubleM scores = MatrixProduct(Transpose(components.z), z);

  ararofdoubleM out = MakeMatrix<arofdoubleM>(rows, columns);
  int first = 1;
  int last = t;
  // A count of 0 leaves last below first, so the result is the averaged means alone.
  if (componentCount >= 0) {
    last = std::min(componentCount, t);
    ararofdoubleM meanTerm = MakeMatrix<arofdoubleM>(t, v);
    for (int k = 0; k < t; ++k) std::copy(mean.begin(), mean.end(), meanTerm[k].begin());
    AddCellAverages(layout, meanTerm, out);
  } else {
    // With t = 9 and componentCount = -2 this gives 8, so components 8 and 9 are added; a count
    // below -t starts at 1.
    first = std::max(1, t + componentCount + 1);
  }
  for (int m = first; m <= last; ++m) {
    arofdoubleM direction(t);
    for (int k = 0; k < t; ++k) direction[k] = components.z[k][m - 1];
    ararofdoubleM term = OuterProduct(direction, scores[m - 1]);
    // Undoes the scaling per sample: a row of term runs over the v windows, as deviation does.
    for (int k = 0; k < t; ++k) MulDoublesInPlace(term[k], deviation);
    AddCellAverages(layout, term, out);
  }
  return out;
}

ararofdoubleM MatrixProduct(const ararofdoubleM& p, const ararofdoubleM& q) {
  const int m = p.Length();
  const int inner = m > 0 ? p[0].Length() : 0;
  const int n = q.Length() > 0 ? q[0].Length() : 0;
  ararofdoubleM product = MakeMatrix<arofdoubleM>(m, n);
  for (int i = 0; i < m; ++i) {
    for (int k = 0; k < inner; ++k) {
      const double f = p[i][k];
      for (int j = 0; j < n; ++j) product[i][j] += f * q[k][j];
    }
  }
  return product;
}

ararofdoubleM OuterProduct(const arofdoubleM& u, const arofdoubleM& w) {
  ararofdoubleM product = MakeMatrix<arofdoubleM>(u.Length(), w.Length());
  for (int i = 0; i < u.Length(); ++i)
    for (int j = 0; j < w.Length(); ++j) product[i][j] = u[i] * w[j];
  return product;
}

}  // namespace qv
