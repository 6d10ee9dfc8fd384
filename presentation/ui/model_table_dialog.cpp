/*
 * Two small dialogs: a grid of editable texts and a drop-down list of names. LoadCells fills the
 * grid and Cells reads it back by row and column, independent of how the dialog was closed.
 * ChooseParameterDialog runs the chooser modally and returns the list position.
 */
#include "presentation/ui/model_table_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv {

Timpmod1d::Timpmod1d(QWidget* parent) : QDialog(parent) {
  setObjectName("Timpmod1d");
  setWindowTitle("1D model");
  auto* layout = new QVBoxLayout(this);
  AdvStringGrid1 = new QTableWidget(this);
  AdvStringGrid1->setObjectName("AdvStringGrid1");
  AdvStringGrid1->horizontalHeader()->hide();
  AdvStringGrid1->verticalHeader()->hide();
  layout->addWidget(AdvStringGrid1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(520, 360);
}

void Timpmod1d::LoadCells(const std::vector<std::vector<std::string>>& cells) {
  int columns = 0;
  // The widest row sets the column count. Shorter rows leave cells without an item, which Cells
  // returns as empty strings: rows of 3 and 2 texts come back as 3 and 3.
  for (const auto& row : cells) columns = std::max(columns, static_cast<int>(row.size()));
  // clear() drops the old items but keeps the table's dimensions, so both counts are set
  // afterwards.
  AdvStringGrid1->clear();
  AdvStringGrid1->setRowCount(static_cast<int>(cells.size()));
  AdvStringGrid1->setColumnCount(columns);
  for (int r = 0; r < static_cast<int>(cells.size()); ++r)
    for (int c = 0; c < static_cast<int>(cells[r].size()); ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(cells[r][c]));
      // The header row and the layer numbers are not edited.
      if (r == 0 || c == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      // The table takes ownership of the item.
      AdvStringGrid1->setItem(r, c, item);
    }
}

std::vector<std::vector<std::string>> Timpmod1d::Cells() const {
  std::vector<std::vector<std::string>> cells(AdvStringGrid1->rowCount());
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r)
    for (int c = 0; c < AdvStringGrid1->columnCount(); ++c) {
      const QTableWidgetItem* item = AdvStringGrid1->item(r, c);
      cells[r].push_back(item ? item->text().toStdString() : std::string());
    }
  return cells;
}

TParameterChooser::TParameterChooser(QWidget* parent, const std::vector<std::string>& names)
    : QDialog(parent) {
  setObjectName("TParameterChooser");
  setWindowTitle("Parameters");
  setFixedSize(200, 150);
  ComboBox1 = new QComboBox(this);
  for (const std::string& name : names) ComboBox1->addItem(QString::fromStdString(name));
  ComboBox1->setGeometry(25, 50, 150, ComboBox1->sizeHint().height());
  ComboBox1->setCurrentIndex(0);
  // Centred on the usable area of the primary screen, not on the parent window.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

int ChooseParameterDialog(QWidget* parent, const std::vector<std::string>& names) {
  TParameterChooser dialog(parent, names);
  dialog.exec();
  // The index is read without looking at the result of exec(), since the dialog has no Ok or
  // Cancel. With an empty list it is -1, so callers must check it before indexing.
  return dialog.ComboBox1->currentIndex();
}

}  // namespace qv
