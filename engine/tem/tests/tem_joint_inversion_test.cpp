#include <gtest/gtest.h>

#include <memory>

#include "engine/joint/tem_term.h"
#include "engine/pseudo_log.h"
#include "engine/tem/tem_waveforms.h"
#include "engine/tem/tests/loop_station.h"
#include "engine/tests/inversion_run_support.h"

// A TEM sounding over a two-layer earth joined to the dipole-dipole inversion.
namespace qv::tem {
namespace {

using inversion_run_testing::InversionRun;

double TEMMisfit(const StationData& st, double a) {
  double sum = 0.0;
  for (int k = 0; k < st.ObservedValues[1][0].Length(); ++k) {
    const double d =
        PseudoLog(a, st.ObservedValues[1][0][k]) - PseudoLog(a, st.CalculatedValues[1][0][k]);
    sum += d * d;
  }
  return sum;
}

// The TDEM misfit after three iterations on a two-layer earth, with the sounding joined
// or not; and before them.
struct TwoLayerRun {
  double before = 0.0;
  double after = 0.0;
};

TwoLayerRun InvertTwoLayers(bool joinTEM) {
  TwoLayerRun out;
  InversionRun run(24);
  // 100 ohm·m over 10 ohm·m from about 1.6 m down.
  ararofdoubleM truth = run.Uniform(100.0);
  for (arofdoubleM& column : truth)
    for (int r = 5; r < column.Length(); ++r) column[r] = 10.0;
  const ararofdoubleM start = run.Uniform(100.0);
  run.ObserveResistivity(truth, start);

  TEMData data;
  data.TEMProfile.ChannelList = {1e-7, 3e-7, 1e-6, 3e-6, 1e-5};
  data.TEMProfile.SecondChannelList = arofdoubleM(5, 1.0);
  data.TEMProfile.TEMStations = {
      test_stations::LoopStation(11.5, data.TEMProfile.ChannelList, "T1")};
  TEMTables tables;
  TEMModelSettings model;
  run.calc.jointTerms.Put(std::make_unique<TEMTerm>(run.calc.jointRows, data, tables, model));
  StationData& st = data.TEMProfile.TEMStations[0];

  // The observed values: the response of the truth.
  run.calc.model = InversionRun::CopyOf(truth);
  run.calc.SetupTDEMJoint();
  EXPECT_TRUE(run.calc.UpdateTEMStationModels());
  st.ObservedValues[1] = {st.CalculatedValues[1][0].Clone()};
  double smallest = 1e300;
  for (double v : st.ObservedValues[1][0]) smallest = std::min(smallest, std::fabs(v));
  model.TEMLinearZone = smallest / 5;
  run.calc.model = InversionRun::CopyOf(start);
  EXPECT_TRUE(run.calc.UpdateTEMStationModels());
  out.before = TEMMisfit(st, model.TEMLinearZone);

  run.Settings([&](CalcSettings& s) { s.InvertTDEMdata1 = joinTEM; });
  run.calc.iterCount = 3;
  run.calc.useIterCount = true;
  run.calc.Invert();
  EXPECT_EQ(run.calc.IterationNumber, 3);
  EXPECT_EQ(run.calc.tdemJoint, joinTEM);
  if (joinTEM) {
    EXPECT_EQ(run.calc.dataRowCount, run.calc.TEMRowOffset + 5);
  }

  run.calc.model = InversionRun::CopyOf(run.calc.SectionGrid);
  run.calc.SetupTDEMJoint();
  EXPECT_TRUE(run.calc.UpdateTEMStationModels());
  out.after = TEMMisfit(st, model.TEMLinearZone);
  return out;
}

TEST(TEMJointInversion, TheTDEMMisfitFalls) {
  const TwoLayerRun joint = InvertTwoLayers(true);
  ASSERT_GT(joint.before, 0.0);
  EXPECT_LT(joint.after, 0.5 * joint.before);
  // The sounding's own rows bring it closer than the resistivity data alone.
  const TwoLayerRun alone = InvertTwoLayers(false);
  EXPECT_LT(joint.after, alone.after) << joint.after << " " << alone.after;
}

}  // namespace
}  // namespace qv::tem
