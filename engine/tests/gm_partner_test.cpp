/*
 * Runs the resistivity inversion with gravity or magnetics as its joint partner, and checks the
 * misfits, the partner model and the calculated values at the points. Each test builds a
 * 24-electrode line, gives it resistivity data and then partner points, and ticks the matching
 * setting before the calculation object is used. Some tests go through Invert as a whole; others
 * stop after the setup and drive single steps to look at the Jacobian, the step restore and the
 * range limit. The partner's unknowns live in partnerGrid in scaled form, and BuildPartnerModel
 * turns them into the term's physical model.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/joint/gm_term.h"
#include "engine/res_forward_invers.h"
#include "engine/tests/gm_observation_support.h"
#include "engine/tests/inversion_run_support.h"

// Gravity and magnetics as the cross-gradient partner of the resistivity inversion.
namespace qv {
namespace {

using inversion_run_testing::InversionRun;

// Points every metre along the line over the dense or susceptible block.
void ObservePartner(InversionRun& run, int kind) {
  // The last index is inclusive, so this gives 24 points at x = 0 to 23.
  inversion_run_testing::ObserveGMBlock(run, kind, 1.0, 23);
}

// The parameter is the data kind: 0 for gravity, 1 for magnetics.
class GMPartnerRun : public ::testing::TestWithParam<int> {};

TEST_P(GMPartnerRun, JointInversionLowersBothMisfits) {
  const int kind = GetParam();
  InversionRun run(24);
  ararofdoubleM truth = run.Uniform(100.0);
  inversion_run_testing::AddBlock(truth, 500.0);
  run.ObserveResistivity(truth, run.Uniform(100.0));
  ObservePartner(run, kind);
  run.BindEvents();
  run.Settings([&](CalcSettings& s) { (kind == 0 ? s.Gravitydata1 : s.Magneticdata1) = true; });
  run.calc.iterCount = 3;
  run.calc.Invert();
  EXPECT_TRUE(run.messages.Messages().empty());
  const alliter& history = run.calc.IterHistory;
  // The history's partner code is the kind plus one, 1 for gravity and 2 for magnetics. List 0
  // holds the resistivity's iterations and list 1 the partner's.
  EXPECT_EQ(history.partner, kind + 1);
  ASSERT_EQ(history.lists[0].Length(), 3);
  ASSERT_EQ(history.lists[1].Length(), 3);
  EXPECT_LT(history.lists[0][2].rms, history.lists[0][0].rms);
  EXPECT_LT(history.lists[1][2].rms, history.lists[1][0].rms);

  // The window got the partner's model after every iteration and at the end, and the
  // points their calculated values.
  const int section = kind == 0 ? 2 : 3;
  // Three iterations plus the closing update make four entries.
  EXPECT_EQ(run.host.sectionKinds, std::vector<int>(4, section));
  EXPECT_EQ(run.host.gmDraws, 4);
  const ararofdoubleM& grid = run.calc.GMPartnerGrid;
  ASSERT_EQ(grid.Length(), truth.Length());
  double inside = 0.0, outside = 0.0;
  int n = 0, m = 0;
  for (int c = 0; c < grid.Length(); ++c)
    for (int r = 0; r < grid[c].Length(); ++r)
      if (inversion_run_testing::InBlock(c, r)) {
        inside += grid[c][r];
        ++n;
      } else {
        outside += grid[c][r];
        ++m;
      }
  // Means are compared, not sums, because the block and its surroundings have different cell
  // counts.
  EXPECT_GT(inside / n, outside / m);  // the anomaly sits where the block is
  for (const GMPoint& p : run.calc.GravityMagneticTerm()->terms.GMPoints) {
    const double o = kind == 0 ? p.gravityObserved : p.magneticObserved;
    const double c = kind == 0 ? p.gravityCalculated : p.magneticCalculated;
    ASSERT_NE(c, NoValue);
    // The absolute part keeps points with almost no signal from demanding an exact fit: an
    // observed gravity of 0.1 may be missed by 0.05 + 0.02 = 0.07, while magnetics gets a floor of
    // 2.
    EXPECT_NEAR(c, o, 0.5 * std::abs(o) + 0.02 * (kind == 0 ? 1.0 : 100.0));
  }
}

INSTANTIATE_TEST_SUITE_P(GravityAndMagnetics, GMPartnerRun, ::testing::Values(0, 1));

TEST(GMPartner, WholeModelRunLowersThePartnersMisfit) {
  InversionRun run(24);
  ararofdoubleM truth = run.Uniform(100.0);
  inversion_run_testing::AddBlock(truth, 500.0);
  run.ObserveResistivity(truth, run.Uniform(100.0));
  ObservePartner(run, 0);
  run.BindEvents();
  run.Settings([](CalcSettings& s) {
    s.Gravitydata1 = true;
    s.Wholemodelinv1 = true;
  });
  run.calc.iterCount = 2;
  run.calc.Invert();
  EXPECT_TRUE(run.messages.Messages().empty());
  EXPECT_TRUE(run.calc.GravityMagneticTerm()->terms.WholeModel);  // the term had the node grid
  const alliter& history = run.calc.IterHistory;
  ASSERT_EQ(history.lists[1].Length(), 2);
  EXPECT_LT(history.lists[1][1].rms, 50.0);  // the zero start model misses by 100 %
  // The window's grid is the visible model's.
  EXPECT_EQ(run.calc.GMPartnerGrid.Length(), truth.Length());
  EXPECT_EQ(run.calc.GMPartnerGrid[0].Length(), truth[0].Length());
}

// Perturbs the scaled partner grid one parameter group at a time and compares the change in the
// partner data with the analytic Jacobian column.
TEST(GMPartner, PartnerColumnsAreCentralDifferencesOfTheForward) {
  for (int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    InversionRun run(24);
    run.ObserveResistivity(run.Uniform(100.0), run.Uniform(100.0));
    ObservePartner(run, kind);
    run.Settings([&](CalcSettings& s) { (kind == 0 ? s.Gravitydata1 : s.Magneticdata1) = true; });
    ResForwardInvers& calc = run.calc;
    ASSERT_TRUE(calc.SetUpInversion());
    calc.IterationNumber = 1;
    ASSERT_TRUE(calc.CalcJacobian());
    // Partner data rows follow the N1 resistivity rows, and partner columns follow the G
    // resistivity columns, so group k sits in column G + k and its datum i in row N1 + i.
    const int N1 = calc.receiverTotal, G = calc.MainParameterCount;
    const arPoints& groups = calc.cellMap.parameterCells;
    const double h = 1e-3;
    double largest = 0.0;
    for (int k : {0, G / 3, G / 2, G - 1}) {
      // Forward reads the model, not the grid, so the model has to be rebuilt first and the data
      // gathered last. The clone keeps one result apart from the next call's.
      auto dataWith = [&](double delta) {
        for (const IntPoint& cell : groups[k]) calc.partnerGrid[cell.x][cell.y] = delta;
        calc.BuildPartnerModel();
        calc.GravityMagneticTerm()->Forward();
        calc.BuildPartnerData();
        return calc.partnerCalculated.Clone();
      };
      const arofdoubleM up = dataWith(h), down = dataWith(-h);
      // Returns this group to zero so that the next group is perturbed alone.
      dataWith(0.0);
      const TSSEVector& column = *calc.JacobianColumns[G + k];
      for (int i = 0; i < up.Length(); ++i) {
        const double fd = (up[i] - down[i]) / (2 * h);
        largest = std::max(largest, std::abs(fd));
        // The columns are stored in single precision, hence a relative tolerance with a small
        // floor: a difference of 0.5 allows an error of 5.1e-5.
        EXPECT_NEAR(column.GetValue(N1 + i), fd, 1e-4 * std::abs(fd) + 1e-6) << k << " " << i;
      }
      // The main rows are the resistivity's alone.
      for (int d = 0; d < N1; ++d) ASSERT_EQ(column.GetValue(d), 0.0f);
    }
    // Without this, a forward and a Jacobian that were both zero throughout would pass.
    EXPECT_GT(largest, 0.0);
  }
}

// A stop within the smoothing search puts the partner grid back: the points' calculated
// values follow it, not the last trial's.
TEST(GMPartner, AStepNotTakenPutsThePointsValuesBack) {
  InversionRun run(24);
  run.ObserveResistivity(run.Uniform(100.0), run.Uniform(100.0));
  ObservePartner(run, 0);
  run.Settings([](CalcSettings& s) { s.Gravitydata1 = true; });
  run.PrepareFirstSolve();
  ResForwardInvers& calc = run.calc;
  auto values = [&] {
    std::vector<double> v;
    for (const GMPoint& p : calc.GravityMagneticTerm()->terms.GMPoints)
      v.push_back(p.gravityCalculated);
    return v;
  };
  const std::vector<double> before = values();
  // A direction of ones over all parameters moves the partner's part along with the resistivity's.
  calc.updateDirection = arofdoubleM(calc.parameterCount, 1.0);
  calc.TryStep(1.0);
  // The trial must really change the values, or the comparison at the end would prove nothing.
  ASSERT_NE(values(), before);
  // With the stop already set, the search ends without taking a step and has to restore the
  // earlier state itself.
  run.host.stop = true;
  calc.SolveWithSmoothing(0.0);
  EXPECT_EQ(values(), before);
}

TEST(GMPartner, PartnerRangeLimitsTheModel) {
  InversionRun run(24);
  run.ObserveResistivity(run.Uniform(100.0), run.Uniform(100.0));
  ObservePartner(run, 0);
  run.Settings([](CalcSettings& s) { s.Gravitydata1 = true; });
  ResForwardInvers& calc = run.calc;
  calc.PartnerRange = {-0.5, 0.25};
  ASSERT_TRUE(calc.SetUpInversion());
  // The grid holds the physical value times GMScaleB, so the range, given in physical units,
  // applies after division by B.
  const double B = calc.GravityMagneticTerm()->terms.GMScaleB;
  ASSERT_GT(B, 0.0);
  // One value above the range, one below and one inside: 10 is cut to 0.25, -10 to -0.5, and 0.1
  // passes unchanged.
  calc.partnerGrid[0][0] = 10.0 * B;
  calc.partnerGrid[1][0] = -10.0 * B;
  calc.partnerGrid[2][0] = 0.1 * B;
  calc.BuildPartnerModel();
  const ararofdoubleM& model = calc.GravityMagneticTerm()->terms.GMModel;
  EXPECT_DOUBLE_EQ(model[0][0], 0.25);
  EXPECT_DOUBLE_EQ(model[1][0], -0.5);
  EXPECT_DOUBLE_EQ(model[2][0], 0.1);
  // The limit is also written back to the scaled grid, so grid and model stay consistent.
  EXPECT_DOUBLE_EQ(calc.partnerGrid[0][0], 0.25 * B);
  EXPECT_DOUBLE_EQ(calc.partnerGrid[1][0], -0.5 * B);
}

TEST(GMPartner, NoPointsWithDataRefuseTheRunAndChangeNothing) {
  struct Case {
    bool gravity;
    const char* says;
  };
  for (const Case& c :
       {Case{true, "\"Gravity data\" is ticked"}, Case{false, "\"Magnetic data\" is ticked"}}) {
    InversionRun run(24);
    ararofdoubleM truth = run.Uniform(100.0);
    inversion_run_testing::AddBlock(truth, 500.0);
    run.ObserveResistivity(truth, run.Uniform(100.0));
    // Points of the other kind only.
    ObservePartner(run, c.gravity ? 1 : 0);
    // ObservePartner set this count to 24, but none of those points carries data of the ticked
    // kind.
    run.host.partnerCount = 0;
    run.BindEvents();
    run.Settings([&](CalcSettings& s) { (c.gravity ? s.Gravitydata1 : s.Magneticdata1) = true; });
    // Copied before the run, since the refused run must leave every cell exactly as it was.
    const ararofdoubleM before = InversionRun::CopyOf(run.calc.model);
    run.calc.iterCount = 2;
    run.calc.Invert();
    ASSERT_EQ(run.messages.Messages().size(), 1u);
    EXPECT_NE(run.messages.Messages()[0].find(c.says), std::string::npos);
    EXPECT_EQ(run.calc.IterationNumber, 0);
    EXPECT_TRUE(run.calc.IterHistory.lists[0].IsEmpty());
    for (int i = 0; i < before.Length(); ++i)
      for (int j = 0; j < before[i].Length(); ++j) ASSERT_EQ(run.calc.model[i][j], before[i][j]);
  }
}

}  // namespace
}  // namespace qv
