/*
 * Exercises the windows around a pseudosection, from the level editor, setup form and popup
 * commands to the histogram and min/max forms, with no person at the screen. Scripted subclasses
 * override the protected calls that would wait for a dialog and answer them from public fields
 * that a test sets first. Fixtures build the window under test with known levels or a synthetic
 * section; a test then clicks, types or calls a handler, and reads back the public state, the
 * drawn pixels, the files written or the messages caught. The popup fixture builds on the setup
 * fixture and swaps the installed popup commands for the length of a test. Pictures go to the
 * build folder, while the Surfer tests share files in the private folder.
 */
#include "platform/tests/test_paths.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <tuple>

#include "numeric/number_text.h"
#include "platform/chart/chart_text.h"
#include "platform/messages.h"
#include "platform/private_folder.h"
#include "presentation/ui/automatic_levels_form.h"
#include "presentation/ui/contour_level_editor.h"
#include "presentation/ui/histogram_form.h"
#include "presentation/ui/min_max_form.h"
#include "presentation/ui/pseudo_section_popup.h"
#include "presentation/ui/pseudo_setup_form.h"
#include "sections/contour_level_file.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/palette_editor.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Red sits in the lowest byte and blue in the third, so Rgb(1, 2, 3) is 0x030201. Components must
// lie in 0 to 255, as a larger one would spill into its neighbour.
constexpr std::int32_t Rgb(int r, int g, int b) {
  return r | (g << 8) | (b << 16);
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, so a missing file shows up as a failed comparison in the test.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A Wenner-like section of 20 to 400 ohm m.
void FillSection(TPseudoSection2d& s) {
  // PointCount runs one above the number of points, so 1 means an empty section.
  s.PointCount = 1;
  // Each level has 41 - 3 * level points, that is 38, 35, 32, 29 and 26, or 160 in all. The rows
  // get shorter with depth and stay centred on x = 20: level 1 spans 1.5 to 38.5, level 5 spans
  // 7.5 to 32.5.
  for (int level = 1; level <= 5; ++level)
    for (int i = 0; i + 3 * level <= 40; ++i) {
      const double x = i + 1.5 * level, z = 0.5 * level;
      // The peak lies at x = 20, z = 1.5. Level 3 has that depth, but its nearest points are at x
      // = 19.5 and 20.5, so the largest value is about 398.4 and not quite 400.
      s.AddPoint(x, z, 20 + 380 * std::exp(-(x - 20) * (x - 20) / 60 - (z - 1.5) * (z - 1.5)),
                 false);
    }
  s.ColorBarTitle = "Ohm.m";
  s.RebuildSection(true);
  s.UpdateColorScaleLimits();
  s.RefreshPoints();
}

// The level editor with its dialogs answered by the test.
class ScriptedLevelEditor : public Tcontsetfrm {
 public:
  // Empty stands for a cancelled colour dialog. colorRequests counts cancelled requests too.
  std::optional<std::int32_t> nextColor;
  int colorRequests = 0;
  // What the "Automatic" dialog is answered with; nothing: cancelled.
  std::optional<std::tuple<QString, QString, bool>> automatic;
  // Runs in place of the palette dialog and may change the palette through the editor it is given;
  // left unset, the palette stays as it was.
  std::function<void(Tgradfrmsetup&)> paletteEdit;
  std::string openName, saveName;

 protected:
  std::optional<std::int32_t> PickColor(std::int32_t) override {
    ++colorRequests;
    return nextColor;
  }
  // The answers are put into the form's own widgets as text, so the editor's reading and checking
  // of that text is tested as well. The return value says whether the dialog was accepted.
  bool RunAutomatic(Tmimalevfrm& form) override {
    if (!automatic) return false;
    form.Edit1->setText(std::get<0>(*automatic));
    form.Edit2->setText(std::get<1>(*automatic));
    form.CheckBox1->setChecked(std::get<2>(*automatic));
    return true;
  }
  void RunPaletteEditor(Tgradfrmsetup& editor) override {
    if (paletteEdit) paletteEdit(editor);
  }
  std::string AskOpenFileName() override { return openName; }
  std::string AskSaveFileName() override { return saveName; }
};

struct LevelEditorFixture : ::testing::Test {
  LevelEditorFixture() : handler(messages) {
    // Four levels need five interval colours, four isoline colours and four flags.
    // IntervalColors[i] belongs below Levels[i] and IntervalColors[i + 1] above it, so the last
    // colour covers everything above 100.
    editor.Levels = {10, 20, 50, 100};
    editor.IntervalColors = {Rgb(0, 0, 255), Rgb(0, 255, 255), Rgb(0, 255, 0), Rgb(255, 255, 0),
                             Rgb(255, 0, 0)};
    editor.IsolineColors = {Rgb(0, 0, 0), Rgb(128, 0, 128), Rgb(0, 0, 0), Rgb(255, 0, 255)};
    editor.LevelVisible = {true, false, true, true};
    editor.LevelCount = 4;
    // The editor gets plain pointers to palettes that the fixture owns. They are declared before
    // the editor and so outlive it.
    editor.IsolinePalette = &isolinePalette;
    editor.ImagePalette = &imagePalette;
    // The table is a copy of the arrays. A test that changes Levels or ValueFactor directly has to
    // call this again before it looks at the cells.
    editor.FillGrid();
    editor.resize(380, 260);
    editor.show();
    // Lets the event loop run once the window is shown, because the tests depend on laid-out cell
    // rectangles for clicks and pixel checks.
    QTest::qWait(10);
  }
  // Gives a point in viewport coordinates, two pixels inside the upper or lower edge of the cell.
  // Rows count from 0 here, whereas GridMouseDown takes row 0 as the header and row 1 as the first
  // level.
  QPoint CellPoint(int row, int column, bool upper) {
    const QRect r =
        editor.AdvStringGrid1->visualRect(editor.AdvStringGrid1->model()->index(row, column));
    return QPoint(r.center().x(), upper ? r.top() + 2 : r.bottom() - 2);
  }
  platform::ScriptedMessages messages;
  // Declared after messages because it refers to them; it is therefore destroyed first.
  platform::ScopedMessageHandler handler;
  TGradPalette isolinePalette, imagePalette;
  ScriptedLevelEditor editor;
};

TEST_F(LevelEditorFixture, TableShowsColourChangesIsolinesAndCheckBoxes) {
  QTableWidget& grid = *editor.AdvStringGrid1;
  ASSERT_EQ(grid.rowCount(), 4);
  EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), "C_color");
  EXPECT_EQ(grid.horizontalHeaderItem(4)->text(), "L_visible");
  EXPECT_EQ(grid.item(2, 3)->text(), "50");
  EXPECT_EQ(grid.item(1, 4)->checkState(), Qt::Unchecked);
  const QImage picture = editor.grab().toImage();
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/edit-levels.png"));
  // Row 3 (index 2): the interval below 50 above the middle, the one above it below.
  const QPoint offset = grid.viewport()->mapTo(&editor, QPoint(0, 0));
  // visualRect answers in viewport coordinates but the picture covers the whole editor, so the
  // rectangle is moved by the position of the viewport inside the editor.
  const QRect cell = grid.visualRect(grid.model()->index(2, 1)).translated(offset);
  const qreal dpr = picture.devicePixelRatio();
  // The picture is in device pixels. At a ratio of 2, the widget point (10, 5) is read at (20,
  // 10).
  auto at = [&](int x, int y) { return picture.pixelColor(QPoint(x, y) * dpr); };
  EXPECT_EQ(at(cell.center().x(), cell.top() + 2), QColor(0, 255, 0));
  EXPECT_EQ(at(cell.center().x(), cell.bottom() - 2), QColor(255, 255, 0));
  const QRect line = grid.visualRect(grid.model()->index(1, 2)).translated(offset);
  const int middle = (line.top() + line.bottom()) / 2;
  // The isoline is a stripe through the middle of the cell on white ground. This level is hidden,
  // and its colour is shown in the table all the same.
  EXPECT_EQ(at(line.center().x(), middle), QColor(128, 0, 128));
  EXPECT_EQ(at(line.center().x(), line.top() + 2), QColor(Qt::white));
}

