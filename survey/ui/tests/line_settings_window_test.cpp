#include "platform/tests/test_paths.h"
#include "survey/ui/line_settings_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTableWidget>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/chart/chart.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/chart_text.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"
#include "presentation/ui/rect_form.h"
#include "sections/ui/markup_text_drawer.h"
#include "survey/ui/locations_window.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class QuietMessages : public platform::MessageHandler {
 public:
  std::vector<std::string> texts;
  std::optional<std::string> answer;
  void Show(std::string_view text, platform::MessageKind) override { texts.emplace_back(text); }
  platform::Answer Ask(std::string_view, bool, platform::Answer a) override { return a; }
  std::optional<std::string> Input(std::string_view, std::string_view, std::string_view) override {
    return answer;
  }
};

class LineSettingsTest : public ::testing::Test {
 protected:
  LineSettingsTest() {
    previous_ = platform::InstallMessageHandler(&messages);
    w.resize(760, 560);
    // Five electrodes beside a line from (0, 0) to (100, 0); the last one not on the line.
    const struct {
      const char* name;
      double x, y;
      bool attached;
    } points[] = {{"A", 0, 0, true},
                  {"B", 30, 8, true},
                  {"C", 50, -10, true},
                  {"D", 100, 0, true},
                  {"E", 70, 40, false}};
    for (const auto& p : points) {
      const int i = AddUniquePoint(p.name, w.Plan().points, 0, p.x, p.y, 0);
      w.Plan().points[static_cast<std::size_t>(i)].attached = p.attached;
    }
    w.show();  // lays the chart out at the window's size
    QApplication::processEvents();
    w.FitPlotToData();
  }
  ~LineSettingsTest() override {
    platform::InstallMessageHandler(previous_);
    TFormsurv::RunDialog = [](QDialog& d) { d.exec(); };
  }
  QPointF Pixel(double x, double y) {
    return {w.Chart1->BottomAxis().ValueToPixel(x), w.Chart1->LeftAxis().ValueToPixel(y)};
  }
  const p3& Point(int i) { return w.Plan().points[static_cast<std::size_t>(i)]; }

  QuietMessages messages;
  platform::MessageHandler* previous_ = nullptr;
  TFormsurv w;
};

TEST_F(LineSettingsTest, ALineDrawnByClicksTakesThePointsOnIt) {
  // A new line detaches every point.
  w.SetDrawingMode(true);
  EXPECT_TRUE(w.DrawingMode());
  for (const p3& p : w.Plan().points) EXPECT_FALSE(p.attached);
  // Snapping: clicks beside A and D become nodes at A and D; the right click ends it.
  w.SnapItem->setChecked(true);
  w.PlanClick(Pixel(0, 0) + QPointF(12, 9), Qt::MiddleButton);
  w.PlanMouseMove(Pixel(60, 0));
  EXPECT_EQ(w.RubberSeries->Count(), 2);
  EXPECT_EQ(w.Chart1->toolTip(), "Add point to line or close line by right click");
  w.PlanClick(Pixel(100, 0) + QPointF(-11, 10), Qt::RightButton);
  EXPECT_FALSE(w.DrawingMode());
  ASSERT_EQ(w.Plan().lines.size(), 1u);
  ASSERT_EQ(w.Plan().lines[0].size(), 2u);
  EXPECT_EQ(w.Plan().lines[0][1].re, 100);
  EXPECT_EQ(w.Plan().lines[0][1].im, 0);

  // A click on B attaches it alone; then all of them.
  w.PlanClick(Pixel(30, 8), Qt::LeftButton);
  EXPECT_TRUE(Point(1).attached);
  EXPECT_FALSE(Point(2).attached);
  EXPECT_EQ(w.ProjectedSeries->Count(), 1);
  w.AttachAllPoints();
  EXPECT_DOUBLE_EQ(Point(2).position, 50);
  EXPECT_DOUBLE_EQ(Point(2).offset, 10);
  EXPECT_DOUBLE_EQ(Point(4).position, 70);
  EXPECT_EQ(w.ProjectedSeries->Count(), 5);
  // Numbered ends, the last one starred.
  EXPECT_EQ(w.NodesSeries->Label(0), "1");
  EXPECT_EQ(w.NodesSeries->Label(1), "1*");

  // A right click on a point asks for its coordinates: two numbers move it.
  messages.answer = "12 34 56";
  w.PlanClick(Pixel(30, 8), Qt::RightButton);
  EXPECT_EQ(Point(1).x, 30);
  messages.answer = "12 34";
  w.PlanClick(Pixel(30, 8), Qt::RightButton);
  EXPECT_EQ(Point(1).x, 12);
  EXPECT_EQ(Point(1).y, 34);

  // A dragged node moves the line; the points follow on their next projection.
  w.MoveNode(1, 100, 100);
  EXPECT_EQ(w.Plan().lines[0][1].im, 100);
  EXPECT_NEAR(Point(3).position, 100 / std::sqrt(2.0), 1e-9);

  // Inverting runs the line the other way.
  w.InvertLine();
  EXPECT_EQ(w.Plan().lines[0][0].im, 100);
  EXPECT_NEAR(Point(0).position, 100 * std::sqrt(2.0), 1e-9);

  // "Remove line" leaves drawing mode on; typed line coordinates end it.
  w.RemoveLine();
  EXPECT_TRUE(w.DrawingMode());
  TFormsurv::RunDialog = [](QDialog& d) {
    auto& r = dynamic_cast<Trectfrm&>(d);
    EXPECT_EQ(r.windowTitle(), "Line coordinates");
    EXPECT_EQ(r.Edit1->text(), "0");
    r.Edit1->setText("-10");
    r.Edit3->setText("90");
    r.Edit4->setText("x");  // no number: the no-value mark
  };
  w.SetLineCoordinates();
  EXPECT_FALSE(w.DrawingMode());
  ASSERT_EQ(w.Plan().lines[0].size(), 2u);
  EXPECT_EQ(w.Plan().lines[0][0].re, -10);
  EXPECT_EQ(w.Plan().lines[0][1].re, 90);
  EXPECT_EQ(w.Plan().lines[0][1].im, NoValue);
}

