#pragma once

// The default inversion settings ("Default" of the program setup, and the start of a new
// survey where a caller wants them).
namespace qv {

struct MainState;

// Puts the defaults: stop criteria, smoothing, reference model, method "Occam", norm L0,
// total potential, the mesh constructor's regular mesh (when that window exists). With
// observed data also cells grouping on, with `modelLayers` entries (1, 0), (2, 1), (2, 2),
// ... . The common limits, the robust weighting and the surface layers stay as they are.
void ResetInversionSettings(MainState& state, int modelLayers);

}  // namespace qv
