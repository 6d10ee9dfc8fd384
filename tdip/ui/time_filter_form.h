#pragma once

#include <QDialog>
#include <string>

#include "tdip/td_time_filter_settings.h"

class QLabel;
class QLineEdit;
class QSpinBox;
class QPushButton;
class QToolButton;

namespace qv {

// "Time filter": the range, the number of frequencies and the pulse length of the
// frequency-to-time filter, and the search for the best range. The object changes only
// with "Apply".
class Ttmfltr : public QDialog {
  Q_OBJECT

 public:
  explicit Ttmfltr(QWidget* parent = nullptr);

  QLineEdit* Edit1;           // " Start log frequency"
  QLineEdit* Edit2;           // " End log frequency"
  QSpinBox* SpinEdit1;        // " Numb of frequencies"
  QLineEdit* Edit3;           // " Pulse time,s"
  QToolButton* SpeedButton1;  // "Optimize filter range"
  QPushButton* abcPicBtn1;    // "Apply"
  // The error on Debye decays of the filter the edits describe, for the window times.
  QLabel* DebyeError;

  // The edits from the object, and back ("Apply"); false with the reasons in message.
  void Fill(const ResForwardInversTD& td);
  bool Apply(ResForwardInversTD& td, std::string* message) const;
  TimeFilterEdits Edits() const;

  // The range search on the object with the count of the spin edit; the object keeps its
  // own range and count. channelTimes: the times of the whole channel list. False with
  // "Times are not assigned!" when a window time is not above 0, and with the reason when
  // no range is as accurate on Debye decays as the default one (the edits then stay).
  bool SearchRange(ResForwardInversTD& td, const arofdoubleM& channelTimes, std::string* message);
  // Shows the error on Debye decays of the edits for WindowTimes.
  void ShowDebyeError();
  arofdoubleM WindowTimes;
  // What the search button works on (set by the full-waveform window).
  ResForwardInversTD* Target = nullptr;
  arofdoubleM TargetTimes;
};

}  // namespace qv
