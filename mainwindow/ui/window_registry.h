#pragma once

#include <QWidget>
#include <functional>
#include <string>

// The program's windows, created once each at start in the order of the window table
// (mainwindow/window_table.h) and kept until the program ends. A subsystem registers
// the factory of its window under the window's class name before the windows are
// created; a window without a factory gets a placeholder that says what it will hold.
namespace qv {

using WindowFactory = std::function<QWidget*()>;

// Registers (or replaces) the factory of a window of the table.
void RegisterWindowFactory(const std::string& className, WindowFactory factory);
// Forgets every registered factory (tests).
void ClearWindowFactories();

// Creates every window of the table in its order. After the window the pause follows
// (WindowsBeforePause) the start waits 100 milliseconds and processes the pending
// window messages once, so that the main window can paint. `created` (when given) is
// told the position (from 0) and the window after each creation. The windows have no
// parent; they are deleted by DestroyProgramWindows, in reverse order.
void CreateProgramWindows(const std::function<void(int, QWidget*)>& created = {});
void DestroyProgramWindows();

// The window created for a class name of the table, or nullptr.
QWidget* ProgramWindow(const std::string& className);

}  // namespace qv