TEST_F(LevelEditorFixture, RightClicksPickTheColourOfTheHalfClicked) {
  editor.nextColor = Rgb(1, 2, 3);
  // The lower half of row 3's colour cell: the interval above the third level.
  QTest::mouseClick(editor.AdvStringGrid1->viewport(), Qt::RightButton, {}, CellPoint(2, 1, false));
  EXPECT_EQ(editor.IntervalColors[3], Rgb(1, 2, 3));
  editor.nextColor = Rgb(4, 5, 6);
  QTest::mouseClick(editor.AdvStringGrid1->viewport(), Qt::RightButton, {}, CellPoint(2, 1, true));
  EXPECT_EQ(editor.IntervalColors[2], Rgb(4, 5, 6));
  editor.nextColor = Rgb(7, 8, 9);
  QTest::mouseClick(editor.AdvStringGrid1->viewport(), Qt::RightButton, {}, CellPoint(0, 2, true));
  EXPECT_EQ(editor.IsolineColors[0], Rgb(7, 8, 9));
  // A cancelled colour dialog changes nothing; the last row's lower half is the top
  // interval.
  editor.nextColor.reset();
  // Row 4 counts the header as row 0, so it is the fourth and last level; its lower half stands
  // for IntervalColors[4].
  editor.GridMouseDown(4, 1, Qt::RightButton, false);
  EXPECT_EQ(editor.IntervalColors[4], Rgb(255, 0, 0));
  EXPECT_EQ(editor.colorRequests, 4);
  // Three colours have been replaced by now, yet the flag is still down: picking single colours
  // does not raise it.
  EXPECT_FALSE(editor.Changed);
}

