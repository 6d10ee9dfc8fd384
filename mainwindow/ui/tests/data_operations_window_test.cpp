/*
 * Runs the data operations of the main window on bundled surveys: channel table, rounding and
 * duplicates, removal by misfit, user weights, record mask, true apparent resistivity and DOI
 * index. Tests that need a dialog replace ShowModalWindow by a script without captures, which
 * exchanges values with the test through variables of the namespace; the fixture puts the hook
 * back. OpenExample returns after the survey and its model are there. The tests of the
 * calculations note model and data first, run the command, and compare with what is left, also
 * when the run is stopped half-way.
 */
#include "platform/tests/test_paths.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>
#include <cmath>

#include "dataio/data_table_reader.h"
#include "dataprep/ui/channel_table_dialog.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/engine_task.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/array_helpers.h"
#include "platform/chart/chart_export.h"
#include "presentation/ui/misfit_form.h"
#include "presentation/ui/weights_form.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

// A window on a bundled example, opened as from the command line, with the program's
// channel table.
class DataOperationsWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    // The titles are mini-markup, drawn as the program draws them.
    plain_ = platform::SetChartTextDrawer(&markup_);
    ClearWindowFactories();
    RegisterWindowFactory("Tchfrm", [] { return new Tchfrm; });
    RegisterWindowFactory("Trmsfrm", [] { return new Trmsfrm; });
    RegisterWindowFactory("Tweifrm", [] { return new Tweifrm; });
    CreateProgramWindows();
    previous_ = TMainForm::ShowModalWindow;
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previous_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
    platform::SetChartTextDrawer(plain_);
  }
  void OpenExample(const std::string& name) {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/" + name});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    // The first argument of the signal is the read result: the example must have been read as data
    // and not as a project.
    ASSERT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
    ASSERT_TRUE(form->flags.HasModel);
  }
  // Takes a copy, so that the values from before an operation stay put while the operation works
  // on the live layer.
  ararofdoubleM ModelGrid() const {
    return CopyDoubleMatrix(form->TModelSection2d1->ValueLayers[0]);
  }
  static bool SameGrid(const ararofdoubleM& a, const ararofdoubleM& b) {
    // Compared first, because the loop reads b at each index of a.
    if (a.Length() != b.Length()) return false;
    for (int i = 0; i < a.Length(); ++i)
      if (!SameValues(a[i], b[i])) return false;
    return true;
  }

 private:
  void (*previous_)(QWidget&) = nullptr;
  MarkupTextDrawer markup_;
  const platform::ChartTextDrawer* plain_ = nullptr;
};

// ---- Channels

struct ChannelTableSeen {
  QString header;
  std::vector<QString> timesAfterEdits;
  int rowsBefore = 0, rowsAfterPaste = 0, rowsAfterDelete = 0;
};
ChannelTableSeen seen;

