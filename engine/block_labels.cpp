#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/cell_parameters.h"
#include "engine/res_forward_invers.h"
#include "numeric/array_helpers.h"

// Blocks of the block inversion: connected patches of cells of equal value.
namespace qv {

int ResForwardInvers::LabelBlocks() {
  ararofintM& map = cellMap.cellParameter;
  const int columns = model.Length();
  const int rows = columns > 0 ? model[0].Length() : 0;
  map = MakeMatrix<arofintM>(rows, columns);
  for (arofintM& row : map) FillInts(row, NoParameter);

  const double lowest = MatrixMinValid(model, 0);
  if (lowest == ExtremeNoneHigh) return 0;
  // Values within a rounding step of 0.01 in ln share a code. Chargeability models hold
  // zeros (the water, unpolarised ground), so a model that is not positive is shifted
  // to start at 1 before the logarithm.
  const double shift = lowest > 0.0 ? 0.0 : 1.0 - lowest;
  const int cells = rows * columns;
  std::vector<std::int64_t> code(static_cast<std::size_t>(cells));
  std::vector<bool> valid(static_cast<std::size_t>(cells));
  auto index = [rows](int column, int row) {
    return static_cast<std::size_t>(column * rows + row);
  };
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      const double v = model[i][j];
      const double scaled = std::nearbyint(100.0 * std::log(v + shift));
      // No-value cells (and anything not finite) form no block and are not inverted.
      valid[index(i, j)] = v != NoValue && std::isfinite(scaled);
      if (valid[index(i, j)]) code[index(i, j)] = static_cast<std::int64_t>(scaled);
    }

  // Surface fills in the order the first cells are met: columns from the left, rows
  // from the top.
  int label = 0;
  std::vector<IntPoint> stack;
  for (int i = 0; i < columns; ++i)
    for (int j = 0; j < rows; ++j) {
      if (!valid[index(i, j)] || map[j][i] != NoParameter) continue;
      const std::int64_t colour = code[index(i, j)];
      map[j][i] = label;
      stack.push_back({i, j});
      while (!stack.empty()) {
        const IntPoint p = stack.back();
        stack.pop_back();
        const IntPoint next[4] = {{p.x - 1, p.y}, {p.x + 1, p.y}, {p.x, p.y - 1}, {p.x, p.y + 1}};
        for (const IntPoint& n : next) {
          if (n.x < 0 || n.x >= columns || n.y < 0 || n.y >= rows) continue;
          const std::size_t k = index(n.x, n.y);
          if (!valid[k] || code[k] != colour || map[n.y][n.x] != NoParameter) continue;
          map[n.y][n.x] = label;
          stack.push_back(n);
        }
      }
      ++label;
    }
  return label;
}

}  // namespace qv
