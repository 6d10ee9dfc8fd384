#include "platform/tests/test_paths.h"
#include <QImage>
#include <QPainter>

#include "chart_fixtures.h"
#include "platform/chart/chart_export.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

// Writes one picture with a chart of each kind into the build folder, for people to
// look at when the drawing changes.
TEST(ChartGallery, WritesAPictureOfEveryKind) {
  auto charts = testing::GalleryCharts();
  const int columns = 2, w = 420, h = 300;
  const int rows = (static_cast<int>(charts.size()) + columns - 1) / columns;
  QImage gallery(columns * w, rows * h, QImage::Format_RGB32);
  gallery.fill(Qt::white);
  {
    QPainter painter(&gallery);
    for (size_t i = 0; i < charts.size(); ++i) {
      const QImage image = RenderChartImage(*charts[i], QSize(w, h));
      ASSERT_EQ(image.size(), QSize(w, h));
      painter.drawImage(
          QPoint(static_cast<int>(i % columns) * w, static_cast<int>(i / columns) * h), image);
    }
  }
  const QString file = QString(QV_BINARY_DIR) + "/chart_gallery.png";
  ASSERT_TRUE(gallery.save(file));
  EXPECT_EQ(QImage(file).size(), gallery.size());
}

}  // namespace
}  // namespace qv::platform