TEST_F(DataOperationsWindow, TheChannelTableRefusesTimesOutOfRangeAndDeletesTheUnticked) {
  OpenExample("wenner_ip_flat.qvd");
  const int channels = form->raw.ChannelList.Length();
  // The script edits row 1 and deletes row 2, so at least three channels are needed.
  ASSERT_GE(channels, 3);
  const std::string removedName = form->raw.ChannelList[2].Name;
  seen = {};
  TMainForm::ShowModalWindow = [](QWidget& shown) {
    auto& table = dynamic_cast<Tchfrm&>(shown);
    QTableWidget& grid = *table.AdvStringGrid1;
    seen.header = grid.horizontalHeaderItem(1)->text();
    seen.rowsBefore = grid.rowCount();
    // Both ends of the range are accepted. 0.0009 and 100.5 lie just outside and the cell returns
    // to its last good text, so the four edits read 0.001, 100, 100, 100.
    for (const char* text : {"0.001", "100", "0.0009", "100.5"}) {
      grid.item(1, 1)->setText(text);
      seen.timesAfterEdits.push_back(grid.item(1, 1)->text());
    }
    // A paste of more rows than the table holds adds none.
    QApplication::clipboard()->setText("a\nb\nc\nd\ne\nf\ng\nh");
    // Starting at the last row but one, only two of the eight pasted lines find a row.
    grid.setCurrentCell(grid.rowCount() - 2, 2);
    table.FormShortCut(Qt::Key_V, Qt::ControlModifier);
    seen.rowsAfterPaste = grid.rowCount();
    // Row 2 belongs to the channel whose name the test noted before opening the table.
    grid.item(2, 3)->setCheckState(Qt::Unchecked);
    table.Deleteunchecked1Click();
    seen.rowsAfterDelete = grid.rowCount();
    grid.item(1, 1)->setText("50");  // read back when the table closes
  };
  form->Channels1Click();
  EXPECT_EQ(seen.header, "time, s");
  EXPECT_EQ(seen.timesAfterEdits, (std::vector<QString>{"0.001", "100", "100", "100"}));
  EXPECT_EQ(seen.rowsBefore, channels);
  EXPECT_EQ(seen.rowsAfterPaste, channels);
  EXPECT_EQ(seen.rowsAfterDelete, channels - 1);
  ASSERT_EQ(form->raw.ChannelList.Length(), channels - 1);
  for (const timelapsrec& c : form->raw.ChannelList) EXPECT_NE(c.Name, removedName);
  EXPECT_EQ(form->raw.ChannelList[1].Time, 50.0);
  // A deleted channel has to go from the list, from the receivers of every source and from the raw
  // rows together, or the channel indexes would no longer match between them. A raw row is
  // RawRowBaseWidth cells plus one for each channel.
  for (const source& s : form->data.Sources)
    for (const grpar& r : s.receivers) ASSERT_EQ(r.channels.Length(), channels - 1);
  EXPECT_EQ(form->raw.RawDataTable[0].Length(), RawRowBaseWidth + channels - 1);
}

TEST(ChannelTable, OnlyRowsThatTableAndListBothHoldAreReadBack) {
  Tchfrm table;
  arofchannelM three(3);
  for (int k = 0; k < 3; ++k) three[k].Time = k + 1.0;
  three[1].SwitchedOff = true;
  table.Fill(three);
  // A tick is the opposite of SwitchedOff: only the middle channel is switched off, so only its
  // tick is missing.
  EXPECT_EQ(table.Ticks().ToVector(), (std::vector<bool>{true, false, true}));
  arofchannelM two(2);
  // The table has three rows and the list two entries: rows 0 and 1 are written and row 2 is
  // passed over.
  table.ReadBack(two);  // a list that shrank under the table
  EXPECT_EQ(two[1].Time, 2.0);
  EXPECT_TRUE(two[1].SwitchedOff);
  arofchannelM four(4);
  four[3].Time = 9.0;
  // Now the list is the longer one; entry 3 has no row and must keep its own 9.0.
  table.ReadBack(four);
  EXPECT_EQ(four[3].Time, 9.0);

  // Ctrl+C: the selected cells, rows by lines and cells by tabs.
  three[0].Name = "w1";
  three[1].Name = "w2";
  table.Fill(three);
  // Rows 0 to 1 and columns 1 to 2 are the time and the name of the first two channels.
  table.AdvStringGrid1->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 2), true);
  EXPECT_TRUE(table.FormShortCut(Qt::Key_C, Qt::ControlModifier));
  EXPECT_EQ(QApplication::clipboard()->text(), "1\tw1\n2\tw2");
  // False tells that the key was not handled here.
  EXPECT_FALSE(table.FormShortCut(Qt::Key_X, Qt::ControlModifier));
}

// ---- Options

