#pragma once

#include <QTimer>
#include <QWidget>
#include <array>

class QToolButton;

// The tool window "ModelEditor toolbar": ten buttons that set the mouse mode of the
// model section. A button shows pressed exactly while the section is in its mode (the
// zoom button while the section's zoom is on), checked every 100 ms while the window
// shows.
namespace qv {

class TTModelSection2d;

class Tmodtools : public QWidget {
  Q_OBJECT

 public:
  explicit Tmodtools(QWidget* parent = nullptr);

  void SetSection(TTModelSection2d* section) { section_ = section; }

  // b1 "Edit mode" .. b9 "Delete mesh node mode", b6 "Zoom mode", b10 "Remove selection".
  std::array<QToolButton*, 10> b{};
  // The mouse mode of each button (b6 and b10 have none).
  static constexpr std::array<int, 10> kModes{1, 5, 4, 2, 3, -1, 7, 9, 8, -1};

  // The common click handler of the buttons.
  void bCl(QToolButton* button);
  // The timer's tick: the pressed states from the section.
  void Timer1Timer();

 private:
  TTModelSection2d* section_ = nullptr;
  QTimer timer_;
};

}  // namespace qv
