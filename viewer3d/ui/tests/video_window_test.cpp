/*
 * Drives the recording window through its button handlers and close events, with a fixed picture
 * as the frame source and message boxes caught by a script. Frames come from a timer, so a test
 * has to run the event loop with qWait before it can expect output. Outcomes are read from
 * RecordState, where 1 means recorded and 0 means ended without a recording, from the Finished
 * count and from the files on disk. Tests that need a real movie are skipped where the encoder is
 * unavailable, while the idle, rotation and picture tests run anywhere.
 */
#include "viewer3d/ui/video_window.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "platform/messages.h"
#include "viewer3d/ui/sect3d_window.h"
#include "viewer3d/ui/view3d_page.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Starts from an empty folder, so a movie left by an earlier run cannot satisfy an existence
// check. Each test passes its own name and shares no files with the others.
fs::path Folder(const char* name) {
  const fs::path dir = fs::path(::testing::TempDir()) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The blue area covers x 10 to 39 and y 10 to 29, so a saved frame can be checked at pixel (20,
// 20). The temporary painter ends with its statement, before the image is returned.
QImage Picture() {
  QImage image(90, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter(&image).fillRect(10, 10, 30, 20, Qt::blue);
  return image;
}

// The window is declared after the message handler and so destroyed first; an error raised while
// its destructor finishes a movie still reaches the script.
struct VideoFixture {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler handler{messages};
  Tvidfrm window;
  int finished = 0;
  explicit VideoFixture(const fs::path& dir) {
    window.MovieFileName = (dir / "Movie.avi").string();
    window.CaptureWidth = 91;  // odd sizes are rounded down
    window.CaptureHeight = 61;
    window.GrabFrame = Picture;
    QObject::connect(&window, &Tvidfrm::Finished, [this] { ++finished; });
  }
};

TEST(VideoWindow, StartAndStopWriteTheMovie) {
  if (!platform::AviWriter::EncoderAvailable()) GTEST_SKIP() << "no MPEG-4 encoder";
  const fs::path dir = Folder("video_start_stop");
  VideoFixture f(dir);
  f.window.show();
  f.window.abcToolbarButton1->click();
  EXPECT_TRUE(f.window.Recording);
  QTest::qWait(350);  // about five frames
  f.window.abcToolbarButton1->click();
  EXPECT_FALSE(f.window.Recording);
  EXPECT_EQ(f.window.RecordState, 1);
  EXPECT_EQ(f.finished, 1);
  EXPECT_FALSE(f.window.isVisible());
  EXPECT_GT(fs::file_size(dir / "Movie.avi"), 0u);
  EXPECT_TRUE(f.messages.Log().empty());
}

TEST(VideoWindow, ClosingWhileRecordingFinishesTheMovie) {
  if (!platform::AviWriter::EncoderAvailable()) GTEST_SKIP() << "no MPEG-4 encoder";
  const fs::path dir = Folder("video_close_recording");
  VideoFixture f(dir);
  f.window.show();
  f.window.abcToolbarButton1Click();
  QTest::qWait(150);
  // closeEvent stops the recording itself, which sets state 1; the idle branch that would set 0 is
  // then passed over.
  f.window.close();
  EXPECT_EQ(f.window.RecordState, 1);
  EXPECT_TRUE(fs::exists(dir / "Movie.avi"));
}

// Needs no encoder check, because the writer is never started. Finished must still be emitted, or
// a caller waiting for it would hang.
TEST(VideoWindow, ClosingIdleLeavesNoFile) {
  const fs::path dir = Folder("video_close_idle");
  VideoFixture f(dir);
  f.window.show();
  f.window.close();
  EXPECT_EQ(f.window.RecordState, 0);
  EXPECT_EQ(f.finished, 1);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST(VideoWindow, RotationButtonTogglesTheViewersTimerOnly) {
  const fs::path dir = Folder("video_rotation");
  VideoFixture f(dir);
  f.window.abcToolbarButton2Click();  // no timer set: nothing happens
  QTimer rotation;
  f.window.RotationTimer = &rotation;
  f.window.abcToolbarButton2Click();
  EXPECT_TRUE(rotation.isActive());
  f.window.abcToolbarButton2Click();
  EXPECT_FALSE(rotation.isActive());
}

// Without an encoder the frames go to numbered pictures with a message, and the earlier
// movie stays as it was.
TEST(VideoWindow, NoEncoderGivesPicturesAndKeepsTheMovie) {
  const fs::path dir = Folder("video_no_encoder");
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // recording starts.
  std::ofstream(dir / "Movie.avi") << "earlier";
  VideoFixture f(dir);
  f.window.EncoderName = "no-such-encoder";
  f.window.show();
  f.window.abcToolbarButton1Click();
  // At 67 ms a frame this allows about three pictures; the checks below need only the first.
  QTest::qWait(250);
  f.window.abcToolbarButton1Click();
  EXPECT_EQ(f.window.RecordState, 1);
  ASSERT_EQ(f.messages.Messages().size(), 1u);
  EXPECT_NE(f.messages.Messages()[0].find("Movie_00001.png"), std::string::npos);
  const QImage first(QString::fromStdString((dir / "Movie_00001.png").string()));
  EXPECT_EQ(first.size(), QSize(90, 60));
  EXPECT_EQ(first.pixelColor(20, 20), QColor(Qt::blue));
  std::ifstream in(dir / "Movie.avi");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "earlier");
}

// A movie that cannot be written: a message naming it, state 0, the window closes.
TEST(VideoWindow, WriterFailureIsReported) {
  if (!platform::AviWriter::EncoderAvailable()) GTEST_SKIP() << "no MPEG-4 encoder";
  const fs::path dir = Folder("video_failure");
  VideoFixture f(dir);
  // The folder "missing" is never created, so starting the writer fails inside the click itself
  // and no waiting is needed.
  f.window.MovieFileName = (dir / "missing" / "Movie.avi").string();
  f.window.show();
  f.window.abcToolbarButton1Click();
  EXPECT_FALSE(f.window.Recording);
  EXPECT_EQ(f.window.RecordState, 0);
  ASSERT_EQ(f.messages.Messages().size(), 1u);
  EXPECT_NE(f.messages.Messages()[0].find(f.window.MovieFileName), std::string::npos);
  EXPECT_FALSE(f.window.isVisible());
}

// "Create video" spins the view while the window records and stops it afterwards.
TEST(VideoWindow, ViewerWaitsForTheRecording) {
  if (!platform::AviWriter::EncoderAvailable()) GTEST_SKIP() << "no MPEG-4 encoder";
  const fs::path dir = Folder("video_viewer");
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler handler{messages};
  Viewer3DState kept;
  Tsect3dfrm viewer(kept);
  // The odd size shows that the viewer already rounds down to even numbers before it hands the
  // size to the window.
  viewer.View3DPage->resize(201, 151);
  bool spun = false;
  viewer.OnVideoWindow = [&](Tvidfrm& window) {
    EXPECT_EQ(window.CaptureWidth, 200);
    EXPECT_EQ(window.CaptureHeight, 150);
    EXPECT_EQ(window.RotationTimer, &viewer.View3DPage->Timer2);
    // Rotation can be seen only from inside this hook, since the timer is stopped again by the
    // time Createvideo2Click returns.
    spun = viewer.View3DPage->Timer2.isActive();
    window.MovieFileName = (dir / "Movie.avi").string();
    window.abcToolbarButton1Click();
    // Stops itself a little later, while the viewer waits.
    QTimer::singleShot(300, &window, [&window] { window.abcToolbarButton1Click(); });
  };
  viewer.Createvideo2Click();
  EXPECT_TRUE(spun);
  EXPECT_FALSE(viewer.View3DPage->Timer2.isActive());
  EXPECT_TRUE(fs::exists(dir / "Movie.avi"));
  EXPECT_TRUE(messages.Log().empty());
}

}  // namespace
}  // namespace qv
