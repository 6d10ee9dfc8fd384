#pragma once

#include <string>

// Where the program finds itself and keeps its settings.

namespace qv {

// The program can run from `executablePath`: the file exists under the path by which
// the process knows itself. (Elsewhere a folder name the system code page cannot hold
// fails here; Linux passes every name through, so only a program file that is gone or
// unreadable under its path does.)
bool ProgramPathUsable(const std::string& executablePath);

// The message shown when it cannot.
inline constexpr const char* kMoveSoftwareMessage =
    "Move software to another folder (c:\\vesk as example). Folders name should not contain "
    "unicode symbols.";

// The settings file: "Quarvelin.in" in the program folder when that folder is
// writable, else in $XDG_CONFIG_HOME/quarvelin/ (or ~/.config/quarvelin/), which is
// created with mode 0700. Empty when neither can be had.
std::string ChooseSettingsFileName(const std::string& programFolder);

// The user's private settings file, for secrets such as access keys:
// $XDG_CONFIG_HOME/quarvelin/Quarvelin.in (or ~/.config/...). Nothing is created here;
// empty when the user has no configuration folder.
std::string ChoosePrivateSettingsFileName();

// Makes the folder of a private settings file (mode 0700) when it is missing. False
// when it cannot be made, or when something else (a link, another user's folder)
// stands in its place.
bool PreparePrivateSettingsFolder(const std::string& privateFileName);

// The folder of the program's documentation (the manual), with a trailing separator:
// the program folder.
std::string DocumentationFolder();

}  // namespace qv
