/*
 * Drives the information table window through its buttons, cells and menu, and the print previews
 * it opens, then checks grid contents, rendered pixels and page layouts. The window reaches the
 * outside through static function pointers and the settings file name, so the base fixture swaps
 * these for scripted ones and puts them back afterwards. A second fixture adds drawn sections and
 * a chart and replaces the preview run with a recorder. Plain functions cannot capture, so
 * file-scope variables carry a test's wishes into the recorder and its findings out; the wishes
 * have to be set before the preview is opened.
 */
#include "platform/tests/test_paths.h"
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "modeltools/ui/information_form.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"
#include "platform/settings_file.h"
#include "platform/ui/string_grid.h"
#include "presentation/ui/chart_preview.h"
#include "presentation/ui/preview_page.h"
#include "sections/ui/pseudo_section.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

// Set this before clicking a load or save button: the scripted chooser returns it whichever dialog
// is asked for. It outlives a test, so a test that picks a file has to set it anew.
QString chosenFile;
QString ChooseScripted(QWidget&, bool) {
  return chosenFile;
}

class InformationForm : public ::testing::Test {
 protected:
  // form is a member and so already built when this body runs; the hooks have to be in place by
  // the first click or preview. The folder carries the test's name and is emptied first, so files
  // left by an aborted run cannot change a result.
  InformationForm() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = fs::temp_directory_path() / (std::string("qv-info-") + info->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    previousChoose_ = Tinfofrm::ChooseTableFile;
    Tinfofrm::ChooseTableFile = &ChooseScripted;
    previousSettings_ = platform::ProgramSettingsFileName();
    // Previews store their layouts in the program settings. A file in the fresh folder lets a test
    // start from the default layouts and leaves the user's own settings alone.
    platform::SetProgramSettingsFileName((folder / "Quarvelin.in").string());
  }
  // This body runs before the members are destroyed, so form still exists while the hooks go back
  // and the folder is deleted.
  ~InformationForm() override {
    Tinfofrm::ChooseTableFile = previousChoose_;
    platform::SetProgramSettingsFileName(previousSettings_);
    fs::remove_all(folder);
  }
  QString Cell(const Tinfofrm& f, int r, int c) const {
    return platform::GridCellText(*f.AdvStringGrid1, r, c);
  }

  fs::path folder;
  Tinfofrm form;
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};

 private:
  QString (*previousChoose_)(QWidget&, bool) = nullptr;
  std::string previousSettings_;
};

TEST_F(InformationForm, ATableSavedWithoutExtensionReadsBackWithTabsAndLineBreaks) {
  // A tab and a line break inside cells are the hard cases, because the file itself parts cells
  // with tabs and rows with line breaks. The empty first cell of the last row checks that a
  // leading blank does not shift the columns.
  form.SetTable({{"Site", "Quarry north\tbench 3"}, {"Notes", "wet\nafter rain"}, {"", "x"}});
  chosenFile = QString::fromStdString((folder / "t").string());
  QTest::mouseClick(form.SpeedButton2, Qt::LeftButton);
  ASSERT_TRUE(fs::exists(folder / "t.tbl"));
  EXPECT_FALSE(fs::exists(folder / "t"));

  // Reading into a second window proves that the cells come from the file and not from what the
  // first window still holds.
  Tinfofrm other;
  chosenFile = QString::fromStdString((folder / "t.tbl").string());
  QTest::mouseClick(other.SpeedButton1, Qt::LeftButton);
  ASSERT_EQ(other.AdvStringGrid1->rowCount(), 3);
  ASSERT_EQ(other.AdvStringGrid1->columnCount(), 2);
  EXPECT_EQ(Cell(other, 0, 1), "Quarry north\tbench 3");
  EXPECT_EQ(Cell(other, 1, 1), "wet\nafter rain");
  EXPECT_EQ(Cell(other, 2, 0), "");
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(InformationForm, ADamagedTableFileIsReportedAndLeavesTheTable) {
  form.SetTable({{"kept", "cells"}});
  const fs::path damaged = folder / "damaged.tbl";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // click. The second line announces 2 by 2, but a single row follows.
  std::ofstream(damaged) << "Quarvelin table 1\n2 2\nonly one row\ta\n";
  chosenFile = QString::fromStdString(damaged.string());
  QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("damaged.tbl"), std::string::npos);
  EXPECT_EQ(form.AdvStringGrid1->rowCount(), 1);
  EXPECT_EQ(Cell(form, 0, 0), "kept");
}