TEST_F(DataOperationsWindow, TheRoundingStepIsTakenOnlyFromPointOneTo500) {
  Create();
  struct Case {
    const char* answer;
    double step;
  };
  // The item toggles the option, so it is switched off before each round to make the trigger ask
  // again. The refused answers come first, while no step has been given, so NoValue is expected;
  // the option itself goes on even when the answer is refused.
  for (const Case& c :
       {Case{"0.05", NoValue}, Case{"600", NoValue}, Case{"0.1", 0.1}, Case{"500", 500.0}}) {
    form->prep.RoundElectrodePositions = false;
    messages.InputNext(c.answer);
    form->Roundelectrodespositions1->trigger();
    EXPECT_TRUE(form->prep.RoundElectrodePositions);
    EXPECT_EQ(form->prep.RoundingStep, c.step) << c.answer;
  }
  // Unchecking asks nothing and keeps the step.
  const size_t asked = messages.Log().size();
  form->Roundelectrodespositions1->trigger();
  EXPECT_EQ(messages.Log().size(), asked);
  EXPECT_EQ(form->prep.RoundingStep, 500.0);

  // The two ways of treating duplicates exclude each other, but only switching one on clears the
  // other.
  form->prep.AverageDuplicates = true;
  form->Removeduplicates1->trigger();
  EXPECT_TRUE(form->prep.RemoveDuplicates);
  EXPECT_FALSE(form->prep.AverageDuplicates);
  form->Averageduplicates1->trigger();
  EXPECT_TRUE(form->prep.AverageDuplicates);
  EXPECT_FALSE(form->prep.RemoveDuplicates);  // "Average duplicates" clears it
  // Unchecking "Remove duplicates" leaves "Average duplicates" as it is.
  form->prep.RemoveDuplicates = true;
  form->Removeduplicates1->trigger();
  EXPECT_TRUE(form->prep.AverageDuplicates);
}

// ---- Misfits and the record mask

// How the misfit window is closed: the threshold typed, with OK or without.
const char* typedThreshold = "";
// The script of the weights test closes its window by this flag too, so each test sets it before
// the trigger.
bool acceptMisfits = false;

TEST_F(DataOperationsWindow, RecordsAboveTheThresholdLoseTheirValuesAndAreCounted) {
  OpenExample("dipole_dipole_topography.qvd");
  const int records = DatumCount(form->data.Sources);
  // A removed record stays in its list with NoValue as its value, so the records are counted by
  // value and not by length.
  auto present = [&] {
    int n = 0;
    for (const source& s : form->data.Sources)
      for (const double r : s.resObs) n += r != NoValue;
    return n;
  };
  TMainForm::ShowModalWindow = [](QWidget& window) {
    auto& misfits = static_cast<Trmsfrm&>(window);
    EXPECT_EQ(misfits.windowTitle(), "Misfit of records");
    EXPECT_GT(misfits.Series1->Count(), 0);
    EXPECT_EQ(misfits.Series1->Count(), misfits.PointSeries1->Count());
    EXPECT_EQ(misfits.Edit1->text().toDouble(), misfits.Threshold());
    misfits.Edit1->setText(typedThreshold);
    misfits.done(acceptMisfits ? QDialog::Accepted : QDialog::Rejected);
  };
  // Closed without "Apply&&exit": nothing goes.
  typedThreshold = "0";
  acceptMisfits = false;
  form->Removedatawithbigmisfit1Click();
  EXPECT_EQ(present(), records);
  // Above 100 the edit refuses the text and the threshold proposed stays.
  typedThreshold = "1000000";
  acceptMisfits = true;
  form->Removedatawithbigmisfit1Click();
  // The proposed threshold may remove nothing, hence only "not more than before". The count is
  // kept as the starting point of the next removal.
  const int afterProposed = present();
  EXPECT_LE(afterProposed, records);

  typedThreshold = "0";
  form->Removedatawithbigmisfit1Click();
  ASSERT_FALSE(messages.Messages().empty());
  // The message must give the records lost in this press alone, not those since the survey was
  // opened.
  EXPECT_EQ(messages.Messages().back(),
            std::to_string(afterProposed - present()) + " records removed");
  EXPECT_GT(afterProposed - present(), 0);
}

