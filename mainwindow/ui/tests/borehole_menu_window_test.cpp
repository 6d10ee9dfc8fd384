// The "Borehole" menu on the bundled survey: a borehole file loaded and drawn on the
// visible model section, a damaged file refused with the boreholes kept, and removal.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "mainwindow/ui/borehole_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "modeltools/borehole_file.h"
#include "modeltools/ui/borehole_chart.h"
#include "modeltools/ui/borehole_editor_form.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

// The answer of the replaced ChooseBoreholeFile hook. It is at file scope because the hook is a
// plain function pointer, whose lambda cannot capture.
std::string chosenFile;

// Fixture that opens the example survey with the borehole file dialog replaced. A test sets
// chosenFile, then calls the form's click handler directly and compares the kept list with the
// objects drawn from it.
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
    // The directory is shared by the tests of this fixture and not emptied, so each needs its own
    // file names. Creating it again when it exists is no error.
    dir_ = std::filesystem::path(::testing::TempDir()) / "borehole_menu_window";
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // The hook is static and would otherwise keep answering for later fixtures.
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
  // One entry per layer: bottoms at 3 and 8 give thicknesses 3 and 8 - 3 = 5. No curve is set
  // here; the loaded borehole has one with two points per layer.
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
  // Drawing is checked only on a visible chart: the model section if it is shown, otherwise the
  // third pseudosection. The list itself is checked in either case.
  if (shown->isVisible()) {
    EXPECT_EQ(objects.Picture(0)->ParentChart(), shown);
    EXPECT_FALSE(objects.Picture(0)->Picture().isNull());
    EXPECT_TRUE(form->grab().save(QString(QV_BINARY_DIR) + "/borehole_menu.png"));
  }

  // Loading the file again replaces the list: one borehole, drawn again.
  form->Carotage1Click();
  ASSERT_EQ(form->kept.Boreholes.Length(), 1);
  EXPECT_EQ(form->kept.Boreholes[0].caption, "BH-1");
  ASSERT_EQ(objects.Count(), 1);
  if (shown->isVisible()) EXPECT_EQ(objects.Picture(0)->ParentChart(), shown);

  // "Set column width": 25 lies outside 0.1 .. 20 and changes nothing; 5 applies to all.
  BoreholeList two{CopyBorehole(form->kept.Boreholes[0]), CopyBorehole(form->kept.Boreholes[0])};
  // Different widths, 2 and 3, let the refused 25 be seen to leave each borehole alone and the
  // accepted 5 to overwrite both.
  two[1].columnWidth = 3;
  form->kept.Boreholes = two;
  form->BoreholeObjects().Rebuild(two);
  // The answer has to be queued before the click, which asks for it at once.
  messages.InputNext("25");
  form->Boreholeswidth1Click();
  EXPECT_EQ(form->kept.Boreholes[0].columnWidth, 2);
  EXPECT_EQ(form->kept.Boreholes[1].columnWidth, 3);
  messages.InputNext("5");
  form->Boreholeswidth1Click();
  EXPECT_EQ(form->kept.Boreholes[0].columnWidth, 5);
  EXPECT_EQ(form->kept.Boreholes[1].columnWidth, 5);
  // Back to one borehole, and the drawn objects rebuilt to match the list, so that the checks
  // after the damaged file start from a known count.
  form->kept.Boreholes = BoreholeList{form->kept.Boreholes[0]};
  form->BoreholeObjects().Rebuild(form->kept.Boreholes);

  // A damaged file: a message, the boreholes kept.
  std::filesystem::resize_file(chosenFile, 110 * 8);
  // The file was just cut to 880 bytes. Loading must fail before the kept list is replaced, and
  // the message names the full path.
  form->Carotage1Click();
  EXPECT_EQ(form->kept.Boreholes.Length(), 1);
  ASSERT_FALSE(messages.Messages().empty());
  EXPECT_NE(messages.Messages().back().find(chosenFile + " is damaged"), std::string::npos);

  form->Removeboreholes1Click();
  EXPECT_TRUE(form->kept.Boreholes.IsEmpty());
  EXPECT_EQ(objects.Count(), 0);
}

// A log deeper than the model: the section keeps the model's depth and the curve is cut
// at the axis.
TEST_F(BoreholeMenuWindow, ALogDeeperThanTheModelKeepsTheModelsDepth) {
  TTModelSection2d& section = *form->TModelSection2d1;
  form->display.ModelType = 1;
  form->RefreshModelView();
  QApplication::processEvents();
  section.UpdateLayout();
  // Read after the events and the layout have settled, because these limits are later compared
  // exactly with those under the deep log.
  const double bottom = section.LeftAxis().Maximum(), top = section.LeftAxis().Minimum();
  carotagedata log;
  log.caption = "Log-1";
  log.displayKind = 0;
  log.position = (section.XMin + section.XMax) / 2;
  log.columnWidth = 5;
  log.ints = {0, 0, 255};
  // 51 points from depth 0 to 0.5 * 50 = 25, with readings 10 to 60. The assertion below makes
  // sure that this is more than twice the model's depth.
  for (int d = 0; d <= 50; ++d) log.curve.Append(complex{0.5 * d + 0.0, 10.0 + d});
  ASSERT_GT(log.curve.back().re, 2 * std::max(std::fabs(bottom), std::fabs(top)));
  form->kept.Boreholes = BoreholeList{log};
  PrepareLogCurves(form->kept.Boreholes);
  form->BoreholeObjects().Rebuild(form->kept.Boreholes);
  form->Drawc();
  section.UpdateLayout();
  // All 51 points stay in the series, so the cut at the axis concerns the drawing and not the
  // data.
  ASSERT_EQ(form->BoreholeObjects().Series(0)->Count(), 51);
  EXPECT_EQ(form->BoreholeObjects().Series(0)->ParentChart(), &section);
  EXPECT_DOUBLE_EQ(section.LeftAxis().Maximum(), bottom);
  EXPECT_DOUBLE_EQ(section.LeftAxis().Minimum(), top);
  EXPECT_TRUE(section.grab().save(QString(QV_BINARY_DIR) + "/borehole_deep_log.png"));
}

