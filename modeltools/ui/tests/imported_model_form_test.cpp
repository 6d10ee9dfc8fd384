/*
 * Checks the imported model window by comparing grabbed pixels, by clicking in its section and by
 * closing it while a second window is open. The fixture builds a 20 by 8 mesh, then shows the
 * window and updates the layout before the cells are drawn; the tests turn model coordinates into
 * pixels through the section's axes.
 */
#include "platform/tests/test_paths.h"
#include <QMouseEvent>
#include <QTest>

#include "modeltools/ui/imported_model_form.h"
#include "sections/ui/model_section.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A model of 10 columns with values rising to the right, uniformly red above 100.
struct ImportedModelForm : ::testing::Test {
  ImportedModelForm() {
    window = new TImpform;
    TTModelSection2d& s = *window->TModelSection2d1;
    s.SetMesh(arofdoubleM{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, arofdoubleM{0, 2, 4, 6, 8}, {},
              100.0);
    for (int c = 0; c <= s.LastColumn; ++c)
      for (int r = 0; r <= s.LastRow; ++r) s.ValueLayers[0][c][r] = 10.0 + 20.0 * c;
    s.ScaleMin = 10.0;
    s.ScaleMax = 200.0;
    window->show();
    s.UpdateLayout();
    s.DrawCells();
  }
  // The QPointer becomes null when the window is destroyed, so after the closing test this deletes
  // nothing.
  ~ImportedModelForm() override { delete window.data(); }
  QImage Render() {
    window->TModelSection2d1->repaint();
    return window->TModelSection2d1->grab().toImage();
  }
  QPoint PixelOf(double x, double z) {
    TTModelSection2d& s = *window->TModelSection2d1;
    return QPoint(qRound(s.BottomAxis().ValueToPixel(x)), qRound(s.LeftAxis().ValueToPixel(z)));
  }
  QPointer<TImpform> window;
};

TEST_F(ImportedModelForm, TheOutlineLimitsThePictureAndAnEmptyOneDrawsItWhole) {
  EXPECT_EQ(window->size(), QSize(578, 251));
  const QImage whole = Render();
  const QRgb background = whole.pixel(1, 1);
  const QPoint inside = PixelOf(5.0, 3.0), outside = PixelOf(15.0, 3.0);
  EXPECT_NE(whole.pixel(inside), background);
  EXPECT_NE(whole.pixel(outside), background);
  // Only the left half of the model is inside the outline.
  window->ImportOutline = arofcomplexM{{0.0, 0.0}, {10.0, 0.0}, {10.0, 8.0}, {0.0, 8.0}};
  const QImage clipped = Render();
  EXPECT_EQ(clipped.pixel(inside), whole.pixel(inside));
  EXPECT_EQ(clipped.pixel(outside), background);
  window->TModelSection2d1->grab().save(QString(QV_BINARY_DIR) + "/imported-model.png", "PNG");
}

TEST_F(ImportedModelForm, CtrlReleaseCallsSameScaleWithTheSection) {
  platform::Chart* scaled = nullptr;
  int calls = 0;
  window->SameScale = [&](platform::Chart& chart) {
    scaled = &chart;
    ++calls;
  };
  QTest::mouseClick(window->TModelSection2d1, Qt::LeftButton, {}, PixelOf(6.0, 3.0));
  EXPECT_EQ(calls, 0);
  QTest::mouseClick(window->TModelSection2d1, Qt::LeftButton, Qt::ControlModifier,
                    PixelOf(6.0, 3.0));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(scaled, window->TModelSection2d1);
}

TEST_F(ImportedModelForm, ClosingFreesOnlyThatWindow) {
  QPointer<TImpform> other = new TImpform;
  other->show();
  window->close();
  // Closing leaves the deletion to a deferred event, and no event loop runs here, so it is
  // delivered by hand; without this the pointer would still be set.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(window.isNull());
  ASSERT_FALSE(other.isNull());
  EXPECT_TRUE(other->isVisible());
  delete other.data();
}

}  // namespace
}  // namespace qv
