#include "platform/tests/test_paths.h"
#include <QAction>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "survey/sequence_files.h"
#include "survey/ui/survey_design_window.h"

// "Create synthetic survey" as a user meets it: the designed survey saved as an
// instrument sequence and created, then the same sequence file loaded in a new survey.
namespace qv {
namespace {

namespace fs = std::filesystem;

std::function<void(Tsurvfrm1&)> whileShown;

class SequenceFilesWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    previousModal_ = TMainForm::ShowModalWindow;
    TMainForm::ShowModalWindow = [](QWidget& w) {
      if (auto* design = qobject_cast<Tsurvfrm1*>(&w); design && whileShown) whileShown(*design);
    };
    ClearWindowFactories();
    RegisterSurveyDesignWindow();
    CreateProgramWindows();
    Create();
    form->resize(1100, 800);
    form->show();
    folder_ = fs::path(QV_BINARY_DIR) / "sequence_files_window";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previousModal_;
    whileShown = nullptr;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  static std::set<std::array<double, 4>> Quadripoles(const TMainForm& form) {
    std::set<std::array<double, 4>> all;
    for (const source& s : form.data.Sources)
      for (int r = 0; r < s.mX.Length(); ++r) all.insert({s.aX, s.bX, s.mX[r], s.nX[r]});
    return all;
  }
  fs::path folder_;

 private:
  void (*previousModal_)(QWidget&) = nullptr;
};

TEST_F(SequenceFilesWindow, ASavedMaeSequenceLoadsBackAsTheSameSurvey) {
  QAction* item = form->findChild<QAction*>("Newmodel1");
  ASSERT_NE(item, nullptr);
  const fs::path named = folder_ / "line.sem";
  bool saved = false;
  whileShown = [&](Tsurvfrm1& window) {
    saved = window.SaveSequenceAs(kMaeSequence, named.string());
    window.Create();
  };
  item->trigger();
  ASSERT_TRUE(saved);
  const int created = DatumCount(form->data.Sources);
  ASSERT_GT(created, 10);
  const auto designed = Quadripoles(*form);
  const fs::path written = folder_ / "line1.sem";  // the main file carries a "1"
  ASSERT_TRUE(fs::exists(written));

  // A new survey from the file: the same readings on the same electrodes.
  whileShown = [&](Tsurvfrm1& window) { EXPECT_TRUE(window.LoadSequence(written.string())); };
  item->trigger();
  EXPECT_EQ(DatumCount(form->data.Sources), created);
  EXPECT_EQ(Quadripoles(*form), designed);
  EXPECT_FALSE(form->flags.HasData);
  EXPECT_TRUE(form->flags.HasModel);

  // A file with no readings: the window stays open (nothing is loaded) and closing it
  // keeps the survey.
  const fs::path empty = folder_ / "empty.sem";
  { std::ofstream(empty) << "no readings here\n"; }
  whileShown = [&](Tsurvfrm1& window) { EXPECT_FALSE(window.LoadSequence(empty.string())); };
  item->trigger();
  EXPECT_EQ(DatumCount(form->data.Sources), created);
  EXPECT_EQ(Quadripoles(*form), designed);
}

}  // namespace
}  // namespace qv
