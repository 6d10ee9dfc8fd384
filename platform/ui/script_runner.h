#pragma once

#include <string>

// The contouring program's script runner: started on a script and left to run on its
// own (the program does not wait for the drawing), by absolute path with the arguments
// "-x" and the script's path, never through a shell.
namespace qv::platform {

// Whether `path` names an existing file (a folder does not count).
bool IsExistingFile(const std::string& path);

// Starts the runner at `runnerPath` (an absolute path to an existing file) on
// `scriptPath`, detached, in the script's folder. Empty when it started, otherwise why
// not.
std::string StartScriptRunner(const std::string& runnerPath, const std::string& scriptPath);

}  // namespace qv::platform
