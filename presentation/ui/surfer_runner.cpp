/*
 * Finds a script runner and starts it on a generated script. Each failure is shown to the user
 * here, so callers only need the returned flag.
 */
#include "presentation/ui/surfer_runner.h"

#include "platform/messages.h"
#include "platform/private_folder.h"
#include "platform/ui/script_runner.h"

namespace qv {

// The user is asked only if the current path names no existing file; a cancelled choice keeps the
// old path. The final check also rejects a chosen name that does not exist.
bool SurferNotFound(std::string& scripterPath, const std::function<std::string()>& ask) {
  platform::ShowMessage("Surfer not found !", platform::MessageKind::Error);
  if (!platform::IsExistingFile(scripterPath)) {
    const std::string chosen = ask ? ask() : std::string();
    if (!chosen.empty()) scripterPath = chosen;
  }
  return platform::IsExistingFile(scripterPath);
}

bool RunSurferScript(const std::optional<std::string>& script, const std::string& scripterPath) {
  if (!script) {
    platform::ShowMessage(
        "The folder of the contouring program's files cannot be named in its script: " +
            platform::PrivateFolder(),
        platform::MessageKind::Error);
    return false;
  }
  std::string error;
  const auto path = platform::WritePrivateFile("tmp.bas", *script, &error);
  if (!path) {
    platform::ShowMessage("The script tmp.bas could not be written: " + error,
                          platform::MessageKind::Error);
    return false;
  }
  // An empty text means the runner was started; true therefore says nothing about how the script
  // itself ends.
  error = platform::StartScriptRunner(scripterPath, *path);
  if (!error.empty()) {
    platform::ShowMessage("Surfer not found ! " + error, platform::MessageKind::Error);
    return false;
  }
  return true;
}

}  // namespace qv
