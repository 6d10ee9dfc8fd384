/*
 * Keeps two lists: factories by class name, and the windows made from them in creation order.
 * Factories must be registered before CreateProgramWindows runs, since it looks each one up once;
 * ProgramWindow then searches only the windows made so far.
 */
#include "mainwindow/ui/window_registry.h"

#include <QCoreApplication>
#include <QThread>
#include <map>
#include <vector>

#include "mainwindow/ui/placeholder_window.h"
#include "mainwindow/window_table.h"

namespace qv {

namespace {

// A local static is built on first use, so registration works even during static initialisation.
std::map<std::string, WindowFactory>& Factories() {
  static std::map<std::string, WindowFactory> factories;
  return factories;
}

struct CreatedWindow {
  std::string className;
  QWidget* window;
};

std::vector<CreatedWindow>& Created() {
  static std::vector<CreatedWindow> created;
  return created;
}

constexpr unsigned long kPauseMilliseconds = 100;

}  // namespace

void RegisterWindowFactory(const std::string& className, WindowFactory factory) {
  Factories()[className] = std::move(factory);
}

void ClearWindowFactories() {
  Factories().clear();
}

void CreateProgramWindows(const std::function<void(int, QWidget*)>& created) {
  const auto table = ProgramWindowTable();
  for (int i = 0; i < static_cast<int>(table.size()); ++i) {
    const WindowTableEntry& entry = table[i];
    // The pause falls before the window at this position: with a value of 2, windows 0 and 1 exist
    // when the events are processed.
    if (i == WindowsBeforePause) {
      QThread::msleep(kPauseMilliseconds);
      QCoreApplication::processEvents();
    }
    const auto factory = Factories().find(entry.className);
    QWidget* window = factory != Factories().end() && factory->second ? factory->second() : nullptr;
    // A missing factory, an empty one and one that returns null all end in a placeholder.
    if (!window) window = new PlaceholderWindow(entry);
    if (window->objectName().isEmpty()) window->setObjectName(entry.className);
    // Listed before the callback, so the callback can already find the window through
    // ProgramWindow.
    Created().push_back({entry.className, window});
    if (created) created(i, window);
  }
}

void DestroyProgramWindows() {
  std::vector<CreatedWindow>& created = Created();
  while (!created.empty()) {
    QWidget* window = created.back().window;
    // Taken off the list before deletion, so a destructor that calls ProgramWindow cannot get the
    // window being destroyed.
    created.pop_back();
    delete window;
  }
}

QWidget* ProgramWindow(const std::string& className) {
  for (const CreatedWindow& w : Created())
    if (w.className == className) return w.window;
  return nullptr;
}

}  // namespace qv
