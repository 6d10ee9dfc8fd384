/*
 * Makes cell groups uniform and derives the vector m0 from the model, its surroundings or the
 * start model. AverageGroups writes one clamped mean into the cells of a group, in the model and
 * in a reference grid of the same shape, and also refreshes SelectedGroups and referenceModel when
 * the settings ask for them. BuildReferenceModel fills m0 with the main parameters first and the
 * partner's from MainParameterCount on. It reads SelectedGroups, so AverageGroups has to run
 * before it when a selected reference is set.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/cell_parameters.h"
#include "engine/inversion_setup.h"
#include "engine/res_forward_invers.h"
#include "numeric/array_helpers.h"
#include "numeric/grid_shape.h"

// Uniform cell groups inside the limits and the reference model m0 of the
// regularisation: the median of the model, a window average around each group, the
// previous model or the start model.
namespace qv {
namespace {

bool HasCell(const ararofdoubleM& grid, const IntPoint& cell) {
  return cell.x >= 0 && cell.x < grid.Length() && cell.y >= 0 && cell.y < grid[cell.x].Length();
}

// Mean of a group's cells in the grid (geometric when `geometric`), over the cells the
// grid holds; false when it holds none.
bool GroupMean(const ararofdoubleM& grid, const Points& cells, bool geometric, double& mean) {
  // The geometric mean is taken through logarithms, so its values must be positive: 10 and 1000
  // give 100, against an arithmetic 505.
  double sum = 0.0;
  int count = 0;
  for (const IntPoint& cell : cells) {
    if (!HasCell(grid, cell)) continue;
    const double v = grid[cell.x][cell.y];
    sum += geometric ? std::log(v) : v;
    ++count;
  }
  if (count == 0) return false;
  mean = geometric ? std::exp(sum / count) : sum / count;
  return true;
}

void SetGroup(ararofdoubleM& grid, const Points& cells, double value) {
  for (const IntPoint& cell : cells)
    if (HasCell(grid, cell)) grid[cell.x][cell.y] = value;
}

}  // namespace

double WindowValue(const arofdoubleM& list, int from, int to) {
  // Both ends are inclusive and clipped to the list: from -1 to 1 averages items 0 and 1, and an
  // empty range gives 0.
  from = std::max(from, 0);
  to = std::min(to, list.High());
  if (to < from) return 0.0;
  double sum = 0.0;
  for (int i = from; i <= to; ++i) sum += list[i];
  return sum / (to - from + 1);
}

double MedianOfRange(const arofdoubleM& list, int from, int count) {
  from = std::max(from, 0);
  const int n = std::max(std::min(count, list.Length() - from), 0);
  arofdoubleM copy(n);
  for (int i = 0; i < n; ++i) copy[i] = list[from + i];
  // Fewer than five values give their mean instead of a median, and none gives 0.
  if (n < 5) return WindowValue(copy, 0, n - 1);
  SortDoubles(copy);
  // For an even count this is the lower middle value: index 2 of 6.
  return copy[(n - 1) / 2];
}

void ResForwardInvers::AverageGroups() {
  const arPoints& groups = cellMap.parameterCells;
  const bool ip = ipMode == 1;
  auto averageAndClamp = [&](ararofdoubleM& grid) {
    for (const Points& cells : groups) {
      double mean = 0.0;
      if (GroupMean(grid, cells, !ip, mean))
        SetGroup(grid, cells, std::min(std::max(mean, minValue), maxValue));
    }
  };
  averageAndClamp(model);
  if (!ReferenceModelGrid.IsEmpty() && SameShape(ReferenceModelGrid, model))
    averageAndClamp(ReferenceModelGrid);
  if (crossGradientJoint)
    for (const Points& cells : groups) {
      // Partner values take the arithmetic mean and are not held to minValue and maxValue, which
      // are applied to the model and its reference grid.
      double mean = 0.0;
      if (GroupMean(partnerGrid, cells, false, mean)) SetGroup(partnerGrid, cells, mean);
    }

  if (settings_.SelectedReference) {
    const ararofintM selection = host_->CellSelection();
    SelectedGroups = arofboolM(groups.Length());
    for (int g = 0; g < groups.Length(); ++g) {
      const Points& cells = groups[g];
      double sum = 0.0;
      for (const IntPoint& cell : cells)
        if (cell.x < selection.Length() && cell.y < selection[cell.x].Length())
          sum += selection[cell.x][cell.y];
      // With flags of 0 and 1, two cells of three give 0.67 and select the group; exactly half
      // gives 0.5, which rounds to the even 0 in the default mode and does not.
      const double mean = cells.IsEmpty() ? 0.0 : sum / cells.Length();
      SelectedGroups[g] = std::nearbyint(mean) != 0.0;
    }
  }

  if (startModelApriori == 2) {
    const arofdoubleM current = modelVector;
    const bool fromGrid = !ReferenceModelGrid.IsEmpty() && SameShape(ReferenceModelGrid, model);
    // BuildParameterVector works on the members model and modelVector, so the reference grid takes
    // the model's place during the call. The two swaps must stay paired, and modelVector is put
    // back afterwards.
    if (fromGrid) std::swap(model, ReferenceModelGrid);
    BuildParameterVector();
    if (fromGrid) std::swap(model, ReferenceModelGrid);
    referenceModel = modelVector;
    modelVector = current;
    if (ReferenceModelGrid.IsEmpty() && !aprioriModel.IsEmpty())
      referenceModel = aprioriModel.Clone();
  }
}

void ResForwardInvers::BuildReferenceModel(arofdoubleM& m0) {
  const int P = parameterCount;
  if (m0.Length() != P) m0.SetLength(P);
  const bool keepSelected = settings_.SelectedReference;
  // With a selected reference m0 is not cleared: the selected groups keep what the caller passed
  // in, unless the start model replaces the whole vector below.
  if (!keepSelected) FillDoubles(m0, 0.0);
  if (startModelApriori == 1) {
    m0 = startModel.Clone();
    return;
  }
  const arPoints& groups = cellMap.parameterCells;
  const int G = groups.Length();
  const bool ip = ipMode == 1;
  auto excluded = [&](int i) {
    return keepSelected && i < SelectedGroups.Length() && SelectedGroups[i];
  };
  auto partnerIndex = [&](int i) { return MainParameterCount + i; };

  if (settings_.Averagewindow1) {
    const int a = settings_.AverageWindowX, b = settings_.AverageWindowZ;
    const bool water = waterLevel != NoValue;
    const int w = waterRows;
    // The window's cells around one cell: a water cell looks no deeper than the water,
    // a cell below the water no higher than the ground.
    auto collect = [&](const Points& cells, const ararofdoubleM& grid, auto value) {
      arofdoubleM list;
      for (const IntPoint& cell : cells) {
        int top = cell.y - b, bottom = cell.y + b;
        if (water) {
          if (cell.y < w)
            bottom = w - 1;
          else
            top = w;
        }
        // A cell reached from several cells of the group is appended once for each of them and
        // weighs more: away from borders and water, two cells side by side with a = b = 1 give 18
        // values from 12 cells.
        for (int c = cell.x - a; c <= cell.x + a; ++c)
          for (int r = top; r <= bottom; ++r)
            if (HasCell(grid, {c, r})) list.Append(value(c, r));
      }
      return list;
    };
    for (int i = 0; i < G && i < P; ++i) {
      if (excluded(i)) continue;
      const arofdoubleM list = collect(groups[i], model, [&](int c, int r) {
        // Values are converted before averaging, so the window mean is formed on the scale of the
        // model parameters.
        return ip ? IPToModel(model[c][r]) : ResToModel(model[c][r]);
      });
      m0[i] = WindowValue(list, 0, list.High());
    }
    if (crossGradientJoint && !partnerGrid.IsEmpty()) {
      const bool relative = BackgroundVelocityOff && SameShape(partnerBackground, partnerGrid);
      for (int i = 0; i < G && partnerIndex(i) < P; ++i) {
        const arofdoubleM list = collect(groups[i], partnerGrid, [&](int c, int r) {
          return relative ? std::log(partnerGrid[c][r] / partnerBackground[c][r])
                          : partnerGrid[c][r];
        });
        m0[partnerIndex(i)] = WindowValue(list, 0, list.High());
      }
    }
    return;
  }

  const double median = MedianOfRange(modelVector, 0, G);
  for (int i = 0; i < G && i < P; ++i)
    if (!excluded(i)) m0[i] = median;
  if (crossGradientJoint) {
    // The partner's parameters get their own median, over the G entries from MainParameterCount
    // on; the selection does not spare them.
    const double partnerMedian = MedianOfRange(modelVector, MainParameterCount, G);
    for (int i = 0; i < G && partnerIndex(i) < P; ++i) m0[partnerIndex(i)] = partnerMedian;
  }
}

}  // namespace qv
