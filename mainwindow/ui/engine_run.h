#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/child_process.h"

// One run of the console engine as a child process: started by absolute path with the
// private exchange folder as its only argument (and as its working folder), its
// progress lines followed until it ends.
namespace qv {

struct EngineRunHooks {
  // The gauge position (0 .. 100).
  std::function<void(int)> gauge;
  // A status text of the engine (status panel 7); an empty text clears the panel.
  std::function<void(std::string_view)> status;
  // "resp.bin" was announced: an intermediate model, or with withData a model and its
  // calculated data. True when its result was read and taken into the model.
  std::function<bool(bool withData)> update;
};

struct EngineRunOutcome {
  platform::ChildProcessResult process;
  int updates = 0;               // update lines handled
  int taken = 0;                 // of them, results the model took
  bool lastTaken = false;        // the result of the last update line was taken
  bool finalDataUpdate = false;  // the last update line was "[[mdupdate]"
  // The engine's last lines outside the progress protocol (its messages, such as why
  // it refused the task), at most kKeptMessages, each cut to kLongestMessage bytes.
  std::vector<std::string> messages;
  static constexpr std::size_t kKeptMessages = 4;
  static constexpr std::size_t kLongestMessage = 400;
  // The engine's last status text that tells of readings it left out: it stays in
  // panel 7 after the run, where the cleared panel would otherwise hide it.
  std::string leftOutNote;
  // The engine's last status text that says why the run ended ("Stopped ..."), shown
  // again once the panel was cleared at the end of the run.
  std::string stopNote;
  // The engine ended normally with exit code 0 after its final "[[mdupdate]".
  bool Succeeded() const { return process.Succeeded() && finalDataUpdate; }
};

// RunEngineProcess: gauge and ProgressValue to 0, the engine run to its end, every step
// line advancing the gauge by 100 / stepCount; at the end status panel 7 is cleared (and
// shows the engine's note of readings left out, when it gave one) and the gauge set to
// 0, also when the engine could not be started.
EngineRunOutcome RunEngineProcess(platform::ChildProcess& process, const std::string& enginePath,
                                  const std::string& exchangeFolder, int stepCount,
                                  const EngineRunHooks& hooks);

// The message shown after a run that did not succeed: why it failed, what the model
// shows (unchanged when no result was taken, else the last result taken) and the
// engine's last messages. Empty after a success.
std::string EngineFailureMessage(const std::string& engineName, const EngineRunOutcome& outcome);

}  // namespace qv
