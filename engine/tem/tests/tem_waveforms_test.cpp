#include "engine/tem/tem_waveforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace qv::tem {
namespace {

// The relaxation spectrum F(ω) = 1/(1 + iωτ): its step-off response is e^{-t/τ}.
constexpr double kTau = 1e-3;

double Channel(const TEMTables& tables, const ABCDMNOPrecords& item, int c) {
  const arofdoubleM& w = tables.TEMPulseFilters[item.PulseIndex[c]].Weights;
  double v = 0.0;
  for (int j = 0; j < w.Length(); ++j) {
    v += std::imag(1.0 / std::complex<double>(1.0, tables.TEMFrequencies[j] * kTau)) * w[j];
  }
  return v;
}

timerecord Trapezoid(double onTime, double offTime, int pulses) {
  timerecord w;
  DefaultTimerecord(w);
  w.OnTime = onTime;
  w.OffTime = offTime;
  w.PulseCount = pulses;
  return w;
}

multireceiver OneItem(const timerecord& w, const arofdoubleM& times, bool dbdt = false) {
  multireceiver c;
  ABCDMNOPrecords item;
  item.Waveforms = {w};
  item.Times = times;
  item.DbDt = dbdt;
  c.Items = {item};
  return c;
}

TEST(TEMWaveforms, BipolarPulsesGiveTheirImpulsesAndDecay) {
  TEMTables tables;
  multireceiver c = OneItem(Trapezoid(0.01, 0.01, 2), {1e-3});
  TEMPrepareWaveforms(tables, c, 0, true);
  const arofcomplexM& imp = c.Items[0].Waveforms[0].Impulses;
  const double expected[8][2] = {{0, 1},      {-0.005, 0}, {-0.01, -1}, {-0.01, 0},
                                 {-0.02, -1}, {-0.025, 0}, {-0.03, 1},  {-0.03, 0}};
  ASSERT_EQ(imp.Length(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(imp[i].re, expected[i][0], 1e-15) << i;
    EXPECT_DOUBLE_EQ(imp[i].im, expected[i][1]) << i;
  }
  EXPECT_NEAR(Channel(tables, c.Items[0], 0), 0.3678627, 1e-3);
  // e^{-1} - e^{-11} - e^{-21} + e^{-31}, the closed form of the train.
  EXPECT_NEAR(Channel(tables, c.Items[0], 0), std::exp(-1.0) - std::exp(-11.0), 1e-3);
  EXPECT_EQ(tables.TEMFrequencies.Length(), kTEMFrequencyCount);
}

TEST(TEMWaveforms, UnsetOrHugePulseLengthIsAUnitStep) {
  for (double onTime : {-1.0, 20000.0, std::numeric_limits<double>::quiet_NaN()}) {
    TEMTables tables;
    multireceiver c = OneItem(Trapezoid(onTime, -1.0, 3), {1e-3, 3e-3});
    TEMPrepareWaveforms(tables, c, 0, true);
    const timerecord& w = c.Items[0].Waveforms[0];
    EXPECT_EQ(w.WaveKind, kStepWave) << onTime;
    ASSERT_EQ(w.Impulses.Length(), 1);
    EXPECT_DOUBLE_EQ(w.Impulses[0].im, 1.0);
    EXPECT_NEAR(Channel(tables, c.Items[0], 0), std::exp(-1.0), 1e-3);
    EXPECT_NEAR(Channel(tables, c.Items[0], 1), std::exp(-3.0), 1e-3);
  }
  // A table of one point cannot be read as a pulse either.
  TEMTables tables;
  timerecord table;
  DefaultTimerecord(table);
  table.WaveKind = kTableWave;
  table.CurrentPoints = {MakeComplex(0.0, 1.0)};
  multireceiver c = OneItem(table, {1e-3});
  TEMPrepareWaveforms(tables, c, 0, true);
  EXPECT_EQ(c.Items[0].Waveforms[0].WaveKind, kStepWave);
  EXPECT_NEAR(Channel(tables, c.Items[0], 0), std::exp(-1.0), 1e-3);
}

// A linear ramp-off of length R: τy' + y = I gives y = 1 - t/R + (τ/R)(1 - e^{-t/τ})
// during the ramp and (τ/R) e^{-t/τ}(e^{R/τ} - 1) after it.
TEST(TEMWaveforms, RampOffFollowsTheLinearRampResponse) {
  const double R = 5e-4;
  timerecord w = Trapezoid(0.02, 0.02, 1);
  w.RampOff = R;
  TEMTables tables;
  multireceiver c = OneItem(w, {2e-4, 2e-3});
  TEMPrepareWaveforms(tables, c, 0, true);
  const double during = 1 - 2e-4 / R + kTau / R * (1 - std::exp(-2e-4 / kTau));
  const double after = kTau / R * std::exp(-2e-3 / kTau) * (std::exp(R / kTau) - 1);
  EXPECT_NEAR(Channel(tables, c.Items[0], 0), during, 2e-3);
  EXPECT_NEAR(Channel(tables, c.Items[0], 1), after, 1e-3);
  // Before the end of the ramp only the part passed is represented, scaled by t/R.
  const arofcomplexM& imp = c.Items[0].Waveforms[0].Impulses;
  double total = 0.0;
  for (const complex& i : imp) total += i.im;
  EXPECT_NEAR(total, 1.0, 1e-6);  // the last channel (after the ramp) saw all of it
}

TEST(TEMWaveforms, GatesAverageAndDerivativesUseTheSineKind) {
  TEMTables tables;
  multireceiver c = OneItem(Trapezoid(-1, -1, 1), {1e-3, 1e-3});
  // Channel 0 a point sample, channel 1 a gate of width τ: the mean of e^{-t/τ} over it.
  c.Items[0].Gates = {TEMGate{1e-3, 1.0, 0.0, 0}};
  c.Items[0].ChannelKeys = {1.0, 2.0};
  c.Items[0].Gates.Append(TEMGate{1e-3, 2.0, kTau, 0});
  TEMPrepareWaveforms(tables, c, 0, true);
  EXPECT_NEAR(Channel(tables, c.Items[0], 0), std::exp(-1.0), 1e-3);
  // Equal time, flag and impulses share one vector, whatever the gate width.
  EXPECT_EQ(c.Items[0].PulseIndex[0], c.Items[0].PulseIndex[1]);

  TEMTables gated;
  multireceiver g = OneItem(Trapezoid(-1, -1, 1), {1e-3});
  g.Items[0].Gates = {TEMGate{1e-3, 1.0, kTau, 0}};
  TEMPrepareWaveforms(gated, g, 0, true);
  const double mean = std::exp(-1.0) * 2 * std::sinh(0.5);
  EXPECT_NEAR(Channel(gated, g.Items[0], 0), mean, 1e-3);

  // dB/dt: the sine kind on Im F itself gives -e^{-t/τ}/τ.
  multireceiver d = OneItem(Trapezoid(-1, -1, 1), {1e-3}, true);
  TEMPrepareWaveforms(gated, d, 0, true);
  EXPECT_NE(d.Items[0].PulseIndex[0], g.Items[0].PulseIndex[0]);
  EXPECT_NEAR(Channel(gated, d.Items[0], 0) * kTau, -std::exp(-1.0), 1e-3);
}

TEST(TEMWaveforms, ChannelKeysChooseTheWaveformAndStationsShareVectors) {
  TEMTables tables;
  multireceiver c = OneItem(Trapezoid(-1, -1, 1), {1e-3, 1e-3});
  ABCDMNOPrecords& item = c.Items[0];
  item.Waveforms.Append(Trapezoid(2e-3, 2e-3, 1));
  item.ChannelKeys = {1.0, 2.0};
  item.Gates = {TEMGate{1e-3, 1.0, 0.0, 0}, TEMGate{1e-3, 2.0, 0.0, 1}};
  TEMPrepareWaveforms(tables, c, 0, true);
  EXPECT_EQ(item.WaveformIndex[1], 1);
  EXPECT_NEAR(Channel(tables, item, 0), std::exp(-1.0), 1e-3);
  EXPECT_NEAR(Channel(tables, item, 1), std::exp(-1.0) - std::exp(-3.0), 1e-3);

  // Another station with the same step and time takes the first vector.
  multireceiver other = OneItem(Trapezoid(-1, -1, 1), {1e-3});
  const int entries = tables.TEMPulseFilters.Length();
  TEMPrepareWaveforms(tables, other, 0, true);
  EXPECT_EQ(other.Items[0].PulseIndex[0], item.PulseIndex[0]);
  EXPECT_EQ(tables.TEMPulseFilters.Length(), entries);
}

// Files can hold anything: none of it may index out of range or leave a NaN behind.
TEST(TEMWaveforms, HostileWaveformsStayFinite) {
  TEMTables tables;
  multireceiver c = OneItem(Trapezoid(1e-3, 1e-3, 2000000000), {1e-3, -5e-4, 2e-3});
  ABCDMNOPrecords& item = c.Items[0];
  item.Gates = {TEMGate{1e-3, 1.0, std::numeric_limits<double>::quiet_NaN(), 0},
                TEMGate{2e-3, 1.0, 0.0, 99}};
  item.ChannelKeys = {1.0};  // not one per channel: not used
  TEMPrepareWaveforms(tables, c, 0, true);
  EXPECT_EQ(item.Waveforms[0].Impulses.Length(), kTEMMaxPulses * 4);
  EXPECT_EQ(item.WaveformIndex[2], 0);
  for (int ch = 0; ch < 3; ++ch) EXPECT_TRUE(std::isfinite(Channel(tables, item, ch))) << ch;

  multireceiver bare;
  bare.Items.SetLength(1);
  bare.Items[0].Times = {1e-3};
  TEMPrepareWaveforms(tables, bare, 0, true);
  ASSERT_EQ(bare.Items[0].Waveforms.Length(), 1);
  EXPECT_NEAR(Channel(tables, bare.Items[0], 0), std::exp(-1.0), 1e-3);

  multireceiver frequencyMode = OneItem(Trapezoid(1e-3, 1e-3, 1), {1.0});
  TEMPrepareWaveforms(tables, frequencyMode, 0, false);
  EXPECT_TRUE(frequencyMode.Items[0].PulseIndex.IsEmpty());
}

}  // namespace
}  // namespace qv::tem