TEST_F(BoreholeMenuWindow, EditorTakesAndGivesBackTheBoreholes) {
  TTModelSection2d& section = *form->TModelSection2d1;
  carotagedata hole;
  hole.caption = "BH-2";
  hole.displayKind = 2;
  hole.position = (section.XMin + section.XMax) / 2;
  hole.columnWidth = 2;
  hole.layerDepths = {3, 8};
  hole.layerColors = {255, 65535};
  hole.layerPatterns = {8, 0};
  hole.layerTexts = {"clay", "sand"};
  // Turns the per-layer arrays into the form kept by the main window, with two curve points per
  // layer, which the menu must convert back for the editor.
  FromEditorLayers(hole);
  form->kept.Boreholes = BoreholeList{hole};
  form->BoreholeObjects().Rebuild(form->kept.Boreholes);

  auto* menus = form->findChild<TBoreholeMenus*>();
  ASSERT_NE(menus, nullptr);
  const auto previous = Tbhfrm1::RunModal;
  // Static locals can be used in the lambda without a capture, which RunModal as a function
  // pointer would not accept.
  static int layersSeen = 0;
  static bool background = false;
  static bool pictureHigh = false;
  // Plays the user while the editor would be open: it records what the editor received, renames a
  // layer, adds a second borehole and accepts. The assertions follow after the hook is restored,
  // so a failing one cannot leave it replaced.
  Tbhfrm1::RunModal = [](QDialog& d) {
    auto& editor = static_cast<Tbhfrm1&>(d);
    layersSeen = editor.Boreholes[0].layerDepths.Length();
    const QImage& column = editor.BoreholePicture(0)->Picture();
    pictureHigh = column.height() > 20;  // painted at the chart's size
    background = editor.BackgroundTool() && !editor.BackgroundTool()->Picture().isNull();
    // Index 1 is the second layer here. In the form given back each layer has two entries, so the
    // text is expected at indices 2 and 3.
    editor.Boreholes[0].layerTexts[1] = "silt";
    editor.show();
    editor.AddBorehole();
    editor.Edit2->setText("BH-3");
    editor.Boreholes[1].caption = "BH-3";
    editor.Boreholes[1].position += 6;
    editor.Boreholes[1].layerThicknesses[0] = 5;
    editor.Boreholes[1].layerPatterns[0] = 3;
    editor.Boreholes[1].layerColors[0] = 0xFF0000;
    // The thickness was changed directly in the record, so the layer depths must be derived from
    // it again before the editor goes on.
    ThicknessesToDepths(editor.Boreholes[1]);
    editor.SpeedButton6Click();
    editor.grab().save(QString(QV_BINARY_DIR) + "/borehole_editor_section.png");
    return static_cast<int>(QDialog::Accepted);
  };
  menus->Createboreholedata1Click();
  Tbhfrm1::RunModal = previous;
  EXPECT_EQ(layersSeen, 2);  // one entry per layer in the editor
  EXPECT_TRUE(background);
  EXPECT_TRUE(pictureHigh);
  ASSERT_EQ(form->kept.Boreholes.Length(), 2);
  const carotagedata& back = form->kept.Boreholes[0];
  ASSERT_EQ(back.curve.Length(), 4);  // two points per layer again
  // The curve runs 0, 3, 3, 8: the top and bottom of the first layer, then of the second.
  EXPECT_EQ(back.curve[0].re, 0);
  EXPECT_EQ(back.curve[1].re, 3);
  EXPECT_EQ(back.curve[3].re, 8);
  EXPECT_EQ(back.layerTexts[2], "silt");
  EXPECT_EQ(back.layerTexts[3], "silt");
  EXPECT_EQ(form->BoreholeObjects().Count(), 2);

  // "Load borehole data" of a layered-model file: the parameter asked, one column per
  // sounding.
  chosenFile = (dir_ / "two.mod1d").string();
  {
    // The inner block closes the stream, so the whole file is on disk before it is loaded.
    std::ofstream out(chosenFile);
    out << "format: vesk1d_models\nunits: m\nsounding_number: 1\nsounding_1_title: 1\n"
        << "sounding_1_line_pos: " << hole.position << "\npar_rho: 100 10\npar_eta: 1 2\n"
        << "par_thick: 4\n";
  }
  const auto previousChoice = ChooseMod1dParameter;
  // Picks eta, index 1, only if exactly two names are offered; the thickness must therefore not be
  // among the parameters. Otherwise -1 is returned.
  ChooseMod1dParameter = [](QWidget*, const std::vector<std::string>& names) {
    return names.size() == 2 && names[1] == "eta" ? 1 : -1;
  };
  form->Carotage1Click();
  ChooseMod1dParameter = previousChoice;
  // The load replaces the two boreholes from the editor with the single sounding, whose two layers
  // again give four curve points.
  ASSERT_EQ(form->kept.Boreholes.Length(), 1);
  EXPECT_EQ(form->kept.Boreholes[0].displayKind, 3);
  EXPECT_EQ(form->kept.Boreholes[0].ints[1], 1);
  EXPECT_EQ(form->kept.Boreholes[0].curve.Length(), 4);
  EXPECT_EQ(form->BoreholeObjects().Count(), 1);
}

}  // namespace
}  // namespace qv
