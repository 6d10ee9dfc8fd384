/*
 * Wraps a Qt file dialog as a plain child widget so that a panel with a check box can sit below
 * it. Load fills the widgets from a SaveDialogState before the dialog is shown, and Store reads
 * them back after it is accepted. The filter is kept as a position counted from 1, and both the
 * user's choice and Load pass it on to decide whether the panel is shown.
 */
#include "mainwindow/ui/save_dialog.h"

#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

namespace {

QStringList FilterTexts() {
  QStringList texts;
  for (const SaveFilter& f : SaveDialogFilters()) {
    QString patterns =
        QString::fromUtf8(f.patterns.data(), static_cast<qsizetype>(f.patterns.size()));
    // Qt separates the patterns inside the brackets by blanks, so "*.a;*.b" becomes "*.a *.b".
    patterns.replace(';', ' ');
    texts << QString("%1 (%2)").arg(
        QString::fromUtf8(f.text.data(), static_cast<qsizetype>(f.text.size())), patterns);
  }
  return texts;
}

}  // namespace

TSaveDialog::TSaveDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("SaveDialog1");
  setWindowTitle("Save data file");
  Files = new QFileDialog(this);
  // Without this flag the inner dialog would open as a window of its own instead of taking its
  // place in the layout.
  Files->setWindowFlags(Qt::Widget);
  Files->setOption(QFileDialog::DontUseNativeDialog, true);
  Files->setAcceptMode(QFileDialog::AcceptSave);
  Files->setFileMode(QFileDialog::AnyFile);
  Files->setNameFilters(FilterTexts());

  chb1 = new QWidget(this);
  chb1->setObjectName("chb1");
  chb = new QCheckBox("zipped", chb1);
  chb->setObjectName("chb");
  auto* panel = new QHBoxLayout(chb1);
  panel->addWidget(chb);
  panel->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Files);
  layout->addWidget(chb1);
  connect(Files, &QFileDialog::accepted, this, &QDialog::accept);
  connect(Files, &QFileDialog::rejected, this, &QDialog::reject);
  connect(Files, &QFileDialog::filterSelected, this,
          [this](const QString&) { SaveDialog1TypeChange(FilterIndex()); });
}

int TSaveDialog::FilterIndex() const {
  // A filter that is not in the list gives -1 + 1 = 0, which Store raises to 1.
  return static_cast<int>(Files->nameFilters().indexOf(Files->selectedNameFilter())) + 1;
}

void TSaveDialog::SaveDialog1TypeChange(int filterIndex) {
  chb1->setVisible(filterIndex == savefilter::Project ||
                   filterIndex == savefilter::ModelWithCalculated);
}

void TSaveDialog::Load(const SaveDialogState& state) {
  if (!state.initialFolder.empty())
    Files->setDirectory(QString::fromStdString(state.initialFolder));
  const QStringList filters = Files->nameFilters();
  // An index outside the list falls back to the first filter.
  Files->selectNameFilter(filters.value(state.filterIndex - 1, filters.value(0)));
  if (!state.fileName.empty()) Files->selectFile(QString::fromStdString(state.fileName));
  chb->setChecked(state.zipped);
  // Selecting a filter from code is not a user's choice, so the panel is set here and not left to
  // filterSelected.
  SaveDialog1TypeChange(FilterIndex());
}

void TSaveDialog::Store(SaveDialogState& state) const {
  const QStringList chosen = Files->selectedFiles();
  if (!chosen.isEmpty()) state.fileName = chosen.front().toStdString();
  state.filterIndex = std::max(FilterIndex(), 1);
  state.initialFolder = Files->directory().absolutePath().toStdString();
  state.zipped = chb->isChecked();
}

}  // namespace qv
