#include "platform/tests/test_paths.h"
#include "survey/ui/cbh_sequencer_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>

#include "dataio/raw_import.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/line_series.h"
#include "platform/messages.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Draws one cable as a user does: "Add cable", a left click at the top, a left click
// at a bend, a right click at the end.
void DrawCable(Tfrmsrv3d& w, double x, std::vector<SectionPoint> nodes, int electrodes) {
  w.AskCable = [electrodes](double& spacing, int& count) {
    spacing = 5;
    count = electrodes;
    return true;
  };
  w.AddCableClick();
  ASSERT_EQ(w.CableDrawState, 0);
  w.PlanMousePress(x, 0, true, false);
  ASSERT_EQ(w.CableDrawState, 1);
  for (size_t i = 0; i + 1 < nodes.size(); ++i) {
    w.PlanMouseMove(nodes[i].x, nodes[i].z);
    w.PlanMousePress(nodes[i].x, nodes[i].z, true, false);
  }
  w.PlanMouseMove(nodes.back().x, nodes.back().z);
  w.PlanMousePress(nodes.back().x, nodes.back().z, false, false);
  ASSERT_EQ(w.CableDrawState, -1);
}

QStringList Items(const QComboBox* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  return items;
}

// Counts the wheel events that reach a widget.
class WheelCounter : public QObject {
 public:
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    count += event->type() == QEvent::Wheel;
    return false;
  }
};

TEST(CbhSequencerWindow, TheWheelOverItsChartsDoesNothing) {
  Tfrmsrv3d w;
  w.resize(1000, 700);
  w.show();
  for (platform::Chart* chart : {w.PlanChart, w.SurveyChart, w.ArrayChart}) {
    ASSERT_NE(chart, nullptr);
    WheelCounter around;
    for (QWidget* p = chart->parentWidget(); p; p = p->parentWidget())
      p->installEventFilter(&around);
    const QPointF at(chart->width() / 2.0, chart->height() / 2.0);
    QWheelEvent wheel(at, chart->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_EQ(around.count, 0);
    for (QWidget* p = chart->parentWidget(); p; p = p->parentWidget())
      p->removeEventFilter(&around);
  }
}

TEST(CbhSequencerWindow, SnappingDrawingAndPlacement) {
  Tfrmsrv3d w;
  w.CableSpacing = 5;
  EXPECT_EQ(w.Snap(3.75), 5);
  EXPECT_EQ(w.Snap(1.25), 0);  // halfway goes to the even multiple
  EXPECT_EQ(w.Snap(6.25), 5);
  EXPECT_EQ(w.Snap(-1.3), -2.5);

  // Clicks above the surface and with Shift are ignored.
  w.AddCableClick();
  w.PlanMousePress(0, -1, true, false);
  w.PlanMousePress(0, 1, true, true);
  EXPECT_EQ(w.CableDrawState, 0);
  // A path of 10 m for 4 electrodes at 5 m: the last beyond its end.
  w.PlanMousePress(0.4, 0.2, true, false);
  w.PlanMouseMove(0.3, 9.4);
  EXPECT_EQ(w.Path.back().z, 10);
  ASSERT_EQ(w.Placed.size(), 24u);
  w.CableElectrodes = 4;
  w.PlanMousePress(0, 9.9, false, false);
  ASSERT_EQ(w.Design.SeqCables.size(), 1u);
  const arelec& e = w.Design.SeqCables[0].electrodes;
  ASSERT_EQ(e.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e[i].z, 5.0 * i);
    EXPECT_EQ(e[i].index, i + 1);
  }
  EXPECT_EQ(w.GeometryGrid->rowCount(), 4);
  EXPECT_EQ(w.GeometryGrid->item(3, 3)->text(), "15");

  // Geometry table edits: numbers are taken, other text is refused.
  EXPECT_TRUE(w.GeometryCellEdited(1, 3, "7.5"));
  EXPECT_EQ(e[1].z, 7.5);
  EXPECT_FALSE(w.GeometryCellEdited(1, 3, "deep"));
  EXPECT_EQ(e[1].z, 7.5);
  EXPECT_EQ(w.GeometryGrid->item(1, 3)->text(), "7.5");
  EXPECT_FALSE(w.GeometryCellEdited(1, 1, "2.5"));
  EXPECT_TRUE(w.GeometryCellEdited(1, 1, "12"));
  EXPECT_EQ(e[1].index, 12);
  // Typed into the cells and ticked as a user does.
  w.GeometryGrid->item(2, 2)->setText("x2");
  EXPECT_EQ(w.GeometryGrid->item(2, 2)->text(), "0");
  w.GeometryGrid->item(2, 2)->setText("0.5");
  EXPECT_EQ(e[2].x, 0.5);
  w.GeometryGrid->item(2, 5)->setCheckState(Qt::Checked);
  EXPECT_TRUE(e[2].skip);
  w.GeometryGrid->item(2, 2)->setText("0");
  // The gap from 0 to 7.5 exceeds 1.2 spacings: red; 7.5 to 10 does not.
  EXPECT_EQ(w.GeometryGrid->item(1, 2)->background().color(), QColor(Qt::red));
  EXPECT_EQ(w.GeometryGrid->item(1, 1)->background().color(), QColor(Qt::white));
  EXPECT_EQ(w.GeometryGrid->item(2, 3)->background().color(), QColor(Qt::white));
}

