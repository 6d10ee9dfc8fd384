#include "engine/refraction_joint.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/refraction_solver.h"
#include "engine/res_forward_invers.h"
#include "engine/tests/inversion_run_support.h"
#include "engine/tests/picks_observation_support.h"

namespace qv {
namespace {

using inversion_run_testing::InversionRun;

TEST(RefractionJoint, FindOrAddPointMatchesWithinTheTolerance) {
  arofcomplexM points;
  struct Case {
    double x, depth;
    int expected;
  };
  const Case cases[] = {
      {10.0, 0.0, 0},      // new
      {20.0, 0.0, 1},      // new
      {10.0005, 0.0, 0},   // within 0.001 in x
      {10.0, 0.0015, 2},   // depth too far apart: new
      {NoValue, 0.0, -1},  // never added
      {10.0, 0.0009, 2},   // matches both 0 and 2: the last wins
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindOrAddPoint(points, c.x, c.depth, 0.001), c.expected) << c.x << " " << c.depth;
  EXPECT_EQ(points.Length(), 3);
}

// A calculation object with a flat 0..40 m grid (lines every 4 m, levels every 2 m),
// a sloping surface z = 1 + x / 10 and one parameter per cell.
struct JointFixture {
  ResForwardInvers calc{1};
  JointFixture() {
    const int lines = 11, levels = 8;
    calc.gridX = arofdoubleM(lines);
    calc.gridTopo = arofdoubleM(lines);
    for (int i = 0; i < lines; ++i) {
      calc.gridX[i] = 4.0 * i;
      calc.gridTopo[i] = 1.0 + 0.4 * i;
    }
    calc.gridDepth = arofdoubleM(levels);
    for (int j = 0; j < levels; ++j) calc.gridDepth[j] = 2.0 * j;
    const int cols = lines - 1, rows = levels - 1;
    calc.cellMap.cellParameter = MakeMatrix<arofintM>(rows, cols);
    calc.cellMap.parameterCells = arPoints(cols * rows);
    calc.cellMap.usedParameters = arofintM(cols * rows);
    calc.seismicSlowness = ararofdoubleM(cols);
    for (int c = 0; c < cols; ++c) calc.seismicSlowness[c] = arofdoubleM(rows, 1.0);
    for (int r = 0, p = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c, ++p) {
        calc.cellMap.cellParameter[r][c] = p;
        calc.cellMap.parameterCells[p] = Points{IntPoint{c, r}};
        calc.cellMap.usedParameters[p] = p;
      }
  }
  void AddShot(double x, double depth, std::initializer_list<double> receivers) {
    SeismicShot s;
    s.x = x;
    s.depth = depth;
    s.z = 1.0 + 0.1 * x + depth;
    s.receiverX = arofdoubleM(receivers);
    s.receiverDepth = arofdoubleM(s.receiverX.Length(), 0.0);
    s.observed = arofdoubleM(s.receiverX.Length(), 1.0);
    calc.jointRows.SRTSources.Append(s);
  }
};

TEST(RefractionJoint, SetUpSharesPositionsAndPlacesThemUnderTheSurface) {
  JointFixture f;
  f.AddShot(8.0, 0.0, {20.0, 8.0});  // the second receiver stands on its shot
  f.AddShot(8.0005, 0.0, {24.0});    // the same shot position
  f.AddShot(8.0, 0.0, {28.0});       // and once more
  f.AddShot(30.0, 3.0, {12.0});      // buried 3 m
  f.calc.SetupRefractionJoint();
  const refr::refrcl& s = *f.calc.SeismicTerm()->Solver();
  // Distinct positions: 8, 20, 24, 28, 30 (buried), 12; no record beyond them.
  ASSERT_EQ(s.RefrElectrodes.Length(), 6);
  ASSERT_EQ(s.RefrSources.Length(), 4);
  EXPECT_EQ(s.RefrSources[0].shot, s.RefrSources[1].shot);
  EXPECT_EQ(s.RefrSources[0].shot, s.RefrSources[2].shot);
  EXPECT_EQ(s.RefrSources[0].receivers[1].electrode, s.RefrSources[0].shot);
  const refr::electrode& buried = s.RefrElectrodes[s.RefrSources[3].shot];
  EXPECT_DOUBLE_EQ(buried.depth, 3.0);
  EXPECT_DOUBLE_EQ(buried.z, 4.0 + 3.0);  // surface at x = 30 is 4
  // Shot-receiver distance with the shot's stored vertical coordinate.
  EXPECT_DOUBLE_EQ(s.RefrSources[3].receivers[0].distance, std::hypot(30.0 - 12.0, 2.2 - 7.0));
  EXPECT_EQ(s.ParamCount, 70);
  EXPECT_TRUE(s.ParamMap.SharesWith(f.calc.cellMap.cellParameter));
  EXPECT_FALSE(s.GridX.SharesWith(f.calc.gridX));

  // Traced, the shared shot gives each source the times it gets alone.
  f.calc.RunRefractionForward(true);
  const double receivers[3] = {20.0, 24.0, 28.0};
  for (int k = 0; k < 3; ++k) {
    JointFixture alone;
    alone.AddShot(8.0, 0.0, {receivers[k]});
    alone.calc.SetupRefractionJoint();
    alone.calc.RunRefractionForward(true);
    EXPECT_EQ(s.RefrSources[k].receivers[0].time,
              alone.calc.SeismicTerm()->Solver()->RefrSources[0].receivers[0].time)
        << receivers[k];
  }
  // The pick on its own shot's node takes no part.
  const arofboolM& usable = f.calc.jointRows.seismicPickUsable;
  ASSERT_EQ(usable.Length(), 5);
  EXPECT_TRUE(usable[0]);
  EXPECT_FALSE(usable[1]);
  EXPECT_TRUE(usable[2]);
}

TEST(RefractionJoint, ShotsSharingAPositionLeaveNoSpareRecord) {
  // Three shots, two positions: a record per shot would leave one standing for no
  // position, attached like any other and pulling a node onto (0, 0).
  JointFixture f;
  for (int k = 0; k < 3; ++k) f.AddShot(10.0, 0.0, {20.0});
  f.calc.SetupRefractionJoint();
  ASSERT_EQ(f.calc.SeismicTerm()->Solver()->RefrElectrodes.Length(), 2);
  f.calc.RunRefractionForward(true);
  for (const refr::node& n : f.calc.SeismicTerm()->Solver()->Nodes())
    EXPECT_FALSE(n.x == 0.0 && n.z == 0.0) << "a node was moved onto (0, 0)";
}

TEST(RefractionJoint, PositionsWithoutAValueAreNeverTraced) {
  JointFixture f;
  f.AddShot(NoValue, 0.0, {20.0});
  f.AddShot(8.0, 0.0, {NoValue, 24.0});
  f.calc.SetupRefractionJoint();
  f.calc.RunRefractionForward(true);
  const refr::refrcl& s = *f.calc.SeismicTerm()->Solver();
  EXPECT_EQ(s.RefrElectrodes.Length(), 3);  // 20, 8 and 24
  EXPECT_GT(s.RefrSources[1].receivers[1].time, 0.0);
  EXPECT_LT(s.RefrSources[1].receivers[1].time, 1e6);
  const arofboolM& usable = f.calc.jointRows.seismicPickUsable;
  ASSERT_EQ(usable.Length(), 3);
  EXPECT_FALSE(usable[0]);
  EXPECT_FALSE(usable[1]);
  EXPECT_TRUE(usable[2]);
}

// Picks of a two-layer velocity model traced on the inversion grid of a resistivity line.
void ObservePicks(InversionRun& run) {
  inversion_run_testing::ObserveTwoLayerPicks(run, 4, 1);
}

TEST(RefractionJoint, JointInversionLowersBothMisfits) {
  InversionRun run(24);
  ararofdoubleM truth = run.Uniform(100.0);
  inversion_run_testing::AddBlock(truth, 20.0);
  run.ObserveResistivity(truth, run.Uniform(100.0));
  ObservePicks(run);
  run.BindEvents();
  run.Settings([](CalcSettings& s) { s.Seismic2 = true; });
  run.calc.partnerTopVelocity = 1.0;
  run.calc.partnerBottomVelocity = 1.0;
  run.calc.iterCount = 3;
  run.calc.Invert();
  EXPECT_TRUE(run.messages.Messages().empty());
  // The plot is redrawn after every iteration and once more at the end.
  EXPECT_EQ(run.host.srtDraws, 3 + 1);
  EXPECT_TRUE(run.calc.AnomalousVelocityGrid.IsEmpty());
  const alliter& history = run.calc.IterHistory;
  EXPECT_EQ(history.partner, 0);
  ASSERT_EQ(history.lists[0].Length(), 3);
  ASSERT_EQ(history.lists[1].Length(), 3);
  EXPECT_LT(history.lists[0][2].rms, history.lists[0][0].rms);
  EXPECT_LT(history.lists[1][2].rms, history.lists[1][0].rms);
  EXPECT_FALSE(run.calc.SeismicTerm()->Solver());  // freed with the run
  EXPECT_FALSE(run.calc.RayCuttingPolygon.IsEmpty());
  const SeismicShot& first = run.calc.jointRows.SRTSources[0];
  ASSERT_EQ(first.calculated.Length(), first.observed.Length());
  EXPECT_NEAR(first.calculated[5], first.observed[5], 0.2 * first.observed[5]);
}

// "Background V off": the partner holds slowness around a lateral background, and the
// window gets the velocity change against that background, cell by cell.
TEST(RefractionJoint, BackgroundOffKeepsTheVelocityChange) {
  InversionRun run(24);
  ararofdoubleM truth = run.Uniform(100.0);
  inversion_run_testing::AddBlock(truth, 20.0);
  run.ObserveResistivity(truth, run.Uniform(100.0));
  ObservePicks(run);
  run.BindEvents();
  run.Settings([](CalcSettings& s) {
    s.Seismic2 = true;
    s.BackgroundVoff1 = true;
  });
  run.calc.partnerTopVelocity = 0.5;
  run.calc.partnerBottomVelocity = 2.0;
  run.calc.iterCount = 2;
  run.calc.Invert();
  EXPECT_EQ(run.host.srtDraws, 2 + 1);
  const ararofdoubleM& v = run.calc.VelocityGrid;
  const ararofdoubleM& dv = run.calc.AnomalousVelocityGrid;
  ASSERT_FALSE(v.IsEmpty());
  ASSERT_EQ(dv.Length(), v.Length());
  ararofdoubleM background;
  run.calc.CropModelGrid(run.calc.partnerBackground, background);
  ASSERT_EQ(background.Length(), v.Length());
  bool changed = false;
  for (int c = 0; c < v.Length(); ++c) {
    ASSERT_EQ(dv[c].Length(), v[c].Length());
    for (int r = 0; r < v[c].Length(); ++r) {
      EXPECT_NEAR(dv[c][r], v[c][r] - 1.0 / background[c][r], 1e-12) << c << " " << r;
      changed = changed || std::fabs(dv[c][r]) > 1e-6;
    }
  }
  EXPECT_TRUE(changed);
}

}  // namespace
}  // namespace qv
