/*
 * Checks the program's start: taking its own switch out of the arguments, then building the
 * windows of the window table one after another. The window test registers two factories of its
 * own, and CreateProgramWindows reports each finished window with its index, so the callback can
 * record names, times and whether a queued event has run. The windows, factories and settings file
 * name are shared by the whole process, so the test puts them back at the end.
 */
#include <QCoreApplication>
#include <QLabel>
#include <chrono>
#include <vector>

#include "mainwindow/ui/placeholder_window.h"
#include "mainwindow/ui/program_start.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "mainwindow/window_table.h"

namespace qv {
namespace {

TEST(ProgramStart, ArgumentsWithoutTheProgramsSwitches) {
  ProgramOptions o = ParseProgramArguments({"--quit-after-load", "/data/my", "line.qvd"});
  EXPECT_TRUE(o.quitAfterLoad);
  // The two pieces of "/data/my line.qvd" stay two arguments in their order; only the switch is
  // taken out.
  EXPECT_EQ(o.arguments, (std::vector<std::string>{"/data/my", "line.qvd"}));
  o = ParseProgramArguments({"line.qvd"});
  EXPECT_FALSE(o.quitAfterLoad);
  EXPECT_EQ(o.arguments, std::vector<std::string>{"line.qvd"});
}

TEST(ProgramStart, WindowsAreCreatedInTheirOrderWithThePauseBeforeProgramSetup) {
  using Clock = std::chrono::steady_clock;
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  const std::string settings = testing::WriteSettingsFile("program_start_test.in", "");
  platform::SetProgramSettingsFileName(settings);

  bool mainFormAtSecond = false;
  bool settingsReadAtSecond = false;
  bool posted = false;  // an event posted while window 2 is created
  // Both start at the opposite of what is expected, so a callback that never reaches these indexes
  // fails the test.
  bool postedSeenAt43 = true, postedSeenAt44 = false;
  ClearWindowFactories();
  RegisterWindowFactory("TMainForm", [&] {
    MainFormOptions options;
    options.settingsFileName = settings;
    return new TMainForm(options);
  });
  RegisterWindowFactory("Tdecfrm", [&] {
    // The main window is complete, its settings read, before this constructor runs.
    mainFormAtSecond = MainForm != nullptr;
    settingsReadAtSecond = MainForm && MainForm->ModelSlots[0].name == "Model 1";
    // Queued, so it runs only when events are processed: still waiting at index 42, done by index
    // 43. This shows that the pause between them handles events.
    QMetaObject::invokeMethod(
        qApp, [&] { posted = true; }, Qt::QueuedConnection);
    return new QWidget;
  });
  std::vector<std::string> order;
  Clock::time_point at43, at44;
  CreateProgramWindows([&](int index, QWidget* window) {
    order.push_back(window->objectName().toStdString());
    if (index == 42) {
      postedSeenAt43 = posted;
      at43 = Clock::now();
    }
    if (index == 43) {
      postedSeenAt44 = posted;
      at44 = Clock::now();
    }
  });

  const auto table = ProgramWindowTable();
  ASSERT_EQ(order.size(), table.size());
  ASSERT_EQ(table.size(), 77u);
  for (size_t i = 0; i < table.size(); ++i) EXPECT_EQ(order[i], table[i].className) << i;
  EXPECT_EQ(order[42], "Tcntfrm");
  EXPECT_EQ(order[43], "TSetupForm");
  EXPECT_TRUE(mainFormAtSecond);
  EXPECT_TRUE(settingsReadAtSecond);
  EXPECT_FALSE(postedSeenAt43);
  EXPECT_TRUE(postedSeenAt44);
  // The cast cuts off fractions: a pause of 99.9 ms counts as 99 and fails.
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(at44 - at43).count(), 100);

  // A window that is not built yet says what it will hold.
  auto* video = qobject_cast<PlaceholderWindow*>(ProgramWindow("Tvidfrm"));
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->windowTitle(), "Record video");
  auto* text = video->findChild<QLabel*>("PlaceholderText");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->text().contains("the video recording of the 3D sections viewer"));
  EXPECT_FALSE(video->isVisible());
  EXPECT_EQ(ProgramWindow("Nonexistent"), nullptr);

  DestroyProgramWindows();
  EXPECT_EQ(MainForm, nullptr);
  EXPECT_EQ(ProgramWindow("TMainForm"), nullptr);
  // The factories hold references to this test's locals and must not outlive it.
  ClearWindowFactories();
  platform::SetProgramSettingsFileName({});
}

}  // namespace
}  // namespace qv
