#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "dataio/sounding_export.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

// "Export to Tollimar": the data set as vertical soundings for the sibling 1D program.
// The caller fills Rows (one per reading) and Context (the electrodes, topography, map
// line, model and the water), picks the page and shows the window; "Convert" builds
// the soundings and writes the ".qxm" and ".qxp" files.
namespace qv {

class TForm5 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm5(QWidget* parent = nullptr);

  // ---- Filled by the caller
  SoundingRows Rows;
  elecarray Electrodes;
  arofcomplexM TopoPoints;
  // HasIP, WaterValue, GeoCoords and Model; the options are the window's.
  SoundingFileContext Context;

  // ---- Built by the last "Convert"
  SoundingSet Soundings;

  // ---- Controls
  QTabWidget* PageControl1;
  QCheckBox* CheckBox5;  // "Replace AB<=>MN"
  QCheckBox* CheckBox2;  // "AMN&&MNB"
  QCheckBox* CheckBox1;  // "AMN&&MNB --> AMNB"
  QComboBox* ComboBox2;  // "Length AB": the distinct AB lengths and "ALL"
  QComboBox* ComboBox1;  // "Sounding point": "AB center", "AB-MN center"
  QCheckBox* CheckBox4;  // "ABMN&&MNAB"
  QComboBox* ComboBox3;  // "Land", "Underwater", "Floating"
  QSpinBox* SpinEdit1;   // "Minimum points"
  QLineEdit* Edit1;      // "Window, m"
  QPushButton* BitBtn1;  // "Convert"

  void SetPage(SoundingPage page);
  SoundingPage Page() const;
  // The choices of the controls.
  SoundingOptions Options() const;

  // The "Dipole-dipole" page is shown: the AB lengths of the rows into "Length AB".
  void TabSheet3Show();
  // "ALL" chosen: "AB-MN center" and no "ABMN&&MNAB".
  void ComboBox2Change();
  // "Convert".
  void BitBtn1Click();
  // Builds the soundings; asks for the file (filter "Tollimar files|*.qxm") and writes
  // both files; nothing is written when the dialog is cancelled. True when written.
  bool ConvertToSoundings();

  // The save dialog (file name in and out; false: cancelled). Replaceable for tests.
  static std::function<bool(TForm5&, std::string&)> RunSaveDialog;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace qv
