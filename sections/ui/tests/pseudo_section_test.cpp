/*
 * Checks the pseudosection chart as a widget: defaults, colour-scale line, menu, read-outs, smooth
 * picture and saved picture. The tests fill a section with one synthetic field, then call
 * RebuildSection(true), UpdateColorScaleLimits and RefreshPoints in that order before they look at
 * results. Mouse input goes straight into the section's handlers as hand-made events, and menu
 * entries run through PopupCommand. Results are read from public members or from pixels of a
 * rendered image. The chart preview opener is state outside the section, so the test that replaces
 * it puts the former one back.
 */
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "numeric/number_text.h"
#include "platform/chart/chart_export.h"
#include "sections/pseudo_image.h"
#include "sections/ui/chart_preview_opener.h"
#include "sections/ui/picture_settings_dialog.h"
#include "sections/ui/pseudo_section.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A Wenner-like pseudosection: levels under the line, each shorter than the one
// above, over a smooth field of 20 to 400 ohm m.
void FillWenner(TPseudoSection2d& s) {
  // Vertices count from 1 and PointCount is one past the last used index, so 1 means an empty
  // section. The levels below add 58, 55, 52, 49, 46 and 43 points, 303 in all.
  s.PointCount = 1;
  for (int level = 1; level <= 6; ++level)
    for (int i = 0; i + 3 * level <= 60; ++i) {
      // Level 1 runs from x = 1.5 to 58.5 at depth 0.5, level 6 only from 9 to 51 at depth 3. The
      // data area is therefore a trapezoid whose lower corners are empty, which the image tests
      // rely on.
      const double x = i + 1.5 * level, z = 0.5 * level;
      s.AddPoint(x, z, 20 + 380 * std::exp(-(x - 30) * (x - 30) / 60 - (z - 1.5) * (z - 1.5)),
                 false);
    }
}

