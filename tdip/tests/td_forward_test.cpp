#include <gtest/gtest.h>

#include <cmath>

#include "numeric/cole_cole.h"
#include "platform/messages.h"
#include "tdip/tests/td_forward_fixture.h"

namespace qv {
namespace {

using tdtest::Quadrupole;

const double kTimes[] = {0.01, 0.03, 0.1, 0.3};

// A time-domain calculation on the flat mesh with the given model and arrays.
struct TDRun {
  ResForwardInversTD td;
  Asource sources;
  explicit TDRun(const std::vector<Quadrupole>& q, const double model[4], int threads = 1,
                 const double* below = nullptr, double depth = 1e30)
      : td(threads) {
    tdtest::BuildFlatMesh(td);
    tdtest::SetModel(td, model, below, depth);
    td.Times = arofdoubleM{kTimes[0], kTimes[1], kTimes[2], kTimes[3]};
    td.FilterFreqCount = 12;
    td.FilterFreqLow = 1e-2;
    td.FilterFreqHigh = 1e4;
    tdtest::SetSurvey(td, q, 4, sources);
    td.MainSources = &sources;
  }
  bool Forward() { return td.BuildTDTimeFilter() && td.CalcForward(true); }
};

const std::vector<Quadrupole> kArrays = {
    {0, 6, 2, 4},    // Wenner a = 2
    {3, 12, 6, 9},   // Wenner a = 3
    {0, 1, 2, 3},    // dipole-dipole a = 1, n = 1
    {2, 4, 10, 12},  // dipole-dipole a = 2, n = 3
};

TEST(TDForward, HomogeneousColeColeHalfSpaceScalesTheDCResponseByTheComplexResistivity) {
  const double dc[4] = {100.0, 0.0, 0.1, 0.5};
  const double cc[4] = {100.0, 0.2, 0.1, 0.5};
  TDRun plain(kArrays, dc), polarised(kArrays, cc);
  ASSERT_TRUE(plain.Forward());
  ASSERT_TRUE(polarised.Forward());
  const ResForwardInversTD& td = polarised.td;
  const complex rho0 = ColeColeComplexResistivity(td.Omegas[0], 100.0, 0.2, 0.1, 0.5);
  for (int i = 0; i < static_cast<int>(kArrays.size()); ++i) {
    const double k = tdtest::GeometricFactor(kArrays[i]);
    // Without polarisation the apparent resistivity is the half-space's, to the accuracy
    // of this coarse mesh (two nodes an electrode spacing) and the wavenumber set: a few
    // percent, most for the closest dipole-dipole.
    const double apparentDC = k * plain.td.Data[i].DCCalc[0];
    EXPECT_NEAR(apparentDC, 100.0, 8.0) << i;
    // The homogeneous system scales with 1 / sigma*, so the polarised response is that of
    // the same mesh times rho*(omega_0) / rho0, and every decay is the filter applied to
    // Im rho* alone.
    EXPECT_NEAR(k * td.Data[i].DCCalc[0], rho0.re / 100.0 * apparentDC, 1e-9 * apparentDC) << i;
    for (int t = 0; t < 4; ++t) {
      double expected = 0.0;
      for (int j = 0; j < td.Omegas.Length(); ++j)
        expected +=
            td.TimeFilter[t][j] * ColeColeComplexResistivity(td.Omegas[j], 100.0, 0.2, 0.1, 0.5).im;
      expected *= 100.0 / rho0.re;
      EXPECT_NEAR(polarised.sources[i].receivers[0].channelsCalc[t + 1], expected,
                  1e-9 * std::fabs(expected))
          << i << " " << t;
      // Without chargeability there is no decay.
      EXPECT_NEAR(plain.sources[i].receivers[0].channelsCalc[t + 1], 0.0, 1e-9) << i;
    }
    EXPECT_EQ(polarised.sources[i].receivers[0].channelsCalc[0], NoValue);  // untouched
  }
}

TEST(TDForward, CurrentAndPotentialElectrodesAreReciprocal) {
  // Two layers of different Cole-Cole parameters, so the response is not a scaled
  // half-space.
  const double top[4] = {50.0, 0.1, 0.05, 0.6};
  const double below[4] = {400.0, 0.3, 0.5, 0.4};
  TDRun run({{1, 4, 7, 11}, {7, 11, 1, 4}}, top, 1, below, 2.0);
  int steps = 0, ends = 0;
  run.td.OnAfterCalcStep = [&](ResForwardInversTD&) { ++steps; };
  run.td.OnAfterCalc = [&](ResForwardInversTD&) { ++ends; };
  ASSERT_TRUE(run.Forward());
  // One step a wavenumber and frequency, one end.
  EXPECT_EQ(steps, run.td.Wavenumbers.Length() * run.td.Omegas.Length());
  EXPECT_EQ(run.td.ProgressTotal, steps);
  EXPECT_EQ(ends, 1);
  const td::source& ab = run.td.Data[0];
  const td::source& mn = run.td.Data[1];
  EXPECT_NEAR(ab.DCCalc[0], mn.DCCalc[0], 1e-10 * std::fabs(ab.DCCalc[0]));
  for (int t = 0; t < 4; ++t)
    EXPECT_NEAR(ab.ChannelCalc[0][t], mn.ChannelCalc[0][t], 1e-9 * std::fabs(ab.ChannelCalc[0][t]));
}

TEST(TDForward, PoleSourcesAndSignedResistances) {
  const double top[4] = {50.0, 0.1, 0.05, 0.6};
  const double below[4] = {400.0, 0.3, 0.5, 0.4};
  // A pole source at 2 and at 9, their dipole, a pole receiver; a reversed receiver.
  const std::vector<Quadrupole> q = {
      {2, -1, 5, 6}, {9, -1, 5, 6}, {2, 9, 5, 6}, {2, -1, 5, -1}, {2, 9, 6, 5}};
  for (bool signedData : {false, true}) {
    TDRun run(q, top, 1, below, 2.0);
    TDWindowSettings w;
    w.SignedResistances = signedData;
    run.td.ApplyWindowSettings(w);
    ASSERT_TRUE(run.Forward());
    const auto& d = run.td.Data;
    // Pole sources use A alone: the dipole is the difference of its two poles.
    const double pole2 = d[0].DCCalc[0], pole9 = d[1].DCCalc[0];
    EXPECT_GT(pole2, 0.0);
    if (signedData) {
      EXPECT_LT(pole9, 0.0);  // 9 lies beyond N: the pole gives a negative value
      EXPECT_NEAR(d[2].DCCalc[0], pole2 - pole9, 1e-12);
      EXPECT_NEAR(d[4].DCCalc[0], -d[2].DCCalc[0], 1e-12);
    } else {
      EXPECT_GT(pole9, 0.0);
      EXPECT_NEAR(d[4].DCCalc[0], d[2].DCCalc[0], 1e-12);
    }
    EXPECT_GT(d[3].DCCalc[0], pole2);  // N at infinity adds the potential at N
  }
}

TEST(TDForward, OneAndFourWorkersGiveTheSameResults) {
  const double top[4] = {50.0, 0.1, 0.05, 0.6};
  const double below[4] = {400.0, 0.3, 0.5, 0.4};
  TDRun one(kArrays, top, 1, below, 2.0), four(kArrays, top, 4, below, 2.0);
  ASSERT_TRUE(one.Forward());
  ASSERT_TRUE(four.Forward());
  ASSERT_TRUE(four.td.HasWorkers());
  for (int i = 0; i < static_cast<int>(kArrays.size()); ++i)
    for (int t = 0; t < 5; ++t)
      EXPECT_EQ(one.sources[i].receivers[0].channelsCalc[t],
                four.sources[i].receivers[0].channelsCalc[t]);
}

TEST(TDForward, FrequencyDomainPhasesAndTheDPCombination) {
  const double cc[4] = {100.0, 0.2, 0.1, 0.5};
  for (bool dp : {false, true}) {
    TDRun run({{0, 6, 2, 4}}, cc);
    TDWindowSettings w;
    // Amplitude and phase at 0.5 Hz and 2 Hz, and a phase without amplitude at 8 Hz.
    w.ChannelKinds = arofintM{4, 5, 4, 5, 5};
    w.ChannelValues = arofdoubleM{0.5, 0.5, 2.0, 2.0, 8.0};
    w.DPParameterMode = dp;
    run.td.ApplyWindowSettings(w);
    run.td.Times = w.ChannelValues;
    // The second receiver has M = N: no potential, so no phase.
    tdtest::SetSurvey(run.td, {{0, 6, 2, 4}, {0, 6, 3, 3}}, 5, run.sources);
    ASSERT_TRUE(run.Forward());
    ASSERT_EQ(run.td.Omegas.Length(), 3);
    const arofdoubleM& out = run.sources[0].receivers[0].channelsCalc;
    auto phase = [](double f) {
      const complex r = ColeColeComplexResistivity(2 * M_PI * f, 100.0, 0.2, 0.1, 0.5);
      return std::atan(r.im / r.re) * 180.0 / M_PI;
    };
    const double fs[] = {0.5, 2.0, 8.0};
    const int phaseChannel[] = {1, 3, 4};
    for (int i = 0; i < 3; ++i) {
      const double expected = dp ? 1.5 * phase(fs[i]) - 0.5 * phase(3 * fs[i]) : phase(fs[i]);
      EXPECT_NEAR(out[phaseChannel[i]], expected, 1e-9) << dp << " " << fs[i];
    }
    // The amplitude is the modulus of the potential: K |V| = |rho*| on the half-space mesh.
    const double k = tdtest::GeometricFactor({0, 6, 2, 4});
    const complex r = ColeColeComplexResistivity(2 * M_PI * 0.5, 100.0, 0.2, 0.1, 0.5);
    EXPECT_NEAR(k * out[0], ComplexAbs(r), 0.03 * ComplexAbs(r));
    EXPECT_NEAR(
        out[0] / out[2],
        ComplexAbs(r) / ComplexAbs(ColeColeComplexResistivity(4 * M_PI, 100.0, 0.2, 0.1, 0.5)),
        1e-9);
    const arofdoubleM& none = run.sources[1].receivers[0].channelsCalc;
    EXPECT_EQ(none[0], 0.0);
    for (int c : phaseChannel) EXPECT_EQ(none[c], NoValue) << dp;
  }
}

TEST(TDForward, InvalidModelsStopWithAMessageAndLeaveTheDataSetAlone) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope(messages);
  for (double rho : {0.0, std::nan("")}) {
    const double cc[4] = {100.0, 0.2, 0.1, 0.5};
    TDRun run(kArrays, cc);
    run.td.ResGrid[40][5] = rho;
    EXPECT_FALSE(run.Forward()) << rho;
    for (const source& s : run.sources)
      for (double v : s.receivers[0].channelsCalc) EXPECT_EQ(v, NoValue);
  }
  EXPECT_EQ(messages.Messages().size(), 2u);
}

TEST(TDForward, DataSetsThatDoNotMatchOrGiveNoDCValueGetNoNumbers) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope(messages);
  const double cc[4] = {100.0, 0.2, 0.1, 0.5};
  // M = N: the receiver measures nothing, so there is no DC value to divide by.
  TDRun run({{0, 6, 2, 4}, {0, 6, 3, 3}}, cc);
  ASSERT_TRUE(run.Forward());
  EXPECT_EQ(run.td.Data[1].DCCalc[0], 0.0);
  for (int t = 1; t <= 4; ++t) {
    EXPECT_EQ(run.sources[1].receivers[0].channelsCalc[t], NoValue);
    EXPECT_NE(run.sources[0].receivers[0].channelsCalc[t], NoValue);
  }
  EXPECT_TRUE(messages.Messages().empty());

