// What goes into the model section's DXF drawing, painted into model-dxf-parts.png
// (build folder) for a look: coloured cells, mesh lines, isolines, the cut line, the colour bar
// with its labels and the axis ticks.

#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "presentation/exports/model_dxf.h"
#include "presentation/ui/tests/dxf_picture.h"

namespace qv {
namespace {

std::int32_t Ramp(double t) {
  const int r = static_cast<int>(255 * t), b = static_cast<int>(255 * (1 - t));
  return (r << 16) | (80 << 8) | b;
}

TEST(ModelDxfPicture, PaintsWhatTheDrawingHolds) {
  ModelDxfInput in;
  for (double x : {0.0, 5.0, 10.0, 15.0, 20.0, 25.0, 30.0}) in.X.Append(x);
  const int nx = in.X.Length(), nz = 5;
  in.NodeZ = ararofdoubleM(nx);
  for (int i = 0; i < nx; ++i) {
    in.NodeZ[i] = arofdoubleM(nz);
    for (int j = 0; j < nz; ++j) in.NodeZ[i][j] = 0.3 * i + 2.5 * j;  // a sloping surface
  }
  in.CellColors.assign(nx - 1, std::vector<std::int32_t>(nz - 1));
  for (int i = 0; i + 1 < nx; ++i)
    for (int j = 0; j + 1 < nz; ++j) in.CellColors[i][j] = Ramp((i + j) / 9.0);
  for (double level : {10.0, 20.0, 50.0, 100.0, 150.0}) in.Levels.Append(level);
  for (int k = 0; k < 5; ++k) {
    in.LevelColors.push_back(Ramp(k / 4.0));
    in.LineColors.push_back(0x000000);
  }
  // Two isolines across the section.
  for (double depth : {3.0, 6.0}) {
    DxfShape line;
    line.color = 0x000000;
    for (int k = 0; k <= 30; ++k)
      line.points.push_back({double(k), depth + 1.5 * std::sin(k / 4.0)});
    in.Isolines.push_back(line);
  }
  for (complex p : {complex{0, 0}, complex{30, -9}, complex{15, -10}, complex{0, -10}})
    in.Cutting.Append(p);
  in.XMin = 0;
  in.XMax = 30;
  in.ZMin = 0;
  in.ZMax = 11.8;
  in.XLabels = {0, 10, 20, 30};
  in.ZLabels = {0, -5, -10};
  const platform::dxf::Drawing drawing = ModelDxfDrawing(in, DxfScales{});

  int cells = 0, texts = 0;
  for (const auto& e : drawing.Entities()) {
    using Kind = platform::dxf::Drawing::Entity::Kind;
    cells += e.kind == Kind::Hatch && e.layer == "0" ? 1 : 0;
    texts += e.kind == Kind::Text ? 1 : 0;
  }
  EXPECT_EQ(cells, (nx - 1) * (nz - 1));
  EXPECT_EQ(texts, 4 + 4 + 3);  // colour-bar labels, x labels, depth labels
  // The window's drawing goes to model-dxf.png (table_exports_window_test.cpp).
  const std::string path = std::string(QV_BINARY_DIR) + "/model-dxf-parts.png";
  ASSERT_TRUE(testing::PaintDxfDrawing(drawing).save(QString::fromStdString(path)));
}

}  // namespace
}  // namespace qv
