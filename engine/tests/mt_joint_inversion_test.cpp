#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/mt_forward.h"
#include "engine/sensitivity_section.h"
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

// Stations over the line observing the response of `truth`; their calculated values
// those of `start`.
void ObserveStations(InversionRun& run, const ararofdoubleM& truth, const ararofdoubleM& start,
                     MTForwardInvers2d& first) {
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
}

// The line over a conductive block with its stations, joined to the next run by Join.
struct StationsOverBlock {
  InversionRun run{24};
  ararofdoubleM truth, start;
  MTForwardInvers2d first{nullptr}, second{nullptr};
  // startAtTruth: the inversion starts from the block itself, not from 100 ohm m.
  explicit StationsOverBlock(bool startAtTruth = false) {
    truth = run.Uniform(100.0);
    AddBlock(truth, 10.0);
    start = startAtTruth ? InversionRun::CopyOf(truth) : run.Uniform(100.0);
    run.ObserveResistivity(truth, start);
    ObserveStations(run, truth, start, first);
  }
  void Join(bool bothModes, bool staticShifts = false) {
    run.calc.jointTerms.Put(std::make_unique<MTTerm>(run.calc.jointRows, &first, &second));
    run.Settings([&](CalcSettings& s) {
      s.MTJoint = true;
      s.Mmode1 = true;
      s.Emode1 = bothModes;
      s.MTStaticShifts = staticShifts;
    });
  }
};

