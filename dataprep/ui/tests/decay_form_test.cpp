/*
 * Checks how the decay window turns the channel values of one reading into curves, titles and axis
 * settings, and how its editing commands change the stored values. The fixture builds a small
 * survey in the fake host's state; tests alter that state and then call Drawdecay, which reads it.
 * Results are taken from the chart series, from the survey itself and from the calls the fake host
 * has logged. Input boxes are answered from a scripted queue, so the answers have to be queued
 * before the command that asks for them.
 */
#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <QTest>

#include "dataprep/ui/decay_form.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/chart_text.h"
#include "platform/messages.h"
#include "sections/ui/markup_text_drawer.h"
#include "state/main_state.h"

namespace qv {
namespace {

// Owns the survey state and logs two kinds of call, the change of the current record and the point
// marked in the time-domain window. The remaining callbacks do nothing, so a test sees the form's
// own effect on the data.
class FakeDecayHost : public DecayHost {
 public:
  MainState st;
  std::vector<std::pair<int, int>> current;
  bool timeDomain = false;
  std::vector<std::pair<int, int>> marked;
  MainState& State() override { return st; }
  void SetCurrentRecord(int s, int r) override { current.emplace_back(s, r); }
  bool TimeDomainVisible() const override { return timeDomain; }
  void DrawTDPoint(int s, int r) override { marked.emplace_back(s, r); }
  int ActiveChannelPosition() const override { return -1; }
  void ReloadActiveChannel() override {}
  void DrawObservedData() override {}
  void ProcessMessages() override {}
  void SmoothDecayCurve(const std::vector<double>&, std::vector<double>&, int, bool, double,
                        double) override {}
};

// A time-domain survey: the integral chargeability, then four windows; one source with
// three receivers, the last two repeating the electrodes of the second.
class DecayFormTest : public ::testing::Test {
 protected:
  DecayFormTest() {
    MainState& st = host.st;
    st.flags.HasData = true;
    // Channel 0 is the integral value with time 0; the windows at 0.1 to 0.8 are channels 1 to 4,
    // so a plotted point's index is one less than its channel.
    const double times[] = {0, 0.1, 0.2, 0.4, 0.8};
    for (int j = 0; j < 5; ++j) {
      timelapsrec c;
      c.Kind = j == 0 ? channelkind::IntegralChargeability : channelkind::IPWindow;
      c.Time = times[j];
      st.raw.ChannelList.Append(c);
    }
    for (double x : {0.0, 10.0, 20.0, 30.0}) {
      elecrec e;
      e.xRead = e.x = x;
      st.data.Electrodes.Append(e);
    }
    source s;
    s.aIndex = 0;
    s.bIndex = 1;
    // Indices point into the electrodes at 0, 10, 20 and 30. Receiver 0 has M at 20 and N at 30;
    // receivers 1 and 2 both have M at 30 and no N, given as -1.
    s.mIndex = arofintM{2, 3, 3};
    s.nIndex = arofintM{3, -1, -1};
    s.resObs = arofdoubleM(3, 1.0);
    s.appObs = arofdoubleM(3, 10.0);
    s.resObsAlt = arofdoubleM(3, NoValue);
    s.appObsAlt = arofdoubleM(3, NoValue);
    s.receivers = DynArray<grpar>(3, grpar{});
    for (int r = 0; r < 3; ++r) {
      grpar& g = s.receivers[r];
      // The values depend on the receiver so that a mix-up shows: channel 2 holds 14 for receiver
      // 0, 15 for receiver 1 and 16 for receiver 2.
      g.channels = arofdoubleM{12, 20.0 + r, 14.0 + r, 9.0, 5.0};
      g.channelsRead = arofdoubleM{12, 20.0 + r, 14.0 + r, 9.0, 5.0};
      g.channelsCalc = arofdoubleM{12, 19, 14, 9.5, 5.2};
    }
    st.data.Sources.Append(s);
    form.SetHost(&host);
    form.resize(600, 420);
    form.show();
  }
  double Channel(int r, int c) { return host.st.data.Sources[0].receivers[r].channels[c]; }

