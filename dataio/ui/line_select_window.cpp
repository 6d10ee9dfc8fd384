/*
 * Builds a tool window around one drop-down list. Fill comes first; SelectedIndex then gives the
 * position in the filled vector, or -1 when that was empty.
 */
#include "dataio/ui/line_select_window.h"

#include <QComboBox>
#include <QVBoxLayout>

#include "dataio/ui/window_placement.h"

namespace qv {

Tlnsel::Tlnsel(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setObjectName("lnsel");
  setWindowTitle("Select line");
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setEditable(false);
  ComboBox1->setMinimumWidth(180);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ComboBox1);
  setLayout(layout);
}

void Tlnsel::Fill(const std::vector<std::string>& entries) {
  ComboBox1->clear();
  for (const std::string& entry : entries) ComboBox1->addItem(QString::fromStdString(entry));
  ComboBox1->setCurrentIndex(entries.empty() ? -1 : 0);
}

int Tlnsel::SelectedIndex() const {
  return ComboBox1->currentIndex();
}

void Tlnsel::PlaceAtCentreOf(const QWidget& owner) {
  // The qv:: is needed: the bare name would find this member, which takes one argument.
  qv::PlaceAtCentreOf(*this, owner);
}

}  // namespace qv
