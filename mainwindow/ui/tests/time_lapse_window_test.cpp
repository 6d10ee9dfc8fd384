#include "platform/tests/test_paths.h"
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/reader_table.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/ui/script_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/time_lapse_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/array_helpers.h"
#include "presentation/ui/misfit_form.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> chosenNames;

class TimeLapseWindowTest : public testing::MainFormTest {
 protected:
  void SetUp() override {
    keptDialog_ = TScriptMenus::RunScriptDialog;
    keptModal_ = TMainForm::ShowModalWindow;
    TScriptMenus::RunScriptDialog = [](TMainForm&, int) { return chosenNames; };
    ClearWindowFactories();
    RegisterWindowFactory("Trmsfrm", [] { return new Trmsfrm; });
    CreateProgramWindows();
  }
  void TearDown() override {
    TScriptMenus::RunScriptDialog = keptDialog_;
    TMainForm::ShowModalWindow = keptModal_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  void OpenExample(const std::string& name) {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/" + name});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
  }
  fs::path Folder() const {
    const fs::path dir = fs::path(::testing::TempDir()) /
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
  }

  std::vector<std::string> (*keptDialog_)(TMainForm&, int) = nullptr;
  void (*keptModal_)(QWidget&) = nullptr;
};

// The user inverts the example line in windows of a fifth of its length: the line comes
// back whole, with the blended model, its electrodes and its records as before.
TEST_F(TimeLapseWindowTest, LongLineInversionBlendsTheWindowsIntoTheWholeLine) {
  OpenExample("dipole_dipole_topography.qvd");
  TTModelSection2d& section = *form->TModelSection2d1;
  form->inversion.IterNumb = 2;
  const std::vector<double> x = section.XNodes.ToVector();
  const ararofdoubleM start = CopyDoubleMatrix(section.ValueLayers[0]);
  const int records = form->data.Sources.Length();
  const int electrodes = form->data.Electrodes.Length();
  const arofintM currents = form->lists.CurrentElectrodeIndexes.Clone();
  const double third = (x.back() - x.front()) / 5;
  messages.InputNext(std::to_string(third));

  ASSERT_TRUE(form->Longlineinversion1->isEnabled());
  form->Longlineinversion1->trigger();
  EXPECT_TRUE(messages.Messages().empty()) << messages.Messages().front();
  ASSERT_FALSE(messages.Log().empty());
  EXPECT_EQ(messages.Log().front().kind, platform::ScriptedMessages::Entry::Kind::Input);

  EXPECT_EQ(section.XNodes.ToVector(), x);
  ASSERT_EQ(section.ValueLayers[0].Length(), start.Length());
  EXPECT_EQ(form->data.Sources.Length(), records);
  EXPECT_EQ(form->data.Electrodes.Length(), electrodes);
  EXPECT_EQ(form->lists.CurrentElectrodeIndexes.ToVector(), currents.ToVector());
  EXPECT_FALSE(form->flags.WindowInProgress);
  EXPECT_TRUE(form->abcBiSplit1->isEnabled());
  // Every column was inverted (none keeps the uniform start model) and stays a resistivity.
  int changedColumns = 0;
  for (int c = 0; c < start.Length(); ++c) {
    bool changed = false;
    for (int r = 0; r < start[c].Length(); ++r) {
      const double v = section.ValueLayers[0][c][r];
      EXPECT_TRUE(std::isfinite(v) && v > 0) << c << " " << r;
      changed |= std::abs(v - start[c][r]) > 1e-6 * start[c][r];
    }
    changedColumns += changed;
  }
  EXPECT_EQ(changedColumns, start.Length());
  // The forward calculation of the whole line ran: every record has its response.
  for (const source& s : form->data.Sources)
    for (int r = 0; r < s.dvCalc.Length(); ++r) {
      if (s.resObs[r] != NoValue) {
        EXPECT_NE(s.dvCalc[r], NoValue);
      }
    }

  QTest::qWait(50);
  const QImage picture = form->grab().toImage();
  EXPECT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/mainwindow_long_line.png"));
  const QRect area(form->ModelPane->mapTo(form.get(), QPoint(0, 0)), form->ModelPane->size());
  std::set<QRgb> colours;
  for (int px = area.left(); px < area.right(); px += 4)
    for (int py = area.top(); py < area.bottom(); py += 4) colours.insert(picture.pixel(px, py));
  EXPECT_GT(colours.size(), 10u);
}

// A line of 50 ohm m over 200 ohm m, inverted in windows within limits of 10 to 1000:
// the overlap columns of each window are held to the previous window by narrow limits of
// the driver's own, which are no limits of the user's. No cell reaches 10 or 1000, so
// the status bar says nothing about the range; with 60 as the lower limit the 50 ohm m
// cells reach it, and then it does.
TEST_F(TimeLapseWindowTest, LongLineShowsTheRangeNoteOnlyWhenACellReachedALimit) {
  OpenExample("dipole_dipole_topography.qvd");
  TTModelSection2d& section = *form->TModelSection2d1;
  for (arofdoubleM& column : section.ValueLayers[0])
    for (int r = 0; r < column.Length(); ++r) column[r] = section.ZNodes[r] < 4.0 ? 50.0 : 200.0;
  form->flags.ModelChanged = true;
  form->SpeedButton6Click();
  for (source& s : form->data.Sources)
    for (int r = 0; r < s.resObs.Length(); ++r) {
      ASSERT_NE(s.dvCalc[r], NoValue);
      s.resObs[r] = s.dvCalc[r];
      s.appObs[r] = s.appCalc[r];
    }
  const std::vector<double> x = section.XNodes.ToVector();
  const double third = (x.back() - x.front()) / 5;
  form->inversion.IterNumb = 2;
  const char* note = ResForwardInvers::kParametersOutOfRangeNote;
  for (const double lower : {10.0, 60.0}) {
    SCOPED_TRACE(lower);
    for (arofdoubleM& column : section.ValueLayers[0])
      for (double& v : column) v = 100.0;
    form->startModel.minres0 = lower;
    form->startModel.maxres0 = 1000;
    form->flags.ModelChanged = true;
    messages.InputNext(std::to_string(third));
    form->Longlineinversion1->trigger();
    double lowest = 1e300, highest = 0;
    for (const arofdoubleM& column : section.ValueLayers[0])
      for (double v : column) {
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
      }
    const bool reached = highest >= 1000 * (1 - 1e-6) || lowest <= lower * (1 + 1e-6);
    EXPECT_EQ(reached, lower == 60.0) << lowest << " " << highest;
    EXPECT_EQ(form->StatusText(7).toStdString().find(note) != std::string::npos, reached)
        << form->StatusText(7).toStdString();
  }
}

// A long-line run while a script is recorded is one inversion step of the script, and
// the model section keeps its size while the windows pass; it follows the window again
// afterwards.
TEST_F(TimeLapseWindowTest, LongLineRunIsOneScriptStepAndTheSectionKeepsItsSize) {
  OpenExample("dipole_dipole_topography.qvd");
  TTModelSection2d& section = *form->TModelSection2d1;
  form->inversion.IterNumb = 1;
  form->flags.ScriptMode = 1;
  form->scripts.CurrentScript.ScriptSteps = DynArray<invrec>();
  const std::vector<double> x = section.XNodes.ToVector();
  messages.InputNext(std::to_string((x.back() - x.front()) / 5));
  const QSize before = section.size();
  QSize during;
  // Fires at the run's first pass through the window's messages.
  QTimer::singleShot(0, form.get(), [&] {
    form->resize(form->width() + 200, form->height() + 100);
    QCoreApplication::processEvents();
    during = section.size();
  });
  form->Longlineinversion1->trigger();
  EXPECT_TRUE(messages.Messages().empty()) << messages.Messages().front();
  ASSERT_TRUE(during.isValid());
  EXPECT_EQ(during, before);
  ASSERT_EQ(form->scripts.CurrentScript.ScriptSteps.Length(), 1);
  EXPECT_EQ(form->scripts.CurrentScript.ScriptSteps[0].kind, 0);
  form->flags.ScriptMode = 0;
  QTest::qWait(50);
  EXPECT_GT(section.width(), before.width());
}

// The example Wenner line (a = 5 to 25 m): windows of 3 x 3 m hold no array. One box says
// so and names the shortest usable window third, and nothing runs.
TEST_F(TimeLapseWindowTest, AWindowShorterThanEveryArrayIsRefusedAtTheBox) {
  OpenExample("wenner_ip_flat.qvd");
  TTModelSection2d& section = *form->TModelSection2d1;
  const ararofdoubleM start = CopyDoubleMatrix(section.ValueLayers[0]);
  messages.Reset();
  messages.InputNext("3");
  form->Longlineinversion1->trigger();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(messages.Messages()[0],
            "No window of 3 x 3 m holds a reading: the shortest array of the line spans 15 m. "
            "The shortest usable window third is 5 m.");
  for (int c = 0; c < start.Length(); ++c)
    EXPECT_EQ(section.ValueLayers[0][c].ToVector(), start[c].ToVector());
}

TEST_F(TimeLapseWindowTest, CancelOrAWindowThirdThatCannotCutTheLineChangesNothing) {
  OpenExample("dipole_dipole_topography.qvd");
  TTModelSection2d& section = *form->TModelSection2d1;
  const ararofdoubleM start = CopyDoubleMatrix(section.ValueLayers[0]);
  messages.InputNext(std::nullopt);  // Cancel
  form->Longlineinversion1->trigger();
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_FALSE(form->ForwardInvers->inversionFailed);
  for (int c = 0; c < start.Length(); ++c)
    EXPECT_EQ(section.ValueLayers[0][c].ToVector(), start[c].ToVector());
  for (const char* answer : {"0", "-5"}) {
    messages.InputNext(std::string(answer));
    form->Longlineinversion1->trigger();
    ASSERT_FALSE(messages.Messages().empty()) << answer;
    EXPECT_NE(messages.Messages().back().find("window third"), std::string::npos);
    for (int c = 0; c < start.Length(); ++c)
      EXPECT_EQ(section.ValueLayers[0][c].ToVector(), start[c].ToVector());
  }
}

// A recording keeps the colour-range fit (kind 5) and a removal of misfitting records
// (kind 7); a batch removes with the proposed threshold and shows no window.
TEST_F(TimeLapseWindowTest, ColourFitAndMisfitRemovalAreRecordedAndReplayedWithoutWindow) {
  OpenExample("dipole_dipole_topography.qvd");
  // One reading a hundred times off: far above twice the RMS.
  source& off = form->data.Sources[0];
  ASSERT_NE(off.resObs[0], NoValue);
  off.resObs[0] *= 100;
  if (off.appObs[0] != NoValue) off.appObs[0] *= 100;
  static int windowsShown;
  windowsShown = 0;
  TMainForm::ShowModalWindow = [](QWidget&) { ++windowsShown; };
  form->flags.ScriptMode = 2;
  form->Removedatawithbigmisfit1Click();
  form->flags.ScriptMode = 0;
  EXPECT_EQ(windowsShown, 0);
  EXPECT_EQ(form->data.Sources[0].resObs[0], NoValue);

  form->ScriptMenus1->Recordscript1->trigger();
  form->TModelSection2d1->HandleColorBarMenu(ColorBarCommand::Automatic);
  TMainForm::ShowModalWindow = [](QWidget& window) {
    auto& misfits = static_cast<Trmsfrm&>(window);
    misfits.Edit1->setText("0");
    misfits.done(QDialog::Accepted);
  };
  messages.Reset();
  form->Removedatawithbigmisfit1Click();
  form->ScriptMenus1->Stoprecordingscript1->trigger();
  const auto& steps = form->scripts.CurrentScript.ScriptSteps;
  ASSERT_EQ(steps.Length(), 2);
  EXPECT_EQ(steps[0].kind, 5);
  EXPECT_EQ(steps[1].kind, 7);
  EXPECT_TRUE(messages.Messages().empty());  // no count while recording
}

TEST_F(TimeLapseWindowTest, SaveTimeshotsWritesTheTableAndItsBlankingBeside) {
  OpenExample("wenner_ip_flat.qvd");
  const fs::path dir = Folder();
  chosenNames = {(dir / "shots.txt").string()};
  form->TimeLapseMenus1->Savetimeshots1->trigger();
  std::ifstream in(dir / "shots.dat");
  std::string header;
  ASSERT_TRUE(std::getline(in, header));
  EXPECT_EQ(header.rfind("   pos    Z ", 0), 0u) << header;
  int lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  const TTModelSection2d& s = *form->TModelSection2d1;
  EXPECT_EQ(lines, s.XNodes.Length() * s.ZNodes.Length());
  EXPECT_TRUE(fs::exists(dir / "shots.bln"));
  EXPECT_FALSE(fs::exists(dir / "shots.txt"));
}

TEST_F(TimeLapseWindowTest, OptionItemsToggleAndTheMenuStatesFollowTheMode) {
  OpenExample("wenner_ip_flat.qvd");
  const bool qnewton = form->inversion.QNewtoniteration1;
  form->TimeLapseMenus1->QNewtoniteration1->trigger();
  EXPECT_NE(form->inversion.QNewtoniteration1, qnewton);
  EXPECT_EQ(form->TimeLapseMenus1->QNewtoniteration1->isChecked(),
            form->inversion.QNewtoniteration1);
  const bool percents = form->display.Fittinginpercents1;
  form->TimeLapseMenus1->Fittinginpercents1->trigger();
  EXPECT_NE(form->display.Fittinginpercents1, percents);

  form->TimeLapseMenus1->imelapsedomain1Click();
  EXPECT_TRUE(form->ScriptMenus1->imelapseinversion1->isEnabled());  // mesh mode
  EXPECT_FALSE(form->TimeLapseMenus1->Digitalfilter1->isEnabled());  // resistivity mode

  // The hand-over to the time-domain window needs the times of the windows.
  const arofchannelM kept = form->raw.ChannelList;
  timelapsrec first, window;
  first.Kind = channelkind::IntegralChargeability;
  window.Kind = channelkind::IPWindow;
  form->raw.ChannelList = arofchannelM{first, window};
  static int windowsShown;
  windowsShown = 0;
  TMainForm::ShowModalWindow = [](QWidget&) { ++windowsShown; };
  form->TimeLapseMenus1->imelapsedomain1Click();
  EXPECT_TRUE(form->TimeLapseMenus1->Fullwaveforminversion1->isEnabled());
  form->TimeLapseMenus1->Fullwaveforminversion1->trigger();
  ASSERT_FALSE(messages.Messages().empty());
  EXPECT_EQ(messages.Messages().back(), "Times are not assigned!");
  EXPECT_EQ(windowsShown, 0);
  form->raw.ChannelList[1].Time = 0.01;
  form->TimeLapseMenus1->Fullwaveforminversion1->trigger();
  EXPECT_EQ(windowsShown, 1);
  form->raw.ChannelList = kept;
}

// The wheel changes the channel only while the pointer is over the list.
TEST_F(TimeLapseWindowTest, TheWheelOutsideTheFocusedChannelListDoesNothing) {
  OpenExample("wenner_ip_flat.qvd");
  QComboBox& list = *form->ComboBox1a;
  {
    const QSignalBlocker quiet(&list);
    list.clear();
    list.addItems({"day 1", "day 2", "day 3"});
    list.setCurrentIndex(1);
  }
  form->SetChannelComboVisible(true);
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  list.setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), &list);
  const QPoint outside = list.mapToGlobal(QPoint(list.width() + 50, list.height() + 50));
  const QPoint inside = list.mapToGlobal(list.rect().center());
  EXPECT_TRUE(form->TimeLapseMenus1->ChannelListWheel(outside));
  EXPECT_FALSE(form->TimeLapseMenus1->ChannelListWheel(inside));

  QWheelEvent away(QPointF(list.width() + 50, 5), QPointF(outside), QPoint(), QPoint(0, -120),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&list, &away);
  EXPECT_EQ(list.currentIndex(), 1);
}

