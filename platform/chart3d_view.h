#pragma once

// The view maths of the 3D chart, free of any window system: the three axes (ranges,
// pixel lengths, logarithmic or inverted), the equal-scale layout with per-axis factors,
// and the view (rotation, elevation, zoom, offsets, perspective) that projects canvas
// points to the screen. The OpenGL host draws with these numbers.

namespace qv::platform {

struct Axis3D {
  double Min = 0.0;
  double Max = 1.0;
  bool Logarithmic = false;  // positions on ln; values <= 0 go to the start
  bool Inverted = false;     // Max at the start
  int Length = 100;          // pixels

  // The pixel position of `value` along the axis, 0 at the start, Length at the end. An
  // empty range puts every value at the start.
  double Position(double value) const;
  // The value at pixel `position` (the inverse of Position for a usable range).
  double Value(double position) const;
};

struct View3D {
  int Rotation = 0;      // degrees about the vertical axis, 0 .. 359
  int Elevation = 0;     // degrees of tilt towards the viewer
  int Zoom = 100;        // per cent, at least 1
  int HorzOffset = 0;    // pixels
  int VertOffset = 0;    // pixels
  int Perspective = 50;  // 0: parallel projection; 100: strongest
  int Width = 400;       // canvas pixels
  int Height = 300;

  // Adds `degrees` and keeps the rotation within 0 .. 359.
  void Rotate(int degrees);
  // Changes the zoom by `step` per cent, never below 1.
  void ZoomBy(int step);
  void Pan(int dx, int dy);
};

// A point on the screen (pixels, y down) and its distance in the view direction (larger
// is farther from the viewer).
struct ScreenPoint {
  double x = 0.0;
  double y = 0.0;
  double depth = 0.0;
  // The perspective's divisor: the point's distance from the eye over the eye's from the
  // frame's centre (1 for a parallel projection). A depth buffer takes 1 / w across a face.
  double w = 1.0;
};

// The canvas frame spans x 0 .. bottom length, y -(left length) .. 0 (up is negative as
// the left axis is drawn downwards) and z -(depth length) .. 0; the view turns it about
// its centre.
struct Frame3D {
  double Width = 100.0;   // bottom axis length
  double Height = 100.0;  // left axis length
  double Depth = 100.0;   // depth axis length
};

// Projects the canvas point (x, y, z) of `frame` with `view`.
ScreenPoint Project(const View3D& view, const Frame3D& frame, double x, double y, double z);

// The equal-scale layout: the bottom axis keeps `bottom.Length`; the left and depth axes
// get the lengths at which one data unit of X, Y and Z is drawn in the ratio
// 1/scaleX : 1/scaleY : 1/scaleZ. The depth axis is capped at 30000 pixels. Axes with
// an empty range or a factor <= 0 keep their lengths.
void EqualScaleLengths(const Axis3D& bottom, Axis3D& depth, Axis3D& left, double scaleX,
                       double scaleY, double scaleZ);

}  // namespace qv::platform
