#pragma once

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <string>
#include <vector>

// "Stations positions": the stations of a sounding data set (MT or TEM) before they are
// used, one row each (from row 1) with its number, name, position along the line
// (editable) and a check box that keeps it. The context menu sets how many of the first
// and of the last periods of every station the MT import drops. Ctrl+V pastes a column
// of positions from the current cell of the position column down, never resizing the
// grid. The callers fill the rows, show the window modally and read it back.
namespace qv {

class Tstefrm : public QDialog {
  Q_OBJECT

 public:
  // A station the window has no position for is placed beyond any line.
  static constexpr double kDroppedPosition = 1e19;

  explicit Tstefrm(QWidget* parent = nullptr);

  struct Station {
    std::string name;
    double position = 0.0;
  };
  // One row per station, all checked.
  void SetStations(const std::vector<Station>& stations);
  int StationCount() const;
  // Per station its edited position (the old one when the cell holds no number), or
  // kDroppedPosition when its box is cleared.
  std::vector<double> Positions(const std::vector<Station>& old) const;
  bool IsChecked(int station) const;

  QTableWidget* AdvStringGrid1 = nullptr;
  QPushButton* OkButton = nullptr;  // closes the window (the callers read the table)
  QMenu* abcPopupMenu1 = nullptr;
  QAction* RemoveNfirstperiods1 = nullptr;
  QAction* RemoveNlastperiods1 = nullptr;

  // Read by the MT import, which sets both to 0 before it shows the window.
  int MTFirstPeriodsToRemove = 0;
  int MTLastPeriodsToRemove = 0;

  void RemoveNfirstperiods1Click();
  void RemoveNlastperiods1Click();
  // Ctrl+V on the grid: consumed; pasted only when the current column is the positions.
  void PastePositions();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace qv
