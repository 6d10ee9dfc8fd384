#include "methods/tem_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/tem/tem_waveforms.h"
#include "numeric/array_helpers.h"

namespace qv::tem {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMu0 = 4e-7 * kPi;

ABCDMNOPrecords CentralReceiver(double scale = 1.0) {
  ABCDMNOPrecords item;
  item.ReceiverKind = kVerticalMagneticReceiver;
  item.ReceiverPoints = {MakeComplex(0, 0)};
  item.DbDt = true;
  item.Scale = scale;
  timerecord step;
  DefaultTimerecord(step);
  item.Waveforms = {step};
  return item;
}

// One station: a 100 m square loop on a 100 ohm·m half-space, observed at the times.
TEMData HalfSpaceStation(int mode, DynArray<ABCDMNOPrecords> items, const arofdoubleM& times) {
  TEMData data;
  data.TEMProfile.ChannelList = times;
  data.TEMProfile.SecondChannelList = arofdoubleM(times.Length(), 1.0);
  StationData st;
  multireceiver& c = st.Configuration;
  c.SourceKind = c.SourceCode = kLoopSource;
  c.SourceVertices = {MakeComplex(-50, -50), MakeComplex(50, -50), MakeComplex(50, 50),
                      MakeComplex(-50, 50), MakeComplex(-50, -50)};
  c.OutputType = mode;
  c.Items = items;
  const int rows = mode == 1 || mode == 2 ? 1 : items.Length();
  for (int k = 0; k < 2; ++k) {
    st.ObservedValues[k] = MakeMatrix<arofdoubleM>(rows, times.Length());
    for (arofdoubleM& row : st.ObservedValues[k]) std::fill(row.begin(), row.end(), 1.0);
  }
  st.Resistivities = {100.0};
  data.TEMProfile.TEMStations = {st};
  return data;
}

TEST(TEMStationModel, SquareLoopOnAHalfSpaceFollowsTheLateTimeClosedForm) {
  TEMTables tables;
  TEMRunContext run{tables, true, nullptr};
  TEMData data = HalfSpaceStation(0, {CentralReceiver()}, {1e-2, 2e-2});
  TEMModelSettings settings;
  settings.TEMDataFactor = 2.0;
  std::string msg;
  ASSERT_TRUE(ComputeTEMStation(run, data, settings, 0, msg)) << msg;
  const StationData& st = data.TEMProfile.TEMStations[0];
  ASSERT_TRUE(st.Computed);
  for (int k = 0; k < 2; ++k) {
    // Late time: dBz/dt = I A σ^{3/2} μ0^{5/2} / (20 π^{3/2} t^{5/2}) (z down), in µV per
    // unit receiver, times the data factor.
    const double t = data.TEMProfile.ChannelList[k];
    const double late = 1e4 * std::pow(0.01, 1.5) * std::pow(kMu0, 2.5) /
                        (20 * std::pow(kPi, 1.5) * std::pow(t, 2.5));
    EXPECT_NEAR(st.CalculatedValues[1][0][k], 2e6 * late, 0.02 * 2e6 * late) << t;
    EXPECT_EQ(st.PreviousValues[1][0][k], st.CalculatedValues[1][0][k]);
  }
}

TEST(TEMStationModel, ModesCombineReceivers) {
  TEMTables tables;
  TEMRunContext run{tables, true, nullptr};
  TEMModelSettings settings;
  std::string msg;
  // Mode 2 with a second receiver of no signal: divided by 1e-15, not by zero.
  TEMData ratio = HalfSpaceStation(2, {CentralReceiver(), CentralReceiver(0.0)}, {1e-3});
  ASSERT_TRUE(ComputeTEMStation(run, ratio, settings, 0, msg)) << msg;
  TEMData one = HalfSpaceStation(0, {CentralReceiver()}, {1e-3});
  ASSERT_TRUE(ComputeTEMStation(run, one, settings, 0, msg)) << msg;
  const double v0 = one.TEMProfile.TEMStations[0].CalculatedValues[1][0][0] / 1e6;
  const double got = ratio.TEMProfile.TEMStations[0].CalculatedValues[1][0][0];
  EXPECT_TRUE(std::isfinite(got));
  EXPECT_NEAR(got, 1e6 * v0 / 1e-15, 1e-9 * std::fabs(got));
  // Mode 1: the root of the sum of squares; mode 3: difference over sum and the sum.
  TEMData sum = HalfSpaceStation(1, {CentralReceiver(3.0), CentralReceiver(4.0)}, {1e-3});
  ASSERT_TRUE(ComputeTEMStation(run, sum, settings, 0, msg)) << msg;
  EXPECT_NEAR(sum.TEMProfile.TEMStations[0].CalculatedValues[1][0][0], 5e6 * v0,
              1e-9 * 5e6 * std::fabs(v0));
  TEMData diff = HalfSpaceStation(3, {CentralReceiver(3.0), CentralReceiver(1.0)}, {1e-3});
  ASSERT_TRUE(ComputeTEMStation(run, diff, settings, 0, msg)) << msg;
  EXPECT_NEAR(diff.TEMProfile.TEMStations[0].CalculatedValues[1][0][0], 0.5e6, 1e-6);
  EXPECT_NEAR(diff.TEMProfile.TEMStations[0].CalculatedValues[1][1][0], 4e6 * v0,
              1e-9 * 4e6 * std::fabs(v0));
}

TEST(TEMStationModel, PhasesUnwrapFromTheLast) {
  arofdoubleM p{85.0, -85.0};
  UnwrapTEMPhases(p);
  EXPECT_DOUBLE_EQ(p[0], -95.0);
  EXPECT_DOUBLE_EQ(p[1], -85.0);
  arofdoubleM q{-85.0, 85.0, 10.0};
  UnwrapTEMPhases(q);
  EXPECT_DOUBLE_EQ(q[0], 95.0);
  EXPECT_DOUBLE_EQ(q[1], 85.0);
}

// Mode 7 in the frequency domain: receiver 0 normalised by its response over a resistive
// earth, so a resistive earth gives no field and a conductive one gives some.
TEST(TEMStationModel, NormalisedModeUsesTheStationsOwnResistiveReference) {
  TEMTables tables;
  TEMRunContext run{tables, false, nullptr};
  TEMModelSettings settings;
  std::string msg;
  TEMData data = HalfSpaceStation(7, {CentralReceiver()}, {0.01, 1.0});
  data.TEMTimeDomain = false;
  StationData& st = data.TEMProfile.TEMStations[0];
  ASSERT_TRUE(ComputeTEMStation(run, data, settings, 0, msg)) << msg;
  ASSERT_EQ(st.Configuration.TEMReference.Length(), 2);
  const arofcomplexM reference = st.Configuration.TEMReference.Clone();
  for (int t = 0; t < 2; ++t) {
    EXPECT_GT(st.CalculatedValues[0][0][t], 1e-6) << t;
    EXPECT_NE(st.CalculatedValues[1][0][t], NoValue) << t;
  }
  st.Resistivities = {1e30};
  ASSERT_TRUE(ComputeTEMStation(run, data, settings, 0, msg)) << msg;
  for (int t = 0; t < 2; ++t) {
    EXPECT_NEAR(st.CalculatedValues[0][0][t], 0.0, 1e-6) << t;
    // Kept from the first calculation.
    EXPECT_EQ(st.Configuration.TEMReference[t].re, reference[t].re);
  }
}

TEST(TEMStationModel, LinearZone) {
  TEMData none;
  EXPECT_DOUBLE_EQ(EstimateTEMLinearZone(none), 2e29);
  // A decay over four decades: the zone grows from a fifth of the smallest value until
  // the summed log steps fall below 95 % of the first, and never beyond twice the largest.
  TEMData data = HalfSpaceStation(0, {CentralReceiver()}, {1, 2, 3, 4});
  data.TEMProfile.TEMStations[0].ObservedValues[1][0] = {1000.0, 100.0, 10.0, 0.1};
  const double a = EstimateTEMLinearZone(data);
  auto s = [&](double z) {
    double r = 0;
    const arofdoubleM& v = data.TEMProfile.TEMStations[0].ObservedValues[1][0];
    for (int t = 0; t + 1 < 4; ++t) r += std::fabs(SignedLog10(v[t + 1], z) - SignedLog10(v[t], z));
    return r;
  };
  const double s0 = s(0.02);
  EXPECT_LT(s(a) / s0, 0.95);
  EXPECT_GE(s(a / 2) / s0, 0.95);
  TEMModelSettings settings;
  UpdateTEMDataRange(data, settings);
  EXPECT_DOUBLE_EQ(settings.TEMLinearZone, a);
}

}  // namespace
}  // namespace qv::tem

