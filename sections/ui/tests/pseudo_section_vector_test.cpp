/*
 * Checks the vector form of the pseudosection image: colour bands, isolines and their labels, on
 * screen and in exported pictures. A chart is either recorded as a list of drawing primitives,
 * which shows whether paths or pictures were used, or rendered to pixels that are counted by
 * colour. The colour sets come from the section's own IntervalColors and IsolineColors, so the
 * tests don't depend on a particular palette. PlainVectorImage is shared by all sections; after
 * changing it a test must call RefreshPoints, and the fixture sets it back to true.
 */
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <set>

#include "numeric/number_text.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/recording_device.h"
#include "sections/ui/pseudo_section.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A Wenner-like pseudosection over a smooth field of 20 to 400 ohm m, shown with the
// default settings: the vector image of colour bands and isolines.
struct VectorSection : ::testing::Test {
  VectorSection() {
    section.resize(800, 400);
    // Vertex indices start at 1, so this empties the section before points are added.
    section.PointCount = 1;
    for (int level = 1; level <= 6; ++level)
      for (int i = 0; i + 3 * level <= 60; ++i) {
        // The values peak near 400 around x = 30, z = 1.5 and fall to about 20 at the ends of the
        // line, so the isolines are closed or cut off by the data edge.
        const double x = i + 1.5 * level, z = 0.5 * level;
        section.AddPoint(
            x, z, 20 + 380 * std::exp(-(x - 30) * (x - 30) / 60 - (z - 1.5) * (z - 1.5)), false);
      }
    section.ColorBarTitle = "Ohm.m";
    section.RebuildSection(true);
    section.UpdateColorScaleLimits();
    section.RefreshPoints();
  }
  // Restores the shared switch even when a test stops at a failed assertion after setting it to
  // false.
  ~VectorSection() override { PlainVectorImage = true; }

  std::set<std::int32_t> Colors(const arofintM& colors) const {
    return std::set<std::int32_t>(colors.begin(), colors.end());
  }
  // Pixels of `picture` inside `area` whose colour is one of `colors`.
  static int Count(const QImage& picture, const QRect& area, const std::set<std::int32_t>& colors) {
    int n = 0;
    // QRect's bottom and right are the last rows and columns inside it, hence <=. The mask limits
    // the comparison to the low 24 bits of the colour.
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        n += colors.count(platform::FromQColor(picture.pixelColor(x, y)) & 0xFFFFFF) ? 1 : 0;
    return n;
  }
  // The image rectangle has fractional edges; this is the smallest whole-pixel rectangle that
  // contains it.
  QRect ImageArea() const { return section.ImageTool->ImageRect().toAlignedRect(); }

  TPseudoSection2d section;
};

