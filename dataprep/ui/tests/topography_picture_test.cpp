#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <QImage>

#include "dataprep/tests/data_edit_test_support.h"
#include "dataprep/topography_operations.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"
#include "sections/ui/model_section.h"

namespace qv::testing {
namespace {

// The model section of the window under an edited topography, drawn to a picture.
class TopographyPicture : public PrepTest {
 protected:
  TopographyPicture() {
    chart.resize(900, 380);
    chart.show();
    edit.section = &chart;
    for (int i = 0; i + 3 < 21; ++i) Add(5.0 * i, 5.0 * (i + 3), 5.0 * (i + 1), 5.0 * (i + 2), 100);
    PrepareData(st, edit, true, true);
    arofdoubleM x;
    for (int i = 0; i <= 40; ++i) x.Append(2.5 * i);
    chart.SetMesh(x, arofdoubleM{0, 1, 2.5, 4.5, 7, 10, 14, 19, 25}, {}, 100);
    for (int c = 0; c <= chart.LastColumn; ++c)
      for (int r = 0; r <= chart.LastRow; ++r) chart.ValueLayers[0][c][r] = r < 4 ? 50 : 500;
  }
  // The electrode marks as the model view places them.
  void MarkElectrodes() {
    platform::PointSeries& marks = *chart.ElectrodeSeries;
    marks.Clear();
    for (const elecrec& e : st.data.Electrodes) marks.AddXY(e.x, e.zModel);
  }
  TTModelSection2d chart;
  FakeDataEditHost edit;
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
};

TEST_F(TopographyPicture, MeshAndElectrodesFollowTheLiftedMiddle) {
  // The seven middle electrodes (35 .. 65 m) stand 10 m higher.
  edit.topoTools.FixedX = true;
  edit.tableAnswer = true;
  edit.editTable = [](TopographyTable& t) {
    for (std::size_t i = 0; i < t.Rows.size(); ++i) {
      const double s = 5.0 * i;
      t.Rows[i][2] = s >= 35 && s <= 65 ? "10" : "0";
    }
  };
  EditTopography(st, edit);
  ASSERT_TRUE(chart.HasTopography);
  EXPECT_DOUBLE_EQ(chart.ReferenceElevation, 10);
  // Depth 0 of the mesh lies on the surface: 10 m down at the ends, at the top in the
  // middle.
  EXPECT_NEAR(chart.NodeZ(0, 0), 10, 1e-9);
  EXPECT_NEAR(chart.NodeZ(20, 0), 0, 1e-9);
  EXPECT_NEAR(st.data.Electrodes[10].zModel, 0, 1e-9);
  EXPECT_NEAR(st.data.Electrodes[0].zModel, 10, 1e-9);

  chart.RepaintImage();
  MarkElectrodes();
  const QImage picture = platform::RenderChartImage(chart);
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/topography.png"));
  // Above the lifted surface at the ends the chart shows through; under the middle the
  // section has cells.
  const QPointF end = chart.ImageTool->ValueToPixel(QPointF(2, 5));
  const QPointF middle = chart.ImageTool->ValueToPixel(QPointF(50, 5));
  EXPECT_EQ(picture.pixelColor(end.toPoint()), QColor(Qt::white));
  EXPECT_NE(picture.pixelColor(middle.toPoint()), QColor(Qt::white));
}

}  // namespace
}  // namespace qv::testing
