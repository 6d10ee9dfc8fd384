#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Starting the engine program in tests: by path, with arguments, in a working folder,
// its standard output and error collected.
namespace qv::testing {

struct ProcessRun {
  int status = -1;  // exit status; -1 when it did not exit normally
  std::string output;
  // No sanitizer report in the output (a sanitizer build's engine reports there).
  bool Clean() const {
    return output.find("Sanitizer") == std::string::npos &&
           output.find("runtime error") == std::string::npos;
  }
};

// `watchdogSeconds` (when not 0) ends a program that runs longer, so that a test of a
// hang fails instead of waiting; it then did not exit normally.
inline ProcessRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& workingFolder, unsigned watchdogSeconds = 0) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeEnds[1], 1);
    ::dup2(pipeEnds[1], 2);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    if (::chdir(workingFolder.c_str()) != 0) ::_exit(126);
    if (watchdogSeconds > 0) ::alarm(watchdogSeconds);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  ProcessRun run;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, n);
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

// A new empty folder for one test, removed with its content at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = ::testing::TempDir() + "qv-engine-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data())) path_ = std::string(buffer.data()) + "/";
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // With its trailing separator.
  const std::string& Path() const { return path_; }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_))
      names.push_back(e.path().filename().string());
    return names;
  }

 private:
  std::string path_;
};

}  // namespace qv::testing
