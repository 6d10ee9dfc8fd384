#include "platform/tests/test_paths.h"
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <cmath>

#include "mainwindow/ui/message_window.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/array_helpers.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_export.h"
#include "survey/ui/cbh_sequencer_window.h"

namespace qv {
namespace {

// The sequencer the command shows; its "Apply" is pressed by the stand-in for the user.
Tfrmsrv3d* sequencer = nullptr;
std::vector<bool> shownForArrayChange;

std::function<void(RawImport&)> ApplyOnSequencer(TMainForm&, bool arrayChange) {
  shownForArrayChange.push_back(arrayChange);
  sequencer->ArrayChangeMode = arrayChange;
  sequencer->setResult(0);
  sequencer->ApplyButton->click();
  sequencer->ArrayChangeMode = false;
  if (sequencer->result() != QDialog::Accepted) return {};
  return [](RawImport& raw) { sequencer->ApplySurveyToMain(raw); };
}

cable Borehole(double x, int electrodes, double spacing) {
  cable c;
  c.electrodeCount = electrodes;
  c.spacing = spacing;
  for (int i = 0; i < electrodes; ++i) {
    cableelec e;
    e.x = x;
    e.z = spacing * (i + 1);
    e.index = i + 1;
    c.electrodes.push_back(e);
  }
  return c;
}

class CbhSurveyCommands : public testing::MainFormTest {
 protected:
  void SetUp() override {
    previous_ = TMainForm::AskBoreholeSequence;
    TMainForm::AskBoreholeSequence = &ApplyOnSequencer;
    window_ = std::make_unique<Tfrmsrv3d>();
    sequencer = window_.get();
    shownForArrayChange.clear();
  }
  void TearDown() override {
    TMainForm::AskBoreholeSequence = previous_;
    sequencer = nullptr;
    window_.reset();
    MainFormTest::TearDown();
  }
  // Two boreholes 6 m apart; a sequence of the kind on the pair.
  void Design(int32_t kind) {
    CbhDesign& d = sequencer->Design;
    d = {};
    d.SeqCables = {Borehole(0, 8, 1), Borehole(6, 8, 1)};
    d.ActiveCable = 0;
    d.SecondCable = 1;
    SequenceSettings s;
    s.maxK = "100000";
    s.geometry = kind == kCbhPolePole ? -1 : 2;
    ASSERT_TRUE(GenerateSequence(d, kind, s, sequencer->Noise).added);
  }
  size_t Records() const { return sequencer->Design.SeqCables[0].sequences[0].records.size(); }