  // Declared before the form, so it is destroyed after it; the form is given a pointer to this
  // host.
  FakeDecayHost host;
  Tdecfrm form;
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
};

TEST_F(DecayFormTest, DrawsTheWindowsWithTagsRepeatsAndTitles) {
  form.Drawdecay(0, 1, true, true);
  ASSERT_EQ(form.Series1->Count(), 4);  // the integral chargeability is left out
  EXPECT_EQ(form.Series1->X(0), 0.1);
  EXPECT_EQ(form.Series2->Count(), 4);
  const DecaySnapshot points = form.Points(*form.Series1);
  // Points leads from a drawn point back to its reading: point 2 is the third window, which is
  // channel 3 because channel 0 is not drawn.
  EXPECT_EQ(points[2].receiver, 1);
  EXPECT_EQ(points[2].channel, 3);
  EXPECT_EQ(form.Chart1->Title.text, "A= 0 B= 10 M= 30 ");
  EXPECT_EQ(form.Repeats[0]->Count(), 4);  // receiver 2 repeats M and N of receiver 1
  EXPECT_EQ(form.Repeats[1]->Count(), 0);
  EXPECT_EQ(form.Series1->Title, "<font name=symbol>h<font name=arial size=-3>a %o");
  EXPECT_TRUE(form.Chart1->LeftAxis().Logarithmic);
  // The third argument was true, and this one draw has put one snapshot into the undo buffer.
  EXPECT_EQ(form.buff.red.size(), 1u);
}

TEST_F(DecayFormTest, TitleNamesAllFourElectrodes) {
  form.Drawdecay(0, 0, false, false);
  EXPECT_EQ(form.Chart1->Title.text, "A= 0 B= 10 M= 20 N= 30");
  EXPECT_EQ(form.Series2->Count(), 0);  // no calculated curve unless asked
  // A successful draw also asks the host to mark the reading, here once for source 0 and receiver
  // 0.
  EXPECT_EQ(host.marked, (std::vector<std::pair<int, int>>{{0, 0}}));
}

TEST_F(DecayFormTest, TheTimeDomainWindowWantsTheCalculatedCurves) {
  host.timeDomain = true;
  form.hide();  // its visibility is enough
  form.Drawdecay(0, 0, false, false);
  EXPECT_EQ(form.Series1->Count(), 4);
  // The last argument was false, so the calculated curve comes from the host's time-domain flag
  // alone.
  EXPECT_EQ(form.Series2->Count(), 4);
}

TEST_F(DecayFormTest, ChargeabilityInMilliVoltPerVoltScalesTheLeftLabels) {
  host.st.display.IPUnitFactor = 10.0;
  form.Drawdecay(0, 0, false, false);
  EXPECT_EQ(form.Chart1->LeftAxis().Title.text,
            "<font name=symbol>h<font name=arial size=-3>a mV/V");
  EXPECT_EQ(form.Chart1->LeftAxis().LabelFactor, 10.0);
  // The unit change touches the labels and not the data: the point stays at 20, and the label
  // factor 10 makes it read 200 mV/V.
  EXPECT_EQ(form.Series1->Y(0), 20.0);  // the stored per-cent value
}

TEST_F(DecayFormTest, SixReadingsOfOneQuadripoleDrawFiveRepeats) {
  source& s = host.st.data.Sources[0];
  // Five copies of M 2 and N 3 join receiver 0, which makes six readings. One is the main curve
  // and the other five fill Repeats 0 to 4.
  for (int k = 0; k < 5; ++k) {
    s.mIndex.Append(2);
    s.nIndex.Append(3);
    s.receivers.Append(s.receivers[0]);
  }
  form.Drawdecay(0, 0, false, false);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(form.Repeats[static_cast<size_t>(k)]->Count(), 4) << k;
  for (int k = 5; k < 10; ++k) EXPECT_EQ(form.Repeats[static_cast<size_t>(k)]->Count(), 0) << k;
  EXPECT_TRUE(form.Repeats[4]->ShowInLegend);
  EXPECT_FALSE(form.Repeats[5]->ShowInLegend);
}

// With the same time on all channels the points would fall on one x, so the channel numbers 1 to 5
// are used instead and the axis is linear.
TEST_F(DecayFormTest, EqualChannelValuesArePlottedByChannelNumber) {
  for (timelapsrec& c : host.st.raw.ChannelList) {
    c.Kind = channelkind::ApparentResistivitySet;
    c.Time = 0;
  }
  form.Drawdecay(0, 0, false, false);
  ASSERT_EQ(form.Series1->Count(), 5);  // a resistivity first channel is plotted
  for (int i = 0; i < 5; ++i) EXPECT_EQ(form.Series1->X(i), i + 1.0);
  EXPECT_EQ(form.Chart1->BottomAxis().Title.text, "<font name=arial>ch<font name=arial size=-1>#");
  EXPECT_FALSE(form.Chart1->BottomAxis().Logarithmic);
  EXPECT_EQ(form.Chart1->LeftAxis().Title.text, "<font name=arial>R<font name=arial size=-1>V/A %");
}

TEST_F(DecayFormTest, AmplitudesGoLeftAndPhasesRight) {
  arofchannelM& channels = host.st.raw.ChannelList;
  // Amplitudes get 0.5, 1 and 2 and phases 0.5 and 2. The two groups differ in length, so a
  // channel put on the wrong axis changes the counts below.
  const double frequencies[] = {0.5, 1, 2, 0.5, 2};
  for (int j = 0; j < channels.Length(); ++j) {
    channels[j].Kind = j < 3 ? channelkind::FrequencyAmplitude : channelkind::FrequencyPhase;
    channels[j].Time = frequencies[j];
  }
  form.Drawdecay(0, 0, false, true);
  EXPECT_EQ(form.Series1->Count(), 3);
  EXPECT_EQ(form.Series2->Count(), 3);
  EXPECT_EQ(form.Series3->Count(), 2);
  EXPECT_EQ(form.Series4->Count(), 2);
  // The second phase point is channel 4 with frequency 2; its place in the phase curve is counted
  // apart from the amplitudes.
  EXPECT_EQ(form.Series3->X(1), 2.0);
  const QString amplitude = "<font name=arial>M<font name=arial size=-1>V/A";
  const QString phase = "<font name=symbol>f<font name=arial size=-1>deg";
  EXPECT_EQ(form.Series1->Title, amplitude + "o");
  EXPECT_EQ(form.Series2->Title, amplitude + "c");
  EXPECT_EQ(form.Series3->Title, phase + "o");
  EXPECT_EQ(form.Series4->Title, phase + "c");
  EXPECT_EQ(form.Chart1->BottomAxis().Title.text, "<font name=arial>f<font name=arial size=-1>hz");
  EXPECT_TRUE(form.Chart1->BottomAxis().Logarithmic);
  EXPECT_FALSE(form.Chart1->RightAxis().Logarithmic);
}

// The axis titles stand inside the axes (left at the top left, right at the top right,
// bottom at the bottom right of the plot) and take no room beside them.
TEST_F(DecayFormTest, TheAxisTitlesStandInsideTheAxes) {
  arofchannelM& channels = host.st.raw.ChannelList;
  const double frequencies[] = {0.5, 1, 2, 0.5, 2};
  for (int j = 0; j < channels.Length(); ++j) {
    channels[j].Kind = j < 3 ? channelkind::FrequencyAmplitude : channelkind::FrequencyPhase;
    channels[j].Time = frequencies[j];
  }
  static const MarkupTextDrawer markup;
  // The drawer is shared by all charts, so the former one is put back at the end. The checks in
  // between are EXPECTs, which let the test run on to that point after a failure.
  const platform::ChartTextDrawer* previous = platform::SetChartTextDrawer(&markup);
  form.Drawdecay(0, 0, false, true);
  platform::Chart& chart = *form.Chart1;
  EXPECT_EQ(chart.LeftAxis().Title.inAxisPosition, 1);
  EXPECT_EQ(chart.RightAxis().Title.inAxisPosition, 2);
  EXPECT_EQ(chart.BottomAxis().Title.inAxisPosition, 3);
  const QSize size(900, 450);
  chart.resize(size);  // the plot of the widget's layout is the plot of the pictures
  const QImage with = platform::RenderChartImage(chart, size);
  EXPECT_TRUE(with.save(QString(QV_BINARY_DIR) + "/multi_channel_axis_titles.png", "PNG"));
  const QRect inside = chart.PlotRect();
  // The same chart without titles: the plot keeps its place, and the titles' pixels lie
  // in the plot's corners.
  const QString titles[3] = {chart.LeftAxis().Title.text, chart.RightAxis().Title.text,
                             chart.BottomAxis().Title.text};
  for (platform::AxisPosition p : {platform::AxisPosition::Left, platform::AxisPosition::Right,
                                   platform::AxisPosition::Bottom})
    chart.Axis(p).Title.text.clear();
  const QImage without = platform::RenderChartImage(chart, size);
  // Equal plot rectangles show that the titles reserve no space, and they also make the two
  // pictures comparable pixel by pixel.
  EXPECT_EQ(chart.PlotRect(), inside);
  // Counts the pixels of an area that differ between the two pictures. QRect's bottom and right
  // are the last row and column inside, hence the inclusive bounds.
  auto changed = [&](const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        n += with.pixel(x, y) != without.pixel(x, y);
    return n;
  };
  // The corner areas are a third of the plot wide and a quarter high, so a title in the wrong
  // corner is not counted as the right one.
  const int w = inside.width() / 3, h = inside.height() / 4;
  EXPECT_GT(changed(QRect(inside.left(), inside.top(), w, h)), 0);
  EXPECT_GT(changed(QRect(inside.right() - w, inside.top(), w, h)), 0);
  EXPECT_GT(changed(QRect(inside.right() - w, inside.bottom() - h, w, h)), 0);
  // The reverse check: removing the titles must not change a single pixel beyond the plot.
  int outside = 0;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      outside += !inside.contains(x, y) && with.pixel(x, y) != without.pixel(x, y);
  EXPECT_EQ(outside, 0);
  chart.LeftAxis().Title.text = titles[0];
  chart.RightAxis().Title.text = titles[1];
  chart.BottomAxis().Title.text = titles[2];
  platform::SetChartTextDrawer(previous);
}

TEST_F(DecayFormTest, AReadingThatCannotBeDrawnLeavesTheChartAsItWas) {
  form.Drawdecay(0, 0, false, false);
  const QString title = form.Chart1->Title.text;
  struct Case {
    const char* what;
    int source, receiver;
  };
  // Receiver 1 keeps three values against five channels. Receiver 2 stays complete, so its failure
  // further down can come from the channel count alone.
  host.st.data.Sources[0].receivers[1].channels.SetLength(3);  // fewer than the channels
  for (const Case& c : {Case{"negative record", -1, 0}, Case{"record beyond the sources", 1, 0},
                        Case{"receiver beyond the record", 0, 3}, Case{"negative receiver", 0, -1},
                        Case{"short channel values", 0, 1}}) {
    form.Drawdecay(c.source, c.receiver, true, true);
    EXPECT_EQ(form.Series1->Count(), 4) << c.what;
    // The current reading must not move either; otherwise later commands would act on a reading
    // that is not the one shown.
    EXPECT_EQ(form.CurrentReceiver, 0) << c.what;
    EXPECT_EQ(form.Chart1->Title.text, title) << c.what;
  }
  // A single channel draws nothing either.
  host.st.raw.ChannelList.SetLength(1);
  form.Drawdecay(0, 2, true, true);
  EXPECT_EQ(form.CurrentReceiver, 0);
  EXPECT_EQ(form.Series1->Count(), 4);
  // The refused draws asked for a snapshot with their third argument, yet none was stored.
  EXPECT_EQ(form.buff.red.size(), 0u);
}

TEST_F(DecayFormTest, SteppingStopsAtTheEnds) {
  form.Drawdecay(0, 0, true, false);
  form.PreviousRecord();
  EXPECT_EQ(form.CurrentReceiver, 0);
  form.NextRecord();
  form.NextRecord();
  form.NextRecord();  // past the last receiver of the last source
  EXPECT_EQ(form.CurrentSource, 0);
  EXPECT_EQ(form.CurrentReceiver, 2);
  // Just the two steps that moved are reported. The step back from the first reading and the third
  // step forward are not, nor is the first Drawdecay.
  EXPECT_EQ(host.current, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}}));
}

