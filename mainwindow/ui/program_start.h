#pragma once

#include <string>
#include <vector>

// The start of the graphical program.
namespace qv {

struct ProgramOptions {
  // The command-line arguments meant for the program (the data file to open).
  std::vector<std::string> arguments;
  // Open the command-line file, draw it, then quit: the exit code tells whether the
  // file was read and its data drawn (0) or not (1).
  bool quitAfterLoad = false;
};

inline constexpr const char* kQuitAfterLoadSwitch = "--quit-after-load";

// The program's own switches taken out of the arguments (the program name excluded).
ProgramOptions ParseProgramArguments(const std::vector<std::string>& arguments);

// The factories of every window the program has besides the main window (the rest get
// placeholders), as the program registers them before it creates its windows.
void RegisterProgramWindowFactories();

// Refuses to run when the program cannot open itself under its own path, then creates
// the application, the main window and every other window in their order, and runs
// the message loop until the main window closes. Returns the exit code.
int RunQuarvelin(int argc, char** argv);

}  // namespace qv
