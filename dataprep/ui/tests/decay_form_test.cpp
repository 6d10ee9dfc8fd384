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

class FakeDecayHost : public DecayHost {
 public:
  MainState st;
  std::vector<std::pair<int, int>> current;
  MainState& State() override { return st; }
  void SetCurrentRecord(int s, int r) override { current.emplace_back(s, r); }
};

// A time-domain survey: the integral chargeability, then four windows; one source with
// three receivers, the last two repeating the electrodes of the second.
class DecayFormTest : public ::testing::Test {
 protected:
  DecayFormTest() {
    MainState& st = host.st;
    st.flags.HasData = true;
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
    s.mIndex = arofintM{2, 3, 3};
    s.nIndex = arofintM{3, -1, -1};
    s.resObs = arofdoubleM(3, 1.0);
    s.appObs = arofdoubleM(3, 10.0);
    s.resObsAlt = arofdoubleM(3, NoValue);
    s.appObsAlt = arofdoubleM(3, NoValue);
    s.receivers = DynArray<grpar>(3, grpar{});
    for (int r = 0; r < 3; ++r) {
      grpar& g = s.receivers[r];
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
  EXPECT_EQ(points[2].receiver, 1);
  EXPECT_EQ(points[2].channel, 3);
  EXPECT_EQ(form.Chart1->Title.text, "A= 0 B= 10 M= 30 ");
  EXPECT_EQ(form.Repeats[0]->Count(), 4);  // receiver 2 repeats M and N of receiver 1
  EXPECT_EQ(form.Repeats[1]->Count(), 0);
  EXPECT_EQ(form.Series1->Title, "<font name=symbol>h<font name=arial size=-3>a %o");
  EXPECT_TRUE(form.Chart1->LeftAxis().Logarithmic);
  EXPECT_EQ(form.buff.red.size(), 1u);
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
  EXPECT_EQ(host.current, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}}));
}

TEST_F(DecayFormTest, DeleteThenTwoUndosRestoreTheValue) {
  form.Drawdecay(0, 0, true, false);
  form.DeletePoint(form.Series1, 1);
  EXPECT_EQ(Channel(0, 2), NoValue);
  EXPECT_EQ(form.Series1->Count(), 3);
  form.loadfrombuff();
  EXPECT_EQ(Channel(0, 2), NoValue);
  form.loadfrombuff();
  EXPECT_EQ(Channel(0, 2), 14.0);
  EXPECT_EQ(form.Series1->Count(), 4);
}

TEST_F(DecayFormTest, FilterBoundsFromTheInputBoxes) {
  form.Drawdecay(0, 0, true, false);
  messages.InputNext("6");
  messages.InputNext("abc");  // no maximum
  form.EditFilter(true);
  EXPECT_EQ(form.RedMin, 6.0);
  EXPECT_EQ(form.RedMax, NoValue);
  form.ApplyFilterCurrent(false);
  EXPECT_EQ(Channel(0, 4), NoValue);
  EXPECT_EQ(Channel(0, 3), 9.0);
  form.ApplyFilterAll(false, true);
  EXPECT_EQ(Channel(2, 4), NoValue);
  EXPECT_EQ(form.CurrentReceiver, 0);
}

TEST_F(DecayFormTest, PictureOfADecayWithItsCalculatedCurveAndARepeat) {
  const platform::ChartTextDrawer* previous = nullptr;
  static const MarkupTextDrawer markup;
  previous = platform::SetChartTextDrawer(&markup);
  form.Drawdecay(0, 1, true, true);
  const QImage image = platform::RenderChartImage(*form.Chart1, {600, 400});
  EXPECT_TRUE(image.save(QString(QV_BINARY_DIR) + "/multi_channel_plot.png", "PNG"));
  platform::SetChartTextDrawer(previous);
}

}  // namespace
}  // namespace qv
