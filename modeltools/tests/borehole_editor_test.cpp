/*
 * Checks the borehole editor's operations on layers, on whole borehole lists and on the pattern
 * palette file. Most layer cases start from Column, whose colours, patterns and texts carry the
 * layer number, so a misplaced entry shows after an insert or delete. Thicknesses and bottoms must
 * agree after every edit, and refused input must change nothing. Later cases cover sorting,
 * exchanging patterns, depth and value ranges, and taking over a text log.
 */
#include "modeltools/borehole_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "numeric/number_text.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Layer j gets colour 100 + j, pattern j and text "Lj". The bottoms come last because
// ThicknessesToDepths derives them from the thicknesses.
carotagedata Column(std::initializer_list<double> thicknesses) {
  carotagedata b = NewEditorBorehole(10);
  b.layerThicknesses = arofdoubleM(thicknesses);
  const int n = b.layerThicknesses.Length();
  b.layerColors = arofintM(n);
  b.layerPatterns = arofintM(n);
  b.layerTexts = arofstrM(n);
  for (int j = 0; j < n; ++j) {
    b.layerColors[j] = 100 + j;
    b.layerPatterns[j] = j;
    b.layerTexts[j] = "L" + std::to_string(j);
  }
  ThicknessesToDepths(b);
  return b;
}

TEST(BoreholeEditor, TypedThicknessAndDepthWithLabelFactor) {
  carotagedata b = Column({2, 3, 5});  // bottoms 2, 5, 10
  // With a depth-axis factor 0.5 a typed 2 is a held 4.
  ASSERT_TRUE(SetLayerThickness(b, 1, "2", 0.5));
  // 2 / 0.5 = 4, so layer 1 grows from 3 to 4 and the bottoms 5 and 10 below it move down by 1.
  EXPECT_EQ(b.layerThicknesses[1], 4);
  EXPECT_EQ(b.layerDepths[1], 6);
  EXPECT_EQ(b.layerDepths[2], 11);
  EXPECT_FALSE(SetLayerThickness(b, 1, "10001", 1));
  EXPECT_FALSE(SetLayerThickness(b, 1, "deep", 1));
  EXPECT_EQ(b.layerThicknesses[1], 4);

  // Depths: equal to the one above or below refused, 0 for the first accepted.
  struct Case {
    int layer;
    const char* text;
    bool accepted;
  } cases[] = {{1, "2", false}, {1, "11", false}, {1, "-1", false},   {0, "0", true},
               {1, "7", true},  {2, "6", false},  {2, "10000", true}, {2, "10000.5", false}};
  // The bottoms are now 2, 6, 11. Layer 1 takes 7, which lies strictly between its neighbours,
  // while layer 2 refuses 6, the bottom above it. The last layer has no neighbour below and may
  // reach 10000 inclusive.
  for (const Case& c : cases) {
    // A fresh copy for each case keeps an accepted depth from shifting the bounds of the next.
    carotagedata copy = CopyBorehole(b);
    EXPECT_EQ(SetLayerDepth(copy, c.layer, c.text, 1), c.accepted) << c.layer << " " << c.text;
    if (c.accepted) {
      EXPECT_EQ(copy.layerDepths[c.layer], StrToValue(c.text));
      double sum = 0;
      for (int j = 0; j < 3; ++j) sum += copy.layerThicknesses[j];
      // Moving a bottom changes two thicknesses: layer 1 to 7 gives 2, 5, 4, which still add up to
      // 11.
      EXPECT_EQ(sum, copy.layerDepths[2]);
    } else {
      EXPECT_EQ(copy.layerDepths[c.layer], b.layerDepths[c.layer]);
    }
  }
}

