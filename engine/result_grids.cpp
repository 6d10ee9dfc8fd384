#include <algorithm>

#include "engine/res_forward_invers.h"
#include "numeric/array_helpers.h"

// The result grids the main window shows: the inversion grid cropped back to the
// visible model, without the water rows; and the end of a whole-model run.
namespace qv {

void ResForwardInvers::CropModelGrid(const ararofdoubleM& grid, ararofdoubleM& result) const {
  const int side = AbsorbedSideColumns, bottom = padRows;
  if (!WholeModel || grid.Length() <= 2 * side) {
    result = CopyDoubleMatrix(grid);
    return;
  }
  result = ararofdoubleM(grid.Length() - 2 * side);
  for (int c = 0; c < result.Length(); ++c) {
    const arofdoubleM& column = grid[c + side];
    const int rows = std::max(column.Length() - bottom, 0);
    result[c] = arofdoubleM(rows);
    std::copy_n(column.begin(), rows, result[c].begin());
  }
}

void ResForwardInvers::DropWaterRows(const ararofdoubleM& grid, ararofdoubleM& result) const {
  const int w = std::max(waterRows, 0);
  result = ararofdoubleM(grid.Length());
  for (int c = 0; c < grid.Length(); ++c) {
    const int rows = std::max(grid[c].Length() - w, 0);
    result[c] = arofdoubleM(rows);
    for (int j = 0; j < rows; ++j) result[c][j] = grid[c][j + w];
  }
}

void ResForwardInvers::EndWholeModel() {
  if (!WholeModel) return;
  const int rows = std::max(cellGroups.Length() - padRows, 0);
  Points groups(rows);
  std::copy_n(cellGroups.begin(), rows, groups.begin());
  cellGroups = groups;
  host_->SetModelChanged();
  WholeModel = false;
}

void ResForwardInvers::DoRefreshModel(ResForwardInvers& sender) {
  if (OnRefreshModel) OnRefreshModel(sender);
}

}  // namespace qv
