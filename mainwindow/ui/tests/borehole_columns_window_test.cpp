// Borehole columns of the main window on the bundled survey with topography: an
// inclined column drawn along its angle, and the columns in the model's DXF drawing
// (read back and audited by ezdxf).

#include "platform/tests/test_paths.h"
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <numbers>
#include <string>

#include "mainwindow/ui/table_export_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "modeltools/borehole_file.h"
#include "modeltools/ui/borehole_chart.h"
#include "platform/chart/chart_export.h"
#include "platform/tests/dxf_read_back.h"
#include "presentation/exports/model_dxf.h"
#include "presentation/ui/tests/dxf_picture.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

// A lithological column in the section form: two curve points per layer, the layer's
// colour (R + 256 G + 65536 B) and pattern at both.
carotagedata Column(const std::string& caption, double position, const std::vector<double>& bottoms,
                    const std::vector<std::int32_t>& colours,
                    const std::vector<std::int32_t>& patterns) {
  carotagedata b;
  b.caption = caption;
  b.displayKind = 2;
  b.position = position;
  b.columnWidth = 2;
  double top = 0;
  for (size_t k = 0; k < bottoms.size(); ++k) {
    b.curve.Append(complex{top, 0});
    b.curve.Append(complex{bottoms[k], 0});
    for (int twice = 0; twice < 2; ++twice) {
      b.layerColors.Append(colours[k]);
      b.layerPatterns.Append(patterns[k]);
      b.layerTexts.Append("layer " + std::to_string(k + 1));
    }
    b.layerDepths.Append(bottoms[k]);
    top = bottoms[k];
  }
  return b;
}

class BoreholeColumnsWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_TRUE(form->flags.HasModel);
    ASSERT_GE(form->raw.TopoPoints.Length(), 2);
    QTest::qWait(20);
  }
  TTModelSection2d& Section() { return *form->TModelSection2d1; }
  double At(double t) { return Section().XMin + t * (Section().XMax - Section().XMin); }
  void Show(const BoreholeList& list) {
    form->kept.Boreholes = CopyBoreholeArray(list);
    form->BoreholeObjects().Rebuild(form->kept.Boreholes);
    form->Drawc();
  }
};

constexpr std::int32_t kMagenta = 0xFF00FF;

TEST_F(BoreholeColumnsWindow, AnInclinedColumnHangsFromItsHeadAlongItsAngle) {
  const double position = At(0.6);
  carotagedata hole = Column("BH-60", position, {4, 12}, {kMagenta, kMagenta}, {0, 0});
  hole.inclination = 60;
  Show(BoreholeList{hole});
  platform::ChartImageTool* tool = form->BoreholeObjects().Picture(0);
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->ParentChart(), &Section());
  ASSERT_TRUE(tool->Rotated());

  // The column's long side, in model coordinates: 60 degrees from the vertical, towards
  // smaller positions, as an inclined logging curve runs.
  const std::array<QPointF, 4> corners = tool->DrawnCorners();
  const QPointF head = tool->PixelToValue(corners[0]), foot = tool->PixelToValue(corners[3]);
  const double angle =
      std::atan2(-(foot.x() - head.x()), foot.y() - head.y()) * 180 / std::numbers::pi;
  EXPECT_NEAR(angle, 60.0, 1.0);
  const double along = std::hypot(foot.x() - head.x(), foot.y() - head.y());
  EXPECT_NEAR(along, 12.0, 0.1) << "the column keeps its length";

  // On the picture: magenta along the tilted axis, not where an upright column would be.
  const QImage picture = platform::RenderChartImage(Section());
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/borehole_inclined_column.png"));
  const double z0 = Section().ZWithTopography(0, position);
  const double a = 60 * std::numbers::pi / 180, d = 8;
  auto colourAt = [&](double x, double z) {
    return picture.pixelColor(tool->ValueToPixel(QPointF(x, z)).toPoint());
  };
  EXPECT_EQ(colourAt(position - d * std::sin(a), z0 + d * std::cos(a)), QColor(255, 0, 255));
  EXPECT_NE(colourAt(position, z0 + d), QColor(255, 0, 255));
  // The layer hint answers over the tilted picture.
  const QPointF over =
      tool->ValueToPixel(QPointF(position - 2 * std::sin(a), z0 + 2 * std::cos(a)));
  EXPECT_EQ(form->BoreholeObjects().HintAt(form->kept.Boreholes, over).toStdString(),
            "layer 1 H = 4");

  // Upright again at angle 0.
  form->kept.Boreholes[0].inclination = 0;
  form->Drawc();
  EXPECT_FALSE(tool->Rotated());
}

TEST_F(BoreholeColumnsWindow, TheDxfDrawingCarriesTheLithologicalColumns) {
  // Two columns with three distinct pattern codes and a logging curve, which has no
  // column in the drawing.
  carotagedata left = Column("BH-1", At(0.3), {3, 8}, {0x0000FF, 0x00FFFF}, {0, 2});
  carotagedata right = Column("BH-2", At(0.7), {5}, {0xFF0000}, {9});
  carotagedata log;
  log.caption = "log";
  log.position = At(0.5);
  log.columnWidth = 2;
  for (double depth : {0.0, 2.0, 4.0}) log.curve.Append(complex{depth, 10 + depth});
  Show(BoreholeList{left, log, right});
  const platform::dxf::Drawing drawing = form->TableExportMenus1->ModelCadDrawing(DxfScales{});
  const std::string out = testing::ReadDxfBack(drawing.DxfText());
  EXPECT_NE(out.find("errors 0\n"), std::string::npos) << out;
  // Outlines: two layers of the first column, one of the second, at their left edges.
  const auto outline = [&](const carotagedata& b) {
    char text[64];
    std::snprintf(text, sizeof text, "LWPOLYLINE boreholes 000000 %.3f ",
                  std::nearbyint(b.columnSpan.re * 1000) / 1000);
    int n = 0;
    for (size_t at = 0; (at = out.find(text, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  EXPECT_EQ(outline(form->kept.Boreholes[0]), 2) << out;
  EXPECT_EQ(outline(form->kept.Boreholes[2]), 1) << out;
  // A layer's fill is the place of its pattern code among the codes met: the first (0)
  // solid, the second (2) clear, the third (9) horizontal lines.
  EXPECT_NE(out.find("HATCH boreholes ff0000 "), std::string::npos) << out;
  EXPECT_EQ(out.find("HATCH boreholes ffff00 "), std::string::npos) << out;
  int patterned = 0, solid = 0;
  for (size_t at = 0; (at = out.find("\nHATCH boreholes ", at)) != std::string::npos; ++at) {
    const std::string line = out.substr(at + 1, out.find('\n', at + 1) - at - 1);
    (line.back() == '1' ? solid : patterned) += 1;
    if (line.back() != '1') {
      EXPECT_EQ(line.substr(0, 23), "HATCH boreholes 0000ff ") << line;
    }
  }
  EXPECT_EQ(solid, 1);
  EXPECT_EQ(patterned, 1);
  const QImage picture = testing::PaintDxfDrawing(drawing, 1000, {"contours", "isolines"});
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/model-dxf-boreholes.png"));

  // Without a column, the layer stays empty.
  Show(BoreholeList{log});
  const std::string none =
      testing::ReadDxfBack(form->TableExportMenus1->ModelCadDrawing(DxfScales{}).DxfText());
  EXPECT_NE(none.find("errors 0\n"), std::string::npos) << none;
  EXPECT_EQ(none.find(" boreholes "), std::string::npos) << none;
}

}  // namespace
}  // namespace qv
