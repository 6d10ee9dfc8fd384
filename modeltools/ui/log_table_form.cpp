/*
 * Shows the lines of a log file in a grid where the user types column types and units and marks
 * the lines to import. Rows 0 and 1 are the headings, the data starts at row 2. LoadTextTable
 * fills the grid and the marks, the delegate offers lists for the headings, and Table reads
 * everything back for BuildCurves. StartRow and EndRow are the marks; Colour must run after they
 * change so that the grid shows them.
 */
#include "modeltools/ui/log_table_form.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

std::string Cell(const QTableWidget& t, int row, int column) {
  const QTableWidgetItem* item = t.item(row, column);
  return item ? item->text().toStdString() : std::string();
}

// Rows 0 and 1 of the data columns are typed from lists: the types, and the units of the
// column's type.
class TypeDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    if (index.row() > 1 || index.column() == 0)
      return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    // The unit list depends on the type typed above it: under "Z" it offers m, km and ft, under
    // "None" or an empty type it is empty.
    const QString type = index.model()->index(0, index.column()).data().toString();
    const std::vector<std::string> items =
        index.row() == 0 ? Texpdfrmlog::CurveTypes() : Texpdfrmlog::TypeUnits(type.toStdString());
    for (const std::string& s : items) box->addItem(Q(s));
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
      // A text that is not in the list selects the first entry, since findText gives -1 for it.
      box->setCurrentIndex(std::max(0, box->findText(index.data().toString())));
      return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    auto* box = qobject_cast<QComboBox*>(editor);
    if (!box) return QStyledItemDelegate::setModelData(editor, model, index);
    model->setData(index, box->currentText());
    if (index.row() == 0) {  // the type first: a unit under "None" is cleared
      const std::vector<std::string> units =
          Texpdfrmlog::TypeUnits(box->currentText().toStdString());
      // A new type brings its first unit, so the old unit cannot stay behind: changing "par1" to
      // "Z" replaces "lin" or "log" by "m".
      model->setData(model->index(1, index.column()), units.empty() ? QString() : Q(units[0]));
    }
  }
};

}  // namespace

const std::vector<std::string>& Texpdfrmlog::CurveTypes() {
  static const std::vector<std::string> types{"None", "par1", "par2", "par3", "Z"};
  return types;
}

std::vector<std::string> Texpdfrmlog::TypeUnits(const std::string& type) {
  if (type == "Z") return {"m", "km", "ft"};
  if (type == "par1" || type == "par2" || type == "par3") return {"lin", "log"};
  return {};
}

Texpdfrmlog::Texpdfrmlog(QWidget* parent) : QDialog(parent) {
  setObjectName("expdfrmlog");
  setWindowTitle("Export text data");
  resize(640, 480);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QToolBar(this);
  QAction* ok = bar->addAction("OK");
  ok->setToolTip("Import data");
  QAction* start = bar->addAction("Start");
  start->setToolTip("Set start line of data");
  QAction* end = bar->addAction("End");
  end->setToolTip("Set end line of data");
  layout->addWidget(bar);
  AdvStringGrid1 = new QTableWidget(2, 3, this);
  AdvStringGrid1->setToolTip("Select column headers  in first row");
  AdvStringGrid1->horizontalHeader()->hide();
  AdvStringGrid1->verticalHeader()->hide();
  // The grid does not take ownership of a delegate; being its parent is what deletes it.
  AdvStringGrid1->setItemDelegate(new TypeDelegate(AdvStringGrid1));
  AdvStringGrid1->setItem(0, 0, new QTableWidgetItem("N"));
  layout->addWidget(AdvStringGrid1);
  connect(ok, &QAction::triggered, this, &QDialog::accept);
  connect(start, &QAction::triggered, this, [this] { SetStartRow(); });
  connect(end, &QAction::triggered, this, [this] { SetEndRow(); });
  // A press in a data row switches the grid to selecting whole rows, a press in the headings
  // switches it back to single cells.
  connect(AdvStringGrid1, &QTableWidget::cellPressed, this, [this](int row, int) {
    AdvStringGrid1->setSelectionBehavior(row >= 2 ? QAbstractItemView::SelectRows
                                                  : QAbstractItemView::SelectItems);
  });
  connect(AdvStringGrid1, &QTableWidget::cellChanged, this, [this](int row, int column) {
    // A unit cell is typed only once its column has a type.
    if (row == 1 && column > 0 && Cell(*AdvStringGrid1, 0, column) == "None" &&
        !Cell(*AdvStringGrid1, 1, column).empty())
      AdvStringGrid1->item(1, column)->setText(QString());
  });
}

