/*
 * Builds the dialog for the slice export in code and keeps its depth table in step with the slice
 * count. A change of the count refills both SliceDepths and the table with defaults, and the build
 * button reads the table back into SliceDepths before closing. DMin and DMax bound both steps, so
 * they have to be set before the depths mean anything.
 */
#include "viewer3d/ui/slice_surfer_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "numeric/number_text.h"
#include "viewer3d/slice_surfer.h"

namespace qv {

namespace {

// The item has no owner until setItem hands it to the table.
QTableWidgetItem* CentredItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment(Qt::AlignCenter);
  return item;
}

}  // namespace

Tsrffrm::Tsrffrm(QWidget* parent) : QDialog(parent) {
  setObjectName("Tsrffrm");
  auto* grid = new QGridLayout(this);
  auto spin = [this, grid](int row, const char* label, const char* hint, int lo, int hi,
                           int value) {
    auto* box = new QSpinBox(this);
    box->setRange(lo, hi);
    box->setValue(value);
    box->setToolTip(hint);
    grid->addWidget(new QLabel(label, this), row, 0);
    grid->addWidget(box, row, 1);
    return box;
  };
  SpinEdit1 = spin(0, "X grid number", "Grid dimension in X direction", 10, 10000, 100);
  SpinEdit2 = spin(1, "Y grid number", "Grid dimension in Y direction", 10, 10000, 100);
  SpinEdit3 = spin(2, "XY slice number", "Number of slices to plot", 1, 6, 3);
  AdvStringGrid1 = new QTableWidget(4, 2, this);
  AdvStringGrid1->setToolTip("Depth of sleces can be edited here");
  AdvStringGrid1->setHorizontalHeaderLabels({"# slice", "Depth"});
  AdvStringGrid1->verticalHeader()->setVisible(false);
  grid->addWidget(AdvStringGrid1, 3, 0, 1, 2);
  CheckBox1 = new QCheckBox("3D", this);
  CheckBox1->setChecked(true);
  CheckBox1->setToolTip(
      "Check on for 3D fence from slices\nCheck off for separate slices on one sheet  ");
  grid->addWidget(CheckBox1, 4, 0);
  Button1 = new QPushButton("Build", this);
  Button1->setToolTip("Plot in surfer directly");
  grid->addWidget(Button1, 4, 1);
  connect(SpinEdit3, &QSpinBox::valueChanged, this, [this](int n) { SetSliceCount(n); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  // The signal was connected after the box got its value, so the first fill is made by hand. DMin
  // and DMax are still 0 here; once a caller sets them, SetSliceCount has to run again.
  SetSliceCount(SpinEdit3->value());
}

void Tsrffrm::SetSliceCount(int n) {
  // Depths typed earlier are lost here, since the whole list starts again from the defaults.
  SliceDepths = DefaultSliceDepths(DMin, DMax, n);
  AdvStringGrid1->setRowCount(n);
  for (int i = 0; i < n; ++i) {
    AdvStringGrid1->setItem(i, 0, CentredItem(QString::number(i)));
    AdvStringGrid1->setItem(
        i, 1, CentredItem(QString::fromStdString(FormatValue(SliceDepths[i], 0, true))));
  }
}

void Tsrffrm::Button1Click() {
  std::vector<std::string> cells;
  for (int i = 0; i < AdvStringGrid1->rowCount(); ++i) {
    // A cell without an item counts as an empty string.
    const QTableWidgetItem* item = AdvStringGrid1->item(i, 1);
    cells.push_back(item ? item->text().toStdString() : std::string());
  }
  SliceDepths = ParseSliceDepths(cells, DMin, DMax);
  accept();
}

}  // namespace qv
