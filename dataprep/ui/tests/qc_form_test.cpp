/*
 * Runs the QC window against a line of synthetic readings and checks what its plots, marks,
 * selectors and smoothing commands do. OpenWith replaces the modal loop by a function, so a test
 * works on the open form and its return value becomes the dialog result. During that time edits go
 * to the form's point table; the survey is compared after closing, when the exit buttons have
 * written back or a rejection has left it alone. Hooks that are static outlive a test and are put
 * back by it or by the fixture.
 */
#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSplitter>
#include <QTest>

#include "dataprep/qc/qc_point_table.h"
#include "dataprep/tests/qc_test_support.h"
#include "dataprep/ui/qc_form.h"
#include "dataprep/ui/smoothing_settings_dialog.h"
#include "sections/ui/pseudo_section.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/chart_text.h"
#include "platform/messages.h"
#include "sections/ui/markup_text_drawer.h"

namespace qv::testing {
namespace {

// Logs the form's requests as short texts in their order. The two mode switches also change
// ParamMode, because the form and the tests read the mode back from the shared state.
class FakeQcHost : public QcHost {
 public:
  explicit FakeQcHost(MainState& st) : st_(st) {}
  MainState& State() override { return st_; }
  void SwitchToResistivity() override {
    st_.view.ParamMode = 0;
    calls.push_back("resistivity");
  }
  void SwitchToPolarizability() override {
    st_.view.ParamMode = 1;
    calls.push_back("polarizability");
  }
  void MarkDataPanesForRebuild() override { calls.push_back("rebuild panes"); }
  void DrawData(bool observed) override { calls.push_back(observed ? "draw 1" : "draw 0"); }
  void ShowRecord(int s, int r) override {
    calls.push_back("record " + std::to_string(s) + " " + std::to_string(r));
  }
  std::vector<std::string> calls;

 private:
  MainState& st_;
};

class QcFormTest : public QcLineTest {
 protected:
  // RunModal is static and shared by all forms. Saving it here and restoring it in the destructor
  // keeps a replacement from reaching the next test, even when an ASSERT ends this one early.
  QcFormTest() { saved = Tqcform::RunModal; }
  ~QcFormTest() override { Tqcform::RunModal = saved; }

  // Opens the module and runs `act` while it is "modal"; the dialog's result.
  int OpenWith(std::function<int(Tqcform&)> act) {
    Tqcform::RunModal = [act](Tqcform& f) {
      f.resize(900, 600);
      f.show();
      // Points get valid pixel positions from the layout, so it is done before the test's function
      // looks for any.
      f.Chart1->UpdateLayout();
      return act(f);
    };
    return form.Open(host);
  }
  // The pixel of the first point of observed curve c.
  static QPoint PointPixel(Tqcform& f, int c, int i = 0) {
    // Asks the series for the position instead of using fixed coordinates, so clicks still hit
    // after a change of data kind or size.
    platform::LineSeries& s = *f.ObsGraphs.Series[static_cast<size_t>(c)];
    return s.ToPixel(s.X(i), s.Y(i)).toPoint();
  }

  Tqcform form;
  FakeQcHost host{st};
  std::function<int(Tqcform&)> saved;
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
};

TEST_F(QcFormTest, PolarizabilityModeOpensOnChargeabilityAndComesBack) {
  AddDipoleDipoleLine(true);
  st.view.ParamMode = 1;
  // Both ways of closing have to restore the mode, so the same checks run for a rejected and an
  // accepted result.
  for (int result : {QDialog::Rejected, QDialog::Accepted}) {
    host.calls.clear();
    OpenWith([&](Tqcform& f) {
      EXPECT_EQ(st.view.ParamMode, 0);
      EXPECT_EQ(f.qc.DataKind, qcdata::Eta);
      EXPECT_EQ(f.ComboBox9->currentText(), "app.polarizability");
      return result;
    });
    EXPECT_EQ(st.view.ParamMode, 1);
    // The switch back has to be the last request; anything after it could leave the host drawn in
    // the wrong mode.
    EXPECT_EQ(host.calls.back(), "polarizability");
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "draw 1"), 0);
  }
}

