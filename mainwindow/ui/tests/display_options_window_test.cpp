// The display options of the main menu as a user meets them: cutting, electrode labels,
// contour and isoline options, the reset before new data, and the web-map key.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <string>

#include "dataio/data_table_reader.h"
#include "mainwindow/calc_handover.h"
#include "mainwindow/ui/cutting_menus.h"
#include "mainwindow/ui/distances_window.h"
#include "mainwindow/ui/electrode_label_menus.h"
#include "mainwindow/ui/graphics_option_menus.h"
#include "mainwindow/ui/layered_term_dialog.h"
#include "mainwindow/ui/tdem_cone_window.h"
#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/help_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/isolines_form.h"
#include "platform/chart/chart_text.h"
#include "platform/chart/line_series.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

// Builds the path from the source directory set at build time, so the tests read the surveys in
// the source tree rather than copies in the build directory.
std::string Example(const char* name) {
  return std::string(QV_SOURCE_DIR) + "/examples/" + name;
}

// Fixture for the option menus: a main form plus the registered model tool windows. The two dialog
// hooks it saves are static members shared by the whole process, so a test may replace them freely
// as long as TearDown puts them back.
class DisplayOptions : public testing::MainFormTest {
 protected:
  void SetUp() override {
    // Clearing first means the registry holds just the windows registered here, whatever an
    // earlier test left. Registration has to come before CreateProgramWindows, and the form is
    // made last.
    ClearWindowFactories();
    RegisterModelToolWindows();
    CreateProgramWindows();
    previousCutting_ = TCuttingMenus::RunUserCuttingDialog;
    previousIsolines_ = TGraphicsOptionMenus::RunIsolinesDialog;
    Create();
  }
  void TearDown() override {
    // A test's replacement would otherwise stay installed for later tests, which would then get
    // its canned choice instead of the real dialog.
    TCuttingMenus::RunUserCuttingDialog = previousCutting_;
    TGraphicsOptionMenus::RunIsolinesDialog = previousIsolines_;
    // The form goes before the program windows, the reverse of the order in SetUp.
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  // `n` electrodes 2 m apart, each with its mark on the model section.
  void SetElectrodes(int n) {
    // Electrodes and marks are filled side by side, so mark i belongs to electrode i. Marks start
    // with their one-based number: entry 3 reads "4" by index, while its position is 2.0 * 3 = 6
    // m.
    form->data.Electrodes = elecarray(n);
    platform::PointSeries& marks = *form->TModelSection2d1->ElectrodeSeries;
    marks.Clear();
    for (int i = 0; i < n; ++i) {
      form->data.Electrodes[i].xRead = form->data.Electrodes[i].x = 2.0 * i;
      marks.AddXY(2.0 * i, 0.0, QString::number(i + 1), platform::kBlack);
    }
  }
  void OpenExample() {
    ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
    ASSERT_TRUE(messages.Messages().empty());
  }

  // These are plain function pointers, so a replacement lambda cannot capture anything. Tests that
  // need to steer one do so through a static local variable.
  void (*previousCutting_)(TMainForm&) = nullptr;
  bool (*previousIsolines_)(QDialog&) = nullptr;
};

// Label spacing depends on both the number of electrodes and the kind of label. With 120
// electrodes, index labels are turned by 90 degrees and drawn at every 2nd mark, while distances
// stay level and are drawn at every 4th. With 20 electrodes every index is drawn.
TEST_F(DisplayOptions, ElectrodeLabelsSpacedByTheLengthOfTheLine) {
  // The reference stays good through the test because SetElectrodes clears and refills the same
  // series instead of replacing it.
  const platform::SeriesMarks& marks = form->TModelSection2d1->ElectrodeSeries->Marks;
  SetElectrodes(120);
  form->ElectrodeLabelMenus1->Index1->trigger();
  EXPECT_TRUE(marks.visible);
  EXPECT_EQ(marks.drawEvery, 2);
  EXPECT_EQ(marks.angle, 90);
  form->ElectrodeLabelMenus1->Distance1->trigger();
  EXPECT_EQ(marks.drawEvery, 4);
  EXPECT_EQ(marks.angle, 0);
  EXPECT_EQ(form->TModelSection2d1->ElectrodeSeries->Label(3).toStdString(), "6");
  // Calls the submenu's handler directly; the ticks are read after it has run and must follow the
  // label mode chosen last.
  form->ElectrodeLabelMenus1->Displayonelectrode1Click();
  EXPECT_TRUE(form->ElectrodeLabelMenus1->Distance1->isChecked());
  EXPECT_FALSE(form->ElectrodeLabelMenus1->Index1->isChecked());

  // The shorter line needs the menu item triggered again, since SetElectrodes changes only the
  // data and the marks. The spacing then falls from 2 back to 1.
  SetElectrodes(20);
  form->ElectrodeLabelMenus1->Index1->trigger();
  EXPECT_EQ(marks.drawEvery, 1);
  EXPECT_EQ(form->TModelSection2d1->ElectrodeSeries->Label(3).toStdString(), "4");
  form->ElectrodeLabelMenus1->Nothing1->trigger();
  EXPECT_FALSE(marks.visible);
  EXPECT_EQ(form->view.ElectrodeLabelMode, 0);
}

// On a survey: the electrodes of the model section carry their positions, every mark.
TEST_F(DisplayOptions, ElectrodeLabelsOnTheModelSection) {
  // Declared before the restoring struct on purpose: locals are destroyed in reverse order, so the
  // previous drawer is back in place before this one ceases to exist. Swapping the two would leave
  // a dangling pointer for a moment.
  MarkupTextDrawer markup;  // the titles as the program draws them
  struct Restore {
    const platform::ChartTextDrawer* plain;
    // Runs even when a failed ASSERT leaves the test early, so later tests do not draw with a
    // destroyed drawer.
    ~Restore() { platform::SetChartTextDrawer(plain); }
  } restore{platform::SetChartTextDrawer(&markup)};
  OpenExample();
  form->resize(1100, 760);
  form->show();
  form->ElectrodeLabelMenus1->Distance1->trigger();
  const platform::PointSeries& marks = *form->TModelSection2d1->ElectrodeSeries;
  ASSERT_EQ(marks.Count(), form->data.Electrodes.Length());
  EXPECT_EQ(marks.Marks.drawEvery, 1);
  EXPECT_EQ(marks.Label(1).toStdString(), "2");  // 2 m along the line
  // Lets the event loop run for 50 ms so that pending layout and paint events are handled before
  // the picture is taken.
  QTest::qWait(50);
  const QImage picture = form->TModelSection2d1->grab().toImage();
  EXPECT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/display_electrode_labels.png"));
}

TEST_F(DisplayOptions, UserDefinedCuttingNeedsALineOfTwoPoints) {
  static int points = 0;
  TCuttingMenus::RunUserCuttingDialog = [](TMainForm& f) {
    // Lays the points on a level line, 2 apart: with three points they are (0, 3), (2, 3) and (4,
    // 3).
    f.cut.UserCuttingPolygon = arofcomplexM(points);
    for (int i = 0; i < points; ++i) f.cut.UserCuttingPolygon[i] = complex{2.0 * i, 3.0};
  };
  // A single point makes no line, so the mode ends at NoCutting and the tick must sit on that
  // item, not on the one just triggered.
  points = 1;
  form->CuttingMenus1->Userdefined1->trigger();
  EXPECT_EQ(form->cut.Mode, CutMode::NoCutting);
  EXPECT_TRUE(form->CuttingMenus1->Nocutting1->isChecked());
  EXPECT_FALSE(form->CuttingMenus1->Userdefined1->isChecked());
  points = 3;
  form->CuttingMenus1->Userdefined1->trigger();
  EXPECT_EQ(form->cut.Mode, CutMode::UserDefined);
  EXPECT_TRUE(form->CuttingMenus1->Userdefined1->isChecked());
  EXPECT_FALSE(form->CuttingMenus1->Nocutting1->isChecked());
  form->CuttingMenus1->Nocutting1->trigger();
  EXPECT_EQ(form->cut.Mode, CutMode::NoCutting);
  EXPECT_FALSE(form->CuttingMenus1->Userdefined1->isChecked());
}

TEST_F(DisplayOptions, CuttingAngleTakesOneTo85Degrees) {
  // Differs from every answer below, so the first case proves that 30 was really taken over.
  form->cut.CuttingAngle = 40.0;
  // The cases run in order and each starts from the angle the previous one left. 30 is accepted;
  // 90, 0 and a cancelled box all keep that 30; 85 is accepted as the upper limit. Reordering them
  // changes the expected angles.
  const struct {
    std::optional<std::string> answer;
    double angle;
  } cases[] = {{"30", 30.0}, {"90", 30.0}, {"0", 30.0}, {std::nullopt, 30.0}, {"85", 85.0}};
  for (const auto& c : cases) {
    // The answer is queued before the trigger, because the input box is opened and answered while
    // the trigger is still running.
    messages.InputNext(c.answer);
    form->CuttingMenus1->Cuttingangle2->trigger();
    EXPECT_EQ(form->cut.CuttingAngle, c.angle) << c.answer.value_or("(cancel)");
  }
  // The item's caption shows the current angle; it is checked after the menu's own handler has
  // run, as it would when a user opens the menu.
  form->CuttingMenus1->Cutting1Click();
  EXPECT_EQ(form->CuttingMenus1->Cuttingangle2->text().toStdString(), "Cutting angle 85");
  form->CuttingMenus1->Semitransparent1->trigger();
  EXPECT_TRUE(form->cut.SemitransparentCutting);
  EXPECT_TRUE(form->CuttingMenus1->Semitransparent1->isChecked());
}

// The ticks that the calculation reads reach the settings it is handed.
TEST_F(DisplayOptions, InversionSwitchesReachTheCalculation) {
  // Collects the settings afresh from the form on each call, so the two results are independent
  // snapshots taken before and after the ticks change.
  auto settings = [this] {
    return EngineSettings(*form, *form->TModelSection2d1, CalcRunOptions{});
  };
  // Comparing with a snapshot instead of with true or false keeps the test valid if the default of
  // a switch changes; what counts is that one trigger flips it.
  const CalcSettings before = settings();
  form->CuttingMenus1->OFFoutofcut1->trigger();
  form->CuttingMenus1->Completejacobien1->trigger();
  form->CuttingMenus1->Diagonalflatnessfilter1->trigger();
  form->CuttingMenus1->Groupcells1->trigger();
  const CalcSettings after = settings();
  EXPECT_NE(after.OFFoutofcut1, before.OFFoutofcut1);
  EXPECT_NE(after.Completejacobien1, before.Completejacobien1);
  EXPECT_NE(after.Diagonalflatnessfilter1, before.Diagonalflatnessfilter1);
  EXPECT_NE(after.Groupcells1, before.Groupcells1);
  // This tick is looked up in the form's kept display settings, not in the settings handed to the
  // calculation.
  form->CuttingMenus1->writepointsoutofcut1->trigger();
  EXPECT_TRUE(form->kept.display.ticks.writepointsoutofcut1);
}

TEST_F(DisplayOptions, SmoothnessDegreeFrom1To30) {
  // Again a running sequence: 30 is the upper limit, 0 and 31 are refused and keep 30, 1 is the
  // lower limit, text and a cancelled box keep 1, and 7.4 becomes 7. That last value is what the
  // caption check after the loop expects.
  const struct {
    std::optional<std::string> answer;
    int passes;
  } cases[] = {{"30", 30}, {"0", 30},         {"31", 30}, {"1", 1},
               {"x", 1},   {std::nullopt, 1}, {"7.4", 7}};
  for (const auto& c : cases) {
    messages.InputNext(c.answer);
    form->GraphicsOptionMenus1->Smoothnessdegree1->trigger();
    EXPECT_EQ(form->view.SmoothnessDegree, c.passes) << c.answer.value_or("(cancel)");
  }
  form->GraphicsOptionMenus1->Graphics1Click();
  EXPECT_EQ(form->GraphicsOptionMenus1->Smoothnessdegree1->text().toStdString(), "Smoothness    7");
  // The tick is the inverse of the stored flag: one trigger turns fast isolines on and so takes
  // the high quality tick off.
  form->GraphicsOptionMenus1->Highqualityisolines1->trigger();
  EXPECT_TRUE(form->view.FastIsolines);
  EXPECT_FALSE(form->GraphicsOptionMenus1->Highqualityisolines1->isChecked());
}

TEST_F(DisplayOptions, PseudoColorsGoToTheModelOnlyFromApparentResistivity) {
  OpenExample();
  TPseudoSection2d& data = *form->PseudoSection2d1;
  TTModelSection2d& model = *form->TModelSection2d1;
  // Gives the data section a palette of its own. The ASSERT_NE below guards the test: with equal
  // palettes, neither "copied" nor "left alone" could be told apart.
  ApplyPalettePreset(data.ImagePalette, 2);
  const std::string own = model.Palette.PaletteToString();
  ASSERT_NE(own, data.ImagePalette.PaletteToString());

  form->display.DataType = 1;  // resistance: its colours mean something else
  form->GraphicsOptionMenus1->Copypseudocolorstomodel1->trigger();
  EXPECT_EQ(model.Palette.PaletteToString(), own);

  // With data type 0 the same trigger copies the palette to the block model and to the contour
  // view as well.
  form->display.DataType = 0;
  form->GraphicsOptionMenus1->Copypseudocolorstomodel1->trigger();
  EXPECT_EQ(model.Palette.PaletteToString(), data.ImagePalette.PaletteToString());
  EXPECT_EQ(form->PseudoSection2d3->ImagePalette.PaletteToString(),
            data.ImagePalette.PaletteToString());
  // ColorTableHigh is the last valid index, so the table needs one entry more; a copied palette of
  // another size would break that relation.
  EXPECT_EQ(model.Palette.ColorTable.Length(), model.ColorTableHigh + 1);
  // The scale limits travel with the palette, otherwise one colour would stand for different
  // values in the two sections.
  EXPECT_EQ(model.ScaleMin, data.ScaleMin);
  EXPECT_EQ(model.ScaleMax, data.ScaleMax);
}

TEST_F(DisplayOptions, UserIsolinesAreTheChosenLevelsOfTheContourView) {
  OpenExample();
  // Switches to the contour view first; the user isolines item is then expected to be visible once
  // the menu handler has run.
  form->Contoursection1Click();
  TPseudoSection2d& contour = *form->PseudoSection2d3;
  // More than five levels guarantee that indexes 2 and 4 exist and that unchosen levels lie below,
  // between and above them.
  ASSERT_GT(contour.Levels.Length(), 5);
  form->GraphicsOptionMenus1->Graphics1Click();
  EXPECT_TRUE(form->GraphicsOptionMenus1->Setuserisolines1->isVisible());

  static bool apply = false;
  // Stands in for the dialog; its return value tells whether the choice is applied. The levels are
  // chosen even when it returns false, so the cancelled run proves that the choice is dropped. The
  // cast relies on the caller passing a Tcntfrm.
  TGraphicsOptionMenus::RunIsolinesDialog = [](QDialog& dialog) {
    auto& isolines = static_cast<Tcntfrm&>(dialog);
    EXPECT_FALSE(isolines.Statistics.valueHistogram.empty());
    isolines.UserIsolines = {isolines.IsolineLevels[2], isolines.IsolineLevels[4]};
    return apply;
  };
  // A copy of the visibility flags, so that the comparison is not made against the array the menu
  // may have changed.
  const std::vector<bool> shown = contour.LevelVisible.ToVector();
  form->GraphicsOptionMenus1->Setuserisolines1->trigger();  // cancelled
  EXPECT_EQ(contour.LevelVisible.ToVector(), shown);

  apply = true;
  form->GraphicsOptionMenus1->Setuserisolines1->trigger();
  ASSERT_EQ(contour.LevelVisible.Length(), contour.Levels.Length());
  for (int i = 0; i < contour.LevelVisible.Length(); ++i)
    EXPECT_EQ(contour.LevelVisible[i], i == 2 || i == 4) << "level " << i;
  // Both flags mark the levels as the user's own. Opening new data has to clear FixedLevels again,
  // which the next test checks.
  EXPECT_TRUE(contour.FixedLevels);
  EXPECT_TRUE(contour.UserLimits);
}

// New data start without what the views kept of the old: the cutting lines, the record
// filter, the boundaries and the user levels.
TEST_F(DisplayOptions, NewDataResetTheViews) {
  // A survey has to be open before the settings are changed, because opening data is the very step
  // that resets them. Every value set below differs from what is expected after the second open.
  OpenExample();
  form->cut.Mode = CutMode::NoCutting;
  form->cut.UserCuttingPolygon = arofcomplexM{complex{0, 1}, complex{5, 2}};
  form->cut.AppliedUserCuttingPolygon = arofcomplexM{complex{0, 1}, complex{5, 2}};
  form->cut.RayCuttingPolygon = arofcomplexM{complex{0, 1}};
  form->prep.RecordFilterIndex = 3;
  form->boundaries.Lines = DynArray<BoundaryLine>(1);
  form->PseudoSection2d3->FixedLevels = true;
  form->PseudoSection2d1->UserLimits = true;
  // An axis setting with its two "fixed limit" switches on (fields 8 and 16 here).
  const std::string fixedAxis = "1 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1";
  // The axis setting is one string of 18 fields, so a reset has to edit single fields within it
  // and leave the rest as they were.
  form->kept.display.charts.ModelSectionLeftAxis = fixedAxis;
  form->kept.display.charts.PseudoSection1Axes[1] = fixedAxis;

  ASSERT_EQ(form->OpenData(Example("wenner_ip_flat.qvd")), readresult::Data);
  EXPECT_EQ(form->cut.Mode, CutMode::ByAngle);
  EXPECT_TRUE(form->cut.UserCuttingPolygon.IsEmpty());
  EXPECT_TRUE(form->cut.AppliedUserCuttingPolygon.IsEmpty());
  EXPECT_TRUE(form->cut.RayCuttingPolygon.IsEmpty());
  EXPECT_EQ(form->prep.RecordFilterIndex, -1);
  EXPECT_TRUE(form->boundaries.Lines.IsEmpty());
  EXPECT_TRUE(form->BoundaryMenus1->BoundaryLines.empty());
  EXPECT_FALSE(form->PseudoSection2d3->FixedLevels);
  // Counted from 0, fields 8 and 16 have gone from 1 to 0, and the other sixteen are unchanged:
  // the limits become automatic while the remaining axis settings survive.
  const std::string automaticAxis = "1 0 1 1 1 1 1 1 0 1 1 1 1 1 1 1 0 1";
  EXPECT_EQ(form->kept.display.charts.ModelSectionLeftAxis, automaticAxis);
  EXPECT_EQ(form->kept.display.charts.PseudoSection1Axes[1], automaticAxis);
  // The menu must follow the mode that the reset chose, ByAngle, and not the NoCutting set before.
  form->CuttingMenus1->Cutting1Click();
  EXPECT_TRUE(form->CuttingMenus1->Cuttingangle1->isChecked());
  // The new data are drawn all the same.
  EXPECT_EQ(form->PseudoSection2d1->PointSeries->Count(), DatumCount(form->data.Sources));
}

// The key is typed masked, never recorded in the clear; a cancelled box keeps it.
TEST_F(DisplayOptions, MapKeyIsKeptAsTypedAndNeverShown) {
  // Starting from a known key makes a cancelled box distinguishable from one that empties the key.
  form->services.MapApiKey = "old-key";
  messages.InputNext(std::nullopt);
  form->HelpMenus1->Bingmapsapikey1->trigger();
  EXPECT_EQ(form->services.MapApiKey, "old-key");
  messages.InputNext("user-key-42");
  form->HelpMenus1->Bingmapsapikey1->trigger();
  EXPECT_EQ(form->services.MapApiKey, "user-key-42");
  int boxes = 0;
  for (const auto& entry : messages.Log()) {
    // Both test keys contain "key" in small letters, so this one search finds either of them in
    // any logged text. The search is case-sensitive, which is why the prompt "API_KEY" does not
    // trip it.
    EXPECT_EQ(entry.text.find("key"), std::string::npos) << entry.text;
    if (entry.kind == platform::ScriptedMessages::Entry::Kind::Input) {
      EXPECT_EQ(entry.text, "API_KEY");
      ++boxes;
    }
  }
  // One cancelled box and one answered box. Without this count the loop would also pass on an
  // empty log.
  EXPECT_EQ(boxes, 2);
}

// The three settings windows exist once for the program, with the callers' fields.
TEST_F(DisplayOptions, SettingsWindowsHoldTheirFieldsAndLimits) {
  auto* distances = qobject_cast<Tdstncfrm*>(ProgramWindow("Tdstncfrm"));
  ASSERT_NE(distances, nullptr);
  EXPECT_EQ(distances->windowTitle().toStdString(), "Distances from (A+B)/2");
  EXPECT_EQ(distances->Distances(), (std::array<double, 3>{0, 0, 0}));
  // A decimal comma is read like a point, text that is no number gives 0, and negative distances
  // are allowed: "1,5", "echo" and "-2" become 1.5, 0 and -2.
  distances->Edit1->setText("1,5");
  distances->Edit2->setText("echo");
  distances->Edit3->setText("-2");
  EXPECT_EQ(distances->Distances(), (std::array<double, 3>{1.5, 0, -2}));

  auto* cone = qobject_cast<Tfrmtdemcn*>(ProgramWindow("Tfrmtdemcn"));
  ASSERT_NE(cone, nullptr);
  EXPECT_EQ(cone->ComboBox1->currentText().toStdString(), "Percents");
  // Not in metres, the stored values are fractions and the fields show percents: 0.2 appears as 20
  // and 0.5 as 50.
  cone->Show(tem::TEMConeSettings{false, 0.2, 0.5});
  EXPECT_EQ(cone->Edit1->text().toStdString(), "20");
  EXPECT_EQ(cone->Edit2->text().toStdString(), "50");
  // Changing the unit leaves the typed numbers alone. The 20 in the first field is therefore taken
  // as 20 metres, not converted back to 0.2, and the new 12 is taken as it stands.
  cone->ComboBox1->setCurrentIndex(1);
  cone->Edit2->setText("12");
  tem::TEMConeSettings taken;
  ASSERT_TRUE(cone->Take(taken));
  EXPECT_TRUE(taken.TEMConeInMeters);
  EXPECT_EQ(taken.TEMConeTop, 20.0);
  EXPECT_EQ(taken.TEMConeBottom, 12.0);

  auto* layered = qobject_cast<Thrzsm*>(ProgramWindow("Thrzsm"));
  ASSERT_NE(layered, nullptr);
  // Checks the starting value and the spin box limits the window is created with, before any
  // caller has filled it.
  EXPECT_EQ(layered->Edit6->text().toStdString(), "1");
  EXPECT_EQ(layered->Edit6->toolTip().toStdString(), "Minimum velocity for color scale");
  EXPECT_EQ(layered->SpinEdit1->maximum(), 5);
  EXPECT_EQ(layered->SpinEdit2->minimum(), 1);
  EXPECT_EQ(layered->SpinEdit2->maximum(), 6);
}

}  // namespace
}  // namespace qv
