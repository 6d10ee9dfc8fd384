#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QComboBox;
class QTableWidget;

// "1D model": the layers of a model table as a grid of texts (header row first) that the
// user edits; whatever closes it, the texts are read back.

namespace qv {

class Timpmod1d : public QDialog {
 public:
  explicit Timpmod1d(QWidget* parent = nullptr);

  void LoadCells(const std::vector<std::vector<std::string>>& cells);
  std::vector<std::vector<std::string>> Cells() const;

  QTableWidget* AdvStringGrid1 = nullptr;
};

// "Parameters": a drop-down list of the names, the first selected.
class TParameterChooser : public QDialog {
 public:
  TParameterChooser(QWidget* parent, const std::vector<std::string>& names);
  QComboBox* ComboBox1 = nullptr;
};

// The chooser shown modally; the entry selected when the window closes.
int ChooseParameterDialog(QWidget* parent, const std::vector<std::string>& names);

}  // namespace qv