TEST_F(LevelEditorFixture, VisibilityHeaderAndCheckBoxes) {
  // On the header of the visibility column the right button hides all levels, and the left button,
  // clicked below, shows them all.
  editor.GridMouseDown(0, 4, Qt::RightButton, false);
  for (bool v : editor.LevelVisible) EXPECT_FALSE(v);
  EXPECT_EQ(editor.AdvStringGrid1->item(0, 4)->checkState(), Qt::Unchecked);
  QHeaderView* header = editor.AdvStringGrid1->horizontalHeader();
  const QPoint visibleHeader(header->sectionViewportPosition(4) + 5, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, visibleHeader);
  for (bool v : editor.LevelVisible) EXPECT_TRUE(v);
  // Qt reports an item change made from code just like one made with the mouse, so this takes the
  // same path into LevelVisible as a click on the box.
  editor.AdvStringGrid1->item(1, 4)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(editor.LevelVisible[1]);
}

TEST_F(LevelEditorFixture, TypedLevelsAreTakenOnlyWhenTheyAreNumbers) {
  // The cells show level times factor and typed text is divided by it again: 20 is shown as 20000,
  // and a typed 25000 is stored as 25. Text that is no number is replaced by the old value.
  editor.ValueFactor = 1000;  // shown in thousands
  editor.FillGrid();
  editor.AdvStringGrid1->item(1, 3)->setText("abc");
  EXPECT_EQ(editor.Levels[1], 20);
  EXPECT_FALSE(editor.Changed);
  EXPECT_EQ(editor.AdvStringGrid1->item(1, 3)->text(), "20000");
  editor.AdvStringGrid1->item(1, 3)->setText("25000");
  EXPECT_EQ(editor.Levels[1], 25);
  EXPECT_TRUE(editor.Changed);
}

TEST_F(LevelEditorFixture, AutomaticLevelsFromTheValueHeader) {
  editor.automatic = std::make_tuple(QString("0.5"), QString("1200"), true);
  // The present number of levels decides how many the dialog produces, so only the length of this
  // array matters here.
  editor.Levels = arofdoubleM(12);
  editor.FillGrid();
  editor.GridMouseDown(0, 3, Qt::RightButton, false);
  EXPECT_TRUE(editor.Changed);
  // Plain logarithmic steps would put this level at 0.5 * 2400^(5/11), about 17.2. The expected
  // value is a round 20, while the last level keeps the typed maximum of 1200.
  EXPECT_EQ(editor.Levels[5], 20);
  EXPECT_EQ(editor.AdvStringGrid1->item(11, 3)->text(), "1200");
  // One level: the minimum, no crash.
  editor.Levels = {7};
  editor.automatic = std::make_tuple(QString("3"), QString("9"), false);
  editor.FillGrid();
  editor.GridMouseDown(0, 3, Qt::RightButton, false);
  ASSERT_EQ(editor.Levels.Length(), 1);
  EXPECT_EQ(editor.Levels[0], 3);
  // Crossed limits, or a logarithm of 0: nothing changes.
  editor.Changed = false;
  editor.automatic = std::make_tuple(QString("9"), QString("3"), false);
  editor.GridMouseDown(0, 3, Qt::RightButton, false);
  editor.automatic = std::make_tuple(QString("0"), QString("3"), true);
  editor.GridMouseDown(0, 3, Qt::RightButton, false);
  EXPECT_EQ(editor.Levels[0], 3);
  EXPECT_FALSE(editor.Changed);
}

