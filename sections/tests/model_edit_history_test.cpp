#include <cmath>
#include <utility>
#include <vector>

#include "sections/model_section_data.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The window side of the history: a data set, the parameter shown, and a count of
// the redraws after a restore.
struct DataHost : HeadlessModelSectionHost {
  Asource* HistoryDataSet() override { return data; }
  int ParameterMode() const override { return mode; }
  void HistoryRestored(ModelSectionData&) override { ++restored; }
  Asource* data = nullptr;
  int mode = 0;
  int restored = 0;
};

// Two records with two and one receivers: resistances R, geometric factors K, and
// (with IP) chargeabilities eta in percent, in the resistivity layout of the slots.
Asource MakeSurvey(const std::vector<std::vector<double>>& r,
                   const std::vector<std::vector<double>>& k,
                   const std::vector<std::vector<double>>& eta) {
  Asource sources(static_cast<int>(r.size()));
  for (int i = 0; i < sources.Length(); ++i) {
    source& s = sources[i];
    const int n = static_cast<int>(r[i].size());
    s.resObs = arofdoubleM(n);
    s.appObs = arofdoubleM(n);
    s.resObsAlt = arofdoubleM(n);
    s.appObsAlt = arofdoubleM(n);
    s.receivers = DynArray<grpar>(n);
    for (int j = 0; j < n; ++j) {
      s.receivers[j].geomFactor = k[i][j];
      s.resObs[j] = r[i][j];
      s.appObs[j] = std::fabs(r[i][j] * k[i][j]);
      s.appObsAlt[j] = eta[i][j];
      s.resObsAlt[j] = r[i][j] / (1 - eta[i][j] / 100);  // the IP-corrected resistance
    }
  }
  return sources;
}

// A 3 × 2 cell mesh whose cell (0, 0) numbers the states: state n holds n there.
struct HistoryFixture : ::testing::Test {
  HistoryFixture() { s.SetMesh({0, 1, 2, 3}, {0, 1, 2}, {}, 100); }
  void StoreState(double n) {
    s.SetCellValue(0, 0, n);
    s.SaveHistoryState();
  }
  double Shown() const { return s.CellValue(0, 0); }
  ModelSectionData s;
};

TEST_F(HistoryFixture, ClearedHistoryHasNothingToStepTo) {
  s.SetCellValue(0, 0, 7);
  s.ClearHistory();
  EXPECT_EQ(s.History.Current, 0);
  EXPECT_FALSE(s.History.Changed);
  s.HistoryBack();
  s.HistoryForward();
  EXPECT_EQ(Shown(), 7);
  EXPECT_EQ(s.History.Current, 0);
}

TEST_F(HistoryFixture, StoringAfterSteppingBackDropsTheStatesAhead) {
  s.ClearHistory();
  for (double n : {1, 2, 3}) StoreState(n);
  EXPECT_TRUE(s.History.Changed);
  s.HistoryBack();
  EXPECT_EQ(Shown(), 2);
  s.HistoryBack();
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(s.History.Current, 1);
  s.HistoryBack();  // nothing before the first state
  EXPECT_EQ(s.History.Current, 1);

  StoreState(20);
  EXPECT_EQ(s.History.Current, 2);
  for (std::int32_t number : s.History.SlotNumbers) EXPECT_NE(number, 3);
  s.HistoryForward();
  EXPECT_EQ(s.History.Current, 2);
  EXPECT_EQ(Shown(), 20);
  s.HistoryBack();
  EXPECT_EQ(Shown(), 1);
  s.HistoryForward();
  EXPECT_EQ(Shown(), 20);
}

TEST_F(HistoryFixture, ThirtyOneStatesOverwriteTheOldest) {
  s.ClearHistory();
  for (int n = 1; n <= 31; ++n) StoreState(n);
  EXPECT_EQ(s.History.Current, 31);
  for (std::int32_t number : s.History.SlotNumbers) EXPECT_NE(number, 1);
  for (int i = 0; i < 40; ++i) s.HistoryBack();
  EXPECT_EQ(s.History.Current, 2);
  EXPECT_EQ(Shown(), 2);
  for (int i = 0; i < 40; ++i) s.HistoryForward();
  EXPECT_EQ(s.History.Current, 31);
  EXPECT_EQ(Shown(), 31);
}