// A monitoring series: Syscal exports of one Wenner line over a uniform ground of 100,
// 120 and 150 ohm m (R = rho / 2 pi a). The user selects the three files together (in
// no particular order), says it is time-lapse data, and runs "Time lapse inversion".
TEST_F(TimeLapseWindowTest, ThreeSelectedFilesOpenAsATimeLapseSetAndInvertChannelByChannel) {
  Create();
  form->resize(1100, 800);
  form->show();
  const fs::path dir = Folder();
  const double grounds[] = {100, 120, 150};
  std::vector<std::string> names;
  for (int set = 0; set < 3; ++set) {
    const fs::path file = dir / ("day " + std::to_string(set + 1) + ".csv");
    std::ofstream out(file, std::ios::trunc);
    out << "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Dev.,Vp,In\n";
    for (int a = 2; a <= 12; a += 2)
      for (int x = 0; x + 3 * a <= 46; x += 2) {
        const double current = 100.0;                                  // mA
        const double volts = grounds[set] / (2 * M_PI * a) * current;  // mV
        out << x << "," << x + 3 * a << "," << x + a << "," << x + 2 * a << "," << grounds[set]
            << ",0.1," << volts << "," << current << "\n";
      }
    names.push_back(file.string());
  }
  static std::vector<std::string> selection;
  selection = {names[2], names[0], names[1]};
  const auto kept = TMainForm::RunOpenDialog;
  TMainForm::RunOpenDialog = [](TMainForm& f, std::string& name, int& filter) {
    name = selection.front();
    f.OpenDialogSelection = selection;
    filter = openfilter::AbemAgiSyscal;
    return true;
  };
  messages.AnswerNext(platform::Answer::Yes);  // "Is it time lapse data"
  form->Openfile1->trigger();
  TMainForm::RunOpenDialog = kept;
  for (const std::string& m : messages.Messages()) ADD_FAILURE() << m;
  EXPECT_EQ(messages.Count("Is it time lapse data"), 1);

  ASSERT_TRUE(form->flags.HasData);
  ASSERT_EQ(form->raw.ChannelList.Length(), 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(form->raw.ChannelList[k].Time, k + 1);
    EXPECT_EQ(form->raw.ChannelList[k].Kind, channelkind::ResistanceSet);
  }
  // The sets are numbered in the order of the file names, not of the selection.
  const arofdoubleM& row = form->raw.RawDataTable[0];
  ASSERT_EQ(row.Length(), RawRowBaseWidth + 3);
  for (int k = 1; k < 3; ++k)
    EXPECT_NEAR(row[rawcol::FirstChannel + k] / row[rawcol::FirstChannel], grounds[k] / grounds[0],
                1e-4);
  EXPECT_EQ(form->raw.DataFileName, names[0]);
  EXPECT_EQ(form->ComboBox1a->count(), 3);

  form->inversion.IterNumb = 3;
  form->kept.MaxIterNext = 3;
  form->TimeLapseMenus1->imelapsedomain1Click();
  ASSERT_TRUE(form->ScriptMenus1->imelapseinversion1->isEnabled());
  form->ScriptMenus1->imelapseinversion1->trigger();
  for (const std::string& m : messages.Messages()) ADD_FAILURE() << m;
  EXPECT_EQ(form->ComboBox1a->currentIndex(), 2);

  // Every channel keeps its own model: a uniform ground of its resistivity. The forward
  // is linear in the resistivity, so the ratios are exact whatever the mesh's error.
  auto geometricMean = [](const ararofdoubleM& grid) {
    double sum = 0;
    int n = 0;
    for (const arofdoubleM& column : grid)
      for (double v : column) {
        sum += std::log(v);
        ++n;
      }
    return n > 0 ? std::exp(sum / n) : 0.0;
  };
  std::vector<double> means;
  for (int k = 0; k < 3; ++k) {
    const ararofdoubleM& grid = form->raw.ChannelList[k].ChannelGrid;
    ASSERT_FALSE(grid.IsEmpty()) << k;
    means.push_back(geometricMean(grid));
    EXPECT_NEAR(means[k], grounds[k], 0.1 * grounds[k]) << k;
  }
  EXPECT_NEAR(means[1] / means[0], 1.2, 0.02);
  EXPECT_NEAR(means[2] / means[0], 1.5, 0.03);

  QTest::qWait(50);
  EXPECT_TRUE(form->grab().save(QString(QV_BINARY_DIR) + "/mainwindow_time_lapse_series.png"));
}

