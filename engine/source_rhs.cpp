#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/res_forward_invers.h"
#include "engine/secondary_geometry.h"
#include "numeric/bessel.h"

// Right-hand sides of one current electrode: the point source of the total scheme,
// and the primary field with the secondary right-hand side of the secondary scheme.
namespace qv {
namespace {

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
  // of the image, in rhs as scratch: the right-hand side is written afresh afterwards)
  // from the shared columns of a flat mesh, or else the arguments first and then K0 of
  // all of them at once. A node on the source gets the argument -1, whose K0 is NaN.
  const bool image = !surface;
  if (!PrimaryFromColumns(*this, electrode, onSource, v, primary, rhs)) {
    PrimaryArguments(*this, e, onSource, 0, nodeCount, primary.data(),
                     image ? rhs.data() : nullptr);
    BesselK0FastArray(primary.data(), nodeCount);
    if (image) BesselK0FastArray(rhs.data(), nodeCount);
    ScalePrimary(primary.data(), image ? rhs.data() : nullptr, nodeCount, v, primary.data());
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

void ResForwardInvers::SolveElectrodes(const int* electrode, int count, bool secondary,
                                       arofdoubleM* const* solution,
                                       arofdoubleM* const* primary) const {
  double* vectors[WorkerSlot::kSolvedTogether] = {};
  for (int k = 0; k < count; ++k) {
    if (!secondary) SourceRHS(electrode[k], *solution[k]);
    vectors[k] = solution[k]->data();
  }
  if (secondary) SecondaryRHS(electrode, count, solution, primary);
  SolveBandInPlace(bandF, vectors, count);
}

void ResForwardInvers::TopoCorrection(const elecrec& source, double share, double zSource,
                                      double sigma0, const arofdoubleM& primary,
                                      arofdoubleM& rhs) const {
  AddSurfaceCorrection(surfaceSegments, source.nearSegments, source.x * strikeFactor, zSource,
                       share, wave, sigma0, primary.data(), rhs.data());
}

}  // namespace qv