TEST(BoreholeEditor, InsertDeletePasteAndRemove) {
  carotagedata b = Column({2, 3, 5});
  // Row 2 selected: the new layer 3 copies layer 2, the former layer 3 keeps its own.
  ASSERT_TRUE(InsertLayer(b, 1));
  ASSERT_EQ(b.layerThicknesses.Length(), 4);
  // The inserted layer has thickness 0, so the bottoms become 2, 5, 5, 10 and nothing below moves.
  EXPECT_EQ(b.layerThicknesses[2], 0);
  EXPECT_EQ(b.layerColors[2], 101);
  EXPECT_EQ(b.layerPatterns[2], 1);
  EXPECT_EQ(b.layerTexts[2], "L1");
  EXPECT_EQ(b.layerTexts[3], "L2");
  EXPECT_EQ(b.layerDepths[2], 5);
  EXPECT_EQ(b.layerDepths[3], 10);

  ASSERT_TRUE(DeleteLayer(b, 0));
  EXPECT_EQ(b.layerTexts[0], "L1");
  // Without the top layer of 2 the next one starts at 0, and its bottom rises from 5 to 3.
  EXPECT_EQ(b.layerDepths[0], 3);
  carotagedata one = Column({4});
  // The only layer of a borehole cannot be deleted.
  EXPECT_FALSE(DeleteLayer(one, 0));
  carotagedata valued = Column({1, 2});
  // Kind 3 refuses both inserting and deleting layers.
  valued.displayKind = 3;
  EXPECT_FALSE(InsertLayer(valued, 0));
  EXPECT_FALSE(DeleteLayer(valued, 0));

  // Pasting: a word gives thickness 0 and the cell "0".
  std::vector<std::string> cells{"1", "clay", "2,5"};
  PasteThicknesses(b, cells, 1);
  EXPECT_EQ(cells[1], "0");
  EXPECT_EQ(b.layerThicknesses[1], 0);
  EXPECT_EQ(b.layerDepths[2], 3.5);

  BoreholeList single{NewEditorBorehole(5)};
  int current = 0;
  EXPECT_FALSE(RemoveEditorBorehole(single, current));
  BoreholeList three{NewEditorBorehole(1), NewEditorBorehole(2), NewEditorBorehole(3)};
  // Removing the last borehole moves the current index back to the new last one, so it stays
  // within the list.
  current = 2;
  ASSERT_TRUE(RemoveEditorBorehole(three, current));
  EXPECT_EQ(current, 1);
  EXPECT_EQ(three[1].position, 2);
}

TEST(BoreholeEditor, LithologicalSwitchSortAndExchange) {
  BoreholeList list{Column({1, 2}), Column({3}), Column({4, 5})};
  list[1].displayKind = 0;
  list[1].curve = arofcomplexM{{0, 1}, {1, 2}};
  MakeLithological(list[1]);
  EXPECT_EQ(list[1].displayKind, 2);
  EXPECT_TRUE(list[1].curve.IsEmpty());
  EXPECT_EQ(list[1].layerDepths.Length(), 1);
  EXPECT_EQ(list[0].layerTexts[0], "L0");  // the others untouched
  EXPECT_EQ(list[2].layerDepths[1], 9);

  list[0].position = 30;
  list[1].position = 10;
  list[1].caption = "first at 10";
  list[2].position = 10;
  list[2].caption = "second at 10";
  // The sort must be stable: the two boreholes at 10 keep the order they had.
  SortBoreholes(list);
  EXPECT_EQ(list[0].caption, "first at 10");
  EXPECT_EQ(list[1].caption, "second at 10");
  EXPECT_EQ(list[2].position, 30);

  // Layers of pattern 1: colours 101 (two of them) and 7.
  BoreholeList layers{Column({1, 1}), Column({1, 1})};
  layers[1].layerColors[1] = 7;
  BoreholeList p = CopyBoreholeArray(layers), c = CopyBoreholeArray(layers);
  // The arguments after the mode are the old pattern 1, the old colour 101, the new pattern 9 and
  // the new colour 55. In this mode the old colour plays no part.
  ExchangePatterns(p, PatternExchange::Pattern, 1, 101, 9, 55);
  EXPECT_EQ(p[0].layerPatterns[1], 9);
  EXPECT_EQ(p[1].layerPatterns[1], 9);  // whatever the colour
  EXPECT_EQ(p[1].layerColors[1], 7);
  EXPECT_EQ(p[0].layerPatterns[0], 0);
  ExchangePatterns(c, PatternExchange::Colour, 1, 101, 9, 55);
  EXPECT_EQ(c[0].layerColors[1], 55);
  EXPECT_EQ(c[0].layerPatterns[1], 1);
  EXPECT_EQ(c[1].layerColors[1], 7);  // colour differs: left alone
  ExchangePatterns(layers, PatternExchange::PatternAndColour, 1, 101, 9, 55);
  EXPECT_EQ(layers[0].layerPatterns[1], 9);
  EXPECT_EQ(layers[0].layerColors[1], 55);
  // The pattern matches but the colour is 7, so with both exchanged this layer keeps its pattern.
  EXPECT_EQ(layers[1].layerPatterns[1], 1);
}