TEST_F(InformationForm, TheTableIsStretchedOverItsItemByRowAndColumnShares) {
  form.SetTable({{"", ""}, {"", ""}, {"", ""}});
  // The rows' least height follows the font: let the rows take the heights given.
  form.AdvStringGrid1->verticalHeader()->setMinimumSectionSize(1);
  // Heights of 20, 20 and 40 give shares of 1/4, 1/4 and 1/2. The expected 18 and 39 fit (83 + 1)
  // / 4 - 3 and (83 + 1) / 2 - 3.
  form.AdvStringGrid1->setRowHeight(0, 20);
  form.AdvStringGrid1->setRowHeight(1, 20);
  form.AdvStringGrid1->setRowHeight(2, 40);
  const GridRenderLayout layout = GridItemLayout(*form.AdvStringGrid1, QSize(200, 83));
  EXPECT_EQ(layout.rowHeights, (std::vector<int>{18, 18, 39}));
  // Two columns of 380: half of 201 less 2 is 98.5, which rounds to the even 98.
  EXPECT_EQ(layout.columnWidths, (std::vector<int>{98, 98}));
  EXPECT_EQ(layout.fontPixels, 12);  // 0.66 × 18, the first row on the page

  const QImage picture = RenderGridToBitmap(*form.AdvStringGrid1, QSize(200, 83));
  ASSERT_EQ(picture.size(), QSize(200, 83));
  // Grey lines between the rows at 18 and 36 and between the columns at 98.
  EXPECT_EQ(picture.pixel(50, 18), 0xFF808080u);
  EXPECT_EQ(picture.pixel(50, 36), 0xFF808080u);
  EXPECT_EQ(picture.pixel(98, 60), 0xFF808080u);
  EXPECT_EQ(qAlpha(picture.pixel(50, 27)), 0);  // white shows the page through
}

TEST_F(InformationForm, AnEmptyTableGivesAWhiteItem) {
  // No rows at all, and rows of no height (nothing to share the item's height by).
  for (const bool zeroHeight : {false, true}) {
    if (zeroHeight) {
      form.SetTable({{"hidden", "row"}});
      form.AdvStringGrid1->setRowHeight(0, 0);
    } else {
      form.SetTable({});
    }
    const GridRenderLayout layout = GridItemLayout(*form.AdvStringGrid1, QSize(120, 40));
    EXPECT_TRUE(layout.rowHeights.empty()) << zeroHeight;
    const QImage picture = RenderGridToBitmap(*form.AdvStringGrid1, QSize(120, 40));
    ASSERT_EQ(picture.size(), QSize(120, 40));
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x) {
        // The colour part has to be white although the alpha is 0, so a reader that drops alpha
        // gets white and not black. ASSERT ends the test at the first wrong pixel instead of
        // reporting up to 120 × 40 = 4800 of them.
        ASSERT_EQ(picture.pixel(x, y) & 0xFFFFFFu, 0xFFFFFFu) << x << "," << y << " " << zeroHeight;
        ASSERT_EQ(qAlpha(picture.pixel(x, y)), 0);
      }
  }
}

TEST_F(InformationForm, ClosingWhileACellIsEditedKeepsTheTypedText) {
  form.show();
  QTableWidget& grid = *form.AdvStringGrid1;
  grid.setCurrentCell(1, 0);
  // editItem needs an existing item, and an untouched cell may have none. The comma expression
  // then writes an empty text to create the item and fetches it again.
  grid.editItem(grid.item(1, 0) ? grid.item(1, 0)
                                : (platform::SetGridCellText(grid, 1, 0, ""), grid.item(1, 0)));
  // The open editor is a line edit below the viewport. setText changes the editor alone, so the
  // cell gets the text through the commit that closing has to make.
  auto* editor = grid.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText("Borehole BH2 at 35 m");
  form.close();
  EXPECT_EQ(Cell(form, 1, 0), "Borehole BH2 at 35 m");
}

TEST_F(InformationForm, PopupTextsGoToTheCellLastRightClicked) {
  form.SurveyInfo = [] { return std::string("Land survey, 24 electrodes"); };
  // The handler is called directly for row 2, column 1. The menu is hidden before its action is
  // triggered, so the remembered cell has to outlast the menu.
  form.CellRightPressed(2, 1, QPoint(10, 10));
  form.PopupMenu1->hide();
  form.Surveyinfo1->trigger();
  EXPECT_EQ(Cell(form, 2, 1), "Land survey, 24 electrodes");
  // A press beside the cells forgets the cell.
  form.CellRightPressed(-1, -1, QPoint(10, 10));
  form.Surveyinfo1->trigger();
  // An empty cell 0, 0 rules out a fallback to the first cell when none is remembered.
  EXPECT_EQ(Cell(form, 0, 0), "");
}

