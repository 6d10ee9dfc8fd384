/*
 * Brings gravity and magnetic readings into the store, letting the user type the columns of files
 * that are not ".gm". LoadGMData reads a ".gm" file directly; another file is loaded into the
 * grid, shown, written out as "tmp.gm" and read back with the same ReadGMFile. The table widget
 * holds the working copy of the data: SetGrid fills it and Grid reads it back. Rows 0 and 1 are
 * types and units, and StartRow and EndRow bound the data below. SetGrid leaves these two alone,
 * so the loaders set them after it and repaint.
 */
#include "methods/ui/gm_import_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "dataio/ansi_safe_files.h"
#include "dataio/readers/text_lines.h"
#include "dataio/ui/spreadsheet_sheet.h"
#include "methods/gm_file.h"
#include "platform/messages.h"
#include "platform/private_folder.h"
#include "platform/ui/combo_cell_delegate.h"

namespace qv {

namespace {

// The position in GMColumnTypes doubles as the gmcolumn value, so the two must keep the same
// order. Text that is not in the list counts as None.
int TypeIndex(const QString& text) {
  for (std::size_t t = 0; t < GMColumnTypes.size(); ++t)
    if (text == GMColumnTypes[t]) return static_cast<int>(t);
  return gmcolumn::None;
}

// The type list in row 0, the units of the column's type in row 1.
class TypeUnitDelegate : public platform::ComboCellDelegate {
 public:
  using ComboCellDelegate::ComboCellDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    // Calls the grandparent class on purpose: rows below the units get Qt's ordinary editor, not
    // the one of ComboCellDelegate.
    if (index.row() > 1) return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    if (index.row() == 0) {
      for (const char* type : GMColumnTypes) box->addItem(type);
    } else {
      // Looked up when the editor opens, so the units offered follow the type the column has at
      // that moment.
      const QString type = index.model()->index(0, index.column()).data().toString();
      for (const std::string& unit : GMColumnUnits(TypeIndex(type)))
        box->addItem(QString::fromStdString(unit));
    }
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

Texpdfrm1::Texpdfrm1(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Import text data");
  AdvStringGrid1 = new QTableWidget(this);
  AdvStringGrid1->setToolTip("Select column headers  in first row");
  AdvStringGrid1->horizontalHeader()->hide();
  AdvStringGrid1->verticalHeader()->hide();
  // The table does not take ownership of a delegate; passing the table as its parent is what gets
  // it deleted.
  AdvStringGrid1->setItemDelegate(new TypeUnitDelegate(AdvStringGrid1));
  AdvStringGrid1->setEditTriggers(QAbstractItemView::CurrentChanged |
                                  QAbstractItemView::SelectedClicked |
                                  QAbstractItemView::EditKeyPressed);
  SpeedButton1 = Button(this, "OK", "Import data");
  SpeedButton2 = Button(this, "Start", "Set start line of data");
  SpeedButton3 = Button(this, "End", "Set end line of data");
  auto* tools = new QHBoxLayout;
  tools->addWidget(SpeedButton1);
  tools->addWidget(SpeedButton2);
  tools->addWidget(SpeedButton3);
  tools->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(AdvStringGrid1);
  resize(640, 420);

  connect(SpeedButton1, &QToolButton::clicked, this, &QDialog::accept);
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  // A press on a data row selects the whole line, which suits marking it with "Start" or "End"; in
  // the two header rows single cells stay selectable.
  connect(AdvStringGrid1, &QTableWidget::cellPressed, this, [this](int row, int) {
    AdvStringGrid1->setSelectionBehavior(row > 1 ? QAbstractItemView::SelectRows
                                                 : QAbstractItemView::SelectItems);
  });
  // Meant for the user's choice of a type. SetGrid, TypeChosen and Repaint block the table's
  // signals while they write, so their own changes do not come back here.
  connect(AdvStringGrid1, &QTableWidget::cellChanged, this, [this](int row, int column) {
    if (row == 0 && column >= 1) TypeChosen(column);
  });
  SetGrid(GMGridFromText({}));
}

// Rows may differ in length: the longest sets the column count and shorter ones are filled with
// empty cells, with at least 2 rows and 3 columns. Rows of 3 and 5 cells give 5 columns. Every
// cell gets an item, because TypeChosen and Repaint skip cells without one.
void Texpdfrm1::SetGrid(const GMGrid& grid) {
  QTableWidget& g = *AdvStringGrid1;
  const QSignalBlocker block(g);
  g.clear();
  std::size_t width = 0;
  for (const auto& row : grid) width = std::max(width, row.size());
  g.setRowCount(std::max<int>(static_cast<int>(grid.size()), 2));
  g.setColumnCount(std::max<int>(static_cast<int>(width), 3));
  for (int r = 0; r < g.rowCount(); ++r)
    for (int c = 0; c < g.columnCount(); ++c) {
      const bool inGrid = r < static_cast<int>(grid.size()) && c < static_cast<int>(grid[r].size());
      auto* item = new QTableWidgetItem(inGrid ? QString::fromStdString(grid[r][c]) : QString());
      g.setItem(r, c, item);
    }
  Repaint();
}

GMGrid Texpdfrm1::Grid() const {
  const QTableWidget& g = *AdvStringGrid1;
  GMGrid grid(static_cast<std::size_t>(g.rowCount()));
  for (int r = 0; r < g.rowCount(); ++r)
    for (int c = 0; c < g.columnCount(); ++c) {
      const QTableWidgetItem* item = g.item(r, c);
      grid[r].push_back(item ? item->text().toStdString() : std::string());
    }
  return grid;
}

// The old unit may not belong to the new type, so the first unit of the new type's list replaces
// it, or an empty text if it has none. Repaint then locks or unlocks the unit cell.
void Texpdfrm1::TypeChosen(int column) {
  QTableWidgetItem* type = AdvStringGrid1->item(0, column);
  QTableWidgetItem* unit = AdvStringGrid1->item(1, column);
  if (!type || !unit) return;
  const std::vector<std::string> units = GMColumnUnits(TypeIndex(type->text()));
  const QSignalBlocker block(*AdvStringGrid1);
  unit->setText(units.empty() ? QString() : QString::fromStdString(units.front()));
  Repaint();
}

void Texpdfrm1::LoadXls(const std::string& fileName) {
  std::vector<std::vector<std::string>> sheet;
  std::string error;
  if (!ReadSpreadsheetSheet(fileName, sheet, error)) {
    SetGrid(GMGridFromText({}));
    platform::ShowMessage(error, platform::MessageKind::Error);
    return;
  }
  SetGrid(GMGridFromSheet(sheet));
  StartRow = 2;
  // With 10 grid rows the data run from row 2 to row 9. SetGrid has already painted with the
  // earlier marks, hence the second Repaint.
  EndRow = AdvStringGrid1->rowCount() - 1;
  Repaint();
}

void Texpdfrm1::LoadText(const std::string& fileName) {
  const auto lines = ReadTextLines(fileName);
  if (!lines)
    platform::ShowMessage("Cannot read \"" + fileName + "\".", platform::MessageKind::Error);
  SetGrid(GMGridFromText(lines ? *lines : std::vector<std::string>{}));
  StartRow = 2;
  EndRow = AdvStringGrid1->rowCount() - 1;
  Repaint();
}

// Error has two sources: the reason given by WriteGMText, or the one WritePrivateFile fills in.
// GMFileName changes only once the file is written.
bool Texpdfrm1::WriteGMFile() {
  GMGrid grid = Grid();
  const GMGridText out =
      WriteGMText(grid, StartRow, EndRow, AdvStringGrid1->currentRow(), ProjectPositions);
  SetGrid(grid);  // the X column may now hold the positions
  if (!out.written) {
    Error = out.missing;
    return false;
  }
  const auto path = platform::WritePrivateFile("tmp.gm", out.text, &Error);
  if (!path) return false;
  GMFileName = *path;
  return true;
}

void Texpdfrm1::SpeedButton2Click() {
  // Ignores the header rows, and also -1, which Qt returns when no cell is current.
  if (AdvStringGrid1->currentRow() > 1) StartRow = AdvStringGrid1->currentRow();
  Repaint();
}

void Texpdfrm1::SpeedButton3Click() {
  if (AdvStringGrid1->currentRow() > 0) EndRow = AdvStringGrid1->currentRow();
  Repaint();
}

void Texpdfrm1::Repaint() {
  QTableWidget& g = *AdvStringGrid1;
  // A changed background or flag counts as a change of the item. Unblocked, one in row 0 would
  // reach TypeChosen, which calls Repaint again, without end.
  const QSignalBlocker block(g);
  for (int r = 0; r < g.rowCount(); ++r)
    for (int c = 0; c < g.columnCount(); ++c) {
      QTableWidgetItem* item = g.item(r, c);
      if (!item) continue;
      QBrush brush;
      if (r <= 1) brush = QColor(255, 255, 0);
      // The later test wins: a row that is both start and end shows red. The initial marks of -1
      // match no row.
      if (r == StartRow) brush = QColor(0, 255, 0);
      if (r == EndRow) brush = QColor(255, 0, 0);
      item->setBackground(brush);
      // Types and units are chosen from the lists; a unit only for a typed column.
      Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
      const QTableWidgetItem* type = g.item(0, c);
      if (c >= 1 && (r == 0 || (r == 1 && type && type->text() != "None")))
        flags |= Qt::ItemIsEditable;
      item->setFlags(flags);
    }
}

bool LoadGMData(bool append, survey& store, Texpdfrm1& window, const GMLoadHost& host) {
  const std::string name = host.ChooseFile ? host.ChooseFile() : std::string();
  if (name.empty()) return false;
  auto say = [&](const std::string& text) {
    if (host.ShowMessage) host.ShowMessage(text);
  };
  std::string extension = std::filesystem::path(name).extension().string();
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can have in non-ASCII names.
  for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));

