/*
 * Loads one cell of a model section into a small form and writes the form back to that cell or to
 * the section's selected cells. A caller points Section, Column and Row at a cell and runs
 * LoadCell before showing the dialog; the Apply button runs ApplyCell and then closes it. Values
 * are multiplied by the section's DisplayFactor on the way in and divided by it on the way out.
 * Both directions return without effect when the cell lies outside the section's Fixed or Bounds
 * grid.
 */
#include "sections/ui/cell_setup.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "numeric/number_text.h"
#include "sections/model_section_data.h"

namespace qv {
namespace {

// Columns may differ in length, so the row is tested against its own column, and only after the
// column index itself has passed.
template <class Grid>
bool InGrid(const Grid& grid, int column, int row) {
  return column >= 0 && column < grid.Length() && row >= 0 && row < grid[column].Length();
}

// A QPointer turns null when the dialog is destroyed elsewhere, so the next CellSetupDialog call
// makes a new one.
QPointer<TCellSetup> theDialog;

void DeleteDialog() {
  delete theDialog.data();
}

}  // namespace

TCellSetup& CellSetupDialog() {
  if (!theDialog) {
    theDialog = new TCellSetup;
    // The routine runs while the application object is being destroyed, because a widget must not
    // outlive it. If the dialog was already gone, the pointer is null and the delete does nothing.
    qAddPostRoutine(DeleteDialog);
  }
  return *theDialog;
}

TCellSetup::TCellSetup(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Cell setup"));
  auto* group = new QGroupBox(QStringLiteral("Selected cell parameters"), this);
  auto* grid = new QGridLayout(group);
  const QString toAll = QStringLiteral("Apply to all cells in selection");
  ValueEdit = new QLineEdit(group);
  ValueEdit->setToolTip(QStringLiteral("Sets cells value"));
  FixedBox = new QCheckBox(QStringLiteral(" Fixed"), group);
  FixedBox->setToolTip(QStringLiteral("Lock cell parameter for inversion. "));
  MinEdit = new QLineEdit(group);
  MinEdit->setToolTip(QStringLiteral("Sets minimum of range for inversion"));
  MaxEdit = new QLineEdit(group);
  MaxEdit->setToolTip(QStringLiteral("Sets maximum of range for inversion"));
  ValueToAll = new QCheckBox(toAll, group);
  FixedToAll = new QCheckBox(toAll, group);
  MinToAll = new QCheckBox(toAll, group);
  MaxToAll = new QCheckBox(toAll, group);
  grid->addWidget(new QLabel(QStringLiteral(" Value"), group), 0, 0);
  grid->addWidget(ValueEdit, 0, 1);
  grid->addWidget(ValueToAll, 0, 2);
  grid->addWidget(FixedBox, 1, 0, 1, 2);
  grid->addWidget(FixedToAll, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral(" Min value"), group), 2, 0);
  grid->addWidget(MinEdit, 2, 1);
  grid->addWidget(MinToAll, 2, 2);
  grid->addWidget(new QLabel(QStringLiteral(" Max value"), group), 3, 0);
  grid->addWidget(MaxEdit, 3, 1);
  grid->addWidget(MaxToAll, 3, 2);

