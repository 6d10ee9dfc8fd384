// The model section's DXF drawing read back by ezdxf: the layers in order, cells at
// their rounded coordinates in their colours, the colour bar's labels, and the scales
// that are refused.

#include <gtest/gtest.h>

#include <string>

#include "platform/tests/dxf_read_back.h"
#include "presentation/exports/model_dxf.h"

namespace qv {
namespace {

arofdoubleM Doubles(std::initializer_list<double> values) {
  arofdoubleM a;
  for (double v : values) a.Append(v);
  return a;
}

ModelDxfInput TwoCells() {
  ModelDxfInput in;
  in.X = Doubles({0, 12.3456, 20});
  in.NodeZ = ararofdoubleM(3);
  for (int i = 0; i < 3; ++i) in.NodeZ[i] = Doubles({0, 5});
  in.CellColors = {{0xFF0000}, {0x0000FF}};
  in.Levels = Doubles({10, 100, 150});
  in.LevelColors = {0x00FF00, 0xFFFF00, 0xFF8000};
  in.LineColors = {0x000000, 0x101010, 0x202020};
  in.XMin = 0;
  in.XMax = 20;
  in.ZMin = 0;
  in.ZMax = 5;
  in.XLabels = {0, 10, 20};
  in.ZLabels = {0, -5};
  in.Cutting.Append(complex{0, 0});
  in.Cutting.Append(complex{20, 0});
  in.Cutting.Append(complex{10, -5});
  return in;
}

TEST(ModelDxf, LayersCellsAndCornersAtScalesOne) {
  const auto scales = DxfScalesOf("1", "1", "1");
  ASSERT_TRUE(scales);
  const std::string out = testing::ReadDxfBack(ModelDxfDrawing(TwoCells(), *scales).DxfText());
  EXPECT_NE(out.find("errors 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("layers 0 mesh contours isolines cutting colorbar boreholes\n"),
            std::string::npos)
      << out;
  // The second cell starts at the rounded corner; its colour is the cell's.
  EXPECT_NE(out.find("HATCH 0 0000ff 12.346 0.000 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("HATCH 0 ff0000 0.000 0.000 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("LWPOLYLINE mesh 000000 12.346 0.000 4 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("LWPOLYLINE cutting layer 0.000 0.000 3 1\n"), std::string::npos) << out;
  // The vertical axis' tick at −5 and the colour bar's labels.
  EXPECT_NE(out.find("LINE colorbar 000000 0.000 -5.000"), std::string::npos) << out;
  EXPECT_NE(out.find(" 150\n"), std::string::npos) << out;
  EXPECT_EQ(out.find(" boreholes "), std::string::npos) << "no boreholes drawn";
}

TEST(ModelDxf, DoubledScalesDoubleTheCoordinates) {
  const auto scales = DxfScalesOf("2", "1", "1");
  ASSERT_TRUE(scales);
  const std::string out = testing::ReadDxfBack(ModelDxfDrawing(TwoCells(), *scales).DxfText());
  EXPECT_NE(out.find("HATCH 0 0000ff 24.691 0.000 1\n"), std::string::npos) << out;
}

TEST(ModelDxf, ScalesThatAreNotPositiveNumbersAreRefused) {
  for (const char* text : {"0", "", "abc", "-1"}) EXPECT_FALSE(DxfScalesOf(text, "1", "1")) << text;
  EXPECT_FALSE(DxfScalesOf("1", "1", "0"));
  const auto s = DxfScalesOf("1", "2", "0.5");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->U, 500.0);
}

TEST(ModelDxf, ColorBarLabelsTakeTheDecimalsTheirSpacingNeeds) {
  EXPECT_EQ(ColorBarLabel(Doubles({50, 100, 150}), 2, 1.0), "150");
  EXPECT_EQ(ColorBarLabel(Doubles({0.15, 0.2, 0.25}), 2, 1.0), "0.25");
  EXPECT_EQ(ColorBarLabel(Doubles({0, 1, 2}), 0, 1.0), "0");
  // Equal neighbours: the level's own decimals, no logarithm of 0.
  EXPECT_EQ(ColorBarLabel(Doubles({0.5, 0.5, 0.5}), 2, 1.0), "0.5");
  EXPECT_EQ(ColorBarLabel(Doubles({1e-30, 2e-30, 3e-30}), 2, 1.0), "0.0000000000");
  EXPECT_EQ(ColorBarLabel(Doubles({1, 2}), 5, 1.0), "");
}

TEST(ModelDxf, NoLevelsGiveNoColorBar) {
  ModelDxfInput in = TwoCells();
  in.Levels = arofdoubleM();
  in.LevelColors.clear();
  const std::string dxf = ModelDxfDrawing(in, DxfScales{}).DxfText();
  const std::string out = testing::ReadDxfBack(dxf);
  EXPECT_NE(out.find("errors 0\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("HATCH colorbar"), std::string::npos) << out;
}

// A lithological column in the section form with one pattern code per layer.
carotagedata Column(double position, const std::vector<int>& patterns) {
  carotagedata b;
  b.displayKind = 2;
  b.position = position;
  b.columnWidth = 5;
  for (size_t k = 0; k < patterns.size(); ++k) {
    b.curve.Append(complex{double(k), 0});
    b.curve.Append(complex{double(k + 1), 0});
    for (int twice = 0; twice < 2; ++twice) {
      b.layerColors.Append(0x0000FF);  // red, as R + 256 G + 65536 B
      b.layerPatterns.Append(patterns[k]);
    }
  }
  return b;
}

TEST(ModelDxf, BoreholeColumnsTakeTheFirstEightPatternCodesAsTheirStyles) {
  DynArray<carotagedata> list;
  list.Append(Column(5, {20, 0, 3, 7}));
  carotagedata curve = Column(10, {1});
  curve.displayKind = 0;  // a logging curve: no column, but its codes count
  list.Append(curve);
  list.Append(Column(15, {11, 12, 13, 14}));
  list.Append(Column(40, {0}));  // outside the range
  list[0].columnSpan = complex{4, 6};  // as last drawn; the others were never drawn
  const auto columns =
      DxfBoreholeColumns(list, 0, 20, [](double x) { return x == 15 ? 2.0 : 0.0; });
  ASSERT_EQ(columns.size(), 2u);
  // Codes in the order met: 20 0 3 7 1 11 12 13; 14 is the ninth and is drawn solid.
  EXPECT_EQ(columns[0].Styles, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(columns[1].Styles, (std::vector<int>{5, 6, 7, 0}));
  EXPECT_EQ(columns[0].Left, 4);
  EXPECT_EQ(columns[0].Right, 6);
  EXPECT_EQ(columns[1].Left, 14);  // 15 -/+ 5 % of the 20 m range
  EXPECT_EQ(columns[1].Right, 16);
  EXPECT_EQ(columns[0].Colors[0], 0xFF0000);  // as 0xRRGGBB
  // The layers hang from the surface at the borehole.
  EXPECT_EQ(columns[0].Tops, (std::vector<double>{0, 1, 2, 3}));
  EXPECT_EQ(columns[1].Tops, (std::vector<double>{2, 3, 4, 5}));
  EXPECT_EQ(columns[1].Bottoms.back(), 6);
}

TEST(ModelDxf, BoreholeLayersAreOutlinedAndFilledByTheirStyles) {
  ModelDxfInput in = TwoCells();
  DxfBoreholeColumn c;
  c.Left = 9;
  c.Right = 11;
  for (int k = 0; k < 8; ++k) {
    c.Tops.push_back(0.5 * k);
    c.Bottoms.push_back(0.5 * (k + 1));
    c.Colors.push_back(0x00A000);
    c.Styles.push_back(k);
  }
  c.Tops.push_back(4);  // a layer without thickness: its outline only
  c.Bottoms.push_back(4);
  c.Colors.push_back(0x00A000);
  c.Styles.push_back(0);
  in.Boreholes = {c};
  const std::string out = testing::ReadDxfBack(ModelDxfDrawing(in, DxfScales{}).DxfText());
  EXPECT_NE(out.find("errors 0\n"), std::string::npos) << out;
  int outlines = 0, solid = 0, lines = 0;
  for (size_t at = 0; (at = out.find("\n", at)) != std::string::npos; ++at) {
    const std::string line = out.substr(at + 1, out.find('\n', at + 1) - at - 1);
    if (line.rfind("LWPOLYLINE boreholes 000000 9.000 ", 0) == 0) ++outlines;
    if (line.rfind("HATCH boreholes 00a000 ", 0) == 0) (line.back() == '1' ? solid : lines) += 1;
  }
  EXPECT_EQ(outlines, 9);
  EXPECT_EQ(solid, 1);  // style 0; style 1 is clear
  EXPECT_EQ(lines, 6);
  EXPECT_NE(out.find("HATCH boreholes 00a000 9.000 -1.000 0\n"), std::string::npos) << out;
}

}  // namespace
}  // namespace qv