 private:
  std::function<void(RawImport&)> (*previous_)(TMainForm&, bool) = nullptr;
  std::unique_ptr<Tfrmsrv3d> window_;
};

TEST_F(CbhSurveyCommands, ApplyMakesABoreholeSurveyAndItsForwardMatchesTheHalfSpace) {
  Create();
  Design(kCbhPolePole);
  form->CreateBHsurvey1->trigger();
  ASSERT_EQ(shownForArrayChange, std::vector<bool>{false});
  EXPECT_TRUE(form->flags.BoreholeSurvey);
  EXPECT_TRUE(form->flags.SyntheticSurvey);
  EXPECT_TRUE(form->flags.HasModel);
  EXPECT_FALSE(form->flags.HasData);
  ASSERT_EQ(DatumCount(form->data.Sources), static_cast<int>(Records()));
  // The factors carry the images of the surface: over the uniform start model every
  // calculated apparent resistivity is the ground's (within the mesh's discretisation).
  const double ground = form->startModel.StartResistivity;
  double worst = 0;
  int values = 0;
  for (const source& s : form->data.Sources)
    for (int j = 0; j < s.appCalc.Length(); ++j, ++values) {
      ASSERT_NE(s.appCalc[j], NoValue);
      worst = std::max(worst, std::abs(s.appCalc[j] / ground - 1));
    }
  EXPECT_EQ(values, static_cast<int>(Records()));
  EXPECT_LT(worst, 0.1);

  // "Change electrodes array" on it reopens the sequencer in array-change mode.
  auto* file = qobject_cast<QMenu*>(form->Changearray1->parent());
  ASSERT_NE(file, nullptr);
  emit file->aboutToShow();
  ASSERT_TRUE(form->Changearray1->isEnabled());
  Design(kCbhDipoleDipole);
  form->Changearray1->trigger();
  EXPECT_EQ(shownForArrayChange, (std::vector<bool>{false, true}));
  EXPECT_EQ(DatumCount(form->data.Sources), static_cast<int>(Records()));
  EXPECT_TRUE(form->flags.BoreholeSurvey);
  EXPECT_FALSE(form->prep.ArrayChangeInProgress);
}

// The user adds a cable as the window offers it: "Add cable", the count typed into the
// dialog, a path drawn down a borehole and ended by a right click on its last node. A
// cable longer than its path still gets its count at equal spacing, and the pole-pole
// sequence of 24 electrodes has all 24 x 23 / 2 pairs.
TEST(CbhSequencerCable, ATypedCountAndAPathShorterThanTheCableGiveEveryElectrode) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  ClearWindowFactories();
  RegisterSurveyDesignWindow();
  RegisterWindowFactory("TFormcbl", [] { return new TFormcbl; });
  CreateProgramWindows();
  struct DestroyWindows {
    ~DestroyWindows() {
      DestroyProgramWindows();
      ClearWindowFactories();
    }
  } destroy;
  auto* w = qobject_cast<Tfrmsrv3d*>(ProgramWindow("Tfrmsrv3d"));
  ASSERT_NE(w, nullptr);
  struct RestoreModal {
    void (*kept)(QWidget&) = TMainForm::ShowModalWindow;
    ~RestoreModal() { TMainForm::ShowModalWindow = kept; }
  } restore;
  static std::string typed;
  TMainForm::ShowModalWindow = [](QWidget& shown) {
    auto* dialog = qobject_cast<TFormcbl*>(&shown);
    if (!dialog) return;
    dialog->show();
    dialog->Edit1->selectAll();
    QTest::keyClicks(dialog->Edit1, "2");
    dialog->SpinEdit1->setFocus();
    dialog->SpinEdit1->selectAll();
    QTest::keyClicks(dialog->SpinEdit1, QString::fromStdString(typed));
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text() == "Create") b->click();
    dialog->hide();
  };
  // Below the dialog's range: refused with the reason, no cable is begun.
  typed = "12";
  w->AddCableClick();
  EXPECT_EQ(w->CableDrawState, -1);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("16"), std::string::npos) << messages.Messages()[0];
  typed = "24";
  w->CableElectrodes = 30;  // a count from before: the typed one is taken
  w->AddCableClick();
  ASSERT_EQ(w->CableDrawState, 0);
  EXPECT_EQ(w->CableElectrodes, 24);
  EXPECT_EQ(w->CableSpacing, 2.0);
  // 37 m of path from 3 m down: the last click falls on the last node again.
  w->PlanMousePress(0, 3, true, false);
  w->PlanMouseMove(0, 40);
  w->PlanMousePress(0, 40, true, false);
  w->PlanMousePress(0, 40, false, false);
  ASSERT_EQ(w->Design.SeqCables.size(), 1u);
  const arelec& e = w->Design.SeqCables[0].electrodes;
  ASSERT_EQ(e.size(), 24u);
  for (size_t i = 0; i < e.size(); ++i) EXPECT_DOUBLE_EQ(e[i].z, 3 + 2.0 * static_cast<double>(i));

  w->ArrayList->setCurrentIndex(kCbhPolePole);
  w->MaxKField->setText("1000000");
  w->AddSequenceClick();
  ASSERT_EQ(w->Design.SeqCables[0].sequences.size(), 1u);
  EXPECT_EQ(w->Design.SeqCables[0].sequences[0].records.size(), 276u);
  w->resize(1000, 700);
  EXPECT_TRUE(platform::SaveChartImage(
      *w->PlanChart, QString(QV_BINARY_DIR) + "/cbh-cable-past-its-path.png", QSize(500, 600)));
}

}  // namespace
}  // namespace qv
