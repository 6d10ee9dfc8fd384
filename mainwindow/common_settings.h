#pragma once

#include <cstdint>
#include <string>

// Section "common" of the settings file as the main window reads it at its creation.
// A missing file or key, or a value that is no number, gives the key's default; a
// choice outside its range gives the default too, since the value selects a view or a
// solver.

namespace qv {

struct MainState;

// The values of section "common" that belong to the open dialog and to the
// calculation object rather than to the working state.
struct CommonSettingsExtras {
  std::string LastPath;  // the file last opened (UTF-8)
  std::int32_t FilterIndex = 1;
  bool optimdf = false;        // "Line search"
  double facdec = 1.1;         // how fast the smoothing factor falls with the iterations
  std::int32_t msolver = 0;    // 0 "CG", 1 "Seidel"
  std::int32_t l2smooth1 = 2;  // smoothness norm: 0 L1, 1 L2, 2 L0
};

// "server" alone: the first key the window reads.
void ReadServerAddress(const std::string& fileName, MainState& state);

// Every further key, in the order the window reads them, with their clamps.
void ReadCommonSettings(const std::string& fileName, MainState& state,
                        CommonSettingsExtras& extras);

}  // namespace qv
