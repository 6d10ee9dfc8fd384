#pragma once

#include <QDialog>
#include <QLineEdit>
#include <functional>

// "Set minmax values": a pair of limits typed by the user. The opener fills the edits,
// shows the form and reads the edits back; OnMinMaxChange hears every typed pair that
// makes sense (both numbers, minimum not above maximum) as it is typed.
namespace qv {

class Tmmfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tmmfrm(QWidget* parent = nullptr);

  QLineEdit* Edit1;  // "  Minimal value"
  QLineEdit* Edit2;  // "  Maximal value"
  double MinValue = 0.0;
  double MaxValue = 0.0;
  std::function<void(Tmmfrm&)> OnMinMaxChange;

  // Both edits parsed into MinValue and MaxValue; the notification when they make sense.
  void EditsChanged();
};

}  // namespace qv
