#pragma once

#include <QDialog>
#include <optional>

#include "dataio/import_context.h"

class QCheckBox;
class QComboBox;

// "Settings" of the Zonge import: the survey type of the file (shown), the electrode
// array (shown for field files, chosen for averaged files) and how station numbers
// become positions. It has no buttons: the user closes it. It lives for the whole run,
// so its ticks and its array stay from one import to the next.
namespace qv {

class Tzngfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tzngfrm(QWidget* parent = nullptr);

  // Shows the survey type (-1: none) and, when a field file names it, the array, which
  // then cannot be changed; without one the array list is enabled for the user.
  void Prepare(int surveyKind, std::optional<int> fieldArray);
  // The ticks and the array as they stand; the array list is disabled again.
  ZongeSettings Finish();

  QComboBox* ComboBox1 = nullptr;  // "Type survey "
  QComboBox* ComboBox2 = nullptr;  // "Electrodes array"
  QCheckBox* CheckBox1 = nullptr;  // "Scale coordinates"
  QCheckBox* CheckBox2 = nullptr;  // "Coordinates in ft"
};

}  // namespace qv
