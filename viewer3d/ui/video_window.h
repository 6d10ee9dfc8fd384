#pragma once

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <functional>
#include <string>

#include "platform/video/avi_writer.h"

class QToolButton;

namespace qv {

// "Record video": records what the 3D view shows into "Movie.avi" while the view may
// spin. One window per recording; the viewer waits until `RecordState` leaves -1: 1 when
// a recording was stopped (button, countdown or closing), 0 when the window closed
// without one or the recording failed. Without a video encoder the frames are saved as
// numbered PNG pictures beside the movie.
class Tvidfrm : public QDialog {
  Q_OBJECT

 public:
  explicit Tvidfrm(QWidget* parent = nullptr);
  ~Tvidfrm() override;

  int RecordState = -1;
  bool Recording = false;
  int RecordCountdown = 120;        // seconds left, set again whenever the window paints
  QTimer CaptureTimer;              // grabs a frame every 67 ms while recording
  QTimer show_timer;                // the countdown, every second
  QTimer* RotationTimer = nullptr;  // the viewer's rotation; none: the button does nothing
  // The grabbed rectangle: its screen position, width and height (even).
  QPoint CaptureOrigin;
  int CaptureWidth = 0;
  int CaptureHeight = 0;
  // The viewer's picture as it stands; set by the viewer.
  std::function<QImage()> GrabFrame;
  // The movie: "Movie.avi" in the program folder unless set otherwise.
  std::string MovieFileName;
  // The encoder asked for (empty: the usual one); tests name a missing one.
  std::string EncoderName;

  QToolButton* abcToolbarButton1 = nullptr;  // "Start/Stop recording"
  QToolButton* abcToolbarButton2 = nullptr;  // "Start/Stop rotation"

  void abcToolbarButton1Click();
  void abcToolbarButton2Click();
  void ButtonStartStop();
  void ToggleRecording();
  void CaptureFrame();
  void showTime();
  // The numbered picture of frame `index` when there is no encoder.
  std::string FramePictureName(int index) const;

 signals:
  // `RecordState` left -1.
  void Finished();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetState(int state);
  // Ends the recording with a message; the window closes unless it is closing already.
  void StopWithError(const std::string& error);
  QImage TakeFrame();

  platform::AviWriter writer_;
  bool pictures_ = false;  // no encoder: frames as PNG pictures
  int pictureCount_ = 0;
  bool closing_ = false;
};

}  // namespace qv
