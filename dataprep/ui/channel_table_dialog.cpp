/*
 * Edits the channel list as a table of texts and ticks. Fill turns the channels into rows and
 * ReadBack turns the rows into channels, so nothing reaches the list before ReadBack is called.
 * Edits to the time column, typed or pasted, pass through CellChanged, which checks them against
 * the allowed range and falls back on the texts in kept_. The flag filling_ marks changes made by
 * the dialog itself, which must not be checked.
 */
#include "dataprep/ui/channel_table_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "dataprep/channel_table.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

constexpr int kTimeColumn = 1;
constexpr int kNameColumn = 2;
constexpr int kTickColumn = 3;

QTableWidgetItem* CentredItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignCenter);
  return item;
}

}  // namespace

Tchfrm::Tchfrm(QWidget* parent) : QDialog(parent) {
  setObjectName("Tchfrm");
  setWindowTitle("Channels");
  AdvStringGrid1 = new QTableWidget(0, 4, this);
  AdvStringGrid1->setObjectName("AdvStringGrid1");
  AdvStringGrid1->setHorizontalHeaderLabels({"#", "time,s", "name", "inv"});
  AdvStringGrid1->verticalHeader()->hide();
  AdvStringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  AdvStringGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  Deleteunchecked1 = PopupMenu1->addAction("Delete unchecked");
  Deleteunchecked1->setObjectName("Deleteunchecked1");
  // The filter sees the grid's key events before the grid does, which lets eventFilter replace its
  // handling of Ctrl+C and Ctrl+V.
  AdvStringGrid1->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AdvStringGrid1);
  connect(Deleteunchecked1, &QAction::triggered, this, [this] { Deleteunchecked1Click(); });
  connect(AdvStringGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1->popup(AdvStringGrid1->viewport()->mapToGlobal(at));
  });
  connect(AdvStringGrid1, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { CellChanged(item); });
}

bool Tchfrm::AdvStringGrid1CellValidate(int column, const QString& text) {
  if (column != kTimeColumn) return true;
  return StrToValue(text.toStdString(), 0.001, 100, true) != NoValue;
}

