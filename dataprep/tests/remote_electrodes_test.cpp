#include "dataprep/remote_electrodes.h"

#include <gtest/gtest.h>

#include <limits>

#include "dataprep/tests/data_edit_test_support.h"
#include "platform/messages.h"

namespace qv::testing {
namespace {

// Pole-dipole readings: the current electrode `far` serves every source with a moving
// one; two receivers per source.
class RemoteElectrodesTest : public DataEditTest {
 protected:
  void Survey(double far, int sources, bool farIsA = false) {
    for (int i = 0; i < sources; ++i) {
      const double a = 10.0 * i;
      for (int n = 1; n <= 2; ++n) {
        const double c1 = farIsA ? far : a, c2 = farIsA ? a : far;
        Add(c1, c2, a + 10 * n, a + 10 * n + 10, NoValue, 1.0);
      }
    }
    PrepareWithMesh(0, 100, 10);
  }
  int ElectrodeAt(double x) const {
    for (int i = 0; i < st.data.Electrodes.Length(); ++i)
      if (st.data.Electrodes[i].x == x) return i;
    return -1;
  }
  int RemoteCount() const {
    int n = 0;
    for (const elecrec& e : st.data.Electrodes) n += IsRemote(e);
    return n;
  }
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
};

TEST_F(RemoteElectrodesTest, TheFarCurrentElectrodeOfEverySourceIsFound) {
  Survey(1000, 5);
  FindRemoteElectrodes(st, edit);
  EXPECT_EQ(messages.Messages(), std::vector<std::string>{"1 remote electrodes found"});
  const int far = ElectrodeAt(1000);
  ASSERT_GE(far, 0);
  EXPECT_TRUE(IsRemote(st.data.Electrodes[far]));
  EXPECT_EQ(RemoteCount(), 1);

  // A data set that holds a remote electrode is not searched, and nothing is asked.
  messages.Reset();
  FindRemoteElectrodes(st, edit);
  EXPECT_TRUE(messages.Log().empty());
}

TEST_F(RemoteElectrodesTest, AnElectrodeOfTwoSourcesIsNoCandidateAndNoEndsTheSearch) {
  Survey(1000, 2);
  FindRemoteElectrodes(st, edit);
  EXPECT_EQ(messages.Count("0 remote electrodes found"), 1);
  messages.Reset();
  messages.AnswerNext(platform::Answer::No);
  FindRemoteElectrodes(st, edit);
  EXPECT_EQ(messages.Messages().size(), 0u);
}

TEST_F(RemoteElectrodesTest, ToInfinityCorrectsTheResistanceByTheFactorRatio) {
  Add(0, 1000, 10, 20, NoValue, 1.0);
  PrepareWithMesh(0, 100, 10);
  st.data.Electrodes[ElectrodeAt(1000)].kind = RemoteElectrodeKind;
  const double rho = st.data.Sources[0].appObs[0];
  Remotetoinfinite1Click(st, edit);  // "Would you like to correct data?" Yes
  const source& s = st.data.Sources[0];
  EXPECT_EQ(s.bIndex, NoElectrode);
  // (1/10 - 1/20) / (1/10 - 1/20 - 1/990 + 1/980)
  const double ratio = 0.05 / (0.05 - 1.0 / 990 + 1.0 / 980);
  EXPECT_NEAR(s.resObs[0], ratio, 1e-12);
  EXPECT_NEAR(s.resObs[0], 0.99979, 5e-6);
  // The correction leaves the apparent resistivity unset; the rebuild derives it from
  // the corrected resistance, which gives the reading's own value back.
  EXPECT_NEAR(s.appObs[0], rho, 1e-9 * rho);
  EXPECT_NEAR(s.receivers[0].geomFactor, 2 * kPi / 0.05, 1e-9);
  EXPECT_EQ(edit.Count("MarkDataPanesForRebuild"), 1);
}

TEST_F(RemoteElectrodesTest, ToInfinityAnsweredNoChangesOnlyTheSlots) {
  Add(0, 1000, 10, 20, NoValue, 1.0);
  PrepareWithMesh(0, 100, 10);
  st.data.Electrodes[ElectrodeAt(1000)].kind = RemoteElectrodeKind;
  messages.AnswerNext(platform::Answer::No);
  Remotetoinfinite1Click(st, edit);
  EXPECT_EQ(st.data.Sources[0].bIndex, NoElectrode);
  EXPECT_EQ(st.data.Sources[0].resObs[0], 1.0);
  // The rebuild derives the apparent resistivity from the resistance with the new factor.
  EXPECT_NEAR(st.data.Sources[0].appObs[0], 2 * kPi / 0.05, 1e-9);
}

TEST_F(RemoteElectrodesTest, ARecordWithAnUnknownFactorKeepsItsValues) {
  Add(0, 1000, 10, 20, NoValue, 1.0);
  Add(0, 1000, 20, 30, NoValue, 1.0);
  PrepareWithMesh(0, 100, 10);
  st.data.Electrodes[ElectrodeAt(1000)].kind = RemoteElectrodeKind;
  source& s = st.data.Sources[0];
  // No ratio can scale a reading whose factor is unknown.
  for (double unknown : {0.0, UnsetReceiverSlot, std::numeric_limits<double>::infinity()}) {
    s.resObs[1] = 1.0;
    s.receivers[1].geomFactor = unknown;
    s.bIndex = ElectrodeAt(1000);
    Remotetoinfinite1Click(st, edit);
    EXPECT_EQ(s.resObs[1], 1.0) << unknown;
  }
  EXPECT_NE(s.resObs[0], 1.0);
}

TEST_F(RemoteElectrodesTest, APositionForAnAAtInfinityMakesOneSharedRemoteElectrode) {
  Survey(1000, 5, true);
  FindRemoteElectrodes(st, edit);
  messages.AnswerNext(platform::Answer::No);
  Remotetoinfinite1Click(st, edit);
  for (const source& s : st.data.Sources) ASSERT_EQ(s.aIndex, NoElectrode);
  const int before = st.data.Electrodes.Length();

  edit.editRemote = [](RemoteElectrodeTable& t) {
    t.Rows[1][1] = "-2000";
    t.Rows[1][2] = "5";
  };
  editremote(st, edit);
  // The remote electrode nothing refers to any more is listed at 0, 0 as an A.
  ASSERT_EQ(edit.shownRemote.Rows.size(), 2u);
  EXPECT_EQ(edit.shownRemote.Rows[0], (std::array<std::string, 4>{"1", "0", "0", "A"}));
  EXPECT_EQ(edit.shownRemote.Rows[1], (std::array<std::string, 4>{"2", "*", "*", "A"}));
  ASSERT_EQ(st.data.Electrodes.Length(), before + 1);
  const int added = st.data.Electrodes.High();
  EXPECT_TRUE(IsRemote(st.data.Electrodes[added]));
  EXPECT_EQ(st.data.Electrodes[added].x, -2000);
  for (const source& s : st.data.Sources) {
    EXPECT_EQ(s.aIndex, added);
    EXPECT_EQ(s.aY, 5);
  }
  EXPECT_TRUE(st.raw.RemoteElectrodes[kC1]);
  EXPECT_TRUE(st.raw.HasYCoordinates);
}

TEST_F(RemoteElectrodesTest, EditingARemoteRowMovesItOrSendsItToInfinity) {
  // Mixed survey: the remote B serves the first five sources only.
  Survey(1000, 5);
  Add(60, 70, 80, 90, NoValue, 1.0);
  PrepareWithMesh(0, 100, 10);
  FindRemoteElectrodes(st, edit);
  const int far = ElectrodeAt(1000);

  // Untouched: nothing changes, but the data set is rebuilt.
  editremote(st, edit);
  EXPECT_EQ(edit.shownRemote.Rows[0], (std::array<std::string, 4>{"1", "1000", "0", "B"}));
  EXPECT_EQ(st.data.Sources[0].bIndex, far);
  EXPECT_FALSE(st.raw.HasYCoordinates);
  EXPECT_EQ(edit.Count("RefreshModelView"), 1);

  edit.editRemote = [](RemoteElectrodeTable& t) {
    t.Rows[0][1] = "1500";
    t.Rows[0][2] = "-30";
  };
  editremote(st, edit);
  EXPECT_EQ(st.data.Electrodes[far].x, 1500);
  EXPECT_EQ(st.data.Sources[0].bY, -30);
  EXPECT_EQ(st.data.Sources[5].bY, 0);

  edit.editRemote = [](RemoteElectrodeTable& t) { t.Rows[0][1] = "far"; };
  editremote(st, edit);
  for (int s = 0; s < 5; ++s) EXPECT_EQ(st.data.Sources[s].bIndex, NoElectrode) << s;
  EXPECT_EQ(st.data.Electrodes[st.data.Sources[5].bIndex].x, 70);
}

}  // namespace
}  // namespace qv::testing
