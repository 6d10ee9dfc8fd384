#include "engine/extended_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"
#include "platform/messages.h"

namespace qv {
namespace {

class GridHost : public HeadlessCalcHost {
 public:
  int geometryClears = 0;
  std::vector<std::string> status;
  void ClearGeometryChanged() override { ++geometryClears; }
  void ShowStatus(std::string_view text) override { status.emplace_back(text); }
  int JointPartnerDatumCount(int partner) override { return partner == 1 ? 7 : 0; }
};

// A calculation object with a model grid of the given lines (flat surface at z0).
void SetGrid(ResForwardInvers& calc, arofdoubleM x, arofdoubleM depth, double z0 = 0.0) {
  calc.gridX = x;
  calc.gridDepth = depth;
  calc.gridTopo = arofdoubleM(x.Length(), z0);
  calc.model = MakeMatrix<arofdoubleM>(x.Length() - 1, depth.Length() - 1);
  for (arofdoubleM& column : calc.model)
    for (double& v : column) v = 100.0;
}

TEST(ExtendedGrid, SideColumnsGrowOutwardsByPowersOf115) {
  ResForwardInvers calc(1);
  SetGrid(calc, {0.0, 1.0, 2.0}, {0.0, 0.5, 1.5});
  ASSERT_TRUE(calc.SetupWavenumbers(false));

  ASSERT_EQ(calc.nodeX.Length(), 3 + 16);
  EXPECT_NEAR(calc.nodeX[7], -1.15, 1e-12);
  EXPECT_NEAR(calc.nodeX[6], -2.670875, 1e-12);
  EXPECT_NEAR(calc.nodeX[11], 3.15, 1e-12);
  EXPECT_NEAR(calc.nodeX[12], 4.670875, 1e-12);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(calc.nodeX[8 + i], calc.gridX[i]);
  // Each spacing is 1.15^i times its inner neighbour, on both sides alike.
  for (int i = 1; i <= 8; ++i) {
    const double g = std::pow(1.15, i);
    const double leftInner = calc.nodeX[10 - i] - calc.nodeX[9 - i];
    const double left = calc.nodeX[9 - i] - calc.nodeX[8 - i];
    EXPECT_NEAR(left, g * leftInner, 1e-9 * left) << "left " << i;
    const int L = calc.nodeX.High();
    const double right = calc.nodeX[L - 8 + i] - calc.nodeX[L - 9 + i];
    EXPECT_NEAR(right, left, 1e-9 * right) << "the right side mirrors the left";
  }

  // Bottom rows grow the same way below the last model row.
  ASSERT_EQ(calc.nodeDepth.Length(), 3 + 8);
  EXPECT_NEAR(calc.nodeDepth[3], 1.5 + 1.15 * 1.0, 1e-12);
  EXPECT_NEAR(calc.nodeDepth[4], calc.nodeDepth[3] + 1.15 * 1.15 * 1.15, 1e-12);

  EXPECT_EQ(calc.columnCount, 19);
  EXPECT_EQ(calc.rowCount, 11);
  EXPECT_EQ(calc.nodeCount, 19 * 11);
  EXPECT_EQ(calc.elementCount, 18 * 10);
  EXPECT_EQ(calc.padColumns, 8);
  EXPECT_EQ(calc.padRows, 8);
  EXPECT_EQ(calc.padGrowthX, 1.15);
  // Band work arrays: one row per node, half-bandwidth rowCount + 1 plus the diagonal.
  ASSERT_EQ(calc.bandA.Length(), calc.nodeCount);
  EXPECT_EQ(calc.bandA[0].Length(), calc.rowCount + 2);
  EXPECT_TRUE(calc.bandF.SharesWith(calc.bandA)) << "the total scheme factorises in place";
  EXPECT_EQ(calc.solution.Length(), calc.nodeCount);
}

TEST(ExtendedGrid, SecondarySchemeKeepsTheUnfactorisedMatrix) {
  ResForwardInvers calc(1);
  SetGrid(calc, {0.0, 1.0, 2.0}, {0.0, 1.0});
  calc.secondaryScheme = true;
  ASSERT_TRUE(calc.SetupWavenumbers(false));
  EXPECT_FALSE(calc.bandF.SharesWith(calc.bandA));
  EXPECT_EQ(calc.bandF.Length(), calc.nodeCount);
}

TEST(ExtendedGrid, SurfaceOverTheExtension) {
  // A flat surface stays flat; the model nodes keep their heights.
  ResForwardInvers calc(1);
  SetGrid(calc, {0.0, 2.0, 4.0, 6.0}, {0.0, 1.0}, 3.5);
  ASSERT_TRUE(calc.SetupWavenumbers(false));
  for (double z : calc.nodeTopo) EXPECT_EQ(z, 3.5);
  EXPECT_EQ(calc.deepestSurface, 3.5);

  // A sloping edge: the surface leaves with the edge slope s over the spacing d and
  // rises by s d (atan(k) / 0.785)^2 at k spacings beyond the edge.
  const arofdoubleM x{0.0, 2.0, 4.0}, z{1.0, 2.0, 4.0};  // slope 0.5 left, 1 right
  for (double k : {0.5, 1.0, 3.0, 20.0}) {
    const double f = std::pow(std::atan(k) / 0.785, 2);
    EXPECT_NEAR(ExtendTopography(x, z, 4.0 + 2.0 * k), 4.0 + 1.0 * 2.0 * f, 1e-12) << k;
    EXPECT_NEAR(ExtendTopography(x, z, 0.0 - 2.0 * k), 1.0 - 0.5 * 2.0 * f, 1e-12) << k;
  }
  // Far out it levels off at about four spacings' worth of the edge slope.
  EXPECT_NEAR(ExtendTopography(x, z, 1e9), 4.0 + 2.0 * std::pow(std::numbers::pi / 2 / 0.785, 2),
              1e-6);
  // Degenerate edges give the edge height.
  EXPECT_EQ(ExtendTopography({0.0, 1.0, 1.0}, {0.0, 2.0, 5.0}, 3.0), 5.0);
  EXPECT_EQ(ExtendTopography({7.0}, {2.5}, 9.0), 2.5);

  // The extension nodes of the grid get these heights; the lowest point is Tmax.
  ResForwardInvers sloped(1);
  SetGrid(sloped, x, {0.0, 1.0});
  sloped.gridTopo = z;
  ASSERT_TRUE(sloped.SetupWavenumbers(false));
  for (int k = 0; k < sloped.columnCount; ++k) {
    const int i = k - 8;
    const double expected = i >= 0 && i < 3 ? z[i] : ExtendTopography(x, z, sloped.nodeX[k]);
    EXPECT_EQ(sloped.nodeTopo[k], expected) << k;
  }
  EXPECT_EQ(sloped.deepestSurface, sloped.nodeTopo[sloped.columnCount - 1]);
}

TEST(ExtendedGrid, WindowedInversionFollowsTheWholeLine) {
  ResForwardInvers calc(1);
  SetGrid(calc, {10.0, 11.0, 12.0}, {0.0, 1.0});
  CalcSettings s;
  s.WindowedInversionActive = true;
  s.FullLineTopography = {{0.0, 0.0}, {100.0, 50.0}};  // z = x / 2 along the line
  calc.ApplySettings(s);
  ASSERT_TRUE(calc.SetupWavenumbers(false));
  for (int k = 0; k < calc.columnCount; ++k)
    EXPECT_NEAR(calc.nodeTopo[k], std::clamp(calc.nodeX[k], 0.0, 100.0) / 2.0, 1e-12);
}

TEST(ExtendedGrid, StrikeFactorScalesTheDistances) {
  for (double strike : {0.0, 60.0}) {
    ResForwardInvers calc(1);
    SetGrid(calc, {0.0, 1.0, 2.0}, {0.0, 1.0});
    CalcSettings s;
    s.Strike = strike;
    s.StrikeOffsets = {0.0};
    s.DistanceTable = {1.0, 2.0, 3.0, 4.0};
    calc.ApplySettings(s);
    ASSERT_TRUE(calc.SetupWavenumbers(true));
    if (strike == 0.0) {
      EXPECT_EQ(calc.strikeFactor, 1.0);  // exactly
      EXPECT_TRUE(SameValues(calc.distanceTable, s.DistanceTable));
    } else {
      EXPECT_NEAR(calc.strikeFactor, 0.5, 1e-15);
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(calc.distanceTable[j], 0.5 * (j + 1), 1e-15);
    }
    // The window's table itself is not scaled: repeated runs stay right.
    EXPECT_EQ(s.DistanceTable[3], 4.0);
  }
}

TEST(ExtendedGrid, OnlyNewWavenumbersClearTheGeometryFlag) {
  ResForwardInvers calc(1);
  GridHost host;
  calc.SetHost(&host);
  SetGrid(calc, {0.0, 1.0, 2.0}, {0.0, 1.0});
  CalcSettings s;
  s.DistanceTable = {1.0, 2.0};
  calc.ApplySettings(s);

  ASSERT_TRUE(calc.SetupWavenumbers(false));
  EXPECT_EQ(host.geometryClears, 0);
  EXPECT_TRUE(calc.geometryChanged);
  EXPECT_TRUE(host.status.empty());

  ASSERT_TRUE(calc.SetupWavenumbers(true));
  EXPECT_EQ(host.geometryClears, 1);
  EXPECT_FALSE(calc.geometryChanged);
  EXPECT_EQ(calc.waveCount, calc.waves.Length());
}

TEST(ExtendedGrid, ProblemSizesCountTheReceivers) {
  const fixtures::FlatLineSurvey survey = fixtures::BuildFlatLineSurvey();
  ResForwardInvers calc(1);
  GridHost host;
  calc.SetHost(&host);
  SetGrid(calc, {0.0, 5.0, 10.0, 15.0}, {0.0, 1.0, 3.0});
  calc.data = survey.data;
  for (source& s : calc.data) s.sumA = arofdoubleM();  // sized by the set-up

  ASSERT_TRUE(calc.SetupWavenumbers(false));
  EXPECT_EQ(calc.receiverTotal, survey.datumCount);
  EXPECT_EQ(calc.dataRowCount, survey.datumCount);
  for (const source& s : calc.data) {
    EXPECT_EQ(s.sumA.Length(), ReceiverCount(s));
    EXPECT_EQ(s.sumB.Length(), ReceiverCount(s));
  }

  calc.crossGradientJoint = true;
  calc.jointTerms.ChoosePartner(PartnerKind::IP);  // IP: every datum twice
  ASSERT_TRUE(calc.SetupWavenumbers(false));
  EXPECT_EQ(calc.dataRowCount, 2 * survey.datumCount);
  calc.jointTerms.ChoosePartner(PartnerKind::Gravity);  // gravity points with an observed value
  auto gravity = std::make_unique<GMTerm>();
  gravity->terms.GMPoints = DynArray<GMPoint>(9);
  for (int i = 0; i < 7; ++i) gravity->terms.GMPoints[i].gravityObserved = 0.1 * i;
  calc.jointTerms.Put(std::move(gravity));
  ASSERT_TRUE(calc.SetupWavenumbers(false));
  EXPECT_EQ(calc.dataRowCount, survey.datumCount + 7);
}

TEST(ExtendedGrid, WholeModelTakesTheExtensionIntoTheModel) {
  ResForwardInvers calc(1);
  SetGrid(calc, {0.0, 1.0, 2.0, 3.0}, {0.0, 1.0, 2.0});  // 3 x 2 cells
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) calc.model[i][j] = 10.0 * (i + 1) + j;
  calc.cellFixed = MakeMatrix<arofboolM>(3, 2);
  calc.cellFixed[0][1] = true;
  calc.cellGroups = {{1, 0}, {2, 1}};
  calc.WholeModel = true;