TEST_F(DataOperationsWindow, UserWeightsComeBackFromTheWeightsWindowAfterOk) {
  OpenExample("dipole_dipole_topography.qvd");
  TMainForm::ShowModalWindow = [](QWidget& window) {
    auto& weights = static_cast<Tweifrm&>(window);
    // The script stands in for showing the window, so it prepares the weights itself before it
    // moves the threshold and applies it.
    weights.PrepareWeights();
    weights.ChartTool1->Value = 1e30;  // far above every voltage: weights near 0
    weights.ApplyThreshold();

    weights.done(acceptMisfits ? QDialog::Accepted : QDialog::Rejected);
  };
  auto weights = [&] {
    std::vector<double> all;
    for (const source& s : form->data.Sources)
      for (int j = 0; j < ReceiverCount(s); ++j) all.push_back(s.receivers[j].ipWeight);
    return all;
  };
  const std::vector<double> before = weights();
  acceptMisfits = false;
  form->Setuserweights1Click();
  // The window has changed its weights by now, but without OK none may reach the receivers.
  EXPECT_EQ(weights(), before);
  acceptMisfits = true;
  form->Setuserweights1Click();
  int lowered = 0;
  for (const source& s : form->data.Sources)
    for (int j = 0; j < ReceiverCount(s); ++j) {
      lowered += s.receivers[j].ipWeight < 0.01;
      // The weight list of a source may be shorter than its receivers; where it has an entry, both
      // copies must agree.
      if (j < s.weight.Length()) {
        EXPECT_EQ(s.weight[j], s.receivers[j].ipWeight);
      }
    }
  EXPECT_GT(lowered, 0);
}

TEST_F(DataOperationsWindow, TheCalculationObjectTakesTheWindowsRecordMask) {
  OpenExample("wenner_ip_flat.qvd");
  const int n = DatumCount(form->data.Sources);
  CalcHost& host = form->ForwardInvers->Host();
  // Whatever the name suggests, true marks a record that takes part: with no filter set all n are
  // true, and with a filter that no record passes all are false.
  EXPECT_EQ(host.GetArrayofHidden(n).ToVector(), std::vector<bool>(n, true));
  form->Invertvisible1->trigger();
  ASSERT_TRUE(form->kept.menus.Invertvisible1);
  form->prep.RecordFilterIndex = 3;  // dipole-dipole: none in a Wenner line
  EXPECT_EQ(host.GetArrayofHidden(n).ToVector(), std::vector<bool>(n, false));
  const std::optional<std::string> none = EncodeEngineTask(*form, *form->ForwardInvers, nullptr);
  // -1 means no filter, which must give the same mask as before the filter was chosen.
  form->prep.RecordFilterIndex = -1;
  EXPECT_EQ(host.GetArrayofHidden(n).ToVector(), std::vector<bool>(n, true));
  // The engine's task carries the mask.
  const std::optional<std::string> all = EncodeEngineTask(*form, *form->ForwardInvers, nullptr);
  ASSERT_TRUE(none && all);
  EXPECT_NE(*none, *all);
  // With "Invert visible" off the filter is still set but must not count, so the task equals the
  // unfiltered one to the last byte.
  form->Invertvisible1->trigger();
  form->prep.RecordFilterIndex = 3;
  EXPECT_EQ(EncodeEngineTask(*form, *form->ForwardInvers, nullptr), all);
}

// ---- True apparent resistivity

// The analytic factor of a record on flat ground.
double FlatFactor(const source& s, int j) {
  const auto term = [](double e, double f) { return 1.0 / std::abs(e - f); };
  return 2 * M_PI /
         (term(s.aX, s.mX[j]) - term(s.aX, s.nX[j]) - term(s.bX, s.mX[j]) + term(s.bX, s.nX[j]));
}

