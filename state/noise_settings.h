#pragma once

#include <string>

// The synthetic noise that the writers add to calculated data: the main window's
// "Save synthetic with noise" and the texts of the "Noise settings" dialog, which keep
// their values for the program run (they are not stored in the settings file).

namespace qv {

struct SyntheticNoiseSettings {
  bool SaveWithNoise = false;       // "Save synthetic with noise" ticked
  std::string CurrentText = "100";  // "Estimated current value, mA"
  std::string LevelText = "5";      // "Maximal noise level, mV"
  bool ApplyToIP = false;           // "Apply to IP"
};

}  // namespace qv
