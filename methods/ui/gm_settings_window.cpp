/*
 * Connects two dialogs with the survey store: one edits the observation settings, the other
 * queries the geomagnetic field. The settings travel as an ObservationSettingsForm: LoadSettings
 * fills the widgets from the store, Form collects them again, and ApplySettings hands them back
 * when "Apply" is clicked. The query does not wait for "Apply": it is given the store itself, and
 * SpeedButton1Click then copies declination, inclination and field from there into the edits. The
 * caller must set Store first; without it nothing is loaded, queried or applied.
 */
#include "methods/ui/gm_settings_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "methods/gravimag.h"
#include "numeric/number_text.h"
#include "numeric/utm.h"
#include "platform/http_client.h"
#include "platform/messages.h"

namespace qv {

namespace {

constexpr const char* kTypeHint =
    "Type of measurement. It can be toal field, fields components \nor gradients.";
constexpr const char* kBaseHint = "Distance between sensors(in gradient measurements).";

QLineEdit* AddEdit(QFormLayout& form, const char* label, const char* hint) {
  auto* edit = new QLineEdit;
  edit->setToolTip(hint);
  form.addRow(label, edit);
  return edit;
}

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

std::string Text(const QLineEdit* edit) {
  return edit->text().toStdString();
}

}  // namespace

// ---- Mag data

Tmagfrm::Tmagfrm(QWidget* parent) : QDialog(parent) {
  setObjectName("magfrm");
  setWindowTitle("Mag data");
  auto* form = new QFormLayout(this);
  Edit1 = new QLineEdit("0");
  Edit2 = new QLineEdit("0");
  SpinEdit1 = new QSpinBox;
  // QSpinBox clamps to this range, including the current year that SpeedButton1Click puts in.
  SpinEdit1->setRange(1950, 2030);
  SpinEdit1->setValue(2019);
  BitBtn1 = new QPushButton("Get");
  form->addRow("Lattitude", Edit1);
  form->addRow("Longitude", Edit2);
  form->addRow("Year", SpinEdit1);
  form->addRow(BitBtn1);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  ShowMessage = [](const std::string& text) { platform::ShowMessage(text); };
}

// Without a store nothing is asked and the text returned is empty. A client set by the caller
// takes precedence over the program's own, which lets a query run without the network.
std::string Tmagfrm::QueryField() {
  std::string problem;
  if (!Store) return problem;
  const GeomagService service = Service ? Service() : GeomagService{};
  platform::HttpClient& client = Client ? *Client : platform::CurrentHttpClient();
  problem = QueryGeomagField(client, service, Text(Edit1), Text(Edit2), SpinEdit1->value(), *Store);
  if (!problem.empty() && ShowMessage) ShowMessage(problem);
  return problem;
}

// Closes the window whether or not the query succeeded. The returned text can be dropped because
// QueryField has already shown it.
void Tmagfrm::BitBtn1Click() {
  QueryField();
  accept();
}

// ---- Observation settings

TFMsetup::TFMsetup(QWidget* parent) : QDialog(parent) {
  setObjectName("FMsetup");
  setWindowTitle("Observation settings");
  auto* layout = new QVBoxLayout(this);

  GroupBox1 = new QGroupBox("Magnetic survey");
  auto* mag = new QFormLayout(GroupBox1);
  CheckBox1 = new QCheckBox;
  CheckBox1->setEnabled(false);
  mag->addRow(CheckBox1);
  Edit1 = AddEdit(*mag, " Declination, deg", "Declination,degrees,clockwise from north.");
  Edit2 = AddEdit(*mag, " Inclination, deg", "Inclination,degrees,downward from horizontal.");
  Edit3 = AddEdit(*mag, "  Azimuth X, deg", "Azimuth X(profile),degrees,clockwise from north.");
  Edit4 = AddEdit(*mag, " Incident field, nT", "Ambient magnetic field intensity, nT.");
  CheckBox3 = new QCheckBox;
  CheckBox3->setToolTip("Adds incident field value to calculated data");
  mag->addRow(CheckBox3);
  Edit5 = AddEdit(*mag, " Magnetometer elev, m", "Height of measurement (above surface).");
  ComboBox1 = new QComboBox;
  ComboBox1->addItems({"T", "GrZ"});
  ComboBox1->setToolTip(kTypeHint);
  mag->addRow("  Data type", ComboBox1);
  Edit6 = AddEdit(*mag, "  Gradient base,m", kBaseHint);
  SpeedButton1 = new QToolButton;
  SpeedButton1->setText("...");
  SpeedButton1->setToolTip("Download magnetic settings from website");
  mag->addRow(SpeedButton1);
  layout->addWidget(GroupBox1);

  GroupBox2 = new QGroupBox("Gravity survey");
  auto* grav = new QFormLayout(GroupBox2);
  CheckBox2 = new QCheckBox;
  CheckBox2->setEnabled(false);
  grav->addRow(CheckBox2);
  Edit7 = AddEdit(*grav, "  Gravimeter elev, m", "Height of measurement above surface).");
  ComboBox2 = new QComboBox;
  ComboBox2->addItems({"Gz", "Grz"});
  ComboBox2->setToolTip(kTypeHint);
  grav->addRow("  Data type", ComboBox2);
  Edit8 = AddEdit(*grav, "  Gradient base,m", kBaseHint);
  layout->addWidget(GroupBox2);

  Button1 = new QPushButton("Apply");
  layout->addWidget(Button1);
  connect(Button1, &QPushButton::clicked, this, [this] {
    ApplySettings();
    accept();
  });
  // The signal activated is sent for a choice by the user, not for setCurrentIndex. With
  // currentIndexChanged, LoadSettings would clear the "add field" box it has just restored
  // whenever it selects the gradient type.
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  ShowModal = [](QDialog& dialog) { return dialog.exec(); };
}

void TFMsetup::LoadSettings() {
  if (!Store) return;
  const ObservationSettingsForm f = LoadObservationSettings(*Store);
  CheckBox1->setChecked(f.magneticSurvey);
  CheckBox2->setChecked(f.gravitySurvey);
  GroupBox1->setEnabled(f.magneticSurvey);
  GroupBox2->setEnabled(f.gravitySurvey);
  CheckBox3->setChecked(f.addField);
  Edit7->setText(Text(f.gravHeight));
  Edit5->setText(Text(f.magHeight));
  ComboBox2->setCurrentIndex(f.gravType);
  ComboBox1->setCurrentIndex(f.magType);
  ComboBox2->setEnabled(f.gravTypeEnabled);
  ComboBox1->setEnabled(f.magTypeEnabled);
  Edit4->setText(Text(f.field));
  Edit2->setText(Text(f.inclination));
  Edit1->setText(Text(f.declination));
  Edit3->setText(Text(f.azimuth));
  Edit6->setText(Text(f.magBase));
  Edit8->setText(Text(f.gravBase));
}

ObservationSettingsForm TFMsetup::Form() const {
  ObservationSettingsForm f;
  f.gravitySurvey = CheckBox2->isChecked();
  f.magneticSurvey = CheckBox1->isChecked();
  f.gravHeight = Text(Edit7);
  f.magHeight = Text(Edit5);
  f.gravType = ComboBox2->currentIndex();
  f.magType = ComboBox1->currentIndex();
  // isEnabled is also false while the surrounding group box is disabled. Without a gravity survey
  // this is therefore false, whatever LoadSettings set on the combo box itself; the same holds for
  // the magnetic type.
  f.gravTypeEnabled = ComboBox2->isEnabled();
  f.magTypeEnabled = ComboBox1->isEnabled();
  f.field = Text(Edit4);
  f.inclination = Text(Edit2);
  f.declination = Text(Edit1);
  f.azimuth = Text(Edit3);
  f.addField = CheckBox3->isChecked();
  f.magBase = Text(Edit6);
  f.gravBase = Text(Edit8);
  return f;
}

void TFMsetup::ApplySettings() {
  if (Store) ApplyObservationSettings(*Store, Form());
}

void TFMsetup::ComboBox1Change() {
  // A uniform ambient field cancels in the difference between two sensors, so it has no place in a
  // gradient. The box is only cleared, not locked, and going back to another type does not tick it
  // again.
  if (ComboBox1->currentIndex() == kMagGradientType) CheckBox3->setChecked(false);
}

void TFMsetup::SpeedButton1Click() {
  if (!MagWindow) return;
  // Both windows must share one store, since the result of the query is read from it below.
  MagWindow->Store = Store;
  MagWindow->SpinEdit1->setValue(QDate::currentDate().year());
  double latitude = 0.0, longitude = 0.0;
  if (GeoCoords.Length() >= 2) {
    const complex a = GeoCoords[0], b = GeoCoords.back();
    // The place is the midpoint between the first and last coordinates; points between them do not
    // count. Ends (500000, 4000000) and (500200, 4000400) give (500100, 4000200). With fewer than
    // two coordinates latitude and longitude stay 0.
    const GeoPosition g = UTMToLatLon(UtmZone, (a.re + b.re) / 2, (a.im + b.im) / 2);
    latitude = g.latitude;
    longitude = g.longitude;
  }
  MagWindow->Edit1->setText(Text(FormatValue(latitude, 5, true)));
  MagWindow->Edit2->setText(Text(FormatValue(longitude, 5, true)));
  if (ShowModal) ShowModal(*MagWindow);
  // The dialog's result is not looked at. After a cancel the three edits are also refilled with
  // the store's present values, replacing text typed but not yet applied. A settings array too
  // short to hold the field leaves them alone.
  if (!Store || Store->GMFieldSettings.Length() <= gmsetting::Field) return;
  const arofdoubleM& s = Store->GMFieldSettings;
  Edit1->setText(Text(FormatValue(s[gmsetting::Declination], 1, true)));
  Edit2->setText(Text(FormatValue(s[gmsetting::Inclination], 1, true)));
  Edit4->setText(Text(FormatValue(s[gmsetting::Field], 1, true)));
}

void ShowObservationSettings(TFMsetup& window) {
  // Loading on each showing discards edits left over from a time the window was closed without
  // "Apply".
  window.LoadSettings();
  if (window.ShowModal) window.ShowModal(window);
}

}  // namespace qv