// On a flat dry line the true apparent resistivity is K R with the factor of the
// program's own forward calculation: rho / R of the homogeneous start model, which the
// mesh makes differ from the analytic one. The records of larger spacings, where the
// mesh has more cells between the electrodes, come within 2 % of the analytic K R.
TEST_F(DataOperationsWindow, OnAFlatDryLineTheTrueApparentResistivityIsKTimesR) {
  OpenExample("wenner_ip_flat.qvd");
  const ararofdoubleM model = ModelGrid();
  // The start model is homogeneous, so one cell gives the resistivity of the whole section.
  const double rho = model[0][0];
  std::vector<double> numericalK;
  // Collected before the command runs, from the calculated values of the start model, so that the
  // result is compared with factors it cannot have changed.
  for (const source& s : form->data.Sources)
    for (int j = 0; j < ReceiverCount(s); ++j) numericalK.push_back(rho / s.dvCalc[j]);
  form->Calculatetrueappres1Click();
  EXPECT_TRUE(SameGrid(ModelGrid(), model));
  EXPECT_TRUE(form->isEnabled());
  // Counts the records across all sources, in the order in which numericalK was filled.
  int q = 0;
  for (const source& s : form->data.Sources)
    for (int j = 0; j < ReceiverCount(s); ++j, ++q) {
      EXPECT_NEAR(s.appObs[j] / (numericalK[q] * s.resObs[j]), 1.0, 1e-6) << q;
      EXPECT_NEAR(s.receivers[j].geomFactor / numericalK[q], 1.0, 1e-6) << q;
      // The numerical factor is matched closely for each record above; the analytic one is asked
      // only of records whose M and N are at least 15 apart, and only within 2 %.
      if (std::abs(s.mX[j] - s.nX[j]) >= 15) {
        EXPECT_NEAR(s.appObs[j] / (FlatFactor(s, j) * s.resObs[j]), 1.0, 0.02) << q;
      }
    }
}

TEST_F(DataOperationsWindow, AStoppedTrialLeavesTheModelAndTheValues) {
  OpenExample("wenner_ip_flat.qvd");
  const ararofdoubleM model = ModelGrid();
  std::vector<double> before;
  for (const source& s : form->data.Sources)
    for (const double v : s.appObs) before.push_back(v);
  // The stop arrives while the first trial handles window events.
  QTimer::singleShot(0, form.get(), [this] { form->ForwardInvers->stopRequest = true; });
  form->Calculatetrueappres1Click();
  EXPECT_TRUE(SameGrid(ModelGrid(), model));
  std::vector<double> after;
  for (const source& s : form->data.Sources)
    for (const double v : s.appObs) after.push_back(v);
  // Compared exactly: a stopped run must not leave a value that was worked out for part of the
  // records.
  EXPECT_EQ(after, before);
}

// ---- DOI index

TEST_F(DataOperationsWindow, TheDOIIndexLeavesDataModelAndModeAsTheyWere) {
  OpenExample("dipole_dipole_topography.qvd");
  const ararofdoubleM model = ModelGrid();
  std::vector<double> observed;
  for (const source& s : form->data.Sources)
    for (const double v : s.resObs) observed.push_back(v);
  // The answer has to be queued before the trigger, since the question comes up inside it.
  messages.AnswerNext(platform::Answer::Yes);  // "It is takes same time as two inversions"
  form->DOIindex1->trigger();
  EXPECT_EQ(form->view.ModelQuantityKind, 2);
  EXPECT_EQ(form->display.ParameterType, 1);
  // The run inverts the data against reference models, so the section must get its own grid back
  // afterwards.
  EXPECT_TRUE(SameGrid(ModelGrid(), model));
  std::vector<double> after;
  for (const source& s : form->data.Sources)
    for (const double v : s.resObs) after.push_back(v);
  EXPECT_EQ(after, observed);
  // The reference grid serves the run only and is emptied at its end.
  EXPECT_EQ(form->ForwardInvers->ReferenceModelGrid.Length(), 0);
  EXPECT_EQ(form->inversion.IterNumb, 10);
  EXPECT_TRUE(form->kept.menus.Diagonalflatnessfilter1);

  const ararofdoubleM& cells = form->ForwardInvers->sensRecord.cellGrids[2];
  ASSERT_EQ(cells.Length(), model.Length());
  // Under the electrodes the data decide the model; deep down and at the ends they do
  // not.
  const int middle = cells.Length() / 2;
  // The first index runs along the line and the second downwards, so 0 is the top cell and this
  // the deepest one. A low index marks cells that the data decide.
  const int bottom = cells[middle].Length() - 1;
  EXPECT_LT(cells[middle][0], 0.5);
  EXPECT_GT(cells[middle][bottom], cells[middle][0]);
  EXPECT_GT(cells[0][bottom], 0.5);
  EXPECT_TRUE(
      platform::SaveChartImage(*form->PseudoSection2d3, QString(QV_BINARY_DIR) + "/doi.png"));

  // Shown already: nothing is asked or computed.
  const size_t asked = messages.Log().size();
  // The index is still in place from the first run, so a second trigger may not even ask.
  form->DOIindex1->trigger();
  EXPECT_EQ(messages.Log().size(), asked);
}