  // The main data set lost a record meanwhile: nothing is copied.
  Asource shorter(1);
  shorter[0].receivers = DynArray<grpar>(1);
  shorter[0].receivers[0].channelsCalc = arofdoubleM(5, NoValue);
  run.td.MainSources = &shorter;
  ASSERT_TRUE(run.td.CalcForward(false));
  for (double v : shorter[0].receivers[0].channelsCalc) EXPECT_EQ(v, NoValue);
  EXPECT_EQ(messages.Messages().size(), 1u);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Rows of the inverted data vector and reference channels, for one receiver whose
// channels 0..4 are observed except channel 2 (and channel 4 is the last observed one).
TEST(TDForwardStorage, NumbersTheInvertedValuesAndTheirReferenceChannels) {
  struct Case {
    bool res, ip;
    int dataKind;
    bool frequencyData, module;
    int dataCount;
    std::vector<int> rows;  // DataIndex of channels 0..4
    std::vector<int> refs;  // RefChannel of channels 0..4
  };
  const Case cases[] = {
      {false, true, 1, false, false, 4, {0, 1, -1, 2, 3}, {-1, -1, -1, -1, -1}},
      {true, true, 1, false, false, 5, {1, 2, -1, 3, 4}, {-1, -1, -1, -1, -1}},
      {true, false, 1, false, false, 1, {-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}},
      // Differential: each window refers to the next observed one; the last has none.
      {false, true, 2, false, false, 3, {0, 1, -1, 2, -1}, {1, 3, -1, 4, -1}},
      // V(t)/V(0): the first inverted channel is the receiver's reference.
      {false, true, 3, false, false, 4, {0, 1, -1, 2, 3}, {0, -1, -1, -1, -1}},
      // Spectra (amplitude, phase, amplitude, phase, amplitude): amplitudes only with
      // "Module"; the differential rule is for decays only.
      {false, true, 2, true, false, 1, {-1, 0, -1, -1, -1}, {-1, -1, -1, -1, -1}},
      {false, true, 1, true, true, 3, {0, 1, -1, -1, 2}, {-1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    ResForwardInversTD td(1);
    td.TDNodeColumns = 3;
    td.TDNodeRows = 2;
    td.InvertResistivity = c.res;
    td.InvertIP = c.ip;
    td.DataKind = c.dataKind;
    TDWindowSettings w;
    if (c.frequencyData) {
      w.ChannelKinds = arofintM{4, 5, 4, 5, 4};
      w.ChannelValues = arofdoubleM{1.0, 1.0, 2.0, 2.0, 3.0};
    }
    w.InvertAmplitudes = c.module;
    td.ApplyWindowSettings(w);
    td.Times = arofdoubleM{0.1, 0.2, 0.3, 0.4, 0.5};
    Asource sources;
    tdtest::SetSurvey(td, {{0, 1, 2, 3}}, 5, sources);
    td.Data[0].ChannelObs[0][2] = NoValue;
    if (c.frequencyData) td.Data[0].ChannelObs[0][3] = NoValue;
    td.PrepareForwardStorage();
    EXPECT_EQ(td.NodeCount, 6);
    EXPECT_EQ(td.CellCount, 2);
    EXPECT_EQ(td.ReceiverCount, 1);
    EXPECT_EQ(td.DataCount, c.dataCount) << c.dataKind << c.frequencyData << c.module;
    for (int ch = 0; ch < 5; ++ch) {
      EXPECT_EQ(td.Data[0].DataIndex[0][ch], c.rows[ch]) << c.dataKind << " " << ch;
      EXPECT_EQ(td.Data[0].RefChannel[0][ch], c.refs[ch]) << c.dataKind << " " << ch;
    }
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(TDForward, ResistivityOnlyInversionStepsSolveTheFirstFrequencyAlone) {
  const double cc[4] = {100.0, 0.2, 0.1, 0.5};
  TDRun full({{0, 6, 2, 4}}, cc), dcOnly({{0, 6, 2, 4}}, cc), dp({{0, 6, 2, 4}}, cc);
  ASSERT_TRUE(full.Forward());
  // The third harmonic belongs to spectra only: decays ignore the DP option.
  TDWindowSettings w;
  w.DPParameterMode = true;
  dp.td.ApplyWindowSettings(w);
  ASSERT_TRUE(dp.Forward());
  for (int t = 0; t < 5; ++t)
    EXPECT_EQ(dp.sources[0].receivers[0].channelsCalc[t],
              full.sources[0].receivers[0].channelsCalc[t]);

  dcOnly.td.Inverting = true;
  dcOnly.td.InvertIP = false;
  dcOnly.td.InvertResistivity = true;
  int steps = 0;
  dcOnly.td.OnAfterCalcStep = [&](ResForwardInversTD&) { ++steps; };
  ASSERT_TRUE(dcOnly.Forward());
  EXPECT_EQ(steps, 0);  // no events while inverting
  const td::source& a = full.td.Data[0];
  const td::source& b = dcOnly.td.Data[0];
  EXPECT_EQ(b.DCCalc[0], a.DCCalc[0]);
  // Each decay is the first frequency's filter weight times Im V there.
  const double imV = ColeColeComplexResistivity(full.td.Omegas[0], 100.0, 0.2, 0.1, 0.5).im /
                     ColeColeComplexResistivity(full.td.Omegas[0], 100.0, 0.2, 0.1, 0.5).re *
                     b.DCCalc[0];
  for (int t = 0; t < 4; ++t)
    EXPECT_NEAR(b.ChannelCalc[0][t], full.td.TimeFilter[t][0] * imV,
                1e-9 * std::fabs(full.td.TimeFilter[t][0] * imV));
}

}  // namespace
}  // namespace qv
