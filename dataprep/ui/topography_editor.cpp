/*
 * Builds the dialog for editing electrode positions, elevations and optional geographic
 * coordinates, with the grid widget as the one working copy of the data. Run loads the caller's
 * table into the grid, blocks in the modal loop and stores the grid back. Operations on the whole
 * table read the grid into a TopographyTable, change that with a free function and write it back
 * over the same cells. Keys pressed in the grid pass through the event filter to FormShortCut,
 * which also restores the grid's size after a paste.
 */
#include "dataprep/ui/topography_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "dataprep/topography_table.h"
#include "platform/ui/string_grid.h"

namespace qv {

namespace {

constexpr int kAllColumns = 5;
constexpr int kPlainColumns = 3;
// Position along the cable, not the geographic X, which is column 3.
constexpr int kXColumn = 1;
constexpr int kElevationColumn = 2;

}  // namespace

Ttmedfrm::Ttmedfrm(QWidget* parent) : QDialog(parent) {
  setObjectName("Ttmedfrm");
  setWindowTitle("Topography editor");
  setSizeGripEnabled(true);
  AdvStringGrid1 = new QTableWidget(0, kPlainColumns, this);
  AdvStringGrid1->setObjectName("AdvStringGrid1");
  AdvStringGrid1->verticalHeader()->hide();
  AdvStringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
  AdvStringGrid1->setToolTip(
      "Use Ctrl+C keys to copy data to table.\nUse Ctrl+X keys  if X coodinates doesn't "
      "correspond to coordinates to table(all columns should be copied to table)");
  AdvStringGrid1->setItemDelegate(new platform::StringGridDelegate(
      AdvStringGrid1, &AdvStringGrid1CanEditCell, &AdvStringGrid1CellValidate));
  // The filter sees the grid's keys before QTableWidget handles them, which the editor's own copy
  // and paste depend on.
  AdvStringGrid1->installEventFilter(this);

  CheckBox1 = new QCheckBox("Fixed X", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setToolTip(
      "If option is ON X will not change after elevations set.\nIf option is OFF X will "
      "change corresponded to distances.");
  abcToolbarButton1 = new QToolButton(this);
  abcToolbarButton1->setObjectName("abcToolbarButton1");
  abcToolbarButton1->setText("XY");
  abcToolbarButton1->setToolTip("Shows geographic XY columns");
  abcToolbarButton1->setCheckable(true);
  abcToolbarButton1->installEventFilter(this);
  Button1 = new QPushButton("OK", this);
  Button1->setObjectName("Button1");
  // Without this QDialog could treat OK as its default button, and an Enter reaching the dialog
  // would close it.
  Button1->setAutoDefault(false);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  Interpolate1 = PopupMenu1->addAction("Interpolate empty");
  Interpolate1->setObjectName("Interpolate1");
  LatLon2UTM1 = PopupMenu1->addAction("Lon/Lat->UTM XY");
  LatLon2UTM1->setObjectName("LatLon2UTM1");
  connect(Interpolate1, &QAction::triggered, this, &Ttmedfrm::Interpolate1Click);
  connect(LatLon2UTM1, &QAction::triggered, this, &Ttmedfrm::LatLon2UTM1Click);

  auto* tools = new QHBoxLayout;
  tools->addWidget(CheckBox1);
  tools->addWidget(abcToolbarButton1);
  tools->addStretch();
  tools->addWidget(Button1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AdvStringGrid1);
  layout->addLayout(tools);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(abcToolbarButton1, &QToolButton::toggled, this, [this](bool on) { ShowGeoColumns(on); });
  // The button starts unchecked, so no toggled signal has set up the columns yet; this call
  // supplies the first headers and width.
  ShowGeoColumns(false);
}

bool Ttmedfrm::AdvStringGrid1CellValidate(const QString& text) {
  return TopographyCellAccepted(text.toStdString());
}

bool Ttmedfrm::AdvStringGrid1CanEditCell(int, int column) {
  return column > 0;  // the row numbers are the grid's fixed column
}

void Ttmedfrm::ShowGeoColumns(bool shown) {
  // Shrinking to three columns makes QTableWidget discard the items in X and Y, so hiding the
  // columns loses their contents and showing them again brings up empty cells.
  AdvStringGrid1->setColumnCount(shown ? kAllColumns : kPlainColumns);
  AdvStringGrid1->setHorizontalHeaderLabels({"#", "cable pos, m", "Elevation, m", "X", "Y"});
  FitColumns();
}

TopographyTable Ttmedfrm::GridTable() const {
  TopographyTable table;
  table.Rows.resize(AdvStringGrid1->rowCount());
  // A row of the table holds five strings, so the bound keeps the index inside it.
  const int columns = std::min(AdvStringGrid1->columnCount(), kAllColumns);
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r)
    for (int c = 0; c < columns; ++c)
      table.Rows[r][c] = platform::GridCellText(*AdvStringGrid1, r, c).toStdString();
  return table;
}

void Ttmedfrm::PutGridTable(const TopographyTable& table) {
  // The smaller row count wins: surplus table rows are dropped, and grid rows beyond the table
  // keep their text.
  const int rows = std::min<int>(AdvStringGrid1->rowCount(), static_cast<int>(table.Rows.size()));
  const int columns = std::min(AdvStringGrid1->columnCount(), kAllColumns);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      platform::SetGridCellText(*AdvStringGrid1, r, c, QString::fromStdString(table.Rows[r][c]));
}

void Ttmedfrm::Load(const TopographyTable& table, const TopographyTools& tools) {
  AdvStringGrid1->clearContents();
  CheckBox1->setChecked(tools.FixedX);
  abcToolbarButton1->setChecked(tools.GeoColumnsShown);
  // setChecked emits toggled only on a change, so the columns are set here explicitly. Columns and
  // rows must both have their final count before PutGridTable, which fills existing cells and adds
  // none; X and Y values are therefore not loaded while hidden.
  ShowGeoColumns(tools.GeoColumnsShown);
  AdvStringGrid1->setRowCount(static_cast<int>(table.Rows.size()));
  PutGridTable(table);
  FitColumns();
}

void Ttmedfrm::FitColumns() {
  // Every column as wide as its title and its numbers, and the window as wide as them.
  QTableWidget& grid = *AdvStringGrid1;
  grid.resizeColumnsToContents();
  int width = 2 * grid.frameWidth() + grid.verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < grid.columnCount(); ++c) width += grid.columnWidth(c);
  grid.setMinimumWidth(width);
}

