#include "platform/tests/test_paths.h"
#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "mainwindow/ui/cutting_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"

// Options > "Cutting" as the user opens it, before and after a survey is there.
namespace qv {
namespace {

class CuttingMenuWindow : public testing::MainFormTest {
 protected:
  // The user opens Options > "Cutting" and closes it again.
  void OpenCuttingMenu() {
    QMenu* cutting = form->CuttingMenus1->Cutting1;
    cutting->popup(form->mapToGlobal(QPoint(40, 40)));
    QTest::qWait(10);
    cutting->hide();
  }
};

// In an empty window "Cut by sensitivity" is greyed like "User defined" and its hint says
// what it needs; nothing is asked or calculated. With a survey it can act again.
TEST_F(CuttingMenuWindow, CutBySensitivityWaitsForASurveyAndSaysSo) {
  Create();
  form->show();
  OpenCuttingMenu();
  QAction* item = form->CuttingMenus1->Cutbysensitivity1;
  EXPECT_FALSE(item->isEnabled());
  EXPECT_FALSE(form->CuttingMenus1->Userdefined1->isEnabled());
  const std::string hint = TMainForm::MenuItemHint(*item);
  EXPECT_NE(hint.find("needs a survey and its model"), std::string::npos) << hint;
  item->trigger();
  EXPECT_TRUE(messages.Log().empty());
  EXPECT_NE(form->cut.Mode, CutMode::BySensitivity);
  // The keyboard reaches the handler: it says the same and does nothing else.
  form->CuttingMenus1->Cutbysensitivity1Click();
  ASSERT_EQ(messages.Log().size(), 1u);
  EXPECT_EQ(messages.Log()[0].kind, platform::ScriptedMessages::Entry::Kind::Message);
  EXPECT_EQ(messages.Log()[0].text, hint);
  EXPECT_NE(form->cut.Mode, CutMode::BySensitivity);

  messages.Reset();
  Open({std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
  form->show();
  QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
  ASSERT_TRUE(opened.wait(60000));
  OpenCuttingMenu();
  item = form->CuttingMenus1->Cutbysensitivity1;
  EXPECT_TRUE(item->isEnabled());
  messages.InputNext("10");
  item->trigger();
  EXPECT_EQ(form->cut.Mode, CutMode::BySensitivity);
  EXPECT_EQ(messages.Count("0..100%"), 1);
}

}  // namespace
}  // namespace qv
