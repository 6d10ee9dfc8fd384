#include "mainwindow/ui/tdem_cone_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "mainwindow/ui/settings_window_layout.h"

namespace qv {

Tfrmtdemcn::Tfrmtdemcn(QWidget* parent) : QDialog(parent) {
  QFormLayout* layout = SettingsWindowLayout(*this, "Tfrmtdemcn", "TDEM cone");
  Edit1 = new QLineEdit("0");
  Edit2 = new QLineEdit("0");
  ComboBox1 = new QComboBox;
  ComboBox1->addItems({"Percents", "Meters"});
  ComboBox1->setCurrentIndex(0);
  AddSettingsRow(*layout, "      Width on top", Edit1);
  AddSettingsRow(*layout, "      Width on bottom", Edit2);
  AddSettingsRow(*layout, "      Units", ComboBox1);
  AddSettingsButtons(*this, *layout);
}

void Tfrmtdemcn::Show(const TdemCone& cone) {
  ComboBox1->setCurrentIndex(cone.inMeters ? 1 : 0);
  Edit1->setText(QString::fromStdString(ConeWidthText(cone.top, cone.inMeters)));
  Edit2->setText(QString::fromStdString(ConeWidthText(cone.bottom, cone.inMeters)));
}

bool Tfrmtdemcn::Take(TdemCone& cone) const {
  return TakeConeWidths(Edit1->text().toStdString(), Edit2->text().toStdString(),
                        ComboBox1->currentIndex() == 1, cone);
}

}  // namespace qv
