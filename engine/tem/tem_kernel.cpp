#include "engine/tem/tem_kernel.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "engine/tem/tem_complex.h"
#include "engine/tem/tem_gauss.h"
#include "engine/tem/tem_geometry.h"
#include "engine/tem/tem_half_space.h"
#include "engine/tem/tem_pool.h"
#include "engine/tem/tem_waveforms.h"

namespace qv::tem {

namespace {

using lcplx = std::complex<long double>;
using cplx = std::complex<double>;

constexpr double kPi = 3.1415926535897932385;
constexpr int kRows = 7;  // kernel rows 0-5 per distance, row 6 per item
constexpr double kExponentLimit = 5000.0;

lcplx L(complex c) {
  return {c.re, c.im};
}
complex Q(lcplx c) {
  return FromStd(c);
}
complex Q(cplx c) {
  return FromStd(c);
}
cplx D(complex c) {
  return ToStd(c);
}

// tanh(c) for Re c >= 0 as (1 - e^{-2c}) / (1 + e^{-2c}): the same value as
// (e^c - e^-c)/(e^c + e^-c) without its overflow for thick layers and large λ.
lcplx StableTanh(lcplx c) {
  if (c.real() < 0) return -StableTanh(-c);
  const lcplx e = std::exp(-2.0L * c);
  return (1.0L - e) / (1.0L + e);
}

// One table of the kernel: rows 0-5 one value per distance, row 6 one per item.
struct KernelTable {
  std::vector<std::vector<cplx>> rows;
  void Reset(int distances, int items) {
    rows.assign(kRows, {});
    for (int r = 0; r < 6; ++r) rows[r].assign(distances, cplx(0.0, 0.0));
    rows[6].assign(items, cplx(0.0, 0.0));
  }
};

// Everything of one frequency pass.
struct Pass {
  Pass(const TEMTables& t, const multireceiver& c) : tables(t), config(c) {}
  const TEMTables& tables;
  const multireceiver& config;
  bool derivatives = false;
  arofcomplexM rho;
  arofdoubleM h;
  double omega = 0.0;
  std::vector<TEMSurfaceResult> surface;  // per wavenumber
  KernelTable table;
  std::vector<KernelTable> rhoTables;    // per layer
  std::vector<KernelTable> thickTables;  // per layer but the last
  // Loop items of this frequency computed at large induction numbers, with the top
  // layer's wavenumber κ_1; the panels of the layers below and each item's weights on
  // them (built once per pass), and the recursion's values there.
  std::vector<char> split;
  bool anySplit = false;
  cplx kappa{0.0, 0.0};
  bool quadratureBuilt = false;
  LoopQuadrature quadrature;
  std::vector<std::vector<double>> quadratureWeights;
  std::vector<TEMSurfaceResult> quadratureSurface;
};

bool IsSegmentSource(int kind) {
  return kind == kCurrentElementSource || kind == kGroundedWireSource || kind == kLoopSource;
}

// Adds the distance rows of one wavenumber with the kernel values S, Z, G (and C for the
// direct wave; 0 in derivative tables).
void AddDistanceRows(const Pass& p, KernelTable& t, int k, double lambda, cplx S, cplx Z, cplx G,
                     double C) {
  const multireceiver& c = p.config;
  const int kind = c.SourceKind;
  for (int pos = 0; pos < c.UsedDistances.Length(); ++pos) {
    const int d = c.UsedDistances[pos];
    const double w1 = p.tables.TEMWeightsJ1[d][k];
    const double w0 = p.tables.TEMWeightsJ0[d][k];
    const bool eAlong = c.NeedElectricAlong[pos], eAcross = c.NeedElectricAcross[pos];
    const bool mAlong = c.NeedMagneticAlong[pos], mAcross = c.NeedMagneticAcross[pos];
    const bool vertical = c.NeedMagneticVertical[pos];
    const bool atEnd = c.AtSegmentEnd[pos], along = c.AlongSegment[pos];
    if (IsSegmentSource(kind)) {
      if (eAlong && atEnd) t.rows[0][d] += Z * w1;
      if (eAlong && along) {
        t.rows[2][d] += (C + S) * w1 / lambda;
        t.rows[3][d] += (C + S) * w0;
      }
      if (eAcross && atEnd) t.rows[1][d] += G * w1;
      if (mAlong || mAcross) t.rows[4][d] += S * w1;
      if (mAcross && along) t.rows[5][d] += S * lambda * w0;
    } else if (kind == kVerticalDipoleSource && along) {
      if (eAlong || eAcross) t.rows[0][d] += S * lambda * w1;
      if (mAlong || mAcross) t.rows[1][d] -= S * lambda * lambda * w1;
      if (vertical) t.rows[2][d] += S * lambda * lambda * w0;
    } else if (kind == kSecondDipoleSource && along) {
      if (mAlong || mAcross) {
        t.rows[0][d] -= S * lambda * w1;
        t.rows[1][d] -= S * lambda * lambda * w0;
      }
      if (vertical) t.rows[2][d] += S * lambda * lambda * w1;
    }
  }
}

// Loop items at large induction numbers (see LargeInduction) take no part in the filter.
void AddLoopRows(const Pass& p, KernelTable& t, int k, double lambda, cplx S) {
  for (int i = 0; i < p.config.Items.Length(); ++i) {
    const ABCDMNOPrecords& item = p.config.Items[i];
    if (!item.UsesLoopFilter || p.split[static_cast<std::size_t>(i)]) continue;
    t.rows[6][i] += S * lambda * p.tables.TEMLoopFilters[item.LoopFilterIndex].Weights[k];
  }
}

// The loop filter sums a loop's response as the small remainder of two large, nearly
// cancelling parts (the free-space field and that of the image of a good conductor),
// whose kernel changes at λ ≈ |κ| far beyond the 1/r where the filter's 100 wavenumbers
// can follow J1. Above this induction number |κ| r (κ of the most conductive layer, r
// the item's longest distance) its error grows past 1e-4 (1e-3 near 5, 2 % near 10, 50 %
// at 1 µs on 1 ohm·m for a 50 m loop); there a loop on the ground is computed instead as
// the half-space of its top layer in closed form plus the effect of the layers below
// (S - S_1) by the panels of LoopQuadratureFor.
constexpr double kSplitInduction = 2.0;

// Which loop items are computed that way at this frequency, with the top layer's κ_1.
void LargeInduction(Pass& p) {
  const multireceiver& c = p.config;
  p.split.assign(static_cast<std::size_t>(c.Items.Length()), 0);
  p.anySplit = false;
  // The closed form is for source and receiver on the ground.
  if (c.SourceHeight != 0.0 || c.ReceiverHeight != 0.0) return;
  p.kappa = HalfSpaceWavenumber(D(p.rho[0]), p.omega);
  double largest = 0.0;
  for (int j = 0; j < p.rho.Length(); ++j)
    largest = std::max(largest, std::abs(HalfSpaceWavenumber(D(p.rho[j]), p.omega)));
  for (int i = 0; i < c.Items.Length(); ++i) {
    const ABCDMNOPrecords& item = c.Items[i];
    if (!item.UsesLoopFilter) continue;
    const loopoptfilt& f = p.tables.TEMLoopFilters[item.LoopFilterIndex];
    if (f.Distances.IsEmpty() || largest * f.LongestDistance < kSplitInduction) continue;
    p.split[static_cast<std::size_t>(i)] = 1;
    p.anySplit = true;
  }
}

// The closed-form half-space response of a loop item, or its derivative with respect to
// the top layer's resistivity.
cplx HalfSpaceLoop(const Pass& p, const loopoptfilt& f, bool byRho) {
  cplx sum(0.0, 0.0);
  for (int d = 0; d < f.Distances.Length(); ++d) {
    const double r = p.tables.TEMDistances[f.Distances[d]];
    sum += f.DistanceFactors[d] * (byRho ? HalfSpaceLoopTransformByRho(p.kappa, D(p.rho[0]), r)
                                         : HalfSpaceLoopTransform(p.kappa, r));
  }
  return sum;
}

// The panels of the layers below for this model (they depend on the top thickness and
// the items' distances, not on the frequency), and per loop item its weights
// w_q λ_q Σ_d f_d J1(λ_q r_d) on them; built on the first frequency that needs them.
void EnsureLoopQuadrature(Pass& p) {
  if (p.quadratureBuilt) return;
  p.quadratureBuilt = true;
  const multireceiver& c = p.config;
  double rMax = 0.0;
  for (const ABCDMNOPrecords& item : c.Items)
    if (item.UsesLoopFilter)
      rMax = std::max(rMax, p.tables.TEMLoopFilters[item.LoopFilterIndex].LongestDistance);
  p.quadrature = LoopQuadratureFor(rMax, p.h.IsEmpty() ? 0.0 : p.h[0]);
  const std::size_t n = p.quadrature.lambda.size();
  p.quadratureWeights.assign(static_cast<std::size_t>(c.Items.Length()), {});
  for (int i = 0; i < c.Items.Length(); ++i) {
    const ABCDMNOPrecords& item = c.Items[i];
    if (!item.UsesLoopFilter) continue;
    const loopoptfilt& f = p.tables.TEMLoopFilters[item.LoopFilterIndex];
    std::vector<double>& w = p.quadratureWeights[static_cast<std::size_t>(i)];
    w.assign(n, 0.0);
    for (std::size_t q = 0; q < n; ++q) {
      const double lambda = p.quadrature.lambda[q];
      double sum = 0.0;
      for (int d = 0; d < f.Distances.Length(); ++d)
        sum += f.DistanceFactors[d] *
               std::cyl_bessel_j(1.0, lambda * p.tables.TEMDistances[f.Distances[d]]);
      w[q] = p.quadrature.weight[q] * lambda * sum;
    }
  }
}

// Row 6 of the items computed at large induction numbers: the half-space in closed form
// (it holds the free-space part) and the layers below by quadrature, with derivatives.
void AddLargeInductionRows(Pass& p, TEMPool* pool) {
  const multireceiver& c = p.config;
  const int items = c.Items.Length();
  const int layers = p.rho.Length();
  for (int i = 0; i < items; ++i) {
    if (!p.split[static_cast<std::size_t>(i)]) continue;
    const loopoptfilt& f = p.tables.TEMLoopFilters[c.Items[i].LoopFilterIndex];
    p.table.rows[6][i] += HalfSpaceLoop(p, f, false);
    if (p.derivatives) p.rhoTables[0].rows[6][i] += HalfSpaceLoop(p, f, true);
  }
  // Seen through the top layer the layers below are e^{-2 Re κ_1 h_1} small: beyond
  // e^{-23} they are left out.
  if (layers < 2 || 2.0 * p.kappa.real() * p.h[0] > 23.0) return;
  EnsureLoopQuadrature(p);
  const int n = static_cast<int>(p.quadrature.lambda.size());
  if (n == 0) return;
  p.quadratureSurface.resize(static_cast<std::size_t>(n));
  auto compute = [&](int first, int last) {
    for (int q = first; q <= last; ++q)
      TEMSurfaceValues(p.derivatives, p.rho, p.h, false, p.quadrature.lambda[q], p.omega,
                       p.quadratureSurface[static_cast<std::size_t>(q)]);
  };
  if (pool && pool->ThreadCount() > 1) {
    pool->ForEachWavenumber(n, compute);
  } else {
    compute(0, n - 1);
  }
  const cplx iomegamu(0.0, p.omega * MU0);
  const cplx rho1 = D(p.rho[0]);
  for (int q = 0; q < n; ++q) {
    const double lambda = p.quadrature.lambda[q];
    const TEMSurfaceResult& sv = p.quadratureSurface[static_cast<std::size_t>(q)];
    const cplx Y = D(sv.Y);
    const cplx u1 = D(TEMLayerWavenumber(p.rho[0], lambda, p.omega));
    const cplx dS = (lambda - Y) / (lambda + Y) / 2.0 - (lambda - u1) / (lambda + u1) / 2.0;
    const cplx dSdY = -lambda / ((lambda + Y) * (lambda + Y));
    const cplx dS1 =
        -lambda / ((lambda + u1) * (lambda + u1)) * (-(iomegamu / 2.0) / (rho1 * rho1 * u1));
    for (int i = 0; i < items; ++i) {
      if (!p.split[static_cast<std::size_t>(i)]) continue;
      const double w =
          p.quadratureWeights[static_cast<std::size_t>(i)][static_cast<std::size_t>(q)];
      p.table.rows[6][i] += w * dS;
      if (!p.derivatives) continue;
      for (int j = 0; j < layers; ++j)
        p.rhoTables[j].rows[6][i] += w * (dSdY * D(sv.dYdRho[j]) - (j == 0 ? dS1 : 0.0));
      for (int j = 0; j + 1 < layers; ++j) p.thickTables[j].rows[6][i] += w * dSdY * D(sv.dYdH[j]);
    }
  }
}

// The free-space parts in closed form, after the wavenumber sum.
void AddFreeSpace(const Pass& p, KernelTable& t) {
  const multireceiver& c = p.config;
  const double dz = c.SourceHeight - c.ReceiverHeight;
  const int kind = c.SourceKind;
  if (!c.AllLoopFiltered) {
    for (int pos = 0; pos < c.UsedDistances.Length(); ++pos) {
      const int d = c.UsedDistances[pos];
      const double r = p.tables.TEMDistances[d];
      const double R = std::sqrt(dz * dz + r * r);
      const double R3 = R * R * R, R5 = R3 * R * R;
      const bool electric = c.NeedElectricAlong[pos] || c.NeedElectricAcross[pos];
      const bool magnetic = c.NeedMagneticAlong[pos] || c.NeedMagneticAcross[pos];
      const bool along = c.AlongSegment[pos];
      if (IsSegmentSource(kind)) {
        if (magnetic) t.rows[4][d] += (R - dz) / (r * R) / 2;
        if (c.NeedMagneticAcross[pos] && along) t.rows[5][d] += dz / (2 * R3);
      } else if (kind == kVerticalDipoleSource && along) {
        if (electric) t.rows[0][d] += r / (2 * R3);
        if (magnetic) t.rows[1][d] += 3 * dz * r / (2 * R5);
        if (c.NeedMagneticVertical[pos]) t.rows[2][d] += (2 * dz * dz - r * r) / (2 * R5);
      } else if (kind == kSecondDipoleSource && along) {
        if (magnetic) {
          t.rows[0][d] += r / (2 * R3);
          t.rows[1][d] += (2 * dz * dz - r * r) / (2 * R5);
        }
        if (c.NeedMagneticVertical[pos]) t.rows[2][d] += 3 * dz * r / (2 * R5);
      }
    }
  }
  for (int i = 0; i < c.Items.Length(); ++i) {
    const ABCDMNOPrecords& item = c.Items[i];
    if (item.UsesLoopFilter && !p.split[static_cast<std::size_t>(i)])
      t.rows[6][i] += p.tables.TEMLoopFilters[item.LoopFilterIndex].Primary;
  }
}

// The kernel tables of one frequency (TEMKernelRows).
void KernelRows(Pass& p, TEMPool* pool) {
  const TEMTables& tables = p.tables;
  const multireceiver& c = p.config;
  const int nk = tables.TEMLambdas.Length();
  const int nd = tables.TEMDistances.Length();
  const int items = c.Items.Length();
  const int layers = p.rho.Length();
  p.table.Reset(nd, items);
  if (p.derivatives) {
    p.rhoTables.resize(layers);
    p.thickTables.resize(std::max(0, layers - 1));
    for (KernelTable& t : p.rhoTables) t.Reset(nd, items);
    for (KernelTable& t : p.thickTables) t.Reset(nd, items);
  }
  p.surface.resize(nk);
  auto compute = [&](int first, int last) {
    for (int k = first; k <= last; ++k) {
      TEMSurfaceValues(p.derivatives, p.rho, p.h, c.NeedTM, tables.TEMLambdas[k], p.omega,
                       p.surface[k]);
    }
  };
  if (pool && pool->ThreadCount() > 1) {
    pool->ForEachWavenumber(nk, compute);
  } else {
    compute(0, nk - 1);
  }

  const cplx iomegamu(0.0, p.omega * MU0);
  const double hs = c.SourceHeight, zr = c.ReceiverHeight;
  const bool raised = hs > 0.0 || zr > 0.0;
  LargeInduction(p);
  for (int k = 0; k < nk; ++k) {
    const double lambda = tables.TEMLambdas[k];
    const TEMSurfaceResult& sv = p.surface[k];
    const cplx Y = D(sv.Y), Z = D(sv.Z);
    const cplx P = (lambda - Y) / (lambda + Y) / 2.0;
    double C = 0.5, lift = 1.0;
    if (raised) {
      // The direct wave decays with the height difference either way.
      C = std::exp(-std::abs(hs - zr) * lambda) / 2;
      const double x = std::clamp(-(zr + hs) * lambda, -kExponentLimit, kExponentLimit);
      lift = std::exp(x);
    }
    const cplx S = P * lift;
    const cplx G = c.NeedTM ? Z - iomegamu / (lambda + Y) : cplx(0.0, 0.0);
    if (c.AnyLoopFiltered) AddLoopRows(p, p.table, k, lambda, S);
    if (!c.AllLoopFiltered) AddDistanceRows(p, p.table, k, lambda, S, Z, G, C);
    if (!p.derivatives) continue;
    const cplx dSdY = -lambda / ((lambda + Y) * (lambda + Y)) * lift;
    auto addDerivative = [&](KernelTable& t, complex dY, complex dZ) {
      const cplx dS = dSdY * D(dY);
      const cplx dG = D(dZ) + iomegamu * D(dY) / ((lambda + Y) * (lambda + Y));
      if (c.AnyLoopFiltered) AddLoopRows(p, t, k, lambda, dS);
      if (!c.AllLoopFiltered) AddDistanceRows(p, t, k, lambda, dS, D(dZ), c.NeedTM ? dG : 0.0, 0.0);
    };
    for (int j = 0; j < layers; ++j) addDerivative(p.rhoTables[j], sv.dYdRho[j], sv.dZdRho[j]);
    for (int j = 0; j + 1 < layers; ++j) addDerivative(p.thickTables[j], sv.dYdH[j], sv.dZdH[j]);
  }
  AddFreeSpace(p, p.table);
  if (p.anySplit) AddLargeInductionRows(p, pool);
}

// Whether the kinds of source and receiver have a field at all.
bool HasTerms(int sourceKind, int receiverKind, bool loopFiltered) {
  if (loopFiltered) return true;
  const bool electric = receiverKind == kElectricDipoleReceiver || receiverKind == kReceiverLine;
  const bool vertical = receiverKind == kReceiverLoop || receiverKind == kVerticalMagneticReceiver;
  if (sourceKind == kSecondDipoleSource && electric) return false;
  if (IsSegmentSource(sourceKind) && vertical) return false;
  return true;
}

// The field of one item from a kernel table (TEMItemField).
cplx ItemField(const Pass& p, const ABCDMNOPrecords& item, int itemIndex, const KernelTable& t) {
  if (item.UsesLoopFilter) return t.rows[6][itemIndex];
  const int kind = p.config.SourceKind;
  const int rk = item.ReceiverKind;
  const cplx iomegamu(0.0, p.omega * MU0);
  const int nq = item.ReceiverKind == kReceiverLoop ? item.ReceiverGaussPoints : 1;
  const int nm = (rk == kReceiverLoop || rk == kReceiverLine) ? item.ReceiverGaussPoints : 1;
  const auto& R = t.rows;
  cplx total(0.0, 0.0);
  for (int s = 0; s < item.SegmentLengths.Length(); ++s) {
    const cplx e = D(item.ReceiverDirections[s]);
    cplx As(0.0, 0.0);
    for (int q = 0; q < nq; ++q) {
      for (int m = 0; m < nm; ++m) {
        cplx f(0.0, 0.0), o(0.0, 0.0), b(0.0, 0.0);
        for (int l = 0; l < item.SourceGaussPoints; ++l) {
          const double w = GaussWeight01(item.SourceGaussPoints, l) * item.SegmentLengths[s];
          const complex off = item.Offsets[s][l][q][m];
          const double x = off.re, y = off.im;
          const double r = std::hypot(x, y), r2 = r * r, r3 = r2 * r;
          const int d = item.DistanceIndex[s][l][q][m];
          if (IsSegmentSource(kind)) {
            if (rk == kElectricDipoleReceiver || rk == kReceiverLine) {
              f += w * iomegamu * (R[2][d] * (r2 - 2 * y * y) / r3 + R[3][d] * y * y / r2);
            } else if (rk == kHorizontalMagneticReceiver) {
              f += w * (R[5][d] * y * y / r2 + R[4][d] * (1 - 2 * y * y / r2) / r);
            }
          } else if (kind == kSecondDipoleSource) {
            if (rk == kHorizontalMagneticReceiver) {
              f += w * (R[1][d] * x * x / r2 + R[0][d] * (1 / r - 2 * x * x / r3));
              o += w * (R[0][d] * 2.0 * x * y / r3 - R[1][d] * x * y / r2);
            } else if (rk == kReceiverLoop || rk == kVerticalMagneticReceiver) {
              b += w * R[2][d] * x / r;
            }
          } else {  // vertical magnetic dipole
            if (rk == kElectricDipoleReceiver || rk == kReceiverLine) {
              f += w * iomegamu * R[0][d] * (-y / r);
              o += w * iomegamu * R[0][d] * (x / r);
            } else if (rk == kHorizontalMagneticReceiver) {
              f += w * R[1][d] * x / r;
              o += w * R[1][d] * y / r;
            } else {
              b += w * R[2][d];
            }
          }
        }
        if (IsSegmentSource(kind) && (rk == kElectricDipoleReceiver || rk == kReceiverLine ||
                                      rk == kHorizontalMagneticReceiver)) {
          const complex a = item.OffsetsFromStart[s][m], bb = item.OffsetsFromEnd[s][m];
          const double ra = std::hypot(a.re, a.im), rb = std::hypot(bb.re, bb.im);
          const int da = item.StartDistanceIndex[s][m], db = item.EndDistanceIndex[s][m];
          if (rk == kHorizontalMagneticReceiver) {
            const cplx P = R[4][da] * a.im / ra - R[4][db] * bb.im / rb;
            b = P * e.real() + f * e.imag();
          } else {
            const cplx Px = R[0][da] * a.re / ra - R[0][db] * bb.re / rb;
            const cplx Py = R[1][da] * a.im / ra - R[1][db] * bb.im / rb;
            b = (f + Px) * e.real() + Py * e.imag();
          }
        } else if (kind == kVerticalDipoleSource &&
                   (rk == kElectricDipoleReceiver || rk == kReceiverLine ||
                    rk == kHorizontalMagneticReceiver)) {
          b = f * e.real() + o * e.imag();
        } else if (kind == kSecondDipoleSource && rk == kHorizontalMagneticReceiver) {
          b = o * e.imag() - f * e.real();
        }
        As += b * GaussWeight01(nq == 1 ? 1 : item.ReceiverGaussPoints, q) *
              GaussWeight01(nm == 1 ? 1 : item.ReceiverGaussPoints, m);
      }
    }
    total += As * item.ReceiverSize / (2 * kPi);
  }
  return total;
}

// The factor of a magnetic receiver's field in the time domain.
double TimeDomainScale(const ABCDMNOPrecords& item, bool timeDomain) {
  if (!timeDomain || item.ReceiverKind <= kReceiverLine) return 1.0;
  return item.DbDt ? -MU0 : MU0;
}

// Stores or adds one frequency's result into the item (TEMAccumulateItem).
void AccumulateItem(const Pass& p, ABCDMNOPrecords& item, int itemIndex, int column,
                    bool timeDomain) {
  const double scale = TimeDomainScale(item, timeDomain);
  cplx F = ItemField(p, item, itemIndex, p.table);
  if (timeDomain && column == 0) item.StaticField = F.real();
  F *= scale;
  const int channels = item.Times.Length();
  auto store = [&](arofcomplexM& row, cplx value) {
    if (timeDomain) {
      for (int c = 0; c < channels; ++c) {
        row[c].re += value.imag() * p.tables.TEMPulseFilters[item.PulseIndex[c]].Weights[column];
      }
    } else {
      row[column] = Q(value);
    }
  };
  store(item.Response, F);
  if (!p.derivatives) return;
  const double g = scale == 1.0 ? 1.0 : 1.0 / scale;  // back to the units of StaticField
  for (int j = 0; j < static_cast<int>(p.rhoTables.size()); ++j) {
    const cplx Fr = ItemField(p, item, itemIndex, p.rhoTables[j]) * scale;
    if (timeDomain && column == 0) item.StaticDerivRho[j] = Fr.real() * g;
    store(item.DerivRhoTable[j], Fr);
  }
  for (int j = 0; j < static_cast<int>(p.thickTables.size()); ++j) {
    const cplx Fh = ItemField(p, item, itemIndex, p.thickTables[j]) * scale;
    if (timeDomain && column == 0) item.StaticDerivThick[j] = Fh.real() * g;
    store(item.DerivThickTable[j], Fh);
  }
}

bool FiniteModel(const arofdoubleM& rho, const arofdoubleM& h) {
  for (double v : rho) {
    if (!(v > 0.0) || !std::isfinite(v)) return false;
  }
  for (double v : h) {
    if (!(v >= 0.0) || !std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

complex TEMLayerWavenumber(complex rho, double lambda, double omega) {
  const lcplx K = lcplx(0.0L, static_cast<long double>(omega) * MU0) / L(rho);
  const long double l = lambda;
  return Q(std::sqrt(l * l + K));
}

void TEMSurfaceValues(bool derivatives, const arofcomplexM& rho, const arofdoubleM& h, bool tm,
                      double lambda, double omega, TEMSurfaceResult& out) {
  const int n = rho.Length();
  const lcplx iwm(0.0L, static_cast<long double>(omega) * MU0);
  const long double l = lambda;
  auto wavenumber = [&](int j) { return std::sqrt(l * l + iwm / L(rho[j])); };
  auto dudr = [&](int j, lcplx u) {
    const lcplx r = L(rho[j]);
    return -(iwm / 2.0L) / (r * r * u);
  };
  const lcplx uN = wavenumber(n - 1);
  lcplx Y = uN, Z = L(rho[n - 1]) * uN;
  // Local derivatives of each step and the chain factors dY_i/dY_{i+1}.
  std::vector<lcplx> yr(n), yh(n), zr(n), zh(n), yc(n, 1.0L), zc(n, 1.0L);
  if (derivatives) {
    const lcplx du = dudr(n - 1, uN);
    yr[n - 1] = du;
    zr[n - 1] = uN + L(rho[n - 1]) * du;
  }
  for (int i = n - 2; i >= 0; --i) {
    const lcplx u = wavenumber(i);
    const long double hi = h[i];
    const lcplx t = StableTanh(u * hi);
    const lcplx one = 1.0L - t * t;
    const lcplx dY = 1.0L + Y * t / u;
    const lcplx newY = (Y + u * t) / dY;
    lcplx du = 0.0L;
    if (derivatives) {
      du = dudr(i, u);
      const lcplx fu = (t * dY + (Y + u * t) * Y * t / (u * u)) / (dY * dY);
      const lcplx ft = (u - Y * Y / u) / (dY * dY);
      yc[i] = one / (dY * dY);
      yr[i] = (fu + ft * hi * one) * du;
      yh[i] = ft * u * one;
    }
    if (tm) {
      const lcplx r = L(rho[i]);
      const lcplx v = r * u;
      const lcplx dZ = 1.0L + Z * t / v;
      const lcplx newZ = (Z + v * t) / dZ;
      if (derivatives) {
        const lcplx gv = (t * dZ + (Z + v * t) * Z * t / (v * v)) / (dZ * dZ);
        const lcplx gt = (v - Z * Z / v) / (dZ * dZ);
        zc[i] = one / (dZ * dZ);
        zr[i] = gv * (u + r * du) + gt * hi * one * du;
        zh[i] = gt * u * one;
      }
      Z = newZ;
    }
    Y = newY;
  }
  out.Y = Q(Y);
  out.Z = Q(Z);
  if (!derivatives) return;
  out.dYdRho = arofcomplexM(n);
  out.dZdRho = arofcomplexM(n);
  out.dYdH = arofcomplexM(std::max(0, n - 1));
  out.dZdH = arofcomplexM(std::max(0, n - 1));
  lcplx py = 1.0L, pz = 1.0L;
  for (int j = 0; j < n; ++j) {
    out.dYdRho[j] = Q(py * yr[j]);
    // Without TM, Z is ρ_N u_N of the half-space alone.
    out.dZdRho[j] = Q(tm ? pz * zr[j] : (j == n - 1 ? zr[j] : lcplx(0.0L)));
    if (j + 1 < n) {
      out.dYdH[j] = Q(py * yh[j]);
      out.dZdH[j] = Q(tm ? pz * zh[j] : lcplx(0.0L));
      py *= yc[j];
      pz *= zc[j];
    }
  }
}

int FindPeriodIndex(const arofdoubleM& list, double value) {
  for (int i = 0; i < list.Length(); ++i) {
    if (std::abs(list[i] - value) < 1e-8) return i;
  }
  return -1;
}

std::string TEMPrepare(TEMTables& tables, multireceiver& config, bool timeDomain,
                       const std::string& stationName) {
  if (!config.Prepared) {
    std::string error = TEMPrepareGeometry(tables, config, timeDomain, stationName);
    if (!error.empty()) return error;
  }
  for (int i = 0; i < config.Items.Length(); ++i) {
    const ABCDMNOPrecords& item = config.Items[i];
    // Channels of other times (not only another count) need their own weights.
    if (!config.Prepared || !SameValues(item.Times, item.PreparedTimes)) {
      TEMPrepareWaveforms(tables, config, i, timeDomain);
    }
  }
  config.Prepared = true;
  return {};
}

TEMRunResult TEMFrequencyLoop(TEMTables& tables, multireceiver& config, bool derivatives,
                              const arofdoubleM& resistivities, const arofdoubleM& thicknesses,
                              bool timeDomain, const std::string& stationName, TEMPool* pool) {
  TEMRunResult result;
  const std::string who = "TEM station \"" + stationName + "\": ";
  if (resistivities.IsEmpty() || thicknesses.Length() != resistivities.Length() - 1 ||
      !FiniteModel(resistivities, thicknesses)) {
    result.error = who +
                   "the layered model needs positive resistivities and one thickness "
                   "fewer than resistivities";
    return result;
  }
  if (!(config.SourceHeight + config.ReceiverHeight >= 0.0)) {
    result.error = who + "the transmitter or receiver lies below the ground";
    return result;
  }
  result.error = TEMPrepare(tables, config, timeDomain, stationName);
  if (!result.Ok()) return result;
  if (timeDomain) EnsureTimeDomainFrequencies(tables);

  const int layers = resistivities.Length();
  for (int i = 0; i < config.Items.Length(); ++i) {
    ABCDMNOPrecords& item = config.Items[i];
    const int channels = item.Times.Length();
    item.Response = arofcomplexM(channels, MakeComplex(0, 0));
    if (derivatives) {
      item.DerivRhoTable = MakeMatrix<arofcomplexM>(layers, channels);
      item.DerivThickTable = MakeMatrix<arofcomplexM>(layers, channels);
      item.StaticDerivRho = arofdoubleM(layers, 0.0);
      item.StaticDerivThick = arofdoubleM(layers, 0.0);
    }
    if (!HasTerms(config.SourceKind, item.ReceiverKind, item.UsesLoopFilter) &&
        result.notes.empty()) {
      result.notes = who + "receiver " + std::to_string(i + 1) +
                     " has no field defined for its kind with this transmitter; it stays 0";
    }
  }

  Pass p(tables, config);
  p.derivatives = derivatives;
  p.rho = arofcomplexM(layers);
  for (int j = 0; j < layers; ++j) p.rho[j] = MakeComplex(resistivities[j], 0.0);
  p.h = thicknesses.Clone();
  for (int f = 0; f < tables.TEMFrequencies.Length(); ++f) {
    p.omega = tables.TEMFrequencies[f];
    KernelRows(p, pool);
    for (int i = 0; i < config.Items.Length(); ++i) {
      ABCDMNOPrecords& item = config.Items[i];
      if (timeDomain) {
        AccumulateItem(p, item, i, f, true);
      } else {
        const int c = FindPeriodIndex(item.Times, 2 * kPi / p.omega);
        if (c >= 0) AccumulateItem(p, item, i, c, false);
      }
    }
  }
  return result;
}

}  // namespace qv::tem
