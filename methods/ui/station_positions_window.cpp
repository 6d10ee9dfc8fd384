/*
 * Lets the user adjust a list of stations in a table and hands the result back as one position per
 * station. SetStations fills the grid, the user edits it, and Positions reads the cells again, so
 * the grid itself is the working state between the two calls. Station s sits in grid row s + 1
 * throughout, because row 0 is the header. Ctrl+V and right clicks reach the window through its
 * event filter, and the menu's two counts are kept apart from the table.
 */
#include "methods/ui/station_positions_window.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "numeric/number_text.h"
#include "platform/messages.h"
#include "platform/ui/string_grid.h"

namespace qv {

namespace {

// The check column is also the last one: SetStations runs up to it for the header and stops short
// of it when it centres the text cells.
constexpr int kPositionColumn = 2;
constexpr int kCheckColumn = 3;

// A count typed by the user: a number (a comma serves as the point) rounded to the
// nearest whole number; anything else, or a negative value, keeps the old count.
void AskCount(const char* caption, int& count) {
  // Cancelling the box leaves count untouched.
  const std::optional<std::string> answer = platform::InputBox(caption, "N", std::to_string(count));
  if (!answer) return;
  const double v = StrToValue(*answer);
  // The range is tested before rounding, so -0.4 is refused rather than rounded to 0, and the
  // upper limit keeps the cast to int within range. A typed 2.6 gives 3.
  if (v == NoValue || !std::isfinite(v) || v < 0.0 || v > 1e9) return;
  count = static_cast<int>(std::lround(v));
}

}  // namespace

Tstefrm::Tstefrm(QWidget* parent) : QDialog(parent) {
  setObjectName("stefrm");
  setWindowTitle("Stations positions");
  // The single row is the header, so StationCount gives 0 until SetStations is called.
  AdvStringGrid1 = new QTableWidget(1, 4, this);
  AdvStringGrid1->setObjectName("AdvStringGrid1");
  AdvStringGrid1->horizontalHeader()->hide();
  AdvStringGrid1->verticalHeader()->hide();
  AdvStringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // Every cell centred; only the positions are edited.
  AdvStringGrid1->setItemDelegate(new platform::StringGridDelegate(
      AdvStringGrid1, [](int row, int column) { return row > 0 && column == kPositionColumn; }));
  // Key events come to the table itself but mouse presses to its viewport, so eventFilter has to
  // watch both.
  AdvStringGrid1->installEventFilter(this);
  AdvStringGrid1->viewport()->installEventFilter(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AdvStringGrid1);
  // The callers read the table however the window closes; OK is the plain way out.
  OkButton = new QPushButton("OK", this);
  OkButton->setDefault(true);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkButton);
  layout->addLayout(buttons);

  abcPopupMenu1 = new QMenu(this);
  RemoveNfirstperiods1 = abcPopupMenu1->addAction("Remove N first periods");
  RemoveNlastperiods1 = abcPopupMenu1->addAction("Remove N last periods");
  connect(RemoveNfirstperiods1, &QAction::triggered, this, [this] { RemoveNfirstperiods1Click(); });
  connect(RemoveNlastperiods1, &QAction::triggered, this, [this] { RemoveNlastperiods1Click(); });
  resize(420, 320);
}

