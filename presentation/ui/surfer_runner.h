#pragma once

#include <functional>
#include <optional>
#include <string>

// The contouring program's two routes as this system has them: the direct route does
// not exist here ("Surfer not found !", then the script runner is asked for when none
// is known), and the script route writes "tmp.bas" into the private folder and starts
// the runner on it without waiting.

namespace qv {

// The direct route's failure: the message, the open dialog when `scripterPath` names no
// existing file (a chosen file becomes it); true when a runner is known afterwards.
bool SurferNotFound(std::string& scripterPath, const std::function<std::string()>& ask);

// "tmp.bas" written and `scripterPath` started on it; false after a message when the
// script is missing (a path that cannot stand in it), cannot be written or the runner
// does not start.
bool RunSurferScript(const std::optional<std::string>& script, const std::string& scripterPath);

}  // namespace qv