TEST_F(QcFormTest, BoreholeSurveyOpensOnTheRGPlotWithoutPseudo) {
  AddDipoleDipoleLine(false);
  // Set before opening, since the form chooses its plot and hides the pseudosection page while it
  // opens.
  st.flags.BoreholeSurvey = true;
  OpenWith([&](Tqcform& f) {
    EXPECT_EQ(f.qc.PlotKind, qcplot::RG);
    EXPECT_EQ(f.ComboBox9->currentText(), "V/I");
    EXPECT_TRUE(f.PlotButtons[qcplot::RG]->isChecked());
    EXPECT_FALSE(f.PageControl1->isTabVisible(f.PageControl1->indexOf(f.TabSheet3)));
    EXPECT_FALSE(f.PlotButtons[qcplot::IsoPsz]->isEnabled());
    return QDialog::Rejected;
  });
}

TEST_F(QcFormTest, FewRecordsPerSourceDisableIsoAB) {
  AddDipoleDipoleLine(false);
  OpenWith([&](Tqcform& f) {
    EXPECT_FALSE(f.PlotButtons[qcplot::IsoAB]->isEnabled());
    EXPECT_FALSE(f.PlotButtons[qcplot::IsoABCentered]->isEnabled());
    EXPECT_FALSE(f.PlotButtons[qcplot::Symmetric]->isEnabled());
    EXPECT_FALSE(f.KindBoxes[static_cast<size_t>(QcKindSlot(5))]->isChecked());
    return QDialog::Rejected;
  });
}

TEST_F(QcFormTest, RightClickMarksLeftClickUnmarksAndOnlyTheExitButtonsWriteBack) {
  AddDipoleDipoleLine(false);
  const double R = Src(0).resObs[0];
  // Closing another way: nothing changes.
  OpenWith([&](Tqcform& f) {
    // Marks row 0 directly in the table and then rejects, so a leak of the mark into the survey
    // would show as an inactive record.
    f.qc.PointTable[0][qccol::ResMark] = 1;
    return QDialog::Rejected;
  });
  EXPECT_TRUE(Rec(0, 0).activeRes);

  const int result = OpenWith([&](Tqcform& f) {
    // Curves and table are ordered differently, so the row belonging to a drawn point has to be
    // looked up.
    const int row = Tqcform::RowOfPoint(*f.ObsGraphs.Series[0], 0);
    QTest::mouseClick(f.Chart1, Qt::RightButton, {}, PointPixel(f, 0));
    EXPECT_EQ(f.qc.PointTable[static_cast<size_t>(row)][qccol::ResMark], 1.0);
    QTest::mouseClick(f.Chart1, Qt::LeftButton, {}, PointPixel(f, 0));
    EXPECT_EQ(f.qc.PointTable[static_cast<size_t>(row)][qccol::ResMark], 0.0);
    // Marked, unmarked and marked again: exactly one mark is left for the exit button to write
    // back.
    QTest::mouseClick(f.Chart1, Qt::RightButton, {}, PointPixel(f, 0));
    f.SpeedButton17->click();
    return f.result();
  });
  EXPECT_EQ(result, QDialog::Accepted);
  int inactive = 0;
  for (const source& s : st.data.Sources)
    for (const grpar& g : s.receivers) inactive += !g.activeRes;
  // The one mark has become one inactive record, and its measured value is still there.
  EXPECT_EQ(inactive, 1);
  EXPECT_EQ(Src(0).resObs[0], R);
  // The left click picked the curve and showed its reading as the current record.
  EXPECT_EQ(host.calls,
            (std::vector<std::string>{"record 0 0", "rebuild panes", "draw 1", "draw 0"}));
}

TEST_F(QcFormTest, DelExitBlanksTheMarkedReading) {
  AddDipoleDipoleLine(false);
  OpenWith([&](Tqcform& f) {
    f.qc.PointTable[3][qccol::ResMark] = 1;
    f.SpeedButton12->OnPress(Qt::LeftButton);
    return f.result();
  });
  // This exit removes the values instead of switching the record off: resistance and apparent
  // resistivity become NoValue while activeRes stays true.
  EXPECT_EQ(Src(0).resObs[3], NoValue);
  EXPECT_EQ(Src(0).appObs[3], NoValue);
  EXPECT_TRUE(Rec(0, 3).activeRes);
}