TEST_F(LevelEditorFixture, PaletteHeadersRecolourFromThePalettes) {
  int histogramBins = -1;
  // Stands in for the user: it notes the histogram the editor was given and turns the palette into
  // a ramp from black to white. The colours are then spread over the whole ramp, so the first
  // entry is black and the last white whatever their number. The starting value of -1 would reveal
  // that the callback never ran.
  editor.paletteEdit = [&](Tgradfrmsetup& palette) {
    histogramBins = palette.PaletteHistogram.Length();
    palette.EditedPalette->TickColors = {Rgb(0, 0, 0), Rgb(255, 255, 255)};
    palette.EditedPalette->TickPositions = {0, 100};
  };
  editor.HistogramValues = {15, 30, 70};
  editor.GridMouseDown(0, 1, Qt::RightButton, false);
  EXPECT_EQ(histogramBins, 25);  // five bins per interval of 4 levels and the two ends
  ASSERT_EQ(editor.IntervalColors.Length(), 5);
  EXPECT_EQ(editor.IntervalColors[0], Rgb(0, 0, 0));
  EXPECT_EQ(editor.IntervalColors[4], Rgb(255, 255, 255));
  editor.GridMouseDown(0, 2, Qt::RightButton, false);
  ASSERT_EQ(editor.IsolineColors.Length(), 4);
  EXPECT_EQ(editor.IsolineColors[3], Rgb(255, 255, 255));
}

TEST_F(LevelEditorFixture, FilesLoadWholeOrNotAtAll) {
  QTemporaryDir dir;
  const std::string saved = dir.filePath("levels.txt").toStdString();
  // The name is given with .txt on purpose: the file must appear as levels.lvl, with the extension
  // replaced.
  editor.saveName = saved;
  editor.SpeedButton1Click();
  const std::string lvl = dir.filePath("levels.lvl").toStdString();
  ASSERT_TRUE(QFile::exists(QString::fromStdString(lvl)));

  // A damaged file: the levels stay, the message names the file and the line.
  const std::string damaged = dir.filePath("damaged.lvl").toStdString();
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the editor reads it.
  std::ofstream(damaged) << "LVL2\n'Level Flags\nnothing here\n";
  editor.openName = damaged;
  editor.SpeedButton2Click();
  EXPECT_EQ(editor.Levels.Length(), 4);
  EXPECT_FALSE(editor.Changed);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find(damaged + ": no contour level"), std::string::npos);

  // The saved file reads back, isolines hidden where they were.
  editor.Levels = {1};
  // Levels was cut to one entry just above, so the four levels checked below can come only from
  // the file.
  editor.openName = lvl;
  editor.SpeedButton2Click();
  EXPECT_TRUE(editor.Changed);
  ASSERT_EQ(editor.Levels.Length(), 4);
  EXPECT_EQ(editor.Levels[3], 100);
  EXPECT_FALSE(editor.LevelVisible[1]);
  EXPECT_TRUE(editor.LevelVisible[2]);
  EXPECT_EQ(editor.LevelCount, 4);
  EXPECT_EQ(editor.AdvStringGrid1->rowCount(), 4);
  EXPECT_EQ(imagePalette.TickColors.Length(), 5);  // palettes follow the colours
}

// The setup dialog with the level editor answered by the test.
class ScriptedSetupForm : public TPseudosetupForm {
 public:
  std::function<void(Tcontsetfrm&)> editLevels;

 protected:
  void RunLevelEditor(Tcontsetfrm& editor) override {
    if (editLevels) editLevels(editor);
  }
};

struct SetupFixture : ::testing::Test {
  SetupFixture() {
    section.resize(700, 350);
    section.show();
    FillSection(section);
  }
  // The form keeps a pointer to the section it edits, so the section is declared first and
  // outlives the form.
  TPseudoSection2d section;
  ScriptedSetupForm form;
};