TEST_F(HistoryFixture, RestoredStatesAreCopiesAndBringBackTheMesh) {
  s.Fixed[2][1] = true;
  s.Bounds[2][1] = {5, 50};
  s.SaveHistoryState();  // state 2: 3 × 2 cells
  const arofdoubleM x{0, 1, 2, 3, 4}, z{0, 1, 2, 3};
  s.SetXNodes(x.Length(), &x);
  s.SetZNodes(z.Length(), &z);
  s.ValueLayers[0] = ararofdoubleM(4);
  for (arofdoubleM& column : s.ValueLayers[0]) column = arofdoubleM(3, 9.0);
  s.Fixed[2][1] = false;
  s.SaveHistoryState();  // state 3: 4 × 3 cells
  EXPECT_EQ(s.CellCount, 12);

  s.HistoryBack();
  EXPECT_EQ(s.XNodes.Length(), 4);
  EXPECT_EQ(s.ZNodes.Length(), 3);
  EXPECT_EQ(s.LastColumn, 2);
  EXPECT_EQ(s.LastRow, 1);
  EXPECT_EQ(s.CellCount, 6);
  EXPECT_TRUE(s.Fixed[2][1]);
  EXPECT_EQ(s.Bounds[2][1].im, 50);
  // Edits of the restored state do not reach the slot it came from.
  s.SetCellValue(1, 1, 555);
  s.Fixed[2][1] = false;
  s.HistoryForward();
  EXPECT_EQ(s.CellCount, 12);
  EXPECT_EQ(s.CellValue(3, 2), 9);
  s.HistoryBack();
  EXPECT_EQ(s.CellValue(1, 1), 100);
  EXPECT_TRUE(s.Fixed[2][1]);
}

TEST_F(HistoryFixture, RestoreKeepsTheCurrentLayerOnALayerThatExists) {
  s.AddValueLayer();  // an overlay is current while the next state is taken
  s.MergeValueLayers();
  s.SaveHistoryState();
  s.AddValueLayer();
  s.AddValueLayer();
  EXPECT_EQ(s.CurrentLayer, 2);
  s.HistoryBack();
  EXPECT_EQ(s.ValueLayers.Length(), 1);
  EXPECT_EQ(s.CurrentLayer, 0);
  for (std::int32_t layer : s.LayerOrder) EXPECT_EQ(layer, 0);
  EXPECT_EQ(s.CellValue(2, 1), 100);
}

TEST(ModelEditHistory, UndoingADataEditRestoresTheObservedAndApparentValues) {
  Asource data = MakeSurvey({{2, 4}, {0.5}}, {{10, -30}, {100}}, {{10, 20}, {30}});
  DataHost host;
  host.data = &data;
  ModelSectionData s;
  s.Host = &host;
  s.SetMesh({0, 1, 2}, {0, 1}, {}, 100);  // state 1 holds the data as read

  data[0].resObs[1] = 8;
  data[0].appObs[1] = 240;
  data[1].resObs[0] = NoValue;
  data[1].appObs[0] = NoValue;
  s.SaveHistoryState();

  s.HistoryBack();
  EXPECT_EQ(host.restored, 1);
  EXPECT_EQ(data[0].resObs[1], 4);
  EXPECT_EQ(data[0].appObs[1], 120);  // |R K|
  EXPECT_EQ(data[1].resObs[0], 0.5);
  EXPECT_EQ(data[1].appObs[0], 50);
  s.HistoryForward();
  EXPECT_EQ(data[0].resObs[1], 8);
  EXPECT_EQ(data[0].appObs[1], 240);
  // No observed value, no apparent one from it: the stored one stays.
  EXPECT_EQ(data[1].resObs[0], NoValue);
  EXPECT_EQ(data[1].appObs[0], NoValue);
}

