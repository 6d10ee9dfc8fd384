#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engines64/engine_state.h"

// The program around the resistivity engine's driver: where its exchange files are, the
// run of one task, the progress lines on standard output, the stop file and the exit
// status.
//
// `quarvelin64 [exchange folder]`: the main program passes its private exchange folder
// as the first argument; without one the engine works in its own program folder. Every
// file the engine touches is that folder plus a fixed name: "calc64.bin" (the task,
// read), "resp.bin" (the result, written) and "stop.tmp" (a stop request, tested and
// deleted). Further arguments and the working folder are ignored.
namespace qv::engine64 {

inline constexpr const char* kEngineName = "quarvelin64";
inline constexpr const char* kTaskFileName = "calc64.bin";
inline constexpr const char* kResultFileName = "resp.bin";
inline constexpr const char* kStopFileName = "stop.tmp";

// Exit statuses of the process. Every status but ExitDone comes with a message on
// standard output, and no result file is written by the run that ends so.
enum ExitStatus : int {
  ExitDone = 0,          // the task was run, or there was no task
  ExitTaskRejected = 1,  // the task is incomplete, unreadable or inconsistent
  ExitRunFailed = 2,     // the run failed (an allocation, an exception of a phase)
};

// The progress lines, each ended by CR LF and flushed at once: "[[status]" and a text,
// "[[step]", "[[mupdate]" (resp.bin holds an intermediate model) and "[[mdupdate]"
// (resp.bin holds a model and its calculated data).
void PrintStatus(std::ostream& out, std::string_view text);
void PrintStep(std::ostream& out);
void PrintModelUpdate(std::ostream& out);
void PrintModelDataUpdate(std::ostream& out);
// A message of the engine (failures): "quarvelin64: " and the text.
void PrintMessage(std::ostream& out, std::string_view text);

// True when EngineFolder + "stop.tmp" exists; its content is not read.
bool StopRequested(const EngineState& st);

// The driver of a run over the state read from the task (engine_driver.cpp): the
// inversion with its progress lines, "resp.bin" after every iteration and at the end.
// Returns ExitDone, also after a stop request; a failing phase throws (ForwardError, or
// std::runtime_error when the result file cannot be written).
int RunEngineInversion(EngineState& st, std::ostream& out);

// One task in `folder` (with its trailing separator): without "calc64.bin" the engine
// ends at once without output; otherwise the defaults, the task and the driver, and after
// a driver that returned, "stop.tmp" is deleted. Returns the exit status.
int RunEngine(const std::string& folder, std::ostream& out);

// The program: the exchange folder from the arguments (the program's own folder without
// one), then RunEngine. An argument that is not a folder is refused with a message.
int EngineMain(const std::vector<std::string>& args, std::ostream& out);

// The folder of the running program with a trailing separator; empty when unknown.
std::string OwnProgramFolder();

}  // namespace qv::engine64
