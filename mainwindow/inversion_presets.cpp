/*
 * Runs preset sequences of inversions and forward calculations through a host, changing the
 * settings and the model grids between the runs. One sequence inverts with ever smaller cell
 * groups and smooths the model between steps. The other uses a temporary inversion to replace the
 * observed data by the response of a partly smoothed model, then puts the start model back. Both
 * work directly on the grids passed in, so each run starts from what the step before left there.
 */
#include "mainwindow/inversion_presets.h"

#include <algorithm>
#include <cmath>

#include "mainwindow/layer_groups.h"
#include "state/main_state.h"

namespace qv {

namespace {

constexpr int kFewestGroupsAcross = 3;
constexpr int kSmoothnessConstrained = 0;

// Each column is newly allocated and filled, so later writes to `grid` do not reach the copy.
ararofdoubleM CopyGrid(const ararofdoubleM& grid) {
  ararofdoubleM copy(grid.Length());
  for (int c = 0; c < grid.Length(); ++c) {
    copy[c] = arofdoubleM(grid[c].Length());
    std::copy(grid[c].begin(), grid[c].end(), copy[c].begin());
  }
  return copy;
}

// Writes `from` into `into` cell by cell, so that the arrays the section shares stay.
void PutGrid(const ararofdoubleM& from, ararofdoubleM& into) {
  for (int c = 0; c < std::min(from.Length(), into.Length()); ++c)
    std::copy_n(from[c].begin(), std::min(from[c].Length(), into[c].Length()), into[c].begin());
}

int Rows(const ararofdoubleM& grid) {
  return grid.IsEmpty() ? 0 : grid[0].Length();
}

// A cell beyond the mask's extent counts as not masked, so a mask smaller than the grid is
// allowed.
bool Masked(const ararofboolM& mask, int c, int r) {
  return c < mask.Length() && r < mask[c].Length() && mask[c][r];
}

// Rows 0 .. last of every column.
ararofboolM TopRows(const ararofdoubleM& grid, int last) {
  ararofboolM mask(grid.Length());
  for (int c = 0; c < grid.Length(); ++c) {
    mask[c] = arofboolM(grid[c].Length());
    for (int r = 0; r < grid[c].Length(); ++r) mask[c][r] = r <= last;
  }
  return mask;
}

bool AnyMasked(const ararofboolM& mask) {
  for (const arofboolM& column : mask)
    for (const bool m : column)
      if (m) return true;
  return false;
}

}  // namespace

// Returns the largest size that leaves more than three groups both across and down. For 40 columns
// and 13 rows, 8 gives only 1.6 groups down, while 4 gives 3.25 and is chosen; with 12 rows 4
// gives exactly 3, which is not enough, and the result is 2.
int StableGroupSize(int columns, int rows) {
  for (const int a : {8, 4, 2})
    if (std::min(static_cast<double>(columns) / a, static_cast<double>(rows) / a) >
        kFewestGroupsAcross)
      return a;
  return 1;
}

// Replaces each selected cell by the mean of itself and its four neighbours, taken over logarithms
// when `geometric`. Reading from the copy keeps cells already smoothed in this pass out of the
// next means. An empty mask selects the whole grid. A corner cell of 10 with neighbours 20 and 40
// counts three times, so its arithmetic mean is 90 / 5 = 18.
void SmoothCellsOnce(ararofdoubleM& grid, bool geometric, const ararofboolM& mask) {
  const ararofdoubleM copy = CopyGrid(grid);
  const int columns = copy.Length();
  for (int c = 0; c < columns; ++c) {
    const int rows = copy[c].Length();
    for (int r = 0; r < rows; ++r) {
      if (!mask.IsEmpty() && !Masked(mask, c, r)) continue;
      // A neighbour outside the grid (or in a shorter column) is the cell itself.
      auto at = [&](int i, int j) {
        if (i < 0 || i >= columns || j < 0 || j >= copy[i].Length()) return copy[c][r];
        return copy[i][j];
      };
      const double v[5] = {at(c, r), at(c - 1, r), at(c + 1, r), at(c, r - 1), at(c, r + 1)};
      double sum = 0.0;
      bool usable = true;
      for (const double x : v) {
        // One unset, non-finite or, for the logarithm, non-positive value among the five leaves
        // the cell as it was.
        if (!std::isfinite(x) || x == NoValue || (geometric && !(x > 0.0))) usable = false;
        sum += geometric && x > 0.0 ? std::log(x) : x;
      }
      if (usable) grid[c][r] = geometric ? std::exp(sum / 5.0) : sum / 5.0;
    }
  }
}

// Overwrites the readings that are set with the calculated values and leaves gaps as gaps. It
// needs a successful forward run beforehand, since it takes whatever dvCalc and appCalc hold.
void ObservedFromCalculated(MainState& st) {
  for (source& s : st.data.Sources) {
    const int n = ReceiverCount(s);
    for (int j = 0; j < std::min(n, std::min(s.resObs.Length(), s.dvCalc.Length())); ++j)
      if (s.resObs[j] != NoValue) s.resObs[j] = s.dvCalc[j];
    for (int j = 0; j < std::min(n, std::min(s.appObs.Length(), s.appCalc.Length())); ++j)
      if (s.appObs[j] != NoValue) s.appObs[j] = s.appCalc[j];
  }
}

void RunStableSteps(MainState& st, PresetGrids grids, PresetHost& host) {
  const int columns = grids.active.Length();
  const int rows = Rows(grids.active);
  const int a = StableGroupSize(columns, rows);
  // A grid too small for groups ends here, before any setting is changed or an inversion started.
  if (a == 1) return;
  const int levels = static_cast<int>(std::lround(std::log2(a)));
  const bool resistivity = st.view.ParamMode == 0;
  InversionSettings& inv = st.inversion;
  inv.GroupCells = true;
  // A starting size of 8 gives levels = 3 and four inversions, with groups of 8, 4, 2 and 1. A
  // failure or stop request leaves the grouping of the step it happened in.
  for (int k = levels; k >= 0; --k) {
    inv.LayerGroups = PackedLayerGroups(rows, 1 << k);
    if (!host.PressInversion() || host.StopRequested()) return;
    // The last model is left unsmoothed, so the result is what the ungrouped inversion produced.
    if (k == 0) break;
    for (int pass = 0; pass < kPresetSmoothingPasses; ++pass)
      SmoothCellsOnce(grids.active, resistivity);
    // The other grid holds the opposite parameter, so the choice between logarithmic and plain
    // mean is reversed.
    if (host.CoupledWithIP() && !grids.other.IsEmpty())
      for (int pass = 0; pass < kPresetSmoothingPasses; ++pass)
        SmoothCellsOnce(grids.other, !resistivity);
  }
}

void RunPCSuppress(MainState& st, PresetGrids grids, PresetHost& host) {
  InversionSettings& inv = st.inversion;
  InversionMenus& menus = st.inversionMenus;
  // This must be copied before the first inversion, which changes the active grid in place.
  const ararofdoubleM startModel = CopyGrid(grids.active);
  const bool natural = inv.NaturalSmoothness;
  const std::int32_t style = inv.InversionStyle;
  const std::int32_t resolution = menus.ResolutionLevel;
  // Every way out gives the settings back.
  struct Restore {
    MainState& st;
    PresetHost& host;
    bool natural;
    std::int32_t style, resolution;
    // Runs when the function returns, so the closing forward calculation and refresh still see the
    // temporary settings.
    ~Restore() {
      st.inversionMenus.ResolutionLevel = resolution;
      st.inversion.InversionStyle = style;
      host.SetSurfaceLayers(0);
      st.inversion.NaturalSmoothness = natural;
    }
  } restore{st, host, natural, style, resolution};

  inv.NaturalSmoothness = false;
  inv.GroupCells = false;
  inv.LayerGroups = Points();
  // Styles 0 and 1 are kept; higher ones are replaced for the duration of the preset.
  if (inv.InversionStyle > 1) inv.InversionStyle = kSmoothnessConstrained;
  const int surfaceLayers = st.flags.BoreholeSurvey ? 1 : 2;
  host.SetSurfaceLayers(surfaceLayers);

  // A stop request goes on with the model the stopped run left; a failure ends here.
  if (!host.PressInversion()) {
    PutGrid(startModel, grids.active);
    host.RefreshModel();
    return;
  }
  ararofboolM mask = host.BuriedElectrodeCells();
  // Without buried electrode cells the top of the grid is smoothed instead. The last row is
  // inclusive, so surfaceLayers = 2 masks the three rows 0, 1 and 2.
  if (!AnyMasked(mask)) mask = TopRows(grids.active, surfaceLayers);
  for (int pass = 0; pass < kPresetSmoothingPasses; ++pass)
    SmoothCellsOnce(grids.active, st.view.ParamMode == 0, mask);
  const bool responded = host.PressForward();
  // The response must be taken over before the start model returns, because the second forward run
  // calculates from that model. If the first run failed, the observed data stay as they were.
  if (responded) ObservedFromCalculated(st);
  PutGrid(startModel, grids.active);
  if (responded) host.RedrawObserved();
  // Brings the calculated values back in line with the restored start model, whether or not the
  // first run succeeded.
  host.PressForward();
  host.RefreshModel();
}

}  // namespace qv
