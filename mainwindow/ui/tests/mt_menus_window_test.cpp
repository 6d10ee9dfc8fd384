#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "mainwindow/calc_handover.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/mt_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/ui/mt_window.h"
#include "methods/ui/station_positions_window.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

std::string chosenFile;

class MTMenuCommands : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterWindowFactory("Tmtfrm", [] { return new Tmtfrm; });
    RegisterWindowFactory("Tstefrm", [] { return new Tstefrm; });
    CreateProgramWindows();
    previousShow_ = TMainForm::ShowModalWindow;
    previousChoose_ = TMTMenus::ChooseMTFile;
    TMainForm::ShowModalWindow = [](QWidget&) {};
    TMTMenus::ChooseMTFile = [](TMainForm&) -> std::optional<std::string> { return chosenFile; };
    Create();
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previousShow_;
    TMTMenus::ChooseMTFile = previousChoose_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  void Load(const std::string& name, const std::string& text) {
    chosenFile = std::string(QV_BINARY_DIR) + "/" + name;
    std::ofstream(chosenFile) << text;
    form->MTMenus1->LoadMTdata1->trigger();
  }

 private:
  void (*previousShow_)(QWidget&) = nullptr;
  std::optional<std::string> (*previousChoose_)(TMainForm&) = nullptr;
};

const std::string kTEOnly =
    "periods\n0.1 1 10 100\n{\nA\n0.1 0\nro_a_te 10 20 30 40\nphi_te 45 45 45 45\n}\n"
    "{\nB\n0.3 0\nro_a_te 10 20 30 40\n}\n";

TEST_F(MTMenuCommands, LoadShowsTheWindowAndTheSwitchesFollowTheData) {
  TMTMenus& menus = *form->MTMenus1;
  form->flags.HasData = true;
  Load("mt_menus_te.m2d", kTEOnly);
  ASSERT_EQ(form->methods.mt.Stations.Length(), 2);
  EXPECT_TRUE(menus.LoadMTdata1->isChecked());
  auto* window = qobject_cast<Tmtfrm*>(ProgramWindow("Tmtfrm"));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->MTMode, 1);  // the file holds TE alone
  EXPECT_EQ(window->PseudoSection2d1->PointCount - 1, 8);
  EXPECT_FALSE(menus.DETinversion1->isEnabled());

  menus.Mmode1->trigger();
  EXPECT_FALSE(menus.Mmode1->isChecked());
  EXPECT_FALSE(form->methods.mt.Mmode1);
  menus.DETinversion1->trigger();
  EXPECT_FALSE(menus.DETinversion1->isChecked());
  EXPECT_FALSE(form->flags.MTEffInversion);
  menus.Emode1->trigger();
  EXPECT_TRUE(menus.Emode1->isChecked());

  // A damaged file leaves the stations loaded before.
  messages.Reset();
  Load("mt_menus_bad.m2d", "periods\n0.1 0 10 100\n{\n0.1 0\n}\n");
  EXPECT_EQ(form->methods.mt.Stations.Length(), 2);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("mt_menus_bad.m2d, line 2"), std::string::npos);
}

TEST_F(MTMenuCommands, OneCurveForBothModesTicksEffInversion) {
  form->flags.HasData = true;
  Load("mt_menus_one.m2d", "periods\n0.1 1 10 100\n{\n0.1 0\nro_a 10 20 30 40\n}\n");
  TMTMenus& menus = *form->MTMenus1;
  EXPECT_TRUE(menus.DETinversion1->isEnabled());
  EXPECT_TRUE(menus.DETinversion1->isChecked());
  EXPECT_TRUE(form->flags.MTEffInversion);
  EXPECT_EQ(qobject_cast<Tmtfrm*>(ProgramWindow("Tmtfrm"))->MTMode, 2);
}

TEST_F(MTMenuCommands, LoadNeedsDataAndSetWeightChangesOnlyTheGivenWeights) {
  Load("mt_menus_nodata.m2d", kTEOnly);
  EXPECT_TRUE(form->methods.mt.Stations.IsEmpty());

  messages.InputNext("3");
  form->MTMenus1->SetweightofMT1->trigger();
  EXPECT_DOUBLE_EQ(form->methods.mt.Weight, 3.0);
  EXPECT_DOUBLE_EQ(form->methods.mt.AppResWeight, 0.5);
  ASSERT_FALSE(messages.Log().empty());
  form->MTMenus1->EffBerdimpedance1->trigger();
  EXPECT_TRUE(form->methods.mt.EffBerdImpedance);
  EXPECT_FALSE(form->MTMenus1->EffBerdimpedance1->isChecked());
}

// "MT data" and "Selected reference" (in "Advanced") are Options submenus; the tick of
// "Selected reference" is what the reference model reads.
TEST_F(MTMenuCommands, SelectedReferenceTogglesWhatTheInversionReads) {
  QMenu* options = BarMenu(form->menuBar(), "Options1", "Options");
  EXPECT_TRUE(options->actions().contains(form->MTMenus1->MTdata1->menuAction()));
  auto* advanced = options->findChild<QMenu*>("Advanced1", Qt::FindDirectChildrenOnly);
  ASSERT_TRUE(advanced);
  EXPECT_TRUE(advanced->actions().contains(form->MTMenus1->Selectedreference1));
  EXPECT_EQ(form->MTMenus1->Selectedreference1->text(), "Selected reference");
  form->MTMenus1->Selectedreference1->trigger();
  EXPECT_TRUE(form->kept.menus.Selectedreference1);
  EXPECT_TRUE(form->MTMenus1->Selectedreference1->isChecked());
  EXPECT_TRUE(EngineSettings(*form, *form->TModelSection2d1, {}).SelectedReference);
  form->MTMenus1->Selectedreference1->trigger();
  EXPECT_FALSE(EngineSettings(*form, *form->TModelSection2d1, {}).SelectedReference);
}

}  // namespace
}  // namespace qv
