/*
 * Drives the full-waveform window through its public methods and widgets, with a small host in
 * place of the main window. Window builds a state, a model section and the sources of a test line,
 * then connects the form to them. A test usually calls PrepareOpening first, changes the grids or
 * the filter settings next, and then runs a calculation, a tool or an export. Results are read
 * back from the shared state, from the form's grids and widgets, or from files in the build
 * directory. Dialogs are answered by functions set on the form, so no test waits for a user.
 */
#include "platform/tests/test_paths.h"
#include "tdip/ui/td_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/chart/chart_text.h"
#include "presentation/cutting_host.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "state/main_state.h"
#include "tdip/tests/td_forward_fixture.h"
#include "tdip/tests/td_inversion_fixture.h"
#include "tdip/ui/cc_editor_form.h"
#include "tdip/ui/time_filter_form.h"

#include <gtest/gtest.h>

// The full-waveform window driven as a user drives it, on the flat test survey of the
// time-domain object: a line of 16 electrodes, four time windows after the DC channel.
namespace qv {
namespace {

// The main window of the tests: its state, its model section on the test mesh, and a
// preparation that lays the test mesh into the object.
struct TestHost : HeadlessTDFormHost {
  MainState st;
  TTModelSection2d section;
  // Both stay at -1 until the window asks for a decay display.
  int decayRecord = -1, decayReceiver = -1;
  // Counts the preparations, which lets a test tell how many calculations a press has started.
  int prepared = 0;
  HeadlessCuttingHost cutting;
  MainState& State() override { return st; }
  TTModelSection2d& ModelSection() override { return section; }
  CuttingHost* Cutting() override { return &cutting; }
  // The full set-up lays mesh and survey into the object first, because the steps after it fill
  // data and grids of that size. The result is that of the time filter, so a filter that cannot be
  // built refuses the calculation.
  bool PrepareTD(bool full, ResForwardInversTD& td, TDModelGrids& grids) override {
    ++prepared;
    if (full) {
      tdtest::BuildFlatMesh(td, 6.0, 8.0);
      // SetSurvey also wants a list of sources to work on; the tests keep their own in the state,
      // so this one is dropped.
      Asource unused;
      tdtest::SetSurvey(td, tdtest::kLine, 4, unused);
    }
    // Both source lists are made from the same test line, so index i is the same quadrupole in
    // each. The calculated DC values are set equal to the observed ones.
    for (int i = 0; i < td.Data.Length(); ++i) {
      td.Data[i].DCObs = CopyDoubles(st.data.Sources[i].resObs);
      td.Data[i].DCCalc = CopyDoubles(st.data.Sources[i].resObs);
    }
    CopyTDChannels(td, st.data.Sources, st.raw.ChannelList.Length(), false);
    SetTDGrids(td, grids);
    // The resistivity engine's cell map: the block, its sides and the rest.
    if (full) tdtest::SetBlockGroups(td);
    return td.BuildTDTimeFilter();
  }
  void ShowDecay(int record, int receiver) override {
    decayRecord = record;
    decayReceiver = receiver;
  }
};

// The channel list: DC and windows at the given times.
void SetChannels(MainState& st, const std::vector<double>& times) {
  st.raw.ChannelList = arofchannelM();
  timelapsrec dc;
  dc.Kind = 2;
  dc.Name = "DC";
  st.raw.ChannelList.Append(dc);
  for (size_t k = 0; k < times.size(); ++k) {
    timelapsrec c;
    c.Kind = 2;
    c.Time = times[k];
    c.Name = "W" + std::to_string(k + 1);
    st.raw.ChannelList.Append(c);
  }
}

struct Window {
  // The host is declared before the form, so it is destroyed after it and the form's pointer stays
  // valid to the end.
  TestHost host;
  TTDform form;
  Window() {
    form.SetHost(&host);
    // Modal dialogs count as accepted at once unless a test sets its own function.
    form.ShowModal = [](QDialog&) { return static_cast<int>(QDialog::Accepted); };
    // With the DC channel this makes five channels, the length of each receiver's channel arrays
    // below.
    SetChannels(host.st, {0.01, 0.03, 0.1, 0.3});
    // The main model section on the object's mesh, 100 ohm m.
    ResForwardInversTD mesh(1);
    tdtest::BuildFlatMesh(mesh, 6.0, 8.0);
    host.section.SetMesh(CopyDoubles(mesh.NodeX), CopyDoubles(mesh.NodeZ), {}, 100.0);
    host.section.ValueLayers = arararofdoubleM(1);
    // There is one cell fewer than nodes in each direction.
    host.section.ValueLayers[0] =
        MakeMatrix<arofdoubleM>(mesh.NodeX.Length() - 1, mesh.NodeZ.Length() - 1);
    for (arofdoubleM& c : host.section.ValueLayers[0])
      for (double& v : c) v = 100.0;
    // The section's second parameter has the same shape and is zero everywhere, which gives the
    // start model a polarizability of zero.
    host.section.OtherValues = CopyDoubleMatrix(host.section.ValueLayers[0]);
    for (arofdoubleM& c : host.section.OtherValues)
      for (double& v : c) v = 0.0;
    // One receiver per quadrupole of the test line, plotted at its midpoint.
    host.st.lists.SpacingLevels = arofdoubleM{1.0, 2.0, 3.0, 4.0};
    host.st.flags.HasData = true;
    Asource& sources = host.st.data.Sources;
    sources = Asource(static_cast<int>(tdtest::kLine.size()));
    for (size_t i = 0; i < tdtest::kLine.size(); ++i) {
      const tdtest::Quadrupole& q = tdtest::kLine[i];
      source& s = sources[static_cast<int>(i)];
      s.aIndex = q.a;
      s.bIndex = q.b;
      s.aX = q.a;
      s.bX = q.b;
      s.mIndex = arofintM{q.m};
      s.nIndex = arofintM{q.n};
      s.mX = arofdoubleM{static_cast<double>(q.m)};
      s.nX = arofdoubleM{static_cast<double>(q.n)};
      s.resObs = arofdoubleM{1.0};
      s.appObs = arofdoubleM{100.0};
      s.dvCalc = arofdoubleM{1.0};
      s.receivers = DynArray<grpar>(1);
      grpar& g = s.receivers[0];
      g.activeRes = true;
      // For electrodes 0, 1, 2, 3 the point lies at (0 + 1 + 2 + 3) / 4 = 1.5.
      g.pseudoX = (q.a + q.b + q.m + q.n) / 4.0;
      // The level comes from the distance between the two dipoles: electrodes 0, 1, 2, 3 give |1 -
      // 5| / 2 - 1 = 1, and 0, 1, 7, 8 give 6, which is held at 3, the last index of
      // SpacingLevels.
      g.spacingLevel = std::min(3, std::abs((q.a + q.b) - (q.m + q.n)) / 2 - 1);
      g.geomFactor = tdtest::GeometricFactor(q);
      g.channels = arofdoubleM{100.0, 1.0, 1.0, 1.0, 1.0};
      // NoValue shows that nothing has been calculated yet; tests look for its disappearance after
      // a forward run.
      g.channelsCalc = arofdoubleM(5, NoValue);
    }
  }
  // Call it after PrepareOpening, which loads the start model into the same grids and would
  // replace the block.
  void SetBlock() {
    // Chargeable block (m 20 %, tau 0.1 s) under x = 6 .. 8, 0.5 .. 2 m deep.
    ResForwardInversTD mesh(1);
    tdtest::BuildFlatMesh(mesh, 6.0, 8.0);
    const int columns = mesh.NodeX.Length() - 1, rows = mesh.NodeZ.Length() - 1;
    TDModelGrids& g = form.Grids;
    g.ModelRes = MakeMatrix<arofdoubleM>(columns, rows);
    g.ModelCharge = MakeMatrix<arofdoubleM>(columns, rows);
    g.ModelTau = MakeMatrix<arofdoubleM>(columns, rows);
    g.ModelExp = MakeMatrix<arofdoubleM>(columns, rows);
    for (int c = 0; c < columns; ++c)
      for (int r = 0; r < rows; ++r) {
        // A cell is placed by its left and upper node, with the far limits excluded: a cell
        // starting at x = 6 belongs to the block, one starting at x = 8 does not.
        const bool block = mesh.NodeX[c] >= 6.0 && mesh.NodeX[c] < 8.0 && mesh.NodeZ[r] >= 0.5 &&
                           mesh.NodeZ[r] < 2.0;
        g.ModelRes[c][r] = block ? 30.0 : 100.0;
        g.ModelCharge[c][r] = block ? 20.0 : 1.0;
        g.ModelTau[c][r] = block ? 0.1 : 0.01;
        g.ModelExp[c][r] = 0.5;
      }
  }
};

TEST(TDForm, OpeningListsTheWindowsAndRefusesMissingTimes) {
  Window w;
  SetChannels(w.host.st, {0.01, 0.1});
  std::string message;
  ASSERT_TRUE(w.form.PrepareOpening(&message)) << message;
  // The list holds three channels, but the DC channel is not offered for display.
  ASSERT_EQ(w.form.ComboBox1->count(), 2);
  EXPECT_EQ(w.form.ComboBox1->itemText(0).toStdString(), "W1");
  // The first entry is SelChannel 0, and 0 - 0 + 1 = 1 skips the DC channel at index 0.
  EXPECT_EQ(w.form.ShownChannel(), 1);
  EXPECT_EQ(w.form.TDInvers->Times.Length(), 2);
  // The start model came from the main window: its 100 ohm m.
  ASSERT_FALSE(w.form.Grids.ModelRes.IsEmpty());
  EXPECT_EQ(w.form.Grids.ModelRes[0][0], 100.0);

  // One zero among valid times is enough for the refusal.
  SetChannels(w.host.st, {0.01, 0.0, 0.1});
  EXPECT_FALSE(w.form.PrepareOpening(&message));
  EXPECT_EQ(message, "Times are not assigned!");
  EXPECT_EQ(w.form.TDInvers->Times.Length(), 2);  // the times of the last opening stay
}

// "for DP parameter" of the "TDEM data" menu: frequency-domain phases are formed from
// each frequency and its third harmonic, so a forward makes two passes per frequency.
TEST(TDForm, DPParameterOfTheTDEMMenuDoublesTheFrequencyPasses) {
  for (bool dp : {false, true}) {
    // Each setting gets a fresh window, so nothing of the first run reaches the second.
    Window w;
    MainState& st = w.host.st;
    st.raw.ChannelList = arofchannelM();
    // The kinds alternate and every frequency occurs twice, so four channels give the two Omegas
    // expected below.
    const int kinds[] = {4, 5, 4, 5};
    const double hertz[] = {0.5, 0.5, 2.0, 2.0};
    for (int k = 0; k < 4; ++k) {
      timelapsrec c;
      c.Kind = kinds[k];
      c.Time = hertz[k];
      c.Name = "F" + std::to_string(k);
      st.raw.ChannelList.Append(c);
    }
    // Set before the opening, so that the window has it when the object is set up.
    st.methods.tdem.DPParameter = dp;
    ASSERT_TRUE(w.form.PrepareOpening(nullptr));
    w.form.ForwardCalculation();
    ASSERT_GT(w.host.prepared, 0);
    const ResForwardInversTD& td = *w.form.TDInvers;
    EXPECT_EQ(td.WindowSettings().DPParameterMode, dp);
    ASSERT_EQ(td.Omegas.Length(), 2);
    // With n wavenumbers and two frequencies the total is 2n passes, and 4n with the parameter on.
    EXPECT_EQ(td.ProgressTotal, td.Wavenumbers.Length() * 2 * (dp ? 2 : 1)) << dp;
  }
}

TEST(TDForm, TimeFilterShowsLogarithmsAndChangesOnlyOnApply) {
  Window w;
  ASSERT_TRUE(w.form.PrepareOpening(nullptr));
  ResForwardInversTD& td = *w.form.TDInvers;
  td.FilterFreqLow = 0.001;
  td.FilterFreqHigh = 1000.0;
  int shown = 0;
  // The checks run inside this function, while the dialog is filled and before the window acts on
  // its result.
  w.form.ShowModal = [&](QDialog& d) {
    ++shown;
    auto& f = static_cast<Ttmfltr&>(d);
    // The edits hold decimal logarithms: 0.001 is shown as -3 and 1000 as 3.
    EXPECT_EQ(f.Edit1->text().toStdString(), "-3");
    EXPECT_EQ(f.Edit2->text().toStdString(), "3");
    f.Edit1->setText("-1");
    // The range search fills the edits but leaves the object alone.
    std::string why;
    EXPECT_TRUE(f.SearchRange(td, arofdoubleM{0.0, 0.01, 0.03, 0.1, 0.3}, &why)) << why;
    EXPECT_EQ(td.FilterFreqLow, 0.001);
    EXPECT_NE(f.Edit1->text().toStdString(), "-1");
    // Rejecting the dialog must leave the object's range as it was, although the edits have
    // changed twice.
    return static_cast<int>(QDialog::Rejected);
  };
  w.form.ShowTimeFilterSettings();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(td.FilterFreqLow, 0.001);
  EXPECT_EQ(td.FilterFreqHigh, 1000.0);
  std::string searched;
  w.form.ShowModal = [&](QDialog& d) {
    auto& f = static_cast<Ttmfltr&>(d);
    std::string why;
    f.SearchRange(td, arofdoubleM{0.0, 0.01, 0.03, 0.1, 0.3}, &why);
    searched = f.Edit1->text().toStdString();
    f.SpinEdit1->setValue(20);
    return static_cast<int>(QDialog::Accepted);
  };
  w.form.ShowTimeFilterSettings();
  // The edit holds an exponent, so a text of "-2" would mean a lower frequency of 0.01.
  EXPECT_NEAR(td.FilterFreqLow, std::pow(10.0, StrToValue(searched)), 1e-12);
  EXPECT_EQ(td.FilterFreqCount, 20);
}

// The number of a label "1.6 % of m"; NoValue for "*".
double Percent(const QLabel* label) {
  const std::string text = label->text().toStdString();
  // Text up to the first blank is read. "*" has no blank, so find gives npos and substr returns
  // the whole text.
  return StrToValue(text.substr(0, text.find(' ')));
}

// The window shows how far the filter of its edits misses Debye decays, for the window
// times, and follows the edits; the search's range keeps the default range's accuracy.
TEST(TDForm, TimeFilterShowsItsErrorOnDebyeDecays) {
  Window w;
  ASSERT_TRUE(w.form.PrepareOpening(nullptr));
  ResForwardInversTD& td = *w.form.TDInvers;
  td.FilterFreqLow = 0.001;
  td.FilterFreqHigh = 1000.0;
  td.FilterFreqCount = 15;
  // The same pulse time of zero goes into the expected error below, so label and expectation
  // describe one filter.
  td.PulseTime = 0.0;
  w.form.ShowModal = [&](QDialog& d) {
    auto& f = static_cast<Ttmfltr&>(d);
    const double shown = Percent(f.DebyeError);
    const double expected =
        100.0 *
        TimeFilterDebyeError(DesignTDTimeFilter(td.Times, 0.0, 0.001, 1000.0, 15), td.Times, 0.0);
    // The tolerance leaves room for the rounding of the label's number.
    EXPECT_NEAR(shown, expected, 0.05) << f.DebyeError->text().toStdString();
    EXPECT_NE(f.DebyeError->text().toStdString().find("% of m"), std::string::npos);
    // Fewer frequencies over the same decades: a worse filter, and the label says so.
    f.SpinEdit1->setValue(5);
    EXPECT_GT(Percent(f.DebyeError), shown);
    f.Edit1->setText("abc");
    EXPECT_EQ(f.DebyeError->text().toStdString(), "*");
    // The edits go back to the first settings before the search, so its result is compared from
    // the same start.
    f.Edit1->setText("-3");
    f.SpinEdit1->setValue(15);
    std::string why;
    EXPECT_TRUE(f.SearchRange(td, arofdoubleM{0.0, 0.01, 0.03, 0.1, 0.3}, &why)) << why;
    // The limit is the larger of 2 % and 1.05 times the first error: an expected 1 % allows 2 %,
    // an expected 3 % allows 3.15 %.
    EXPECT_LT(Percent(f.DebyeError), std::max(2.0, 1.05 * expected));
    f.adjustSize();
    EXPECT_TRUE(f.grab().save(QString(QV_BINARY_DIR) + "/td_time_filter_window.png"));
    return static_cast<int>(QDialog::Rejected);
  };
  w.form.ShowTimeFilterSettings();
}

TEST(TDForm, ColeColeEditorStoresTheEditedGridBeforeSwitchingAndOnClosing) {
  Window w;
  ASSERT_TRUE(w.form.PrepareOpening(nullptr));
  Tcceditor* editor = nullptr;
  w.form.ShowModal = [&](QDialog& d) {
    editor = static_cast<Tcceditor*>(&d);
    EXPECT_EQ(editor->CCParam, 0);
    TTModelSection2d& s = *editor->TModelSection2d1;
    // The edit goes to the editor's own section; the window's grid has it once the parameter is
    // switched.
    s.SetCellValue(3, 2, 555.0);
    editor->ComboBox1->setCurrentIndex(2);  // time constant
    EXPECT_EQ(w.form.Grids.ModelRes[3][2], 555.0);
    EXPECT_EQ(s.ValueLayers[0][3][2], w.form.Grids.ModelTau[3][2]);
    // No switch follows this edit, so closing the editor has to store it.
    s.SetCellValue(1, 1, 0.7);
    return static_cast<int>(QDialog::Accepted);
  };
  w.form.ModelingModeClick();
  // The pointer is set inside ShowModal, so this also proves that the editor was opened.
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(w.form.Grids.ModelTau[1][1], 0.7);
  EXPECT_TRUE(w.form.CheckBox4->isChecked());
  EXPECT_EQ(w.form.TDInvers->StartValues[KindResistivity], NoValue);
  EXPECT_EQ(ParameterUpperLimit, 100.0);
  // The limits are global and outlive this window, so they are set wide again for the tests that
  // follow.
  ParameterLowerLimit = 1e-6;
  ParameterUpperLimit = 1e9;
}

TEST(TDForm, ForwardRunOnAChargeableBlockDrawsFourSectionsAndSharedPanes) {
  MarkupTextDrawer markup;
  // The drawer is a global setting; the previous one is kept to be put back at the end.
  const platform::ChartTextDrawer* previous = platform::SetChartTextDrawer(&markup);
  Window w;
  ASSERT_TRUE(w.form.PrepareOpening(nullptr));
  w.SetBlock();
  // The host builds the time filter during the preparation, so settings made here take effect in
  // the next forward run.
  w.form.TDInvers->FilterFreqLow = 1e-2;
  w.form.TDInvers->FilterFreqHigh = 1e4;
  w.form.TDInvers->FilterFreqCount = 8;
  w.form.ForwardCalculation();
  ASSERT_GT(w.host.prepared, 0);
  // A reference into the shared state, so it shows what the forward run and Calc2Meas write later.
  const grpar& g = w.host.st.data.Sources[0].receivers[0];
  ASSERT_NE(g.channelsCalc[1], NoValue);
  EXPECT_GT(g.channelsCalc[1], 0.0);
  // The synthetic response becomes the observed data; channel 0 keeps its value.
  w.form.Calc2Meas();
  EXPECT_EQ(g.channels[0], 100.0);
  for (const source& s : w.host.st.data.Sources)
    for (int k = 1; k < 5; ++k)
      EXPECT_NEAR(s.receivers[0].channels[k], s.receivers[0].channelsCalc[k],
                  1e-9 * std::fabs(s.receivers[0].channelsCalc[k]));
  w.form.DrawTDModels();
  w.form.DrawTDData(true);
  w.form.DrawTDData(false);
  EXPECT_TRUE(w.form.ModelSections[0]->LogScale);
  EXPECT_TRUE(w.form.ModelSections[2]->LogScale);
  // The calculated pane takes its limits from the observed pane, so equal colours mean equal
  // values in both.
  EXPECT_EQ(w.form.PseudoSection2d6->UserMin, w.form.PseudoSection2d5->ScaleMin);
  EXPECT_EQ(w.form.PseudoSection2d6->UserMax, w.form.PseudoSection2d5->ScaleMax);
  EXPECT_GT(w.form.PseudoSection2d5->PointCount, 3);

  w.form.resize(1100, 800);
  w.form.show();
  const std::string dir = QV_BINARY_DIR;
  // Page 0 holds the model sections, page 2 the data panes and page 1 the settings; a page must be
  // current to appear in the picture.
  w.form.PageControl1->setCurrentIndex(0);
  const QImage models = w.form.grab().toImage();
  w.form.PageControl1->setCurrentIndex(2);
  const QImage data = w.form.grab().toImage();
  // The two pictures are stacked, so the heights add up.
  QImage both(models.width(), models.height() + data.height(), QImage::Format_RGB32);
  both.fill(Qt::white);
  {
    QPainter p(&both);
    p.drawImage(0, 0, models);
    p.drawImage(0, models.height(), data);
  }
  ASSERT_TRUE(both.save(QString::fromStdString(dir + "/td_window.png")));
  w.form.PageControl1->setCurrentIndex(1);
  ASSERT_TRUE(w.form.grab().save(QString::fromStdString(dir + "/td_window_parameters.png")));
  // The decay display's receiver: its point and its four electrodes on both panes.
  w.form.DrawTDPoint(0, 0);
  for (TPseudoSection2d* pane : {w.form.PseudoSection2d5, w.form.PseudoSection2d6}) {
    EXPECT_EQ(pane->MarkerSeries->Count(), 1);
    EXPECT_EQ(pane->StationSeries->Count(), 4);
  }
  w.form.hide();
  // The markup drawer is a local object, so the global pointer must leave it before the test ends.
  platform::SetChartTextDrawer(previous);
}

// "Smooth contours": every model section's node grid, one node per mesh node, is
// smoothed by the mean of each node and its four neighbours (of the logarithms for
// resistivity and time constant).
TEST(TDForm, SmoothContoursSmoothTheNodeGridsOfTheModelSections) {
  MarkupTextDrawer markup;
  const platform::ChartTextDrawer* previous = platform::SetChartTextDrawer(&markup);
  Window w;
  ASSERT_TRUE(w.form.PrepareOpening(nullptr));
  w.SetBlock();
  // The unsmoothed grids are drawn first and copied, because the second drawing replaces
  // GridValues.
  w.host.st.display.Smoothcontours1 = false;
  w.form.DrawTDModels();
  const ararofdoubleM rough[2] = {CopyDoubleMatrix(w.form.ModelSections[0]->GridValues),
                                  CopyDoubleMatrix(w.form.ModelSections[1]->GridValues)};
  w.host.st.display.Smoothcontours1 = true;
  // With degree 1 the mean is applied once, which is what the loop below computes.
  w.host.st.view.SmoothnessDegree = 1;
  w.form.DrawTDModels();
  const int columns = w.host.section.XNodes.Length(), rows = w.host.section.ZNodes.Length();
  for (int p = 0; p < 2; ++p) {
    const ararofdoubleM& n = rough[p];
    const ararofdoubleM& smooth = w.form.ModelSections[p]->GridValues;
    ASSERT_EQ(smooth.Length(), columns) << p;
    ASSERT_EQ(smooth[0].Length(), rows) << p;
    // The border nodes are left out because they lack one or more of the four neighbours.
    for (int i = 1; i + 1 < columns; ++i)
      for (int j = 1; j + 1 < rows; ++j) {
        const double five[] = {n[i][j - 1], n[i][j], n[i][j + 1], n[i - 1][j], n[i + 1][j]};
        double mean = 0.0;
        // Resistivity is averaged by its logarithm: four nodes of 100 and one of 30 give about
        // 78.6. Chargeability uses the plain mean, where four nodes of 1 and one of 20 give 4.8.
        for (double v : five) mean += (p == 0 ? std::log(v) : v) / 5;
        ASSERT_NEAR(smooth[i][j], p == 0 ? std::exp(mean) : mean, 1e-9 * std::fabs(mean))
            << p << " " << i << " " << j;
      }
  }
  w.form.resize(1100, 800);
  w.form.show();
  w.form.PageControl1->setCurrentIndex(0);
  ASSERT_TRUE(w.form.grab().save(
      QString::fromStdString(std::string(QV_BINARY_DIR) + "/td_window_smooth_contours.png")));
  w.form.hide();
  platform::SetChartTextDrawer(previous);
}

// A double click of "Forward problem" runs the forward as its click does: once per press.
TEST(TDForm, DoubleClickOfForwardProblemRunsTheForward) {
  Window w;
  ASSERT_TRUE(w.form.PrepareOpening(nullptr));
  w.SetBlock();
  w.form.show();
  const int before = w.host.prepared;
  QToolButton& button = *w.form.abcToolbarButton1;
  const QPointF at(button.width() / 2.0, button.height() / 2.0);
  const QPointF global = button.mapToGlobal(at);
  // Qt sends a double click in place of the second press, so this is the event sequence of two
  // quick clicks.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    const bool press = type != QEvent::MouseButtonRelease;
    // A release event names the left button as its cause but has no button held down any more.
    QMouseEvent event(type, at, global, Qt::LeftButton, press ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&button, &event);
  }
  // Each of the two clicks prepares one calculation.
  EXPECT_EQ(w.host.prepared - before, 2);
  EXPECT_NE(w.host.st.data.Sources[0].receivers[0].channelsCalc[1], NoValue);
  w.form.hide();
}

TEST(TDForm, StartInvertsInTheProgramAndTheBlockGainsChargeability) {
  Window w;
  // Signed resistances: the dipole-dipole arrays of the line measure negative potentials.
  w.host.st.raw.SignedResistance = true;
  ASSERT_TRUE(w.form.PrepareOpening(nullptr));
  w.SetBlock();
  ResForwardInversTD& td = *w.form.TDInvers;
  td.FilterFreqLow = 1e-2;
  td.FilterFreqHigh = 1e4;
  td.FilterFreqCount = 6;
  // The forward run on the block and Calc2Meas make synthetic measurements, which the inversion
  // then has to explain.
  w.form.ForwardCalculation();
  w.form.Calc2Meas();
  // Back to a chargeability of 5 % everywhere; one iteration for chargeability alone.
  ResForwardInversTD mesh(1);
  tdtest::BuildFlatMesh(mesh, 6.0, 8.0);
  const int column = tdtest::ColumnAt(mesh, 6.5), row = tdtest::RowBelow(mesh, 1.0);
  // Confirms that the cell looked up lies inside the block, since the last check depends on it.
  ASSERT_EQ(w.form.Grids.ModelCharge[column][row], 20.0);
  // Just the chargeability loses its block; resistivity, time constant and exponent keep theirs.
  for (arofdoubleM& c : w.form.Grids.ModelCharge)
    for (double& v : c) v = 5.0;
  w.form.FillTDParamGrid();
  // Row 1 of the settings grid holds the check boxes, one column per parameter, and row 0 the
  // start values. Only chargeability, column 1, is left to be inverted.
  for (int k = 0; k < 4; ++k)
    w.form.AdvStringGrid1->item(1, k)->setCheckState(k == 1 ? Qt::Checked : Qt::Unchecked);
  w.form.AdvStringGrid1->item(0, 1)->setText("5");
  td.MaxIterations = 1;
  TDEngineSettings e = td.EngineSettings();
  e.OptimiseSmoothing = false;
  td.ApplyEngineSettings(e);
  // While the run goes the button shows its stop picture, after it the start picture.
  const QImage startPicture = w.form.abcToolbarButton2->icon().pixmap(16).toImage();
  std::vector<int> picturesDuringRun;
  // The window's own step function is captured before it is replaced and is still called, so the
  // window keeps following the run.
  td.OnAfterCalcStep = [&w, &picturesDuringRun,
                        step = td.OnAfterCalcStep](ResForwardInversTD& calc) {
    picturesDuringRun.push_back(w.form.StartStopImage);
    step(calc);
  };
  // The inversion runs within this click, so it has finished when the next line is reached.
  w.form.abcToolbarButton2->click();
  EXPECT_FALSE(td.Inverting);
  ASSERT_FALSE(picturesDuringRun.empty());
  for (int picture : picturesDuringRun) EXPECT_EQ(picture, 1);
  EXPECT_EQ(w.form.StartStopImage, 0);
  EXPECT_FALSE(startPicture.isNull());
  EXPECT_EQ(w.form.abcToolbarButton2->icon().pixmap(16).toImage(), startPicture);
  // Shows that the two pictures differ; otherwise their equality above would prove nothing.
  w.form.SetStartStopImage(1);
  EXPECT_NE(w.form.abcToolbarButton2->icon().pixmap(16).toImage(), startPicture);
  w.form.SetStartStopImage(0);
  EXPECT_EQ(w.form.abcToolbarButton2->text().toStdString(), "Start");
  EXPECT_TRUE(w.form.abcToolbarButton1->isEnabled());
  // The cell started at 5 and its true value is 20, so one iteration has to move it clearly
  // upwards.
  EXPECT_GT(w.form.Grids.ModelCharge[column][row], 6.0);
}

TEST(TDForm, RightClicksStepThroughReceiversAtOnePosition) {
  Window w;
  // Two receivers at the position of the first.
  Asource& s = w.host.st.data.Sources;
  // Position and spacing level together place a point on the pane, so both are copied.
  s[1].receivers[0].pseudoX = s[0].receivers[0].pseudoX;
  s[1].receivers[0].spacingLevel = s[0].receivers[0].spacingLevel;
  ASSERT_TRUE(w.form.PrepareOpening(nullptr));
  w.form.PaneClick(true, 0);
  EXPECT_EQ(w.host.decayRecord, 0);
  w.form.PaneClick(true, 0);
  EXPECT_EQ(w.host.decayRecord, 1);
  // After the second receiver the clicks start again at the first: 0, 1, 0.
  w.form.PaneClick(true, 0);
  EXPECT_EQ(w.host.decayRecord, 0);
}

// A file that cannot be opened gives an empty text, which fails the header checks of the caller.
std::string ReadAll(const std::string& name) {
  std::ifstream in(name);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(TDForm, ExportsWriteCompleteFilesWithTheirExtensions) {
  Window w;
  ASSERT_TRUE(w.form.PrepareOpening(nullptr));
  const std::string dir = std::string(QV_BINARY_DIR) + "/td_form_exports";
  // Files of an earlier run would spoil the count at the end.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Without a cut and on a flat section no outline file is written, which is checked below.
  w.host.st.cut.Mode = CutMode::NoCutting;
  // An existing file is replaced whole.
  { std::ofstream(dir + "/model.dat") << "old contents that are longer than nothing\n"; }
  // The extension follows the filter, so the name "model.xyz" ends up as "model.dat".
  ASSERT_TRUE(w.form.ExportByFilter(1, dir + "/model.xyz"));
  const std::string xyz = ReadAll(dir + "/model.dat");
  // rfind with position 0 looks at the beginning alone, so 0 means that the text starts with this
  // header.
  EXPECT_EQ(xyz.rfind("#X\tZ\tRho\tEtha\tTau\tC\n", 0), 0u);
  EXPECT_EQ(xyz.find("old"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir + "/model.bln"));
  ASSERT_TRUE(w.form.ExportByFilter(2, dir + "/calc"));
  EXPECT_EQ(ReadAll(dir + "/calc.txt").rfind("C1 C2 P1 P2 res channels 1-n\n", 0), 0u);
  w.form.AskLineName = [](const std::string& d) {
    EXPECT_EQ(d, "geo");
    // The tab in the name would add a column to the tab-separated lines; the export is expected to
    // write a blank instead.
    return std::string("L\t7");
  };
  ASSERT_TRUE(w.form.ExportByFilter(3, dir + "/geo.txt"));
  const std::string geo = ReadAll(dir + "/geo.dat");
  EXPECT_NE(geo.find("\nL 7\t0\t0\t"), std::string::npos);
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    (void)e;
    ++files;
  }
  // The three are model.dat, calc.txt and geo.dat.
  EXPECT_EQ(files, 3);  // no temporary file left behind
}

}  // namespace
}  // namespace qv
