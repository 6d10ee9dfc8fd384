/*
 * Builds the SEG-Y export dialog and carries its settings to the writer. A click on the button
 * asks for a file name, then the model is requested and the controls are read at that moment, so
 * changes made while the dialog was open count. Only a successful write closes the dialog.
 */
#include "presentation/ui/segy_form.h"

#include <QFileDialog>
#include <QFormLayout>

#include "dataio/text_filters.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

std::string AskSegyFileName(QWidget* parent) {
  return QFileDialog::getSaveFileName(parent, QString(), QString(), "SEGY files (*.sgy)")
      .toStdString();
}

}  // namespace

// One pointer shared by every instance of the dialog, so replacing it affects all of them.
std::string (*Tsgyfrm::AskFileName)(QWidget*) = &AskSegyFileName;

Tsgyfrm::Tsgyfrm(QWidget* parent) : QDialog(parent) {
  setObjectName("sgyfrm");
  setWindowTitle("SegY export");
  Edit1 = new QLineEdit("0.1", this);
  Edit1->setObjectName("Edit1");
  CheckBox1 = new QCheckBox("Logarithms", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox2 = new QCheckBox("XY coordinates", this);
  CheckBox2->setObjectName("CheckBox2");
  Button1 = new QPushButton("Ok", this);
  Button1->setObjectName("Button1");
  auto* layout = new QFormLayout(this);
  layout->addRow("Depth step, meters", Edit1);
  layout->addRow(CheckBox1);
  layout->addRow(CheckBox2);
  layout->addRow(Button1);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

SegyOptions Tsgyfrm::Options() const {
  SegyOptions o;
  o.Step = StrToValue(Edit1->text().toStdString());
  o.Logarithms = CheckBox1->isChecked();
  o.XYCoordinates = CheckBox2->isChecked();
  return o;
}

bool Tsgyfrm::WriteSegyFile(const std::string& fileName) {
  // Calling an empty std::function would throw, so an unset Model ends here.
  if (!Model) return false;
  // The qualifier is needed because the member of the same name hides the free function.
  return qv::WriteSegyFile(fileName, Model(), Options());
}

void Tsgyfrm::Button1Click() {
  const std::string chosen = AskFileName ? AskFileName(this) : std::string();
  if (chosen.empty()) return;
  if (WriteSegyFile(ChangeExtension(chosen, ".sgy"))) accept();
}

}  // namespace qv
