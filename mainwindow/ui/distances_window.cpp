/*
 * Builds three labelled edit rows that start at 0 and turns their texts into numbers when asked.
 */
#include "mainwindow/ui/distances_window.h"

#include <QFormLayout>
#include <QLineEdit>

#include "mainwindow/import_questions.h"
#include "mainwindow/ui/settings_window_layout.h"

namespace qv {

Tdstncfrm::Tdstncfrm(QWidget* parent) : QDialog(parent) {
  QFormLayout* layout = SettingsWindowLayout(*this, "Tdstncfrm", "Distances from (A+B)/2");
  Edit1 = new QLineEdit("0");
  Edit2 = new QLineEdit("0");
  Edit3 = new QLineEdit("0");
  AddSettingsRow(*layout, " To GPS channel", Edit1);
  AddSettingsRow(*layout, " To echo channel", Edit2);
  AddSettingsRow(*layout, " To resistivity meter channel", Edit3);
  AddSettingsButtons(*this, *layout);
}

// The texts are parsed at each call, so the values follow later edits; callers rely on the array
// keeping the order of the rows.
std::array<double, 3> Tdstncfrm::Distances() const {
  return {DistanceFromText(Edit1->text().toStdString()),
          DistanceFromText(Edit2->text().toStdString()),
          DistanceFromText(Edit3->text().toStdString())};
}

}  // namespace qv