TEST(ModelEditHistory, ApparentChargeabilityIsRecomputedFromBothResistances) {
  // The polarisability layout: R_eta in the working slot, R in its twin, eta shown.
  Asource data = MakeSurvey({{2, 4}, {0.5}}, {{10, -30}, {100}}, {{10, 20}, {30}});
  for (source& rec : data) {
    std::swap(rec.resObs, rec.resObsAlt);
    std::swap(rec.appObs, rec.appObsAlt);
  }
  DataHost host;
  host.data = &data;
  host.mode = 1;
  ModelSectionData s;
  s.Host = &host;
  s.SetMesh({0, 1, 2}, {0, 1}, {}, 10);

  data[0].resObs[0] = 2.0;  // the IP effect edited away
  data[0].appObs[0] = 0.0;
  s.SaveHistoryState();
  s.HistoryBack();
  EXPECT_DOUBLE_EQ(data[0].resObs[0], 2.0 / 0.9);
  EXPECT_NEAR(data[0].appObs[0], 10.0, 1e-12);  // (1 - R / R_eta)·100
  EXPECT_DOUBLE_EQ(data[0].appObs[1], 20.0);
  EXPECT_DOUBLE_EQ(data[1].appObs[0], 30.0);
}

TEST(ModelEditHistory, DataRestoreFallsBackOrStaysAwayWhereTheValuesDoNotFit) {
  Asource data = MakeSurvey({{2, 4}, {0.5}}, {{10, UnsetReceiverSlot}, {100}}, {{0, 0}, {0}});
  data[0].appObs[1] = 4;  // without a geometric factor the value stands as it is
  const arofdoubleM triples = ObservedValueTriples(data);
  ASSERT_EQ(triples.Length(), 9);
  data[0].appObs[1] = 99;
  ASSERT_TRUE(RestoreObservedValueTriples(data, triples, 0, 0));
  EXPECT_EQ(data[0].appObs[1], 4);

  // A data set with a receiver less (rebuilt since) is left alone.
  Asource shorter = MakeSurvey({{2}, {0.5}}, {{10}, {100}}, {{0}, {0}});
  shorter[0].resObs[0] = 3;
  EXPECT_FALSE(RestoreObservedValueTriples(shorter, triples, 0, 0));
  EXPECT_EQ(shorter[0].resObs[0], 3);

  // Records without IP twins cannot take values of the other parameter.
  Asource plain = MakeSurvey({{2, 4}, {0.5}}, {{10, 10}, {100}}, {{0, 0}, {0}});
  for (source& rec : plain) rec.resObsAlt = arofdoubleM();
  EXPECT_FALSE(RestoreObservedValueTriples(plain, triples, 0, 1));
  EXPECT_EQ(plain[0].resObs[0], 2);
}

TEST(ModelEditHistory, StatesTakenUnderTheOtherParameterComeBackInTheShownLayout) {
  Asource data = MakeSurvey({{2, 4}, {0.5}}, {{10, -30}, {100}}, {{10, 20}, {30}});
  DataHost host;
  host.data = &data;
  ModelSectionData s;
  s.Host = &host;
  s.HasOtherParameter = true;
  s.OtherDefault = 5;
  s.SetMesh({0, 1, 2}, {0, 1}, {}, 100);  // resistivity shown: layer 0 rho, other eta
  s.SetCellValue(1, 0, 300);
  s.SaveHistoryState();
  s.ScaleMin = 1;
  s.ScaleMax = 1000;
  s.SaveHistoryState();

  // The window switches to polarisability: grids and data slots change places.
  std::swap(s.ValueLayers[0], s.OtherValues);
  for (source& rec : data) {
    std::swap(rec.resObs, rec.resObsAlt);
    std::swap(rec.appObs, rec.appObsAlt);
  }
  host.mode = 1;
  s.ScaleMin = 0.1;
  s.ScaleMax = 50;
  s.ScaleMode = 0;

  s.HistoryBack();
  EXPECT_EQ(s.ValueLayers[0][1][0], 5);  // eta shown
  EXPECT_EQ(s.OtherValues[1][0], 300);
  EXPECT_EQ(s.ScaleMin, 0.1);  // the scale of the parameter shown
  EXPECT_EQ(s.ScaleMax, 50);
  EXPECT_EQ(s.ScaleMode, 0);
  EXPECT_DOUBLE_EQ(data[0].resObs[1], 4 / 0.8);
  EXPECT_EQ(data[0].resObsAlt[1], 4);
  EXPECT_DOUBLE_EQ(data[0].appObs[1], 20);
  EXPECT_EQ(data[0].appObsAlt[1], 120);
}

}  // namespace
}  // namespace qv
