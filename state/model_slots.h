#pragma once

#include <array>
#include <string>

#include "numeric/arrays.h"
#include "sections/model_section_types.h"

// The five model slots in which the user keeps models to compare.

namespace qv {

// One stored model. Grids are [column][row]; a slot is empty while xNodes is.
struct buffrec {
  std::string name;
  ararofdoubleM rho;  // resistivity grid
  ararofdoubleM eta;  // polarizability grid
  arofdoubleM xNodes;
  arofdoubleM zNodes;
  arofdoubleM topElevations;     // the surface at the x nodes
  double topoCoefficient = 1.0;  // how strongly the surface shape is carried down
  ararofcomplexM rhoLimits;      // per cell (lower, upper)
  ararofcomplexM etaLimits;
  ararofboolM fixed;
  arofboolM xNodeFixed;  // per x node: an electrode node
  alayers layers;

  bool IsEmpty() const { return xNodes.IsEmpty(); }
};

inline constexpr int ModelSlotCount = 5;
using ModelSlotArray = std::array<buffrec, ModelSlotCount>;

}  // namespace qv
