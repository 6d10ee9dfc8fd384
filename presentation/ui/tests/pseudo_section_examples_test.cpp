#include "platform/tests/test_paths.h"
#include <QImage>
#include <QString>
#include <cmath>
#include <string>

#include "dataio/data_table_reader.h"
#include "dataio/open_data.h"
#include "dataio/reader_table.h"
#include "dataprep/prepare_context.h"
#include "dataprep/prepare_host.h"
#include "dataprep/pseudo_depths.h"
#include "platform/chart/chart_export.h"
#include "platform/messages.h"
#include "sections/ui/pseudo_section.h"
#include "state/main_state.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The example surveys opened the way the program opens them (the open dispatcher with
// the data preparation), shown as the observed apparent-resistivity pseudosection in
// smooth mode, and saved as pictures in the build folder for a look.
class ExamplePseudoSection : public ::testing::TestWithParam<const char*> {
 protected:
  int Open(const std::string& name) {
    const std::string path = std::string(QV_SOURCE_DIR) + "/examples/" + name;
    dialog_.files = {path};
    dialog_.fileName = path;
    dialog_.filterIndex = openfilter::OwnData;
    ImportSession session{state_.raw, dialog_, context_};
    const int code = OpenData(session, StandardReaders(), path);
    // The window computes the pseudo-depths with the mesh of a new data set.
    ComputePseudoDepths(state_);
    return code;
  }
  // Observed apparent resistivity at (pseudo-x, pseudo-depth) of every datum.
  int Fill(TPseudoSection2d& section) {
    section.PointCount = 1;
    for (const source& s : state_.data.Sources)
      for (int r = 0; r < ReceiverCount(s); ++r) {
        const grpar& g = s.receivers[r];
        if (g.pseudoDepth == NoValue || s.appObs[r] == NoValue) continue;
        section.AddPoint(g.pseudoX, g.pseudoDepth, s.appObs[r], false);
      }
    return section.PointCount - 1;
  }

  platform::ScriptedMessages messages_;
  platform::ScopedMessageHandler scoped_{messages_};
  MainState state_;
  HeadlessPrepareHost prepHost_;
  HeadlessPrepareContext context_{state_, prepHost_};
  OpenFileList dialog_;
};

TEST_P(ExamplePseudoSection, OpensAndRendersAsASmoothPseudosection) {
  ASSERT_EQ(Open(GetParam()), readresult::Data);
  TPseudoSection2d section;
  section.resize(1000, 360);
  const int points = Fill(section);
  ASSERT_EQ(points, DatumCount(state_.data.Sources));
  ASSERT_GT(points, 30);
  section.ColorBarTitle = "Ohm.m";
  section.LogScale = true;
  section.SmoothMode = true;
  section.RebuildSection(true);
  section.UpdateColorScaleLimits();
  section.RefreshPoints();
  EXPECT_GT(section.TriangleCount, points);
  EXPECT_GT(section.ScaleMax, section.ScaleMin);

  const QImage picture = platform::RenderChartImage(section);
  const QString file =
      QString(QV_BINARY_DIR) + "/pseudosection_" + QString(GetParam()).section('.', 0, 0) + ".png";
  ASSERT_TRUE(picture.save(file));

  // Most of the image rectangle is section colour; the corners below the data are not.
  const QRectF image = section.ImageTool->ImageRect();
  int coloured = 0, total = 0;
  for (int y = static_cast<int>(image.top()) + 1; y < image.bottom() - 1; y += 3)
    for (int x = static_cast<int>(image.left()) + 1; x < image.right() - 1; x += 3) {
      ++total;
      const QColor c = picture.pixelColor(x, y);
      coloured += (c.red() != c.green() || c.green() != c.blue()) ? 1 : 0;
    }
  EXPECT_GT(coloured, total / 3);
  EXPECT_EQ(picture.pixelColor(QPointF(image.left() + 2, image.bottom() - 2).toPoint()),
            QColor(Qt::white));
  EXPECT_TRUE(messages_.Messages().empty());
}

// With default settings (no smooth mode, linear scale) a new section shows the vector
// image: colour bands over the whole covered area, and isolines. Saved as PNG and SVG in
// the build folder for a look.
TEST_P(ExamplePseudoSection, DefaultSectionShowsColourBandsAndIsolines) {
  ASSERT_EQ(Open(GetParam()), readresult::Data);
  TPseudoSection2d section;
  section.resize(1000, 360);
  ASSERT_GT(Fill(section), 30);
  section.ColorBarTitle = "Ohm.m";
  section.RebuildSection(true);
  section.UpdateColorScaleLimits();
  section.RefreshPoints();
  ASSERT_FALSE(section.SmoothMode);

  const QImage picture = platform::RenderChartImage(section);
  const QString name = QString(GetParam()).section('.', 0, 0);
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/pseudosection_default_" + name + ".png"));
  ASSERT_TRUE(platform::SaveChartSvg(
      section, QString(QV_BINARY_DIR) + "/pseudosection_default_" + name + ".svg"));

  // Inside the covered area (pixels whose point lies in a shown triangle) the picture
  // is section colour, and mostly the colour of the level interval of the value there.
  const QRectF image = section.ImageTool->ImageRect();
  int inside = 0, coloured = 0, ofInterval = 0;
  for (int y = static_cast<int>(image.top()) + 1; y < image.bottom() - 1; y += 2)
    for (int x = static_cast<int>(image.left()) + 1; x < image.right() - 1; x += 2) {
      const QPointF at = section.ImageTool->PixelToValue(QPointF(x + 0.5, y + 0.5));
      double value;
      if (!section.ValueAtPlottedPoint(at.x(), at.y(), value)) continue;
      ++inside;
      const std::int32_t color = platform::FromQColor(picture.pixelColor(x, y)) & 0xFFFFFF;
      coloured += color != 0xFFFFFF ? 1 : 0;
      ofInterval += color == section.ColorOfValue(value) ? 1 : 0;
    }
  ASSERT_GT(inside, 1000);
  EXPECT_GT(coloured, inside * 99 / 100);
  EXPECT_GT(ofInterval, inside * 3 / 4);
  // The isolines of the levels inside the data range are drawn.
  int isolinePixels = 0;
  for (int y = static_cast<int>(image.top()); y < image.bottom(); ++y)
    for (int x = static_cast<int>(image.left()); x < image.right(); ++x) {
      const std::int32_t color = platform::FromQColor(picture.pixelColor(x, y)) & 0xFFFFFF;
      for (int i = 0; i < section.IsolineColors.Length(); ++i)
        if (section.IsolineColors[i] == color) ++isolinePixels;
    }
  EXPECT_GT(isolinePixels, 500);
  EXPECT_TRUE(messages_.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExamplePseudoSection,
    ::testing::Values("wenner_ip_flat.qvd", "dipole_dipole_topography.qvd"), [](const auto& info) {
      return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

}  // namespace
}  // namespace qv
