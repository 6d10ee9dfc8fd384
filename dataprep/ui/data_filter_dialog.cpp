/*
 * Shows fourteen filter limits as text fields and hands the texts back unparsed. Run ties the
 * steps together: Load, the modal dialog, then Store, with a cancel leaving the caller's edits
 * untouched.
 */
#include "dataprep/ui/data_filter_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr const char* kLabels[14] = {
    "Min X",       "Max X",       "Min Y",       "Max Y", "Min spc", "Max spc",     "Min app.res",
    "Max app.res", "Min app.pol", "Max app.pol", "Min Z", "Max Z",   "Min current", "Max error"};

}  // namespace

Tfiltf::Tfiltf(QWidget* parent) : QDialog(parent) {
  setObjectName("Tfiltf");
  setWindowTitle("Data filter");
  auto* grid = new QGridLayout;
  for (int i = 0; i < 14; ++i) {
    Edits[i] = new QLineEdit(this);
    Edits[i]->setObjectName(QString("Edit%1").arg(i + 1));
    // Lower limits on the left, upper ones on the right; the last two stand alone.
    const int row = i < 12 ? i / 2 : i - 6, column = i < 12 ? (i % 2) * 2 : 0;
    grid->addWidget(new QLabel(kLabels[i], this), row, column);
    grid->addWidget(Edits[i], row, column + 1);
  }
  Button1 = new QPushButton("Apply", this);
  Button1->setObjectName("Button1");
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(Button1, 0, Qt::AlignRight);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void Tfiltf::Load(const FilterEdits& edits) {
  for (int i = 0; i < 14; ++i) {
    Edits[i]->setText(QString::fromStdString(edits[i].Text));
    Edits[i]->setEnabled(edits[i].Enabled);
  }
}

void Tfiltf::Store(FilterEdits& edits) const {
  // Only the texts are taken back; Enabled belongs to the caller and is merely shown.
  for (int i = 0; i < 14; ++i) edits[i].Text = Edits[i]->text().toStdString();
}

bool Tfiltf::Run(FilterEdits& edits) {
  Load(edits);
  if (exec() != QDialog::Accepted) return false;
  Store(edits);
  return true;
}

}  // namespace qv