TEST_F(DecayFormTest, DeleteThenTwoUndosRestoreTheValue) {
  form.Drawdecay(0, 0, true, false);
  form.DeletePoint(form.Series1, 1);
  EXPECT_EQ(Channel(0, 2), NoValue);
  EXPECT_EQ(form.Series1->Count(), 3);
  // The newest snapshot already holds the state after the deletion, so the first undo changes
  // nothing visible. The second one reaches the snapshot taken by Drawdecay and brings back 14.
  form.loadfrombuff();
  EXPECT_EQ(Channel(0, 2), NoValue);
  form.loadfrombuff();
  EXPECT_EQ(Channel(0, 2), 14.0);
  EXPECT_EQ(form.Series1->Count(), 4);
}

TEST_F(DecayFormTest, FilterBoundsFromTheInputBoxes) {
  form.Drawdecay(0, 0, true, false);
  // The answers are used in the order queued, first the minimum and then the maximum. Text that is
  // not a number leaves that bound open as NoValue.
  messages.InputNext("6");
  messages.InputNext("abc");  // no maximum
  form.EditFilter(true);
  EXPECT_EQ(form.RedMin, 6.0);
  EXPECT_EQ(form.RedMax, NoValue);
  form.ApplyFilterCurrent(false);
  // With a minimum of 6 the last window, 5, is blanked and the 9 before it stays.
  EXPECT_EQ(Channel(0, 4), NoValue);
  EXPECT_EQ(Channel(0, 3), 9.0);
  form.ApplyFilterAll(false, true);
  // Receiver 2 was not on display, so its blanked value shows that the filter reached beyond the
  // current reading, which itself stays current.
  EXPECT_EQ(Channel(2, 4), NoValue);
  EXPECT_EQ(form.CurrentReceiver, 0);
}

