#pragma once

#include <QDialog>
#include <string>

#include "dataprep/line_plan.h"

class QAction;
class QTableWidget;

namespace qv {

// "Locations": the points of a plan in a table ("name", "X", "Y", "Z", "v"), edited in
// place: typed coordinates and the "v" ticks (attached to the line) go straight to the
// points, a file of named coordinates fills them, a click on a coordinate header scales
// that column.
class Tcrdfrm1 : public QDialog {
  Q_OBJECT
 public:
  explicit Tcrdfrm1(QWidget* parent = nullptr);

  // Shows `points` (which must outlive the window's use) and edits them.
  void Show(ar3& points);
  // Reads a coordinates file: each line gives the first point named in it its numbers.
  // False, with a message naming the file, when it cannot be opened.
  bool ReadCoordinatesFile(const std::string& fileName);
  // Multiplies column `column` (1 X, 2 Y, 3 Z) and its points' values by `factor`.
  void ScaleColumn(int column, double factor);

  // Ctrl+C: the selected cells as tab-separated lines. Ctrl+V: `text` so laid out from
  // the current cell on (within the table), then every point's x, y and z read back.
  QString SelectionText() const;
  void Paste(const QString& text);

  QTableWidget* Grid = nullptr;
  QAction* OpenButton = nullptr;

 private:
  void Fill(int decimals);
  void Recolour();
  void CellChanged(int row, int column);
  bool eventFilter(QObject* watched, QEvent* event) override;

  ar3* points_ = nullptr;
  bool filling_ = false;
};

}  // namespace qv