  // Outside an inversion nothing is widened.
  ASSERT_TRUE(calc.SetupWavenumbers(false));
  EXPECT_EQ(calc.model.Length(), 3);
  EXPECT_EQ(calc.padColumns, 8);

  calc.busy = true;
  ASSERT_TRUE(calc.SetupWavenumbers(false));
  ASSERT_EQ(calc.model.Length(), 3 + 16);
  ASSERT_EQ(calc.model[0].Length(), 2 + 8);
  EXPECT_EQ(calc.model[0][0], 10.0);   // the nearest edge cell
  EXPECT_EQ(calc.model[18][9], 31.0);  // bottom-right corner from the last cell
  EXPECT_EQ(calc.model[9][1], 21.0);   // the model itself, 8 columns on
  EXPECT_TRUE(calc.cellFixed[3][7]);
  EXPECT_EQ(calc.padColumns, 0);
  EXPECT_EQ(calc.AbsorbedSideColumns, 8);
  ASSERT_EQ(calc.cellGroups.Length(), 10);
  EXPECT_EQ(calc.cellGroups[2].x, 2);
  EXPECT_EQ(calc.cellGroups[2].y, 2);
  EXPECT_EQ(calc.cellGroups[9].y, 9);
  EXPECT_EQ(calc.model.Length(), calc.columnCount - 1) << "one model column per mesh column";

  // A second set-up in the same run does not shift the model again.
  ASSERT_TRUE(calc.SetupWavenumbers(false));
  EXPECT_EQ(calc.model.Length(), 19);
  EXPECT_EQ(calc.model[9][1], 21.0);
}

TEST(ExtendedGrid, TooSmallAGridIsRefusedWithAMessage) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope(messages);
  ResForwardInvers calc(1);
  SetGrid(calc, {0.0, 1.0}, {0.0, 1.0});
  calc.gridDepth = {0.0};
  EXPECT_FALSE(calc.SetupWavenumbers(false));
  EXPECT_EQ(messages.Messages().size(), 1u);
}

}  // namespace
}  // namespace qv