  GMImportTables tables;
  std::string error;
  const std::string safe = GetAnsiSafeFileName(name);
  if (extension == ".gm") {
    const int result = ReadGMFile(safe, tables, error);
    // Called with the original name, not the safe one, and before the result is checked, so that a
    // failed read is followed by it too.
    CommitAnsiSafeFile(name);
    if (result != 0) {
      say(error);
      return false;
    }
  } else {
    if (extension == ".xls" || extension == ".xlsx")
      window.LoadXls(safe);
    else
      window.LoadText(safe);
    CommitAnsiSafeFile(name);
    // A host without an import window counts as a cancel: false without a message.
    if (!host.ShowImportWindow || !host.ShowImportWindow(window)) return false;
    if (!window.WriteGMFile()) {
      say(window.Error);
      return false;
    }
    if (ReadGMFile(window.GMFileName, tables, error) != 0) {
      say(error);
      return false;
    }
  }
  // The first change to the store. Everything was collected in tables until here, so the earlier
  // returns leave the old points as they were. Notes do not stop the import; they are told
  // afterwards.
  StoreGMRows(append, tables, store);
  if (!tables.Notes.empty()) {
    std::string text;
    for (const std::string& n : tables.Notes) text += n + "\n";
    say(text);
  }
  return true;
}

}  // namespace qv
