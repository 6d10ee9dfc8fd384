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
#include "mainwindow/main_state.h"
#include "platform/chart/chart_export.h"
#include "platform/messages.h"
#include "sections/ui/pseudo_section.h"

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
  PrepareHost prepHost_;
  PrepareDataContext context_{state_, prepHost_};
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

INSTANTIATE_TEST_SUITE_P(
    Examples, ExamplePseudoSection,
    ::testing::Values("wenner_ip_flat.qvd", "dipole_dipole_topography.qvd"), [](const auto& info) {
      return std::string(info.param).substr(0, std::string(info.param).find('.'));
    });

}  // namespace
}  // namespace qv
