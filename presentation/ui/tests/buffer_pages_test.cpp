// The paged views of the buffer sections window: previous and next, the entries shown
// near the end of a list, one colour scale, and the lines view's cutting polygons.

#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include "presentation/buffer_paging.h"
#include "presentation/ui/buffer_sections.h"
#include "sections/grad_palette.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

// A flat section 0..40 m long and 20 m deep whose cells hold `value` (a gradient
// across the line with `tilt`), with a cutting polygon unless `cut` is false.
BufferSection Section(const std::string& name, double value, double tilt, bool cut) {
  BufferSection s;
  s.Title = "Resistivity contour-section " + name;
  s.Units = IterationUnits("Resistivity");
  s.XNodes = arofdoubleM{0, 10, 20, 30, 40};
  s.ZNodes = arofdoubleM{0, 5, 10, 20};
  s.Topography = arofdoubleM(5);
  s.Cells.SetLength(4);
  for (int c = 0; c < 4; ++c) {
    s.Cells[c].SetLength(3);
    for (int l = 0; l < 3; ++l) s.Cells[c][l] = value * (1.0 + tilt * c) * (1.0 + 0.5 * l);
  }
  if (cut) s.Cutting = {{2, 0}, {38, 0}, {30, -15}, {10, -15}};  // (x, elevation)
  return s;
}

struct BufferPagesTest : ::testing::Test {
  Tbufffrm window;
  TGradPalette palette;
  BufferPagesTest() {
    window.resize(900, 900);
    window.DisplayMode = buffermode::Lines;
    palette.ApplyDefaultPreset();
    window.AssignPalette = [this](TPseudoSection2d& pane) { palette.AssignTo(pane.ImagePalette); };
  }
  void Fill(int count, bool cut = false) {
    window.Sections.clear();
    for (int i = 0; i < count; ++i)
      window.Sections.push_back(Section("L" + std::to_string(i), 10.0 * (i + 1), 0.3, cut));
  }
  std::string Title(int k) const { return window.Panes()[k]->Title.text.toStdString(); }
};

TEST_F(BufferPagesTest, NextAndPreviousPageWithinTheList) {
  Fill(5);
  ASSERT_EQ(ShowSections(window, 0, true), 4);
  window.findChild<QAction*>("SpeedButton13")->trigger();
  EXPECT_EQ(window.StartIndex, 1);
  EXPECT_EQ(Title(0), "Resistivity contour-section L1");
  window.SpeedButton13Click();
  EXPECT_EQ(window.StartIndex, 1);
  window.findChild<QAction*>("SpeedButton12")->trigger();
  EXPECT_EQ(window.StartIndex, 0);
  EXPECT_EQ(Title(3), "Resistivity contour-section L3");
  // Four entries: the buttons do nothing.
  Fill(4);
  ShowSections(window, 0, true);
  window.SpeedButton13Click();
  EXPECT_EQ(window.StartIndex, 0);
}

TEST_F(BufferPagesTest, NearTheEndEarlierEntriesAndOneColourScale) {
  Fill(5);
  window.Sections[2].Cells = {};  // cannot be shown
  window.show();
  ASSERT_EQ(ShowSections(window, 3, true), 4);
  const char* expected[] = {"L0", "L1", "L3", "L4"};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(Title(k), std::string("Resistivity contour-section ") + expected[k]);
    EXPECT_TRUE(window.Panes()[k]->isVisible());
    EXPECT_DOUBLE_EQ(window.Panes()[k]->UserMin, window.Panes()[0]->UserMin);
    EXPECT_DOUBLE_EQ(window.Panes()[k]->UserMax, window.Panes()[0]->UserMax);
  }
  EXPECT_LE(window.Panes()[0]->UserMin, 10.0 + 1e-9);
  EXPECT_GE(window.Panes()[0]->UserMax, 50.0);
  // Two entries: panes 3 and 4 hidden; one: nothing drawn, the panes as they were.
  Fill(2);
  EXPECT_EQ(ShowSections(window, 0, false), 2);
  EXPECT_FALSE(window.Panes()[2]->isVisible());
  Fill(1);
  EXPECT_EQ(ShowSections(window, 0, false), 0);
  EXPECT_TRUE(window.Panes()[1]->isVisible());
}

