#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "methods/gm_settings.h"
#include "numeric/arrays.h"
#include "state/other_methods.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// "Observation settings" (TFMsetup) and "Mag data" (Tmagfrm): the gravity and magnetic
// observation settings of the store, and the query of the geomagnetic field for a place
// and year.
namespace qv {

namespace platform {
class HttpClient;
}

class Tmagfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tmagfrm(QWidget* parent = nullptr);

  QLineEdit* Edit1 = nullptr;      // "Lattitude"
  QLineEdit* Edit2 = nullptr;      // "Longitude"
  QSpinBox* SpinEdit1 = nullptr;   // "Year"
  QPushButton* BitBtn1 = nullptr;  // "Get"

  // The store the field goes into, the calculator and the client it is asked through.
  survey* Store = nullptr;
  std::function<GeomagService()> Service;
  platform::HttpClient* Client = nullptr;  // nullptr: the program's client
  // Where a failed query is told (a message box unless a test answers).
  std::function<void(const std::string&)> ShowMessage;

  void BitBtn1Click();
  // The query; empty on success, otherwise what was told.
  std::string QueryField();
};

class TFMsetup : public QDialog {
  Q_OBJECT

 public:
  explicit TFMsetup(QWidget* parent = nullptr);

  QGroupBox* GroupBox1 = nullptr;  // "Magnetic survey"
  QCheckBox* CheckBox1 = nullptr;  // the magnetic survey flag (read-only)
  QLineEdit* Edit1 = nullptr;      // " Declination, deg"
  QLineEdit* Edit2 = nullptr;      // " Inclination, deg"
  QLineEdit* Edit3 = nullptr;      // "  Azimuth X, deg"
  QLineEdit* Edit4 = nullptr;      // " Incident field, nT"
  QCheckBox* CheckBox3 = nullptr;  // adds the incident field
  QLineEdit* Edit5 = nullptr;      // " Magnetometer elev, m"
  QComboBox* ComboBox1 = nullptr;  // magnetic "T", "GrZ"
  QLineEdit* Edit6 = nullptr;      // magnetic "  Gradient base,m"
  QToolButton* SpeedButton1 = nullptr;
  QGroupBox* GroupBox2 = nullptr;  // "Gravity survey"
  QCheckBox* CheckBox2 = nullptr;  // the gravity survey flag (read-only)
  QLineEdit* Edit7 = nullptr;      // "  Gravimeter elev, m"
  QComboBox* ComboBox2 = nullptr;  // gravity "Gz", "Grz"
  QLineEdit* Edit8 = nullptr;      // gravity "  Gradient base,m"
  QPushButton* Button1 = nullptr;  // "Apply"

  survey* Store = nullptr;
  // The line's geographic coordinates (UTM, zone UtmZone) for the place of the query.
  arofcomplexM GeoCoords;
  int UtmZone = 30;
  Tmagfrm* MagWindow = nullptr;
  // Shows a window modally (exec unless a test answers).
  std::function<int(QDialog&)> ShowModal;

  void LoadSettings();
  void ApplySettings();
  void ComboBox1Change();
  void SpeedButton1Click();

  ObservationSettingsForm Form() const;
};

// Loads the window from its store and shows it modally; the settings are written back
// when it closes with "Apply".
void ShowObservationSettings(TFMsetup& window);

}  // namespace qv
