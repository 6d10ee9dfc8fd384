/*
 * Shows an imported table in a grid and collects the user's choices for the column import. The
 * loaders turn a file into rows, have them laid out with a heading row and a number column, and
 * pass them to SetGrid, which rebuilds the cells and colours them. The buttons and the double
 * click change only StartRow, EndRow and Remote, then call Repaint, which derives the colours from
 * these. After the dialog is accepted, the caller can take the cells from Grid and the settings
 * from Choices.
 */
#include "dataio/ui/text_import_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "dataio/readers/text_lines.h"
#include "dataio/ui/spreadsheet_sheet.h"
#include "platform/messages.h"
#include "platform/ui/combo_cell_delegate.h"

namespace qv {

namespace {

// The order is that of the flags in Remote: entry 2, "P1x", belongs to Remote[2].
constexpr const char* kElectrodeRoles[4] = {"C1x", "C2x", "P1x", "P2x"};

// The role list of a heading cell.
class RoleDelegate : public platform::ComboCellDelegate {
 public:
  using ComboCellDelegate::ComboCellDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    // Rows below the heading get Qt's plain editor: the call names QStyledItemDelegate and so
    // passes over the combo base class.
    if (index.row() != 0) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    for (const char* role : ColumnRoles) box->addItem(role);
    return box;
  }
};

QToolButton* Button(QWidget* parent, const char* text, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  b->setToolTip(hint);
  return b;
}

}  // namespace

Texpdfrm::Texpdfrm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Import text data");
  AdvStringGrid1 = new QTableWidget(this);
  AdvStringGrid1->setToolTip("Select column headers  in first row");
  AdvStringGrid1->horizontalHeader()->hide();
  AdvStringGrid1->verticalHeader()->hide();
  // A view does not take ownership of its delegate; the grid is therefore given as its parent and
  // deletes it.
  AdvStringGrid1->setItemDelegate(new RoleDelegate(AdvStringGrid1));
  // A double click toggles a remote electrode, so the role list opens on a second click.
  AdvStringGrid1->setEditTriggers(QAbstractItemView::SelectedClicked |
                                  QAbstractItemView::EditKeyPressed);
  SpeedButton1 = Button(this, "OK", "Import data");
  SpeedButton2 =
      Button(this, "Start", "Sets start line of data. Active row will be selected as start.");
  SpeedButton3 =
      Button(this, "End", "Sets start line of data. Active row will be selected as end.");
  ComboBox1 = new QComboBox(this);
  ComboBox1->setToolTip("Induced polarization units");
  for (const char* unit : ImportIpUnits) ComboBox1->addItem(unit);
  ComboBox1->setCurrentIndex(static_cast<int>(ImportIpUnit::MilliVoltPerVolt));

  auto* tools = new QHBoxLayout;
  tools->addWidget(SpeedButton1);
  tools->addWidget(SpeedButton2);
  tools->addWidget(SpeedButton3);
  tools->addWidget(ComboBox1);
  tools->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(AdvStringGrid1);
  resize(720, 480);

  connect(SpeedButton1, &QToolButton::clicked, this, &QDialog::accept);
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int column) { AdvStringGrid1DblClickCell(row, column); });
  // Data rows are picked whole; the heading row cell by cell, so its list can open.
  connect(AdvStringGrid1, &QTableWidget::cellPressed, this, [this](int row, int) {
    AdvStringGrid1->setSelectionBehavior(row >= 1 ? QAbstractItemView::SelectRows
                                                  : QAbstractItemView::SelectItems);
  });
  SetGrid(LayOutImportGrid({}));
}

// Replaces the whole content. Rows may differ in length: the widest sets the column count and
// shorter ones are filled up with empty cells. At least 2 rows and 3 columns remain, so an empty
// grid still shows a heading row and one blank data row.
void Texpdfrm::SetGrid(const ImportGrid& grid) {
  QTableWidget& g = *AdvStringGrid1;
  g.clear();
  std::size_t width = 0;
  for (const auto& row : grid) width = std::max(width, row.size());
  g.setRowCount(std::max<int>(static_cast<int>(grid.size()), 2));
  g.setColumnCount(std::max<int>(static_cast<int>(width), 3));
  for (int r = 0; r < g.rowCount(); ++r) {
    for (int c = 0; c < g.columnCount(); ++c) {
      const bool inGrid = r < static_cast<int>(grid.size()) && c < static_cast<int>(grid[r].size());
      auto* item = new QTableWidgetItem(inGrid ? QString::fromStdString(grid[r][c]) : QString());
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      // Only headings right of the number column can be edited; the data cells are for selecting.
      if (r == 0 && c >= 1) flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
      // The table takes ownership of the item; clear() above deleted the former ones.
      g.setItem(r, c, item);
    }
  }
  if (grid.empty()) g.item(0, 0)->setText("N");
  Repaint();
}

