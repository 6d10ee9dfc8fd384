#include <algorithm>
#include <cmath>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/res_forward_invers.h"
#include "numeric/bessel.h"

// Right-hand sides of one current electrode: the point source of the total scheme,
// and the primary field with the secondary right-hand side of the secondary scheme.
namespace qv {
namespace {

constexpr double kLargeBesselArgument = 200.0;
constexpr double kMainWeight = 0.9;  // a node with more weight carries the electrode
constexpr int kClampWindow = 10;     // node indexes around the main node that are capped

// Both tests below are relative to the electrode's own surroundings: a survey shrunk
// together with its model (a lab tank, centimetre spacings) must keep every near
// element and give the same apparent resistivities.
//
// Near elements this many times smaller than the largest of them (collapsed water rows,
// pinched cells) say nothing about the source.
constexpr double kSmallElementShare = 0.001;
// Nodes closer to the source than this share of the near elements' length keep no
// primary of their own (K0 is singular there); the cap below gives them theirs.
constexpr double kOnSourceShare = 0.001;

double LargestNearSize(const artr& elements, const elecrec& e) {
  double largest = 0.0;
  for (int el : e.nearElements)
    if (el >= 0 && el < elements.Length()) largest = std::max(largest, elements[el].size);
  return largest;
}

bool CountsAsNear(const artr& elements, int el, double largest) {
  return el >= 0 && el < elements.Length() && elements[el].size > 0.0 &&
         elements[el].size > kSmallElementShare * largest;
}

}  // namespace

void ResForwardInvers::SourceRHS(int electrode, arofdoubleM& rhs) const {
  std::fill(rhs.begin(), rhs.end(), 0.0);
  // The cosine transform of a unit point current is 1/2.
  for (const complex& w : electrodes[electrode].nodeWeights)
    rhs[static_cast<int>(w.re)] = w.im / 2.0;
}

double ResForwardInvers::SourceConductivity(int electrode) const {
  const elecrec& e = electrodes[electrode];
  const double largest = LargestNearSize(elements, e);
  double sum = 0.0;
  int count = 0;
  for (int el : e.nearElements) {
    if (!CountsAsNear(elements, el, largest)) continue;
    sum += CellConductivity(elements[el].cellColumn, elements[el].cellRow);
    ++count;
  }
  if (count > 0) return sum / count;
  // The total potential does not depend on sigma0 (the primary scales with 1/sigma0
  // and the right-hand side with sigma0); any positive value keeps the scheme sound.
  if (bgConductivity > 0.0 && std::isfinite(bgConductivity)) return bgConductivity;
  return 1.0;
}

double ResForwardInvers::OnSourceDistance(const elecrec& e) const {
  // Size is an area (a quarter of it below the top row): its root is a length.
  return kOnSourceShare * std::sqrt(LargestNearSize(elements, e));
}

void ResForwardInvers::PrimaryArguments(const elecrec& e, double onSource, int from, int to,
                                        double* direct, double* image) const {
  const double k = wave;
  const double xs = e.x * strikeFactor, zs = e.zMesh, zi = e.zImage;
  int n = from;
#if defined(__SSE2__)
  {
    const __m128d vxs = _mm_set1_pd(xs), vzs = _mm_set1_pd(zs), vzi = _mm_set1_pd(zi);
    const __m128d vk = _mm_set1_pd(k), near = _mm_set1_pd(onSource), mark = _mm_set1_pd(-1.0);
    const __m128d zero = _mm_setzero_pd();
    auto select = [](__m128d mask, __m128d a, __m128d b) {
      return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
    };
    const __m128d negligible = _mm_set1_pd(kNegligibleK0Argument),
                  beyond = _mm_set1_pd(kBeyondK0);
    auto farther = [&](__m128d argument) {
      return select(_mm_cmpgt_pd(argument, negligible), beyond, argument);
    };
    for (; n + 2 <= to; n += 2) {
      const __m128d x = _mm_set_pd(nodes[n + 1].x, nodes[n].x);
      const __m128d z = _mm_set_pd(nodes[n + 1].z, nodes[n].z);
      const __m128d dx = _mm_sub_pd(x, vxs), dz = _mm_sub_pd(z, vzs);
      const __m128d dx2 = _mm_mul_pd(dx, dx);
      const __m128d r = _mm_sqrt_pd(_mm_add_pd(dx2, _mm_mul_pd(dz, dz)));
      _mm_storeu_pd(direct + n, select(_mm_cmple_pd(r, near), mark, farther(_mm_mul_pd(vk, r))));
      if (image) {
        const __m128d dzi = _mm_sub_pd(z, vzi);
        const __m128d ri = _mm_sqrt_pd(_mm_add_pd(dx2, _mm_mul_pd(dzi, dzi)));
        _mm_storeu_pd(image + n, select(_mm_cmpgt_pd(ri, zero), farther(_mm_mul_pd(vk, ri)), mark));
      }
    }
  }
#endif
  for (; n < to; ++n) {
    const MeshNode& node = nodes[n];
    const double dx = node.x - xs, dz = node.z - zs;
    const double r = std::sqrt(dx * dx + dz * dz);
    direct[n] = r <= onSource ? -1.0 : PrimaryArgument(k * r);
    if (image) {
      const double dzi = node.z - zi;
      const double ri = std::sqrt(dx * dx + dzi * dzi);
      image[n] = ri > 0.0 ? PrimaryArgument(k * ri) : -1.0;
    }
  }
}

bool ResForwardInvers::PrimaryFromColumns(int electrode, double onSource, arofdoubleM& primary,
                                          arofdoubleM& imageK0) const {
  const PrimaryColumns& t = primaryColumns;
  if (t.Empty() || primaryGeneration != t.generation || primaryWave != wave ||
      t.columns != columnCount || t.rows != rowCount || columnCount * rowCount != nodeCount ||
      electrode < 0 || electrode >= static_cast<int>(t.sources.size()))
    return false;
  const PrimaryColumns::Source& s = t.sources[static_cast<std::size_t>(electrode)];
  const elecrec& e = electrodes[electrode];
  const bool image = !e.onSurfaceEngine;
  const std::size_t tableSize = t.entries.size() * static_cast<std::size_t>(t.stride);
  if (s.firstColumn < 0 || s.xs != e.x * strikeFactor || s.zs != e.zMesh || s.image != image ||
      (image && s.zi != e.zImage) || primaryDirect.Length() != static_cast<int>(tableSize) ||
      (image && primaryImage.Length() != static_cast<int>(tableSize)))
    return false;
  const std::int32_t* entry = t.columnEntry.data() + s.firstColumn;
  const int R = rowCount;
  for (int c = 0; c < columnCount; ++c) {
    double* d = primary.data() + static_cast<std::size_t>(c) * R;
    double* m = imageK0.data() + static_cast<std::size_t>(c) * R;
    if (entry[c] < 0) {
      // A column that may hold nodes on the source: node by node.
      PrimaryArguments(e, onSource, c * R, (c + 1) * R, primary.data(),
                       image ? imageK0.data() : nullptr);
      BesselK0FastArray(d, R);
      if (image) BesselK0FastArray(m, R);
      continue;
    }
    const std::size_t at = static_cast<std::size_t>(entry[c]) * t.stride;
    std::copy_n(primaryDirect.data() + at, R, d);
    if (image) std::copy_n(primaryImage.data() + at, R, m);
  }
  return true;
}

double ResForwardInvers::PrimaryPotential(int electrode, arofdoubleM& primary,
                                          arofdoubleM& rhs) const {
  const elecrec& e = electrodes[electrode];
  const double sigma0 = SourceConductivity(electrode);

  int mainNode = -1;
  for (const complex& w : e.nodeWeights)
    if (w.im > kMainWeight) mainNode = static_cast<int>(w.re);

  const double xs = e.x * strikeFactor, zs = e.zMesh;
  const double angle = e.spaceAngle > 0.0 ? e.spaceAngle : 2.0 * std::numbers::pi;
  const double v = 1.0 / (angle * sigma0);
  const bool surface = e.onSurfaceEngine;
  const double largest = LargestNearSize(elements, e);
  const double onSource = OnSourceDistance(e);
  // This runs over every node for every source and wavenumber: K0 of k r (and of k r'
  // of the image, in rhs, which is written afresh below) from the shared columns of a
  // flat mesh, or else the arguments first and then K0 of all of them at once. A node
  // on the source gets the argument -1, whose K0 is NaN.
  const bool image = !surface;
  int n = 0;
  if (!PrimaryFromColumns(electrode, onSource, primary, rhs)) {
    PrimaryArguments(e, onSource, 0, nodeCount, primary.data(), image ? rhs.data() : nullptr);
    BesselK0FastArray(primary.data(), nodeCount);
    if (image) BesselK0FastArray(rhs.data(), nodeCount);
  }
  // (x == x is false for NaN only.)
  if (surface) {
    for (n = 0; n < nodeCount; ++n) primary[n] = primary[n] == primary[n] ? v * primary[n] : 0.0;
  } else {
    for (n = 0; n < nodeCount; ++n) {
      const double imageK0 = rhs[n] == rhs[n] ? rhs[n] : 0.0;
      primary[n] = primary[n] == primary[n] ? v * 0.5 * (primary[n] + imageK0) : 0.0;
    }
  }

  // The primary is singular at the source: the nodes next to it are capped at a little
  // above the largest value of the near elements' other nodes.
  if (mainNode >= 0) {
    double cap = 0.0;
    for (int el : e.nearElements) {
      if (!CountsAsNear(elements, el, largest)) continue;
      for (int n : elements[el].nodeIndex)
        if (n != mainNode) cap = std::max(cap, primary[n]);
    }
    cap *= 1.1;
    // The window runs into the deep end of the neighbouring column, whose primary may
    // be 0 too (k r beyond kNegligibleArgument): only the nodes on the source take the
    // cap for want of a value.
    auto onSourceNode = [&](int n) {
      const double dx = nodes[n].x - xs, dz = nodes[n].z - zs;
      return std::sqrt(dx * dx + dz * dz) <= onSource;
    };
    const int first = std::max(mainNode - kClampWindow, 0);
    const int last = std::min(mainNode + kClampWindow, nodeCount - 1);
    for (int n = first; n <= last; ++n)
      if (primary[n] > cap || n == mainNode || onSourceNode(n)) primary[n] = cap;
  }

  return sigma0;
}

void ResForwardInvers::SurfaceCorrection(int electrode, double sigma0, const arofdoubleM& primary,
                                         arofdoubleM& rhs) const {
  if (surfaceSegments.IsEmpty()) return;
  const elecrec& e = electrodes[electrode];
  if (e.onSurfaceEngine) {
    TopoCorrection(e, 1.0, e.zMesh, sigma0, primary, rhs);
  } else {
    TopoCorrection(e, 0.5, e.zMesh, sigma0, primary, rhs);
    TopoCorrection(e, 0.5, e.zImage, sigma0, primary, rhs);
  }
}

void ResForwardInvers::SecondaryRHS(int electrode, arofdoubleM& rhs, arofdoubleM& primary) const {
  const double sigma0 = PrimaryPotential(electrode, primary, rhs);
  if (bandDiagonals.Length() == 10 * nodeCount) {
    ElementBandProduct(bandDiagonals, rowCount + 1, sigma0, primary.data(), rhs.data());
  } else {
    ElementBandProduct(bandU, sigma0, bandA, primary.data(), rhs.data());
  }
  SurfaceCorrection(electrode, sigma0, primary, rhs);
}

void ResForwardInvers::SecondaryRHS(const int* electrode, int count, arofdoubleM* const* rhs,
                                    arofdoubleM* const* primary) const {
  if (bandDiagonals.Length() != 10 * nodeCount) {
    for (int k = 0; k < count; ++k) SecondaryRHS(electrode[k], *rhs[k], *primary[k]);
    return;
  }
  // The band product of up to four primaries in one pass over the diagonals.
  constexpr int kGroup = 4;
  for (int done = 0; done < count; done += kGroup) {
    const int size = std::min(count - done, kGroup);
    double sigma0[kGroup];
    const double* x[kGroup];
    double* out[kGroup];
    for (int k = 0; k < size; ++k) {
      sigma0[k] = PrimaryPotential(electrode[done + k], *primary[done + k], *rhs[done + k]);
      x[k] = primary[done + k]->data();
      out[k] = rhs[done + k]->data();
    }
    ElementBandProducts(bandDiagonals, rowCount + 1, sigma0, x, out, size);
    for (int k = 0; k < size; ++k)
      SurfaceCorrection(electrode[done + k], sigma0[k], *primary[done + k], *rhs[done + k]);
  }
}

void ResForwardInvers::TopoCorrection(const elecrec& source, double share, double zSource,
                                      double sigma0, const arofdoubleM& primary,
                                      arofdoubleM& rhs) const {
  const double k = wave;
  if (k <= 0.0) return;  // the correction vanishes with k
  const double xs = source.x * strikeFactor;
  for (int i = 0; i < surfaceSegments.Length(); ++i) {
    const SurfaceSegment& s = surfaceSegments[i];
    if (s.length < 1e-7) continue;
    if (std::find(source.nearSegments.begin(), source.nearSegments.end(), i) !=
        source.nearSegments.end())
      continue;
    const double dx = s.midX - xs, dz = s.midZ - zSource;
    const double r = std::hypot(dx, dz);
    if (r == 0.0) continue;
    const double cosine = (dx * s.normalX + dz * s.normalZ) / r;
    if (cosine == 0.0) continue;
    // The primary's flux through a sloping surface, which the uniform half-space does
    // not have, put back with the segment's linear shape functions.
    const double g = r * k;
    const double q = g >= kLargeBesselArgument ? 1.0 : BesselK1K0RatioFast(g);
    const double c = cosine * s.length * q * k * sigma0 / 6.0 * share;
    const double pl = primary[s.leftNode], pr = primary[s.rightNode];
    rhs[s.leftNode] += c * (2.0 * pl + pr);
    rhs[s.rightNode] += c * (pl + 2.0 * pr);
  }
}

}  // namespace qv