// A pseudosection with a bump in the middle, drawn.
void FillSection(TPseudoSection2d& s, double centre) {
  s.resize(800, 300);
  s.PointCount = 1;
  // A point spans 3 * level units from i and sits in the middle, at i + 1.5 * level, so deeper
  // levels are shorter: 58 points at level 1 (i up to 57), 43 at level 6. The value rises from
  // about 20 to a peak near 400 around x = centre and z = 1.5, which is level 3.
  for (int level = 1; level <= 6; ++level)
    for (int i = 0; i + 3 * level <= 60; ++i) {
      const double x = i + 1.5 * level, z = 0.5 * level;
      s.AddPoint(x, z,
                 20 + 380 * std::exp(-(x - centre) * (x - centre) / 60 - (z - 1.5) * (z - 1.5)),
                 false);
    }
  s.ColorBarTitle = "Ohm.m";
  s.RebuildSection(true);
  s.UpdateColorScaleLimits();
  s.RefreshPoints();
}

// Holds copies of an item's values, so a test can compare them after the preview call has returned
// without touching the preview's own items.
struct SeenItem {
  int id;
  int kind;
  PageMargins margins;
};
std::vector<SeenItem> seen;
std::string pictureName;
PageMargins moveTableTo;
bool moveTable = false;
bool doubleClickTable = false;
int tableOpenings = 0;
// Takes the place of the table window: it counts and returns at once, leaving the table as it was.
void CountOpening(Tinfofrm&) {
  ++tableOpenings;
}

// Called where the preview window would be run. The items are copied first, so seen shows the
// layout as the form set it up; a move made further down shows at the next opening.
void RecordPreview(TChartPreview& preview) {
  seen.clear();
  TTeePreviewPanel& panel = *preview.TeePreviewPanel1;
  for (PreviewItem* item : panel.Items)
    seen.push_back({item->ItemId, item->ItemKind, item->PrintMargins});
  EXPECT_EQ(preview.windowTitle(), "Print preview");
  EXPECT_TRUE(preview.Landscape->isChecked());
  EXPECT_FALSE(panel.SmoothBitmap);
  EXPECT_TRUE(preview.Landscape->parentWidget()->isHidden());
  EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
  if (!pictureName.empty()) {
    preview.resize(1100, 800);
    preview.show();
    panel.repaint();
    panel.grab().save(QString(QV_BINARY_DIR) + "/" + QString::fromStdString(pictureName), "PNG");
  }
  if (doubleClickTable) {
    preview.resize(1100, 800);
    preview.show();
    (void)panel.grab();  // lays the items out
    // Aims at the middle of item 2, the table, where the grab above has drawn it. A plain click
    // comes before the double click, as from a real mouse, and must not open the table by itself.
    for (PreviewItem* item : panel.Items)
      if (item->ItemId == 2) {
        const PageRect& r = item->DrawnRect;
        QTest::mouseClick(&panel, Qt::LeftButton, {},
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        QTest::mouseDClick(&panel, Qt::LeftButton, {},
                           QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
      }
  }
  // Comes last and changes the margins as a drag would; the form has to pick them up after this
  // function returns.
  if (moveTable)
    for (PreviewItem* item : panel.Items)
      if (item->ItemId == 2) item->PrintMargins = moveTableTo;
}

class InformationPreviews : public InformationForm {
 protected:
  InformationPreviews() {
    previousRun_ = Tinfofrm::RunPreview;
    Tinfofrm::RunPreview = &RecordPreview;
    for (int i = 0; i < 4; ++i) FillSection(sections[i], 15.0 + 10.0 * i);
    chart.resize(800, 200);
    auto* series = new platform::LineSeries(&chart);
    for (int i = 0; i <= 40; ++i) series->AddXY(i, std::sin(i / 5.0));
    form.SetTable({{"Survey", "Quarry north"}, {"Operator", "J. Field"}, {"Date", "2026-12-19"}});
  }
  // The switches are globals, and a failed ASSERT leaves a test before its own resets. Clearing
  // them here keeps the next test unaffected.
  ~InformationPreviews() override {
    Tinfofrm::RunPreview = previousRun_;
    pictureName.clear();
    moveTable = false;
    doubleClickTable = false;
  }
  TPseudoSection2d sections[4];
  platform::Chart chart;

 private:
  void (*previousRun_)(TChartPreview&) = nullptr;
};

TEST_F(InformationPreviews, EachPreviewLaysOutItsItemsInOrder) {
  struct Case {
    const char* picture;
    std::function<void()> open;
    std::vector<SeenItem> expected;
  };
  // The second margin is the top one. Second plus last is constant within a group of stacked
  // items, which makes them equally tall: 5 + 70 = 32 + 43 = 59 + 16 = 75 with tops 27 apart. One
  // section and the chart give 60 with tops 42 apart, four sections 80 with tops 20 apart.
  const Case cases[] = {
      {"info-preview-two.png",
       [&] { form.PreviewTwoSectionsAndChart(nullptr, sections[0], sections[1], chart); },
       {{0, 0, {5, 5, 5, 70}},
        {5, 0, {5, 32, 5, 43}},
        {6, 6, {5, 59, 5, 16}},
        {2, 2, {1, 87, 1, 1}},
        {3, 3, {96, 1, 1, 94}}}},
      {"info-preview-one.png",
       [&] { form.PreviewSectionAndChart(nullptr, sections[0], chart); },
       {{0, 0, {5, 5, 5, 55}},
        {5, 6, {5, 47, 5, 13}},
        {2, 2, {1, 87, 1, 1}},
        {3, 3, {96, 1, 1, 94}}}},
      {"info-preview-four.png",
       [&] {
         form.PreviewFourSections(nullptr,
                                  {&sections[0], &sections[1], &sections[2], &sections[3]});
       },
       {{0, 6, {5, 5, 5, 75}},
        {5, 6, {5, 25, 5, 55}},
        {6, 6, {5, 45, 5, 35}},
        {7, 6, {5, 65, 5, 15}},
        {2, 2, {1, 87, 1, 1}},
        {3, 3, {96, 1, 1, 94}}}},
  };
  for (const Case& c : cases) {
    pictureName = c.picture;
    c.open();
    // The loop indexes both lists by the size of seen, so a differing count has to end the test
    // here.
    ASSERT_EQ(seen.size(), c.expected.size()) << c.picture;
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].id, c.expected[i].id) << c.picture << " " << i;
      EXPECT_EQ(seen[i].kind, c.expected[i].kind) << c.picture << " " << i;
      EXPECT_EQ(seen[i].margins, c.expected[i].margins) << c.picture << " " << i;
    }
  }
}

