/*
 * Runs one task from an exchange folder and maps the outcome to an exit status. EngineMainTD
 * settles the folder and RunEngineTD reads the task into a fresh state and hands it to the
 * inversion. Exceptions derived from std::exception end here as a message line.
 */
#include "engines64/td_host.h"

#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "engines64/engine_host.h"
#include "engines64/td_task_reader.h"

namespace qv::engine64::td {

namespace {

void Message(std::ostream& out, const std::string& text) {
  out << kEngineNameTD << ": " << text << "\r\n" << std::flush;
}

// An empty folder stays empty, so that it does not become the root folder "/".
std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace

int RunEngineTD(const std::string& folder, std::ostream& out) {
  StateTD st;
  st.EngineFolder = WithSeparator(folder);
  const std::string task = st.EngineFolder + kTaskFileName;
  std::error_code ec;
  // The link itself is tested, not its target, so a dangling link still reaches the reader. No
  // task is a normal end without a message.
  if (!std::filesystem::exists(std::filesystem::symlink_status(task, ec))) return ExitDone;
  try {
    ReadCalcFileTD(st, task);
  } catch (const std::bad_alloc&) {
    Message(out, "there is not enough memory to read the task.");
    return ExitTaskRejected;
  } catch (const std::exception& e) {
    Message(out, e.what());
    return ExitTaskRejected;
  }
  // Separate from the reading, so that a failure during the run gives ExitRunFailed and not
  // ExitTaskRejected.
  try {
    return RunEngineInversionTD(st, out);
  } catch (const std::bad_alloc&) {
    Message(out, "the run ended: there is not enough memory.");
  } catch (const std::exception& e) {
    Message(out, std::string("the run ended: ") + e.what() + ".");
  }
  return ExitRunFailed;
}

int EngineMainTD(const std::vector<std::string>& args, std::ostream& out) {
  std::string folder;
  if (args.empty()) {
    folder = OwnProgramFolder();
    if (folder.empty()) {
      Message(out, "the program's own folder cannot be found.");
      return ExitTaskRejected;
    }
  } else {
    folder = args[0];
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
      Message(out, "the exchange folder \"" + folder + "\" does not exist.");
      return ExitTaskRejected;
    }
  }
  return RunEngineTD(folder, out);
}

}  // namespace qv::engine64::td
