#pragma once

#include <string>

// The program configuration file (".cfg"): the inversion settings of the main window
// as a small text beside a data file. The first line is "quarvelin1.01", then one value
// per line (CR LF line ends): integers in decimal, booleans "TRUE" or "FALSE", reals in
// the default 23-character notation; then the count of LayerGroups and one line per
// entry with its two integers. Opening one changes no setting.

namespace qv {

struct MainState;

// The header line of the file.
inline constexpr const char* kConfigurationHeader = "quarvelin1.01";

// Writes the configuration under `fileName` (beside it first, then renamed over it).
// False when the file cannot be written, which then is unchanged; the state is never
// touched.
bool SaveConfiguration(const std::string& fileName, const MainState& state);

// What the data writer of the own text format writes beside the data file: the data
// file's name with its extension replaced by ".cfg".
std::string ConfigurationFileNameFor(const std::string& dataFileName);
bool SaveConfigurationBeside(const std::string& dataFileName, const MainState& state);

// The name the configuration filter of the save dialog saves under: ".cfg" appended
// when the chosen file name has no extension.
std::string ConfigurationSaveName(const std::string& chosenName);

// Opening a configuration file: the file is accepted and nothing is read.
inline void LoadConfiguration(const std::string& /*fileName*/) {}

}  // namespace qv
