/*
 * Shows the remote electrodes in a four-column grid and writes the grid's text back into the
 * caller's table. Run does this in a fixed order: it fills the grid, blocks in the modal loop,
 * then copies the cells back.
 */
#include "dataprep/ui/remote_electrodes_dialog.h"

#include <QHeaderView>
#include <QVBoxLayout>

#include "platform/ui/string_grid.h"

namespace qv {

namespace {
constexpr int kColumns = 4;
constexpr int kRoleColumn = 3;
}  // namespace

Trmtfrm::Trmtfrm(QWidget* parent) : QDialog(parent) {
  setObjectName("Trmtfrm");
  setWindowTitle("Remote electrodes");
  AdvStringGrid1 = new QTableWidget(0, kColumns, this);
  AdvStringGrid1->setObjectName("AdvStringGrid1");
  AdvStringGrid1->setHorizontalHeaderLabels({"#", "X", "Y", "type"});
  AdvStringGrid1->verticalHeader()->hide();
  // The number is the grid's fixed column; the role letter is not the user's to change.
  AdvStringGrid1->setItemDelegate(new platform::StringGridDelegate(
      AdvStringGrid1, [](int, int column) { return column != 0 && column != kRoleColumn; }));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AdvStringGrid1);
}

void Trmtfrm::Load(const RemoteElectrodeTable& table) {
  AdvStringGrid1->clearContents();
  AdvStringGrid1->setRowCount(static_cast<int>(table.Rows.size()));
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r)
    for (int c = 0; c < kColumns; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(table.Rows[r][c]));
      // The flags repeat the delegate's rule on the item itself, so columns 0 and 3 are closed to
      // editing in both places.
      if (c == 0 || c == kRoleColumn) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      AdvStringGrid1->setItem(r, c, item);
    }
}

void Trmtfrm::Store(RemoteElectrodeTable& table) const {
  // The grid decides the row count, so the table is sized first and the indexing below stays in
  // range.
  table.Rows.resize(AdvStringGrid1->rowCount());
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r)
    for (int c = 0; c < kColumns; ++c)
      table.Rows[r][c] = platform::GridCellText(*AdvStringGrid1, r, c).toStdString();
}

void Trmtfrm::Run(RemoteElectrodeTable& table) {
  Load(table);
  // The result is ignored on purpose: edits are stored however the window is closed.
  exec();
  Store(table);
}

}  // namespace qv
