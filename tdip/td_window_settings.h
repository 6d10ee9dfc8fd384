#pragma once

#include <cstdint>

#include "numeric/arrays.h"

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

  // The main window's channel list: kind (2, 3 time windows; 4 amplitude, 5 phase of a
  // frequency) and time in s or frequency in Hz of every channel, in list order.
  arofintM ChannelKinds;
  arofdoubleM ChannelValues;
  // Per-pair wavenumber weight sets are used (the data carry y coordinates).
  bool HasYCoordinates = false;
  // The data carry signed resistances: the calculated DC value keeps its sign.
  bool SignedResistances = false;
  // "for DP parameter": frequency-domain phases from the frequency and its third harmonic.
  bool DPParameterMode = false;
  // The full-waveform window's "Module" check box: amplitude channels are inverted too.
  bool InvertAmplitudes = false;
};

}  // namespace qv
