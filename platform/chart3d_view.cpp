/*
 * Maps axis values to positions along a 3D frame and projects frame points to the screen. Position
 * and Value are opposite conversions that share Spread for the range, while Project centres,
 * turns, tilts and scales a point by the angles, zoom and offsets kept in View3D.
 * EqualScaleLengths sizes two axes to match the bottom one.
 */
#include "platform/chart3d_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::platform {

namespace {

bool Spread(const Axis3D& a, double& lo, double& hi) {
  lo = a.Min;
  hi = a.Max;
  if (a.Logarithmic) {
    if (!(lo > 0.0) || !(hi > 0.0)) return false;
    lo = std::log(lo);
    hi = std::log(hi);
  }
  return std::isfinite(lo) && std::isfinite(hi) && hi != lo;
}

}  // namespace

double Axis3D::Position(double value) const {
  double lo = 0.0, hi = 0.0;
  if (!Spread(*this, lo, hi)) return 0.0;
  double v = value;
  // A logarithm needs a value above zero, so others are placed at Min. With limits 1 to 100 and
  // length 200, the value 10 gives t = 0.5 and position 100.
  if (Logarithmic) v = value > 0.0 ? std::log(value) : lo;
  double t = (v - lo) / (hi - lo);
  if (Inverted) t = 1.0 - t;
  return t * Length;
}

double Axis3D::Value(double position) const {
  double lo = 0.0, hi = 0.0;
  if (!Spread(*this, lo, hi) || Length == 0) return Min;
  double t = position / Length;
  if (Inverted) t = 1.0 - t;
  const double v = lo + t * (hi - lo);
  return Logarithmic ? std::exp(v) : v;
}

void View3D::Rotate(int degrees) {
  // Adding 360 brings negative remainders back into 0 to 359: 10 turned by -30 gives 340.
  Rotation = ((Rotation + degrees) % 360 + 360) % 360;
}

void View3D::ZoomBy(int step) {
  Zoom = std::max(1, Zoom + step);
}

void View3D::Pan(int dx, int dy) {
  HorzOffset += dx;
  VertOffset += dy;
}

ScreenPoint Project(const View3D& view, const Frame3D& frame, double x, double y, double z) {
  // Centre the frame, turn about the vertical axis, then tilt.
  const double cx = x - frame.Width / 2.0;
  // Half the size is added here, and for z below, because the centre of the frame lies at -Height
  // / 2 and -Depth / 2.
  const double cy = y + frame.Height / 2.0;
  const double cz = z + frame.Depth / 2.0;
  const double a = view.Rotation * std::numbers::pi / 180.0;
  const double e = view.Elevation * std::numbers::pi / 180.0;
  const double rx = cx * std::cos(a) + cz * std::sin(a);
  const double rz = -cx * std::sin(a) + cz * std::cos(a);
  const double ty = cy * std::cos(e) - rz * std::sin(e);
  const double tz = cy * std::sin(e) + rz * std::cos(e);
  // The perspective: the eye stands a few frame sizes in front, nearer for larger values.
  const double size = std::max({frame.Width, frame.Height, frame.Depth, 1.0});
  double scale = view.Zoom / 100.0;
  double w = 1.0;
  if (view.Perspective > 0) {
    const double eye = size * (1.0 + 100.0 / view.Perspective);
    // With Perspective 100 the eye is two sizes away. The lower bound keeps w above zero, so a
    // point at or behind the eye neither divides by zero nor flips over.
    w = std::max(eye + tz, 1e-6 * eye) / eye;
    scale /= w;
  }
  ScreenPoint p;
  p.w = w;
  p.x = view.Width / 2.0 + view.HorzOffset + rx * scale;
  p.y = view.Height / 2.0 + view.VertOffset + ty * scale;
  p.depth = tz;
  return p;
}

void EqualScaleLengths(const Axis3D& bottom, Axis3D& depth, Axis3D& left, double scaleX,
                       double scaleY, double scaleZ) {
  const double spanX = std::fabs(bottom.Max - bottom.Min);
  if (!(spanX > 0.0) || !(scaleX > 0.0)) return;
  const double unitX = bottom.Length / spanX / (1.0 / scaleX);  // pixels per unit at factor 1
  // With unitX at 5 pixels, a depth span of 50 at scaleY 2 gets 5 * 50 / 2 = 125 pixels. A zero
  // span or factor leaves the length as it was.
  const double spanY = std::fabs(depth.Max - depth.Min);
  if (spanY > 0.0 && scaleY > 0.0)
    depth.Length = static_cast<int>(std::lround(std::min(30000.0, unitX * spanY / scaleY)));
  const double spanZ = std::fabs(left.Max - left.Min);
  if (spanZ > 0.0 && scaleZ > 0.0)
    left.Length = static_cast<int>(std::lround(std::min(1.0e6, unitX * spanZ / scaleZ)));
}

}  // namespace qv::platform
