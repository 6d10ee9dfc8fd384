#pragma once

#include <array>
#include <cstdint>

#include "numeric/arrays.h"
#include "numeric/fvector.h"

// What the calculation object keeps for the sensitivity displays of the main window:
// the cumulative sensitivity ("S", mode 0), the model quality ("Q", mode 1) and the
// depth-of-investigation index (mode 2, filled by the window) as cell and node grids,
// and the boundary of "Cut by sensitivity". Everything stays valid while the window's
// model section keeps its numbers of x and z nodes (sensitivity_section.h).
namespace qv {

// Display modes of the record.
inline constexpr int kSensitivityMode = 0;
inline constexpr int kQualityMode = 1;
inline constexpr int kDOIMode = 2;

struct sensrecord {
  // Highest x-node and z-node index of the model section when the record was last
  // filled; -1 (or the -2 the data preparation writes) forces the next reset.
  std::int32_t seenXNodes = -1;
  std::int32_t seenZNodes = -1;
  // The model grid at that time [column][row], without water rows.
  ararofdoubleM modelCopy;
  // One value per inversion parameter for the modes 0 .. 3 (0 and 1 are filled here).
  std::array<arofdoubleM, 4> parameterValues;
  // Per mode 0 .. 4 [column][row] over the model cells without the water rows; modes 2
  // and 4 are written by the window.
  std::array<ararofdoubleM, 5> cellGrids;
  // Per mode 0 .. 4 [node column][node row], one more than the cell grid each way: what
  // the window displays.
  std::array<ararofdoubleM, 5> nodeGrids;
  // Per mode 0 .. 3 a robust mean along the top node row (NoValue when there is none).
  std::array<double, 4> surfaceValues{NoValue, NoValue, NoValue, NoValue};
  // (x, z) points of the "Cut by sensitivity" ring; empty when none is built.
  arofcomplexM cutPolygon;
  // Cut level per mode in percent; entry 0 follows the object's sensCutPercent.
  std::array<double, 4> cutPercent{10.0, 10.0, 50.0, 10.0};
  // Smallest and largest smoothed node value per mode 0 .. 3.
  std::array<double, 4> nodeMinimum{1e19, 1e19, 1e19, 1e19};
  std::array<double, 4> nodeMaximum{-1e19, -1e19, -1e19, -1e19};
  // Work vectors of the model quality, one entry per receiver: the datum weights and
  // the weighted column. Made on the first use, resized and cleared later.
  TSSEVector datumWeights;
  TSSEVector weightedColumn;
};

}  // namespace qv
