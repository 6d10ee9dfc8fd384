/*
 * Records the pictures supplied by GrabFrame into a movie, or into numbered PNG files when the
 * encoder is unavailable. Both the button and the close event go through ButtonStartStop, and
 * ToggleRecording opens or finishes the output. CaptureTimer ticks from construction on, but
 * CaptureFrame ignores it until Recording is set. RecordState leaves -1 for 1 after a recording or
 * 0 without one, and that step emits Finished for whoever waits.
 */
#include "viewer3d/ui/video_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <cstdio>
#include <filesystem>

#include "platform/messages.h"

namespace qv {

Tvidfrm::Tvidfrm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Record video");
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  setMinimumSize(100, 100);
  resize(124, 84);
  move(50, 50);
  auto* layout = new QHBoxLayout(this);
  abcToolbarButton1 = new QToolButton(this);
  abcToolbarButton1->setText("Rec");
  abcToolbarButton1->setToolTip("Start/Stop recording");
  abcToolbarButton2 = new QToolButton(this);
  abcToolbarButton2->setText("Rot");
  abcToolbarButton2->setToolTip("Start/Stop rotation");
  layout->addWidget(abcToolbarButton1);
  layout->addWidget(abcToolbarButton2);
  connect(abcToolbarButton1, &QToolButton::clicked, this, [this] { abcToolbarButton1Click(); });
  connect(abcToolbarButton2, &QToolButton::clicked, this, [this] { abcToolbarButton2Click(); });
  MovieFileName =
      (std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "Movie.avi")
          .string();
  // 67 ms gives about 15 frames a second. The same interval is passed to the writer as frame time,
  // so playback keeps the real speed.
  CaptureTimer.setInterval(67);
  connect(&CaptureTimer, &QTimer::timeout, this, [this] { CaptureFrame(); });
  CaptureTimer.start();
  show_timer.setInterval(1000);
  connect(&show_timer, &QTimer::timeout, this, [this] { showTime(); });
}

// Finishes an open movie but leaves RecordState alone, so Finished is not emitted from here.
Tvidfrm::~Tvidfrm() {
  CaptureTimer.stop();
  show_timer.stop();
  if (Recording) {
    closing_ = true;
    ToggleRecording();
  }
}

// Emits Finished only on leaving -1; a later change such as 1 to 0 stays silent.
void Tvidfrm::SetState(int state) {
  const bool was = RecordState == -1;
  RecordState = state;
  if (was && state != -1) emit Finished();
}

void Tvidfrm::abcToolbarButton1Click() {
  abcToolbarButton1->setText(Recording ? "Rec" : "Stop");
  ButtonStartStop();
}

void Tvidfrm::abcToolbarButton2Click() {
  if (!RotationTimer) return;
  if (RotationTimer->isActive())
    RotationTimer->stop();
  else
    RotationTimer->start();
}

void Tvidfrm::ButtonStartStop() {
  if (Recording) {
    show_timer.stop();
    // The movie is finished before SetState emits Finished, so a listener finds the file complete.
    ToggleRecording();
    SetState(1);
    if (!closing_) close();
    return;
  }
  // Started before ToggleRecording because a failed start stops this timer again in StopWithError;
  // the other order would leave it running.
  show_timer.start();
  ToggleRecording();
}

// Index 1 with Movie.avi gives Movie_00001.png in the same folder. Even a ten-digit index fits: 15
// characters and the terminator fill the 16 bytes.
std::string Tvidfrm::FramePictureName(int index) const {
  const std::filesystem::path movie(MovieFileName);
  char number[16];
  std::snprintf(number, sizeof number, "_%05d.png", index);
  return (movie.parent_path() / (movie.stem().string() + number)).string();
}

void Tvidfrm::ToggleRecording() {
  Recording = !Recording;
  if (!Recording) {
    if (pictures_) return;
    const std::string error = writer_.Finish();
    if (!error.empty()) platform::ShowMessage(error, platform::MessageKind::Error);
    return;
  }
  pictures_ = !platform::AviWriter::EncoderAvailable(EncoderName);
  pictureCount_ = 0;
  if (pictures_) {
    platform::ShowMessage("No video encoder was found: the frames are saved as pictures \"" +
                              FramePictureName(1) + "\" and on.",
                          platform::MessageKind::Warning);
    return;
  }
  platform::AviSettings settings;
  settings.FileName = MovieFileName;
  // Rounds down to even, 91 to 90, and must match the size TakeFrame uses, since its raw pixels go
  // to this writer.
  settings.Width = CaptureWidth / 2 * 2;
  settings.Height = CaptureHeight / 2 * 2;
  settings.FrameTimeMs = CaptureTimer.interval();
  settings.Quality = 2000;
  settings.Encoder = EncoderName;
  const std::string error = writer_.Start(settings);
  // The earlier movie stays; the window ends without a recording.
  if (!error.empty()) StopWithError(error);
}

void Tvidfrm::StopWithError(const std::string& error) {
  // Cleared before close, or closeEvent would treat the recording as still running and set state 1
  // instead of 0.
  Recording = false;
  show_timer.stop();
  platform::ShowMessage(error, platform::MessageKind::Error);
  SetState(0);
  if (!closing_) close();
}

QImage Tvidfrm::TakeFrame() {
  QImage frame(CaptureWidth / 2 * 2, CaptureHeight / 2 * 2, QImage::Format_RGB32);
  frame.fill(Qt::white);
  if (GrabFrame) {
    // Drawn unscaled from the top left: a larger picture is cut off, a smaller one leaves white
    // margins.
    QPainter painter(&frame);
    painter.drawImage(0, 0, GrabFrame());
  }
  return frame;
}

void Tvidfrm::CaptureFrame() {
  if (!Recording || CaptureWidth < 2 || CaptureHeight < 2) return;
  const QImage frame = TakeFrame();
  if (pictures_) {
    const std::string name = FramePictureName(++pictureCount_);
    if (!frame.save(QString::fromStdString(name), "PNG"))
      StopWithError("Cannot write the picture \"" + name + "\".");
    return;
  }
  const std::string error =
      writer_.AddFrame(frame.constBits(), static_cast<int>(frame.bytesPerLine()));
  if (!error.empty()) StopWithError(error);
}

// Ticks once a second while recording. From 120, the first 120 ticks count down to 0 and the next
// one stops the recording, unless a repaint has reset the count.
void Tvidfrm::showTime() {
  if (RecordCountdown <= 0) ButtonStartStop();
  --RecordCountdown;
}

void Tvidfrm::paintEvent(QPaintEvent* event) {
  RecordCountdown = 120;
  QDialog::paintEvent(event);
}

void Tvidfrm::closeEvent(QCloseEvent* event) {
  // Keeps ButtonStartStop and StopWithError from calling close again inside this event; cleared
  // below so that the window can be used again.
  closing_ = true;
  if (Recording) ButtonStartStop();
  if (RecordState == -1) SetState(0);
  closing_ = false;
  QDialog::closeEvent(event);
}

}  // namespace qv
