/*
 * Opens the survey design dialog through the File menu and plays the user in it. The modal hook
 * hands the dialog to actInDialog, which the test sets anew before each trigger; the script fills
 * the fields and presses "Apply", and the test then compares the project's kept values and the
 * messages.
 */
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>

#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "survey/ui/create_survey_dialog.h"

namespace qv {
namespace {

// What the test does while the dialog is "modal".
std::function<void(TDefarray&)> actInDialog;

// File > "Create survey" opens the dialog on the values the project keeps; "Apply"
// takes the values back, a value out of range is refused with a message.
class CreateSurveyWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterSurveyDesignWindow();
    CreateProgramWindows();
    previousShow_ = TMainForm::ShowModalWindow;
    TMainForm::ShowModalWindow = [](QWidget& window) {
      // The hook cannot capture, so the script comes from the global. Another window or an empty
      // script is passed over, and the call returns as if the window had been closed at once.
      if (auto* dialog = qobject_cast<TDefarray*>(&window); dialog && actInDialog)
        actInDialog(*dialog);
    };
    Create();
  }
  void TearDown() override {
    // A script may hold references to locals of the test body, which are gone by now, so it is
    // dropped first.
    actInDialog = nullptr;
    TMainForm::ShowModalWindow = previousShow_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  // Searches by the shown texts, so a renamed or moved item gives null.
  QAction* Item() {
    for (QAction* bar : form->menuBar()->actions())
      if (bar->text() == "File" && bar->menu()) {
        const QList<QAction*> items = bar->menu()->actions();
        for (qsizetype i = 0; i < items.size(); ++i)
          if (items[i]->text() == "Create survey") {
            // Beside "Create synthetic survey".
            EXPECT_GT(i, 0);
            // EXPECT_GT does not stop the function, so this guard keeps items[i - 1] from being
            // read at index -1.
            if (i > 0) {
              EXPECT_EQ(items[i - 1]->text(), "Create synthetic survey");
            }
            return items[i];
          }
      }
    return nullptr;
  }

 private:
  void (*previousShow_)(QWidget&) = nullptr;
};

TEST_F(CreateSurveyWindow, OpensFromFileAndRefusesAValueOutOfRange) {
  QAction* item = Item();
  ASSERT_NE(item, nullptr);
  form->kept.createSurvey.LevelsNumber = 6;
  int shownLevels = 0;
  actInDialog = [&](TDefarray& dialog) {
    shownLevels = dialog.LevelsNumber->value();
    // 400 lies above the limit of 300, and "Apply" takes all values or none: the valid 30 typed
    // next to it must not arrive either, so PointNumber stays 10.
    dialog.MinimalSeparation->setText("400");
    dialog.PointNumber->setValue(30);
    dialog.ApplyButton->click();
  };
  item->trigger();
  EXPECT_EQ(shownLevels, 6);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("from 0.1 to 300"), std::string::npos);
  EXPECT_EQ(form->kept.createSurvey.PointNumber, 10);

  actInDialog = [](TDefarray& dialog) {
    dialog.MinimalSeparation->setText("2.5");
    dialog.PointNumber->setValue(30);
    dialog.ApplyButton->click();
  };
  item->trigger();
  EXPECT_EQ(form->kept.createSurvey.PointNumber, 30);
  EXPECT_EQ(form->kept.createSurvey.MinimalSeparation, 2.5);
  EXPECT_EQ(form->kept.createSurvey.LevelsNumber, 6);
}

}  // namespace
}  // namespace qv
