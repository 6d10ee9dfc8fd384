// The "Borehole" menu on the bundled survey: a borehole file loaded and drawn on the
// visible model section, a damaged file refused with the boreholes kept, and removal.

#include <QAction>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "mainwindow/ui/tests/main_form_fixture.h"
#include "modeltools/borehole_file.h"
#include "modeltools/ui/borehole_chart.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

std::string chosenFile;

class BoreholeMenuWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    previous_ = TMainForm::ChooseBoreholeFile;
    TMainForm::ChooseBoreholeFile = [](TMainForm&) { return chosenFile; };
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_TRUE(form->flags.HasModel);
    dir_ = std::filesystem::path(::testing::TempDir()) / "borehole_menu_window";
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    TMainForm::ChooseBoreholeFile = previous_;
    MainFormTest::TearDown();
  }
  std::string (*previous_)(TMainForm&) = nullptr;
  std::filesystem::path dir_;
};

TEST_F(BoreholeMenuWindow, LoadDrawRefuseDamagedAndRemove) {
  int menus = 0;
  for (QAction* a : form->menuBar()->actions())
    if (a->text() == "Borehole") ++menus;
  EXPECT_EQ(menus, 1);

  TTModelSection2d& section = *form->TModelSection2d1;
  const double middle = (section.XMin + section.XMax) / 2;
  carotagedata hole;
  hole.caption = "BH-1";
  hole.displayKind = 2;
  hole.position = middle;
  hole.columnWidth = 2;
  hole.layerDepths = {3, 8};
  hole.layerThicknesses = {3, 5};
  hole.layerColors = {255, 65535};
  hole.layerPatterns = {8, 0};
  hole.layerTexts = {"clay", "sand"};
  BoreholeList list{hole};
  chosenFile = (dir_ / "one.crt").string();
  ASSERT_EQ(SaveBoreholeFile(chosenFile, list, false, {}), "");

  form->Carotage1Click();
  ASSERT_EQ(form->kept.Boreholes.Length(), 1);
  EXPECT_EQ(form->kept.Boreholes[0].curve.Length(), 4);  // two points per layer
  BoreholeChartObjects& objects = form->BoreholeObjects();
  ASSERT_EQ(objects.Count(), 1);
  platform::Chart* shown =
      section.isVisible() ? static_cast<platform::Chart*>(&section) : form->PseudoSection2d3;
  if (shown->isVisible()) {
    EXPECT_EQ(objects.Picture(0)->ParentChart(), shown);
    EXPECT_FALSE(objects.Picture(0)->Picture().isNull());
    EXPECT_TRUE(form->grab().save(QString(QV_BINARY_DIR) + "/borehole_menu.png"));
  }

  // "Set column width": 25 lies outside 0.1 .. 20 and changes nothing; 5 applies to all.
  BoreholeList two{CopyBorehole(form->kept.Boreholes[0]), CopyBorehole(form->kept.Boreholes[0])};
  two[1].columnWidth = 3;
  form->kept.Boreholes = two;
  form->BoreholeObjects().Rebuild(two);
  messages.InputNext("25");
  form->Boreholeswidth1Click();
  EXPECT_EQ(form->kept.Boreholes[0].columnWidth, 2);
  EXPECT_EQ(form->kept.Boreholes[1].columnWidth, 3);
  messages.InputNext("5");
  form->Boreholeswidth1Click();
  EXPECT_EQ(form->kept.Boreholes[0].columnWidth, 5);
  EXPECT_EQ(form->kept.Boreholes[1].columnWidth, 5);
  form->kept.Boreholes = BoreholeList{form->kept.Boreholes[0]};
  form->BoreholeObjects().Rebuild(form->kept.Boreholes);

  // A damaged file: a message, the boreholes kept.
  std::filesystem::resize_file(chosenFile, 110 * 8);
  form->Carotage1Click();
  EXPECT_EQ(form->kept.Boreholes.Length(), 1);
  ASSERT_FALSE(messages.Messages().empty());
  EXPECT_NE(messages.Messages().back().find(chosenFile + " is damaged"), std::string::npos);

  form->Removeboreholes1Click();
  EXPECT_TRUE(form->kept.Boreholes.IsEmpty());
  EXPECT_EQ(objects.Count(), 0);
}

}  // namespace
}  // namespace qv
