#pragma once

#include <QDialog>

#include "mainwindow/window_table.h"

// The stand-in of a window that is not built yet: its caption and a line saying what
// it will hold. It has the class name of the window it stands for as object name, so
// the program finds it under that name until the real window takes its place.
namespace qv {

class PlaceholderWindow : public QDialog {
  Q_OBJECT

 public:
  explicit PlaceholderWindow(const WindowTableEntry& entry, QWidget* parent = nullptr);
};

}  // namespace qv