TEST_F(SetupFixture, LoadShowsTheSectionAndHidesLabelsWhereTheyAreDisabled) {
  section.MarginLeft = 33;
  section.IsolinesVisible = false;
  section.LabelsVisible = true;
  form.LoadFromSection(section);
  EXPECT_EQ(form.PSLeftval->value(), 33);
  // Nothing has set a level count so far; 15 is what a new section starts with.
  EXPECT_EQ(form.PSLevNum->value(), 15);
  EXPECT_FALSE(form.CheckBox2->isHidden());
  // Without isolines the labels box is off but keeps its state.
  EXPECT_FALSE(form.CheckBox2->isEnabled());
  EXPECT_TRUE(form.CheckBox2->isChecked());
  EXPECT_FALSE(form.PSExtMin->isEnabled());
  section.LabelsDisabled = true;
  form.LoadFromSection(section);
  EXPECT_TRUE(form.CheckBox2->isHidden());
}

TEST_F(SetupFixture, LimitThatIsNoNumberFallsBackToTheDataLimits) {
  form.LoadFromSection(section);
  form.PSuseExternal->setChecked(true);
  form.PSExtMin->setText("50");
  form.PSExtMax->setText("abc");
  form.StoreToSection();
  // The limits count as a pair. The valid 50 is dropped together with the unusable maximum, so the
  // scale runs over the data range again.
  EXPECT_EQ(section.ScaleMin, section.AutoMin);  // no maximum: no user limits in force
  EXPECT_EQ(section.ScaleMax, section.AutoMax);
  // Applying also writes the limits in force back into the two fields, replacing both the 50 and
  // the "abc".
  form.abcPicBtn3Click();
  EXPECT_EQ(form.PSExtMin->text().toStdString(), FormatValue(section.AutoMin, 0, true));
  EXPECT_EQ(form.PSExtMax->text().toStdString(), FormatValue(section.AutoMax, 0, true));
  form.PSExtMin->setText("30");
  form.PSExtMax->setText("200");
  form.abcPicBtn3Click();
  EXPECT_EQ(section.ScaleMin, 30);
  EXPECT_EQ(section.ScaleMax, 200);
}

TEST_F(SetupFixture, SettingsLockTheLevelsAndTakeTheEditedOnesBack) {
  section.LevelVisible = arofboolM(3, false);  // flags that do not match the levels
  form.LoadFromSection(section);
  // The new count has not been applied yet. The editor must still open with six levels, so the
  // button has to bring the section up to the form's settings first.
  form.PSLevNum->setValue(6);
  int shownLevels = 0;
  bool allVisible = false;
  form.editLevels = [&](Tcontsetfrm& editor) {
    shownLevels = editor.Levels.Length();
    // The three stored flags were all false. They must be replaced by one true flag per level, not
    // kept and padded.
    allVisible = editor.LevelVisible.Length() == shownLevels;
    for (bool v : editor.LevelVisible) allVisible = allVisible && v;
    editor.Levels = {25, 50, 100, 200};
    editor.IntervalColors = {1, 2, 3, 4, 5};
    editor.IsolineColors = {6, 7, 8, 9};
    editor.LevelVisible = {true, false, true, true};
    editor.Changed = true;
  };
  form.BitBtn1Click();
  EXPECT_EQ(shownLevels, 6);
  EXPECT_TRUE(allVisible);
  // Edited levels become fixed, and their ends become the user limits: 25 and 200 here. The boxes,
  // the limit fields and the level count in the form have to follow, or the next apply would write
  // the old settings over the edit.
  EXPECT_TRUE(section.UserLimits);
  EXPECT_TRUE(section.FixedLevels);
  EXPECT_TRUE(form.CheckBox1->isChecked());
  EXPECT_TRUE(form.PSuseExternal->isChecked());
  EXPECT_EQ(form.PSExtMin->text(), "25");
  EXPECT_EQ(form.PSExtMax->text(), "200");
  EXPECT_EQ(form.PSLevNum->value(), 4);
  EXPECT_EQ(section.LevelCount, 4);
  // A rebuild keeps the edited levels and colours.
  form.abcPicBtn3Click();
  ASSERT_EQ(section.Levels.Length(), 4);
  EXPECT_EQ(section.Levels[0], 25);
  EXPECT_EQ(section.IsolineColors[1], 7);
  EXPECT_FALSE(section.LevelVisible[1]);
}

