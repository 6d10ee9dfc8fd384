/*
 * Shows a borrowed list of plan points as an editable table and writes edits straight back to it.
 * Show stores the pointer and Fill builds the cells; typing goes through CellChanged, while Paste,
 * ReadCoordinatesFile and ScaleColumn change many points in one go. The table's own change signal
 * also fires when code sets a cell, so those bulk routines raise filling_ to keep CellChanged out.
 * Recolour then marks the rows that RepeatedLocations reports.
 */
#include "survey/ui/locations_window.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "dataio/readers/text_lines.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "survey/plan_coordinates.h"

namespace qv {

namespace {

// Any column other than 1 or 2 yields z, so callers must keep the column within 1 to 3.
double& Field(p3& p, int column) {
  return column == 1 ? p.x : column == 2 ? p.y : p.z;
}

}  // namespace

Tcrdfrm1::Tcrdfrm1(QWidget* parent) : QDialog(parent) {
  setObjectName("Tcrdfrm1");
  setWindowTitle("Locations");
  resize(480, 420);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* bar = new QToolBar(this);
  OpenButton = bar->addAction("Open");
  OpenButton->setToolTip("Coordinates text file");
  layout->addWidget(bar);
  Grid = new QTableWidget(0, 5, this);
  Grid->setHorizontalHeaderLabels({"name", "X", "Y", "Z", "v"});
  Grid->verticalHeader()->setVisible(false);
  layout->addWidget(Grid, 1);

  Grid->installEventFilter(this);
  connect(Grid, &QTableWidget::cellChanged, this, [this](int r, int c) { CellChanged(r, c); });
  // The name header (0) and the tick header (4) do nothing. A cancelled box or an answer that
  // StrToValue turns into NoValue leaves the column unscaled.
  connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    if (column < 1 || column > 3) return;
    const auto answer = platform::InputBox("Set scale", "", "1");
    if (!answer) return;
    const double factor = StrToValue(*answer);
    if (factor != NoValue) ScaleColumn(column, factor);
  });
  connect(OpenButton, &QAction::triggered, this, [this] {
    const QString name =
        QFileDialog::getOpenFileName(this, "Coordinates", {}, "Coordinates text file (*.*)");
    if (!name.isEmpty()) ReadCoordinatesFile(name.toStdString());
  });
}

// Only the address is kept, and the edits made here are visible to the caller at once.
void Tcrdfrm1::Show(ar3& points) {
  points_ = &points;
  Fill(2);
}

// Rebuilds every row from the points; with no list set the table becomes empty. Recolour comes
// last because it lowers filling_ itself when it ends.
void Tcrdfrm1::Fill(int decimals) {
  filling_ = true;
  const int n = points_ ? static_cast<int>(points_->size()) : 0;
  Grid->setRowCount(n);
  for (int r = 0; r < n; ++r) {
    const p3& p = (*points_)[static_cast<std::size_t>(r)];
    auto* name = new QTableWidgetItem(QString::fromStdString(p.name));
    name->setFlags(name->flags() & ~Qt::ItemIsEditable);
    Grid->setItem(r, 0, name);
    // Field wants a mutable point, hence the cast; the coordinate is only read here.
    for (int c = 1; c <= 3; ++c)
      Grid->setItem(r, c,
                    new QTableWidgetItem(QString::fromStdString(
                        FormatValue(Field(const_cast<p3&>(p), c), decimals, true))));
    // The tick cell can be checked but not typed in, so its state is the only thing CellChanged
    // reads from it.
    auto* tick = new QTableWidgetItem();
    tick->setFlags((tick->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    tick->setCheckState(p.attached ? Qt::Checked : Qt::Unchecked);
    Grid->setItem(r, 4, tick);
    for (int c = 0; c < 5; ++c) Grid->item(r, c)->setTextAlignment(Qt::AlignCenter);
  }
  filling_ = false;
  Recolour();
}

// Setting a foreground also emits cellChanged, and CellChanged calls this method, so without
// filling_ the two would call each other again. The flags are recomputed for the whole list, as
// one edit can alter how other rows compare.
void Tcrdfrm1::Recolour() {
  if (!points_) return;
  filling_ = true;
  const std::vector<bool> red = RepeatedLocations(*points_);
  for (int r = 0; r < Grid->rowCount() && r < static_cast<int>(red.size()); ++r)
    for (int c = 0; c < 5; ++c)
      if (QTableWidgetItem* item = Grid->item(r, c))
        item->setForeground(red[static_cast<std::size_t>(r)] ? Qt::red : Qt::black);
  filling_ = false;
}

void Tcrdfrm1::CellChanged(int row, int column) {
  if (filling_ || !points_ || row < 0 || row >= static_cast<int>(points_->size())) return;
  p3& p = (*points_)[static_cast<std::size_t>(row)];
  QTableWidgetItem* item = Grid->item(row, column);
  if (!item) return;
  if (column == 4) {
    p.attached = item->checkState() == Qt::Checked;
  } else if (column >= 1 && column <= 3) {
    // Text without a usable number leaves the point's coordinate as it was.
    const double v = StrToValue(item->text().toStdString());
    if (v != NoValue) Field(p, column) = v;
  }
  Recolour();
}

// Returning true keeps the table from handling the same keys itself; other events pass on to
// QDialog.
bool Tcrdfrm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Grid && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Copy)) {
      QGuiApplication::clipboard()->setText(SelectionText());
      return true;
    }
    if (key->matches(QKeySequence::Paste)) {
      Paste(QGuiApplication::clipboard()->text());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

QString Tcrdfrm1::SelectionText() const {
  const QList<QTableWidgetSelectionRange> ranges = Grid->selectedRanges();
  if (ranges.isEmpty()) return {};
  // Only the first selected block is copied. A block of two rows by X and Y gives "x1, tab, y1,
  // newline, x2, tab, y2".
  const QTableWidgetSelectionRange& r = ranges.front();
  QStringList lines;
  for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
    QStringList cells;
    for (int c = r.leftColumn(); c <= r.rightColumn(); ++c) {
      const QTableWidgetItem* item = Grid->item(row, c);
      cells << (item ? item->text() : QString());
    }
    lines << cells.join('\t');
  }
  return lines.join('\n');
}

