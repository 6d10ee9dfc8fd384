#pragma once

#include <array>
#include <cstdint>

#include "numeric/arrays.h"

// The model regularisation term of the inversion's goal function: the roughness of the
// model variables relative to the reference model m0, row by row of the flatness filter
// (flatness_filter.h). Its value, gradient and product with a vector are members of
// ResForwardInvers (model_term.cpp); this header holds the codes and types they share.
//
// Rows. For parameter i and the links of row i that belong to a pass (all links under
// L1, the links of one direction kind under L2 and L0), with dm = m - m0 and the robust
// weights taken at the model u:
//   Sw = sum a RobustWeight(u[n] - u[i]),  Sr = -sum a RobustWeight(u[n] - u[i]) dm[n]
//   L2/L0: rho = Sr + (Sw + eps / b) dm[i]  (Sr alone when Sw = 0)
//   L1:    rho = Sr + (Sw + eps) dm[i]
// with eps = FocusingThreshold and b the direction count. The cross-gradient partner's
// parameters (from MainParameterCount on) get the same rows, their weights still from
// the main model; a seismic partner cell without ray coverage counts its row twice.
namespace qv {

// The inversion style ("InversionStyle").
enum InversionStyleCode : std::int32_t {
  StyleSmoothness = 0,  // "Smoothness constrained"
  StyleOccam = 1,       // "Occam"
  StyleMarquardt = 2,   // "Marquardt"
  StyleBlocks = 3,      // "Blocks"
  StyleFocused = 4,     // "Focused"
  StyleProfileR = 5,    // "ProfileR"
  StyleStatistic = 6,   // "Statistic(betta)"
};

// Robust model weights W_0 .. W_8, one value per model variable: W_0 for the L1 norm,
// W_k for direction kind k of the L2 and L0 norms.
inline constexpr int kModelWeightArrays = 9;
using ModelWeightArrays = std::array<arofdoubleM, kModelWeightArrays>;

}  // namespace qv
