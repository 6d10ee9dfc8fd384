#include "dataprep/ui/topography_editor.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr int kColumns = 5;
constexpr int kFirstGeoColumn = 3;

QString CellText(const QTableWidget& grid, int row, int column) {
  const QTableWidgetItem* item = grid.item(row, column);
  return item ? item->text() : QString();
}

}  // namespace

Ttmedfrm::Ttmedfrm(QWidget* parent) : QDialog(parent) {
  setObjectName("Ttmedfrm");
  setWindowTitle("Topography editor");
  AdvStringGrid1 = new QTableWidget(0, kColumns, this);
  AdvStringGrid1->setObjectName("AdvStringGrid1");
  AdvStringGrid1->setHorizontalHeaderLabels({"N", "Position", "Elevation", "X", "Y"});
  AdvStringGrid1->verticalHeader()->hide();
  CheckBox1 = new QCheckBox("Fixed X", this);
  CheckBox1->setObjectName("CheckBox1");
  abcToolbarButton1 = new QToolButton(this);
  abcToolbarButton1->setObjectName("abcToolbarButton1");
  abcToolbarButton1->setText("XY");
  abcToolbarButton1->setToolTip("Shows geographic XY columns");
  abcToolbarButton1->setCheckable(true);
  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");

  auto* tools = new QHBoxLayout;
  tools->addWidget(CheckBox1);
  tools->addWidget(abcToolbarButton1);
  tools->addStretch();
  tools->addWidget(OKButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(AdvStringGrid1);
  layout->addLayout(tools);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(abcToolbarButton1, &QToolButton::toggled, this, [this](bool on) { ShowGeoColumns(on); });
  ShowGeoColumns(false);
}

void Ttmedfrm::ShowGeoColumns(bool shown) {
  for (int c = kFirstGeoColumn; c < kColumns; ++c) AdvStringGrid1->setColumnHidden(c, !shown);
}

void Ttmedfrm::Load(const TopographyTable& table, const TopographyTools& tools) {
  AdvStringGrid1->clearContents();
  AdvStringGrid1->setRowCount(static_cast<int>(table.Rows.size()));
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r)
    for (int c = 0; c < kColumns; ++c) {
      auto* item = new QTableWidgetItem(QString::fromStdString(table.Rows[r][c]));
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      if (c == 0) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      AdvStringGrid1->setItem(r, c, item);
    }
  CheckBox1->setChecked(tools.FixedX);
  abcToolbarButton1->setChecked(tools.GeoColumnsShown);
  ShowGeoColumns(tools.GeoColumnsShown);
}

void Ttmedfrm::Store(TopographyTable& table, TopographyTools& tools) const {
  table.Rows.resize(AdvStringGrid1->rowCount());
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r)
    for (int c = 0; c < kColumns; ++c)
      table.Rows[r][c] = CellText(*AdvStringGrid1, r, c).toStdString();
  tools.FixedX = CheckBox1->isChecked();
  tools.GeoColumnsShown = abcToolbarButton1->isChecked();
}

bool Ttmedfrm::Run(TopographyTable& table, TopographyTools& tools) {
  Load(table, tools);
  const bool ok = exec() == QDialog::Accepted;
  Store(table, tools);
  return ok;
}

}  // namespace qv
