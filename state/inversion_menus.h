#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// The options of the "Inversion" menu and its submenus. Each menu tick shows one of these
// fields and writes it; the run hands them to the calculation object, the task of the
// console engine reads them, and the project file and section "common" keep them.
namespace qv {

struct InversionMenus {
  // "Gauss-Newton" (0), "Incomplete G-N" (1), "Incomplete bi G-N" (2), "NLPCG" (3). Only
  // the ticks: the program setup reads the "Gauss-Newton" one, the engine's task keeps
  // solver mode 0.
  std::int32_t Method = 0;
  std::int32_t l2smooth1 = 2;        // "Norm": 0 L1, 1 L2, 2 L0
  std::int32_t ResolutionLevel = 1;  // "Resolution": 0 x 1, 1 x 2, 2 x 4, 3 x 8, 4 full normed
  bool Robust = false;               // "Robust" smoothness
  // "Lim based inv" as ticked. The inversion keeps the opposite as its stored switch;
  // the engine's task takes the tick.
  bool Limbasedinv1 = false;
  bool Wholemodelinv1 = false;  // "Whole model inv"
  // "Automatic  IP  scale" and its coefficient: above 0 a manual scale, -1 automatic,
  // NoValue a linear IP scale.
  bool Automaticethascale1 = true;
  double IPPseudoLogCoefficient = -1.0;
  // "Automatic sres scale" and the signed-resistance coefficient (above 0 manual,
  // otherwise automatic).
  bool Automaticsresscale1 = false;
  double SresPseudoLogCoefficient = 0.0;
  // "Static shifts": 0 not suppressed, 1 the potential-pair (P) shift, 2 the current-pair
  // (C) shift; the largest ln static shift searched.
  std::int32_t StaticShiftMode = 0;
  double StaticShiftFactor = 3.0;
  // "Extra layered term ".
  bool LayeredTerm = false;
  double LayeredTermWeight = 10.0;     // "Pushing factor"
  std::int32_t LayeredTopOffRows = 3;  // "Num top layers off"
  std::int32_t LayeredWindow = 2;      // "Window size"
  // "Solver" of the forward system: 0 "CG", 1 "Seidel".
  std::int32_t msolver = 0;
  // "Optimization": "Line search" optimises the smoothing factor in every iteration;
  // otherwise it falls by "Factor" (1 .. 3) from iteration to iteration.
  bool optimdf = false;
  double facdec = 1.1;
  // "Full": the smoothing factor is optimised in every iteration, not only the first.
  bool Fulloptimization1 = false;
  // "Load flatness filter": the focusing model of the focused inversion on the current
  // mesh [column][row], in the inversion's parameter space; empty when none was loaded.
  // Not kept in projects or the engine's task.
  ararofdoubleM FlatnessFilterGrid;
};

}  // namespace qv
