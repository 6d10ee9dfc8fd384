#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <cstdint>

#include "dataprep/data_edit_host.h"

// "Topography editor": one row per electrode (number, position along the cable,
// elevation, and geographic X and Y while "Shows geographic XY columns" is down), with
// "Fixed X", which every topography operation reads and which stays as the user left
// it. Cells take numbers only; Ctrl+C copies the selection, Ctrl+V pastes from the
// elevation column on, and Ctrl+X in the position column pastes a table that brings its
// own positions and reinterpolates it onto the rows; no key changes the size of the
// table. A right click on the pressed geographic button offers "Interpolate empty" and
// "Lon/Lat->UTM XY". "OK" closes with the OK result. The program keeps one editor for
// its whole run.
namespace qv {

class Ttmedfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Ttmedfrm(QWidget* parent = nullptr);

  QTableWidget* AdvStringGrid1;
  QCheckBox* CheckBox1;            // "Fixed X"
  QToolButton* abcToolbarButton1;  // "Shows geographic XY columns"
  QPushButton* Button1;            // "OK"
  QMenu* PopupMenu1;
  QAction* Interpolate1;  // "Interpolate empty"
  QAction* LatLon2UTM1;   // "Lon/Lat->UTM XY"
  // The program's current UTM zone, which "Lon/Lat->UTM XY" sets; set by the window.
  std::int32_t* UtmZone = nullptr;

  // The table and the tools' switches into the editor, and back.
  void Load(const TopographyTable& table, const TopographyTools& tools);
  void Store(TopographyTable& table, TopographyTools& tools) const;
  // Loads, shows modally and reads back (whatever the result); true for OK.
  bool Run(TopographyTable& table, TopographyTools& tools);

  // The grid's events: what an edit may take, which cells open an editor.
  static bool AdvStringGrid1CellValidate(const QString& text);
  static bool AdvStringGrid1CanEditCell(int row, int column);
  // The keys ahead of the grid; true when the key was one of the editor's.
  bool FormShortCut(int key, Qt::KeyboardModifiers modifiers);
  // A press on the geographic button: the left button switches the columns, the right
  // one (while they are shown) opens the popup menu at `globalPosition`.
  void abcToolbarButton1MouseDown(Qt::MouseButton button, const QPoint& globalPosition);
  void Interpolate1Click();
  void LatLon2UTM1Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowGeoColumns(bool shown);
  // The columns as wide as their titles and cells, the grid as wide as its columns.
  void FitColumns();
  // The grid as a table (columns beyond the shown ones empty), and back into the shown
  // columns of the rows it has.
  TopographyTable GridTable() const;
  void PutGridTable(const TopographyTable& table);
  void PasteOwnPositions();
};

}  // namespace qv