void Tcrdfrm1::Paste(const QString& text) {
  if (!points_) return;
  const int rows = Grid->rowCount(), columns = Grid->columnCount();
  // With no current cell Qt reports -1, which becomes row 0 and column 0.
  const int top = std::max(Grid->currentRow(), 0), left = std::max(Grid->currentColumn(), 0);
  filling_ = true;
  const QStringList lines = text.split('\n');
  // Lines and cells that would fall past the last row or column are dropped, so a paste never adds
  // points.
  for (int i = 0; i < lines.size() && top + i < rows; ++i) {
    const QStringList cells = lines[i].split('\t');
    for (int k = 0; k < cells.size() && left + k < columns; ++k)
      if (QTableWidgetItem* item = Grid->item(top + i, left + k)) item->setText(cells[k].trimmed());
  }
  // Every point takes the table's coordinates; the tick column holds no text.
  for (int r = 0; r < rows && r < static_cast<int>(points_->size()); ++r) {
    for (int c = 1; c <= 3; ++c) {
      const double v = StrToValue(Grid->item(r, c)->text().toStdString());
      if (v != NoValue) Field((*points_)[static_cast<std::size_t>(r)], c) = v;
    }
    // Pasted text may have landed on the tick cells; it is wiped, and the check state stays
    // untouched.
    Grid->item(r, 4)->setText({});
  }
  Grid->setRowCount(rows);
  Grid->setColumnCount(columns);
  filling_ = false;
  Recolour();
}

// An unreadable file leaves points and table alone. Otherwise the lines are matched in file order
// and the table is rebuilt once at the end.
bool Tcrdfrm1::ReadCoordinatesFile(const std::string& fileName) {
  if (!points_) return false;
  const std::optional<std::vector<std::string>> lines = ReadTextLines(fileName);
  if (!lines) {
    platform::ShowMessage("The coordinates file \"" + fileName + "\" cannot be opened.",
                          platform::MessageKind::Warning);
    return false;
  }
  for (const std::string& line : *lines) MatchLocationLine(*points_, line);
  Fill(1);
  return true;
}

void Tcrdfrm1::ScaleColumn(int column, double factor) {
  if (!points_ || column < 1 || column > 3) return;
  filling_ = true;
  for (int r = 0; r < Grid->rowCount() && r < static_cast<int>(points_->size()); ++r) {
    QTableWidgetItem* item = Grid->item(r, column);
    const double v = item ? StrToValue(item->text().toStdString()) : NoValue;
    if (v == NoValue) continue;
    // The cell's text only decides whether the row takes part; the product is formed from the
    // stored coordinate, not from the text shown.
    double& field = Field((*points_)[static_cast<std::size_t>(r)], column);
    field *= factor;
    item->setText(QString::fromStdString(FormatValue(field, 1, true)));
  }
  filling_ = false;
}

}  // namespace qv
