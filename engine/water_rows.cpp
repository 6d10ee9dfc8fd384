/*
 * Puts water cells on top of the model grid. WaterRowDepths gives the relative row depths, and
 * SetupPaddedGrid sets them before gridDepth and lengthens the model columns, with the arrays that
 * go along with them, by the same number of rows, so old row j becomes R + j. Each call adds the
 * rows again, so it belongs once to a grid still without them.
 */
#include "engine/water_rows.h"

#include <algorithm>

#include "numeric/interpolation.h"
#include "engine/res_forward_invers.h"
#include "numeric/interpolation.h"

namespace qv {
namespace {

// A column with `rows` new cells of `value` in front of the old ones.
template <class Column, class Value>
Column WithLeadingCells(const Column& old, int rows, const Value& value) {
  Column out(rows + old.Length());
  for (int j = 0; j < rows; ++j) out[j] = value;
  for (int j = 0; j < old.Length(); ++j) out[rows + j] = old[j];
  return out;
}

}  // namespace

// Thicknesses are summed and divided by their total, so only their ratios count. Three rows with
// offSurface alone: 1.3225, 1.15, 1 give depths -1, -0.619, -0.288.
arofdoubleM WaterRowDepths(int rows, bool surfaceBuried, bool offSurface, double waterRes) {
  const int R = std::max(rows, 0);
  if (R == 0) return {};
  const bool noConduction = waterRes > 1e8;
  if (noConduction) {
    surfaceBuried = false;
    offSurface = true;
  }
  arofdoubleM t(R);
  if (surfaceBuried && offSurface) {
    t[0] = 1.0;
    t[R - 1] = 1.0;
    // Fills from both ends towards the middle: R = 5 gives 1, 1.15, 1.3225, 1.15, 1.
    for (int i = 1; i <= R / 2; ++i) {
      t[i] = 1.15 * t[i - 1];
      t[R - 1 - i] = t[i];
    }
  } else if (surfaceBuried) {
    t[0] = 1.0;
    for (int i = 1; i < R; ++i) t[i] = 1.15 * t[i - 1];
  } else {
    // Also the case when neither flag is set.
    t[R - 1] = 1.0;
    for (int i = R - 2; i >= 0; --i) t[i] = 1.15 * t[i + 1];
  }
  if (noConduction) {
    t[R - 1] = 1.0;
    for (int i = R - 2; i >= 0; --i) t[i] = 1.5 * t[i + 1];
  }
  arofdoubleM c(R + 1);
  // c[i] is the top of row i; c[0] is not assigned, so a new array has to start at 0.
  for (int i = 0; i < R; ++i) c[i + 1] = c[i] + t[i];
  arofdoubleM depths(R);
  for (int i = 0; i < R; ++i) depths[i] = -(1.0 - c[i] / c[R]);
  return depths;
}

void ResForwardInvers::SetupPaddedGrid(bool shiftCellLists, bool invertWater) {
  const int R = waterRows;
  if (R <= 0) return;

  if (shiftCellLists && !cellGroups.IsEmpty()) {
    Points groups(R + cellGroups.Length());
    for (int i = 0; i < R; ++i) groups[i] = {10000, 0};  // the water rows are group 0
    // Old group numbers rise by one to leave 0 to the water.
    for (int i = 0; i < cellGroups.Length(); ++i)
      groups[R + i] = {cellGroups[i].x, cellGroups[i].y + 1};
    cellGroups = groups;
  }

  bool surfaceBuried = false, offSurface = false;
  for (const elecrec& e : electrodes) {
    if (e.depth > 0.0 && e.onSurface) surfaceBuried = true;
    if (!e.onSurface) offSurface = true;
  }
  const arofdoubleM water = WaterRowDepths(R, surfaceBuried, offSurface, waterRes);
  arofdoubleM depths(R + gridDepth.Length());
  for (int i = 0; i < R; ++i) depths[i] = water[i];
  for (int i = 0; i < gridDepth.Length(); ++i) depths[R + i] = gridDepth[i];
  gridDepth = depths;

  // Column lines of the model columns: the node grid once a whole-model inversion has
  // taken the extension into the model, the model grid otherwise.
  const int columns = model.Length();
  const bool widened = WholeModel && nodeX.Length() == columns + 1;
  const arofdoubleM& lineX = widened ? nodeX : gridX;
  const arofdoubleM& lineTopo = widened ? nodeTopo : gridTopo;
  const arofcomplexM& profile = settings_.WaterResistivityProfile;
  // Arrays whose column count differs from the model's are left as they are, which keeps the
  // indexing by i below valid.
  const bool growLists = shiftCellLists && cellFixed.Length() == columns;
  const bool growBounds = shiftCellLists && cellBounds.Length() == columns;
  // The IP partner's grid stays without water rows (the partner model steps over them).
  const bool growRes = (ipMode == 1 || FocusingFromOtherGrid()) && modelRes.Length() == columns;

  ararofdoubleM newModel(columns), newRes(growRes ? columns : 0);
  ararofboolM newFixed(growLists ? columns : 0);
  ararofcomplexM newBounds(growBounds ? columns : 0);
  for (int i = 0; i < columns; ++i) {
    const bool hasLines = i + 1 < lineX.Length();
    // Defaults of a water cell: fixed, with the pair (0, 0) that TryStep reads as no limits of its
    // own.
    bool fixed = true;
    complex bounds{0.0, 0.0};
    double value = waterRes;
    // The other parameter's water cells: the water's resistivity, or no chargeability.
    if (growRes) newRes[i] = WithLeadingCells(modelRes[i], R, ipMode == 1 ? waterRes : 0.0);
    if (ipMode == 1) {
      value = 0.0;
    } else {
      if (!profile.IsEmpty() && hasLines)
        value = InterpolatePairs(profile, 0.5 * (lineX[i] + lineX[i + 1]));
      // One edge line of the column beyond waterSurface is enough.
      const bool underWater = i + 1 < lineTopo.Length() &&
                              (lineTopo[i] > waterSurface || lineTopo[i + 1] > waterSurface);
      if (invertWater && underWater) {
        fixed = false;
        // A factor of 3 either way, cut at 0.03 and 1000: 30 gives 10 .. 90, 600 gives 200 ..
        // 1000.
        bounds = {std::max(waterRes / 3.0, 0.03), std::min(3.0 * waterRes, 1000.0)};
      }
    }
    newModel[i] = WithLeadingCells(model[i], R, value);
    if (growLists) newFixed[i] = WithLeadingCells(cellFixed[i], R, fixed);
    if (growBounds) newBounds[i] = WithLeadingCells(cellBounds[i], R, bounds);
  }
  // Replaced only after the loop, which reads the old columns.
  model = newModel;
  if (growRes) modelRes = newRes;
  if (growLists) cellFixed = newFixed;
  if (growBounds) cellBounds = newBounds;
}

}  // namespace qv
