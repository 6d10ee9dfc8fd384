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

}  // namespace
}  // namespace qv