// Returns the full rectangle as shown, with the padding cells as empty strings and any roles the
// user has chosen in row 0.
ImportGrid Texpdfrm::Grid() const {
  const QTableWidget& g = *AdvStringGrid1;
  ImportGrid grid(static_cast<std::size_t>(g.rowCount()));
  for (int r = 0; r < g.rowCount(); ++r)
    for (int c = 0; c < g.columnCount(); ++c) {
      const QTableWidgetItem* item = g.item(r, c);
      grid[r].push_back(item ? item->text().toStdString() : std::string());
    }
  return grid;
}

ColumnImportChoices Texpdfrm::Choices() const {
  ColumnImportChoices c;
  c.remote = Remote;
  // With nothing selected the index is -1, which the clamp turns into the first unit.
  c.ipUnit = static_cast<ImportIpUnit>(std::clamp(ComboBox1->currentIndex(), 0, 3));
  c.startRow = StartRow;
  c.endRow = EndRow;
  // Row 0 holds the headings and -1 means no current row; both become 1, the first data row.
  c.currentRow = std::max(AdvStringGrid1->currentRow(), 1);
  return c;
}

void Texpdfrm::LoadSpreadsheet(const std::string& fileName) {
  // Cleared before SetGrid, whose final Repaint reads these flags. StartRow and EndRow are left
  // alone.
  Remote = {false, false, false, false};
  ImportGrid rows;
  std::string error;
  if (!ReadSpreadsheetSheet(fileName, rows, error)) {
    SetGrid({});
    platform::ShowMessage(error, platform::MessageKind::Error);
    return;
  }
  SetGrid(LayOutImportGrid(rows));
}

void Texpdfrm::LoadCsv(const std::string& fileName) {
  Remote = {false, false, false, false};
  const auto lines = ReadTextLines(fileName);
  // A file that cannot be read is laid out as one without rows, and no message appears.
  SetGrid(LayOutImportGrid(lines ? CsvFileRows(*lines) : ImportGrid{}));
}

void Texpdfrm::LoadText(const std::string& fileName) {
  Remote = {false, false, false, false};
  const auto lines = ReadTextLines(fileName);
  const ImportGrid rows = lines ? TextFileRows(*lines) : ImportGrid{};
  // Without rows the layout step is skipped, and SetGrid itself puts "N" in the corner.
  SetGrid(rows.empty() ? ImportGrid{} : LayOutImportGrid(rows));
}

void Texpdfrm::SpeedButton2Click() {
  // The heading row, or no current row at all, leaves the earlier mark in place.
  if (AdvStringGrid1->currentRow() >= 1) StartRow = AdvStringGrid1->currentRow();
  Repaint();
}

void Texpdfrm::SpeedButton3Click() {
  if (AdvStringGrid1->currentRow() >= 1) EndRow = AdvStringGrid1->currentRow();
  Repaint();
}

// Toggles the remote flag of the electrode named by the heading. The flag belongs to the role and
// not to the column, so headings other than the four x roles do nothing. The message appears only
// when a flag is switched on.
void Texpdfrm::AdvStringGrid1DblClickCell(int row, int column) {
  if (row != 0 || column < 1) return;
  const QTableWidgetItem* item = AdvStringGrid1->item(row, column);
  if (!item) return;
  for (int e = 0; e < 4; ++e) {
    if (item->text() != kElectrodeRoles[e]) continue;
    Remote[e] = !Remote[e];
    if (Remote[e]) platform::ShowMessage("Remote electrode assigned");
  }
  Repaint();
}

// Recolours every cell from the current marks: grey for the start and end rows, blue for headings
// of remote electrodes. The others get an empty brush, which removes the colour of a mark that has
// moved.
void Texpdfrm::Repaint() {
  QTableWidget& g = *AdvStringGrid1;
  for (int r = 0; r < g.rowCount(); ++r)
    for (int c = 0; c < g.columnCount(); ++c) {
      QTableWidgetItem* item = g.item(r, c);
      if (!item) continue;
      QBrush brush;
      // The test for r >= 1 keeps the heading row from ever turning grey.
      if (r >= 1 && (r == StartRow || r == EndRow)) brush = QColor(192, 192, 192);
      for (int e = 0; e < 4; ++e)
        if (r == 0 && Remote[e] && item->text() == kElectrodeRoles[e]) brush = QColor(0, 0, 255);
      item->setBackground(brush);
    }
}

}  // namespace qv
