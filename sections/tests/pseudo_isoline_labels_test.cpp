#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "sections/pseudo_section_data.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr std::int32_t Rgb(int r, int g, int b) {
  return r | (g << 8) | (b << 16);
}

TEST(IsolineColours, NudgeMovesEveryChannelWithinItsRange) {
  struct Case {
    std::int32_t color;
    int step;
    std::int32_t moved;
    bool movable;
  };
  for (const Case& c : {Case{Rgb(10, 20, 30), 1, Rgb(11, 21, 31), true},
                        Case{Rgb(255, 0, 7), 1, Rgb(255, 1, 8), true},
                        Case{Rgb(255, 255, 255), 1, Rgb(255, 255, 255), false},
                        Case{Rgb(0, 0, 0), -1, Rgb(0, 0, 0), false},
                        Case{Rgb(0, 128, 255), -1, Rgb(0, 127, 254), true}}) {
    bool movable = true;
    EXPECT_EQ(NudgeColor(c.color, c.step, movable), c.moved);
    EXPECT_EQ(movable, c.movable);
  }
}

TEST(IsolineColours, EqualIsolineColoursAndAnIntervalOfThatColourAllEndDistinct) {
  const std::int32_t grey = Rgb(100, 100, 100);
  const arofintM intervals{Rgb(0, 0, 255), grey, Rgb(255, 0, 0)};
  arofintM lines{grey, grey};
  MakeLineColorsDistinct(intervals, lines, arofboolM{true, true});
  // The first moves up (a tie goes upward), the second down (up is taken by the first).
  EXPECT_EQ(lines[0], Rgb(101, 101, 101));
  EXPECT_EQ(lines[1], Rgb(99, 99, 99));

  // A line that is not drawn keeps its colour; one without a clash too.
  arofintM hidden{grey, Rgb(1, 2, 3)};
  MakeLineColorsDistinct(intervals, hidden, arofboolM{false, true});
  EXPECT_EQ(hidden[0], grey);
  EXPECT_EQ(hidden[1], Rgb(1, 2, 3));

  // White against a white interval cannot move up: it moves down.
  arofintM white{Rgb(255, 255, 255)};
  MakeLineColorsDistinct(arofintM{Rgb(255, 255, 255)}, white, arofboolM{true});
  EXPECT_EQ(white[0], Rgb(254, 254, 254));
}

TEST(IsolineLabelLevels, MoreThanTenVisibleLevelsAreThinnedToAtMostNine) {
  struct Case {
    int levels;
    std::vector<int> hidden;
    std::vector<int> labelled;
  };
  const Case cases[] = {
      {25, {}, {0, 3, 6, 9, 12, 15, 18, 21, 24}},
      {10, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {12, {}, {0, 2, 4, 6, 8, 10}},
      {8, {1, 5}, {0, 2, 3, 4, 6, 7}},
      {3, {0, 1, 2}, {}},
  };
  for (const Case& c : cases) {
    PseudoSectionData s;
    arofdoubleM levels(c.levels);
    arofboolM visible(c.levels, true);
    s.IsolineColors = arofintM(c.levels);
    for (int i = 0; i < c.levels; ++i) {
      levels[i] = 10.0 * (i + 1);
      s.IsolineColors[i] = 1000 + i;
    }
    for (int i : c.hidden) visible[i] = false;
    std::vector<int> labelled;
    for (const LabelledLevel& l : s.ChooseLabelledLevels(levels, visible, false)) {
      labelled.push_back(l.Index);
      EXPECT_EQ(l.Color, 1000 + l.Index);
      EXPECT_EQ(l.Text, std::to_string(10 * (l.Index + 1)));
    }
    EXPECT_EQ(labelled, c.labelled) << c.levels;
  }
  // Texts show the values times the value factor, rounded to the level spacing.
  PseudoSectionData s;
  s.ValueFactor = 1000;
  s.IsolineColors = arofintM(3);
  const auto texts =
      s.ChooseLabelledLevels(arofdoubleM{0.00012, 0.00062, 0.00108}, arofboolM(3, true), false);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].Text, "0.1");
  EXPECT_EQ(texts[1].Text, "0.6");
  EXPECT_EQ(texts[2].Text, "1.1");
}