TEST_F(InformationPreviews, APreviewKeepsItsLayoutAcrossOpenings) {
  // The first opening records the default layout and then moves the table. The second moves
  // nothing, so what it records comes from the stored layout.
  moveTable = true;
  moveTableTo = PageMargins{3, 80, 40, 2};
  form.PreviewTwoSectionsAndChart(nullptr, sections[0], sections[1], chart);
  moveTable = false;
  form.PreviewTwoSectionsAndChart(nullptr, sections[0], sections[1], chart);
  // Guards seen[3]. The table is the fourth item here but the third in the one-section preview,
  // hence seen[2] further down.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[3].id, 2);
  EXPECT_EQ(seen[3].margins, (PageMargins{3, 80, 40, 2}));
  // A double click on the table item opens the table for editing.
  auto* previousOpen = Tinfofrm::RunInformationWindow;
  Tinfofrm::RunInformationWindow = &CountOpening;
  doubleClickTable = true;
  tableOpenings = 0;
  form.PreviewTwoSectionsAndChart(nullptr, sections[0], sections[1], chart);
  Tinfofrm::RunInformationWindow = previousOpen;
  doubleClickTable = false;
  EXPECT_EQ(tableOpenings, 1);
  // Recorded before the clicks of this opening, so it shows what the second opening kept. Whether
  // the clicks shifted the table shows in the settings value read at the end.
  EXPECT_EQ(seen[3].margins, (PageMargins{3, 80, 40, 2}));
  // Stored under "sectdata": the one-section preview has a layout of its own.
  form.PreviewSectionAndChart(nullptr, sections[0], chart);
  EXPECT_EQ(seen[2].margins, (PageMargins{1, 87, 1, 1}));
  // Reads the file itself, so the layout has to be on disk and not just in the form. The name ends
  // in the table's id, 2, and the default 0 makes a missing entry fail against 80.
  const platform::SettingsFile settings(platform::ProgramSettingsFileName());
  EXPECT_EQ(settings.ReadInteger("sectdata2", "top", 0), 80);
}

}  // namespace
}  // namespace qv
