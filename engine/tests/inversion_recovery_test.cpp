#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "engine/tests/inversion_run_support.h"
#include "numeric/array_helpers.h"

// The inversion recovers a known model from data forwarded from it: a conductive block
// in a half-space (resistivity) and a polarisable block (chargeability).
namespace qv {
namespace {

using inversion_run_testing::InBlock;
using inversion_run_testing::InversionRun;

struct Recovered {
  double blockMean = 0.0;  // geometric mean over the block's cells
  double farMean = 0.0;    // over the cells far from the block and the line's ends
};

// Means of the section grid inside the block and in the far cells (more than 6 columns
// from it, not beyond the line's ends, above row 10).
Recovered Means(const ararofdoubleM& grid, bool geometric) {
  double inside = 0.0, far = 0.0;
  int n = 0, m = 0;
  for (int c = 0; c < grid.Length(); ++c)
    for (int r = 0; r < grid[c].Length(); ++r) {
      const double v = geometric ? std::log(grid[c][r]) : grid[c][r];
      if (InBlock(c, r)) {
        inside += v;
        ++n;
      } else if ((c < 12 || c > 33) && c >= 4 && c < grid.Length() - 4 && r < 10) {
        far += v;
        ++m;
      }
    }
  Recovered out;
  out.blockMean = geometric ? std::exp(inside / n) : inside / n;
  out.farMean = geometric ? std::exp(far / m) : far / m;
  return out;
}

std::string RmsTrace(const alliter& history) {
  std::string out;
  for (const iterrec& r : history.lists[0]) out += " " + std::to_string(r.rms);
  return out;
}

TEST(InversionRecovery, BlockInHalfSpaceFromNoiseFreeData) {
  InversionRun run;
  ararofdoubleM truth = run.Uniform(100.0);
  inversion_run_testing::AddBlock(truth, 10.0);
  run.ObserveResistivity(truth, run.Uniform(100.0));
  run.BindEvents();
  run.calc.Invert();

  const ariterrec& history = run.calc.IterHistory.lists[0];
  SCOPED_TRACE("RMS per iteration:" + RmsTrace(run.calc.IterHistory));
  ASSERT_GE(history.Length(), 3);
  ASSERT_LE(history.Length(), 8);
  EXPECT_LT(history[1].rms, history[0].rms);
  EXPECT_LT(history[2].rms, history[1].rms);
  EXPECT_LT(history.back().rms, 2.0);
  const Recovered means = Means(run.calc.SectionGrid, true);
  EXPECT_LT(means.blockMean, 50.0);
  EXPECT_NEAR(means.farMean, 100.0, 15.0);
  EXPECT_FALSE(run.calc.busy);
}

// With 3 % noise the fit ends near the noise level: near the misfit of the true model
// itself (about 3 sqrt(2 / pi) = 2.4 %), not far below it.
// The same inversion on one thread and on four ends with the same model, to the bit:
// no sum depends on how the work is shared.
TEST(InversionRecovery, OneThreadAndFourGiveTheSameModel) {
  auto invert = [](int threads) {
    InversionRun run(24, false, 6, threads);
    ararofdoubleM truth = run.Uniform(100.0);
    inversion_run_testing::AddBlock(truth, 10.0);
    run.ObserveResistivity(truth, run.Uniform(100.0));
    run.BindEvents();
    run.calc.Invert();
    return std::pair{CopyDoubleMatrix(run.calc.SectionGrid), run.calc.lastRMS};
  };
  const auto [oneGrid, oneRms] = invert(1);
  const auto [fourGrid, fourRms] = invert(4);
  EXPECT_EQ(oneRms, fourRms);
  ASSERT_EQ(oneGrid.Length(), fourGrid.Length());
  for (int c = 0; c < oneGrid.Length(); ++c)
    EXPECT_EQ(oneGrid[c].ToVector(), fourGrid[c].ToVector()) << "column " << c;
}

TEST(InversionRecovery, NoisyDataEndNearTheNoiseLevel) {
  InversionRun run;
  ararofdoubleM truth = run.Uniform(100.0);
  inversion_run_testing::AddBlock(truth, 10.0);
  run.ObserveResistivity(truth, run.Uniform(100.0), 0.03, 11);
  run.BindEvents();
  run.calc.Invert();

  const ariterrec& history = run.calc.IterHistory.lists[0];
  SCOPED_TRACE("RMS per iteration:" + RmsTrace(run.calc.IterHistory) + ", true model " +
               std::to_string(run.truthMisfit));
  ASSERT_EQ(history.Length(), 8);
  EXPECT_NEAR(run.truthMisfit, 2.4, 0.5);
  EXPECT_GT(history.back().rms, 0.5 * run.truthMisfit);
  EXPECT_LT(history.back().rms, 1.5 * run.truthMisfit);
  EXPECT_LT(Means(run.calc.SectionGrid, true).blockMean, 60.0);
}

TEST(InversionRecovery, PolarisableBlock) {
  InversionRun run(24, true);
  ararofdoubleM eta = run.Uniform(0.5);       // 5 mV/V
  inversion_run_testing::AddBlock(eta, 5.0);  // 50 mV/V
  run.ObserveChargeability(run.Uniform(100.0), eta, run.Uniform(0.5));
  run.BindEvents();
  run.calc.Invert();

  SCOPED_TRACE("RMS per iteration:" + RmsTrace(run.calc.IterHistory));
  ASSERT_FALSE(run.calc.IterHistory.lists[0].IsEmpty());
  EXPECT_EQ(run.calc.IterHistory.paramMode, 1);
  const Recovered means = Means(run.calc.SectionGrid, false);
  EXPECT_GT(means.blockMean, 3.0 * means.farMean);
  EXPECT_GT(means.blockMean, 1.5);
  EXPECT_LT(run.calc.IterHistory.lists[0].back().rms, run.calc.IterHistory.lists[0][0].rms);
}

}  // namespace
}  // namespace qv