// With three IP windows neither "Smooth current" (five points or more) nor the smoothing
// brush (four or more) can smooth the decay: the values stay and the user is told why.
TEST_F(DecayFormTest, SmoothingACurveOfTooFewPointsSaysWhyItStays) {
  // Four values are the integral and three windows. The channel list is cut to the same length,
  // because a reading whose value count falls short of the list is not drawn.
  for (grpar& g : host.st.data.Sources[0].receivers) g.channels.SetLength(4);
  host.st.raw.ChannelList.SetLength(4);
  form.Drawdecay(0, 0, true, false);
  ASSERT_EQ(form.Series1->Count(), 3);
  const std::vector<double> before = host.st.data.Sources[0].receivers[0].channels.ToVector();
  form.SmoothCurrent();
  EXPECT_EQ(host.st.data.Sources[0].receivers[0].channels.ToVector(), before);
  EXPECT_TRUE(form.StatusPanel->text().contains("\"Smooth current\" leaves a curve of 3 points"))
      << form.StatusPanel->text().toStdString();
  EXPECT_TRUE(form.StatusPanel->text().contains("5 or more"));

  // The brush over the whole curve, as the user drags it.
  form.SpeedButton4->setChecked(true);
  // The pixel conversions below depend on the axes, so the layout is brought up to date first.
  form.Chart1->UpdateLayout();
  const QPointF middle(form.Series1->XToPixel(0.2), form.Series1->YToPixel(14.0));
  // Larger than the 600 by 420 form, so the brush takes in the whole curve wherever it is clicked.
  form.ChartTool2->Radius = 1000;
  QTest::mouseClick(form.Chart1, Qt::LeftButton, {}, middle.toPoint());
  EXPECT_EQ(host.st.data.Sources[0].receivers[0].channels.ToVector(), before);
  EXPECT_TRUE(form.SmoothingNote.contains("The smoothing brush leaves a curve of 3 points"))
      << form.SmoothingNote.toStdString();
  // The note stays beside the cursor position while the mouse moves.
  QTest::mouseMove(form.Chart1, middle.toPoint() + QPoint(5, 5));
  EXPECT_TRUE(form.StatusPanel->text().contains("smoothing brush"));
  // Another reading: no note.
  form.NextRecord();
  EXPECT_TRUE(form.SmoothingNote.isEmpty());

  // Five windows are smoothed without a note.
  for (grpar& g : host.st.data.Sources[0].receivers) {
    // Starts again from the five values as read, in an array of its own, and adds a sixth: the
    // integral and five windows, just enough for smoothing.
    g.channels = g.channelsRead.Clone();
    g.channels.Append(3.0);
  }
  host.st.raw.ChannelList.SetLength(6);
  for (int j = 4; j < 6; ++j) {
    host.st.raw.ChannelList[j].Kind = channelkind::IPWindow;
    // Gives the added windows the times 1.6 and 2.0, which continue the rising series 0.1, 0.2,
    // 0.4.
    host.st.raw.ChannelList[j].Time = 0.4 * j;
  }
  form.Drawdecay(0, 0, true, false);
  ASSERT_EQ(form.Series1->Count(), 5);
  form.SpeedButton4->setChecked(false);
  form.SmoothCurrent();
  EXPECT_TRUE(form.SmoothingNote.isEmpty());
}

TEST_F(DecayFormTest, PictureOfADecayWithItsCalculatedCurveAndARepeat) {
  const platform::ChartTextDrawer* previous = nullptr;
  static const MarkupTextDrawer markup;
  previous = platform::SetChartTextDrawer(&markup);
  form.Drawdecay(0, 1, true, true);
  // The picture is for looking at; the test itself checks just that it could be saved.
  const QImage image = platform::RenderChartImage(*form.Chart1, {600, 400});
  EXPECT_TRUE(image.save(QString(QV_BINARY_DIR) + "/multi_channel_plot.png", "PNG"));
  platform::SetChartTextDrawer(previous);
}

}  // namespace
}  // namespace qv