std::string Texpdfrmlog::LoadTextTable(const std::string& path) {
  const LogTable table = qv::LoadTextTable(path);
  // Filling the grid would otherwise run the cellChanged handler for each cell.
  QSignalBlocker block(AdvStringGrid1);
  AdvStringGrid1->clear();
  AdvStringGrid1->setRowCount(static_cast<int>(table.cells.size()));
  AdvStringGrid1->setColumnCount(table.columns);
  for (size_t r = 0; r < table.cells.size(); ++r)
    for (size_t c = 0; c < table.cells[r].size(); ++c)
      AdvStringGrid1->setItem(static_cast<int>(r), static_cast<int>(c),
                              new QTableWidgetItem(Q(table.cells[r][c])));
  StartRow = table.startRow;
  EndRow = table.endRow;
  Colour();
  // The grid is filled even when the file is refused, so the caller has to look at the returned
  // text.
  return table.refusal;
}

LogTable Texpdfrmlog::Table() const {
  LogTable t;
  t.columns = AdvStringGrid1->columnCount();
  // The result is a full rectangle, with empty texts for cells that have no item.
  t.cells.assign(static_cast<size_t>(AdvStringGrid1->rowCount()),
                 std::vector<std::string>(static_cast<size_t>(t.columns)));
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r)
    for (int c = 0; c < t.columns; ++c) t.At(r, c) = Cell(*AdvStringGrid1, r, c);
  // Without a start mark the current row is taken, or row 0 when there is no current row. EndRow
  // is passed on as it is, -1 included.
  t.startRow = StartRow < 0 ? std::max(0, AdvStringGrid1->currentRow()) : StartRow;
  t.endRow = EndRow;
  return t;
}

std::vector<BuiltCurve> Texpdfrmlog::BuildCurves(double lasNull) const {
  return qv::BuildCurves(Table(), lasNull);
}

void Texpdfrmlog::SetStartRow() {
  // The start must lie below the two headings, so row 2 is the first one accepted. On any other
  // row the earlier mark stays.
  if (AdvStringGrid1->currentRow() > 1) StartRow = AdvStringGrid1->currentRow();
  Colour();
}

void Texpdfrmlog::SetEndRow() {
  if (AdvStringGrid1->currentRow() > 0) EndRow = AdvStringGrid1->currentRow();
  Colour();
}

void Texpdfrmlog::Colour() {
  QSignalBlocker block(AdvStringGrid1);
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r)
    for (int c = 0; c < AdvStringGrid1->columnCount(); ++c) {
      QTableWidgetItem* item = AdvStringGrid1->item(r, c);
      // A background needs an item, so cells left empty by the file get one here.
      if (!item) AdvStringGrid1->setItem(r, c, item = new QTableWidgetItem());
      QColor colour = Qt::white;
      if (r <= 1) colour = Qt::yellow;
      // Later colours win: a row that is both start and end is red. An unset mark is -1 and
      // matches no row.
      if (r == StartRow) colour = Qt::green;
      if (r == EndRow) colour = Qt::red;
      item->setBackground(colour);
      // The first column is locked below the headings.
      if (c == 0 && r > 1) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
}

}  // namespace qv
