/*
 * Edits the points of a survey line as table rows, outside any stored state: Fill copies points
 * in, the two tool buttons add or drop rows, and ReadBack copies the usable rows out. The table
 * itself is the only storage between those calls. Whatever changes the rows ends with Renumber,
 * which keeps column 0 in step with the row positions.
 */
#include "mainwindow/ui/line_geometry_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

#include "numeric/number_text.h"
#include "platform/ui/string_grid.h"

namespace qv {

namespace {

constexpr int kColumns = 4;
// Counted with the header row, as the grid counts them: six points at most, two at
// least.
constexpr int kMostRows = 7;
constexpr int kFewestRows = 3;

// QTableWidget leaves its header out of rowCount, so one is added to compare with the limits: six
// points give 7, where inserting stops, and two give 3, where deleting stops.
int GridRows(const QTableWidget& grid) {
  return grid.rowCount() + 1;
}

}  // namespace

Tgnfrm::Tgnfrm(QWidget* parent) : QDialog(parent) {
  setObjectName("Tgnfrm");
  setWindowTitle("Line geometry");
  setSizeGripEnabled(true);
  AdvStringGrid1 = new QTableWidget(0, kColumns, this);
  AdvStringGrid1->setObjectName("AdvStringGrid1");
  AdvStringGrid1->setHorizontalHeaderLabels({"#", "Dist", "X,m", "Y,m"});
  AdvStringGrid1->verticalHeader()->hide();
  // Column 0 is set apart from the three value columns because Renumber overwrites it.
  AdvStringGrid1->setItemDelegate(new platform::StringGridDelegate(
      AdvStringGrid1, [](int, int column) { return column != 0; }));
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText("+");
  SpeedButton1->setToolTip("Insert point");
  SpeedButton2 = new QToolButton(this);
  SpeedButton2->setObjectName("SpeedButton2");
  SpeedButton2->setText("-");
  SpeedButton2->setToolTip("Delete point");
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("OKButton");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(SpeedButton1, &QToolButton::clicked, this, &Tgnfrm::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &Tgnfrm::SpeedButton2Click);

  auto* tools = new QHBoxLayout;
  tools->addWidget(SpeedButton1);
  tools->addWidget(SpeedButton2);
  tools->addStretch();
  tools->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(AdvStringGrid1);
}

// Does not apply the limits of two and six: a longer list is shown whole, and only the buttons
// refuse to go further.
void Tgnfrm::Fill(const std::vector<LineGeometryPoint>& points) {
  AdvStringGrid1->clearContents();
  AdvStringGrid1->setRowCount(static_cast<int>(points.size()));
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r) {
    const LineGeometryPoint& p = points[r];
    platform::SetGridCellText(*AdvStringGrid1, r, 1,
                              QString::fromStdString(FormatValue(p.Distance, 1, true)));
    platform::SetGridCellText(*AdvStringGrid1, r, 2,
                              QString::fromStdString(FormatValue(p.X, 1, true)));
    platform::SetGridCellText(*AdvStringGrid1, r, 3,
                              QString::fromStdString(FormatValue(p.Y, 1, true)));
  }
  Renumber();
}

// Cells are parsed anew, so edited and filled rows are treated alike. Rows are neither sorted nor
// merged, and because incomplete ones are dropped the result can hold fewer than two points, even
// none.
std::vector<LineGeometryPoint> Tgnfrm::ReadBack() const {
  std::vector<LineGeometryPoint> points;
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r) {
    double v[3];
    bool numbers = true;
    for (int c = 0; c < 3; ++c) {
      v[c] = StrToValue(platform::GridCellText(*AdvStringGrid1, r, c + 1).toStdString());
      // One cell that gives NoValue rules out the whole row, so no point is returned with a
      // made-up coordinate.
      numbers = numbers && v[c] != NoValue;
    }
    if (numbers) points.push_back({v[0], v[1], v[2]});
  }
  return points;
}

void Tgnfrm::SpeedButton1Click() {
  QTableWidget& grid = *AdvStringGrid1;
  if (GridRows(grid) >= kMostRows) return;
  const int current = grid.currentRow() >= 0 ? grid.currentRow() : grid.rowCount() - 1;
  grid.setRowCount(grid.rowCount() + 1);
  // Runs from the bottom up so that each row is copied before it is overwritten. With four rows
  // and row 1 current, row 3 goes to 4, 2 to 3 and 1 to 2, which leaves rows 1 and 2 equal. In an
  // empty table current is -1 and the r > 0 test stops a copy from row -1, so the new row stays
  // blank.
  for (int r = grid.rowCount() - 1; r > current && r > 0; --r)
    for (int c = 1; c < kColumns; ++c)
      platform::SetGridCellText(grid, r, c, platform::GridCellText(grid, r - 1, c));
  Renumber();
}

void Tgnfrm::SpeedButton2Click() {
  QTableWidget& grid = *AdvStringGrid1;
  if (GridRows(grid) <= kFewestRows) return;
  const int current = grid.currentRow() >= 0 ? grid.currentRow() : grid.rowCount() - 1;
  grid.removeRow(current);
  Renumber();
}

void Tgnfrm::Renumber() {
  for (int r = 0; r < AdvStringGrid1->rowCount(); ++r)
    platform::SetGridCellText(*AdvStringGrid1, r, 0, QString::number(r + 1));
}

}  // namespace qv