namespace qv::tem {
namespace {

layer Layer(arofdoubleM rho, arofcomplexM boundary) {
  layer l;
  l.ParNodeCount = rho.Length();
  l.Values[0] = rho;
  l.Boundary = boundary;
  return l;
}

TEST(TEMStationModel, LayersUnderEachStation) {
  // Two layers over [0, 100]: the top one with nodes at 0, 50, 100 (10, 1000, 1000),
  // the second a single node; the boundary between them dips from 10 m to 30 m.
  alayers layers{Layer({10.0, 1000.0, 1000.0}, {MakeComplex(0, 0), MakeComplex(100, 0)}),
                 Layer({50.0}, {MakeComplex(0, 10), MakeComplex(100, 30)})};
  TEMData data;
  data.TEMProfile.TEMStations = arStationData(3);
  data.TEMProfile.TEMStations[0].Position = 25;
  data.TEMProfile.TEMStations[1].Position = 40;
  data.TEMProfile.TEMStations[2].Position = 100;
  const TEMLayerIndex index = BuildTEMParamIndex(data, layers);
  EXPECT_EQ(index.TEMParamOffsets[1], 3);
  EXPECT_EQ(index.TEMGeometryOffsets[1], 4);
  BuildTEMLayers(data, layers);
  const arStationData& st = data.TEMProfile.TEMStations;
  // ln-linear: 10 and 1000 give 100 halfway.
  EXPECT_NEAR(st[0].Resistivities[0], 100.0, 1e-9);
  EXPECT_DOUBLE_EQ(st[0].Resistivities[1], 50.0);
  EXPECT_DOUBLE_EQ(st[0].Thicknesses[0], 15.0);
  EXPECT_DOUBLE_EQ(st[2].Thicknesses[0], 30.0);
  // Node weights favour the nearer node and add up to 1; one node gives (1, 0).
  EXPECT_EQ(st[1].LayerColumns[0][0], 0);
  EXPECT_EQ(st[1].LayerColumns[0][1], 1);
  EXPECT_DOUBLE_EQ(st[1].LayerWeights[0].re, 0.2);
  EXPECT_DOUBLE_EQ(st[1].LayerWeights[0].im, 0.8);
  EXPECT_DOUBLE_EQ(st[1].LayerWeights[1].re, 1.0);
  EXPECT_DOUBLE_EQ(st[1].LayerWeights[1].im, 0.0);
  EXPECT_DOUBLE_EQ(st[1].ColumnWeight, 0.6);
  EXPECT_DOUBLE_EQ(st[1].ColumnWeight2, 0.4);
}

// Where the boundary below crosses above the one on top the middle layer is absent
// there: thickness 0, and the layers below keep their depths.
TEST(TEMStationModel, CrossingBoundariesGiveNoLayerThere) {
  alayers layers{Layer({100.0}, {MakeComplex(0, 0), MakeComplex(100, 0)}),
                 Layer({10.0}, {MakeComplex(0, 10), MakeComplex(100, 30)}),
                 Layer({1000.0}, {MakeComplex(0, 20), MakeComplex(100, 20)})};
  TEMData data;
  data.TEMProfile.TEMStations = arStationData(2);
  data.TEMProfile.TEMStations[0].Position = 0;
  data.TEMProfile.TEMStations[1].Position = 100;
  BuildTEMParamIndex(data, layers);
  BuildTEMLayers(data, layers);
  const arStationData& st = data.TEMProfile.TEMStations;
  EXPECT_DOUBLE_EQ(st[0].Thicknesses[1], 10.0);
  EXPECT_DOUBLE_EQ(st[1].Thicknesses[0], 30.0);
  EXPECT_DOUBLE_EQ(st[1].Thicknesses[1], 0.0);
}

}  // namespace
}  // namespace qv::tem
