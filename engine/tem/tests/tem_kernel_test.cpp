#include "engine/tem/tem_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <mutex>
#include <vector>

#include "engine/tem/tem_pool.h"
#include "engine/tem/tem_waveforms.h"

namespace qv::tem {
namespace {

using cplx = std::complex<double>;
constexpr double kPi = 3.14159265358979323846;

cplx D(complex c) {
  return {c.re, c.im};
}

arofcomplexM Polygon(int sides, double radius) {
  arofcomplexM p;
  for (int i = 0; i <= sides; ++i) {
    const double a = 2 * kPi * (i % sides) / sides;
    p.Append(MakeComplex(radius * std::cos(a), radius * std::sin(a)));
  }
  return p;
}

// A loop source with a vertical dB/dt receiver at its centre, step switch-off.
multireceiver CentralLoop(const arofcomplexM& loop, const arofdoubleM& times, bool dbdt = true) {
  multireceiver c;
  c.SourceKind = c.SourceCode = kLoopSource;
  c.SourceVertices = loop;
  ABCDMNOPrecords item;
  item.ReceiverKind = kVerticalMagneticReceiver;
  item.ReceiverPoints = {MakeComplex(0, 0)};
  item.DbDt = dbdt;
  item.Times = times;
  timerecord step;
  DefaultTimerecord(step);
  item.Waveforms = {step};
  c.Items = {item};
  return c;
}

TEST(TEMKernel, OneLayerAndItsDerivatives) {
  const double omega = 2 * kPi * 100, lambda = 0.01, rho = 50;
  TEMSurfaceResult r;
  TEMSurfaceValues(true, arofcomplexM{MakeComplex(rho, 0)}, {}, true, lambda, omega, r);
  const cplx u = std::sqrt(cplx(lambda * lambda, omega * MU0 / rho));
  const cplx du = -cplx(0, omega * MU0 / 2) / (rho * rho * u);
  EXPECT_NEAR(std::abs(D(r.Y) - u), 0.0, 1e-12 * std::abs(u));
  EXPECT_NEAR(std::abs(D(r.Z) - rho * u), 0.0, 1e-12 * std::abs(rho * u));
  EXPECT_NEAR(std::abs(D(r.dYdRho[0]) - du), 0.0, 1e-12 * std::abs(du));
  EXPECT_NEAR(std::abs(D(r.dZdRho[0]) - (u + rho * du)), 0.0, 1e-12 * std::abs(u));
  EXPECT_TRUE(r.dYdH.IsEmpty());
  EXPECT_EQ(FindPeriodIndex({1.0, 2.0}, 2.0 + 5e-9), 1);
  EXPECT_EQ(FindPeriodIndex({1.0, 2.0}, 3.0), -1);
}

// The analytic chain rule against central differences of the recursion itself, in all
// three layers and both modes (relative step 1e-4).
TEST(TEMKernel, SurfaceDerivativesMatchCentralDifferences) {
  const arofdoubleM rho0{100.0, 10.0, 300.0};
  const arofdoubleM h0{30.0, 50.0};
  const double omega = 2 * kPi * 30;
  for (double lambda : {1e-4, 3e-3, 0.05}) {
    auto eval = [&](const arofdoubleM& rho, const arofdoubleM& h, bool derivs) {
      arofcomplexM c(rho.Length());
      for (int j = 0; j < rho.Length(); ++j) c[j] = MakeComplex(rho[j], 0);
      TEMSurfaceResult r;
      TEMSurfaceValues(derivs, c, h, true, lambda, omega, r);
      return r;
    };
    const TEMSurfaceResult a = eval(rho0, h0, true);
    // Central differences of Y_1 and Z_1 under a change dx of one parameter.
    auto diff = [&](auto perturbed, double x) {
      const double dx = 1e-4 * x;
      const TEMSurfaceResult up = perturbed(dx), down = perturbed(-dx);
      return std::pair<cplx, cplx>((D(up.Y) - D(down.Y)) / (2 * dx),
                                   (D(up.Z) - D(down.Z)) / (2 * dx));
    };
    for (int j = 0; j < 3; ++j) {
      auto byRho = [&](double d) {
        arofdoubleM r = rho0.Clone();
        r[j] += d;
        return eval(r, h0, false);
      };
      const auto [dY, dZ] = diff(byRho, rho0[j]);
      EXPECT_NEAR(std::abs(D(a.dYdRho[j]) - dY), 0.0, 1e-4 * std::abs(dY) + 1e-18)
          << lambda << " " << j;
      EXPECT_NEAR(std::abs(D(a.dZdRho[j]) - dZ), 0.0, 1e-4 * std::abs(dZ) + 1e-18)
          << lambda << " " << j;
    }
    for (int j = 0; j < 2; ++j) {
      auto byH = [&](double d) {
        arofdoubleM h = h0.Clone();
        h[j] += d;
        return eval(rho0, h, false);
      };
      const auto [dY, dZ] = diff(byH, h0[j]);
      EXPECT_NEAR(std::abs(D(a.dYdH[j]) - dY), 0.0, 1e-4 * std::abs(dY) + 1e-18)
          << lambda << " " << j;
      EXPECT_NEAR(std::abs(D(a.dZdH[j]) - dZ), 0.0, 1e-4 * std::abs(dZ) + 1e-18)
          << lambda << " " << j;
    }
  }
}

// dBz/dt at the centre of a loop of radius a on a half-space after a step switch-off:
// -(I/(σa³))[3 erf(θa) - (2/√π) θa (3 + 2θ²a²) e^{-θ²a²}], θ = √(μ0σ/4t).
double CentralLoopDbDt(double sigma, double a, double t) {
  const double ta = std::sqrt(MU0 * sigma / (4 * t)) * a;
  return -(1.0 / (sigma * a * a * a)) *
         (3 * std::erf(ta) - 2 / std::sqrt(kPi) * ta * (3 + 2 * ta * ta) * std::exp(-ta * ta));
}

TEST(TEMKernel, CentralLoopOnAHalfSpaceFollowsTheClosedForm) {
  TEMTables tables;
  const arofdoubleM times{1e-5, 1e-4, 1e-3, 1e-2};
  multireceiver c = CentralLoop(Polygon(64, 50.0), times);
  const TEMRunResult run = TEMFrequencyLoop(tables, c, false, {100.0}, {}, true, "L");
  ASSERT_TRUE(run.Ok()) << run.error;
  EXPECT_TRUE(run.notes.empty());
  ASSERT_TRUE(c.Items[0].UsesLoopFilter);
  const double expected[4] = {-2.2858e-4, -1.1805e-6, -3.9258e-9, -1.2477e-11};
  for (int k = 0; k < 4; ++k) {
    const double closed = CentralLoopDbDt(0.01, 50.0, times[k]);
    EXPECT_NEAR(closed, expected[k], 1e-4 * std::abs(expected[k]));
    // The closed form is for B along the loop's own axis. Here z points down, so a loop
    // whose vertices run anticlockwise on the (x, y) map has its axis upward, and the
    // field along z (down) has the opposite sign: positive.
    EXPECT_NEAR(c.Items[0].Response[k].re, -closed, 0.02 * std::abs(closed)) << times[k];
  }
  // The other way round, the sign turns.
  arofcomplexM reversed = Polygon(64, 50.0);
  for (int i = 0; i < reversed.Length(); ++i) reversed[i].im = -reversed[i].im;
  multireceiver clockwise = CentralLoop(reversed, {1e-4});
  ASSERT_TRUE(TEMFrequencyLoop(tables, clockwise, false, {100.0}, {}, true, "L").Ok());
  EXPECT_NEAR(clockwise.Items[0].Response[0].re, c.Items[0].Response[1].re * -1,
              1e-9 * std::abs(c.Items[0].Response[1].re));

  // A 100 m square at 10 ms: the late-time -IAσ^{3/2}μ0^{5/2}/(20π^{3/2}t^{5/2}).
  const double h = 50.0;
  multireceiver square = CentralLoop({MakeComplex(-h, -h), MakeComplex(h, -h), MakeComplex(h, h),
                                      MakeComplex(-h, h), MakeComplex(-h, -h)},
                                     {1e-2});
  ASSERT_TRUE(TEMFrequencyLoop(tables, square, false, {100.0}, {}, true, "Q").Ok());
  const double late = -1e4 * std::pow(0.01, 1.5) * std::pow(MU0, 2.5) /
                      (20 * std::pow(kPi, 1.5) * std::pow(1e-2, 2.5));
  EXPECT_NEAR(late, -1.5895e-11, 1e-14);
  EXPECT_NEAR(square.Items[0].Response[0].re, -late, 0.02 * std::abs(late));
}

// Early times on conductive ground are large induction numbers (t / (μ0 σ a²) down to
// 1e-5 here): the whole decay of a 50 m loop, 1 µs to 10 ms, over 1, 10 and 100 ohm·m.
// The loop is a 256-gon, whose response differs from the circle's by less than 1e-3.
TEST(TEMKernel, CentralLoopFollowsTheClosedFormFromOneMicrosecond) {
  TEMTables tables;
  arofdoubleM times;
  for (int i = 0; i <= 16; ++i) times.Append(1e-6 * std::pow(10.0, i / 4.0));
  for (double rho : {1.0, 10.0, 100.0}) {
    multireceiver c = CentralLoop(Polygon(256, 50.0), times);
    const TEMRunResult run = TEMFrequencyLoop(tables, c, false, {rho}, {}, true, "L");
    ASSERT_TRUE(run.Ok()) << run.error;
    for (int k = 0; k < times.Length(); ++k) {
      const double closed = CentralLoopDbDt(1.0 / rho, 50.0, times[k]);
      EXPECT_NEAR(c.Items[0].Response[k].re, -closed, 0.01 * std::abs(closed))
          << rho << " ohm·m, " << times[k] << " s";
    }
  }
}

// Hz at the centre of a circular loop of radius a on a half-space (Ward and Hohmann 4.94)
// over its free-space value 1/(2a): 2 [3 - (3 + 3κa + κ²a²) e^{-κa}] / (κa)², κ² = iωμ0σ.
cplx CentralLoopHzRatio(double sigma, double a, double f) {
  const cplx ka = std::sqrt(cplx(0, 2 * kPi * f * MU0 * sigma)) * a;
  return 2.0 * (3.0 - (3.0 + 3.0 * ka + ka * ka) * std::exp(-ka)) / (ka * ka);
}

TEST(TEMKernel, CentralLoopFrequencyResponseHoldsAtLargeInductionNumbers) {
  TEMTables tables;
  const double freqs[3] = {1e3, 1e5, 1e6};
  tables.TEMFrequencies = {2 * kPi * freqs[0], 2 * kPi * freqs[1], 2 * kPi * freqs[2]};
  for (double rho : {1.0, 10.0, 100.0}) {
    multireceiver c = CentralLoop(Polygon(256, 50.0), {1e-3, 1e-5, 1e-6});  // periods
    ASSERT_TRUE(TEMFrequencyLoop(tables, c, false, {rho}, {}, false, "F").Ok());
    multireceiver air = CentralLoop(Polygon(256, 50.0), {1e-3});
    ASSERT_TRUE(TEMFrequencyLoop(tables, air, false, {1e30}, {}, false, "F").Ok());
    const double primary = air.Items[0].Response[0].re;
    EXPECT_NEAR(std::abs(primary), 1 / (2 * 50.0), 1e-3 / (2 * 50.0));
    for (int k = 0; k < 3; ++k) {
      const cplx got = D(c.Items[0].Response[k]) / primary;
      const cplx want = CentralLoopHzRatio(1 / rho, 50.0, freqs[k]);
      EXPECT_NEAR(std::abs(got - want), 0.0, 0.01 * std::abs(want)) << rho << " " << freqs[k];
    }
  }
}

// Layered ground at large induction numbers, against a direct integration: Hz at the
// centre of a circular loop is a ∫ λ² / (λ + Y_1) J1(λa) dλ (free space 1/(2a)); less
// the half-space of the top layer (closed form above) the integrand dies out like
// e^{-2λh_1}, and Gauss-Legendre panels to λ = 40 / h_1 resolve it and J1.
cplx LayeredCentralLoopRatio(const std::vector<double>& rho, const std::vector<double>& h, double a,
                             double f) {
  const double omega = 2 * kPi * f;
  auto u = [&](double lambda, double r) {
    return std::sqrt(cplx(lambda * lambda, omega * MU0 / r));
  };
  auto surfaceY = [&](double lambda) {
    cplx Y = u(lambda, rho.back());
    for (int i = static_cast<int>(h.size()) - 1; i >= 0; --i) {
      const cplx ui = u(lambda, rho[i]);
      const cplx t = std::tanh(ui * h[i]);
      Y = ui * (Y + ui * t) / (ui + Y * t);
    }
    return Y;
  };
  const double top = 40.0 / h[0];
  const int panels = 4000;
  const double x[4] = {0.0694318442029737, 0.3300094782075719, 0.6699905217924281,
                       0.9305681557970263};
  const double w[4] = {0.1739274225687269, 0.3260725774312731, 0.3260725774312731,
                       0.1739274225687269};
  cplx sum(0, 0);
  for (int p = 0; p < panels; ++p) {
    for (int q = 0; q < 4; ++q) {
      const double lambda = top * (p + x[q]) / panels;
      const cplx g = lambda * lambda *
                     (1.0 / (lambda + surfaceY(lambda)) - 1.0 / (lambda + u(lambda, rho[0])));
      sum += w[q] * top / panels * g * std::cyl_bessel_j(1.0, lambda * a);
    }
  }
  return CentralLoopHzRatio(1 / rho[0], a, f) + 2.0 * a * a * sum;
}

TEST(TEMKernel, LayeredCentralLoopHoldsAtLargeInductionNumbers) {
  TEMTables tables;
  const double freqs[4] = {1e3, 1e4, 1e5, 1e6};
  for (double f : freqs) tables.TEMFrequencies.Append(2 * kPi * f);
  const arofdoubleM periods{1e-3, 1e-4, 1e-5, 1e-6};
  multireceiver air = CentralLoop(Polygon(256, 50.0), periods);
  ASSERT_TRUE(TEMFrequencyLoop(tables, air, false, {1e30}, {}, false, "F").Ok());
  const double primary = air.Items[0].Response[0].re;
  struct Earth {
    std::vector<double> rho, h;
  };
  for (const Earth& e : {Earth{{10.0, 100.0}, {20.0}}, Earth{{100.0, 5.0}, {30.0}},
                         Earth{{50.0, 2.0, 300.0}, {10.0, 15.0}}}) {
    multireceiver c = CentralLoop(Polygon(256, 50.0), periods);
    ASSERT_TRUE(TEMFrequencyLoop(tables, c, false, arofdoubleM::FromVector(e.rho),
                                 arofdoubleM::FromVector(e.h), false, "F")
                    .Ok());
    for (int k = 0; k < 4; ++k) {
      const cplx got = D(c.Items[0].Response[k]) / primary;
      const cplx want = LayeredCentralLoopRatio(e.rho, e.h, 50.0, freqs[k]);
      EXPECT_NEAR(std::abs(got - want), 0.0, 0.01 * std::abs(want))
          << e.rho[0] << " over " << e.rho[1] << ", " << freqs[k] << " Hz";
    }
  }
}

// Hz of a vertical magnetic dipole on a half-space at the surface (Ward and Hohmann 4.69),
// in this system's sign: (1/(2π k² r⁵))[9 - (9 + 9ikr - 4k²r² - ik³r³) e^{-ikr}], k² = -iωμ0σ,
// which is -1/(4πr³) at low frequency.
cplx DipoleHz(double sigma, double r, double f) {
  const cplx k = std::sqrt(cplx(0, -2 * kPi * f * MU0 * sigma));
  const cplx i(0, 1);
  const cplx k2 = k * k, k3 = k2 * k;
  return (9.0 -
          (9.0 + 9.0 * i * k * r - 4.0 * k2 * r * r - i * k3 * r * r * r) * std::exp(-i * k * r)) /
         (2 * kPi * k2 * std::pow(r, 5));
}

TEST(TEMKernel, DipoleFrequencyResponseMatchesWardHohmann) {
  TEMTables tables;
  multireceiver c;
  c.SourceKind = c.SourceCode = kVerticalDipoleSource;
  c.SourceVertices = {MakeComplex(0, 0), MakeComplex(0, 0)};
  ABCDMNOPrecords item;
  item.ReceiverKind = kVerticalMagneticReceiver;
  item.ReceiverPoints = {MakeComplex(100, 0)};
  item.Times = {1.0, 0.01, 1e-4};  // periods
  ABCDMNOPrecords other = item;
  other.Times = {1.0, 5.0};  // 5 s matches no frequency
  c.Items = {item, other};
  tables.TEMFrequencies = {2 * kPi, 2 * kPi * 100, 2 * kPi * 1e4, 2 * kPi * 7};
  const TEMRunResult run = TEMFrequencyLoop(tables, c, false, {100.0}, {}, false, "D");
  ASSERT_TRUE(run.Ok()) << run.error;
  const double freqs[3] = {1, 100, 1e4};
  for (int k = 0; k < 3; ++k) {
    const cplx got = D(c.Items[0].Response[k]);
    const cplx want = DipoleHz(0.01, 100, freqs[k]);
    EXPECT_NEAR(std::abs(got), std::abs(want), 0.01 * std::abs(want)) << freqs[k];
    EXPECT_NEAR(std::arg(got / want) * 180 / kPi, 0.0, 0.5) << freqs[k];
  }
  EXPECT_NEAR(c.Items[1].Response[0].re, c.Items[0].Response[0].re, 1e-20);
  EXPECT_EQ(c.Items[1].Response[1].re, 0.0);
  EXPECT_EQ(c.Items[1].Response[1].im, 0.0);

  // Free space: the closed-form row alone, -1/(4πr³).
  multireceiver air = c;
  air.Items = c.Items.Clone();
  air.Prepared = true;
  ASSERT_TRUE(TEMFrequencyLoop(tables, air, false, {1e30}, {}, false, "D").Ok());
  EXPECT_NEAR(air.Items[0].Response[0].re, -1 / (4 * kPi * 1e6), 1e-12);
}

// The item derivatives against central differences of the whole calculation: two
// layers (100 ohm·m, 30 m over 10 ohm·m), central loop, time domain; and a conductive top
// at early times, where the loop is computed at large induction numbers.
struct DerivativeCase {
  arofdoubleM times, rho, h;
};
class TEMChannelDerivatives : public ::testing::TestWithParam<DerivativeCase> {};

TEST_P(TEMChannelDerivatives, MatchCentralDifferences) {
  TEMTables tables;
  const arofdoubleM times = GetParam().times;
  const arofdoubleM rho = GetParam().rho, h = GetParam().h;
  multireceiver c = CentralLoop(Polygon(16, 50.0), times, false);
  ASSERT_TRUE(TEMFrequencyLoop(tables, c, true, rho, h, true, "L").Ok());
  const ABCDMNOPrecords base = c.Items[0];
  auto run = [&](const arofdoubleM& r, const arofdoubleM& t) {
    multireceiver k = c;
    k.Items = c.Items.Clone();
    EXPECT_TRUE(TEMFrequencyLoop(tables, k, false, r, t, true, "L").Ok());
    return k.Items[0];
  };
  double largest = 0;
  for (const complex& v : base.Response) largest = std::max(largest, std::abs(v.re));
  for (int j = 0; j < 3; ++j) {
    const bool thickness = j == 2;
    const double x = thickness ? h[0] : rho[j];
    const double dx = 1e-4 * x;
    arofdoubleM r1 = rho.Clone(), r2 = rho.Clone(), t1 = h.Clone(), t2 = h.Clone();
    (thickness ? t1[0] : r1[j]) += dx;
    (thickness ? t2[0] : r2[j]) -= dx;
    const ABCDMNOPrecords up = run(r1, t1), down = run(r2, t2);
    for (int ch = 0; ch < times.Length(); ++ch) {
      if (std::abs(base.Response[ch].re) < 1e-3 * largest) continue;
      const double fd = (up.Response[ch].re - down.Response[ch].re) / (2 * dx);
      const double an = thickness ? base.DerivThickTable[0][ch].re : base.DerivRhoTable[j][ch].re;
      EXPECT_NEAR(an, fd, 1e-4 * std::abs(fd) + 1e-30) << j << " " << times[ch];
    }
    const double sfd = (up.StaticField - down.StaticField) / (2 * dx);
    const double san = thickness ? base.StaticDerivThick[0] : base.StaticDerivRho[j];
    // (the field at the lowest frequency is the static one: its derivatives vanish)
    EXPECT_NEAR(san, sfd, 1e-4 * std::abs(sfd) + 1e-12 * std::abs(base.StaticField)) << j;
  }
}

INSTANTIATE_TEST_SUITE_P(
    TEMKernel, TEMChannelDerivatives,
    ::testing::Values(DerivativeCase{{1e-5, 1e-4, 1e-3}, {100.0, 10.0}, {30.0}},
                      DerivativeCase{{2e-6, 2e-5, 2e-4}, {2.0, 20.0}, {8.0}}),
    [](const ::testing::TestParamInfo<DerivativeCase>& info) {
      return info.index == 0 ? std::string("ResistiveTop") : std::string("ConductiveTopEarly");
    });

TEST(TEMKernel, RefusesWhatItCannotCompute) {
  TEMTables tables;
  multireceiver below = CentralLoop(Polygon(8, 50.0), {1e-3});
  below.SourceHeight = -2.0;
  TEMRunResult r = TEMFrequencyLoop(tables, below, false, {100.0}, {}, true, "Deep");
  EXPECT_NE(r.error.find("\"Deep\""), std::string::npos);
  EXPECT_TRUE(below.Items[0].Response.IsEmpty());
  multireceiver c = CentralLoop(Polygon(8, 50.0), {1e-3});
  EXPECT_FALSE(TEMFrequencyLoop(tables, c, false, {100.0, 10.0}, {}, true, "S").Ok());
  EXPECT_FALSE(TEMFrequencyLoop(tables, c, false, {-5.0}, {}, true, "S").Ok());
  EXPECT_FALSE(TEMFrequencyLoop(tables, c, false, {}, {}, true, "S").Ok());

  // A current element has no term at a vertical receiver: 0, noted once.
  multireceiver element;
  element.SourceKind = element.SourceCode = kCurrentElementSource;
  element.SourceVertices = {MakeComplex(0, 0), MakeComplex(1, 0)};
  ABCDMNOPrecords item;
  item.ReceiverKind = kVerticalMagneticReceiver;
  item.ReceiverPoints = {MakeComplex(0, 50)};
  item.Times = {1e-3};
  element.Items = {item, item};
  r = TEMFrequencyLoop(tables, element, false, {100.0}, {}, true, "E");
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_NE(r.notes.find("receiver 1"), std::string::npos);
  EXPECT_EQ(element.Items[0].Response[0].re, 0.0);
}

TEST(TEMPool, UnitsAreContiguousChunks) {
  for (auto [threads, sizes] : std::vector<std::pair<int, std::vector<int>>>{
           {3, {32, 34, 34}}, {10, std::vector<int>(10, 10)}, {1, {100}}}) {
    TEMPool pool(threads);
    std::mutex m;
    std::vector<int> got;
    pool.ForEachWavenumber(100, [&](int first, int last) {
      std::lock_guard<std::mutex> lock(m);
      got.push_back(last - first + 1);
    });
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, sizes) << threads;
  }
  EXPECT_GE(TEMPool::DefaultThreadCount(), 1);
  EXPECT_LE(TEMPool::DefaultThreadCount(), kTEMMaxThreads);
}

TEST(TEMPool, WorkersGiveTheSerialResultAndStopCleanly) {
  TEMTables tables;
  const arofdoubleM rho{100.0, 10.0}, h{30.0};
  multireceiver serial = CentralLoop(Polygon(8, 50.0), {1e-4, 1e-3});
  multireceiver pooled = serial;
  pooled.Items = serial.Items.Clone();
  ASSERT_TRUE(TEMFrequencyLoop(tables, serial, true, rho, h, true, "S").Ok());
  std::unique_ptr<TEMPool> pool = TEMStartPool(10);
  ASSERT_TRUE(TEMFrequencyLoop(tables, pooled, true, rho, h, true, "S", pool.get()).Ok());
  for (int ch = 0; ch < 2; ++ch) {
    EXPECT_EQ(serial.Items[0].Response[ch].re, pooled.Items[0].Response[ch].re);
    for (int j = 0; j < 2; ++j) {
      EXPECT_EQ(serial.Items[0].DerivRhoTable[j][ch].re, pooled.Items[0].DerivRhoTable[j][ch].re);
    }
    EXPECT_EQ(serial.Items[0].DerivThickTable[0][ch].re, pooled.Items[0].DerivThickTable[0][ch].re);
  }
  TEMStopPool(pool);
  EXPECT_EQ(pool, nullptr);
  for (int i = 0; i < 100; ++i) {
    std::unique_ptr<TEMPool> p = TEMStartPool(3);
    if (i % 10 == 0) p->ForEachWavenumber(100, [](int, int) {});
    TEMStopPool(p);
  }
}

}  // namespace
}  // namespace qv::tem
