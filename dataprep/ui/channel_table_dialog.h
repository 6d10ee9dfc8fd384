#pragma once

#include <QDialog>
#include <QMenu>
#include <QTableWidget>
#include <functional>

#include "dataio/raw_import.h"

// "Channels": the data channels (IP windows, frequencies or time-lapse sets) in an
// editable table of time or frequency, name and an inclusion tick. The main window
// fills it before showing it modally and reads it back afterwards; "Delete unchecked"
// of its popup menu hands the ticks to the window, which removes those channels.
namespace qv {

class Tchfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tchfrm(QWidget* parent = nullptr);

  // Columns: 0 "#", 1 time or frequency, 2 "name", 3 "inv" (the tick).
  QTableWidget* AdvStringGrid1;
  QMenu* PopupMenu1;
  QAction* Deleteunchecked1;
  // Set by the main window: removes the channels whose tick is off (ticks in row order).
  std::function<void(const arofboolM& ticks)> OnDeleteUnchecked;

  // Whether an edit of `column` may take `text`: a time or frequency from 0.001 to 100.
  static bool AdvStringGrid1CellValidate(int column, const QString& text);
  // The header of column 1, the rows and their texts from the channel list.
  void Fill(const arofchannelM& channels);
  // Times, ticks and names back into the channels; only rows that both the table and
  // the list hold are read.
  void ReadBack(arofchannelM& channels) const;
  // The ticks of the rows in row order.
  arofboolM Ticks() const;
  void Deleteunchecked1Click();
  // Ctrl+C: the selected cells to the clipboard, rows by lines, cells by tabs. Ctrl+V:
  // the clipboard into the table from the current cell on, never adding rows. True when
  // the key was one of them.
  bool FormShortCut(int key, Qt::KeyboardModifiers modifiers);

 protected:
  // The grid's keys pass here first, so that its own copy does not take Ctrl+C.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The text each cell of column 1 held before an edit: a refused edit goes back to it.
  void RememberTimes();
  void CellChanged(QTableWidgetItem* item);
  QStringList kept_;
  bool filling_ = false;
};

}  // namespace qv