TEST_F(BufferPagesTest, LineSectionsWithTheirCuttingPolygons) {
  Fill(4, true);
  window.Sections[2].XNodes = arofdoubleM{10, 20, 30, 40, 50};  // a line further on
  window.show();
  ASSERT_EQ(ShowSections(window, 0, true), 4);
  QApplication::processEvents();
  for (TPseudoSection2d* pane : window.Panes()) {
    EXPECT_DOUBLE_EQ(pane->BottomAxis().Minimum(), 0.0);
    EXPECT_DOUBLE_EQ(pane->BottomAxis().Maximum(), 50.0);
  }
  const QImage shot = window.grab().toImage();
  shot.save(QString(QV_BINARY_DIR) + "/buffer-lines.png", "PNG");
  // The polygon's black outline is drawn over the picture of each pane.
  const QImage pane = window.Panes()[0]->grab().toImage();
  int dark = 0;
  for (int y = 0; y < pane.height(); ++y)
    for (int x = pane.width() / 4; x < pane.width() * 3 / 4; ++x)
      dark += qGray(pane.pixel(x, y)) < 30;
  EXPECT_GT(dark, 50);
}

TEST_F(BufferPagesTest, DoubleClickOnTheThirdPaneShowsAverageAndMisfit) {
  window.Sections = {Section("a", 10, 0, false), Section("b", 1000, 0, false),
                     Section("c", 1, 0, false)};
  window.Sections[2].XNodes = arofdoubleM{0, 10, 20};  // another mesh: left out
  window.Sections[2].Cells.SetLength(2);
  window.show();
  ASSERT_EQ(ShowSections(window, 0, true), 3);
  EXPECT_FALSE(window.ShowAverageAndMisfit());  // not the stored models' view
  window.DisplayMode = buffermode::StoredModels;
  QTest::mouseDClick(window.PseudoSection2d3, Qt::LeftButton, {}, QPoint(200, 100));
  ASSERT_TRUE(window.AveragePanes);
  const TPseudoSection2d& average = *window.PseudoSection2d3;
  const TPseudoSection2d& misfit = *window.PseudoSection2d4;
  EXPECT_EQ(average.Title.text, "Resistivity contour-section average");
  EXPECT_EQ(misfit.Title.text, "Misfit average %");
  EXPECT_TRUE(misfit.isVisible());
  EXPECT_FALSE(misfit.LogScale);
  EXPECT_DOUBLE_EQ(misfit.UserMax, 100.0);
  EXPECT_DOUBLE_EQ(average.UserMax, window.PseudoSection2d1->UserMax);
  const ararofdoubleM& a = window.PseudoSection2d1->GridValues;
  for (int i = 0; i < a.Length(); ++i)
    for (int j = 0; j < a[i].Length(); ++j) {
      EXPECT_NEAR(average.GridValues[i][j], 10.0 * a[i][j],
                  1e-9 * a[i][j]);  // sqrt(10 x 1000) / 10
      EXPECT_NEAR(misfit.GridValues[i][j], 90.0, 1e-9);
    }
  EXPECT_FALSE(window.ShowAverageAndMisfit());  // once per showing

  // Levels set on pane 1 reach panes 2 and 3, the misfit pane only its axes; levels
  // set on the misfit pane stay there.
  TPseudoSection2d& first = *window.PseudoSection2d1;
  first.Levels = arofdoubleM{20, 200, 2000};
  first.LevelCount = 3;
  first.FixedLevels = true;
  first.LeftAxis().SetAutomatic(false);
  first.LeftAxis().SetMinMax(0, 7);
  first.OnMenuCommand(first);
  EXPECT_TRUE(window.PseudoSection2d2->FixedLevels);
  EXPECT_EQ(window.PseudoSection2d3->Levels.Length(), 3);
  EXPECT_DOUBLE_EQ(window.PseudoSection2d3->Levels[1], 200.0);
  EXPECT_DOUBLE_EQ(misfit.LeftAxis().Maximum(), 7.0);
  EXPECT_FALSE(misfit.Levels.Length() == 3 && misfit.Levels[1] == 200.0);
  TPseudoSection2d& m = *window.PseudoSection2d4;
  m.Levels = arofdoubleM{10, 50};
  m.LevelCount = 2;
  m.FixedLevels = true;
  m.BottomAxis().SetAutomatic(false);
  m.BottomAxis().SetMinMax(5, 35);
  m.OnMenuCommand(m);
  EXPECT_DOUBLE_EQ(first.Levels[1], 200.0);
  EXPECT_DOUBLE_EQ(first.BottomAxis().Minimum(), 5.0);
  window.hide();
  window.show();
  EXPECT_FALSE(window.AveragePanes);
}

}  // namespace
}  // namespace qv