// After the first cable the plan keeps the extent it was drawn in: a second borehole
// 30 m away is placed with the mouse.
TEST(CbhSequencerWindow, TheSecondCableIsDrawnWithTheMouseBesideTheFirst) {
  Tfrmsrv3d w;
  w.resize(900, 600);
  w.show();
  QApplication::processEvents();
  DrawCable(w, 0, {{0, 0}, {0, 115}}, 24);
  ASSERT_EQ(w.Design.SeqCables.size(), 1u);
  w.AddCableClick();
  platform::Chart& plan = *w.PlanChart;
  plan.UpdateLayout();
  const QRect plot = plan.PlotRect();
  const auto pixel = [&](double x, double z) {
    return QPoint(qRound(plan.BottomAxis().ValueToPixel(x)),
                  qRound(plan.LeftAxis().ValueToPixel(z)));
  };
  ASSERT_TRUE(plot.contains(pixel(30, 0)))
      << plan.BottomAxis().Minimum() << " .. " << plan.BottomAxis().Maximum();
  ASSERT_TRUE(plot.contains(pixel(30, 110)));
  for (const auto& [z, button] :
       {std::pair{0.0, Qt::LeftButton}, std::pair{115.0, Qt::RightButton}}) {
    QTest::mouseMove(&plan, pixel(30, z));
    QTest::mousePress(&plan, button, Qt::NoModifier, pixel(30, z));
    QTest::mouseRelease(&plan, button, Qt::NoModifier, pixel(30, z));
  }
  ASSERT_EQ(w.Design.SeqCables.size(), 2u);
  const arelec& second = w.Design.SeqCables[1].electrodes;
  ASSERT_FALSE(second.empty());
  EXPECT_NEAR(second.front().x, 30.0, 2.5);
  EXPECT_NEAR(second.back().x, 30.0, 2.5);
  EXPECT_TRUE(w.grab().save(QString(QV_BINARY_DIR) + "/cbh_two_cables.png"));
}