  ApplyButton = new QPushButton(QStringLiteral("Apply"), this);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ApplyButton);
  buttons->addWidget(CancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(buttons);

  // The signal fires only when the state changes, so LoadCell also sets the enabled state of both
  // range fields itself.
  connect(FixedBox, &QCheckBox::toggled, this, [this](bool on) {
    MinEdit->setEnabled(on);
    MaxEdit->setEnabled(on);
  });
  connect(ApplyButton, &QPushButton::clicked, this, [this] {
    ApplyCell();
    accept();
  });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// ApplyCell compares the typed text with this result to detect an edit, so loading and comparing
// must share the same formatting.
std::string TCellSetup::ShownValue(int column, int row) const {
  return FormatValue(Section->CellValue(column, row) * Section->DisplayFactor, 1, true);
}

void TCellSetup::LoadCell() {
  if (!Section || !InGrid(Section->Fixed, Column, Row) || !InGrid(Section->Bounds, Column, Row))
    return;
  const ModelSectionData& s = *Section;
  ValueEdit->setText(QString::fromStdString(ShownValue(Column, Row)));
  FixedBox->setChecked(s.Fixed[Column][Row]);
  MinEdit->setEnabled(FixedBox->isChecked());
  MaxEdit->setEnabled(FixedBox->isChecked());
  // Bounds keeps a range in one complex number, re as the minimum and im as the maximum. Zero in
  // both means that no range is set, shown as "*".
  const complex range = s.Bounds[Column][Row];
  if (range.re != 0.0 || range.im != 0.0) {
    MinEdit->setText(QString::fromStdString(FormatValue(range.re * s.DisplayFactor, 1, true)));
    MaxEdit->setText(QString::fromStdString(FormatValue(range.im * s.DisplayFactor, 1, true)));
  } else {
    MinEdit->setText(QStringLiteral("*"));
    MaxEdit->setText(QStringLiteral("*"));
  }
  // Outside the selection the four boxes are cleared and disabled, which sends ApplyCell down its
  // single-cell path.
  const bool selected = InGrid(s.Selected, Column, Row) && s.Selected[Column][Row];
  for (QCheckBox* box : {ValueToAll, FixedToAll, MinToAll, MaxToAll}) {
    box->setChecked(selected);
    box->setEnabled(selected);
  }
}

void TCellSetup::ApplyCell() {
  if (!Section || !InGrid(Section->Fixed, Column, Row) || !InGrid(Section->Bounds, Column, Row))
    return;
  ModelSectionData& s = *Section;
  // A zero factor would make the division in parse meaningless, so it counts as 1.
  const double factor = s.DisplayFactor != 0.0 ? s.DisplayFactor : 1.0;
  const std::string valueText = ValueEdit->text().toStdString();
  const auto parse = [factor](const QString& text) {
    const double v = StrToValue(text.toStdString());
    // NoValue is passed on undivided; scaled, it would no longer compare equal to the marker in
    // the tests below.
    return v == NoValue ? NoValue : v / factor;
  };
  const double value = parse(ValueEdit->text());
  double minimum = parse(MinEdit->text()), maximum = parse(MaxEdit->text());
  // One unreadable limit clears both, giving the 0, 0 pair that LoadCell shows as "*".
  if (minimum == NoValue || maximum == NoValue) minimum = maximum = 0.0;
  // A reversed range such as 5 to 2 leaves the stored bounds alone, while the lock and the value
  // are still written.
  const bool validRange = minimum <= maximum;
  const bool fixed = FixedBox->isChecked();
  // A value left as shown is not written, so a locked cell's range does not widen.
  const auto writeValue = [&](int c, int r) {
    // The comparison uses each cell's own text, so in a selection only the cells that show
    // something else are written.
    if (value != NoValue && valueText != ShownValue(c, r)) s.SetCellValue(c, r, value);
  };

  if (!ValueToAll->isChecked() && !FixedToAll->isChecked() && !MinToAll->isChecked() &&
      !MaxToAll->isChecked()) {
    s.Fixed[Column][Row] = fixed;
    if (validRange) s.Bounds[Column][Row] = complex{minimum, maximum};
    writeValue(Column, Row);
    return;
  }
  for (int c = 0; c < s.Selected.Length(); ++c)
    for (int r = 0; r < s.Selected[c].Length(); ++r) {
      // The selection may cover cells that the other two grids lack; these are skipped.
      if (!s.Selected[c][r] || !InGrid(s.Fixed, c, r) || !InGrid(s.Bounds, c, r)) continue;
      if (FixedToAll->isChecked()) s.Fixed[c][r] = fixed;
      if (validRange && MinToAll->isChecked()) s.Bounds[c][r].re = minimum;
      if (validRange && MaxToAll->isChecked()) s.Bounds[c][r].im = maximum;
      if (ValueToAll->isChecked()) writeValue(c, r);
    }
}

}  // namespace qv
