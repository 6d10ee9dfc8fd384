#pragma once

#include <cstdint>

// The main window's settings that the time-domain object's model operations read. The
// window copies them in before every calculation (ResForwardInversTD::ApplyWindowSettings);
// the object never reaches back into the window for them.
namespace qv {

struct TDWindowSettings {
  // Reference model m0 of the main inversion: 0 median model, 1 previous model, 2 start
  // model ("startmodelasapriory").
  std::int32_t StartModelAsApriori = 0;
  // "Lim based inv": bounded parameter transforms (copied into TDLimitBased when an
  // inversion starts).
  bool LimitBasedInversion = false;
  // Water rows above the model and whether the water cells are inverted.
  std::int32_t WaterSublayers = 0;
  bool InvertWater = false;
  // Side padding columns of the resistivity engine's grid (may be stored negative; its
  // absolute value counts).
  std::int32_t EnginePadColumns = 0;
};

}  // namespace qv