// A file that is no later set of the first one's survey refuses the whole series, with
// the file named; the data loaded before stay.
TEST_F(TimeLapseWindowTest, ASeriesFileOfAnotherSurveyRefusesTheSet) {
  OpenExample("wenner_ip_flat.qvd");
  const int records = form->data.Sources.Length();
  const fs::path dir = Folder();
  const std::string a = (dir / "a.qvd").string(), b = (dir / "b.qvd").string();
  std::ofstream(a) << "c1 c2 p1 p2 res\n0 15 5 10 2\n5 20 10 15 2\n";
  std::ofstream(b) << "c1 c2 p1 p2 res\n100 115 105 110 2\n";
  static std::vector<std::string> selection;
  selection = {a, b};
  const auto kept = TMainForm::RunOpenDialog;
  TMainForm::RunOpenDialog = [](TMainForm& f, std::string& name, int& filter) {
    name = selection.front();
    f.OpenDialogSelection = selection;
    filter = openfilter::OwnData;
    return true;
  };
  messages.Reset();
  messages.AnswerNext(platform::Answer::Yes);  // "Is it time lapse data"
  form->Openfile1->trigger();
  TMainForm::RunOpenDialog = kept;
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("b.qvd"), std::string::npos) << messages.Messages()[0];
  EXPECT_NE(messages.Messages()[0].find("same survey"), std::string::npos)
      << messages.Messages()[0];
  EXPECT_EQ(messages.Count("Is it time lapse data"), 1);
  EXPECT_EQ(form->data.Sources.Length(), records);
}

// Each parameter keeps its own inversion settings across the mode buttons.
TEST_F(TimeLapseWindowTest, ModeButtonsKeepTheSettingsOfEachParameter) {
  OpenExample("wenner_ip_flat.qvd");
  ASSERT_TRUE(form->flags.HasModel);
  form->inversion.IterNumb = 3;
  form->SpeedButton7Click();
  ASSERT_EQ(form->view.ParamMode, 1);
  ASSERT_EQ(form->scripts.ParamSettings[0].Length(), 200);
  EXPECT_EQ(form->scripts.ParamSettings[0][8], 3.0);
  EXPECT_EQ(form->inversion.IterNumb, 3);  // nothing stored for polarizability yet
  form->inversion.IterNumb = 9;
  form->SpeedButton3Click();
  EXPECT_EQ(form->inversion.IterNumb, 3);
  form->SpeedButton7Click();
  EXPECT_EQ(form->inversion.IterNumb, 9);
}

}  // namespace
}  // namespace qv