TEST_F(SetupFixture, LevelsFewerOrMoreThanTheSpinShowsKeepTheirCountOnApply) {
  // Neither count fits the spin box, so what it shows differs from the real count. Applying the
  // form must not carry the shown number into the section.
  for (const int count : {1, 150}) {
    SCOPED_TRACE(count);
    form.LoadFromSection(section);
    // The levels of a level file, through the level editor.
    form.editLevels = [count](Tcontsetfrm& editor) {
      // For 150 levels this makes 151 interval colours, 150 isoline colours and levels from 20 to
      // 169.
      editor.Levels = arofdoubleM(count);
      editor.IntervalColors = arofintM(count + 1, 5);
      editor.IsolineColors = arofintM(count, 6);
      editor.LevelVisible = arofboolM(count, true);
      for (int i = 0; i < count; ++i) editor.Levels[i] = 20.0 + i;
      editor.Changed = true;
    };
    form.BitBtn1Click();
    ASSERT_EQ(section.Levels.Length(), count);
    // Applied twice because a wrong count stored by the first pass might change the levels only in
    // the second.
    for (int apply = 0; apply < 2; ++apply) {
      form.abcPicBtn3Click();
      EXPECT_EQ(section.LevelCount, count);
      ASSERT_EQ(section.Levels.Length(), count);
      EXPECT_EQ(section.Levels[0], 20.0);
    }
    // A count the user picks still counts.
    form.PSLevNum->setValue(6);
    // Releases the fixed levels; the count of 6 can then take effect, and the next round starts
    // from a section with free levels.
    form.CheckBox1->setChecked(false);
    form.abcPicBtn3Click();
    EXPECT_EQ(section.LevelCount, 6);
  }
}

// The popup commands with their dialogs answered by the test.
class ScriptedPopupCommands : public PseudoSectionPopupCommands {
 public:
  using PseudoSectionPopupCommands::PseudoSectionPopupCommands;
  int setupShown = 0, runnerAsked = 0;
  std::string xyzName, pictureName, runnerName;
  int pictureFilter = 1;

 protected:
  void RunSetupDialog(TPseudosetupForm&) override { ++setupShown; }
  std::string AskXyzFileName() override { return xyzName; }
  // The filter is handed back through the reference and counts from 1: bitmap, PNG, SVG.
  std::string AskPictureFileName(int& filter) override {
    filter = pictureFilter;
    return pictureName;
  }
  std::string AskScripterPath() override {
    ++runnerAsked;
    return runnerName;
  }
};

struct PopupFixture : SetupFixture {
  PopupFixture() : handler(messages), commands(scripterPath) {
    // The installed commands are shared by the whole program, so the earlier ones are kept and put
    // back in the destructor. Otherwise the pointer to this fixture's commands would outlive them.
    previous = InstallPseudoSectionCommands(&commands);
  }
  ~PopupFixture() override { InstallPseudoSectionCommands(previous); }
  void Command(SectionMenuItem item) { section.PopupCommand(static_cast<int>(item)); }
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler handler;
  // The commands see later changes to this string, which lets a test set the runner after the
  // fixture is built. It must stay declared before them.
  std::string scripterPath;
  ScriptedPopupCommands commands;
  PseudoSectionCommands* previous = nullptr;
  QTemporaryDir dir;
};

TEST_F(PopupFixture, SetupOpensTheOneDialogOnThisSection) {
  Command(SectionMenuItem::Setup);
  Command(SectionMenuItem::Setup);
  EXPECT_EQ(commands.setupShown, 2);
  ASSERT_NE(commands.SetupForm(), nullptr);
  EXPECT_EQ(commands.SetupForm()->EditedSection, &section);
}

