// The IP model as a user sees it after an inversion: its colour scale spans the
// model's values (an IP inversion, or a resistivity inversion with the IP model as its
// cross-gradient partner), and an IP inversion on the start resistivity says so once.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <string>

#include "mainwindow/ui/coupling_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "platform/chart/chart_text.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

constexpr const char* kStartNotice = "The IP inversion works on the resistivity model";

class IPModelScaleWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    plain_ = platform::SetChartTextDrawer(&markup_);
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    form->inversion.IterNumb = 4;
  }
  void TearDown() override {
    MainFormTest::TearDown();
    platform::SetChartTextDrawer(plain_);
  }
  void Invert() {
    form->abcToolbarButton1->click();
    QTest::qWait(20);
  }
  int StartNotices() const {
    int n = 0;
    for (const std::string& m : messages.Messages())
      if (m.rfind(kStartNotice, 0) == 0) ++n;
    return n;
  }
  // Every cell of the shown model lies on its colour scale, and the model is not one
  // colour on it.
  void ExpectScaleSpansTheModel() {
    const TTModelSection2d& model = *form->TModelSection2d1;
    double lo = 1e300, hi = -1e300;
    for (int c = 0; c <= model.LastColumn; ++c)
      for (int r = 0; r <= model.LastRow; ++r) {
        lo = std::min(lo, model.CellValue(c, r));
        hi = std::max(hi, model.CellValue(c, r));
      }
    EXPECT_LE(model.ScaleMin, lo);
    EXPECT_GE(model.ScaleMax, hi);
    EXPECT_GT(hi - lo, 0.2 * (model.ScaleMax - model.ScaleMin));
    EXPECT_EQ(form->startModel.ChargeabilityScaleMax, model.ScaleMax);
  }

  MarkupTextDrawer markup_;
  const platform::ChartTextDrawer* plain_ = nullptr;
};

TEST_F(IPModelScaleWindow, AnIPInversionShowsItsModelOnItsOwnScale) {
  form->SpeedButton7->click();
  ASSERT_EQ(form->view.ParamMode, 1);
  Invert();
  // The resistivity under the IP model is the start model: said once.
  EXPECT_EQ(StartNotices(), 1);
  ExpectScaleSpansTheModel();
  QTest::qWait(50);
  EXPECT_TRUE(form->grab().save(QString(QV_BINARY_DIR) + "/ip_model_scale.png"));
  Invert();
  EXPECT_EQ(StartNotices(), 1);
  // Back and forth between the modes: the IP scale stays the IP model's.
  form->SpeedButton3->click();
  form->SpeedButton7->click();
  ExpectScaleSpansTheModel();
}

TEST_F(IPModelScaleWindow, AfterAResistivityInversionTheIPInversionSaysNothing) {
  Invert();
  form->SpeedButton7->click();
  Invert();
  EXPECT_EQ(StartNotices(), 0);
  ExpectScaleSpansTheModel();
}

// The IP model inverted as the cross-gradient partner of the resistivity is shown on
// a scale that spans it when the user switches to it.
TEST_F(IPModelScaleWindow, TheCrossGradientPartnerIsShownOnItsOwnScale) {
  form->CouplingMenus1->IPdata1->trigger();
  ASSERT_TRUE(form->kept.menus.IPdata1);
  Invert();
  EXPECT_TRUE(messages.Messages().empty());
  form->SpeedButton7->click();
  ASSERT_EQ(form->view.ParamMode, 1);
  ExpectScaleSpansTheModel();
  QTest::qWait(50);
  EXPECT_TRUE(form->grab().save(QString(QV_BINARY_DIR) + "/ip_model_scale_cross_gradient.png"));
}

}  // namespace
}  // namespace qv
