#include "platform/tests/test_paths.h"
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>

#include "modeltools/ui/start_model_form.h"
#include "numeric/number_text.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/line_series.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A resistivity model of three columns over four mesh rows (0, 1, 2, 4, 8 m) whose
// rows spread laterally by a factor of two either side of 100 · (row + 1).
class StartModelForm : public ::testing::Test {
 protected:
  void SetUp() override {
    StartModelTable& t = form.Table;
    for (const double f : {0.5, 1.0, 2.0}) {
      std::vector<double> column;
      for (int row = 0; row < 4; ++row) column.push_back(100.0 * (row + 1) * f);
      t.ModelGrid.push_back(column);
    }
    t.ModelDepths = {0, 1, 2, 4, 8};
    form.LoadFromModel();
    form.ShowMinColumn();
    form.ShowMaxColumn();
    form.ShowValueColumn();
    form.ShowThicknessColumn();
    form.ShowDepthColumn();
    form.DrawConstraints();
    form.resize(900, 560);
    form.show();
    Layout();
  }
  void Layout() { form.Chart1->UpdateLayout(); }
  QString Cell(int row, int column) const { return form.AdvStringGrid1->item(row, column)->text(); }
  QPoint Pixel(double value, double depth) const {
    return form.Series1->ToPixel(value, depth).toPoint();
  }

  Tconstrfrm form;
};

TEST_F(StartModelForm, OneLayerOfTheOverallMeanWithLimitsFromTheSpread) {
  ASSERT_EQ(form.AdvStringGrid1->rowCount(), 1);
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(0, 1), "0");
  EXPECT_EQ(Cell(0, 2), "*");
  EXPECT_EQ(form.Table.LogScale, true);
  // The mean deviation of ln v is (2 ln 2) / 3 in every row.
  const double r = (std::exp(2 * std::log(2.0) / 3) * 2) / 2;
  EXPECT_EQ(form.Edit1->text().toStdString(), FormatValue(100 * (r - 1), 0, true));
  EXPECT_TRUE(form.Chart1->BottomAxis().Logarithmic);
  EXPECT_FALSE(form.AdvStringGrid1->item(0, 1)->flags() & Qt::ItemIsEditable);
}

TEST_F(StartModelForm, TheUserAddsALayerAndEditsCellsThatAreCheckedOneByOne) {
  form.SpinEdit1->setValue(2);
  ASSERT_EQ(form.AdvStringGrid1->rowCount(), 2);
  EXPECT_EQ(Cell(1, 1), "4");  // the middle of the model's depths
  EXPECT_EQ(Cell(0, 2), "4");
  EXPECT_EQ(Cell(1, 2), "*");

  form.AdvStringGrid1->item(1, 3)->setText("500");
  EXPECT_EQ(form.Table.LayerValue[1], 500);
  form.AdvStringGrid1->item(1, 1)->setText("0");  // not below the first top
  EXPECT_EQ(Cell(1, 1), "4");
  const double lower = form.Table.LayerLower[1];
  form.AdvStringGrid1->item(1, 4)->setText("600");  // a lower limit above the value
  EXPECT_EQ(form.Table.LayerLower[1], lower);
  EXPECT_EQ(Cell(1, 4).toStdString(), FormatValue(lower, 1, true));

  // Ctrl+V into the depth column: row 1 keeps its 0, row 2 takes 3.
  form.AdvStringGrid1->setCurrentCell(0, 1);
  QApplication::clipboard()->setText("7\n3\n99\n");
  QTest::keyClick(form.AdvStringGrid1, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(form.Table.LayerTops, (std::vector<double>{0, 3}));
  EXPECT_EQ(Cell(0, 2), "3");
  // A depth above the previous top is given back its old text.
  form.AdvStringGrid1->setCurrentCell(1, 1);
  QApplication::clipboard()->setText("-1");
  QTest::keyClick(form.AdvStringGrid1, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Cell(1, 1), "3");
  EXPECT_EQ(form.AdvStringGrid1->rowCount(), 2);
}

TEST_F(StartModelForm, CurvesAreDraggedAsTheUserDragsThem) {
  form.SpinEdit1->setValue(2);
  form.AdvStringGrid1->item(1, 3)->setText("300");
  Layout();
  // The value line of layer 2 (x = 300 from 4 m down) moved to 250.
  QTest::mousePress(form.Chart1, Qt::LeftButton, {}, Pixel(300, 6));
  EXPECT_EQ(form.DragMode(), 0);
  QTest::mouseMove(form.Chart1, Pixel(250, 6));
  QTest::mouseRelease(form.Chart1, Qt::LeftButton, {}, Pixel(250, 6));
  EXPECT_EQ(form.DragMode(), -1);
  EXPECT_NEAR(form.Table.LayerValue[1], 250, 3);
  Layout();
  // The boundary at 4 m (between the two values) moved down to 5 m.
  const double middle = std::sqrt(form.Table.LayerValue[0] * form.Table.LayerValue[1]);
  QTest::mousePress(form.Chart1, Qt::LeftButton, {}, Pixel(middle, 4));
  EXPECT_EQ(form.DragMode(), 1);
  QTest::mouseMove(form.Chart1, Pixel(middle, 5));
  QTest::mouseRelease(form.Chart1, Qt::LeftButton, {}, Pixel(middle, 5));
  EXPECT_NEAR(form.Table.LayerTops[1], 5, 0.1);
  EXPECT_EQ(Cell(1, 1).toStdString(), FormatValue(form.Table.LayerTops[1], 1, true));
}

TEST_F(StartModelForm, StaircasesOverTheBandsOfTheModelAndApply) {
  form.SetFromModelProfile(false);  // the layers of the rows, limits of their extremes
  ASSERT_EQ(form.AdvStringGrid1->rowCount(), 4);
  EXPECT_EQ(form.Series1->Count(), 8);
  const QImage image = platform::RenderChartImage(*form.Chart1, {480, 560});
  image.save(QString(QV_BINARY_DIR) + "/start_model.png");
  int yellowish = 0, bluish = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.red() > 230 && c.green() > 230 && c.blue() < 215) ++yellowish;
      if (c.blue() > 150 && c.red() < 215 && c.green() < 215) ++bluish;
    }
  EXPECT_GT(yellowish, 1000);
  EXPECT_GT(bluish, 1000);

  QTest::mouseClick(form.SpeedButton1, Qt::LeftButton);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  ASSERT_EQ(form.Table.RowValues.size(), 4u);
  EXPECT_NEAR(form.Table.RowValues[0], 100, 1e-9);
  EXPECT_NEAR(form.Table.RowLimits[3].first, 200, 1e-9);
  EXPECT_NEAR(form.Table.RowLimits[3].second, 800, 1e-9);
  EXPECT_NEAR(form.Table.LimitRange.first, 50, 1e-9);
}

}  // namespace
}  // namespace qv