TEST_F(PopupFixture, XyzFileAndOutlineBesideIt) {
  commands.xyzName = dir.filePath("a.txt").toStdString();
  Command(SectionMenuItem::SaveXyzFile);
  const std::string table = ReadAll(dir.filePath("a.dat").toStdString());
  // A search with rfind from position 0 can match only at the very start, so this checks the first
  // line of the file.
  EXPECT_EQ(table.rfind("X Y  Z\n", 0), 0u);
  EXPECT_FALSE(QFile::exists(dir.filePath("a.txt")));
  const std::string outline = ReadAll(dir.filePath("a.bln").toStdString());
  EXPECT_NE(outline.find(" 0\n"), std::string::npos);
  // Cancelled: nothing.
  commands.xyzName.clear();
  Command(SectionMenuItem::SaveXyzFile);
  // Still the two files of the first save, a.dat and a.bln.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(PopupFixture, PicturesByTheChosenFilter) {
  const char* expected[] = {"p.bmp", "p.png", "p.svg"};
  for (int filter = 1; filter <= 3; ++filter) {
    // The typed extension is wrong for all three filters; the chosen filter decides both the
    // format and the final extension.
    commands.pictureName = dir.filePath("p.jpg").toStdString();
    commands.pictureFilter = filter;
    Command(SectionMenuItem::SavePicture);
    EXPECT_TRUE(QFile::exists(dir.filePath(expected[filter - 1]))) << filter;
  }
  EXPECT_FALSE(QImage(dir.filePath("p.png")).isNull());
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(PopupFixture, DrawInSurferStartsTheRunnerOnTheScript) {
  const QString record = dir.filePath("arguments.txt");
  const QString runner = dir.filePath("scripter");
  {
    std::ofstream script(runner.toStdString());
    script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.toStdString() << ".part'\nmv '"
           << record.toStdString() << ".part' '" << record.toStdString() << "'\n";
  }
  QFile::setPermissions(runner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  scripterPath = runner.toStdString();
  Command(SectionMenuItem::DrawInSurfer);
  // The runner is a separate process, so the test polls for its record for up to 200 * 25 ms, or 5
  // seconds. If it never comes, the comparison below fails on an empty string.
  for (int i = 0; i < 200 && !QFile::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  const std::string folder = platform::PrivateFolder();
  // The file name is appended directly, so the private folder's path has to end with a separator.
  EXPECT_EQ(ReadAll(record.toStdString()), "-x\n" + folder + "tmp.bas\n");
  const std::string script = ReadAll(folder + "tmp.bas");
  const int n = SurferGridSize(section.PointCount);
  EXPECT_NE(script.find("SurferApp.GridData(DataFile:=\"" + folder + "tmp.dat\",OutGrid:=\"" +
                        folder + "tmp.grd\",ShowReport:=false,xCol:=1,yCol:=2,zCol:=3,NumCols:=" +
                        std::to_string(n) + ",NumRows:=" + std::to_string(n) +
                        ",Algorithm:=9,OutFmt:=1,DupMethod:=15,xDupTol:=0.01,yDupTol:=0.01)\n"),
            std::string::npos);
  EXPECT_EQ(ReadAll(folder + "tmp.lvl").rfind("LVL2\n", 0), 0u);
  EXPECT_EQ(ReadAll(folder + "tmp.dat").rfind("X\tY\tZ\n", 0), 0u);
  EXPECT_NE(ReadAll(folder + "tmp.bln").find(", 1\n"), std::string::npos);
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(commands.runnerAsked, 0);
}

TEST_F(PopupFixture, WithoutARunnerTheMessageAndNothingStarted) {
  const std::string folder = platform::PrivateFolder();
  // The private folder is shared between tests and may still hold a script from an earlier run;
  // without this the checks for its absence would prove nothing.
  QFile::remove(QString::fromStdString(folder + "tmp.bas"));
  Command(SectionMenuItem::DrawInSurfer);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0].rfind("Surfer not found! ", 0), 0u);
  EXPECT_EQ(commands.runnerAsked, 1);
  EXPECT_TRUE(scripterPath.empty());
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "tmp.bas")));
  // A folder is no runner either; in grid mode the command is not offered at all.
  scripterPath = dir.path().toStdString();
  Command(SectionMenuItem::DrawInSurfer);
  EXPECT_EQ(commands.runnerAsked, 2);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "tmp.bas")));
}

