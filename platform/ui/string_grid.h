#pragma once

#include <QStyledItemDelegate>
#include <QTableWidget>
#include <functional>
#include <string>
#include <vector>

// What the dialogs' tables take from a spreadsheet-like string grid: cells drawn
// centred, edits checked before they are taken, and the clipboard exchange of a block of
// cells (rows by lines, cells by tabs, as spreadsheets exchange them).
namespace qv::platform {

// Cells of a pasted or copied block, row by row.
using GridBlock = std::vector<std::vector<std::string>>;

class StringGridDelegate : public QStyledItemDelegate {
 public:
  // `editable` says which cells open an editor (all when empty); `accept` whether an
  // edit's text may replace the cell's (a refused edit leaves the cell as it was).
  StringGridDelegate(QObject* parent, std::function<bool(int row, int column)> editable = {},
                     std::function<bool(const QString& text)> accept = {});

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  std::function<bool(int, int)> editable_;
  std::function<bool(const QString&)> accept_;
};

// The text of a cell; empty for a cell without an item.
QString GridCellText(const QTableWidget& grid, int row, int column);
// Sets a cell's text, making its item when there is none.
void SetGridCellText(QTableWidget& grid, int row, int column, const QString& text);

// The first selected block of the grid (nothing selected: the current cell), rows by
// '\n', cells by tabs.
QString GridSelectionText(const QTableWidget& grid);
// The block of a clipboard text: lines split at '\n' (a '\r' before it dropped), cells
// at tabs, each cell trimmed; a last empty line is no row.
GridBlock SplitGridText(const QString& text);
// Writes the block into the grid from (top, left) on, as far as the grid reaches (no
// row or column is added); cells for which `writable` says no are passed over.
void PasteGridBlock(QTableWidget& grid, int top, int left, const GridBlock& block,
                    const std::function<bool(int row, int column)>& writable = {});

}  // namespace qv::platform
