#include "engine/background_image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/boundary_geometry.h"
#include "engine/point_in_ring.h"
#include "engine/res_forward_invers.h"
#include "numeric/interpolation.h"
#include "platform/picture_limits.h"

// The background picture's guidance of the inversion: per parameter the strength of the
// picture's edges near its left, right, top and bottom sides (from the grey-level
// curvature of the pixels inside its cells) and its mean grey level. A strong edge
// becomes a weak link of the flatness filter, a featureless stretch a strong one.
namespace qv {

namespace {

// Slots of a parameter in ImageWeights.
constexpr int kLeft = 0, kRight = 1, kTop = 2, kBottom = 3, kGrey = 4, kSlots = 5;
// Share of a box's width or height that its outer sub-boxes take.
constexpr double kOuterShare = 0.33;
// Contrast below which the picture guides nothing.
constexpr double kLeastGreyRange = 5.0;
constexpr double kLeastDirectionRange = 1.0;
// The link weights of the strongest and of no edge.
constexpr double kStrongEdgeWeight = 0.001;
constexpr double kNoEdgeWeight = 10.0;

// Class codes of a sample by the outer sub-boxes it lies in.
enum SampleClass {
  kNone = -1,
  kLeftOnly = 1,
  kRightOnly = 2,
  kTopOnly = 3,
  kBottomOnly = 4,
  kLeftTop = 11,
  kRightTop = 12,
  kLeftBottom = 21,
  kRightBottom = 22,
};

struct Sample {
  std::int32_t column = 0, row = 0;
  std::int32_t cls = kNone;
  double dx = 0.0, dy = 0.0, grey = 0.0;
  double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
};

// The weighted mean of |curvature| over the samples of the three classes; NoValue when
// their weights sum to 0.
template <class Weight, class Value>
double WeightedMean(const std::vector<Sample>& samples, std::array<int, 3> classes, Weight w,
                    Value v) {
  double sum = 0.0, weights = 0.0;
  for (const Sample& s : samples)
    if (s.cls == classes[0] || s.cls == classes[1] || s.cls == classes[2]) {
      sum += w(s) * std::abs(v(s));
      weights += w(s);
    }
  return weights != 0.0 ? sum / weights : NoValue;
}

}  // namespace

std::uint8_t GreyLevel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const double grey = 0.3 * r + 0.6 * g + 0.1 * b;
  return static_cast<std::uint8_t>(std::clamp(std::nearbyint(grey), 0.0, 255.0));
}

