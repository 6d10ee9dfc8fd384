#pragma once

#include <string>

// The program's settings file: an INI-style text next to the program ("[section]"
// lines, then "key=value" lines), named like the program with the extension ".in".
// The section displays keep the view state of their charts in it.
//
// The platform layer has no settings file of its own yet; these helpers are the
// small part of one that the displays need (read one key, write one key).
namespace qv {

// The settings file: the one the program chose at its start (SetProgramSettingsFileName),
// else "Quarvelin.in" in the program folder (numeric/file_table.h).
std::string ProgramSettingsFileName();
// Sets the file ProgramSettingsFileName names; an empty name restores the default.
void SetProgramSettingsFileName(std::string fileName);

// The value of `key` in `section` (names compared without regard to case); empty when
// the file, the section or the key is missing.
std::string ReadSettingsValue(const std::string& fileName, const std::string& section,
                              const std::string& key);

// Sets `key` in `section` to `value` (a line break in the value is written as a
// blank), keeping the rest of the file; the section is appended when missing. The file
// is replaced in one step, so a failed write leaves the old one. False when it cannot
// be written.
bool WriteSettingsValue(const std::string& fileName, const std::string& section,
                        const std::string& key, const std::string& value);

}  // namespace qv
