#include "platform/tests/test_paths.h"
#include <QComboBox>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "modeltools/ui/model_operations_form.h"
#include "platform/chart/chart_export.h"
#include "sections/ui/model_section.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A model section of 6 columns by 4 rows: 10 and 20 in the left half, 1000 and 2000
// in the right half, alternating by row.
class ModelOperationsForm : public ::testing::Test {
 protected:
  void SetUp() override {
    source.SetMesh(arofdoubleM{0, 1, 2, 3, 4, 5, 6}, arofdoubleM{0, 1, 2, 3, 4}, arofcomplexM(),
                   100.0);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 4; ++j)
        source.ValueLayers[0][i][j] = (i < 3 ? 10.0 : 1000.0) * (j % 2 ? 2.0 : 1.0);
    form.ShowModelSection(source, true);
    form.show();
  }
  double Preview(int i, int j) const { return form.TModelSection2d1->ValueLayers[0][i][j]; }

  TTModelSection2d source;
  Tredeskrform form;
};

TEST_F(ModelOperationsForm, BlocksOfTwoClassesTakeTheGeometricMeanOfEachSide) {
  EXPECT_EQ(form.SpinEdit2->value(), 4);  // "End layer": every row
  form.ComboBox1->setCurrentIndex(0);     // "Blocks"
  EXPECT_EQ(form.SpinEdit2->value(), 0);
  form.SpinEdit1->setValue(2);
  for (int j = 0; j < 4; ++j) {
    EXPECT_NEAR(Preview(0, j), std::sqrt(200.0), 1e-6);
    EXPECT_NEAR(Preview(5, j), std::sqrt(2e6), 1e-4);
  }
  form.resize(700, 360);
  form.TModelSection2d1->RepaintImage();
  platform::RenderChartImage(*form.TModelSection2d1, {640, 300})
      .save(QString(QV_BINARY_DIR) + "/model_blocks_preview.png");
  // Start layer 3: the three top rows keep the model's values.
  form.SpinEdit2->setValue(3);
  EXPECT_EQ(Preview(0, 1), 20.0);
  EXPECT_EQ(Preview(5, 2), 1000.0);
  EXPECT_NEAR(Preview(5, 3), std::sqrt(2e6), 1e-4);
  // The model changes only with the button.
  EXPECT_EQ(source.ValueLayers[0][5][3], 2000.0);
  QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
  EXPECT_NEAR(source.ValueLayers[0][5][3], std::sqrt(2e6), 1e-4);
  EXPECT_EQ(source.ValueLayers[0][5][2], 1000.0);
  // A factor above 100 typed by hand computes nothing.
  form.ComboBox1->setCurrentIndex(1);  // "Smooth"
  const double before = Preview(2, 0);
  form.SpinEdit1->setValue(150);
  EXPECT_EQ(Preview(2, 0), before);
}

TEST_F(ModelOperationsForm, AConstantModelHasNoPreview) {
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 4; ++j) source.ValueLayers[0][i][j] = 50.0;
  form.ShowModelSection(source, true);
  EXPECT_EQ(Preview(0, 0), 50.0);  // the preview shows the model
  form.TModelSection2d1->ValueLayers[0][0][0] = 7.0;
  form.ComboBox1->setCurrentIndex(0);
  EXPECT_EQ(Preview(0, 0), 7.0);  // nothing was computed
}

}  // namespace
}  // namespace qv
