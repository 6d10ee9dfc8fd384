/*
 * Runs TEM stations on small layered models and checks the masks, responses and Jacobians that
 * come back. Loop and VerticalAt build the configuration; TEMStationResponse or
 * TEMStationDerivatives then takes it with mask rows, channels, layer thicknesses and layer
 * resistivities, in that order. The last test goes through ComputeTEMStation instead and reads the
 * result from the station data. Each run context is built on the tables declared beside it, so
 * calls that share a run also share tables. Response rows keep the full channel length, with
 * NoValue where the mask has none.
 */
#include "engine/tem/tem_station.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>

#include "engine/tem/tem_response.h"
#include "engine/tem/tem_waveforms.h"

namespace qv::tem {
namespace {

using cplx = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

arofcomplexM Square(double h) {
  // The first vertex is repeated at the end to close the ring, which runs counter-clockwise. h is
  // half the side, so Square(50) is a loop of 100 by 100.
  return {MakeComplex(-h, -h), MakeComplex(h, -h), MakeComplex(h, h), MakeComplex(-h, h),
          MakeComplex(-h, -h)};
}

ABCDMNOPrecords VerticalAt(double x, double y, bool dbdt = true) {
  ABCDMNOPrecords item;
  item.ReceiverKind = kVerticalMagneticReceiver;
  item.ReceiverPoints = {MakeComplex(x, y)};
  item.DbDt = dbdt;
  timerecord step;
  DefaultTimerecord(step);
  item.Waveforms = {step};
  return item;
}

multireceiver Loop(int outputType, DynArray<ABCDMNOPrecords> items) {
  multireceiver c;
  c.SourceKind = c.SourceCode = kLoopSource;
  c.SourceVertices = Square(50);
  c.OutputType = outputType;
  c.Items = items;
  return c;
}

TEST(TEMStation, MasksSelectAndExpand) {
  const arofdoubleM mask{1.0, NoValue, 3.0, NoValue};
  const arofdoubleM values{10, 20, 30, 40};
  const arofdoubleM picked = SelectValid(mask, values);
  // The mask selects by validity, not by value: 1.0 and 3.0 both count, so positions 0 and 2 give
  // the compact list {10, 30}.
  ASSERT_EQ(picked.Length(), 2);
  EXPECT_EQ(picked[1], 30);
  const arofdoubleM back = ExpandValid(mask, picked);
  EXPECT_EQ(back[0], 10);
  EXPECT_EQ(back[1], NoValue);
  EXPECT_EQ(back[2], 30);
  const arofcomplexM c = ExpandValidComplex(mask, {MakeComplex(1, 2)});
  EXPECT_EQ(c[0].im, 2);
  EXPECT_EQ(c[2].re, NoValue);  // the compact list ran short
  EXPECT_EQ(c[3].im, NoValue);
  EXPECT_EQ(ComplexRealParts({MakeComplex(4, 5)})[0], 4);
  // Frequency domain: a value in either table makes the channel valid.
  const ararofdoubleM m =
      TEMStationMasks({{NoValue, 2.0, NoValue}}, {{5.0, NoValue, NoValue}}, false);
  // Channel 0 is valid only through the second table and channel 1 only through the first. The
  // mask holds 1.0 for both, not the 5.0 or 2.0 found there.
  EXPECT_EQ(m[0][0], 1.0);
  EXPECT_EQ(m[0][1], 1.0);
  EXPECT_EQ(m[0][2], NoValue);
}

TEST(TEMStation, ResponsesFollowMasksAndScale) {
  TEMTables tables;
  TEMRunContext run{tables, true, nullptr};
  const arofdoubleM channels{1e-4, 1e-3, 1e-2};
  multireceiver c = Loop(0, {VerticalAt(0, 0), VerticalAt(0, 0)});
  c.Items[1].Scale = 2.0;
  // One data row for two items: the second item uses it too.
  const ararofdoubleM masks{{1.0, NoValue, 1.0}};
  DynArray<arofcomplexM> out;
  const TEMRunResult r = TEMStationResponse(run, c, masks, channels, out, {}, {100.0}, {}, "S");
  ASSERT_TRUE(r.Ok()) << r.error;
  ASSERT_EQ(out.Length(), 2);
  EXPECT_EQ(out[0][1].re, NoValue);
  // Without a nonzero response the two doubling checks below would also pass on 0 = 2 * 0.
  EXPECT_NE(out[0][0].re, 0.0);
  EXPECT_DOUBLE_EQ(out[1][0].re, 2 * out[0][0].re);
  EXPECT_DOUBLE_EQ(out[1][2].re, 2 * out[0][2].re);

  // The Jacobian block of the scaled item is doubled too.
  TEMJacobian j;
  ASSERT_TRUE(TEMStationDerivatives(run, c, {{1.0, NoValue, 1.0}, {1.0, NoValue, 1.0}}, channels, j,
                                    {30.0}, {100.0, 10.0}, {}, "S")
                  .Ok());
  ASSERT_EQ(j.byResistivity.Length(), 2);
  ASSERT_EQ(j.byThickness.Length(), 1);
  // Columns run item by item: 2 items of 3 channels give 6, so column 1 is the masked channel of
  // the first item and column 3 is channel 0 of the scaled one.
  ASSERT_EQ(j.byResistivity[0].Length(), 6);
  EXPECT_EQ(j.byResistivity[0][1], NoValue);
  EXPECT_DOUBLE_EQ(j.byResistivity[0][3], 2 * j.byResistivity[0][0]);

  // A mask row has to match the channel count, so two entries against three channels fail, and so
  // does an empty mask list.
  EXPECT_FALSE(TEMStationResponse(run, c, {{1.0, 1.0}}, channels, out, {}, {100.0}, {}, "S").Ok());
  EXPECT_FALSE(TEMStationResponse(run, c, {}, channels, out, {}, {100.0}, {}, "S").Ok());
}

// Another mask of the same count selects other times: their weights must follow.
TEST(TEMStation, OtherChannelsOfTheSameCountAreReweighted) {
  TEMTables tables;
  TEMRunContext run{tables, true, nullptr};
  const arofdoubleM channels{1e-4, 1e-3, 1e-2};
  multireceiver reused = Loop(0, {VerticalAt(0, 0)});
  DynArray<arofcomplexM> first, second, fresh;
  ASSERT_TRUE(
      TEMStationResponse(run, reused, {{1.0, 1.0, NoValue}}, channels, first, {}, {100.0}, {}, "S")
          .Ok());
  // The same configuration goes in again, with whatever the first call left in its items. Both
  // masks select two channels, so a comparison of counts alone could not tell them apart.
  ASSERT_TRUE(
      TEMStationResponse(run, reused, {{NoValue, 1.0, 1.0}}, channels, second, {}, {100.0}, {}, "S")
          .Ok());
  multireceiver other = Loop(0, {VerticalAt(0, 0)});
  ASSERT_TRUE(
      TEMStationResponse(run, other, {{NoValue, 1.0, 1.0}}, channels, fresh, {}, {100.0}, {}, "S")
          .Ok());
  EXPECT_DOUBLE_EQ(second[0][2].re, fresh[0][2].re);
  // Channel 1 is valid under both masks, but it is the second selected time in the first call and
  // the first in the other. Its value must not depend on that position.
  EXPECT_DOUBLE_EQ(second[0][1].re, first[0][1].re);
}

TEST(TEMStation, StaticFieldNormalisationFillsOnlyTheFirstBlock) {
  TEMTables tables;
  TEMRunContext run{tables, true, nullptr};
  const arofdoubleM channels{1e-4, 1e-3};
  multireceiver c = Loop(6, {VerticalAt(0, 0), VerticalAt(10, 0), VerticalAt(0, 10)});
  const ararofdoubleM masks(3, arofdoubleM{1.0, 1.0});
  TEMJacobian j;
  ASSERT_TRUE(
      TEMStationDerivatives(run, c, masks, channels, j, {30.0}, {100.0, 10.0}, {}, "S").Ok());
  for (const arofdoubleM& row : j.byResistivity) {
    EXPECT_NE(row[0], 0.0);
    // Three items of two channels make six columns: the first block is columns 0 and 1, and
    // columns 2 to 5 of the other items must be exactly 0.
    for (int col = 2; col < 6; ++col) EXPECT_EQ(row[col], 0.0) << col;
  }
}

// Central differences of the output quantities against the Jacobian, for the ratio
// (type 2) and the normalised difference and sum (type 3) in the time domain and the
// amplitude ratio (type 9) in the frequency domain.
TEST(TEMStation, OutputTypeDerivativesMatchCentralDifferences) {
  const arofdoubleM rho{100.0, 10.0}, h{30.0};
  struct Case {
    int type;
    bool td;
  };
  for (Case k : {Case{2, true}, Case{3, true}, Case{9, false}}) {
    TEMTables tables;
    TEMRunContext run{tables, k.td, nullptr};
    const arofdoubleM channels = k.td ? arofdoubleM{1e-4, 1e-3} : arofdoubleM{1.0, 0.01};
    multireceiver c = Loop(k.type, {VerticalAt(0, 0, false), VerticalAt(80, 0, false)});
    const ararofdoubleM masks(2, arofdoubleM{1.0, 1.0});
    // The output quantity of group g at channel ch.
    auto output = [&](const arofdoubleM& r, const arofdoubleM& t, int g, int ch) {
      multireceiver m = c;
      // Each evaluation gets its own item array, so the perturbed runs do not work on the items
      // that c passes to the Jacobian call.
      m.Items = c.Items.Clone();
      DynArray<arofcomplexM> out;
      EXPECT_TRUE(TEMStationResponse(run, m, masks, channels, out, t, r, {}, "S").Ok());
      const cplx F0(out[0][ch].re, out[0][ch].im), F1(out[1][ch].re, out[1][ch].im);
      if (k.type == 9) return std::abs(F0) / std::abs(F1);
      if (k.type == 2) return F0.real() / F1.real();
      return g == 0 ? (F0.real() - F1.real()) / (F0.real() + F1.real()) : F0.real() + F1.real();
    };
    TEMJacobian jac;
    ASSERT_TRUE(TEMStationDerivatives(run, c, masks, channels, jac, h, rho, {}, "S").Ok());
    const int groups = k.type == 3 ? 2 : 1;
    // Type 3 writes its two groups one after the other in a row: with two time channels block is
    // 2, and channel 1 of the sum sits in column 1 * 2 + 1 = 3.
    const int block = (k.td ? 1 : 2) * channels.Length();
    for (int p = 0; p < 3; ++p) {
      const bool thick = p == 2;
      // Parameters 0 and 1 are the resistivities and 2 is the thickness. The step is relative, so
      // a resistivity of 100 moves by 0.01 each way.
      const double x = thick ? h[0] : rho[p], dx = 1e-4 * x;
      // Clones are needed because the next two statements change one entry in place, while rho and
      // h must stay at the centre point for the other parameters.
      arofdoubleM r1 = rho.Clone(), r2 = rho.Clone(), t1 = h.Clone(), t2 = h.Clone();
      (thick ? t1[0] : r1[p]) += dx;
      (thick ? t2[0] : r2[p]) -= dx;
      for (int g = 0; g < groups; ++g) {
        for (int ch = 0; ch < channels.Length(); ++ch) {
          const double fd = (output(r1, t1, g, ch) - output(r2, t2, g, ch)) / (2 * dx);
          const double an = (thick ? jac.byThickness[0] : jac.byResistivity[p])[g * block + ch];
          // The absolute term, scaled by the output itself, covers derivatives near zero, where
          // rounding in the difference of two almost equal outputs outweighs the relative
          // tolerance.
          EXPECT_NEAR(an, fd, 1e-4 * std::abs(fd) + 1e-12 * std::abs(output(rho, h, g, ch)))
              << "type " << k.type << " p " << p << " g " << g << " ch " << ch;
        }
      }
    }
  }
}

TEST(TEMStation, ZeroDenominatorGivesAZeroRowNotANaN) {
  TEMTables tables;
  TEMRunContext run{tables, true, nullptr};
  // Item 1: a current element has no field at a vertical receiver, so F1 = 0.
  multireceiver c;
  c.SourceKind = c.SourceCode = kCurrentElementSource;
  c.SourceVertices = {MakeComplex(0, 0), MakeComplex(1, 0)};
  c.OutputType = 2;
  ABCDMNOPrecords line;
  line.ReceiverKind = kElectricDipoleReceiver;
  line.ReceiverPoints = {MakeComplex(50, 0), MakeComplex(1, 0)};
  ABCDMNOPrecords vertical = VerticalAt(0, 50);
  c.Items = {line, vertical};
  TEMJacobian j;
  // The ratio of type 2 divides by F1, yet the call must still succeed: the zero divisor is
  // reported in the notes and the entry is written as 0.
  const TEMRunResult r =
      TEMStationDerivatives(run, c, {{1.0}, {1.0}}, {1e-3}, j, {}, {100.0}, {}, "Zero");
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_NE(r.notes.find("zero denominator"), std::string::npos);
  EXPECT_EQ(j.byResistivity[0][0], 0.0);
}

// What the TDEM window and the joint inversion compute for a station: a 50 m central
// loop (a 256-gon) on 1 ohm·m, from 1 µs, in microvolts per ampere of dB/dt, against the
// closed form -(1/(σa³))[3 erf(θa) - (2/√π) θa (3 + 2θ²a²) e^{-θ²a²}], θ = √(μ0σ/4t).
TEST(TEMStation, ACentralLoopStationOnConductiveGroundFollowsTheClosedForm) {
  constexpr double kPi = 3.14159265358979323846;
  TEMData data;
  data.TEMProfile.ChannelList = {1e-6, 3e-6, 1e-5, 1e-4, 1e-3};
  StationData st;
  st.StationName = "C";
  st.Resistivities = {1.0};
  multireceiver& c = st.Configuration;
  c.SourceKind = c.SourceCode = kLoopSource;
  // The modulo makes vertex 256 use angle 0 again, so the polygon closes on exactly the same
  // point; the sine of a rounded 2π would miss it slightly.
  for (int i = 0; i <= 256; ++i) {
    const double a = 2 * kPi * (i % 256) / 256;
    c.SourceVertices.Append(MakeComplex(50 * std::cos(a), 50 * std::sin(a)));
  }
  ABCDMNOPrecords item;
  item.ReceiverKind = kVerticalMagneticReceiver;
  item.ReceiverPoints = {MakeComplex(0, 0)};
  item.DbDt = true;
  timerecord step;
  DefaultTimerecord(step);
  item.Waveforms = {step};
  c.Items = {item};
  // Valid observations are given only under index 1, the index from which the calculated values
  // are read back below.
  st.ObservedValues[1] = {arofdoubleM(5, 1.0)};
  st.ObservedValues[0] = {arofdoubleM(5, NoValue)};
  data.TEMProfile.TEMStations = {st};
  TEMTables tables;
  TEMRunContext run{tables};
  std::string message;
  ASSERT_TRUE(ComputeTEMStation(run, data, TEMModelSettings{}, 0, message)) << message;
  const arofdoubleM& out = data.TEMProfile.TEMStations[0].CalculatedValues[1][0];
  for (int k = 0; k < 5; ++k) {
    const double t = data.TEMProfile.ChannelList[k];
    // This is θa of the closed form with σ = 1 and a = 50: about 28 at 1 µs, 2.8 at 0.1 ms and
    // 0.89 at 1 ms, so the channels span early to late times.
    const double ta = std::sqrt(MU0 * 1.0 / (4 * t)) * 50.0;
    const double closed =
        -(1.0 / (50.0 * 50.0 * 50.0)) *
        (3 * std::erf(ta) - 2 / std::sqrt(kPi) * ta * (3 + 2 * ta * ta) * std::exp(-ta * ta));
    // The output has the opposite sign to the closed form and is 1e6 times larger. At 1 µs only
    // the term 3 erf(θa) matters: closed is about -3/50³ = -2.4e-5, so out must lie within 1% of
    // 24.
    EXPECT_NEAR(out[k], -1e6 * closed, 0.01 * 1e6 * std::abs(closed)) << t;
  }
}

}  // namespace
}  // namespace qv::tem