TEST(CbhSequencerWindow, CablesPairsSequencesAndPicture) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  Tfrmsrv3d w;
  DrawCable(w, 0, {{0, 20}, {5, 40}}, 10);
  DrawCable(w, 15, {{15, 45}}, 10);
  DrawCable(w, 30, {{30, 45}}, 10);
  EXPECT_EQ(Items(w.CableList), QStringList({"Cable 1", "Cable 2", "Cable 3", "Cables 1-2",
                                             "Cables 1-3", "Cables 2-3"}));
  EXPECT_EQ(w.CableList->currentIndex(), 2);
  EXPECT_EQ(w.Status1->text(), "10 electrodes, 5 spacing");

  // "Cables 1-3": the sequence belongs to cable 1.
  w.CableList->setCurrentIndex(4);
  EXPECT_EQ(w.Design.ActiveCable, 0);
  EXPECT_EQ(w.Design.SecondCable, 2);
  w.ArrayList->setCurrentIndex(kCbhPolePole);
  EXPECT_FALSE(w.GeometryList->isEnabled());
  w.ArrayList->setCurrentIndex(kCbhDipoleDipole);
  EXPECT_EQ(Items(w.GeometryList), QStringList({"Inline", "Parallel", "Arbitrary"}));
  EXPECT_EQ(w.GeometryList->currentIndex(), 1);
  w.MaxKField->setText("100000");  // dipoles across 30 m of ground
  w.AddSequenceClick();
  ASSERT_EQ(w.Design.SeqCables[0].sequences.size(), 1u);
  const sequence& pair = w.Design.SeqCables[0].sequences[0];
  EXPECT_EQ(pair.name, "dipole-dipole_1-3");
  ASSERT_FALSE(messages.Messages().empty());
  EXPECT_EQ(messages.Messages().back(),
            std::to_string(pair.records.size()) + " records has been added");
  EXPECT_EQ(w.RecordGrid->rowCount(), static_cast<int>(pair.records.size()));
  EXPECT_EQ(Items(w.SequenceList), QStringList({"dipole-dipole_1-3"}));

  // A pole-pole sequence on cable 2 alone, then a pair 2-3.
  w.CableList->setCurrentIndex(1);
  w.ArrayList->setCurrentIndex(kCbhPolePole);
  w.AddSequenceClick();
  w.CableList->setCurrentIndex(5);
  w.ArrayList->setCurrentIndex(kCbhDipoleDipole);
  w.AddSequenceClick();
  ASSERT_EQ(w.Design.SeqCables[1].sequences.size(), 2u);
  // A record table row: "cable/index", "*" for none.
  w.CableList->setCurrentIndex(1);
  EXPECT_EQ(w.RecordGrid->item(0, 2)->text(), "*");
  EXPECT_EQ(w.RecordGrid->item(0, 1)->text().left(2), "2/");

  // The survey plot: pseudo-points of the borehole records.
  w.CableList->setCurrentIndex(4);
  EXPECT_GT(w.RecordPoints->Count(), 0);
  EXPECT_EQ(w.SurveyElectrodes->Count(), 30);

  // The picture: the plan with cables 1 and 3 active (red), cable 2 blue; the survey plot.
  const fs::path out = fs::path(QV_BINARY_DIR) / "P88G";
  fs::create_directories(out);
  w.resize(1000, 700);
  ASSERT_TRUE(platform::SaveChartImage(
      *w.PlanChart, QString::fromStdString((out / "cbh-sequencer.png").string()), QSize(700, 600)));
  ASSERT_TRUE(platform::SaveChartImage(
      *w.SurveyChart, QString::fromStdString((out / "cbh-sequencer-survey.png").string()),
      QSize(700, 600)));

  // A click on an electrode of cable 2 in the plan chooses cable 2.
  w.Pages->setCurrentIndex(0);
  w.show();
  QApplication::processEvents();
  w.PlanChart->UpdateLayout();
  const QPoint onCable2(qRound(w.CableSeries->XToPixel(15)), qRound(w.CableSeries->YToPixel(20)));
  QTest::mouseClick(w.PlanChart, Qt::LeftButton, {}, onCable2);
  EXPECT_EQ(w.CableList->currentIndex(), 1);
  EXPECT_EQ(w.Design.ActiveCable, 1);
  EXPECT_EQ(w.Design.SecondCable, -1);
  w.hide();

  // Removing cable 2 drops the pair 2-3 and leaves no sequence naming cable 2 or 4.
  w.CableList->setCurrentIndex(1);
  w.RemoveCableClick();
  ASSERT_EQ(w.Design.SeqCables.size(), 2u);
  for (const cable& c : w.Design.SeqCables)
    for (const sequence& s : c.sequences) {
      EXPECT_NE(s.secondCable, 2);
      for (const seqmeas& r : s.records)
        for (int32_t k : {r.cableA, r.cableB, r.cableM, r.cableN}) EXPECT_LT(k, 2);
    }
  EXPECT_EQ(w.Design.SeqCables[0].sequences[0].secondCable, 1);
  EXPECT_EQ(Items(w.CableList), QStringList({"Cable 1", "Cable 2", "Cables 1-2"}));

  // Removing the last sequence of a cable leaves no active sequence and the list off.
  w.CableList->setCurrentIndex(0);
  w.RemoveSequenceClick();
  EXPECT_EQ(w.Design.ActiveSequence, -1);
  EXPECT_FALSE(w.SequenceList->isEnabled());
}

TEST(CbhSequencerWindow, ArrayChangeModeAndApply) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  Tfrmsrv3d w;
  DrawCable(w, 0, {{0, 45}}, 10);
  w.ArrayList->setCurrentIndex(kCbhPolePole);
  w.AddSequenceClick();
  ASSERT_EQ(w.Design.SeqCables[0].sequences.size(), 1u);

  // Save and load through the window; the extension is the chosen type's.
  const fs::path folder = fs::path(QV_BINARY_DIR) / "survey_ui_tests" / "cbh_window";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string saved = w.SaveAs(1, (folder / "design.txt").string());
  EXPECT_EQ(fs::path(saved).extension(), ".swk");
  const size_t records = w.Design.SeqCables[0].sequences[0].records.size();
  w.Design.SeqCables.clear();
  ASSERT_TRUE(w.LoadProject(saved));
  ASSERT_EQ(w.Design.SeqCables.size(), 1u);
  EXPECT_EQ(w.Design.SeqCables[0].sequences[0].records.size(), records);
  EXPECT_EQ(w.RecordGrid->rowCount(), static_cast<int>(records));

  w.ArrayChangeMode = true;
  w.show();
  EXPECT_FALSE(w.AddCableButton->isEnabled());
  EXPECT_FALSE(w.RemoveCableButton->isEnabled());
  EXPECT_FALSE(w.LoadButton->isEnabled());
  EXPECT_TRUE(w.AddSequenceButton->isEnabled());
  w.RemoveCableClick();
  w.AddCableClick();
  EXPECT_FALSE(w.LoadProject(saved));
  EXPECT_EQ(w.Design.SeqCables.size(), 1u);
  EXPECT_EQ(w.CableDrawState, -1);
  w.hide();
  w.ArrayChangeMode = false;
  w.show();
  EXPECT_TRUE(w.LoadButton->isEnabled());

  w.ApplyButton->click();
  EXPECT_EQ(w.result(), QDialog::Accepted);
  RawImport raw;
  w.ApplySurveyToMain(raw);
  EXPECT_EQ(raw.RawDataTable.Length(), static_cast<int>(records));
  EXPECT_TRUE(raw.HasIP);
}

}  // namespace
}  // namespace qv
