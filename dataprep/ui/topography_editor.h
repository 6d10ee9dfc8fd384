#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "dataprep/data_edit_host.h"

// "Topography editor": one row per electrode (number, position along the ground,
// elevation, and geographic X and Y when "Shows geographic XY columns" is down), with
// "Fixed X", which every topography operation reads and which stays as the user left
// it. "OK" closes with the OK result. The program keeps one editor for its whole run.
namespace qv {

class Ttmedfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Ttmedfrm(QWidget* parent = nullptr);

  QTableWidget* AdvStringGrid1;
  QCheckBox* CheckBox1;            // "Fixed X"
  QToolButton* abcToolbarButton1;  // "Shows geographic XY columns"
  QPushButton* OKButton;

  // The table and the tools' switches into the editor, and back.
  void Load(const TopographyTable& table, const TopographyTools& tools);
  void Store(TopographyTable& table, TopographyTools& tools) const;
  // Loads, shows modally and reads back (whatever the result); true for OK.
  bool Run(TopographyTable& table, TopographyTools& tools);

 private:
  void ShowGeoColumns(bool shown);
};

}  // namespace qv
