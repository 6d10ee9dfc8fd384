/*
 * Smooths a value grid by repeated five-point means, working on a copy of the input or on its
 * logarithms, which are turned back at the end. Every pass reads the result of the pass before.
 */
#include "presentation/contour_grid_smoothing.h"

#include <algorithm>

#include "numeric/array_helpers.h"

namespace qv {

ararofdoubleM ContourGridHook(const ararofdoubleM&) {
  return {};
}

ararofdoubleM SmoothGridForContours(const ararofdoubleM& grid, const ararofdoubleM&,
                                    bool logarithmic, int passes) {
  ararofdoubleM out = logarithmic ? LnDoubleMatrix(grid) : CopyDoubleMatrix(grid);
  const int rows = out.Length();
  if (rows == 0) return out;
  const int columns = out[0].Length();
  for (int pass = 0; pass < passes; ++pass) {
    // Reads come from this snapshot; averaging in place would mix values already smoothed in this
    // pass into their neighbours.
    const ararofdoubleM g = CopyDoubleMatrix(out);
    for (int i = 0; i < rows; ++i) {
      // A row shorter than row 0 is smoothed over its own length.
      const int last = std::min(columns, g[i].Length()) - 1;
      const arofdoubleM& up = g[std::max(i - 1, 0)];
      const arofdoubleM& down = g[std::min(i + 1, rows - 1)];
      for (int j = 0; j <= last; ++j) {
        const double left = g[i][std::max(j - 1, 0)], right = g[i][std::min(j + 1, last)];
        // A missing neighbour is replaced by the node itself, so a corner value counts three times
        // out of five.
        const double above = j < up.Length() ? up[j] : g[i][j];
        const double below = j < down.Length() ? down[j] : g[i][j];
        out[i][j] = (left + g[i][j] + right + above + below) / 5;
      }
    }
  }
  return logarithmic ? ExpDoubleMatrix(out) : out;
}

}  // namespace qv
