#include "platform/tests/test_paths.h"
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QToolButton>

#include "dataprep/ui/decay_form.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "platform/chart/line_series.h"

// The decay-curve editor ("Multi-channel plot") driven from the main window on the
// example's IP windows: a reading chosen, its decay drawn, smoothed, the next reading.
namespace qv {
namespace {

class DecayEditorWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterQualityControlWindows();
    CreateProgramWindows();
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
  }
  void TearDown() override {
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
};

TEST_F(DecayEditorWindow, ADecayIsDrawnEditedUndoneAndSteppedThrough) {
  auto* window = qobject_cast<Tdecfrm*>(ProgramWindow("Tdecfrm"));
  ASSERT_NE(window, nullptr);
  QAction* item = form->findChild<QAction*>("Displaychannelplot1");
  ASSERT_NE(item, nullptr);
  item->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(window->isVisible());
  window->resize(600, 400);
  QApplication::processEvents();
  const int windows = form->raw.ChannelList.Length() - 1;
  ASSERT_GE(windows, 3);
  ASSERT_EQ(window->Series1->Count(), windows);
  EXPECT_EQ(window->CurrentSource, 0);
  EXPECT_EQ(window->CurrentReceiver, 0);
  ASSERT_TRUE(window->grab().toImage().save(QString(QV_BINARY_DIR) + "/decay_editor.png", "PNG"));
  // Every value of the curve is a value the reading holds.
  const grpar& g = form->data.Sources[0].receivers[0];
  for (int k = 0; k < windows; ++k)
    EXPECT_DOUBLE_EQ(window->Series1->Y(k) / form->display.IPUnitFactor, g.channels[k + 1]) << k;

  // Deleting a value takes it out of the reading. "Undo changings" first writes back the
  // edited state, the second press the one the window was opened with.
  const double second = g.channels[2];
  window->DeletePoint(window->Series1, 1);
  EXPECT_EQ(form->data.Sources[0].receivers[0].channels[2], NoValue);
  EXPECT_EQ(window->Series1->Count(), windows - 1);
  window->SpeedButton1->click();
  EXPECT_EQ(form->data.Sources[0].receivers[0].channels[2], NoValue);
  window->SpeedButton1->click();
  EXPECT_DOUBLE_EQ(form->data.Sources[0].receivers[0].channels[2], second);
  EXPECT_EQ(window->Series1->Count(), windows);

  // The next reading's button moves on and draws that reading's decay.
  window->SpeedButton2->click();
  EXPECT_TRUE(window->CurrentSource != 0 || window->CurrentReceiver != 0);
  EXPECT_EQ(window->Series1->Count(), windows);
  const grpar& next = form->data.Sources[window->CurrentSource].receivers[window->CurrentReceiver];
  EXPECT_DOUBLE_EQ(window->Series1->Y(0) / form->display.IPUnitFactor, next.channels[1]);
  window->SpeedButton3->click();
  EXPECT_EQ(window->CurrentSource, 0);
  EXPECT_EQ(window->CurrentReceiver, 0);
  window->hide();
}

}  // namespace
}  // namespace qv