// Gives each test a visible 800 by 400 section that is already filled, triangulated, scaled and
// plotted. Changes made directly to its members show only after the matching refresh call.
struct SectionFixture : ::testing::Test {
  SectionFixture() {
    section.resize(800, 400);
    section.show();
    FillWenner(section);
    section.ColorBarTitle = "Ohm.m";
    section.RebuildSection(true);
    section.UpdateColorScaleLimits();
    section.RefreshPoints();
  }
  void Move(const QPointF& p) {
    QMouseEvent move(QEvent::MouseMove, p, section.mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // The handler is called directly, so CursorZone and the read-out texts are up to date when
    // Move returns.
    section.HandleMouseMove(move);
  }
  void RightClick(const QPointF& p) {
    // The move comes first so that the cursor zone belongs to the clicked position when the right
    // click is handled.
    Move(p);
    QMouseEvent press(QEvent::MouseButtonPress, p, section.mapToGlobal(p), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    section.HandleRightClick(press);
  }
  TPseudoSection2d section;
};

TEST(PseudoSectionChart, NewSectionHasNoImageFifteenLevelsAndTheDefaultMargins) {
  TPseudoSection2d s;
  s.resize(600, 300);
  EXPECT_EQ(s.LevelCount, 15);
  EXPECT_EQ(s.MarginLeft, 25);
  EXPECT_EQ(s.MarginRight, 70);
  EXPECT_EQ(s.MarginTop, 1);
  EXPECT_EQ(s.MarginBottom, 20);
  EXPECT_TRUE(s.ImageTool->Picture().isNull());
  EXPECT_EQ(s.PointSeries->objectName(), "tivar_ps_grid");
  EXPECT_TRUE(s.LeftAxis().Inverted);
  // No colour bar without points: right of the plot stays white.
  const QImage empty = platform::RenderChartImage(s);
  const QRect plot = s.PlotRect();
  // 17 pixels right of the plot lies within the right margin of 70, where the colour bar is drawn
  // once there are points. The same spot is probed again after filling.
  EXPECT_EQ(empty.pixelColor(plot.right() + 17, plot.center().y()), QColor(Qt::white));

  FillWenner(s);
  s.RebuildSection(true);
  s.UpdateColorScaleLimits();
  s.RefreshPoints();
  const QImage filled = platform::RenderChartImage(s);
  EXPECT_NE(filled.pixelColor(s.PlotRect().right() + 17, s.PlotRect().center().y()),
            QColor(Qt::white));
}

TEST_F(SectionFixture, ColourScaleLineCarriesTheChartMarginsAndThePointSeries) {
  section.MarginLeft = 40;
  section.PointSeries->Active = false;
  section.LogScale = true;
  const std::string line = section.ColorScaleToString();
  // A fresh section holds the defaults, so a left margin of 40 and a hidden point series can only
  // have come from the line. The right margin and level count were not changed and must still read
  // 70 and 15.
  TPseudoSection2d other;
  other.ColorScaleFromString(line);
  EXPECT_EQ(other.MarginLeft, 40);
  EXPECT_EQ(other.MarginRight, 70);
  EXPECT_FALSE(other.PointSeries->Active);
  EXPECT_TRUE(other.LogScale);
  EXPECT_EQ(other.LevelCount, 15);
}

// Every number of a colour-scale line with a level block, in turn replaced by each
// extreme value: the line is refused (the section keeps its scale) or read with its
// margins within 0..1000 pixels, the section is drawn, and the line it writes back
// reads again as written.
TEST_F(SectionFixture, ColourScaleLinesWithExtremeNumbersAreBoundedOrRefusedAndDrawn) {
  section.LevelCount = 3;
  // These switches, with three levels, make the written line carry its level block, so that the
  // block's numbers are tried as well.
  section.UserLimits = section.FixedLevels = section.LabelsVisible = true;
  section.UpdateColorScaleLimits();
  const std::string line = section.ColorScaleToString();
  std::vector<std::string> fields;
  for (size_t start = 0; start < line.size();) {
    // After the last field find returns npos, which min turns into the line length; start then
    // passes the end and the loop stops.
    const size_t end = std::min(line.find(' ', start), line.size());
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  // 30 + 12 + 4 = 46 fields. With four extremes each, 184 changed lines are tried.
  ASSERT_EQ(fields.size(), 30u + 4 * 3 + 4);
  int read = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    for (const char* extreme : {"2147483647", "-2147483648", "1e300", "123456789"}) {
      std::vector<std::string> changed = fields;
      changed[i] = extreme;
      std::string text;
      for (const std::string& f : changed) text += (text.empty() ? "" : " ") + f;
      // The good line is read first, so that a refused text leaves exactly the known settings
      // behind and nothing carries over from the previous attempt.
      section.ColorScaleFromString(line);
      section.ColorScaleFromString(text);
      const std::string written = section.ColorScaleToString();
      if (written == line) continue;  // refused, or the same settings
      ++read;
      for (int margin :
           {section.MarginLeft, section.MarginRight, section.MarginTop, section.MarginBottom}) {
        EXPECT_GE(margin, 0) << text;
        EXPECT_LE(margin, 1000) << text;
      }
      section.RefreshPoints();
      // An accepted margin may be far larger than this 360 by 180 picture, and drawing must still
      // give an image.
      EXPECT_FALSE(platform::RenderChartImage(section, QSize(360, 180)).isNull()) << text;
      section.ColorScaleFromString(written);
      EXPECT_EQ(section.ColorScaleToString(), written) << text;
    }
  }
  // Guards against a reader that passes by refusing nearly everything: more than 60 of the 184
  // lines must change the settings.
  EXPECT_GT(read, 60);
  section.ColorScaleFromString(line);
  EXPECT_EQ(section.ColorScaleToString(), line);
}

TEST_F(SectionFixture, RebuildWithoutGeometryOnlyRelabelsThePoints) {
  // The triangle count and one corner of the first triangle are remembered to show that the
  // relabelling leaves the triangulation alone.
  const int triangles = section.TriangleCount;
  const int first = section.Triangles[1].Vertex[0];
  ASSERT_EQ(section.PointSeries->Count(), section.PointCount - 1);
  EXPECT_EQ(section.PointSeries->Label(0).toStdString(), section.Vertices[1].Label);
  for (int i = 1; i < section.PointCount; ++i) {
    section.Vertices[i].Value = 1000 + i;
    // Value and Label are separate members, so both are set; the series takes its text from Label.
    section.Vertices[i].Label = std::to_string(1000 + i);
  }
  section.RebuildSection(false);
  EXPECT_EQ(section.TriangleCount, triangles);
  EXPECT_EQ(section.Triangles[1].Vertex[0], first);
  // The series counts from 0 and the vertices from 1, so series point 4 is vertex 5, labelled 1000
  // + 5.
  EXPECT_EQ(section.PointSeries->Label(4), "1005");
  EXPECT_EQ(section.PointSeries->X(4), section.Vertices[5].RawX);
}

TEST_F(SectionFixture, MenuOpensBesideThePlotOnly) {
  const QRect plot = section.PlotRect();
  // Over the data a right click opens no menu; only the zones around the plot do.
  RightClick(plot.center());
  EXPECT_FALSE(section.SectionMenu->isVisible());

  // Ten pixels fall inside the left margin of 25. The zone numbers seen in these tests are 0 for
  // the plot, 1 for the left axis, 2 for the colour bar and 4 for the bottom axis.
  RightClick(QPointF(plot.left() - 10, plot.center().y()));  // over the left axis
  EXPECT_EQ(section.CursorZone, 1);
  EXPECT_TRUE(section.SectionMenu->isVisible());
  EXPECT_EQ(section.MenuTarget, &section);
  EXPECT_FALSE(section.MenuItem(SectionMenuItem::Default)->isVisible());
  EXPECT_TRUE(section.MenuItem(SectionMenuItem::DrawInSurfer)->isVisible());
  EXPECT_TRUE(section.MenuItem(SectionMenuItem::DisplayColorBar)->isChecked());
  EXPECT_EQ(section.MenuItem(SectionMenuItem::LogDataScale)->text(), "Log data scale");
  // Hidden here so that the next visibility check can only pass if the second click opens the menu
  // again.
  section.SectionMenu->hide();

  section.GridMode = true;
  RightClick(QPointF(plot.center().x(), plot.bottom() + 10));  // over the bottom axis
  EXPECT_EQ(section.CursorZone, 4);
  EXPECT_TRUE(section.SectionMenu->isVisible());
  EXPECT_FALSE(section.MenuItem(SectionMenuItem::DrawInSurfer)->isVisible());
  section.SectionMenu->hide();
}

TEST_F(SectionFixture, MenuCommandsSwitchTheDisplayAndReport) {
  int reports = 0;
  section.OnMenuCommand = [&](TPseudoSection2d&) { ++reports; };
  section.PopupCommand(static_cast<int>(SectionMenuItem::SmoothMode));
  EXPECT_TRUE(section.SmoothMode);
  // The command renders the smooth picture itself; no refresh call is needed after it.
  EXPECT_FALSE(section.ImageTool->Picture().isNull());
  section.PopupCommand(static_cast<int>(SectionMenuItem::LogDataScale));
  EXPECT_TRUE(section.LogScale);
  section.PopupCommand(static_cast<int>(SectionMenuItem::DisplayColorBar));
  EXPECT_FALSE(section.ColorBarVisible);
  section.PopupCommand(static_cast<int>(SectionMenuItem::DisplayGridPoint));
  EXPECT_FALSE(section.PointSeries->Active);
  // One report for each of the four commands so far.
  EXPECT_EQ(reports, 4);

  // No logarithmic scale over values that are not all positive.
  section.PopupCommand(static_cast<int>(SectionMenuItem::LogDataScale));
  // The command above has just switched the logarithmic scale off. With a minimum of -1 the next
  // one tries to switch it on again and must leave it off.
  section.ScaleMin = -1;
  section.PopupCommand(static_cast<int>(SectionMenuItem::LogDataScale));
  EXPECT_FALSE(section.LogScale);

  section.SmoothMode = true;
  section.PopupCommand(static_cast<int>(SectionMenuItem::SmoothMode));
  EXPECT_FALSE(section.SmoothMode);
  // Leaving smooth mode also drops the picture, since the default display is drawn as vectors.
  EXPECT_TRUE(section.ImageTool->Picture().isNull());
}

TEST_F(SectionFixture, PrintPreviewOpensThroughTheInstalledOpener) {
  const QRect plot = section.PlotRect();
  RightClick(QPointF(plot.left() - 10, plot.center().y()));
  // Expects that no opener is installed when the test starts; the entry is then shown but
  // disabled.
  EXPECT_FALSE(section.MenuItem(SectionMenuItem::PrintPreview)->isEnabled());
  section.SectionMenu->hide();

  platform::Chart* previewed = nullptr;
  const ChartPreviewOpener before =
      InstallChartPreviewOpener([&](platform::Chart& chart) { previewed = &chart; });
  // The menu is opened again because the entry is expected to follow the installed opener each
  // time the menu comes up.
  RightClick(QPointF(plot.left() - 10, plot.center().y()));
  EXPECT_TRUE(section.MenuItem(SectionMenuItem::PrintPreview)->isEnabled());
  section.SectionMenu->hide();
  section.PopupCommand(static_cast<int>(SectionMenuItem::PrintPreview));
  EXPECT_EQ(previewed, &section);
  // The lambda writes to the local variable previewed, so it must be replaced before this function
  // returns.
  InstallChartPreviewOpener(before);
}

TEST_F(SectionFixture, LogarithmicBottomAxisPlotsTheLogarithmButKeepsTheRawCorners) {
  section.BottomAxis().Logarithmic = true;
  section.RefreshPoints();
  // The smallest raw x is 1.5, so the logarithm exists for every point; 1.5 is plotted at about
  // 0.176 and 58.5 at about 1.767.
  for (int i = 1; i < section.PointCount; ++i)
    ASSERT_DOUBLE_EQ(section.Vertices[i].X, std::log10(section.Vertices[i].RawX));
  double xmin, xmax, zmin, zmax;
  section.RawExtent(xmin, xmax, zmin, zmax);
  // The corner series stays in raw units while XMax is in plotted units, so the two must not be
  // mixed.
  EXPECT_EQ(section.CornerSeries->X(0), xmin);
  EXPECT_EQ(section.CornerSeries->X(1), xmax);
  EXPECT_DOUBLE_EQ(section.XMax, std::log10(xmax));
}

TEST_F(SectionFixture, SmoothImageFillsTheImageRectangleAndIsTransparentAround) {
  section.SmoothMode = true;
  // SmoothMode is set directly here, not through the menu, so the image has to be reset and
  // refreshed by hand.
  section.ResetImage();
  section.RefreshPoints();
  const QRectF rect = section.ImageTool->ImageRect();
  const QImage& picture = section.ImageTool->Picture();
  EXPECT_EQ(picture.width(), std::lround(rect.width()));
  EXPECT_EQ(picture.height(), std::lround(rect.height()));
  // One step of blue away from white, which lets the test tell background in the picture from
  // white on the chart.
  EXPECT_EQ(section.ImageTool->TransparentColor, platform::RgbColor(255, 255, 254));
  // The lower corners lie outside the trapezoid of the data: background colour, and
  // the chart shows white there.
  EXPECT_EQ(picture.pixelColor(1, picture.height() - 2), QColor(255, 255, 254));
  EXPECT_NE(picture.pixelColor(picture.width() / 2, picture.height() / 3), QColor(255, 255, 254));
  const QImage drawn = platform::RenderChartImage(section);
  const QRectF shown = section.ImageTool->ImageRect();
  EXPECT_EQ(drawn.pixelColor(QPointF(shown.left() + 2, shown.bottom() - 2).toPoint()),
            QColor(Qt::white));

  // A new palette shows once the texture is rebuilt from it.
  ApplyPalettePreset(section.ImagePalette, 2);  // grey scale
  // The picture takes its colours from the texture, not from the palette, so the texture must be
  // rebuilt before the image is rendered.
  section.BuildTexture();
  section.RenderImage();
  const QColor grey =
      section.ImageTool->Picture().pixelColor(picture.width() / 2, picture.height() / 3);
  EXPECT_TRUE(grey.red() == grey.green() && grey.green() == grey.blue())
      << grey.name().toStdString();

  // A bigger window renders a bigger picture.
  section.resize(1000, 500);
  // The picture has the pixel size of the image rectangle, so after a resize it is rendered anew
  // instead of being stretched.
  section.RefreshPoints();
  EXPECT_EQ(section.ImageTool->Picture().width(),
            std::lround(section.ImageTool->ImageRect().width()));
}

TEST_F(SectionFixture, ReadOutsTellPositionAndTheLevelsOfTheColourUnderTheMouse) {
  std::string seen;
  section.OnCursorMove = [&](TPseudoSection2d& s) {
    seen = s.CursorText + "|" + s.CursorValueText;
  };
  const QPointF centre = section.ImageTool->ValueToPixel(QPointF(30, 1.5));
  Move(centre);
  EXPECT_EQ(section.CursorZone, 0);
  EXPECT_NEAR(section.CursorX, 30, 0.2);
  EXPECT_NEAR(section.CursorZ, 1.5, 0.05);
  EXPECT_EQ(section.CursorText.substr(0, 3), "30 ");

  // Over the top band of the colour bar: above the last level. It is red, like the
  // last isoline, which is found first while isolines are shown.
  const QRect plot = section.PlotRect();
  // n levels divide the bar into n + 1 bands: 15 levels give 16 bands, and 1.5 / 16 of the height
  // above the bottom is the middle of the second band.
  const int n = section.LevelCount;
  const QPointF topBand(plot.right() + 17, plot.top() + 3);
  Move(topBand);
  EXPECT_EQ(section.CursorZone, 2);
  EXPECT_EQ(section.CursorValueText, FormatValue(section.Levels[n - 1], 1, true));
  EXPECT_EQ(seen, section.CursorText + "|" + section.CursorValueText);
  // With the isolines hidden the same position is matched against the bands, and the open-ended
  // top band reads as ">" and the last level.
  section.IsolinesVisible = false;
  Move(topBand);
  EXPECT_EQ(section.CursorValueText, ">" + FormatValue(section.Levels[n - 1], 1, true));
  // Over the second band from the bottom: between the first two levels.
  Move(QPointF(plot.right() + 17, plot.bottom() - plot.height() * 1.5 / (n + 1)));
  EXPECT_EQ(section.CursorValueText, FormatValue(section.Levels[0], 1, true) + " - " +
                                         FormatValue(section.Levels[1], 1, true));

  // Gives a water resistivity above depth 1 and NoValue below. At depth 0.6 this number replaces
  // the level interval in the read-out.
  struct WaterHost : HeadlessPseudoSectionHost {
    double WaterResistivityAt(const TPseudoSection2d&, double, double z) const override {
      return z < 1 ? 12.34 : NoValue;
    }
  } water;
  section.Host = &water;
  Move(section.ImageTool->ValueToPixel(QPointF(30, 0.6)));
  EXPECT_EQ(section.CursorValueText, "12.34");
  // The host is a local object that the section only points to, and the section outlives it, so
  // the pointer is cleared here.
  section.Host = nullptr;
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(SectionFixture, PictureToScaleDrawsTheColourBarWithTheRaisedFontAndRestoresIt) {
  const int labelSize = section.LabelFont.size;
  int drawnSize = 0;
  // The section's own drawing handler is kept and called from the wrapper, so the colour bar is
  // still painted while its font size is observed.
  const auto drawBar = section.OnAfterDraw;
  section.OnAfterDraw = [&](QPainter& painter) {
    // Only painting into an image counts; a repaint on screen would otherwise overwrite the size
    // with the normal one.
    if (painter.device()->devType() == QInternal::Image) drawnSize = section.LabelFont.size;
    drawBar(painter);
  };
  Tprntset settings;
  settings.Edit1->setText("1");
  settings.Edit2->setText("5");
  settings.SpinEdit1->setValue(3);
  QTemporaryDir dir;
  ASSERT_TRUE(settings.SavePictureBmp(dir.filePath("section"), section));
  // The font is 3 larger during the save and back to its old size afterwards. If the bar were not
  // drawn into the image, drawnSize would still be 0.
  EXPECT_EQ(drawnSize, labelSize + 3);
  EXPECT_EQ(section.LabelFont.size, labelSize);
}

}  // namespace
}  // namespace qv