TEST(BoreholeEditor, PaletteFileRoundTripAndDamage) {
  const fs::path dir = fs::path(::testing::TempDir()) / "borehole_editor_palette";
  fs::create_directories(dir);
  PatternPalette palette;
  // Slot i holds pattern i + 3 and colour 1000 i, so slot 10 must read back as 13 and 10000.
  for (size_t i = 0; i < palette.size(); ++i)
    palette[i] = PaletteSlot{static_cast<std::int32_t>(i + 3), static_cast<std::int32_t>(i * 1000)};
  const std::string path = (dir / "palette.txt").string();
  ASSERT_EQ(SavePatternPalette(path, palette), "");
  PatternPalette read;
  ASSERT_EQ(LoadPatternPalette(path, read), "");
  EXPECT_EQ(read[10].pattern, 13);
  EXPECT_EQ(read[10].colour, 10000);

  const std::string bad = (dir / "bad.txt").string();
  {
    // The inner block closes the stream, so the text is on disk before the palette is loaded.
    std::ofstream out(bad);
    out << "1 2\n3\n";
  }
  PatternPalette kept = read;
  const std::string message = LoadPatternPalette(bad, kept);
  EXPECT_NE(message.find(bad), std::string::npos);
  EXPECT_NE(message.find("line 2"), std::string::npos);
  // The first line of the bad file is valid and would give pattern 1; the 3 shows that a failed
  // load takes over nothing.
  EXPECT_EQ(kept[0].pattern, 3);
  {
    std::ofstream out(bad);
    out << "1 2\n3 4\n";
  }
  EXPECT_NE(LoadPatternPalette(bad, kept).find("ends after 2"), std::string::npos);
  // Slot 1 keeps its 1 + 3 = 4, not the 3 of the short file.
  EXPECT_EQ(kept[1].pattern, 4);
}

TEST(BoreholeEditor, DepthRangePressedLayerAndCurveScale) {
  // Without boreholes and without a given range there is no depth range at all.
  EXPECT_FALSE(EditorDepthRange({}, std::nullopt));
  BoreholeList list{Column({2, 3})};
  list.Append(carotagedata());
  list[1].curve = arofcomplexM{{1, 5}, {12, 6}};
  // The union of three extents: the given -3 .. 8, the layers down to 5, and the curve, whose real
  // parts are depths, down to 12.
  const auto r = EditorDepthRange(list, complex{-3, 8});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->re, -3);
  EXPECT_EQ(r->im, 12);
  EXPECT_EQ(EditorDepthRange({}, complex{2, 8})->re, 2);

  // A press exactly on a boundary finds no layer.
  EXPECT_EQ(LayerAtDepth(list[0], 0), 0);
  EXPECT_EQ(LayerAtDepth(list[0], 2), -1);
  EXPECT_EQ(LayerAtDepth(list[0], 2.01), 1);
  EXPECT_EQ(LayerAtDepth(list[0], 5), -1);

  // Two curves of one data index: the one outside [a, b] takes both ranges, the one
  // inside its own.
  BoreholeList curves(2);
  curves[0].position = -50;
  curves[0].valueRange = {0, 10};
  curves[1].position = 50;
  curves[1].valueRange = {20, 30};
  // Position -50 lies outside 0 .. 100, so the ranges 0 .. 10 and 20 .. 30 join to 0 .. 30.
  const complex outside = EditorCurveRange(curves, 0, 0, 100);
  const complex inside = EditorCurveRange(curves, 1, 0, 100);
  EXPECT_EQ(outside.re, 0);
  EXPECT_EQ(outside.im, 30);
  EXPECT_EQ(inside.re, 20);
  EXPECT_EQ(inside.im, 30);
  curves[0].position = 40;
  curves[0].ints[0] = 2;  // its own range
  EXPECT_EQ(EditorCurveRange(curves, 0, 0, 100).im, 10);
  // Curve 0 now lies inside the interval. It uses its own range itself, yet still widens the range
  // of curve 1 down to 0.
  EXPECT_EQ(EditorCurveRange(curves, 1, 0, 100).re, 0);
}

TEST(BoreholeEditor, TextLogNeedsFourPairs) {
  carotagedata b = Column({2});
  EXPECT_FALSE(TakeTextLog(b, arofcomplexM{{1, 10}, {2, 20}, {3, 30}}, "/data/well.txt"));
  EXPECT_EQ(b.displayKind, 2);
  // Values other than the expected ones are set first, so that the resets by TakeTextLog can be
  // seen.
  b.ints = {2, 3, 255};
  b.logScale = true;
  ASSERT_TRUE(TakeTextLog(b, arofcomplexM{{1, 10}, {2, 20}, {3, 30}, {4, 40}}, "/data/well.txt"));
  EXPECT_EQ(b.displayKind, 0);
  EXPECT_FALSE(b.logScale);
  // The caption is the file name without folder and extension.
  EXPECT_EQ(b.caption, "well");
  EXPECT_EQ(b.ints[0], 0);
  EXPECT_EQ(b.ints[2], 0);
  EXPECT_EQ(b.curve.Length(), 4);
  // The layer arrays are resized to one entry per curve point.
  EXPECT_EQ(b.layerColors.Length(), 4);
}

}  // namespace
}  // namespace qv
