/*
 * Checks the self potential window and the redox settings dialog by driving them directly and
 * reading their public widgets and series. The window gets a synthetic profile with gaps, so the
 * point counts show which readings are left out of which curve. The dialog is filled from a
 * settings struct, edited and read back into the same struct.
 */
#include "platform/tests/test_paths.h"
#include "methods/ui/sp_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>

#include "methods/ui/redox_dialog.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_text.h"
#include "platform/chart/line_series.h"
#include "sections/ui/markup_text_drawer.h"

namespace qv {
namespace {

// Readings every 2 m over a sphere-like anomaly; the calculated curve a smoothed copy.
SPPointList Profile() {
  SPPointList points;
  for (int k = 0; k <= 20; ++k) {
    sppoint p;
    p.position = 2.0 * k;
    p.mX = p.position - 1.0;
    p.nX = p.position + 1.0;
    const double d = p.position - 20.0;
    // A trough of -60 at 20 m that falls to half, -30, at 5 m to either side.
    p.calculated = -60.0 * 25.0 / (25.0 + d * d);
    p.observed = p.calculated + 4.0 * std::sin(1.7 * k);
    p.integrated = k == 3 ? NoValue : p.observed * 0.5;
    points.Append(p);
  }
  points[5].observed = NoValue;  // not drawn at all
  return points;
}

TEST(SPWindow, DrawsObservedPointsAndTheCalculatedLineWithThePotentialOff) {
  Tspfrm w;
  EXPECT_EQ(w.windowTitle(), "Self potential data");
  ASSERT_EQ(w.Chart1->SeriesCount(), 3);
  EXPECT_TRUE(w.Series1->Active);
  EXPECT_TRUE(w.Series1->Pointer.visible);
  EXPECT_FALSE(w.Series2->Pointer.visible);
  EXPECT_FALSE(w.Series3->Active);
  EXPECT_EQ(w.Series1->Title, "<font name=arial>dV<font name=arial size=-2>o");

  w.DrawdataSp(Profile());
  // Of the 21 readings, the one without an observed value is missing from each series; the third
  // series also lacks reading 3, which has no integrated value.
  EXPECT_EQ(w.Series1->Count(), 20);
  EXPECT_EQ(w.Series2->Count(), 20);
  EXPECT_EQ(w.Series3->Count(), 19);
  EXPECT_EQ(w.Series1->X(5), 12.0);  // point 5 left out

  w.AlignWithSection(-5.0, 45.0, 60, 30);
  EXPECT_FALSE(w.Chart1->BottomAxis().Automatic());
  EXPECT_EQ(w.Chart1->MarginLeft, 60);

  int runs = 0;
  w.CalcSPonly = [&] { ++runs; };
  w.Chart1DblClick();
  EXPECT_EQ(runs, 1);

  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  w.resize(640, 320);
  w.show();
  QApplication::processEvents();
  EXPECT_TRUE(w.grab().toImage().save(QString(QV_BINARY_DIR) + "/sp-window.png"));
  // The markup drawer is a local object, so the global pointer to it must be replaced before the
  // test returns.
  platform::SetChartTextDrawer(plain);
}

TEST(RedoxDialog, ShowsTheSettingsAndReadsThemBackKeepingValuesThatAreNoNumbers) {
  Tredfrm d;
  EXPECT_EQ(d.windowTitle(), "Redox factor vs Z");
  RedoxSettings redox{1, 2.5, 30.0, -0.25};
  d.Fill(redox);
  EXPECT_TRUE(d.RadioButton2->isChecked());
  EXPECT_EQ(d.Edit2->text(), "30");

  d.RadioButton1->setChecked(true);
  // Text that is no number leaves RedoxA at 2.5, while the decimal comma in the next field is read
  // as 12.5.
  d.Edit1->setText("abc");
  d.Edit2->setText("12,5");
  d.Edit3->setText("0.75");
  d.ReadBack(redox);
  EXPECT_EQ(redox.RedoxKind, 0);
  EXPECT_EQ(redox.RedoxA, 2.5);
  EXPECT_EQ(redox.RedoxB, 12.5);
  EXPECT_EQ(redox.RedoxC, 0.75);
}

}  // namespace
}  // namespace qv