TEST(HistogramForm, BinsLinesAndLimitsTakenBack) {
  // The axis titles are in the program's mini-markup.
  const MarkupTextDrawer markup;
  // The drawer is set for all charts, and markup lives only as long as this test, so the previous
  // drawer is put back at the end.
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  Tdistrfrm form;
  form.resize(600, 400);
  form.show();
  form.ModelValues = {10, 20, 20, 30, 100};
  // The range comes from the model values alone, 10 to 100, giving 40 bins of 2.25. The 5 and the
  // 400 fall outside and go into the end bins, and 25 goes into bin 6. NoValue is not counted in
  // either end bin.
  form.DataValues = {5, 25, 400, NoValue};
  form.LowerLimit = 15;
  form.UpperLimit = 60;
  form.BuildHistograms();
  ASSERT_EQ(form.ModelSeries->Count(), 40);
  EXPECT_EQ(form.RangeLow, 10);
  EXPECT_EQ(form.RangeHigh, 100);
  EXPECT_EQ(form.ModelSeries->Y(39), 1);  // the upper end in the 40th bin
  EXPECT_EQ(form.DataSeries->Y(0), -1);   // below the range: the first bin, hanging down
  EXPECT_EQ(form.DataSeries->Y(39), -1);
  EXPECT_TRUE(form.LowerLine->Active);
  EXPECT_TRUE(form.UpperLine->Active);
  QTest::qWait(10);
  ASSERT_TRUE(form.Chart1->grab().toImage().save(QString(QV_BINARY_DIR) + "/histogram.png"));

  // The lower line dragged above the upper one: the limits swap on closing.
  const QPoint from(static_cast<int>(form.LowerLine->Pixel()), form.Chart1->height() / 2);
  const QPoint to(static_cast<int>(form.Chart1->BottomAxis().ValueToPixel(80)), from.y());
  QTest::mousePress(form.Chart1, Qt::LeftButton, {}, from);
  QTest::mouseMove(form.Chart1, to);
  // Built by hand so that the event states the left button as held, which is what makes the move a
  // drag.
  QMouseEvent move(QEvent::MouseMove, to, form.Chart1->mapToGlobal(to), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.Chart1, &move);
  QTest::mouseRelease(form.Chart1, Qt::LeftButton, {}, to);
  // The target was cut to whole pixels, so the value read back can be slightly off 80.
  EXPECT_NEAR(form.LowerLine->Value, 80, 1);
  // Closing takes the line positions back as limits and sorts them: the lines stand at 80 and 60,
  // so the lower limit becomes 60 and the upper about 80.
  form.accept();
  EXPECT_EQ(form.LowerLimit, 60);
  EXPECT_NEAR(form.UpperLimit, 80, 1);
  platform::SetChartTextDrawer(plain);
}

TEST(HistogramForm, UnsetLimitsLeaveTheLinesOff) {
  Tdistrfrm form;
  form.ModelValues = {1, 2, 3};
  form.BuildHistograms();
  EXPECT_FALSE(form.LowerLine->Active);
  EXPECT_FALSE(form.UpperLine->Active);
  EXPECT_EQ(form.RangeLow, 1);
  form.reject();
  // Limits that were never set hold NoValue, and cancelling leaves them that way.
  EXPECT_EQ(form.LowerLimit, NoValue);
  EXPECT_EQ(form.UpperLimit, NoValue);
}

TEST(MinMaxForm, NotifiesOnlyTypedPairsInOrder) {
  Tmmfrm form;
  form.show();
  int calls = 0;
  form.OnMinMaxChange = [&](Tmmfrm&) { ++calls; };
  // In Qt, setText raises textChanged but not textEdited, while typed keys raise both. That
  // difference lets a form tell the opener's values from the user's.
  form.Edit1->setText("5");
  form.Edit2->setText("3");  // the opener's text: no notification
  EXPECT_EQ(calls, 0);
  form.Edit2->setFocus();
  // The cursor stands behind the 3, so the key makes it 30. The pair 5 and 30 is in order and is
  // reported.
  QTest::keyClicks(form.Edit2, "0");  // 30
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(form.MaxValue, 30);
  form.Edit1->setFocus();
  QTest::keyClicks(form.Edit1, "0");  // 50 above 30
  EXPECT_EQ(calls, 1);
  // The crossed pair is not reported, but MinValue has still taken the typed 50. A reader of the
  // two fields can therefore meet a minimum above the maximum.
  EXPECT_EQ(form.MinValue, 50);
}

}  // namespace
}  // namespace qv
