/*
 * Takes one task from the program arguments to an exit status. EngineMain settles the folder, and
 * RunEngine fills a fresh state with defaults, reads the task over them and hands the state to the
 * driver. Exceptions of the standard kind end here as a message and a status, with separate
 * statuses for reading and running.
 */
#include "engines64/engine_host.h"

#include <unistd.h>

#include <filesystem>
#include <new>
#include <system_error>

#include "engines64/calc_file_reader.h"

namespace qv::engine64 {

namespace {

void PrintLine(std::ostream& out, std::string_view text) {
  out << text << "\r\n" << std::flush;
}

// The link itself is tested, not its target, so a dangling link counts as existing. An error while
// testing counts as absent and does not throw.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// An empty name stays empty; a separator added to it would turn it into the root folder.
std::string WithSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder;
}

}  // namespace

void PrintStatus(std::ostream& out, std::string_view text) {
  PrintLine(out, "[[status]" + std::string(text));
}

void PrintStep(std::ostream& out) {
  PrintLine(out, "[[step]");
}

void PrintModelUpdate(std::ostream& out) {
  PrintLine(out, "[[mupdate]");
}

void PrintModelDataUpdate(std::ostream& out) {
  PrintLine(out, "[[mdupdate]");
}

void PrintMessage(std::ostream& out, std::string_view text) {
  PrintLine(out, std::string(kEngineName) + ": " + std::string(text));
}

bool StopRequested(const EngineState& st) {
  return FileExists(st.EngineFolder + kStopFileName);
}

int RunEngine(const std::string& folder, std::ostream& out) {
  EngineState st;
  st.EngineFolder = WithSeparator(folder);
  const std::string task = st.EngineFolder + kTaskFileName;
  // Tested before anything is read, so a start without a task ends silently and leaves a stop file
  // where it is.
  if (!FileExists(task)) return ExitDone;
  try {
    SetEngineDefaults(st);
    ReadCalcFile(st, task);
  } catch (const TaskError& e) {
    // The handlers go from special to general: TaskError carries its own text, and std::bad_alloc
    // would otherwise be taken by the std::exception handler.
    PrintMessage(out, e.what());
    return ExitTaskRejected;
  } catch (const std::bad_alloc&) {
    PrintMessage(out, "there is not enough memory to read the task.");
    return ExitTaskRejected;
  } catch (const std::exception& e) {
    PrintMessage(out, std::string("the task cannot be read: ") + e.what());
    return ExitTaskRejected;
  }

  int status;
  try {
    status = RunEngineInversion(st, out);
  } catch (const std::bad_alloc&) {
    PrintMessage(out, "the run ended: there is not enough memory.");
    return ExitRunFailed;
  } catch (const std::exception& e) {
    PrintMessage(out, std::string("the run ended: ") + e.what());
    return ExitRunFailed;
  }
  // The run reached its driver: a stop request has been answered.
  std::error_code ec;
  // Reached only when the driver returned; a failed run leaves the stop file in place. The error
  // code is ignored, because usually there is no file to delete.
  std::filesystem::remove(st.EngineFolder + kStopFileName, ec);
  return status;
}

std::string OwnProgramFolder() {
  std::error_code ec;
  // The link /proc/self/exe is provided by Linux and names the running program whatever the
  // working folder is.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return {};
  return WithSeparator(self.parent_path().string());
}

int EngineMain(const std::vector<std::string>& args, std::ostream& out) {
  std::string folder;
  if (args.empty()) {
    folder = OwnProgramFolder();
    if (folder.empty()) {
      PrintMessage(out, "the program's own folder cannot be found.");
      return ExitTaskRejected;
    }
  } else {
    folder = args[0];
    std::error_code ec;
    // An empty first argument is refused and does not fall back to the program's own folder.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) {
      PrintMessage(out, "the exchange folder \"" + folder + "\" does not exist.");
      return ExitTaskRejected;
    }
  }
  return RunEngine(folder, out);
}

}  // namespace qv::engine64