TEST_F(DataOperationsWindow, AStoppedDOIRunPutsDataModelAndSettingsBack) {
  OpenExample("wenner_ip_flat.qvd");
  // Changes to parameter mode 1 first, so that the stopped run also has a mode to put back; that
  // is why resObsAlt is the list compared here.
  form->SpeedButton7Click();
  form->Contoursection1->trigger();
  const ararofdoubleM model = ModelGrid();
  std::vector<double> observed;
  for (const source& s : form->data.Sources)
    for (const double v : s.resObsAlt) observed.push_back(v);
  // These settings are noted before the start and compared after the stop, because the run may
  // work with values of its own.
  const double damping = form->inversion.DampingFac;
  const std::int32_t style = form->inversion.InversionStyle;
  const std::int32_t apriori = form->inversion.StartModelAsApriori;
  const double facdec = form->ForwardInvers->facdec;
  messages.AnswerNext(platform::Answer::Yes);
  // The stop arrives while the first reference inversion handles window events.
  bool stopped = false;
  QTimer watch;
  // An interval of 0 makes the timer fire whenever the event loop is turned, so the run is watched
  // from its own event handling.
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    // Waits until the reference grid is filled, so that the stop falls inside a reference
    // inversion and not before it; the flag makes it a single request.
    if (stopped || form->ForwardInvers->ReferenceModelGrid.IsEmpty()) return;
    form->ForwardInvers->stopRequest = true;
    stopped = true;
  });
  watch.start();
  form->DOIindex1->trigger();
  watch.stop();
  // Without this the checks below could pass on a run that was never interrupted.
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(form->ForwardInvers->sensRecord.cellGrids[2].IsEmpty());  // no index
  EXPECT_EQ(form->view.ParamMode, 1);
  EXPECT_TRUE(SameGrid(ModelGrid(), model));
  std::vector<double> after;
  for (const source& s : form->data.Sources)
    for (const double v : s.resObsAlt) after.push_back(v);
  EXPECT_EQ(after, observed);
  EXPECT_EQ(form->inversion.DampingFac, damping);
  EXPECT_EQ(form->inversion.InversionStyle, style);
  EXPECT_EQ(form->inversion.StartModelAsApriori, apriori);
  EXPECT_EQ(form->ForwardInvers->facdec, facdec);
  // The callback that refreshes the shown model must be attached again, or later inversions would
  // no longer update the section.
  EXPECT_TRUE(form->ForwardInvers->OnRefreshModel != nullptr);
  EXPECT_EQ(form->ForwardInvers->ReferenceModelGrid.Length(), 0);
}

TEST_F(DataOperationsWindow, TheDOIIndexOfAnIPSurveyComesBackToPolarizability) {
  OpenExample("wenner_ip_flat.qvd");
  form->SpeedButton7Click();
  ASSERT_EQ(form->view.ParamMode, 1);
  form->Contoursection1->trigger();  // the derived quantities are contour views
  const ararofdoubleM model = ModelGrid();
  messages.AnswerNext(platform::Answer::Yes);
  form->DOIindex1->trigger();
  EXPECT_EQ(form->view.ParamMode, 1);
  EXPECT_TRUE(SameGrid(ModelGrid(), model));
  // The counterpart of the stopped run: a completed one leaves the index grid filled, although the
  // mode has gone back to polarizability.
  EXPECT_FALSE(form->ForwardInvers->sensRecord.cellGrids[2].IsEmpty());
}

}  // namespace
}  // namespace qv