void Ttmedfrm::Store(TopographyTable& table, TopographyTools& tools) const {
  table = GridTable();
  tools.FixedX = CheckBox1->isChecked();
  tools.GeoColumnsShown = abcToolbarButton1->isChecked();
}

bool Ttmedfrm::Run(TopographyTable& table, TopographyTools& tools) {
  Load(table, tools);
  const bool ok = exec() == QDialog::Accepted;
  Store(table, tools);
  return ok;
}

bool Ttmedfrm::FormShortCut(int key, Qt::KeyboardModifiers modifiers) {
  if (!(modifiers & Qt::ControlModifier)) return false;
  QTableWidget& grid = *AdvStringGrid1;
  // The size is noted before any paste and put back below. Pasting four lines at row 1 of a
  // three-row table thus fills rows 1 and 2 and leaves three rows.
  const int rows = grid.rowCount(), columns = grid.columnCount();
  const bool focused = grid.hasFocus();
  bool handled = false;
  if (key == Qt::Key_C) {
    handled = true;
    if (focused) QApplication::clipboard()->setText(platform::GridSelectionText(grid));
  } else if (key == Qt::Key_V) {
    // The key counts as handled even when nothing is pasted, as in the position column, so no
    // default handling follows.
    handled = true;
    if (focused && grid.currentColumn() >= kElevationColumn)
      platform::PasteGridBlock(grid, grid.currentRow(), grid.currentColumn(),
                               platform::SplitGridText(QApplication::clipboard()->text()),
                               &AdvStringGrid1CanEditCell);
  } else if (key == Qt::Key_X && grid.currentColumn() == kXColumn) {
    handled = true;
    PasteOwnPositions();
  }
  grid.setRowCount(rows);
  grid.setColumnCount(columns);
  return handled;
}

