#pragma once

#include "numeric/arrays.h"

// The "Preset" procedures of the "Script" menu: "stable 1" inverts with coarse cell groups
// first and halves the groups run by run, each run starting from the smoothed result of
// the one before; "PC-suppress" inverts, smooths the near-surface cells of the result
// and replaces the observed data by the smoothed model's response, so that the galvanic
// shifts of the near-surface go into the data rather than into the model.
namespace qv {

struct MainState;

// What the procedures press and read in the window.
class PresetHost {
 public:
  virtual ~PresetHost() = default;
  // The inversion command; false when the run failed (its reason told already).
  virtual bool PressInversion() = 0;
  // The run asked to stop (the second press of the inversion button).
  virtual bool StopRequested() = 0;
  // The forward command; false when it failed.
  virtual bool PressForward() = 0;
  virtual void RedrawObserved() = 0;
  virtual void RefreshModel() = 0;
  // The program setup's "Number of  surface layers" and the calculation's SurfaceLayers.
  virtual void SetSurfaceLayers(int count) = 0;
  // The cells ([column][row]) around buried electrodes that the last run flagged; empty
  // when it flagged none.
  virtual ararofboolM BuriedElectrodeCells() = 0;
  // The cross-gradient coupling with the IP data at its joint stage 3: the other
  // parameter's model is smoothed along.
  virtual bool CoupledWithIP() = 0;
};

// The model grids the procedures change, [column][row] (shared with the section).
struct PresetGrids {
  ararofdoubleM active;
  ararofdoubleM other;  // the other parameter's grid; may be empty
};

inline constexpr int kPresetSmoothingPasses = 11;

// The coarsest group of "stable 1": the first of 8, 4, 2 with min(nx / a, nz / a) > 3,
// else 1 (too small for grouping).
int StableGroupSize(int columns, int rows);

// One five-point pass: every cell becomes the mean of itself and its four neighbours
// (a neighbour outside the grid counts as the cell itself), all read from the grid as it
// was before the pass; geometric for resistivities, arithmetic otherwise. With a mask
// ([column][row]) only the masked cells are written. A geometric mean over a value that
// is not positive and finite leaves the cell as it was.
void SmoothCellsOnce(ararofdoubleM& grid, bool geometric, const ararofboolM& mask = {});

// The observed resistances and apparent resistivities that are set take the calculated
// ones; the chargeabilities and the unset values stay.
void ObservedFromCalculated(MainState& state);

// "stable 1". Nothing for a grid too small for grouping. Ends after a run that was
// asked to stop or failed. Leaves cells grouping on with every layer its own group.
void RunStableSteps(MainState& state, PresetGrids grids, PresetHost& host);

// "PC-suppress". Natural smoothness, style, resolution level and surface layers are
// restored on every way out; a failed run ends the procedure before the observed data
// are touched, with the model it started from.
void RunPCSuppress(MainState& state, PresetGrids grids, PresetHost& host);

}  // namespace qv