TEST(MTJointInversion, MTAndResistivityMisfitsBothFall) {
  StationsOverBlock f;
  InversionRun& run = f.run;
  MTForwardInvers2d& first = f.first;
  const ararofdoubleM& start = f.start;
  // The stations' observed data are the block's response.
  const int nf = first.omegas.Length();
  const double mtBefore = MTMisfit(first.stations);
  const double mainBefore = MainMisfit(run, start);
  ASSERT_GT(mtBefore, 0.0);
  f.Join(true);
  run.calc.iterCount = 3;
  run.calc.useIterCount = true;
  run.calc.Invert();
  EXPECT_EQ(run.calc.IterationNumber, 3);
  EXPECT_TRUE(run.calc.MagnetotelluricTerm()->BothModes());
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

// A galvanic distortion at station 5 (x = 13, over the block's edge) multiplies its
// apparent resistivities of both modes by 2; the phases stay. Each inversion starts from
// the block the data came from, so the inversion of the undistorted data has nothing to
// fit and keeps the block: whatever the distorted inversion changes in the model is what
// the distortion leaked into it. With static shifts the station's two shifts take up ln 2
// and the model stays; without, the model bends to fit the distortion. The shifts are
// damped towards 0, so a little of the distortion is left to the model: the test allows a
// tenth of what it does to the model without shifts, and at most 3 % of rho on average
// (15 % in the worst cell).
TEST(MTJointInversion, AStationsDistortedResistivitiesAreTakenUpByItsStaticShifts) {
  constexpr int kDistorted = 5;
  struct Result {
    ararofdoubleM model;
    std::vector<std::array<double, 2>> shifts;
  };
  auto invert = [&](bool distorted, bool staticShifts) {
    StationsOverBlock f(true);
    if (distorted)
      for (arofdoubleM& rho : f.first.stations[kDistorted].rhoObserved)
        for (double& v : rho) v *= 2.0;
    f.Join(true, staticShifts);
    // The MT data weighted well above the shifts' damping.
    f.run.Settings([](CalcSettings& s) { s.MTWeight = 10.0; });
    f.run.calc.iterCount = 3;
    f.run.calc.useIterCount = true;
    f.run.calc.Invert();
    EXPECT_TRUE(f.run.messages.Messages().empty());
    EXPECT_EQ(f.run.calc.parameterCount,
              f.run.calc.MainParameterCount + (staticShifts ? 2 * 8 : 0));
    Result r{InversionRun::CopyOf(f.run.calc.SectionGrid), {}};
    for (const tstation& st : f.first.stations)
      r.shifts.push_back({st.staticShift[0], st.staticShift[1]});
    return r;
  };
  const Result plain = invert(false, false);
  const Result shifted = invert(true, true);
  const Result bent = invert(true, false);

  for (int m = 0; m < 2; ++m) {
    SCOPED_TRACE("mode " + std::to_string(m));
    EXPECT_NEAR(shifted.shifts[kDistorted][m], std::log(2.0), 0.05 * std::log(2.0));
    for (int s = 0; s < static_cast<int>(shifted.shifts.size()); ++s) {
      if (s != kDistorted) {
        EXPECT_LT(std::abs(shifted.shifts[s][m]), 0.05) << "station " << s;
      }
      EXPECT_EQ(plain.shifts[s][m], 0.0);
      EXPECT_EQ(bent.shifts[s][m], 0.0);
    }
  }
  // The largest and the root-mean-square difference of ln rho from the plain model.
  auto differences = [&](const ararofdoubleM& a) {
    double largest = 0.0, sum = 0.0;
    int n = 0;
    for (int c = 0; c < a.Length(); ++c)
      for (int r = 0; r < a[c].Length(); ++r, ++n) {
        const double d = std::log(a[c][r] / plain.model[c][r]);
        largest = std::max(largest, std::abs(d));
        sum += d * d;
      }
    return std::array<double, 2>{largest, std::sqrt(sum / n)};
  };
  const std::array<double, 2> withShifts = differences(shifted.model);
  const std::array<double, 2> without = differences(bent.model);
  for (int k = 0; k < 2; ++k) EXPECT_LT(withShifts[k], 0.1 * without[k]) << k;
  EXPECT_LT(withShifts[0], 0.15);
  EXPECT_LT(withShifts[1], 0.03);
}

// A stop within the smoothing search puts the model back to the step's start: the
// stations' calculated values and the MT rows must follow it, not keep the last trial's.
TEST(MTJointInversion, AStepNotTakenPutsTheStationsValuesBack) {
  StationsOverBlock f;
  InversionRun& run = f.run;
  const MTForwardInvers2d& first = f.first;
  const ararofdoubleM& start = f.start;
  f.Join(false);
  run.PrepareFirstSolve();
  ResForwardInvers& calc = run.calc;
  auto values = [&] {
    std::vector<double> v;
    for (const tstation& st : first.stations)
      for (int m = 0; m < 2; ++m) {
        v.insert(v.end(), st.rhoCalculated[m].begin(), st.rhoCalculated[m].end());
        v.insert(v.end(), st.phaseCalculated[m].begin(), st.phaseCalculated[m].end());
      }
    for (const MTStationRows& rows : calc.jointRows.mtStations)
      for (int m = 0; m < 2; ++m)
        v.insert(v.end(), rows.resistivity[m].calculated.begin(),
                 rows.resistivity[m].calculated.end());
    return v;
  };
  const std::vector<double> before = values();
  ASSERT_FALSE(before.empty());

  calc.updateDirection = arofdoubleM(calc.parameterCount, 1.0);
  calc.TryStep(1.0);  // every resistivity times e
  ASSERT_NE(values(), before);
  run.host.stop = true;
  calc.SolveWithSmoothing(0.0);
  EXPECT_DOUBLE_EQ(calc.model[0][0], start[0][0]);
  EXPECT_EQ(values(), before);
}

// The sensitivity section has one row per receiver: the MT block of the run set up
// before (with MT still ticked) has no place in it.
TEST(MTJointInversion, TheSensitivitySectionAfterAnMTRunHasTheMainRowsAlone) {
  StationsOverBlock f;
  f.Join(false);
  ResForwardInvers& calc = f.run.calc;
  ASSERT_TRUE(calc.SetUpInversion());
  ASSERT_GT(calc.dataRowCount, calc.receiverTotal);
  ararofdoubleM out;
  ASSERT_TRUE(CalcSensitivitySection(calc, out));
  EXPECT_TRUE(f.run.messages.Messages().empty());
  ASSERT_EQ(calc.JacobianColumns.Length(), calc.parameterCount);
  for (const TSSEVectorRef& column : calc.JacobianColumns)
    ASSERT_EQ(column->Length(), calc.receiverTotal);
}

}  // namespace
}  // namespace qv