TEST_F(LineSettingsTest, GotoInterpretationModeClosesOnlyWithPointsOnTheLine) {
  w.Plan().lines.clear();
  w.show();
  w.GotoInterpretation();  // no line: 6, closed
  EXPECT_EQ(w.result(), PlanResultNoLine);
  EXPECT_FALSE(w.isVisible());

  w.Plan().lines.push_back(PlanLine{{0, 0}, {100, 0}});
  for (p3& p : w.Plan().points) p.attached = false;
  w.show();
  w.GotoInterpretation();  // a line and no point on it: the window stays
  EXPECT_TRUE(w.isVisible());
  w.reject();
  EXPECT_TRUE(w.isVisible());  // nor does closing it otherwise

  w.PlanClick(Pixel(50, -10), Qt::LeftButton);
  w.GotoInterpretation();
  EXPECT_EQ(w.result(), PlanResultOk);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(LineSettingsTest, OneToOneGivesBothAxesOneScale) {
  w.Plan().points[4].y = 400;  // a tall plan
  w.FitPlotToData();
  ASSERT_TRUE(w.OneToOne());
  auto perPixel = [&](const platform::ChartAxis& a) {
    return (a.Maximum() - a.Minimum()) / std::abs(a.PixelLength());
  };
  const double h = perPixel(w.Chart1->BottomAxis()), v = perPixel(w.Chart1->LeftAxis());
  EXPECT_NEAR(h / v, 1.0, 0.01);
  EXPECT_EQ(w.Chart1->LeftAxis().TickIncrement(), w.Chart1->BottomAxis().TickIncrement());
  // Best fitting: the plan's own ranges again, the scales apart.
  w.SetOneToOne(false);
  EXPECT_GT(perPixel(w.Chart1->LeftAxis()) / perPixel(w.Chart1->BottomAxis()), 2.0);
  EXPECT_GE(w.Chart1->LeftAxis().Maximum(), 400);
}

TEST_F(LineSettingsTest, GeographicPointsGoIntoTheFirstPointsZone) {
  LinePlan& plan = w.Plan();
  plan.points.clear();
  AddUniquePoint("west", plan.points, 0, 50.0, 11.999, 0);  // zone 32
  AddUniquePoint("east", plan.points, 0, 50.0, 12.001, 0);  // zone 33
  plan.lines.push_back(PlanLine{{50, 11.999}, {50, 12.001}});
  std::int32_t zone = 30;
  w.UtmZone = &zone;
  w.TransformBLToUtm();
  EXPECT_EQ(zone, 32);
  EXPECT_NEAR(std::hypot(Point(1).x - Point(0).x, Point(1).y - Point(0).y), 143.3, 1.0);
  EXPECT_TRUE(plan.lines.empty());
  EXPECT_TRUE(w.DrawingMode());
  // Nothing to convert: a message, nothing changed.
  plan.points[0].x = 500000;
  const double x = Point(0).x;
  w.TransformBLToUtm();
  EXPECT_EQ(Point(0).x, x);
  EXPECT_EQ(messages.texts.size(), 1u);
}

TEST_F(LineSettingsTest, PicturesBehindThePlan) {
  const fs::path folder = fs::path(QV_BINARY_DIR) / "line_settings_background";
  fs::remove_all(folder);
  fs::create_directories(folder);
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(Qt::yellow);
  ASSERT_TRUE(picture.save(QString::fromStdString((folder / "air.bmp").string())));
  std::ofstream(folder / "air.sec") << "air.bmp\n-10 50 110 -30\n";

  ASSERT_TRUE(w.LoadBackground((folder / "air.sec").string()));
  ASSERT_NE(w.Background(), nullptr);
  EXPECT_TRUE(w.Background()->Active);
  EXPECT_EQ(w.Background()->Picture().size(), QSize(40, 20));
  w.HideBackground();
  EXPECT_FALSE(w.Background()->Active);

  // A bitmap asks where it lies; the visible area is proposed.
  TFormsurv::RunDialog = [](QDialog& d) {
    auto& r = dynamic_cast<Trectfrm&>(d);
    EXPECT_NE(r.Edit1->text(), "0");
    r.Edit1->setText("0");
    r.Edit2->setText("30");
    r.Edit3->setText("100");
    r.Edit4->setText("-30");
  };
  ASSERT_TRUE(w.LoadBackground((folder / "air.bmp").string()));
  EXPECT_TRUE(w.Background()->Active);
  const QRectF at = w.Background()->ImageRect();
  EXPECT_NEAR(at.left(), w.Chart1->BottomAxis().ValueToPixel(0), 0.5);
  EXPECT_NEAR(at.right(), w.Chart1->BottomAxis().ValueToPixel(100), 0.5);

  // An unusable file: a message, the picture stays.
  std::ofstream(folder / "bad.sec") << "air.bmp\n1 2\n";
  EXPECT_FALSE(w.LoadBackground((folder / "bad.sec").string()));
  EXPECT_EQ(messages.texts.size(), 1u);
  EXPECT_EQ(w.Background()->Picture().size(), QSize(40, 20));
}

TEST_F(LineSettingsTest, TheLocationsTableEditsThePoints) {
  w.Plan().points[4].attached = false;
  TFormsurv::RunDialog = [](QDialog& d) {
    auto& table = dynamic_cast<Tcrdfrm1&>(d);
    EXPECT_EQ(table.windowTitle(), "Locations");
    QTableWidget& g = *table.Grid;
    ASSERT_EQ(g.rowCount(), 5);
    EXPECT_EQ(g.item(1, 1)->text(), "30");  // whole numbers without decimals
    EXPECT_EQ(g.item(2, 2)->text(), "-10");
    EXPECT_EQ(g.item(4, 4)->checkState(), Qt::Checked);  // every point attached
    g.item(1, 1)->setText("35");
    g.item(1, 2)->setText("no number");
    g.item(2, 4)->setCheckState(Qt::Unchecked);
    // B moved onto A: A's row turns red.
    g.item(1, 1)->setText("0");
    g.item(1, 2)->setText("0");
    EXPECT_EQ(g.item(0, 0)->foreground().color(), QColor(Qt::red));
    table.ScaleColumn(3, 2.0);
  };
  w.ShowLocationsTable();
  EXPECT_EQ(Point(1).x, 0);
  EXPECT_EQ(Point(1).y, 0);
  EXPECT_FALSE(Point(2).attached);
  EXPECT_TRUE(Point(4).attached);
}

TEST_F(LineSettingsTest, ThePlanPicture) {
  // A bent line through A, C and D, B and E beside it, E not attached.
  w.Plan().lines.push_back(PlanLine{{0, 0}, {50, -10}, {100, 0}});
  w.FitPlotToData();
  // Behind it a drawing of a road, a pond and a well; the rectangle proposed is the
  // drawing's extents.
  const fs::path folder = fs::path(QV_BINARY_DIR) / "line_settings_picture";
  fs::create_directories(folder);
  std::ofstream(folder / "site.dxf")
      << "0\nSECTION\n2\nENTITIES\n"
         "0\nLWPOLYLINE\n70\n0\n10\n-5\n20\n30\n10\n40\n20\n25\n10\n105\n20\n45\n"
         "0\nCIRCLE\n10\n85\n20\n25\n40\n8\n"
         "0\nTEXT\n10\n60\n20\n-18\n40\n3\n1\nWell 7\n0\nENDSEC\n0\nEOF\n";
  TFormsurv::RunDialog = [](QDialog& d) {
    auto& r = dynamic_cast<Trectfrm&>(d);
    EXPECT_EQ(r.Edit1->text(), "-5");
    EXPECT_EQ(r.Edit2->text(), "45");
    EXPECT_EQ(r.Edit3->text(), "105");
  };
  ASSERT_TRUE(w.LoadBackground((folder / "site.dxf").string()));
  EXPECT_FALSE(w.Background()->Picture().isNull());
  // The mouse near B rings it.
  w.PlanMouseMove(Pixel(31, 7));
  EXPECT_EQ(w.NearestPoint(), 1);
  ASSERT_EQ(w.Plan().activeLine, 1);
  EXPECT_EQ(w.PointsSeries->PointColor(4), platform::kWhite);
  EXPECT_EQ(w.PointsSeries->PointColor(0), platform::kBlue);
  EXPECT_EQ(w.NodesSeries->Label(2), "1*");
  // The picture at the chart's own size, so that 1:1 stays 1:1; axis titles in the
  // program's markup.
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  const fs::path file = fs::path(QV_BINARY_DIR) / "line-plan.png";
  EXPECT_TRUE(platform::SaveChartImage(*w.Chart1, QString::fromStdString(file.string())));
  platform::SetChartTextDrawer(plain);
}

}  // namespace
}  // namespace qv
