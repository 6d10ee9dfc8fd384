#pragma once

#include <ostream>

#include "engines64/engine_state.h"

// The flatness filter of the resistivity engine and the two operators that apply it.
namespace qv::engine64 {

// Builds FlatnessFilter from ParamCells and CellParam: couplings to the parameters above
// (weight sqrt(FlatnessRatio)), to the left (1 / sqrt(FlatnessRatio)) and, with
// DiagonalFlatness, diagonally above (0.25); 0.2 near the top (TopRows), 0.1 for the
// padding cells; every coupling mirrored into its neighbour's row; and, unless
// SmoothnessNorm, scaled by sqrt(K_r K_c) with the border factors K (4 per side of the
// grid that a parameter touches, the top not counted). meshZ are the depths of the mesh's
// node rows (MeshZ), read only for the depth weighting.
//
// Only a row's own couplings are mirrored: a block parameter may couple to a neighbour
// numbered after it, whose row would otherwise send the mirror back as a second copy.
void BuildFlatnessFilter(EngineState& st, const arofdoubleM& meshZ, std::ostream& out);

// y := the regularisation operator applied to x (ParamCount entries): per row
// -sum w b x_c, plus (0.01 + sum w b) x_i unless SmoothnessNorm; b the focusing factor
// with InversionStyle 4 and SmoothnessNorm 0. Without SmoothnessOn: ParamWeights x.
void ApplyFlatness(const EngineState& st, const arofsingleM& x, arofsingleM& y);
// The same in the scaling of ParamWeights, times lambda.
void ApplyFlatnessScaled(const EngineState& st, const arofsingleM& x, double lambda,
                         arofsingleM& y);

}  // namespace qv::engine64
