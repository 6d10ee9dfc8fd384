#pragma once

#include "state/mesh_constructor_state.h"

namespace qv {

// The ranges the dialog's controls accept; values from outside that fall outside
// them are not taken.
inline constexpr double kMinThicknessFactor = 0.5, kMaxThicknessFactor = 10.0;
inline constexpr double kMinFirstLayerHeight = 1e-6, kMaxFirstLayerHeight = 10000.0;
inline constexpr int kMinLayerCount = 3, kMaxLayerCount = 100;
inline constexpr int kMaxMinCells = 20;
inline constexpr int kMinRegularNodeCount = 2, kMaxRegularNodeCount = 10000;
inline constexpr double kMinXStep = 0.01, kMaxXStep = 200.0;
inline constexpr double kMinZStep = 0.01, kMaxZStep = 100.0;
inline constexpr int kMaxVerticalIntermediate = 10;
inline constexpr int kMaxAdditionalLimit = 20;
inline constexpr double kMaxPosition = 1e10;

}  // namespace qv
