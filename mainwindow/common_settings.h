#pragma once

#include <cstdint>
#include <string>

// Section "common" of the settings file: read when the main window is created, written
// when it closes. A missing file or key, or a value that is no number, gives the key's
// default; a choice outside its range gives the default too, since the value selects a
// view or a solver.
//
// The web-map key ("apikey") is the user's secret: it is kept in the user's private
// settings file (mode 0600), never in a settings file others may read.

namespace qv {

namespace platform {
class SettingsFile;
}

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
void ReadServerAddress(const platform::SettingsFile& file, MainState& state);

// Every further key, in the order the window reads them, with their clamps. The
// web-map key comes from the private file; a key left in the shared file by an older
// version is taken when the private file has none (it moves at the next close).
void ReadCommonSettings(const platform::SettingsFile& file,
                        const platform::SettingsFile& privateFile, MainState& state,
                        CommonSettingsExtras& extras);

// The update rule of the start: "checkupd" (default 5) is read; on the 2nd of a month
// with 5 the update check is due, and 0 is written so that it runs once that day; on
// every other day 5 is written. True when the check is due. The caller saves the file.
bool TakeUpdateCheckTurn(platform::SettingsFile& file, int dayOfMonth);

// The order in which section "common" is written.
inline constexpr const char* kCommonWriteOrder[] = {"spath",
                                                    "server",
                                                    "optimdf",
                                                    "facdec",
                                                    "msolver",
                                                    "LastPath",
                                                    "alang",
                                                    "FilterIndex",
                                                    "AddDataType",
                                                    "DataType",
                                                    "DataPlotType",
                                                    "graphicstype",
                                                    "ModelType",
                                                    "ParameterType",
                                                    "minRMS",
                                                    "useRms",
                                                    "RMSred",
                                                    "UseRMSred",
                                                    "IterNumb",
                                                    "UseIterNumb",
                                                    "minres0",
                                                    "maxres0",
                                                    "minres1",
                                                    "maxres1",
                                                    "robustweights",
                                                    "startmodelasapriory",
                                                    "correct",
                                                    "InversionStyle",
                                                    "SecondaryPotential",
                                                    "DampingFac",
                                                    "es",
                                                    "alfa",
                                                    "FlatnessRatio",
                                                    "apikey",
                                                    "newsm",
                                                    "l2smooth1",
                                                    "Groupcells1",
                                                    "maphost",
                                                    "geomaghost"};

// Writes section "common" into `file` in the order above. "apikey" is written only
// into a private file; from any other it is removed. So is "geomagkey" (the geomagnetic
// field calculator's key), which a private file holds after the keys above.
void WriteCommonSettings(platform::SettingsFile& file, const MainState& state,
                         const CommonSettingsExtras& extras, std::int32_t language);

// Section "common" at close: written into the settings file `fileName`, the web-map
// key into `privateFileName` (which may be the same file; empty: the key is kept
// nowhere). The private file and its folder (0700) are made only when there is a key
// to keep. False when a file could not be written.
bool SaveCommonSettings(const std::string& fileName, const std::string& privateFileName,
                        const MainState& state, const CommonSettingsExtras& extras,
                        std::int32_t language);

}  // namespace qv