TEST_F(QcFormTest, CircleSelectorAndDraggingAValue) {
  AddDipoleDipoleLine(false);
  OpenWith([&](Tqcform& f) {
    f.SelectorClick(1);
    const QPoint p = PointPixel(f, 1);
    QTest::mousePress(f.Chart1, Qt::RightButton, {}, p);
    QTest::mouseRelease(f.Chart1, Qt::RightButton, {}, p);
    const int row = Tqcform::RowOfPoint(*f.ObsGraphs.Series[1], 0);
    EXPECT_EQ(f.qc.PointTable[static_cast<size_t>(row)][qccol::ResMark], 1.0);
    // Leaves the circle selector before editing, so that the next press drags a point rather than
    // painting marks.
    f.SelectorClick(0);

    // Edit mode: drag the point of "V/I" to a new value.
    f.ComboBox9->setCurrentIndex(qcdata::Resistance);
    f.DrawGraphics();
    // Another data kind brings other axis ranges, so pixel positions are taken after a new layout.
    f.Chart1->UpdateLayout();
    f.SpeedButton15->setChecked(true);
    const QPoint q = PointPixel(f, 2);
    const int dragged = Tqcform::RowOfPoint(*f.ObsGraphs.Series[2], 0);
    const double before = f.qc.PointTable[static_cast<size_t>(dragged)][qccol::Resistance];
    QTest::mousePress(f.Chart1, Qt::LeftButton, {}, q);
    // Built by hand so that the move carries the held left button; without it the move would not
    // look like a drag. Pixel y grows downwards, so minus 40 means a larger value.
    QMouseEvent move(QEvent::MouseMove, QPointF(q.x(), q.y() - 40),
                     f.Chart1->mapToGlobal(QPointF(q.x(), q.y() - 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.Chart1, &move);
    QTest::mouseRelease(f.Chart1, Qt::LeftButton, {}, QPoint(q.x(), q.y() - 40));
    const QcRow& r = f.qc.PointTable[static_cast<size_t>(dragged)];
    EXPECT_GT(r[qccol::Resistance], before);
    const auto [s, k] = RecordOfRow(st, dragged);
    // Dragging one quantity must keep the row consistent: the apparent resistivity is again the
    // resistance times the record's geometric factor.
    EXPECT_NEAR(r[qccol::Rho], r[qccol::Resistance] * Rec(s, k).geomFactor, 1e-9);
    f.SpeedButton20->OnPress(Qt::LeftButton);  // undo the drag
    // Undo has to give back the stored number itself, hence the exact comparison.
    EXPECT_EQ(f.qc.PointTable[static_cast<size_t>(dragged)][qccol::Resistance], before);
    return QDialog::Rejected;
  });
}

TEST_F(QcFormTest, SetWeightsRefusesANonNumber) {
  AddDipoleDipoleLine(false);
  OpenWith([&](Tqcform& f) {
    f.qc.PointTable[0][qccol::ResMark] = 1;
    messages.InputNext("heavy");
    f.SetWeightsSelected1Click();
    EXPECT_EQ(f.qc.PointTable[0][qccol::Weight], 1.0);
    EXPECT_EQ(messages.Log().back().kind, platform::ScriptedMessages::Entry::Kind::Message);
    messages.InputNext(std::nullopt);  // cancelled: the default answer 1
    // Set to 0.2 first, so that the default 1 written after a cancel differs from the old weight
    // and can be seen.
    f.qc.PointTable[0][qccol::Weight] = 0.2;
    f.SetWeightsSelected1Click();
    EXPECT_EQ(f.qc.PointTable[0][qccol::Weight], 1.0);
    messages.InputNext("0.4");
    f.SetWeightsSelected1Click();
    EXPECT_EQ(f.qc.PointTable[0][qccol::Weight], 0.4);
    return QDialog::Rejected;
  });
}

TEST_F(QcFormTest, MisfitOfChargeabilityIsLinearWithADiagonalOverBothRanges) {
  AddDipoleDipoleLine(true);
  OpenWith([&](Tqcform& f) {
    // Moves the calculated values away from the observed ones, for example 10 to 11.5, so a
    // diagonal over one range alone would be too short.
    for (QcRow& r : f.qc.PointTable) r[qccol::EtaCalc] = r[qccol::Eta] * 1.1 + 0.5;
    f.ComboBox9->setCurrentIndex(qcdata::Eta);
    f.PlotButtons[qcplot::Misfit]->setChecked(true);
    f.DrawGraphics();
    f.Chart1->UpdateLayout();
    EXPECT_FALSE(f.Chart1->BottomAxis().Logarithmic);
    EXPECT_FALSE(f.Chart1->LeftAxis().Logarithmic);
    EXPECT_EQ(f.Series6->Count(), 2);
    // The function returns an int, so an ASSERT, which returns nothing, cannot be used; this
    // leaves before points that do not exist are read.
    if (f.Series6->Count() != 2) return QDialog::Rejected;
    EXPECT_TRUE(f.Series6->Active);
    // The 1:1 line runs over every observed and calculated value.
    EXPECT_EQ(f.Series6->X(0), f.Series6->Y(0));
    EXPECT_EQ(f.Series6->X(1), f.Series6->Y(1));
    for (const auto& curve : f.ObsGraphs.Series)
      for (int i = 0; i < curve->Count(); ++i)
        for (double v : {curve->X(i), curve->Y(i)}) {
          EXPECT_LE(f.Series6->X(0), v);
          EXPECT_GE(f.Series6->X(1), v);
        }
    EXPECT_EQ(f.Chart1->BottomAxis().Title.text, "Calc");
    return QDialog::Rejected;
  });
}

TEST_F(QcFormTest, ErrorsAsColorsWithEqualWeightsColourEveryPointGreen) {
  AddDipoleDipoleLine(false);
  OpenWith([&](Tqcform& f) {
    f.ErrorGatesClick(2);
    // A copy of the pointer is handed to the callback, which changes its style per point; the
    // series' own pointer stays as it was.
    platform::SeriesPointer pointer = f.ObsGraphs.Series[0]->Pointer;
    f.ObsGraphs.Series[0]->OnPointerStyle(0, pointer);
    EXPECT_EQ(pointer.brush.color, platform::RgbColor(0, 128, 0));
    return QDialog::Rejected;
  });
}

TEST_F(QcFormTest, PictureOfIsoPszCurvesWithTwoMarkedPoints) {
  // The axis titles in the program's mini-markup, as the program draws them.
  static const MarkupTextDrawer markup;
  const platform::ChartTextDrawer* previous = platform::SetChartTextDrawer(&markup);
  AddDipoleDipoleLine(false);
  OpenWith([&](Tqcform& f) {
    EXPECT_EQ(f.qc.PlotKind, qcplot::IsoPsz);
    f.qc.PointTable[2][qccol::ResMark] = 1;
    f.qc.PointTable[9][qccol::ResMark] = 1;
    f.DrawGraphics();
    EXPECT_EQ(f.ObsGraphs.Series.size(), 4u);
    EXPECT_EQ(f.ObsGraphs.Series[0]->Title, "G1");
    EXPECT_EQ(f.Series1->Count(), st.data.Electrodes.Length());
    const QImage image = platform::RenderChartImage(*f.Chart1, {900, 560});
    EXPECT_TRUE(image.save(QString(QV_BINARY_DIR) + "/qc_graphs.png", "PNG"));
    return QDialog::Rejected;
  });
  platform::SetChartTextDrawer(previous);
}

TEST_F(QcFormTest, PseudosectionsPickMarkAndPicture) {
  // Pole-dipole readings with the dipole behind the current electrode ("MNA") as well.
  for (int i = 3; i <= 10; ++i)
    for (int n = 1; n <= 3; ++n) {
      // M and N both lie below A: for i = 3 and n = 1, A is at 30, M at 10 and N at 20.
      // Combinations with M below 0 are skipped, such as i = 3 with n = 3, where M would be -10.
      const double a = 10.0 * i, m = a - 10.0 * n - 10, nn = m + 10;
      if (m < 0) continue;
      const double res = 20.0 / n * (1.0 + 0.1 * std::cos(i));
      Add(a, NoValue, m, nn, res * std::abs(FlatFactor(a, NoValue, m, nn)), res)[rawcol::Weight] = 1;
    }
  AddDipoleDipoleLine(false);
  OpenWith([&](Tqcform& f) {
    f.ComboBox9->setCurrentIndex(qcdata::Rho);
    for (QcRow& r : f.qc.PointTable) r[qccol::ResMark] = 0;
    f.PageControl1->setCurrentWidget(f.TabSheet3);
    f.DrawPseudosections(f, true);
    // "MNA" (code 2) goes to "Forward array", dipole-dipole (code 3) to "Backward array".
    int forward = 0;
    for (const QcRow& r : f.qc.PointTable) forward += r[qccol::Kind] == 2;
    EXPECT_GT(forward, 0);
    EXPECT_EQ(f.Series2->Count(), forward);
    // The two overlays together hold each table row once, so what is not forward has to be in the
    // backward one.
    EXPECT_EQ(f.Series3->Count(), static_cast<int>(f.qc.PointTable.size()) - forward);
    EXPECT_TRUE(f.PseudoSection2d1->isVisible());
    EXPECT_TRUE(f.PseudoSection2d2->isVisible());
    EXPECT_GT(f.PseudoSection2d2->PointCount, 3);
    EXPECT_TRUE(f.PseudoSection2d2->LogScale);
    // The overlay entry keeps the table row of its point. The last entry is used, so the matching
    // series point below is Count() - 1.
    const int markedRow = f.PseudoContent.overlay[1].back().row;  // a dipole-dipole row
    f.qc.PointTable[static_cast<size_t>(markedRow)][qccol::ResMark] = 1;

    // A right click marks the picked reading and shows its record.
    host.calls.clear();
    const int row7 = f.PseudoContent.overlay[1][7].row;
    // Section 1 is the backward one. Unlike a right click in the graphs, this one also shows the
    // record, which is why the log is cleared first.
    f.PseudoSectionClickSeries(1, 7, Qt::RightButton, false);
    EXPECT_EQ(f.qc.PointTable[static_cast<size_t>(row7)][qccol::ResMark], 1.0);
    EXPECT_EQ(f.LastPickedBackward, 7);
    EXPECT_FALSE(host.calls.empty());
    if (!host.calls.empty()) EXPECT_EQ(host.calls.back().rfind("record ", 0), 0u);
    f.PseudoSectionClickSeries(1, 7, Qt::LeftButton, false);
    EXPECT_EQ(f.qc.PointTable[static_cast<size_t>(row7)][qccol::ResMark], 0.0);

    // Marked points: a diagonal cross two pixels larger.
    platform::SeriesPointer marked = f.Series3->Pointer, plain = f.Series3->Pointer;
    f.SectionPointStyle(1, f.Series3->Count() - 1, marked);
    // Point 6 was never marked, so it has to keep the ordinary style next to the marked one.
    f.SectionPointStyle(1, 6, plain);
    EXPECT_EQ(marked.style, platform::PointerStyle::DiagonalCross);
    EXPECT_NE(plain.style, platform::PointerStyle::DiagonalCross);

    // Drawn again so that the mark set directly in the table appears in the picture.
    f.DrawPseudosections(f, true);
    const QImage image = f.TabSheet3->grab().toImage();
    EXPECT_TRUE(image.save(QString(QV_BINARY_DIR) + "/qc_pseudo.png", "PNG"));
    return QDialog::Rejected;
  });
}

// Forty sources: "Iso-AB" draws forty curves, more than the legend has room for.
class QcFortyCurves : public QcFormTest {
 protected:
  void AddFortySources() {
    for (int i = 0; i < 40; ++i)
      for (int n = 1; n <= 6; ++n) {
        // For i = 0 and n = 1 the electrodes are at 0, 5, 10 and 15. Six receivers for each of
        // forty sources make 240 readings, enough per source for Iso-AB to be offered.
        const double a = 5.0 * i, b = a + 5, m = b + 5.0 * n, nn = m + 5;
        const double res = 2.0 / n * (1.0 + 0.1 * std::sin(i + n));
        Add(a, b, m, nn, res * std::abs(FlatFactor(a, b, m, nn)), res)[rawcol::Weight] = 1.0;
      }
    Prepare();
  }
  static void ShowIsoAB(Tqcform& f) {
    f.PlotButtons[qcplot::IsoAB]->click();
    f.DrawGraphics();
    f.Chart1->UpdateLayout();
  }
};

TEST_F(QcFortyCurves, PickingCurveThirtyShowsItInTheLegend) {
  AddFortySources();
  // A separate function without a result, because ASSERT needs one; the function given to OpenWith
  // has to return an int.
  auto check = [&](Tqcform& f) {
    // A low window: the legend has room for about half the curves.
    f.resize(900, 380);
    // Lets the resize reach the chart before the legend's rows are counted.
    QCoreApplication::processEvents();
    ShowIsoAB(f);
    ASSERT_EQ(f.qc.PlotKind, qcplot::IsoAB);
    ASSERT_EQ(f.ObsGraphs.Series.size(), 40u);
    platform::Chart& chart = *f.Chart1;
    ASSERT_EQ(chart.LegendItemCount(), 40);
    const int rows = chart.LegendRowsShown();
    ASSERT_GT(rows, 2);
    ASSERT_LE(rows, 20);  // curve 30 is not among the first ones shown
    EXPECT_LE(chart.LegendRect().bottom(), chart.height());
    platform::LineSeries& curve = *f.ObsGraphs.Series[29];
    // The starting condition: if the curve were listed already, the check after the click would
    // prove nothing.
    EXPECT_FALSE(chart.LegendShows(&curve));

    // A left click on a point of curve 30: the legend shows it in its middle.
    const QPointF at = curve.ToPixel(curve.X(0), curve.Y(0));
    QMouseEvent press(QEvent::MouseButtonPress, at, chart.mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    f.Chart1ClickSeries(curve, 0, press);
    chart.UpdateLayout();
    EXPECT_TRUE(chart.LegendShows(&curve));
    // The picked curve has index 29 and is placed half a legend down: with 16 rows the first one
    // shown would be 29 - 8 = 21.
    EXPECT_EQ(chart.Legend.firstItem, 29 - rows / 2);
    const QImage picture = platform::RenderChartImage(chart, {900, 560});
    EXPECT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/qc_legend_picked.png", "PNG"));
    QMouseEvent release(QEvent::MouseButtonRelease, at, chart.mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Ends the press begun above, so the wheel test does not start in the middle of a click.
    f.Chart1MouseUp(release);

    // The wheel over the legend moves the run of visible curves and the legend follows.
    const int first = chart.Legend.firstItem;
    // Leaves one visible curve, so that one wheel step has one clear outcome: the next curve is
    // switched on as well and the legend moves on by one.
    for (auto& s : f.ObsGraphs.Series) s->Active = false;
    f.ObsGraphs.Series[0]->Active = true;
    f.Chart1MouseWheel(chart.LegendRect().center(), true);
    EXPECT_TRUE(f.ObsGraphs.Series[1]->Active);
    EXPECT_EQ(chart.Legend.firstItem, first + 1);

    // Showing "Data graphics " again starts the legend at its first curve.
    f.PageControl1->setCurrentWidget(f.TabSheet2);
    f.PageControl1->setCurrentWidget(f.TabSheet1);
    EXPECT_EQ(chart.Legend.firstItem, 0);
  };
  OpenWith([&](Tqcform& f) {
    check(f);
    return QDialog::Rejected;
  });
}

// The two pseudosections keep the split the user gave them when the window is resized,
// also after the window was too narrow for it. (A stretch factor on either section
// would hand it the change of size: the share would be lost.)
TEST_F(QcFormTest, ThePseudoSplitSurvivesAResize) {
  for (int i = 3; i <= 10; ++i)
    for (int n = 1; n <= 3; ++n) {
      const double a = 10.0 * i, m = a - 10.0 * n - 10, nn = m + 10;
      if (m < 0) continue;
      const double res = 20.0 / n * (1.0 + 0.1 * std::cos(i));
      Add(a, NoValue, m, nn, res * std::abs(FlatFactor(a, NoValue, m, nn)), res)[rawcol::Weight] =
          1;
    }
  AddDipoleDipoleLine(false);
  auto check = [&](Tqcform& f) {
    f.PageControl1->setCurrentWidget(f.TabSheet3);
    f.DrawPseudosections(f, true);
    QCoreApplication::processEvents();
    QSplitter& split = *f.PseudoSplitter;
    ASSERT_TRUE(f.PseudoSection2d1->isVisible());
    ASSERT_TRUE(f.PseudoSection2d2->isVisible());
    // The user drags the split to a third of the page.
    const int total = split.sizes()[0] + split.sizes()[1];
    split.setSizes({total / 3, total - total / 3});
    // QSplitter emits this for a dragged handle and not for setSizes, so it is sent by hand to let
    // the form learn the user's split.
    emit split.splitterMoved(total / 3, 1);
    auto share = [&] {
      const QList<int> sizes = split.sizes();
      return static_cast<double>(sizes[0]) / (sizes[0] + sizes[1]);
    };
    ASSERT_NEAR(share(), 1.0 / 3, 0.01);
    // Wide, narrow and wide again, so an error that builds up from one resize to the next would
    // show in the share.
    for (const QSize size : {QSize(1500, 700), QSize(800, 600), QSize(1200, 800)}) {
      f.resize(size);
      QCoreApplication::processEvents();
      EXPECT_NEAR(share(), 1.0 / 3, 0.01) << size.width();
    }
    // Squeezed to the sections' least widths, on the page or while another page shows:
    // widened again, the split is the user's again.
    for (const bool hidden : {false, true}) {
      // The first size is too narrow for a third, the second has room again. The split is measured
      // after the second, when it must have come back.
      for (const QSize size : {QSize(420, 500), QSize(1600, 700)}) {
        if (hidden) f.PageControl1->setCurrentWidget(f.TabSheet1);
        f.resize(size);
        QCoreApplication::processEvents();
        // With the hidden case the resize happened behind the other page, so the sections are
        // shown again before their sizes are read.
        f.PageControl1->setCurrentWidget(f.TabSheet3);
        QCoreApplication::processEvents();
      }
      EXPECT_NEAR(share(), 1.0 / 3, 0.01) << (hidden ? "behind another page" : "on the page");
    }
  };
  OpenWith([&](Tqcform& f) {
    check(f);
    return QDialog::Rejected;
  });
}

TEST_F(QcFormTest, SmoothSelectedWithoutMarksOnlyAddsAnUndoStep) {
  AddDipoleDipoleLine(false);
  OpenWith([&](Tqcform& f) {
    f.ComboBox9->setCurrentIndex(qcdata::Rho);
    // Clears the marks, which leaves the selected-only smoothing without a point to work on.
    for (QcRow& r : f.qc.PointTable) r[qccol::ResMark] = 0;
    const QcTable before = f.qc.PointTable;
    const int step = f.UndoStore.Step;
    f.LevelSmoothing(true);
    EXPECT_EQ(f.qc.PointTable, before);
    // The undo step is pushed whether or not a value has changed.
    EXPECT_EQ(f.UndoStore.Step, step + 1);
    // "Level smoothing" of all points changes interior points of a level.
    f.PopupMenu3->actions()[0]->trigger();
    EXPECT_NE(f.qc.PointTable, before);
    return QDialog::Rejected;
  });
}

TEST_F(QcFormTest, ReciprocityErrorGatesShowTheAverage) {
  // A 0 10 M 20 N 30 and its reciprocal, 10 % apart in R.
  const double k = std::abs(FlatFactor(0, 10, 20, 30));
  Add(0, 10, 20, 30, k, 1.0)[rawcol::Weight] = 1;
  // Swapping the current and potential pairs leaves the geometric factor unchanged, so k serves
  // both readings and 1.1 is the whole difference.
  Add(20, 30, 0, 10, 1.1 * k, 1.1)[rawcol::Weight] = 1;
  // Has no reciprocal partner, which is why the status text counts 2 points and not 3.
  Add(10, 20, 30, 40, 0.5 * k, 0.5)[rawcol::Weight] = 1;
  Prepare();
  OpenWith([&](Tqcform& f) {
    f.ErrorGatesClick(1);
    EXPECT_EQ(f.abcToolbarButton2->text(), "Reciprocity errors");
    EXPECT_TRUE(f.StatusPanel0->text().startsWith("Average error "));
    EXPECT_TRUE(f.StatusPanel0->text().endsWith("%, 2 points"));
    EXPECT_EQ(f.qc.ColourRangeHigh, 20.0);
    return QDialog::Rejected;
  });
}

TEST_F(QcFormTest, CircleSelectorPaintsOnAPseudosection) {
  AddDipoleDipoleLine(false);
  OpenWith([&](Tqcform& f) {
    for (QcRow& r : f.qc.PointTable) r[qccol::ResMark] = 0;
    f.PageControl1->setCurrentWidget(f.TabSheet3);
    f.DrawPseudosections(f, true);
    f.SelectorClick(1);  // "Circle"
    TPseudoSection2d& s = *f.PseudoSection2d2;
    s.UpdateLayout();
    // Entry 4 of the overlay and point 4 of the series are the same reading, once as a table row
    // and once as a position.
    const int row = f.PseudoContent.overlay[1][4].row;
    const QPointF at = f.Series3->ToPixel(f.Series3->X(4), f.Series3->Y(4));
    QMouseEvent press(QEvent::MouseButtonPress, at, s.mapToGlobal(at), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    f.PseudoSectionMouseDown(1, press);
    EXPECT_EQ(f.qc.PointTable[static_cast<size_t>(row)][qccol::ResMark], 1.0);
    // The wheel sets the selector size within its limits.
    for (int i = 0; i < 100; ++i) f.PseudoSectionMouseWheel(1, true);
    // A hundred steps go far beyond the range, so the radius has to stop at its limit of 10.
    EXPECT_EQ(f.ChartTool5->Radius, 10);
    return QDialog::Rejected;
  });
}

TEST_F(QcFormTest, TwoDSmoothingCancelKeepsTableAndApplyKeepsPreview) {
  AddDipoleDipoleLine(false);
  auto savedRun = Tqcform::RunSmoothingSettings;
  OpenWith([&](Tqcform& f) {
    f.ComboBox9->setCurrentIndex(qcdata::Rho);
    std::vector<double> before;
    for (const QcRow& r : f.qc.PointTable) before.push_back(r[qccol::Rho]);
    // The order matters: the cancelled round leaves the table as it was, so the values saved above
    // still serve the accepted round.
    for (int result : {QDialog::Rejected, QDialog::Accepted}) {
      Tqcform::RunSmoothingSettings = [&](Tsmset& d) {
        // Moves the slider to its strongest end position and previews once, in place of a user at
        // the dialog.
        d.TrackBar1->setValue(20);
        d.PreviewClick();
        // The preview: smoothed points over the values before smoothing (calculated).
        EXPECT_TRUE(f.qc.ShowCalculated);
        if (result == QDialog::Accepted) {
          const QImage image = platform::RenderChartImage(*f.Chart1, {900, 560});
          EXPECT_TRUE(image.save(QString(QV_BINARY_DIR) + "/qc_smoothing_preview.png", "PNG"));
        }
        return result;
      };
      f.TwoDSmoothing();
      int changed = 0;
      for (size_t i = 0; i < before.size(); ++i)
        changed += f.qc.PointTable[i][qccol::Rho] != before[i];
      if (result == QDialog::Rejected) EXPECT_EQ(changed, 0);
      else EXPECT_GT(changed, 0);
      // The comparison with the values before smoothing belongs to the preview and is switched off
      // after either result.
      EXPECT_FALSE(f.qc.ShowCalculated);
    }
    return QDialog::Rejected;
  });
  Tqcform::RunSmoothingSettings = savedRun;
}

TEST_F(QcFormTest, StreamerSmoothingAnsweredNoChangesNothing) {
  AddDipoleDipoleLine(false);
  auto savedConfirm = Tqcform::ConfirmStreamer;
  // Stands in for the message box and is static, so the saved function is put back at the end.
  Tqcform::ConfirmStreamer = [] { return false; };
  OpenWith([&](Tqcform& f) {
    const QcTable before = f.qc.PointTable;
    // The third menu entry is the streamer smoothing; a refusal has to leave the whole table
    // equal.
    f.PopupMenu3->actions()[2]->trigger();
    EXPECT_EQ(f.qc.PointTable, before);
    return QDialog::Rejected;
  });
  Tqcform::ConfirmStreamer = savedConfirm;
}

}  // namespace
}  // namespace qv::testing