void ResForwardInvers::AnalyseBackgroundImage(const RgbPicture& picture, complex minCorner,
                                              complex maxCorner) {
  const arPoints& cells = cellMap.parameterCells;
  const int count = cells.Length();
  ImageWeights = arofdoubleM(kSlots * count, NoValue);
  const int W = picture.width, H = picture.height;
  const double xmin = minCorner.re, zmin = minCorner.im;
  const double xmax = maxCorner.re, zmax = maxCorner.im;
  // A picture without an extent on the section (or of a size no picture may have)
  // cannot guide anything.
  if (!platform::PictureSizeAllowed(W, H) || !picture.Valid() || !(xmax != xmin) ||
      !(zmax != zmin) || !std::isfinite(xmax - xmin) || !std::isfinite(zmax - zmin)) {
    ImageGuidedJoint = false;
    return;
  }

  // Grey levels and their curvatures, zero at the picture's border.
  const auto at = [W](int x, int y) { return static_cast<std::size_t>(y) * W + x; };
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(W) * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const std::uint8_t* p = &picture.rgb[3 * at(x, y)];
      grey[at(x, y)] = GreyLevel(p[0], p[1], p[2]);
    }
  std::vector<double> dx(grey.size(), 0.0), dy(grey.size(), 0.0);
  const auto g = [&](int x, int y) { return static_cast<double>(grey[at(x, y)]); };
  for (int y = 1; y <= H - 2; ++y)
    for (int x = 1; x <= W - 2; ++x) {
      dx[at(x, y)] = g(x + 1, y) - 2.0 * g(x, y) + g(x - 1, y);
      dy[at(x, y)] = g(x, y + 1) - 2.0 * g(x, y) + g(x, y - 1);
    }
  // Each smoothing pass reads the values before it.
  {
    const std::vector<double> raw = dy;
    for (int y = 1; y <= H - 2; ++y)
      for (int x = 0; x < W; ++x)
        dy[at(x, y)] = std::abs(raw[at(x, y - 1)] + raw[at(x, y)] + raw[at(x, y + 1)]) / 3.0;
  }
  {
    const std::vector<double> raw = dx;
    for (int y = 0; y < H; ++y)
      for (int x = 1; x <= W - 2; ++x)
        dx[at(x, y)] = std::abs(raw[at(x - 1, y)] + raw[at(x, y)] + raw[at(x + 1, y)]) / 3.0;
  }

  const double pixelX = (xmax - xmin) / W, pixelZ = (zmax - zmin) / H;
  const auto centreX = [&](int x) { return xmin + (x + 0.5) * pixelX; };
  const auto centreZ = [&](int y) { return zmin + (y + 0.5) * pixelZ; };
  // The first and last pixel whose centre lies in [lo, hi] along one side of the picture.
  const auto pixelRange = [](double lo, double hi, double origin, double step, int n, int& first,
                             int& last) {
    const double a = (lo - origin) / step - 0.5, b = (hi - origin) / step - 0.5;
    first = static_cast<int>(std::clamp(std::ceil(std::min(a, b)), 0.0, n - 1.0));
    last = static_cast<int>(std::clamp(std::floor(std::max(a, b)), 0.0, n - 1.0));
  };

  // The cells of the calculation's grid on the section's nodes: the section has no water
  // rows and no whole-model extension.
  const arofdoubleM& X = settings_.SectionXNodes;
  const int rowShift = busy && settings_.WaterLevel != NoValue ? std::max(waterRows, 0) : 0;
  const int columnShift = WholeModel ? AbsorbedSideColumns : 0;
  int lastXNode = X.High(), lastZNode = -1;
  if (!host_->SectionLastNodes(lastXNode, lastZNode)) lastZNode = gridDepth.High() - rowShift;
  lastXNode = std::min(lastXNode, X.High());

  std::vector<Sample> samples;
  for (int p = 0; p < count; ++p) {
    struct Ring {
      arofcomplexM points;
    };
    std::vector<Ring> rings;
    double bx0 = 1e30, bx1 = -1e30, bz0 = 1e30, bz1 = -1e30;
    for (const IntPoint& cell : cells[p]) {
      const int c = cell.x - columnShift, r = cell.y - rowShift;
      if (c < 0 || c + 1 > lastXNode || r < 0 || r + 1 > lastZNode) continue;
      Ring ring{arofcomplexM{
          complex{X[c], host_->NodeZ(c, r)}, complex{X[c + 1], host_->NodeZ(c + 1, r)},
          complex{X[c + 1], host_->NodeZ(c + 1, r + 1)}, complex{X[c], host_->NodeZ(c, r + 1)}}};
      for (const complex& k : ring.points) {
        bx0 = std::min(bx0, k.re);
        bx1 = std::max(bx1, k.re);
        bz0 = std::min(bz0, k.im);
        bz1 = std::max(bz1, k.im);
      }
      rings.push_back(std::move(ring));
    }
    if (rings.empty()) continue;
    const double width = bx1 - bx0, height = bz1 - bz0;
    const arofcomplexM leftBox = MakeRectRing(bx0, bx0 + kOuterShare * width, bz0, bz1);
    const arofcomplexM rightBox = MakeRectRing(bx1 - kOuterShare * width, bx1, bz0, bz1);
    const arofcomplexM topBox = MakeRectRing(bx0, bx1, bz0, bz0 + kOuterShare * height);
    const arofcomplexM bottomBox = MakeRectRing(bx0, bx1, bz1 - kOuterShare * height, bz1);

    int x0 = 0, x1 = -1, y0 = 0, y1 = -1;
    pixelRange(bx0, bx1, xmin, pixelX, W, x0, x1);
    pixelRange(bz0, bz1, zmin, pixelZ, H, y0, y1);
    samples.clear();
    for (const Ring& ring : rings)
      for (int y = y0; y <= y1; ++y) {
        const double zp = centreZ(y);
        if (zp < bz0 || zp > bz1) continue;
        for (int x = x0; x <= x1; ++x) {
          const double xp = centreX(x);
          if (xp < bx0 || xp > bx1 || !PointInRing(ring.points, xp, zp)) continue;
          if (samples.size() == samples.capacity()) samples.reserve(samples.size() + 100);
          Sample s;
          s.column = x;
          s.row = y;
          s.dx = dx[at(x, y)];
          s.dy = dy[at(x, y)];
          s.grey = g(x, y);
          const auto edge = [](double u) { return std::abs(1.0 - u * u); };
          s.left = edge((xp - xmin) / (xmax - xmin));
          s.right = edge((xp - xmax) / (xmax - xmin));
          s.top = edge((zp - zmin) / (zmin - zmax));
          s.bottom = edge((zp - zmax) / (zmin - zmax));
          const bool l = PointInRing(leftBox, xp, zp), r = PointInRing(rightBox, xp, zp);
          const bool t = PointInRing(topBox, xp, zp), b = PointInRing(bottomBox, xp, zp);
          s.cls = l && t   ? kLeftTop
                  : r && t ? kRightTop
                  : l && b ? kLeftBottom
                  : r && b ? kRightBottom
                  : l      ? kLeftOnly
                  : r      ? kRightOnly
                  : t      ? kTopOnly
                  : b      ? kBottomOnly
                           : kNone;
          samples.push_back(s);
        }
      }
    if (samples.empty()) continue;
    double* w = &ImageWeights[kSlots * p];
    w[kLeft] = WeightedMean(
        samples, {kLeftOnly, kLeftTop, kLeftBottom}, [](const Sample& s) { return s.left; },
        [](const Sample& s) { return s.dx; });
    w[kRight] = WeightedMean(
        samples, {kRightOnly, kRightTop, kRightBottom}, [](const Sample& s) { return s.right; },
        [](const Sample& s) { return s.dx; });
    w[kTop] = WeightedMean(
        samples, {kTopOnly, kLeftTop, kRightTop}, [](const Sample& s) { return s.top; },
        [](const Sample& s) { return s.dy; });
    w[kBottom] = WeightedMean(
        samples, {kBottomOnly, kLeftBottom, kRightBottom}, [](const Sample& s) { return s.bottom; },
        [](const Sample& s) { return s.dy; });
    double sum = 0.0;
    for (const Sample& s : samples) sum += s.grey;
    w[kGrey] = sum / static_cast<double>(samples.size());
  }

  // Grey levels onto [-1, 1].
  double gmin = 1e30, gmax = -1e30;
  for (int p = 0; p < count; ++p) {
    const double v = ImageWeights[kSlots * p + kGrey];
    if (v == NoValue) continue;
    gmin = std::min(gmin, v);
    gmax = std::max(gmax, v);
  }
  if (!(std::abs(gmax - gmin) > kLeastGreyRange) || gmin > gmax) {
    ImageGuidedJoint = false;
    return;
  }
  for (int p = 0; p < count; ++p) {
    double& v = ImageWeights[kSlots * p + kGrey];
    if (v != NoValue) v = LinInterp(v, gmin, gmax, -1.0, 1.0);
  }

  // Edge strengths onto link weights: the strongest edge gives the weakest link.
  double dmin = 1e30, dmax = -1e30;
  for (int p = 0; p < count; ++p)
    for (int k = kLeft; k <= kBottom; ++k) {
      const double v = ImageWeights[kSlots * p + k];
      if (v == NoValue || v == 0.0) continue;
      dmin = std::min(dmin, v);
      dmax = std::max(dmax, v);
    }
  // Without an edge at all there is no range either.
  if (dmin > dmax || !(std::abs(dmin - dmax) > kLeastDirectionRange)) {
    ImageGuidedJoint = false;
    return;
  }
  for (int p = 0; p < count; ++p)
    for (int k = kLeft; k <= kBottom; ++k) {
      double& v = ImageWeights[kSlots * p + k];
      if (v == NoValue) continue;
      const double u = 1.0 / (dmin + v);
      v = LinInterp(u, 1.0 / (dmin + dmax), 1.0 / dmin, kStrongEdgeWeight, kNoEdgeWeight);
    }
}

}  // namespace qv