// Takes elevations from a pasted table with its own positions. For rows at -5, 5 and 25, pasting
// 0/100, 10/110 and 20/130 gives 100, 105 and 130: linear between points, the end value outside
// them. The rows' own positions stay.
void Ttmedfrm::PasteOwnPositions() {
  TopographyTable table = GridTable();
  PasteWithOwnPositions(table, AdvStringGrid1->columnCount(), AdvStringGrid1->currentRow(),
                        platform::SplitGridText(QApplication::clipboard()->text()));
  PutGridTable(table);
}

void Ttmedfrm::abcToolbarButton1MouseDown(Qt::MouseButton button, const QPoint& globalPosition) {
  // Changing the check state emits toggled, which in turn shows or hides the columns.
  if (button == Qt::LeftButton)
    abcToolbarButton1->setChecked(!abcToolbarButton1->isChecked());
  else if (button == Qt::RightButton && abcToolbarButton1->isChecked())
    PopupMenu1->popup(globalPosition);
}

// Fills empty X and Y cells from the filled ones, extending beyond them too: with X 1000 at
// position 0 and 1010 at 10, position -10 gets 990 and 20 gets 1020.
void Ttmedfrm::Interpolate1Click() {
  TopographyTable table = GridTable();
  InterpolateEmptyGeo(table);
  PutGridTable(table);
}

void Ttmedfrm::LatLon2UTM1Click() {
  TopographyTable table = GridTable();
  // With no UtmZone set, the conversion starts from zone 0 and the resulting zone is dropped.
  // Longitude 3, latitude 0 becomes X 500000, Y 0 in zone 31; a row whose latitude is out of
  // range, such as 5000, keeps its values.
  std::int32_t zone = UtmZone ? *UtmZone : 0;
  ConvertLonLatToUtm(table, zone);
  if (UtmZone) *UtmZone = zone;
  PutGridTable(table);
}

bool Ttmedfrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == abcToolbarButton1 && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    abcToolbarButton1MouseDown(mouse->button(), mouse->globalPosition().toPoint());
    // Consuming the press keeps QToolButton from toggling on its own at release, which would undo
    // the switch just made.
    return true;
  }
  // The grid's own copy would take Ctrl+C before the editor sees it.
  if (watched == AdvStringGrid1 &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
    auto* key = static_cast<QKeyEvent*>(event);
    // These conditions must match the keys FormShortCut handles, including Ctrl+X being taken in
    // the position column alone.
    const bool ours = (key->modifiers() & Qt::ControlModifier) &&
                      (key->key() == Qt::Key_C || key->key() == Qt::Key_V ||
                       (key->key() == Qt::Key_X && AdvStringGrid1->currentColumn() == kXColumn));
    if (ours) {
      // Qt sends ShortcutOverride ahead of KeyPress. Accepting the first claims the key as
      // ordinary input, and acting on the second alone keeps one keystroke from pasting twice.
      if (event->type() == QEvent::KeyPress) FormShortCut(key->key(), key->modifiers());
      event->accept();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void Ttmedfrm::keyPressEvent(QKeyEvent* event) {
  // Reached by keys that the focused child left unhandled, for example while a button has the
  // focus; copy and paste then do nothing, since they need the grid focused.
  if (FormShortCut(event->key(), event->modifiers())) return;
  QDialog::keyPressEvent(event);
}

}  // namespace qv
