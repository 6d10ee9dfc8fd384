#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/mt_forward.h"
#include "engine/tests/inversion_run_support.h"

// MT stations and dipole-dipole data of one conductive block inverted together.
namespace qv {
namespace {

using inversion_run_testing::AddBlock;
using inversion_run_testing::InversionRun;

// The line's scale is metres with a block a few metres deep, so the periods are short
// enough for skin depths of a few to some tens of metres.
arofdoubleM Omegas() {
  arofdoubleM w;
  for (const double f : {3e4, 1e5, 3e5, 1e6}) w.Append(2.0 * std::numbers::pi * f);
  return w;
}

// The TM and TE response of `grid` on the calculation object's model grid.
void Respond(const ResForwardInvers& calc, const ararofdoubleM& grid, tstations& stations) {
  for (const int mode : {kMTModeTM, kMTModeTE}) {
    MTForwardInvers2d mt(nullptr);
    mt.modelX = calc.gridX;
    mt.modelDepths = calc.gridDepth;
    mt.modelSurface = calc.gridTopo;
    mt.resistivity = grid;
    mt.omegas = Omegas();
    mt.stations = stations;
    mt.mode = mode;
    mt.SetupStations();
    mt.BuildMesh();
    mt.CalcForward(false);
  }
}

// Sum of squared differences of ln rho_a and of the phase (radians), both modes.
double MTMisfit(const tstations& stations) {
  double sum = 0.0;
  for (const tstation& st : stations)
    for (int m = 0; m < 2; ++m)
      for (int f = 0; f < st.rhoObserved[m].Length(); ++f) {
        const double dr = std::log(st.rhoObserved[m][f] / st.rhoCalculated[m][f]);
        const double dp =
            (st.phaseObserved[m][f] - st.phaseCalculated[m][f]) * std::numbers::pi / 180.0;
        sum += dr * dr + dp * dp;
      }
  return sum;
}

double MainMisfit(InversionRun& run, const ararofdoubleM& grid) {
  run.calc.model = InversionRun::CopyOf(grid);
  EXPECT_TRUE(run.calc.CalcForward(false));
  return run.calc.lastRMS;
}

TEST(MTJointInversion, MTAndResistivityMisfitsBothFall) {
  InversionRun run(24);
  ararofdoubleM truth = run.Uniform(100.0);
  AddBlock(truth, 10.0);
  const ararofdoubleM start = run.Uniform(100.0);
  run.ObserveResistivity(truth, start);

  // Stations over the line; their observed data are the block's response.
  MTForwardInvers2d first(nullptr), second(nullptr);
  first.omegas = Omegas();
  first.stations = tstations(8);
  const double xs[] = {2.0, 5.0, 8.0, 10.25, 11.5, 13.0, 16.0, 20.0};
  for (int s = 0; s < 8; ++s) first.stations[s].x = xs[s];
  Respond(run.calc, truth, first.stations);
  const int nf = first.omegas.Length();
  for (tstation& st : first.stations)
    for (int m = 0; m < 2; ++m) {
      st.rhoObserved[m] = st.rhoCalculated[m].Clone();
      st.phaseObserved[m] = st.phaseCalculated[m].Clone();
      st.rhoWeights[m] = arofdoubleM(nf, 1.0);
      st.phaseWeights[m] = arofdoubleM(nf, 1.0);
    }
  Respond(run.calc, start, first.stations);
  const double mtBefore = MTMisfit(first.stations);
  const double mainBefore = MainMisfit(run, start);
  ASSERT_GT(mtBefore, 0.0);

  run.calc.MTInvers1 = &first;
  run.calc.MTInvers2 = &second;
  run.Settings([](CalcSettings& s) {
    s.MTJoint = true;
    s.Mmode1 = true;
    s.Emode1 = true;
  });
  run.calc.iterCount = 3;
  run.calc.useIterCount = true;
  run.calc.Invert();
  EXPECT_EQ(run.calc.IterationNumber, 3);
  EXPECT_TRUE(run.calc.mtBothModes);
  EXPECT_EQ(run.calc.dataRowCount, run.calc.MTRowOffset + first.datumCount);
  EXPECT_EQ(first.datumCount, 8 * nf * 4);

  const ararofdoubleM result = InversionRun::CopyOf(run.calc.SectionGrid);
  ASSERT_EQ(result.Length(), start.Length());
  Respond(run.calc, result, first.stations);
  const double mtAfter = MTMisfit(first.stations);
  const double mainAfter = MainMisfit(run, result);
  EXPECT_LT(mtAfter, 0.5 * mtBefore);
  EXPECT_LT(mainAfter, 0.5 * mainBefore);
}

}  // namespace
}  // namespace qv
