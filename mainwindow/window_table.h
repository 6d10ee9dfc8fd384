#pragma once

#include <span>

// The dialog and tool windows of the program in the order the program start creates
// them: one global instance per class, the main window first. Each entry carries what
// the window holds, which the stand-in of a window that is not built yet shows.

namespace qv {

struct WindowTableEntry {
  const char* className;
  const char* caption;
  const char* holds;  // what the window shows or edits, as a phrase
};

std::span<const WindowTableEntry> ProgramWindowTable();

// The start pauses after this many windows (the last before "Program setup") so that
// the main window can paint while the rest are created.
inline constexpr int WindowsBeforePause = 43;

}  // namespace qv
