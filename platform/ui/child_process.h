#pragma once

#include <QProcess>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// An outside program run as a child process: started by absolute path with an argument
// list (never through a shell), its standard output and error read together through one
// pipe, and waited for while the window goes on handling its events (a press of a stop
// button reaches the program that way). Only the process this object started can be
// ended through it.
namespace qv::platform {

struct ChildProcessResult {
  bool started = false;  // the program could be started
  bool crashed = false;  // it ended by a signal (or was ended by Terminate)
  int exitCode = -1;     // its exit code when it ended normally
  std::string error;     // why it could not be started
  bool Succeeded() const { return started && !crashed && exitCode == 0; }
};

class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  using OutputHandler = std::function<void(std::string_view chunk)>;

  // Runs `program` (an absolute path; a relative one is refused) with `arguments` in
  // `workingFolder`, hands every chunk of its output to onOutput as it arrives and
  // returns when the program has ended and its output is read. The event loop runs
  // meanwhile. A second Run while one is running is refused.
  ChildProcessResult Run(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingFolder, const OutputHandler& onOutput);

  bool Running() const;
  // Ends the running program (the one this object started). True when there was one.
  bool Terminate();

 private:
  QProcess* process_ = nullptr;
  bool terminated_ = false;
};

}  // namespace qv::platform