void Tstefrm::SetStations(const std::vector<Station>& stations) {
  AdvStringGrid1->setRowCount(static_cast<int>(stations.size()) + 1);
  // The header row names the columns; the stations follow from row 1.
  const char* const headers[] = {"#", "Name", "Position, m", "v"};
  for (int c = 0; c <= kCheckColumn; ++c) {
    // The text goes in first: item() returns null for a cell without an item, and the next lines
    // dereference it.
    platform::SetGridCellText(*AdvStringGrid1, 0, c, headers[c]);
    AdvStringGrid1->item(0, c)->setTextAlignment(Qt::AlignCenter);
    AdvStringGrid1->item(0, c)->setFlags(Qt::ItemIsEnabled);
    AdvStringGrid1->item(0, c)->setBackground(QColor(230, 230, 230));
  }
  for (int r = 1; r <= static_cast<int>(stations.size()); ++r) {
    const Station& s = stations[r - 1];
    platform::SetGridCellText(*AdvStringGrid1, r, 0, QString::number(r));
    platform::SetGridCellText(*AdvStringGrid1, r, 1, QString::fromStdString(s.name));
    platform::SetGridCellText(*AdvStringGrid1, r, kPositionColumn,
                              QString::fromStdString(FormatValue(s.position, 2, true)));
    // Each call puts a new item here, and the table deletes the one it replaces, so filling the
    // rows again ticks every box again.
    auto* check = new QTableWidgetItem;
    check->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    check->setCheckState(Qt::Checked);
    check->setTextAlignment(Qt::AlignCenter);
    AdvStringGrid1->setItem(r, kCheckColumn, check);
    for (int c = 0; c < kCheckColumn; ++c) {
      AdvStringGrid1->item(r, c)->setTextAlignment(Qt::AlignCenter);
    }
  }
}

int Tstefrm::StationCount() const {
  return AdvStringGrid1->rowCount() - 1;
}

bool Tstefrm::IsChecked(int station) const {
  // A cell without an item, as for a station outside the table, counts as unchecked.
  const QTableWidgetItem* item = AdvStringGrid1->item(station + 1, kCheckColumn);
  return item && item->checkState() == Qt::Checked;
}

std::vector<double> Tstefrm::Positions(const std::vector<Station>& old) const {
  std::vector<double> out;
  for (int s = 0; s < StationCount(); ++s) {
    double p =
        StrToValue(platform::GridCellText(*AdvStringGrid1, s + 1, kPositionColumn).toStdString());
    // The fallback comes before the check box is looked at, so a cleared box wins over any text.
    // With old positions 100 and 200 and "abc" in the second row, that station gives 200 while
    // ticked and kDroppedPosition once cleared. The result keeps one entry per row, so indices
    // still match the station list.
    if (p == NoValue) p = s < static_cast<int>(old.size()) ? old[s].position : kDroppedPosition;
    out.push_back(IsChecked(s) ? p : kDroppedPosition);
  }
  return out;
}

void Tstefrm::RemoveNfirstperiods1Click() {
  AskCount("First periods to remove", MTFirstPeriodsToRemove);
}

void Tstefrm::RemoveNlastperiods1Click() {
  AskCount("Last periods to remove", MTLastPeriodsToRemove);
}

void Tstefrm::PastePositions() {
  // The size is noted before the paste and put back after it. A clipboard block longer than the
  // table could otherwise leave extra rows, which StationCount would take for stations.
  const int rows = AdvStringGrid1->rowCount(), columns = AdvStringGrid1->columnCount();
  if (AdvStringGrid1->hasFocus() && AdvStringGrid1->currentColumn() == kPositionColumn) {
    const platform::GridBlock block = platform::SplitGridText(QApplication::clipboard()->text());
    // The start row is at least 1, so a paste with the header cell current begins at the first
    // station. The predicate is the same rule the edit delegate uses.
    platform::PasteGridBlock(
        *AdvStringGrid1, std::max(1, AdvStringGrid1->currentRow()), kPositionColumn, block,
        [](int row, int column) { return row > 0 && column == kPositionColumn; });
  }
  AdvStringGrid1->setRowCount(rows);
  AdvStringGrid1->setColumnCount(columns);
}

bool Tstefrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == AdvStringGrid1 &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_V && (key->modifiers() & Qt::ControlModifier)) {
      // Qt sends ShortcutOverride ahead of the key press; accepting it claims the keys for the
      // grid instead of a shortcut. Pasting on the KeyPress alone keeps one stroke from pasting
      // twice.
      if (event->type() == QEvent::KeyPress) PastePositions();
      event->accept();
      return true;
    }
  }
  if (watched == AdvStringGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      abcPopupMenu1->popup(mouse->globalPosition().toPoint());
      // Consuming the press keeps it from the table, so opening the menu moves neither the current
      // cell nor the selection.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace qv
