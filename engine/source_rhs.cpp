#include <algorithm>
#include <cmath>
#include <numbers>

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

void ResForwardInvers::SecondaryRHS(int electrode, arofdoubleM& rhs, arofdoubleM& primary) const {
  const elecrec& e = electrodes[electrode];
  const double k = wave;
  const double sigma0 = SourceConductivity(electrode);

  int mainNode = -1;
  for (const complex& w : e.nodeWeights)
    if (w.im > kMainWeight) mainNode = static_cast<int>(w.re);

  const double xs = e.x * strikeFactor, zs = e.zMesh, zi = e.zImage;
  const double angle = e.spaceAngle > 0.0 ? e.spaceAngle : 2.0 * std::numbers::pi;
  const double v = 1.0 / (angle * sigma0);
  const bool surface = e.onSurfaceEngine;
  const double largest = LargestNearSize(elements, e);
  // Size is an area (a quarter of it below the top row): its root is a length.
  const double onSource = kOnSourceShare * std::sqrt(largest);
  for (int n = 0; n < nodeCount; ++n) {
    const MeshNode& node = nodes[n];
    const double r = std::hypot(node.x - xs, node.z - zs);
    if (r <= onSource) {
      primary[n] = 0.0;
      continue;
    }
    if (surface) {
      primary[n] = v * BesselK0(k * r);
    } else {
      const double ri = std::hypot(node.x - xs, node.z - zi);
      const double image = ri > 0.0 ? BesselK0(k * ri) : 0.0;
      primary[n] = v * 0.5 * (BesselK0(k * r) + image);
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
    const int first = std::max(mainNode - kClampWindow, 0);
    const int last = std::min(mainNode + kClampWindow, nodeCount - 1);
    for (int n = first; n <= last; ++n)
      if (primary[n] > cap || n == mainNode || primary[n] == 0.0) primary[n] = cap;
  }

  ElementBandProduct(bandU, sigma0, bandA, primary.data(), rhs.data());

  if (surfaceSegments.IsEmpty()) return;
  if (surface) {
    TopoCorrection(e, 1.0, zs, sigma0, primary, rhs);
  } else {
    TopoCorrection(e, 0.5, zs, sigma0, primary, rhs);
    TopoCorrection(e, 0.5, zi, sigma0, primary, rhs);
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
    const double q = g >= kLargeBesselArgument ? 1.0 : BesselK1K0Ratio(g);
    const double c = cosine * s.length * q * k * sigma0 / 6.0 * share;
    const double pl = primary[s.leftNode], pr = primary[s.rightNode];
    rhs[s.leftNode] += c * (2.0 * pl + pr);
    rhs[s.rightNode] += c * (pl + 2.0 * pr);
  }
}

}  // namespace qv