void Tchfrm::Fill(const arofchannelM& channels) {
  // Setting items emits itemChanged, so the flag keeps CellChanged out until the rows are
  // complete; RememberTimes then takes the finished texts as the ones to fall back on.
  filling_ = true;
  AdvStringGrid1->setHorizontalHeaderItem(
      kTimeColumn, CentredItem(QString::fromStdString(ChannelTimeHeader(channels))));
  const std::vector<ChannelTableRow> rows = ChannelTableRows(channels);
  AdvStringGrid1->setRowCount(static_cast<int>(rows.size()));
  for (int k = 0; k < static_cast<int>(rows.size()); ++k) {
    const ChannelTableRow& row = rows[k];
    QTableWidgetItem* number = CentredItem(QString::fromStdString(row.number));
    number->setFlags(number->flags() & ~Qt::ItemIsEditable);  // the fixed column
    AdvStringGrid1->setItem(k, 0, number);
    AdvStringGrid1->setItem(k, kTimeColumn, CentredItem(QString::fromStdString(row.time)));
    AdvStringGrid1->setItem(k, kNameColumn, CentredItem(QString::fromStdString(row.name)));
    QTableWidgetItem* tick = CentredItem(QString());
    // The tick can be switched but its cell takes no typed text.
    tick->setFlags((tick->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    tick->setCheckState(row.included ? Qt::Checked : Qt::Unchecked);
    AdvStringGrid1->setItem(k, kTickColumn, tick);
  }
  filling_ = false;
  RememberTimes();
}

void Tchfrm::ReadBack(arofchannelM& channels) const {
  std::vector<ChannelTableRow> rows(static_cast<std::size_t>(AdvStringGrid1->rowCount()));
  // A cell without an item reads as empty text, and a missing tick below counts as off.
  const auto text = [this](int row, int column) {
    const QTableWidgetItem* item = AdvStringGrid1->item(row, column);
    return item ? item->text().toStdString() : std::string();
  };
  for (int k = 0; k < AdvStringGrid1->rowCount(); ++k) {
    const QTableWidgetItem* tick = AdvStringGrid1->item(k, kTickColumn);
    rows[k] = {text(k, 0), text(k, kTimeColumn), text(k, kNameColumn),
               tick && tick->checkState() == Qt::Checked};
  }
  ReadChannelTableRows(rows, channels);
}

arofboolM Tchfrm::Ticks() const {
  arofboolM ticks(AdvStringGrid1->rowCount(), false);
  for (int k = 0; k < ticks.Length(); ++k) {
    const QTableWidgetItem* tick = AdvStringGrid1->item(k, kTickColumn);
    ticks[k] = tick && tick->checkState() == Qt::Checked;
  }
  return ticks;
}

void Tchfrm::Deleteunchecked1Click() {
  if (OnDeleteUnchecked) OnDeleteUnchecked(Ticks());
}

void Tchfrm::RememberTimes() {
  kept_.clear();
  for (int k = 0; k < AdvStringGrid1->rowCount(); ++k) {
    const QTableWidgetItem* item = AdvStringGrid1->item(k, kTimeColumn);
    kept_.append(item ? item->text() : QString());
  }
}

void Tchfrm::CellChanged(QTableWidgetItem* item) {
  if (filling_ || !item || item->column() != kTimeColumn) return;
  const int row = item->row();
  // Taking the texts anew makes kept_ as long as the table, so that the index below is in range.
  if (row >= kept_.size()) RememberTimes();
  if (AdvStringGrid1CellValidate(kTimeColumn, item->text())) {
    kept_[row] = item->text();
    return;
  }
  // Putting the old text back emits itemChanged again, and the flag stops that second call. After
  // "0.5" was kept, typing "200" is refused and returns to "0.5", while "2" is accepted and
  // becomes the text to return to.
  filling_ = true;
  item->setText(kept_[row]);
  filling_ = false;
}

bool Tchfrm::FormShortCut(int key, Qt::KeyboardModifiers modifiers) {
  if (!(modifiers & Qt::ControlModifier) || (key != Qt::Key_C && key != Qt::Key_V)) return false;
  const int rows = AdvStringGrid1->rowCount();
  if (key == Qt::Key_C) {
    const QList<QTableWidgetSelectionRange> ranges = AdvStringGrid1->selectedRanges();
    // The key still counts as handled when nothing is selected, and the clipboard keeps its
    // contents.
    if (ranges.isEmpty()) return true;
    const QTableWidgetSelectionRange& r = ranges.first();
    QStringList lines;
    for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
      QStringList cells;
      for (int column = r.leftColumn(); column <= r.rightColumn(); ++column) {
        const QTableWidgetItem* item = AdvStringGrid1->item(row, column);
        cells.append(item ? item->text() : QString());
      }
      lines.append(cells.join('\t'));
    }
    QApplication::clipboard()->setText(lines.join('\n'));
    return true;
  }
  // Without a current cell Qt gives -1, and the paste then starts in the first row or column.
  const int top = std::max(0, AdvStringGrid1->currentRow());
  const int left = std::max(0, AdvStringGrid1->currentColumn());
  // Leaving out empty parts drops the line break that often ends copied tables. A blank line
  // inside the text is dropped too, so the lines after it move up one row.
  const QStringList lines = QApplication::clipboard()->text().split('\n', Qt::SkipEmptyParts);
  // Lines beyond the last row are ignored: with 5 rows and the cursor on row index 3, only the
  // first two of four lines land.
  for (int i = 0; i < lines.size() && top + i < rows; ++i) {
    const QStringList cells = lines[i].split('\t');
    for (int j = 0; j < cells.size() && left + j < AdvStringGrid1->columnCount(); ++j) {
      // A skipped column still uses up its pasted cell, so whole rows copied from this table land
      // in their own columns again.
      const int column = left + j;
      // The row number and the tick are no text.
      if (column == 0 || column == kTickColumn) continue;
      QTableWidgetItem* item = AdvStringGrid1->item(top + i, column);
      if (!item) AdvStringGrid1->setItem(top + i, column, item = CentredItem(QString()));
      item->setText(cells[j].trimmed());  // a refused time goes back through CellChanged
    }
  }
  AdvStringGrid1->setRowCount(rows);
  return true;
}

bool Tchfrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == AdvStringGrid1 &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ours = (key->modifiers() & Qt::ControlModifier) &&
                      (key->key() == Qt::Key_C || key->key() == Qt::Key_V);
    if (ours) {
      // Accepting the ShortcutOverride makes Qt send the key on as an ordinary KeyPress. The work
      // is done only for that second event, so one stroke does not copy or paste twice.
      if (event->type() == QEvent::KeyPress) FormShortCut(key->key(), key->modifiers());
      event->accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace qv
