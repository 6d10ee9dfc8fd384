/*
 * Checks what data preparation leaves in the start model, the display settings and the rest of the
 * program state. Most tests put readings and flags into the raw state first, run the preparation,
 * then read the results from `st` and the order of window actions from `host.windowCalls`. Both
 * outlive a run within a test, so a test that prepares several times has to reset whatever would
 * carry over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dataprep/prep_hooks.h"
#include "dataprep/tests/prep_test_support.h"

namespace qv {
namespace {

using testing::PrepTest;

class StartModelTest : public PrepTest {
 protected:
  // One Wenner reading per value, all on the same four electrodes.
  void Readings(const std::vector<double>& rho) {
    for (double v : rho) Add(0, 30, 10, 20, v);
  }
  // Matches the whole recorded text, arguments included, so a call made with another argument
  // counts as not made.
  bool Called(const std::string& call) const {
    return std::find(host.windowCalls.begin(), host.windowCalls.end(), call) !=
           host.windowCalls.end();
  }
};

struct ResistivityCase {
  std::vector<double> rho;
  double start;
  double minres0;
  double maxres0;
};

TEST_F(StartModelTest, StartResistivityAndLimitsFromTheData) {
  // The limits are a third of the smallest and three times the largest reading, and they take
  // effect only where they widen the range 1 to 10000. For 12, 50, 230 that gives 4 and 690, both
  // inside, so the range stays; 3 * 9000 = 27000 lies outside and replaces 10000.
  const ResistivityCase cases[] = {
      {{12, 50, 230}, 50, 1, 10000},  // the middle logarithm, one significant digit
      {{47}, 50, 1, 10000},
      {{0.0234}, 0.02, 0.01, 10000},         // lo 0.0078 widens the limit down to its floor
      {{0.9}, 0.9, 0.3, 10000},              // lo 0.3
      {{5000, 6000, 9000}, 6000, 1, 27000},  // hi 27000 widens the upper limit
  };
  for (const ResistivityCase& c : cases) {
    // Limits widened by one case would otherwise stay for the next: the 0.01 of the third case
    // would hide the 0.3 expected of the fourth.
    st.startModel = StartModelSettings{};
    // `Add` appends, so without an empty table the earlier readings would shift the middle value.
    st.raw.RawDataTable = ararofdoubleM();
    Readings(c.rho);
    Prepare();
    const StartModelSettings& m = st.startModel;
    EXPECT_NEAR(m.StartResistivity, c.start, 1e-12 * c.start) << c.rho[0];
    EXPECT_NEAR(m.minres0, c.minres0, 1e-12) << c.rho[0];
    EXPECT_NEAR(m.maxres0, c.maxres0, 1e-9) << c.rho[0];
    // The colour range spans one decade to either side of the rounded start value, not of the raw
    // middle reading.
    EXPECT_NEAR(m.ResistivityScaleMin, c.start / 10, 1e-12 * c.start);
    EXPECT_NEAR(m.ResistivityScaleMax, c.start * 10, 1e-12 * c.start);
  }
}

TEST_F(StartModelTest, AKeptStartResistivityIsRoundedToo) {
  // No reading with a positive apparent resistivity: the start value stays, rounded to
  // one significant digit, and the limits stay as they were.
  st.startModel.StartResistivity = 77;
  Readings({NoValue, 0});
  Prepare();
  const StartModelSettings& m = st.startModel;
  EXPECT_EQ(m.StartResistivity, 80);
  EXPECT_EQ(m.ResistivityScaleMin, 8);
  EXPECT_EQ(m.ResistivityScaleMax, 800);
  EXPECT_EQ(m.minres0, StartModelSettings{}.minres0);
  EXPECT_EQ(m.maxres0, StartModelSettings{}.maxres0);
}

TEST_F(StartModelTest, LimitsStayWithReversedNTerm) {
  // With the sign at 1 this same reading lowers the limit to 0.01, as the table of cases above
  // shows.
  st.raw.NTermSign = -1;
  Readings({0.0234});
  Prepare();
  EXPECT_EQ(st.startModel.minres0, 1);
}

TEST_F(StartModelTest, StartChargeabilityAndItsUpperLimit) {
  st.raw.HasIP = true;
  for (double eta : {5, 10, 15, 20, 30}) Add(0, 30, 10, 20, 100)[rawcol::Chargeability] = eta;
  Prepare();
  const StartModelSettings& m = st.startModel;
  EXPECT_DOUBLE_EQ(m.StartChargeability, 8);  // 15 / 2 = 7.5, one digit
  EXPECT_DOUBLE_EQ(m.maxres1, 60);
  EXPECT_EQ(m.minres1, 0);
  EXPECT_DOUBLE_EQ(m.ChargeabilityScaleMax, 16);
  // The window receives the rounded 8, not 7.5.
  EXPECT_TRUE(Called("ShowSecondParameter 8.000000"));
}

TEST_F(StartModelTest, FewChargeabilitiesKeepTheLimits) {
  st.raw.HasIP = true;
  // The reading of 40 lies above the limit of 20, yet two values are too few to move it; the five
  // of the previous test are enough.
  for (double eta : {3, 40}) Add(0, 30, 10, 20, 100)[rawcol::Chargeability] = eta;
  Prepare();
  EXPECT_DOUBLE_EQ(st.startModel.StartChargeability, 3);
  EXPECT_EQ(st.startModel.maxres1, 20);
}

TEST_F(StartModelTest, WithoutDataOrWithAModelInTheFile) {
  st.flags.HasData = false;
  st.startModel.StartResistivity = 77;
  // The reading is there, but with `HasData` off it is ignored: the start value becomes 10 rather
  // than 500, and the 77 is not kept either.
  Readings({500});
  Prepare();
  EXPECT_EQ(st.startModel.StartResistivity, 10);
  EXPECT_EQ(st.startModel.ResistivityScaleMax, 100);
  EXPECT_EQ(st.startModel.ChargeabilityScaleMax, 1);

  st.flags.HasData = true;
  st.raw.ModelFromFile = true;
  // Set again because the first run replaced it. A model from the file keeps 77 exactly, without
  // the rounding to 80 and without a look at the reading of 500.
  st.startModel.StartResistivity = 77;
  Prepare();
  EXPECT_EQ(st.startModel.StartResistivity, 77);
}

TEST_F(StartModelTest, DisplayDecimationFollowsTheRowCount) {
  // The step rounds down, so 2001 rows still show every reading, and it stays at least 1 for an
  // empty table. Having 0 follow 4001 also shows that the earlier step of 2 is not kept.
  for (const auto& [rows, every] : {std::pair{2001, 1}, std::pair{4001, 2}, std::pair{0, 1}}) {
    st.raw.RawDataTable = ararofdoubleM(rows);
    SetDisplayDecimation(st, host);
    EXPECT_EQ(st.view.DisplayEveryN, every) << rows;
  }
}

TEST_F(StartModelTest, ElectrodesOffTheNodesOfTheFileModel) {
  Readings({100});
  // The electrode at 30 is 0.05 from its node and still counts as on it; below, the one at 20 is
  // 0.2 away and does not.
  st.raw.FileModelXNodes = arofdoubleM{0, 10, 20, 30.05};
  Prepare();
  EXPECT_FALSE(st.mesh.ElectrodesOffNodes);
  st.raw.FileModelXNodes = arofdoubleM{0, 10, 20.2, 30};
  Prepare();
  EXPECT_TRUE(st.mesh.ElectrodesOffNodes);
}

TEST_F(StartModelTest, AFreshSurveyResetsThePlainState) {
  st.joint.WeightSRT = 5;
  st.methods.refraction.Invertgeometry1 = false;
  st.flags.HasSRT = st.flags.HasTDEM = st.flags.BoundaryMode = true;
  st.view.ShownArrayDirections.fill(false);
  st.view.ModelQuantityKind = 2;
  st.setup.SpinEdit1 = 3;
  st.mesh.MeshScriptText = "old";
  st.prep.Perpendiculararray1 = true;
  // One element is enough to make the caches non-empty, so finding them empty later proves that
  // the run cleared them.
  st.methods.tdem.Calculation.Filters.HankelInverseCache0.inverse.SetLength(1);
  st.methods.tdem.Calculation.Filters.TimeInverseCacheSine.inverse.SetLength(1);
  Readings({100});
  Prepare();
  EXPECT_TRUE(st.methods.tdem.Calculation.Filters.HankelInverseCache0.inverse.IsEmpty());
  EXPECT_TRUE(st.methods.tdem.Calculation.Filters.TimeInverseCacheSine.inverse.IsEmpty());
  EXPECT_EQ(st.joint.WeightSRT, 1);
  EXPECT_TRUE(st.methods.refraction.Invertgeometry1);
  EXPECT_FALSE(st.flags.HasSRT || st.flags.HasTDEM || st.flags.BoundaryMode);
  EXPECT_TRUE(std::all_of(st.view.ShownArrayDirections.begin(), st.view.ShownArrayDirections.end(),
                          [](bool b) { return b; }));
  EXPECT_EQ(st.view.ModelQuantityKind, 0);
  EXPECT_EQ(st.setup.SpinEdit1, 0);
  EXPECT_TRUE(st.setup.CheckBox4);
  EXPECT_TRUE(st.mesh.MeshScriptText.empty());
  EXPECT_FALSE(st.prep.Perpendiculararray1);
  // Comparing the full list fixes the order too: an extra, missing or moved call fails.
  EXPECT_EQ(host.windowCalls,
            (std::vector<std::string>{"LeaveSpecialModes 1", "ResetCalculationState",
                                      "ResetModelState 1", "ShowStatus 7 Processing of data set...",
                                      "ReapplyDataFilter", "ArrangeWindow 0"}));
}

TEST_F(StartModelTest, AnArrayChangeKeepsTheModesAndATailRunOnlyArranges) {
  Readings({100});
  st.prep.ArrayChangeInProgress = true;
  PrepareData(st, host, false, true);
  EXPECT_FALSE(Called("LeaveSpecialModes 0"));
  EXPECT_FALSE(Called("ReapplyDataFilter"));
  // The log grows over both runs, and the comparison below needs the second run alone.
  host.windowCalls.clear();
  st.prep.ArrayChangeInProgress = false;
  PrepareData(st, host, true, false);
  EXPECT_EQ(host.windowCalls,
            (std::vector<std::string>{"LeaveSpecialModes 1", "ResetCalculationState",
                                      "ArrangeWindow 0"}));
}

TEST_F(StartModelTest, BoreholeSurveysShowGraphs) {
  host.scriptRunMode = 2;
  // Only the depth of P1 changes, from -1 to -6, so six electrodes lie below one another at x =
  // 10.
  for (int d = 1; d <= 6; ++d) Add(0, 30, 10, 20, 100)[rawcol::FirstZ + kP1] = -d;
  Prepare();
  ASSERT_TRUE(st.flags.BoreholeSurvey);
  EXPECT_EQ(st.view.DataPlotType, 1);
  EXPECT_TRUE(Called("ArrangeWindow 1"));
}

}  // namespace
}  // namespace qv
