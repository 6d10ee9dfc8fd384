/*
 * Gives table widgets checked editing and an exchange of cell blocks as text. Copying joins the
 * selected cells into lines and tabs; pasting first splits such text into a block, then writes it
 * from a given cell. Pasting sets the items directly and asks only its own `writable`, so the
 * delegate's checks play no part in it.
 */
#include "platform/ui/string_grid.h"

#include <QLineEdit>

namespace qv::platform {

StringGridDelegate::StringGridDelegate(QObject* parent, std::function<bool(int, int)> editable,
                                       std::function<bool(const QString&)> accept)
    : QStyledItemDelegate(parent), editable_(std::move(editable)), accept_(std::move(accept)) {}

QWidget* StringGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  // No editor means that the view does not start an edit.
  if (editable_ && !editable_(index.row(), index.column())) return nullptr;
  return QStyledItemDelegate::createEditor(parent, option, index);
}

void StringGridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
  if (accept_) {
    const auto* line = qobject_cast<QLineEdit*>(editor);
    // Only line edits are checked; the text of other editors is taken as it is. Returning here
    // leaves the model untouched.
    if (line && !accept_(line->text())) return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

void StringGridDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  option->displayAlignment = Qt::AlignCenter;
}

QString GridCellText(const QTableWidget& grid, int row, int column) {
  const QTableWidgetItem* item = grid.item(row, column);
  return item ? item->text() : QString();
}

void SetGridCellText(QTableWidget& grid, int row, int column, const QString& text) {
  if (QTableWidgetItem* item = grid.item(row, column)) {
    item->setText(text);
    return;
  }
  // The grid takes ownership of the new item.
  grid.setItem(row, column, new QTableWidgetItem(text));
}

QString GridSelectionText(const QTableWidget& grid) {
  const QList<QTableWidgetSelectionRange> ranges = grid.selectedRanges();
  // Without a current cell both are -1, and the result is empty.
  int top = grid.currentRow(), bottom = top, left = grid.currentColumn(), right = left;
  if (!ranges.isEmpty()) {
    top = ranges.first().topRow();
    bottom = ranges.first().bottomRow();
    left = ranges.first().leftColumn();
    right = ranges.first().rightColumn();
  }
  if (top < 0 || left < 0) return {};
  QStringList lines;
  for (int row = top; row <= bottom; ++row) {
    QStringList cells;
    for (int column = left; column <= right; ++column)
      cells.append(GridCellText(grid, row, column));
    lines.append(cells.join('\t'));
  }
  return lines.join('\n');
}

// "1\t2\r\n3\t4\r\n" splits into three lines; the empty last one goes, leaving {1, 2} and {3, 4}.
// An empty text gives an empty block. An empty line in the middle stays a row with one empty cell,
// so pasting it clears that cell.
GridBlock SplitGridText(const QString& text) {
  QStringList lines = text.split('\n');
  if (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  GridBlock block;
  for (QString line : lines) {
    if (line.endsWith('\r')) line.chop(1);
    std::vector<std::string> cells;
    for (const QString& cell : line.split('\t')) cells.push_back(cell.trimmed().toStdString());
    block.push_back(std::move(cells));
  }
  return block;
}

void PasteGridBlock(QTableWidget& grid, int top, int left, const GridBlock& block,
                    const std::function<bool(int, int)>& writable) {
  if (top < 0 || left < 0) return;
  for (std::size_t i = 0; i < block.size(); ++i) {
    const int row = top + static_cast<int>(i);
    if (row >= grid.rowCount()) break;
    for (std::size_t j = 0; j < block[i].size(); ++j) {
      const int column = left + static_cast<int>(j);
      // With `left` 2 in a grid of 4 columns, the texts 0 and 1 land in columns 2 and 3 and the
      // rest of the row is dropped.
      if (column >= grid.columnCount()) break;
      // A refused cell uses up its text, so the following texts keep their columns.
      if (writable && !writable(row, column)) continue;
      SetGridCellText(grid, row, column, QString::fromStdString(block[i][j]));
    }
  }
}

}  // namespace qv::platform
