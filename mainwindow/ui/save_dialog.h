#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QWidget>

#include "mainwindow/save_data.h"

// The save dialog of the main window: the save filters, and below the file list the
// panel with the "zipped" box, shown only for the two project filters.
namespace qv {

class TSaveDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TSaveDialog(QWidget* parent = nullptr);

  QFileDialog* Files;  // the file list and name, without a window of its own
  QWidget* chb1;       // the panel of the "zipped" box
  QCheckBox* chb;      // "zipped"

  // Puts the state into the dialog (name, folder, filter, box).
  void Load(const SaveDialogState& state);
  // Reads the chosen file, filter and box back.
  void Store(SaveDialogState& state) const;
  // The panel is shown for the filters 1 and 4 only.
  void SaveDialog1TypeChange(int filterIndex);
  // The filter chosen, counted from 1.
  int FilterIndex() const;
};

}  // namespace qv