TEST_F(VectorSection, DefaultPictureIsColourBandsAndIsolinesDrawnAsVectors) {
  ASSERT_FALSE(section.SmoothMode);
  EXPECT_TRUE(section.ImageTool->Picture().isNull());
  const std::vector<platform::RecordedPrimitive> drawn = platform::RecordChart(section);
  const std::set<std::int32_t> intervals = Colors(section.IntervalColors);
  const std::set<std::int32_t> isolines = Colors(section.IsolineColors);
  int bands = 0, lines = 0;
  for (const platform::RecordedPrimitive& p : drawn) {
    EXPECT_NE(p.kind, platform::RecordedPrimitive::Kind::Image);
    if (p.kind == platform::RecordedPrimitive::Kind::Polygon && p.filled &&
        intervals.count(platform::FromQColor(p.fillColor) & 0xFFFFFF))
      ++bands;
    // An isoline is an unfilled stroke in an isoline colour. Requiring more than 20 points keeps
    // short strokes such as ticks and frames from being counted.
    if (p.kind != platform::RecordedPrimitive::Kind::Text && !p.filled && p.stroked &&
        isolines.count(platform::FromQColor(p.penColor) & 0xFFFFFF) && p.points.size() > 20)
      ++lines;
  }
  // A triangle lies in one band or is cut by levels into several, so at least one filled polygon
  // per triangle is expected.
  EXPECT_GE(bands, section.TriangleCount);
  EXPECT_GE(lines, 10);

  // On screen the colour under the mouse tells the level interval of the value there.
  const QRect area = ImageArea();
  // On the slope of the field, where the value is about 20 + 380 * exp(-64 / 60) = 151, well
  // between the lowest and the highest level.
  const QPointF flank = section.ImageTool->ValueToPixel(QPointF(22, 1.5));
  QMouseEvent move(QEvent::MouseMove, flank, section.mapToGlobal(flank), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  section.show();
  section.HandleMouseMove(move);
  double value;
  ASSERT_TRUE(section.ValueAtPlottedPoint(section.CursorX, section.CursorZ, value));
  // Counts the levels below the value, so that Levels[above - 1] < value <= Levels[above]. The two
  // assertions after the loop make sure that both neighbours exist.
  int above = 0;
  while (above < section.Levels.Length() && section.Levels[above] < value) ++above;
  ASSERT_GT(above, 0);
  ASSERT_LT(above, section.Levels.Length());
  EXPECT_EQ(section.CursorValueText, FormatValue(section.Levels[above - 1], 1, true) + " - " +
                                         FormatValue(section.Levels[above], 1, true));
  EXPECT_GT(Count(platform::RenderChartImage(section), area, intervals),
            area.width() * area.height() / 3);
}

// Pictures four times the screen size are drawn from the paths: no picture inside, and
// isolines one pixel wide, not four.
TEST_F(VectorSection, SvgAndPdfAtFourTimesTheScreenSizeHoldPathsNotPictures) {
  QTemporaryDir dir;
  const QSize big = section.size() * 4;
  const QString svg = dir.filePath("section.svg"), pdf = dir.filePath("section.pdf");
  ASSERT_TRUE(platform::SaveChartSvg(section, svg, big));
  ASSERT_TRUE(platform::SaveChartPdf(section, pdf, big));
  QFile svgFile(svg), pdfFile(pdf);
  ASSERT_TRUE(svgFile.open(QIODevice::ReadOnly));
  ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
  const QByteArray svgText = svgFile.readAll(), pdfBytes = pdfFile.readAll();
  // An embedded picture would appear as an image element in the SVG or as an image object in the
  // PDF.
  EXPECT_FALSE(svgText.contains("<image"));
  EXPECT_FALSE(pdfBytes.contains("/Subtype /Image"));
  const QColor firstBand = platform::ToQColor(section.IntervalColors[1]);
  EXPECT_GT(svgText.count(("fill=\"" + firstBand.name() + "\"").toLatin1()), 10);

  // The isoline colours that no band has.
  std::set<std::int32_t> isolines = Colors(section.IsolineColors);
  // Where a band shares a colour with an isoline, its whole area would be counted as line, so such
  // colours are left out.
  for (const std::int32_t c : section.IntervalColors) isolines.erase(c);
  ASSERT_GT(isolines.size(), 5u);
  const QRect small = ImageArea();
  const int atScreen = Count(platform::RenderChartImage(section), small, isolines);
  const QImage drawn = platform::RenderSvgPicture(svg, big);
  ASSERT_EQ(drawn.size(), big);
  const QRect large(small.topLeft() * 4, small.size() * 4);
  const std::set<std::int32_t> intervals = Colors(section.IntervalColors);
  // Inside the data area the big picture is band colour, with smoothed edges only.
  EXPECT_GT(Count(drawn, large, intervals), large.width() * large.height() / 3);
  const int atFourTimes = Count(platform::RenderChartImage(section, big), large, isolines);
  // Too few line pixels on screen would make the ratio below meaningless.
  ASSERT_GT(atScreen, 100);
  // Lines four times as long but still one pixel wide cover about 4 times the pixels; if the width
  // grew too it would be 16 times. So 1000 pixels on screen must become between 2000 and 6000.
  EXPECT_LT(atFourTimes, 6 * atScreen);
  EXPECT_GT(atFourTimes, 2 * atScreen);
}

TEST_F(VectorSection, HighQualityIsolinesAreSmoothedOnScreenAndVectorsInPictures) {
  PlainVectorImage = false;
  // The switch takes effect on the section only with this refresh, which sets AntiAliasVector.
  section.RefreshPoints();
  ASSERT_TRUE(section.AntiAliasVector);
  const QImage& smoothed = section.AntiAliasedImage();
  ASSERT_FALSE(smoothed.isNull());
  EXPECT_EQ(smoothed.width(), std::lround(section.ImageTool->ImageRect().width()));
  // Transparent outside the data, band colours inside.
  EXPECT_EQ(smoothed.pixelColor(1, smoothed.height() - 2).alpha(), 0);
  // grab paints the widget as it appears on screen, where the smoothed image is used. The
  // recording below follows the picture path, which must stay free of images.
  const QImage shown = section.grab().toImage();
  const QRect area = ImageArea();
  EXPECT_GT(Count(shown, area, Colors(section.IntervalColors)), area.width() * area.height() / 3);

  for (const platform::RecordedPrimitive& p : platform::RecordChart(section))
    EXPECT_NE(p.kind, platform::RecordedPrimitive::Kind::Image);

  PlainVectorImage = true;
  // Returning to plain mode must also discard the smoothed image, so that an old one cannot be
  // drawn.
  section.RefreshPoints();
  EXPECT_FALSE(section.AntiAliasVector);
  EXPECT_TRUE(section.AntiAliasedImage().isNull());
}

TEST_F(VectorSection, SmoothModeDrawsTheIsolinesOverTheSmoothImage) {
  section.SmoothMode = true;
  section.ResetImage();
  section.RefreshPoints();
  // The smooth image supplies the area colours, so the vector image holds only isolines; filled
  // bands would cover it.
  for (const VectorShape& shape : section.VectorImage.Shapes) EXPECT_FALSE(shape.Filled);
  EXPECT_FALSE(section.ImageTool->Picture().isNull());
  const QRect area = ImageArea();
  const QImage picture = platform::RenderChartImage(section);
  // The finished chart must show over 300 pixels in isoline colours, the smooth image alone fewer
  // than 50, which allows for chance matches. One pixel is taken off the area there because the
  // aligned rectangle can be larger than the picture.
  EXPECT_GT(Count(picture, area, Colors(section.IsolineColors)), 300);
  // The smooth image itself carries no isoline.
  EXPECT_LT(Count(section.ImageTool->Picture(), QRect(QPoint(0, 0), area.size() - QSize(1, 1)),
                  Colors(section.IsolineColors)),
            50);
}

TEST_F(VectorSection, LabelsArePlacedOncePerImageAndDrawnInWhiteBoxes) {
  section.LabelsVisible = true;
  section.RefreshPoints();
  QImage picture = platform::RenderChartImage(section);
  // Labels are placed while the chart is drawn, so the list is looked at only after a rendering.
  ASSERT_FALSE(section.IsolineLabels.empty());
  const QRectF image = section.ImageTool->ImageRect();
  // The cached rectangle holds the image's rounded width at index 0 and its top at index 3;
  // placement is tied to this geometry.
  EXPECT_EQ(section.LabelCacheRect[0], std::lround(image.width()));
  EXPECT_EQ(section.LabelCacheRect[3], std::lround(image.top()));

  std::set<std::string> texts;
  for (const LabelledLevel& l :
       section.ChooseLabelledLevels(section.Levels, section.LevelVisible, section.LogScale))
    texts.insert(l.Text);
  // Label positions are offsets from the corner of the visible part of the image, not from the
  // image or the widget.
  const QRect visible = image.intersected(section.PlotRectF()).toAlignedRect();
  for (const tmet& label : section.IsolineLabels) {
    EXPECT_TRUE(texts.count(label.Text)) << label.Text;
    const QPoint at(visible.left() + label.First, visible.top() + label.Second);
    // A white box, the text in it (a window inside the smallest box, whatever font
    // stands in for the label font).
    int white = 0, black = 0;
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -5; dx <= 5; ++dx) {
        // For a vertical label the offsets are swapped, so the 11-pixel side of the window follows
        // the text and the 7-pixel side crosses it.
        const QColor c =
            picture.pixelColor(at + (label.Vertical ? QPoint(dy, dx) : QPoint(dx, dy)));
        white += c == Qt::white ? 1 : 0;
        black += c.lightness() < 100 ? 1 : 0;
      }
    EXPECT_GT(white, 5) << label.Text;
    EXPECT_GT(black, 2) << label.Text;
  }
  // Distinct isoline colours for the placement.
  for (int i = 0; i < section.IsolineColors.Length(); ++i)
    EXPECT_FALSE(Colors(section.IntervalColors).count(section.IsolineColors[i]));

  // A repaint without a change keeps the placed labels; a one-pixel resize places anew.
  section.IsolineLabels.clear();
  // The list was emptied by hand as a marker: a repaint that placed the labels again would refill
  // it.
  picture = platform::RenderChartImage(section);
  EXPECT_TRUE(section.IsolineLabels.empty());
  section.resize(section.width() + 1, section.height());
  picture = platform::RenderChartImage(section);
  EXPECT_FALSE(section.IsolineLabels.empty());
  // So does a rebuilt vector image.
  section.IsolineLabels.clear();
  section.RefreshPoints();
  picture = platform::RenderChartImage(section);
  EXPECT_FALSE(section.IsolineLabels.empty());
}

TEST_F(VectorSection, IsolineThroughAPointComesBackInAxisUnitsOnALogarithmicDepthAxis) {
  section.LeftAxis().Logarithmic = true;
  section.RefreshPoints();
  double value = 0;
  arofcomplexM line;
  // The depth comes before x here, both in axis units, whereas ValueAtPlottedPoint takes x first
  // and the plotted depth, log10(1.7) or about 0.23.
  section.TraceIsolineAtPoint(value, line, 1.7, 27.3);
  double expected;
  ASSERT_TRUE(section.ValueAtPlottedPoint(27.3, std::log10(1.7), expected));
  EXPECT_DOUBLE_EQ(value, expected);
  ASSERT_GT(line.Length(), 10);
  for (const complex& p : line) {
    // The imaginary part is the depth. It must lie in the raw range 0.5 to 3, not the plotted
    // -0.30 to 0.48; the small tolerance covers rounding in the conversion back.
    EXPECT_GE(p.im, 0.5 - 1e-9);
    EXPECT_LE(p.im, 3.0 + 1e-9);
  }
}

}  // namespace
}  // namespace qv