// A picture of isolines of level 0: pixels (row, column) drawn where `row(column)` or,
// for steep lines, `column(row)` say.
LevelIndexMap Picture(int width, int height, const std::function<int(int)>& rowOfColumn,
                      bool steep = false) {
  LevelIndexMap map;
  map.Reset(width, height);
  for (int i = 0; i < (steep ? height : width); ++i) {
    const int j = rowOfColumn(i);
    if (steep)
      map.Set(i, j, 0);
    else
      map.Set(j, i, 0);
  }
  return map;
}

std::vector<LabelledLevel> OneLevel() {
  LabelledLevel level;
  level.Text = "120";
  level.Color = Rgb(1, 2, 3);
  level.BoxWidth = 24;
  level.BoxHeight = 12;
  return {level};
}

TEST(IsolineLabelPlaces, HorizontalLineGetsOneLabelNearTheCentre) {
  LevelIndexMap map = Picture(400, 200, [](int) { return 80; });
  const std::vector<tmet> labels = PlaceIsolineLabels(map, OneLevel());
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].Second, 80);  // y
  EXPECT_EQ(labels[0].First, 200);  // x, nearest the centre
  EXPECT_FALSE(labels[0].Vertical);
  EXPECT_EQ(labels[0].Text, "120");
  EXPECT_EQ(labels[0].Color, Rgb(1, 2, 3));
  // The label's box now blocks the picture for later levels.
  EXPECT_EQ(map.At(80 - 6, 200 - 12), 0);
  EXPECT_EQ(map.At(80 + 6, 200 + 12), 0);
  EXPECT_EQ(map.At(80 - 7, 200), -1);
}

// A line that rises across a wide picture (gently enough for a label's box).
TEST(IsolineLabelPlaces, DiagonalLineGetsUpToFourLabelsSpreadAlongIt) {
  LevelIndexMap map = Picture(1200, 300, [](int c) { return 40 + c / 8; });
  const std::vector<tmet> labels = PlaceIsolineLabels(map, OneLevel());
  ASSERT_GE(labels.size(), 3u);
  ASSERT_LE(labels.size(), 4u);
  for (const tmet& l : labels) {
    EXPECT_EQ(l.Second, 40 + l.First / 8);  // on the line
    EXPECT_FALSE(l.Vertical);
  }
  for (size_t i = 0; i < labels.size(); ++i)
    for (size_t j = i + 1; j < labels.size(); ++j)
      EXPECT_GT(std::abs(labels[i].First - labels[j].First), 1200 / 5);
}

TEST(IsolineLabelPlaces, SteepLineGetsLabelsTurnedAlongIt) {
  LevelIndexMap map = Picture(
      300, 400, [](int r) { return 100 + r / 10; }, true);
  const std::vector<tmet> labels = PlaceIsolineLabels(map, OneLevel());
  ASSERT_FALSE(labels.empty());
  for (const tmet& l : labels) {
    EXPECT_TRUE(l.Vertical);
    EXPECT_EQ(l.First, 100 + l.Second / 10);
  }
}

TEST(IsolineLabelPlaces, CrossingLinesAndSmallPicturesKeepLabelsAway) {
  // A second line through the box's ends: no place there.
  LevelIndexMap crossed = Picture(120, 60, [](int) { return 30; });
  for (int r = 0; r < 60; ++r) crossed.Set(r, 60, 1);
  for (const tmet& l : PlaceIsolineLabels(crossed, OneLevel()))
    EXPECT_GT(std::abs(l.First - 60), 12);

  LevelIndexMap tiny = Picture(9, 100, [](int) { return 5; });
  EXPECT_TRUE(PlaceIsolineLabels(tiny, OneLevel()).empty());
}

}  // namespace
}  // namespace qv
